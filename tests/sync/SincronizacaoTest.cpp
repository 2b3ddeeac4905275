#include "SincronizacaoTest.h"

#include "uAguarde.h"
#include "TillDatabase.h"
#include "uConstantes.h"
#include "uLibrary.h"

#include <QFile>

void SincronizacaoTest::SetUp() {
    ZelimoTest::SetUp();
    const QString arquivo = Pasta.filePath(QStringLiteral("DADOS.FDB"));
    ASSERT_TRUE(CopiaModeloCaixa(arquivo));
    ASSERT_NO_THROW(AbreBancoCaixa(Conexao, arquivo));
    ASSERT_EQ(Scalar(QStringLiteral("select max(id) from versao")).toInt(), UltimoBlocoAtualizacao());
    gConexaoPrincipal = &Conexao;
    gIDEmpresa = 1;
    Dm = std::make_unique<TDmVarnel>();
    DmVarnel = Dm.get();

    ASSERT_TRUE(Pg.Create());
    Pg.ConfigureConnection(ConexaoServidor);
    gConexaoServidor = &ConexaoServidor;
}

void SincronizacaoTest::TearDown() {
    EXPECT_FALSE(gFormAguarde && gFormAguarde->isVisible()) << "the wait dialog is closed at the end";
    gConexaoServidor = nullptr;
    ConexaoServidor.Close();
    DmVarnel = nullptr;
    Dm.reset();
    gConexaoPrincipal = nullptr;
    Conexao.Close();
    ZelimoTest::TearDown();
}

void SincronizacaoTest::Exec(const QString &sql) {
    Conexao.ExecuteDirect(sql);
}

namespace {
QVariant Primeiro(TSQLConnection &conexao, const QString &sql) {
    TSQLQuery q;
    q.SQLConnection = &conexao;
    q.SetParamCheck(false);
    q.SQL().Add(sql);
    q.Open();
    if (q.IsEmpty() || q.FieldCount() == 0) return {};
    return q.Fields(0)->Value();
}
} // namespace

QVariant SincronizacaoTest::Scalar(const QString &sql) {
    return Primeiro(Conexao, sql);
}

QVariant SincronizacaoTest::ScalarServidor(const QString &sql) {
    return Primeiro(ConexaoServidor, sql);
}
