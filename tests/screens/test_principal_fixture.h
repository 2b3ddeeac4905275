// Cases of the main window: a fresh program folder with the scripted dialogs and the test clock, the
// terminal object, optionally the central data module on the case's own upgraded till database, the
// launcher replaced by a recorder, and the window itself, created as the main block creates it.
#pragma once

#include "DmVarnelTest.h"
#include "uDmAcBr.h"
#include "uFrmPrincipalZelimo.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <memory>
#include <QList>
#include <QStringList>

class PrincipalZelimoTest : public DmVarnelTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Most cases of the window start with no database; those that want one call AbreBanco.
    bool AbreBancoNoInicio() const override { return false; }

    // The central data module on a fresh upgraded till database, with the component module's fiscal printer
    // as the main block creates it (the window is created after it).
    void AbreBanco();
    // Creates the window (its creation steps run).
    void CriaJanela();

    // Command lines the window started: the program first, then its arguments.
    QList<QStringList> Executados;

    std::unique_ptr<TDmAcBr> AcBr;     // the fiscal-printer holder the main block creates
    std::unique_ptr<TFuncoesPAF> PAF; // when no data module is open
    std::unique_ptr<TFrmPrincipalZelimo> Janela;

private:
    TExecutaPrograma FAnterior;
};
