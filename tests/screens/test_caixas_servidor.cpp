// Several tills on one till database through the Firebird server: each a process of its own
// (tests/standin/caixa_standin: its own till number, program folder and open session) selling cash zelimos of
// five items drawn from the same five products through the closing road, at once. Afterwards the books
// must hold: exact stock, no number given twice, every zelimo booked whole once, each till's cash
// movements equal to its sales, and no box but the expected ones. A till killed in the middle, or the server
// restarted in the middle, leaves nothing half-booked, and the tills go on without being restarted.
#include "DmVarnelTest.h"
#include "FbServer.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <string>

namespace {

QString S(const char *utf8) {
    return QString::fromUtf8(utf8);
}

constexpr int cProdutos = 5;
constexpr double cEstoqueInicial = 1000;

enum TEvento { evNenhum, evMataCaixa, evReiniciaServidor };

struct TCenario {
    int Caixas;
    int Vendas; // per till
    TEvento Evento;
};

// What one till process left in its results file.
struct TCaixa {
    QString Numero, Resultados;
    std::unique_ptr<QProcess> Processo;
    bool Pronto = false, Fim = false, Morto = false;
    QList<int> Vendas;
    double Total = 0;
    QStringList Falhas, Caixas;

    void Le() {
        QFile f(Resultados);
        if (!f.open(QIODevice::ReadOnly)) return;
        Vendas.clear();
        Falhas.clear();
        Caixas.clear();
        Total = 0;
        for (const QByteArray &bruta : f.readAll().split('\n')) {
            const QString linha = QString::fromUtf8(bruta);
            Pronto |= linha == QLatin1String("PRONTO");
            Fim |= linha == QLatin1String("FIM");
            const QStringList partes = linha.split(QLatin1Char(' '));
            if (partes.value(0) == QLatin1String("VENDA") && partes.size() >= 3) {
                Vendas << partes[1].toInt();
                Total += partes[2].toDouble();
            } else if (partes.value(0) == QLatin1String("FALHA")) {
                Falhas << linha.mid(6);
            } else if (partes.value(0) == QLatin1String("CAIXA")) {
                Caixas << linha.mid(6);
            }
        }
    }
};

class CaixasServidorTest : public DmVarnelTest {
protected:
    void SetUp() override {
        DmVarnelTest::SetUp();
        if (HasFatalFailure()) return;
        Servidor = FbServer::Shared();
        ASSERT_NE(Servidor, nullptr);
        Semeia();
        ASSERT_NO_FATAL_FAILURE(ConfigVenda());
        // The seeded file goes to the server; this case reads it back through the server.
        LiberaModulo();
        ConexaoRetaguarda.Close();
        Arquivo = ServeBancoNoServidor(*Servidor, QStringLiteral("caixas"));
        ASSERT_NO_THROW(Conexao.Open());
    }
    void TearDown() override {
        for (TCaixa &c : Caixas)
            if (c.Processo && c.Processo->state() != QProcess::NotRunning) {
                c.Processo->kill();
                c.Processo->waitForFinished(5000);
            }
        DmVarnelTest::TearDown();
        QFile::remove(Arquivo);
    }

    void Semeia() {
        Exec(S("update or insert into contato (id, nome, ativo, cnpj_cpf, uf_end) values (1, 'CONSUMIDOR "
               "FINAL', 'T', '12345678901', 'SP')"));
        Exec(S("update or insert into zelimo_classificacao (id, descricao, tipo, tipo_movimento, cst, cfop, "
               "baixar_estoque) values (1, 'VENDA', 1, 0, '000', '5102', 'S')"));
        Exec(S("insert into produtos_classificacao (id, descricao, cst_interno, cfop_interno) values (1, "
               "'TRIBUTADO', '000', '5102')"));
        Exec(S("insert into grupo (id, descricao, ativo, ativo_venda) values (1, 'GERAL', 'T', 'T')"));
        Exec(
            S("insert into ncm (codigo, excecao, tabela, descricao, aliq_nacional) values ('22021000', 0, 0, "
              "'AGUAS', 10)"));
        FormaAVista();
        Exec(
            S("update or insert into empresa (id, razao_social, cnpj_cpf, crt, cod_assin) values (1, 'LOJA', "
              "'11222333000181', 0, 0)"));
        for (int i = 1; i <= cProdutos; ++i) {
            Exec(S("insert into produtos (id, descricao, ean13, referencia, unidade, grupo, ativo, "
                   "edita_desc_zel, bens_consumo, prod_componente, produto_pai, preco_venda, preco_compra, "
                   "preco_atacado, quant_caixa, estoque, reducao_base, mva, aliquota_icms, cst_pis, "
                   "cst_cofins, "
                   "aliquota_pis, aliquota_cofins, clasificacao_fiscal, margem_lucro, codigo_ncm, "
                   "excecao_ncm, "
                   "tributacao, tipoprod, fracionado, controlar_estoque) values (%1, 'PRODUTO %1', "
                   "'789%2', 'REF%1', 'UN', 1, 'T', 'F', 'N', 'N', 'N', %3, 2.5, 0, 0, %4, 0, 0, 18, '1', "
                   "'1', "
                   "1.65, 7.6, 1, 30, '22021000', 0, 2, 0, 'N', 'S')")
                     .arg(i)
                     .arg(i, 10, 10, QLatin1Char('0'))
                     .arg(i + 4)
                     .arg(cEstoqueInicial));
            Exec(S("insert into estoque (id, idempresa, idproduto, quantidade) values (%1, 1, %1, %2)")
                     .arg(i)
                     .arg(cEstoqueInicial));
        }
        Exec(S("set generator estoque_id to %1").arg(cProdutos));
    }

