// Stock walk of a zelimo's items: tracked and untracked products, cancelled items, composites with and
// without their own stock, a product without a stock row, a cancellation; the composite-stock report.
#include "DmVarnelTest.h"
#include "FbServer.h"
#include "uLibrary.h"
#include "uLibraryLancamento.h"
#include "uMirrors.h"

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <thread>

namespace {

struct Produto {
    int id;
    const char *controlar; // CONTROLAR_ESTOQUE
    int tipoprod;
    double estoque; // < 0: no ESTOQUE row
};

struct Item {
    int idProduto;
    double quantidade;
    const char *cancelado;
};

class EstoqueTest : public DmVarnelTest {
protected:
    void SetUp() override {
        DmVarnelTest::SetUp();
        Clock.Set(TestClock::At(2025, 1, 15, 10, 30));
        Itens.SetFieldDefs({{"IDPRODUTO", ftInteger}, {"QUANTIDADE", ftFloat}, {"CANCELADO", ftString, 1}});
        Itens.CreateDataSet();
        Exec(QStringLiteral("delete from estoque"));
        Exec(QStringLiteral("delete from produtos"));
    }
    void TearDown() override {
        gControlarEstComp.clear();
        DmVarnelTest::TearDown();
    }
    void Cadastra(std::initializer_list<Produto> produtos) {
        for (const Produto &p : produtos) {
            Exec(QStringLiteral(
                     "insert into produtos (id, descricao, unidade, ativo, edita_desc_zel, bens_consumo, "
                     "prod_componente, controlar_estoque, tipoprod, estoque, preco_venda, preco_compra, "
                     "margem_lucro) values (%1, 'PRODUTO %1', 'UN', 'T', 'F', 'N', 'N', '%2', %3, %4, 0, "
                     "10, 50)")
                     .arg(p.id)
                     .arg(QLatin1String(p.controlar))
                     .arg(p.tipoprod)
                     .arg(p.estoque < 0 ? 99.0 : p.estoque));
            if (p.estoque >= 0)
                Exec(QStringLiteral(
                         "insert into estoque (id, idempresa, idproduto, quantidade) values (%1, 1, %1, %2)")
                         .arg(p.id)
                         .arg(p.estoque));
        }
    }
    void Componente(int composto, int componente, double quantidade) {
        Exec(QStringLiteral(
                 "insert into produto_composto (id, id_produto, quantidade, descricao, unidade) values "
                 "(%1, %2, %3, 'COMPONENTE %2', 'KG')")
                 .arg(composto)
                 .arg(componente)
                 .arg(quantidade));
    }
    void Vende(std::initializer_list<Item> itens) {
        for (const Item &i : itens) {
            Itens.Append();
            Itens.FieldByName(QStringLiteral("IDPRODUTO"))->SetAsInteger(i.idProduto);
            Itens.FieldByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(i.quantidade);
            Itens.FieldByName(QStringLiteral("CANCELADO"))->SetAsString(QLatin1String(i.cancelado));
            Itens.Post();
        }
    }
    double EstoqueProduto(int id) {
        return Scalar(QStringLiteral("select estoque from produtos where id = %1").arg(id)).toDouble();
    }
    QVariant EstoqueLinha(int id) {
        return Scalar(QStringLiteral("select quantidade from estoque where idproduto = %1").arg(id));
    }
    // The signed movement rows of the walk by product.
    std::map<int, std::vector<double>> Movimentos() {
        std::map<int, std::vector<double>> m;
        TSQLQuery q;
        q.SQLConnection = &Conexao;
        q.SQL().Add(QStringLiteral("select idproduto, quantidade from movimento_est order by id"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            m[q.Fields(0)->AsInteger()].push_back(q.Fields(1)->AsFloat());
        return m;
    }
    TClientDataSet Itens;
};

using Mov = std::map<int, std::vector<double>>;

} // namespace

TEST_F(EstoqueTest, SaleOfTrackedUntrackedAndCancelledItems) {
    Cadastra({{1, "S", 0, 10}, {2, "N", 0, 10}, {3, "S", 0, 10}});
    Vende({{1, 3, "N"}, {2, 3, "N"}, {3, 3, "S"}});
    ASSERT_TRUE(Dm->Movimenta_Estoque(0, &Itens));
    EXPECT_DOUBLE_EQ(EstoqueProduto(1), 7);
    EXPECT_DOUBLE_EQ(EstoqueLinha(1).toDouble(), 7);
    EXPECT_DOUBLE_EQ(EstoqueProduto(2), 10);
    EXPECT_DOUBLE_EQ(EstoqueLinha(3).toDouble(), 10);
    EXPECT_EQ(Movimentos(), (Mov{{1, {-3}}}));
    EXPECT_EQ(Scalar(QStringLiteral("select cast(hora as varchar(30)) from movimento_est")).toString(),
              QStringLiteral("1899-12-30 10:30:00.0000"));
    EXPECT_EQ(
        Scalar(QStringLiteral("select cast(data_estoque as varchar(30)) from dados_tecnicos")).toString(),
        QStringLiteral("2025-01-15 00:00:00.0000"));
    EXPECT_FALSE(Dm->CdsMovimentoEst->Active());
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(EstoqueTest, CompositeWithAndWithoutItsOwnStock) {
    struct Caso {
        const char *controlarEstComp;
        double composto;
        Mov movimentos;
    };
    const Caso casos[] = {
        {"S", 8, Mov{{10, {-2}}, {11, {-1}}, {12, {-4}}}},
        {"N", 10, Mov{{11, {-1}}, {12, {-4}}}},
    };
    for (const Caso &c : casos) {
        Exec(QStringLiteral("delete from movimento_est"));
        Exec(QStringLiteral("delete from produto_composto"));
        Exec(QStringLiteral("delete from estoque"));
        Exec(QStringLiteral("delete from produtos"));
        // The components' own setting does not matter: they move with the composite.
        Cadastra({{10, "S", 1, 10}, {11, "N", 0, 20}, {12, "S", 0, 30}});
        Componente(10, 11, 0.5);
        Componente(10, 12, 2);
        Itens.EmptyDataSet();
        Vende({{10, 2, "N"}});
        gControlarEstComp = QLatin1String(c.controlarEstComp);
        ASSERT_TRUE(Dm->Movimenta_Estoque(0, &Itens)) << c.controlarEstComp;
        EXPECT_DOUBLE_EQ(EstoqueLinha(10).toDouble(), c.composto) << c.controlarEstComp;
        EXPECT_DOUBLE_EQ(EstoqueProduto(11), 19) << c.controlarEstComp;
        EXPECT_DOUBLE_EQ(EstoqueLinha(12).toDouble(), 26) << c.controlarEstComp;
        EXPECT_EQ(Movimentos(), c.movimentos) << c.controlarEstComp;
    }
}

TEST_F(EstoqueTest, AProductOnSeveralLinesAndAsAComponentMovesByEachOfThem) {
    // Product 20 is sold on two lines and is a component of the composite 21 sold between them: each line
    // starts from the stock the one before it left.
    Cadastra({{20, "S", 0, 10}, {21, "S", 1, 10}});
    Componente(21, 20, 1);
    gControlarEstComp = QStringLiteral("S");
    Vende({{20, 3, "N"}, {21, 2, "N"}, {20, 1, "N"}});
    ASSERT_TRUE(Dm->Movimenta_Estoque(0, &Itens));
    EXPECT_DOUBLE_EQ(EstoqueProduto(20), 4);
    EXPECT_DOUBLE_EQ(EstoqueLinha(20).toDouble(), 4);
    EXPECT_DOUBLE_EQ(EstoqueProduto(21), 8);
    EXPECT_DOUBLE_EQ(EstoqueLinha(21).toDouble(), 8);
    EXPECT_EQ(Movimentos(), (Mov{{20, {-3, -2, -1}}, {21, {-2}}}));
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(EstoqueTest, ProductWithoutAStockRowGetsMinusTheQuantity) {
    Cadastra({{1, "S", 0, -1}});
    Vende({{1, 4, "N"}});
    ASSERT_TRUE(Dm->Movimenta_Estoque(0, &Itens));
    EXPECT_DOUBLE_EQ(EstoqueProduto(1), -4);
    EXPECT_FALSE(EstoqueLinha(1).isValid());
    EXPECT_EQ(Movimentos(), (Mov{{1, {-4}}}));
}

TEST_F(EstoqueTest, CancellationPutsTheGoodsBack) {
    Cadastra({{1, "S", 0, 10}, {2, "S", 0, 5}});
    Vende({{1, 3, "N"}, {2, 1.5, "N"}});
    ASSERT_TRUE(Dm->Movimenta_Estoque(1, &Itens));
    EXPECT_DOUBLE_EQ(EstoqueLinha(1).toDouble(), 13);
    EXPECT_DOUBLE_EQ(EstoqueProduto(2), 6.5);
    EXPECT_EQ(Movimentos(), (Mov{{1, {3}}, {2, {1.5}}}));
}

TEST_F(EstoqueTest, StockMovementKeepsATypedPriceProductAskingForItsPrice) {
    Cadastra({{1, "S", 0, 10}});
    Vende({{1, 1, "N"}});
    ASSERT_TRUE(Dm->Movimenta_Estoque(0, &Itens));
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select preco_venda from produtos where id = 1")).toDouble(), 0);
    // The digest still follows the new stock.
    ASSERT_TRUE(Dm->Dados_Produto(1));
    EXPECT_EQ(Dm->CdsProdutos->FieldByName(QStringLiteral("MD5REGISTRO"))->AsString(),
              DigestoEsperado(Dm->CdsProdutos));
}

TEST_F(EstoqueTest, MissingComponentStopsTheWalk) {
    Cadastra({{10, "S", 1, 10}, {1, "S", 0, 10}});
    Componente(10, 99, 1);
    Vende({{1, 1, "N"}, {10, 1, "N"}});
    EXPECT_FALSE(Dm->Movimenta_Estoque(0, &Itens));
    EXPECT_DOUBLE_EQ(EstoqueLinha(1).toDouble(), 10); // the walk is one booking: nothing of it stays
    EXPECT_DOUBLE_EQ(EstoqueProduto(1), 10);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from movimento_est")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from produtos")).toInt(), 2);
    EXPECT_FALSE(Dm->CdsMovimentoEst->Active());
}

TEST_F(EstoqueTest, CompositeStockReportByteForByte) {
    Cadastra({{10, "S", 1, 10}, {11, "S", 0, 1234.5}, {12, "S", 0, -1}});
    Componente(10, 11, 0.25);
    Componente(10, 12, 2);
    const QString arquivo = Pasta.filePath(QStringLiteral("composto.txt"));
    {
        QFile velho(arquivo);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("antigo conteudo muito mais longo que o novo relatorio, que o substitui por inteiro\r\n");
    }
    ASSERT_TRUE(Dm->GeraRelatorioEstoqueComposto(arquivo));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("|001|10|PRODUTO 10|UN|\r\n"
                                      "|---|002|11|COMPONENTE 11|KG|0,250|1234,500|\r\n"));
    EXPECT_FALSE(Dm->GeraRelatorioEstoqueComposto(Pasta.path()));
}

