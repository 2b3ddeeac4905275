#include "test_principal_fixture.h"

#include "TillDatabase.h"
#include "uAtualizaBanco.h"
#include "uDmAcBr.h"
#include "uLibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>

// The upgraded template shared with the data-module cases (same folder name, same lock), made once per
// schema.
QString PrincipalZelimoTest::ModeloAtualizado() {
    return TillDatabase::UpgradedTemplatePath();
}

void PrincipalZelimoTest::SetUp() {
    ZelimoTest::SetUp();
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
    DmVarnel = nullptr;
    Dm.reset();
    PAF.reset();
    AcBr.reset();
    gConexaoPrincipal = nullptr;
    if (Conexao.Connected()) Conexao.Close();
    SetExecutaPrograma(FAnterior);
    ZelimoTest::TearDown();
}

void PrincipalZelimoTest::AbreBanco() {
    const QString arquivo = TillDatabasePath();
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    ASSERT_TRUE(QFile::copy(ModeloAtualizado(), arquivo));
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    Conexao.DriverName = QStringLiteral("Firebird");
    Conexao.Database = arquivo;
    Conexao.User_Name = QStringLiteral("SYSDBA");
    ASSERT_NO_THROW(Conexao.Open());
    gConexaoPrincipal = &Conexao;
    // As the main block creates it: with the component module's fiscal printer.
    Dm = std::make_unique<TDmVarnel>(AcBr->ACBrECF1.get());
    DmVarnel = Dm.get();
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

void PrincipalZelimoTest::Exec(const QString &sql) {
    Conexao.ExecuteDirect(sql);
}

QVariant PrincipalZelimoTest::Scalar(const QString &sql) {
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SetParamCheck(false);
    q.SQL().Add(sql);
    q.Open();
    if (q.IsEmpty() || q.FieldCount() == 0) return {};
    return q.Fields(0)->Value();
}