    void Inicia(const TCenario &c) {
        for (int i = 1; i <= c.Caixas; ++i) {
            TCaixa caixa;
            caixa.Numero = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            const QString pasta = Pasta.filePath(QStringLiteral("caixa%1").arg(i));
            caixa.Resultados = Pasta.filePath(QStringLiteral("caixa%1.txt").arg(i));
            caixa.Processo = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ZELIMO_CAIXA_SENHA"), FbServer::Senha());
            env.insert(QStringLiteral("ZELIMO_CAIXA_PRAZO"), QStringLiteral("180"));
            caixa.Processo->setProcessEnvironment(env);
            caixa.Processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            caixa.Processo->setStandardOutputFile(QProcess::nullDevice());
            caixa.Processo->start(QStringLiteral(ZELIMO_CAIXA_STANDIN),
                                  {Servidor->Database(Arquivo), caixa.Numero, pasta,
                                   QString::number(c.Vendas), QStringLiteral("1-%1").arg(cProdutos),
                                   QStringLiteral("5"), caixa.Resultados, QString::number(i * 7919)});
            ASSERT_TRUE(caixa.Processo->waitForStarted(30000));
            Caixas.push_back(std::move(caixa));
        }
    }

    // Waits (bounded) until the condition holds on the tills' results; false when the bound passed first.
    bool Espera(const std::function<bool()> &condicao, int segundos) {
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < segundos * 1000LL) {
            for (TCaixa &c : Caixas)
                c.Le();
            if (condicao()) return true;
            QThread::msleep(100);
        }
        return false;
    }
    int Vendidas() const {
        int n = 0;
        for (const TCaixa &c : Caixas)
            n += int(c.Vendas.size());
        return n;
    }

    void Corre(const TCenario &c) {
        ASSERT_NO_FATAL_FAILURE(Inicia(c));
        ASSERT_TRUE(Espera(
            [&] {
                return std::all_of(Caixas.begin(), Caixas.end(),
                                   [](const TCaixa &x) { return x.Pronto || x.Fim; });
            },
            120))
            << "the tills did not get ready";
        if (c.Evento != evNenhum) {
            // A third of the sales booked: the event falls in the middle of the run.
            ASSERT_TRUE(Espera([&] { return Vendidas() >= c.Caixas * c.Vendas / 3; }, 120));
            if (c.Evento == evMataCaixa) {
                Caixas.back().Processo->kill();
                Caixas.back().Processo->waitForFinished(10000);
                Caixas.back().Morto = true;
            } else {
                Servidor->Para();
                QThread::msleep(3000);
                ASSERT_TRUE(Servidor->Retoma());
            }
        }
        for (TCaixa &x : Caixas) {
            if (x.Morto) continue;
            ASSERT_TRUE(x.Processo->waitForFinished(240000))
                << "till " << x.Numero.toStdString() << " still selling";
            x.Le();
            EXPECT_EQ(x.Processo->exitCode(), 0)
                << "till " << x.Numero.toStdString() << ": " << x.Falhas.join(S(" | ")).toStdString();
            EXPECT_EQ(x.Vendas.size(), c.Vendas) << "till " << x.Numero.toStdString();
        }
        Confere(c);
    }

    QVariant Um(const QString &sql, const QVariantList &valores = {}) {
        return Scalar(Preenche(sql, valores));
    }
    static QString Preenche(QString sql, const QVariantList &valores) {
        for (int i = int(valores.size()) - 1; i >= 0; --i)
            sql.replace(QStringLiteral(":p%1").arg(i), valores[i].toString());
        return sql;
    }