// ---- Two tills on one database through the Firebird server -------------------------------------------------

namespace {

// Another till's booking on the same database, in a thread of its own with its own connection: it takes the
// products' rows in the order given (its stock and product rows, each changed by -quantidade as a sale
// books them), holding the first one `antesMs` before it goes on to the next, and commits. A deadlock the
// engine breaks against it undoes it (Perdeu).
class OutroCaixa {
public:
    OutroCaixa(QString banco, std::vector<int> produtos, double quantidade, int antesMs)
        : FBanco(std::move(banco)), FProdutos(std::move(produtos)), FQuantidade(quantidade), FAntesMs(antesMs) {}
    ~OutroCaixa() {
        if (FThread.joinable()) FThread.join();
    }
    // Starts it; answers once it holds its first product.
    bool Inicia() {
        auto segura = FSegura.get_future();
        FThread = std::thread([this] { Corre(); });
        return segura.wait_for(std::chrono::seconds(30)) == std::future_status::ready && segura.get();
    }
    void Espera() {
        if (FThread.joinable()) FThread.join();
    }
    bool Perdeu = false;
    QString Falha;

private:
    void Corre() {
        bool avisou = false;
        try {
            TSQLConnection c;
            c.DriverName = QStringLiteral("Firebird");
            c.Database = FBanco;
            c.User_Name = QStringLiteral("SYSDBA");
            c.Password = FbServer::Senha();
            c.Open();
            c.StartTransaction();
            try {
                for (const int p : FProdutos) {
                    c.Executa(QStringLiteral("update estoque set quantidade = quantidade - ? where idproduto = ?"),
                              {FQuantidade, p});
                    c.Executa(QStringLiteral("update produtos set estoque = estoque - ? where id = ?"),
                              {FQuantidade, p});
                    if (!avisou) {
                        avisou = true;
                        FSegura.set_value(true);
                        std::this_thread::sleep_for(std::chrono::milliseconds(FAntesMs));
                    }
                }
                c.Commit();
            } catch (const EConflitoBloqueio &) {
                Perdeu = true;
                c.Rollback();
            }
            c.Close();
        } catch (const std::exception &e) {
            Falha = QString::fromUtf8(e.what());
        }
        if (!avisou) FSegura.set_value(false);
    }

