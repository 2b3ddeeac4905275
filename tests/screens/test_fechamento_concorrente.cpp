// Two tills book their sales at the same time on one database through the Firebird server, each a process of
// its own, selling the same products in opposite item orders: every sale is booked once, no stock is lost,
// and neither till is shown a box.
#include "test_kill_fixture.h"

#include "FbServer.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

constexpr int cVendasPorCaixa = 12;
constexpr int cProdutos[] = {11, 12, 13};
const char *const cParidade = "ZELIMO_TESTE_PARIDADE";
const char *const cLargada = "ZELIMO_TESTE_LARGADA";

QString EAN(int produto) {
    return QStringLiteral("%1").arg(produto, 13, 10, QLatin1Char('0'));
}

} // namespace

class FechamentoConcorrenteTest : public KillTest {
protected:
    QString CasoFilho() const override {
        return QStringLiteral("FechamentoConcorrenteTest.DISABLED_FilhoVende");
    }
};

TEST_F(FechamentoConcorrenteTest, TwoTillsSellingTheSameProductsInOppositeOrdersLoseNothing) {
    FbServer *fb = FbServer::Shared();
    ASSERT_NE(fb, nullptr);
    Exec(U("update zelimo_classificacao set baixar_estoque = 'S' where id = 1"));
    FormaAVista();
    SessaoAberta();
    for (const int p : cProdutos) {
        Produto({p, "", 1.0, "N", "N"});
        Exec(QStringLiteral("update produtos set ean13 = '%1', controlar_estoque = 'S' where id = %2")
                 .arg(EAN(p))
                 .arg(p));
        Exec(QStringLiteral("insert into estoque (id, idempresa, idproduto, quantidade) values (%1, 1, %1, 100)")
                 .arg(p));
    }
    // Zelimos of one unit of each product, by turns in the products' order and in the opposite one; the ids
    // follow one another, so each till (even or odd ids) sells in one of the two orders.
    for (int k = 0; k < 2 * cVendasPorCaixa; ++k) {
        Dm->Dados_Zelimo(0, 0);
        for (int i = 0; i < 3; ++i) {
            Digita(EAN(cProdutos[k % 2 == 0 ? i : 2 - i]));
            Tela->TimerItensTimer();
        }
        ASSERT_EQ(ItensGravados().size(), 3);
    }
    Exec(U("update zelimo set id_formapag = 1"));
    Solta();

    const QString arquivo =
        fb->Folder() + QStringLiteral("/concorrente-%1.fdb").arg(QFileInfo(Pasta.path()).fileName());
    QFile::remove(arquivo);
    ASSERT_TRUE(QFile::copy(TillDatabasePath(), arquivo));
    const QString banco = fb->Database(arquivo);
    const QString largada = Pasta.filePath(QStringLiteral("largada"));
    qputenv(cLargada, QFile::encodeName(largada));
    QProcess caixas[2];
    for (int c = 0; c < 2; ++c) {
        qputenv(cParidade, QByteArray::number(c));
        ASSERT_TRUE(IniciaFilho(caixas[c], banco)) << c;
    }
    // Both ready: off they go together.
    QFile go(largada);
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    for (int c = 0; c < 2; ++c) {
        ASSERT_TRUE(caixas[c].waitForFinished(240000)) << c;
        EXPECT_EQ(caixas[c].exitCode(), 0) << c << caixas[c].readAllStandardOutput().toStdString()
                                           << caixas[c].readAllStandardError().toStdString();
    }

    TSQLConnection c;
    c.DriverName = U("Firebird");
    c.Database = banco;
    c.User_Name = U("SYSDBA");
    c.Password = FbServer::Senha();
    ASSERT_NO_THROW(c.Open());
    const auto escalar = [&c](const QString &sql) { return Escalar(c, sql); };
    EXPECT_EQ(escalar(U("select count(*) from zelimo where confirmada = 'S'")).toInt(), 2 * cVendasPorCaixa);
    EXPECT_EQ(escalar(U("select count(*) from caixa_mov where idzelimo > 0")).toInt(), 2 * cVendasPorCaixa);
    EXPECT_EQ(escalar(U("select count(*) from movimento_est")).toInt(), 3 * 2 * cVendasPorCaixa);
    for (const int p : cProdutos) {
        const double resta = 100.0 - 2 * cVendasPorCaixa;
        EXPECT_EQ(escalar(QStringLiteral("select quantidade from estoque where idproduto = %1").arg(p)).toDouble(),
                  resta)
            << p;
        EXPECT_EQ(escalar(QStringLiteral("select estoque from produtos where id = %1").arg(p)).toDouble(), resta)
            << p;
    }
    c.Close();
    QFile::remove(arquivo);
}

// One till of the case above: books the zelimos of its parity, once the parent says go, and is shown nothing.
TEST_F(FechamentoConcorrenteTest, DISABLED_FilhoVende) {
    const QString banco = BancoDoFilho();
    ASSERT_FALSE(banco.isEmpty());
    const int paridade = qEnvironmentVariableIntValue(cParidade);
    Solta();
    Conexao.Database = banco;
    Conexao.User_Name = U("SYSDBA");
    Conexao.Password = FbServer::Senha();
    ASSERT_NO_THROW(Conexao.Open());
    gConexaoPrincipal = &Conexao;
    Dm = std::make_unique<TDmVarnel>();
    DmVarnel = Dm.get();
    Dm->PAFECF->gCaixa = U("001");
    Dm->PAFECF->gDecimais = 2;
    std::vector<int> ids;
    {
        TSQLQuery q;
        q.SQLConnection = &Conexao;
        q.SQL().Add(QStringLiteral("select id from zelimo where mod(id, 2) = %1 order by id").arg(paridade));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            ids.push_back(q.Fields(0)->AsInteger());
    }
    ASSERT_EQ(int(ids.size()), cVendasPorCaixa);
    AvisaPronto();
    QElapsedTimer espera;
    espera.start();
    const QString largada = qEnvironmentVariable(cLargada);
    while (!QFile::exists(largada) && espera.elapsed() < 60000)
        QThread::msleep(5);
    for (const int id : ids) {
        ASSERT_TRUE(Dm->Dados_Zelimo(id, 0)) << id;
        ASSERT_NO_THROW(TFrmEmiZelimo::BaixaVenda(*Dm)) << id;
    }
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(U("|")).toStdString();
    AvisaFeito();
}
