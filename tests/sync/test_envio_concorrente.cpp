// Several tills run the full push at the same moment to one integration server, each a process of its own
// on its own till database reached through the Firebird server, numbering their sessions, sales and payments
// alike: every sale, payment copy and
// card receivable of every till reaches the server once under a key of its own, and no till is shown a box.
#include "SincTest.h"

#include "FbServer.h"
#include "TillDatabase.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

namespace {

constexpr int cCaixas = 3;
constexpr int cVendasPorCaixa = 40;

// What the parent hands each till process.
const char *const cBanco = "ZELIMO_TESTE_ENVIO_BANCO";
const char *const cCaixa = "ZELIMO_TESTE_ENVIO_CAIXA";
const char *const cLargada = "ZELIMO_TESTE_ENVIO_LARGADA";
const char *const cPgHost = "ZELIMO_TESTE_ENVIO_PG_HOST";
const char *const cPgPorta = "ZELIMO_TESTE_ENVIO_PG_PORTA";
const char *const cPgBanco = "ZELIMO_TESTE_ENVIO_PG_BANCO";
const char *const cPgUsuario = "ZELIMO_TESTE_ENVIO_PG_USUARIO";

QString Env(const char *nome) {
    return qEnvironmentVariable(nome);
}

void Avisa(const char *texto) {
    fputs(texto, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

class EnvioConcorrente : public SincTest {};

// One till of the case above: its own rows, its own number.
class EnvioConcorrenteCaixa : public ZelimoTest {};

} // namespace

TEST_P(EnvioConcorrente, TillsPushingAtOnceEachPutTheirSalesAndReceivablesOnTheServerOnce) {
    FbServer *fb = FbServer::Shared();
    ASSERT_NE(fb, nullptr);
    ExecServidor(
        QStringLiteral("insert into cartao (cod_cartao, descricao, contas_pagar_receber, dias) values "
                       "(3, 'REDE X', true, 30)"));
    ExecServidor(QStringLiteral("insert into cfop (cod_cfop, cfop) values (1, '5405')"));
    Produto(501);
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    Sessao(1, hoje);
    for (int k = 1; k <= cVendasPorCaixa; ++k) {
        const int id = 100 + k;
        Zelimo(id, hoje, QStringLiteral("30"));
        Item(id * 10 + 1, id, 501, QStringLiteral("1"), QStringLiteral("30"));
        Pagamento(id * 10 + 1, id, 2, QStringLiteral("20"),
                  QStringLiteral("nome_rede = 'REDE X', nsu_doc = '%1'").arg(id));
        Pagamento(id * 10 + 2, id, 0, QStringLiteral("10"));
    }
    // The till database as prepared becomes each till's, once nothing here holds it.
    DmVarnel = nullptr;
    Dm.reset();
    gConexaoPrincipal = nullptr;
    Caixa.Close();

    const QString largada = Pasta.filePath(QStringLiteral("largada"));
    QProcess caixas[cCaixas];
    QStringList arquivos;
    for (int c = 0; c < cCaixas; ++c) {
        SCOPED_TRACE(c);
        const QString arquivo =
            fb->Folder() +
            QStringLiteral("/envio-%1-%2.fdb").arg(QFileInfo(Pasta.path()).fileName()).arg(c + 1);
        QFile::remove(arquivo);
        ASSERT_TRUE(QFile::copy(Pasta.filePath(QStringLiteral("DADOS.FDB")), arquivo));
        arquivos << arquivo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(cBanco), fb->Database(arquivo));
        env.insert(QLatin1String(cCaixa), QStringLiteral("%1").arg(c + 1, 3, 10, QLatin1Char('0')));
        env.insert(QLatin1String(cLargada), largada);
        env.insert(QLatin1String(cPgHost), Pg.Host());
        env.insert(QLatin1String(cPgPorta), QString::number(Pg.Port()));
        env.insert(QLatin1String(cPgBanco), Pg.DatabaseName());
        env.insert(QLatin1String(cPgUsuario), Pg.Role());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        caixas[c].setProcessEnvironment(env);
        caixas[c].start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_also_run_disabled_tests"),
                         QStringLiteral("--gtest_filter=EnvioConcorrenteCaixa.DISABLED_Envia")});
        ASSERT_TRUE(caixas[c].waitForStarted(10000));
    }
    // Every till ready: off they go together.
    for (int c = 0; c < cCaixas; ++c) {
        SCOPED_TRACE(c);
        QByteArray saida;
        QElapsedTimer espera;
        espera.start();
        while (!saida.contains("PRONTO") && espera.elapsed() < 60000) {
            if (!caixas[c].waitForReadyRead(1000) && caixas[c].state() != QProcess::Running) break;
            saida += caixas[c].readAllStandardOutput();
        }
        ASSERT_TRUE(saida.contains("PRONTO"))
            << saida.toStdString() << caixas[c].readAllStandardError().toStdString();
    }
    QFile go(largada);
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    for (int c = 0; c < cCaixas; ++c) {
        SCOPED_TRACE(c);
        ASSERT_TRUE(caixas[c].waitForFinished(240000));
        EXPECT_EQ(caixas[c].exitCode(), 0) << caixas[c].readAllStandardOutput().toStdString()
                                           << caixas[c].readAllStandardError().toStdString();
    }

    for (const QString &arquivo : arquivos)
        QFile::remove(arquivo);
    EXPECT_EQ(Conta(QStringLiteral("venda")), cCaixas * cVendasPorCaixa);
    EXPECT_EQ(Conta(QStringLiteral("item_venda")), cCaixas * cVendasPorCaixa);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_formapag")), 2 * cCaixas * cVendasPorCaixa);
    EXPECT_EQ(Conta(QStringLiteral("contas")), cCaixas * cVendasPorCaixa);
    for (int c = 1; c <= cCaixas; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("ecf = %1 and saida").arg(c)),
                  cVendasPorCaixa);
        EXPECT_EQ(Conta(QStringLiteral("contas"),
                        QStringLiteral("ecf = %1 and valor_total = 20 and not cancelado and "
                                       "cod_formapag_estacao = cast(documento as integer) * 10 + 1")
                            .arg(c)),
                  cVendasPorCaixa);
    }
}