    QString FBanco;
    std::vector<int> FProdutos;
    double FQuantidade;
    int FAntesMs;
    std::promise<bool> FSegura;
    std::thread FThread;
};

} // namespace

class EstoqueServidorTest : public EstoqueTest {
protected:
    void SetUp() override {
        EstoqueTest::SetUp();
        if (HasFatalFailure()) return;
        FbServer *fb = FbServer::Shared();
        ASSERT_NE(fb, nullptr);
        // The case's database served by the server; this till reaches it there.
        Dm.reset();
        DmVarnel = nullptr;
        ServeBancoNoServidor(*fb, QStringLiteral("estoque"));
        Banco = Conexao.Database;
        Conexao.LockTimeout = 60000;
        ASSERT_NO_THROW(Conexao.Open());
        CriaModulo();
    }
    QString Banco;
};

// Another till sells the same product meanwhile: this booking waits for its rows, and the stock holds both
// sales (neither overwrites the other), on the product and on the company's stock row.
TEST_F(EstoqueServidorTest, ABookingMeetingAnotherTillsLosesNoStock) {
    Cadastra({{1, "S", 0, 100}, {2, "S", 0, 100}});
    Vende({{1, 2, "N"}, {2, 1, "N"}});
    OutroCaixa outro(Banco, {1}, 3, 300);
    ASSERT_TRUE(outro.Inicia()) << outro.Falha.toStdString();
    EXPECT_TRUE(Dm->Movimenta_Estoque(0, &Itens));
    outro.Espera();
    EXPECT_TRUE(outro.Falha.isEmpty()) << outro.Falha.toStdString();
    EXPECT_DOUBLE_EQ(EstoqueLinha(1).toDouble(), 95);
    EXPECT_DOUBLE_EQ(EstoqueProduto(1), 95);
    EXPECT_DOUBLE_EQ(EstoqueLinha(2).toDouble(), 99);
    EXPECT_EQ(Movimentos(), (Mov{{1, {-2}}, {2, {-1}}}));
    // The product's digest is its row's as booked, the other till's change included.
    ASSERT_TRUE(Dm->Dados_Produto(1));
    EXPECT_EQ(Dm->CdsProdutos->FieldByName(QStringLiteral("MD5REGISTRO"))->AsString(),
              DigestoEsperado(Dm->CdsProdutos));
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
}