    void Confere(const TCenario &c) {
        // No id nor number given twice, and every reported sale booked.
        QSet<int> ids;
        for (const TCaixa &x : Caixas)
            for (const int id : x.Vendas) {
                EXPECT_FALSE(ids.contains(id)) << "zelimo " << id << " reported twice";
                ids.insert(id);
                EXPECT_EQ(Um(S("select confirmada from zelimo where id = :p0"), {id}).toString(), S("S"));
            }
        EXPECT_EQ(
            Um(S("select count(*) from (select zelimo_num from zelimo where zelimo_num is not null group "
                 "by zelimo_num having count(*) > 1)"))
                .toInt(),
            0);
        EXPECT_EQ(Um(S("select count(*) from (select numero_doc from zelimo where numero_doc is not null and "
                       "numero_doc <> '' group by numero_doc having count(*) > 1)"))
                      .toInt(),
                  0);

        // Each booked zelimo once: one cash movement of its total; none for a zelimo not booked.
        EXPECT_EQ(Um(S("select count(*) from zelimo z where z.confirmada = 'S' and (select count(*) from "
                       "caixa_mov m where m.idzelimo = z.id) <> 1"))
                      .toInt(),
                  0);
        EXPECT_EQ(Um(S("select count(*) from zelimo z join caixa_mov m on m.idzelimo = z.id where "
                       "m.valor <> z.valor_total"))
                      .toInt(),
                  0);
        EXPECT_EQ(Um(S("select count(*) from caixa_mov m join zelimo z on z.id = m.idzelimo where "
                       "coalesce(z.confirmada, 'N') <> 'S'"))
                      .toInt(),
                  0);

        // Each till's session: its cash movements are its sales; a killed till may have booked the one in
        // flight whole, after its last line.
        for (const TCaixa &x : Caixas) {
            SCOPED_TRACE("till " + x.Numero.toStdString());
            const int sessao = Um(S("select id from caixa where caixa = ':p0'"), {x.Numero}).toInt();
            ASSERT_GT(sessao, 0);
            const int livros =
                Um(S("select count(*) from zelimo where confirmada = 'S' and id_caixa = :p0"), {sessao})
                    .toInt();
            const double movimentos =
                Um(S("select coalesce(sum(valor), 0) from caixa_mov where id_caixa = :p0"), {sessao})
                    .toDouble();
            const double vendido =
                Um(S("select coalesce(sum(valor_total), 0) from zelimo where confirmada = 'S' and "
                     "id_caixa = :p0"),
                   {sessao})
                    .toDouble();
            EXPECT_NEAR(movimentos, vendido, 0.001);
            if (x.Morto) {
                EXPECT_GE(livros, x.Vendas.size());
                EXPECT_LE(livros, x.Vendas.size() + 1);
            } else {
                EXPECT_EQ(livros, x.Vendas.size());
                EXPECT_NEAR(movimentos, x.Total, 0.005);
            }
        }

        // Exact stock: every unit sold by a booked zelimo taken once from the product, its stock row and the
        // movement rows, and nothing else.
        for (int p = 1; p <= cProdutos; ++p) {
            SCOPED_TRACE("product " + std::to_string(p));
            const double vendida =
                Um(S("select coalesce(sum(i.quantidade), 0) from zelimo_itens i join zelimo z on "
                     "z.id = i.idzelimo where z.confirmada = 'S' and i.cancelado = 'N' and "
                     "i.idproduto = :p0"),
                   {p})
                    .toDouble();
            EXPECT_NEAR(Um(S("select estoque from produtos where id = :p0"), {p}).toDouble(),
                        cEstoqueInicial - vendida, 1e-6);
            EXPECT_NEAR(Um(S("select quantidade from estoque where idproduto = :p0"), {p}).toDouble(),
                        cEstoqueInicial - vendida, 1e-6);
            EXPECT_NEAR(
                Um(S("select coalesce(sum(quantidade), 0) from movimento_est where idproduto = :p0"), {p})
                    .toDouble(),
                -vendida, 1e-6);
        }
        EXPECT_GT(Vendidas(), 0);

        // No box and no failure, but the lost server's own words while it was away: gone in the middle of a
        // step, or refusing the connect while it was stopped (a step the module refused with a box is noted
        // in the till process's own words; the box says why).
        const auto palavrasDoServidor = [](const QString &texto) {
            return texto.contains(EConexaoPerdida::Texto()) || texto.contains(S(" não está acessível: "));
        };
        for (const TCaixa &x : Caixas) {
            SCOPED_TRACE("till " + x.Numero.toStdString());
            const bool perdido = c.Evento == evReiniciaServidor;
            for (const QString &texto : x.Caixas)
                if (!perdido || !palavrasDoServidor(texto))
                    ADD_FAILURE() << "box shown: " << texto.toStdString();
            for (const QString &texto : x.Falhas)
                if (!perdido || !(palavrasDoServidor(texto) || texto.contains(S(" was not "))))
                    ADD_FAILURE() << "step failed: " << texto.toStdString();
        }
    }

    FbServer *Servidor = nullptr;
    QString Arquivo;
    std::vector<TCaixa> Caixas;
};

TEST_F(CaixasServidorTest, OneTillThroughTheServerGoesOnAfterTheServerRestartsWithoutBeingRestarted) {
    Corre({1, 12, evReiniciaServidor});
    for (const TCaixa &x : Caixas)
        EXPECT_FALSE(x.Falhas.isEmpty()) << "the restart fell outside the run";
}

TEST_F(CaixasServidorTest, ThreeTillsSellingTheSameProductsLoseNothing) {
    Corre({3, 12, evNenhum});
}

TEST_F(CaixasServidorTest, ATillKilledInTheMiddleLeavesNothingHalfBookedAndTheOthersGoOn) {
    Corre({3, 12, evMataCaixa});
}

TEST_F(CaixasServidorTest, ThreeTillsGoOnAfterTheServerRestartsWithoutBeingRestarted) {
    Corre({3, 12, evReiniciaServidor});
}

} // namespace