INSTANTIATE_TEST_SUITE_P(DateStyle, EnvioConcorrente, testing::Values("ISO, DMY"));

// The till's rows become till `ZELIMO_TESTE_ENVIO_CAIXA`'s; once the parent says go, the full push, with no
// box shown and nothing left unsent.
TEST_F(EnvioConcorrenteCaixa, DISABLED_Envia) {
    const QString banco = Env(cBanco), numero = Env(cCaixa);
    ASSERT_FALSE(banco.isEmpty());
    Clock.Set(QDateTimeToDateTime(QDateTime::currentDateTime()));
    TSQLConnection local;
    local.DriverName = QStringLiteral("Firebird");
    local.Database = banco;
    local.User_Name = QStringLiteral("SYSDBA");
    local.Password = FbServer::Senha();
    ASSERT_NO_THROW(local.Open());
    local.ExecuteDirect(QStringLiteral("update caixa set caixa = '%1'").arg(numero));
    local.ExecuteDirect(QStringLiteral("update zelimo set caixa = '%1'").arg(numero));
    TSQLConnection servidor;
    servidor.DriverName = QStringLiteral("PostgreSql");
    servidor.HostName = Env(cPgHost);
    servidor.Port = Env(cPgPorta).toInt();
    servidor.Database = Env(cPgBanco);
    servidor.User_Name = Env(cPgUsuario);
    gConexaoPrincipal = &local;
    gConexaoServidor = &servidor;
    gIDEmpresa = 1;
    auto dm = std::make_unique<TDmVarnel>();
    DmVarnel = dm.get();
    dm->PAFECF->gCaixa = numero;
    Avisa("PRONTO");
    QElapsedTimer espera;
    espera.start();
    while (!QFile::exists(Env(cLargada)) && espera.elapsed() < 60000)
        QThread::msleep(5);

    EXPECT_NO_THROW(dm->SincronizaDadosServidor(false));

    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(QStringLiteral("|")).toStdString();
    for (const char *tabela : {"caixa", "zelimo", "zelimo_itens", "zelimo_formapag"})
        EXPECT_EQ(Escalar(local, QStringLiteral("select count(*) from %1 where sincronizado = 'N'")
                                     .arg(QLatin1String(tabela)))
                      .toInt(),
                  0)
            << tabela;
    DmVarnel = nullptr;
    dm.reset();
    gConexaoPrincipal = nullptr;
    gConexaoServidor = nullptr;
    servidor.Close();
    local.Close();
}
