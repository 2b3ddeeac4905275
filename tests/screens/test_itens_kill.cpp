// An item entry on the sales screen is one till transaction (the line, its re-posted values and the zelimo's
// tax burden): a process killed (SIGKILL) at any point of a run of entries leaves every line whole, numbered
// without a gap, each with the digest of its stored values, and the zelimo's tax burden the sum of the lines
// it holds. The entries run in a child process; the parent kills it at spread points and reads the database
// back.
#include "test_kill_fixture.h"

#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <cmath>
#include <QSet>
#include <QTimer>

namespace {

constexpr int cItens = 8;
constexpr int cPrimeiro = 11; // the products of the run: ids 11 .. 18, 10.00 each

QString Codigo(int produto) {
    return QStringLiteral("%1").arg(produto, 13, 10, QLatin1Char('0'));
}

// What a database holds of the run's zelimo, after the child ended or was killed.
struct TEstadoItens {
    int Zelimos = 0, Linhas = 0;
    QStringList Falhas; // what disagrees, one text each
};

} // namespace

class ItensKillTest : public KillTest {
protected:
    QString CasoFilho() const override { return QStringLiteral("ItensKillTest.DISABLED_FilhoItens"); }

    void Prepara() {
        for (int p = cPrimeiro; p < cPrimeiro + cItens; ++p) {
            Produto({p, "", 10.0, "N", "N"});
            Exec(QStringLiteral("update produtos set ean13 = '%1' where id = %2").arg(Codigo(p)).arg(p));
        }
    }
    // The data module on another database file, as the terminal has it after login.
    void AbreModulo(const QString &banco) {
        Conexao.Database = banco;
        Conexao.Open();
        gConexaoPrincipal = &Conexao;
        Dm = std::make_unique<TDmVarnel>();
        DmVarnel = Dm.get();
        Dm->Dados_Config(1); // the zelimo's defaults (customer, seller, classification)
        TFuncoesPAF *paf = Dm->PAFECF.get();
        Dm->sZelIncObs = U("F");
        paf->gCaixa = U("001");
        paf->gOperador = U("MARIA ");
        paf->gDecimais = 2;
        paf->gFormatoDec = U("0.00");
    }
    // Every zelimo of the file: its lines numbered 1..n, each line's digest that of its stored values, and
    // the tax burden the lines' totals at the fixture's rates (10, 5 and 2 %, each step rounded to the cent).
    TEstadoItens LeEstado(const QString &banco) {
        AbreModulo(banco);
        TEstadoItens e;
        TSQLQuery ids;
        ids.SQLConnection = &Conexao;
        ids.SetParamCheck(false);
        ids.SQL().Add(U("select id from zelimo order by id"));
        ids.Open();
        for (ids.First(); !ids.Eof(); ids.Next()) {
            const int id = ids.Fields(0)->AsInteger();
            ++e.Zelimos;
            EXPECT_TRUE(Dm->Dados_Zelimo(id, 0));
            Dm->Dados_ZelimoItens(id); // none yet when killed before the first line
            TClientDataSet *z = Dm->CdsZelimos, *itens = Dm->CdsZelimoItens;
            double total = 0;
            int numero = 0;
            for (itens->First(); !itens->Eof(); itens->Next()) {
                ++numero;
                ++e.Linhas;
                if (itens->FieldByName(U("NUM_ITEM"))->AsInteger() != numero)
                    e.Falhas << QStringLiteral("zelimo %1: line %2 numbered %3")
                                    .arg(id)
                                    .arg(numero)
                                    .arg(itens->FieldByName(U("NUM_ITEM"))->AsInteger());
                if (itens->FieldByName(U("MD5REGISTRO"))->AsString() != DigestoEsperado(itens))
                    e.Falhas << QStringLiteral("zelimo %1: line %2 digest").arg(id).arg(numero);
                if (std::fabs(itens->FieldByName(U("VALOR_TOTAL"))->AsFloat() - 10.0) > 1e-9)
                    e.Falhas << QStringLiteral("zelimo %1: line %2 total").arg(id).arg(numero);
                total += itens->FieldByName(U("VALOR_TOTAL"))->AsFloat();
            }
            const struct {
                const char *Campo;
                double Aliquota;
            } cargas[] = {
                {"VALOR_CARGA_TRIB", 10}, {"VAL_CARGA_FED", 10}, {"VAL_CARGA_EST", 5}, {"VAL_CARGA_MUN", 2}};
            for (const auto &c : cargas)
                if (std::fabs(z->FieldByName(QLatin1String(c.Campo))->AsFloat() - total * c.Aliquota / 100) >
                    0.0051 * numero)
                    e.Falhas << QStringLiteral("zelimo %1: %2 %3 for %4 lines")
                                    .arg(id)
                                    .arg(QLatin1String(c.Campo))
                                    .arg(z->FieldByName(QLatin1String(c.Campo))->AsFloat())
                                    .arg(numero);
        }
        ids.Close();
        Solta();
        return e;
    }
};

TEST_F(ItensKillTest, AKilledItemEntryLeavesEveryLineAndTheTaxBurdenWhole) {
    Prepara();

    // One run to its end: how long it takes, and what it leaves.
    ASSERT_NO_FATAL_FAILURE(CorreInteiro(120000));
    const TEstadoItens completo = LeEstado(Inteiro);
    ASSERT_EQ(completo.Zelimos, 1);
    ASSERT_EQ(completo.Linhas, cItens);
    ASSERT_TRUE(completo.Falhas.isEmpty()) << completo.Falhas.join(QLatin1Char('\n')).toStdString();

    // Kills spread over the run; each leaves whole lines and a tax burden that adds up.
    QSet<int> linhasVistas;
    const auto confere = [&](const QString &banco) {
        const TEstadoItens e = LeEstado(banco);
        EXPECT_LE(e.Zelimos, 1);
        EXPECT_LE(e.Linhas, cItens);
        EXPECT_TRUE(e.Falhas.isEmpty()) << e.Falhas.join(QLatin1Char('\n')).toStdString();
        linhasVistas.insert(e.Linhas);
    };
    ASSERT_NO_FATAL_FAILURE(Mata(16, confere));
    // A child slower or faster than the timed run: the kills all fell before its first line or after its
    // last; spread them again, wider or narrower, until they catch it at more than one point.
    if (linhasVistas.size() < 2) {
        const double escala = linhasVistas.contains(cItens) ? 0.4 : 2.5;
        ASSERT_NO_FATAL_FAILURE(MataAte(
            16, confere, [&] { return linhasVistas.size() > 1; }, escala));
    }
    // The kills caught the run at more than one point.
    EXPECT_GT(linhasVistas.size(), 1);
    RecordProperty("pontos", int(linhasVistas.size()));
}

// The child of the case above: the sales screen on the database it is given enters the run's items one by
// one, as the cashier scans them.
TEST_F(ItensKillTest, DISABLED_FilhoItens) {
    const QString banco = BancoDoFilho();
    ASSERT_FALSE(banco.isEmpty());
    Solta();
    AbreModulo(banco);
    Tela = std::make_unique<TFrmEmiZelimo>();
    Tela->TimerItens->stop();
    Tela->FormShow();
    Tela->TimerItens->stop();
    AvisaPronto();
    for (int p = cPrimeiro; p < cPrimeiro + cItens; ++p) {
        Digita(Codigo(p));
        Tela->TimerItensTimer();
    }
    ASSERT_EQ(ItensGravados().size(), cItens);
    AvisaFeito();
}
