// Cases of the main window: a fresh program folder with the scripted dialogs and the test clock, the
// terminal object, optionally the central data module on the case's own upgraded till database, the
// launcher replaced by a recorder, and the window itself, created as the main block creates it.
#pragma once

#include "DBClient.h"
#include "SqlExpr.h"
#include "uDmAcBr.h"
#include "uDmVarnel.h"
#include "uFrmPrincipalZelimo.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "ZelimoTest.h"

#include <memory>
#include <QList>
#include <QStringList>

class PrincipalZelimoTest : public ZelimoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The central data module on a fresh upgraded till database (the window is created after it).
    void AbreBanco();
    // Creates the window (its creation steps run).
    void CriaJanela();

    void Exec(const QString &sql);
    QVariant Scalar(const QString &sql);

    // Command lines the window started: the program first, then its arguments.
    QList<QStringList> Executados;

    TSQLConnection Conexao;
    std::unique_ptr<TDmAcBr> AcBr;     // the fiscal-printer holder the main block creates
    std::unique_ptr<TFuncoesPAF> PAF; // when no data module is open
    std::unique_ptr<TDmVarnel> Dm;
    std::unique_ptr<TFrmPrincipalZelimo> Janela;

private:
    static QString ModeloAtualizado();
    TExecutaPrograma FAnterior;
};
