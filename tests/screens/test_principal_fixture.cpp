/*
 * Sets up and dismantles the surroundings of a main-window case. SetUp fills the globals,
 * publishes the fiscal holder through DmAcBr and swaps the program launcher for a recorder.
 * AbreBanco, where wanted, must run before CriaJanela, which otherwise gives the window a
 * TFuncoesPAF owned by the fixture. TearDown destroys the window before the objects it was given.
 */
#include "test_principal_fixture.h"

#include "uDmAcBr.h"

void PrincipalZelimoTest::SetUp() {
    DmVarnelTest::SetUp();
    gIDEmpresa = 1;
    gIPServidor = QStringLiteral("127.0.0.1");
    gURLSuporte.clear();
    AcBr = std::make_unique<TDmAcBr>();
    DmAcBr = AcBr.get();
    FAnterior = SetExecutaPrograma([this](const QString &programa, const QStringList &argumentos) {
        Executados << (QStringList{programa} + argumentos);
        return true;
    });
}

void PrincipalZelimoTest::TearDown() {
    Janela.reset();
    LiberaModulo();
    PAF.reset();
    DmAcBr = nullptr;
    AcBr.reset();
    SetExecutaPrograma(FAnterior);
    DmVarnelTest::TearDown();
}

void PrincipalZelimoTest::AbreBanco() {
    DmVarnelTest::AbreBanco();
    if (HasFatalFailure()) return;
    CriaModulo(AcBr->ACBrECF1.get());
}

void PrincipalZelimoTest::CriaJanela() {
    TFuncoesPAF *paf = Dm ? Dm->PAFECF.get() : nullptr;
    if (!paf) {
        PAF = std::make_unique<TFuncoesPAF>();
        PAF->ACBrECF1 = AcBr->ACBrECF1.get();
        paf = PAF.get();
    }
    Janela = std::make_unique<TFrmPrincipalZelimo>(paf);
}