// Two bookings that take the same two products in opposite orders: the engine breaks the deadlock at once
// instead of both waiting out the lock bound, and the loser is run again, so both sales are booked.
TEST_F(EstoqueServidorTest, OppositeOrdersEndInBothSalesBooked) {
    Cadastra({{1, "S", 0, 100}, {2, "S", 0, 100}});
    Vende({{1, 2, "N"}, {2, 2, "N"}});
    // The other till takes 2 first, then 1 (the order of its items); this one takes 1 and waits on 2.
    OutroCaixa outro(Banco, {2, 1}, 3, 1000);
    ASSERT_TRUE(outro.Inicia()) << outro.Falha.toStdString();
    QElapsedTimer tempo;
    tempo.start();
    EXPECT_TRUE(Dm->Movimenta_Estoque(0, &Itens));
    outro.Espera();
    EXPECT_LT(tempo.elapsed(), 40000); // far below the 60 s lock bound
    EXPECT_TRUE(outro.Falha.isEmpty()) << outro.Falha.toStdString();
    const double dele = outro.Perdeu ? 0 : 3;
    for (const int p : {1, 2}) {
        EXPECT_DOUBLE_EQ(EstoqueLinha(p).toDouble(), 100 - 2 - dele) << p;
        EXPECT_DOUBLE_EQ(EstoqueProduto(p), 100 - 2 - dele) << p;
    }
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
}

// The technical-data row that every booking stamps, held by another till's booking: this booking neither
// fails nor is run again for it; the row keeps the other's stamp.
TEST_F(EstoqueServidorTest, TheTechnicalDataStampNeverFailsABooking) {
    Cadastra({{1, "S", 0, 100}});
    Vende({{1, 2, "N"}});
    std::promise<void> segura, solta;
    std::thread outro([&] {
        TSQLConnection c;
        c.DriverName = QStringLiteral("Firebird");
        c.Database = Banco;
        c.User_Name = QStringLiteral("SYSDBA");
        c.Password = FbServer::Senha();
        c.Open();
        c.StartTransaction();
        c.Executa(QStringLiteral("update dados_tecnicos set hora_estoque = hora_estoque"));
        segura.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        c.Commit();
        c.Close();
    });
    segura.get_future().wait();
    EXPECT_TRUE(Dm->Movimenta_Estoque(0, &Itens));
    outro.join();
    EXPECT_DOUBLE_EQ(EstoqueLinha(1).toDouble(), 98);
    EXPECT_EQ(Movimentos(), (Mov{{1, {-2}}}));
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
}
