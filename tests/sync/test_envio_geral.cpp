// The full push and the contingency forwarding against a real PostgreSQL, as a role that is not a superuser,
// under both DateStyles.
#include "SincTest.h"

#include "DBClient.h"
#include "Paths.h"
#include "uDmConexao.h"
#include "uLibrary.h"

#include <QDate>
#include <QFile>

namespace {

QString Dia(int dia, int meses = 0) {
    const QDate hoje = QDate::currentDate().addMonths(meses);
    return QDate(hoje.year(), hoje.month(), dia).toString(QStringLiteral("yyyy-MM-dd"));
}

class EnvioGeral : public SincTest {
protected:
    void SetUp() override {
        SincTest::SetUp();
        if (HasFatalFailure()) return;
        ExecServidor(QStringLiteral("insert into cfop (cod_cfop, cfop) values (1, '5405')"));
        Produto(501);
        Produto(502);
        ClientePadrao(1);
        // A user trigger of the back office on the items, counting its firings.
        ExecServidor(QStringLiteral(
            "create table disparos (n integer); insert into disparos values (0); "
            "create function conta_disparo() returns trigger language plpgsql security definer as $$ begin "
            "update disparos set n = n + 1; return new; end $$; "
            "create trigger conta_disparo before insert or delete on item_venda for each row execute "
            "function "
            "conta_disparo()"));
    }
    QString Local(const QString &sql) { return Scalar(sql).toString(); }
    // A zelimo issued in contingency, with one item and one payment.
    void Contingencia(int id) {
        Zelimo(id, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("12"),
               QStringLiteral("recibo_nfe = 'CONT.OFFLINE', protocolo_nfe = 'CONT.OFFLINE', chave_nfe = "
                              "'3525000000', cliente = '', numpv = ''''"));
        Item(id * 10 + 1, id, 501, QStringLiteral("2"), QStringLiteral("6"));
        Pagamento(id * 10 + 1, id, 0, QStringLiteral("12"));
    }
    // The session's sale movement the closing writes for a booked zelimo.
    void MovimentoVenda(int id, int sessao, int zelimo, const QString &valor) {
        Movimento(id, sessao, QStringLiteral("EMISSAO DE CUPOM FISCAL No: "), QStringLiteral("C"), valor);
        Exec(QStringLiteral("update caixa_mov set origem = 'MOVIMENTO', idzelimo = %1 where id = %2")
                 .arg(zelimo)
                 .arg(id));
    }
    // The products of a sale's items on the server, in order.
    QString ItensNoServidor(int zelimo) {
        return ScalarServidor(
                   QStringLiteral("select string_agg(i.contador::text, ' ' order by i.contador) from "
                                  "item_venda i join venda v on v.cod_venda = i.cod_venda where "
                                  "v.cod_venda_estacao = %1")
                       .arg(zelimo))
            .toString();
    }
    // The server's item triggers are all on.
    void TriggersLigados() {
        EXPECT_EQ(Conta(QStringLiteral("pg_trigger"),
                        QStringLiteral("tgrelid = 'item_venda'::regclass and tgenabled <> 'O'")),
                  0);
    }
};

TEST_P(EnvioGeral, PushesTheSessionsMovementsAndTheUnsentSalesOfAnyMonthOnce) {
    Sessao(1, Dia(3), true);
    Sessao(2, Dia(15));
    Exec(QStringLiteral("update caixa set data_abertura = current_date where id = 2"));
    Movimento(11, 1, QStringLiteral("SUPRIMENTO DE CAIXA"), QStringLiteral("C"), QStringLiteral("50"));
    Movimento(21, 2, QStringLiteral("SANGRIA DE CAIXA"), QStringLiteral("D"), QStringLiteral("10"));
    // Confirmed, with an amount that the full push cuts to two decimals.
    Zelimo(101, Dia(3), QStringLiteral("25.129"));
    Item(1011, 101, 501, QStringLiteral("1"), QStringLiteral("25.129"));
    Pagamento(1011, 101, 0, QStringLiteral("25.129"));
    // Booked, then cancelled before any push: sent cancelled, without the exit mark.
    Zelimo(102, Dia(3), QStringLiteral("5"), QStringLiteral("cancelado = 'S'"));
    Item(1021, 102, 502, QStringLiteral("1"), QStringLiteral("5"));
    // Never booked: not sent; cancelled while still open, nothing of it ever goes. One of last month never
    // sent: sent now.
    Zelimo(103, Dia(3), QStringLiteral("5"), QStringLiteral("confirmada = 'N', id_caixa = null"));
    Zelimo(104, Dia(3, -1), QStringLiteral("5"));
    Zelimo(105, Dia(3), QStringLiteral("5"),
           QStringLiteral("confirmada = 'N', cancelado = 'S', id_caixa = null"));
    Item(1051, 105, 502, QStringLiteral("1"), QStringLiteral("5"));

    Dm->SincronizaDadosServidor(false);

    EXPECT_EQ(Conta(QStringLiteral("fluxo_caixa")), 2);
    EXPECT_EQ(
        Conta(QStringLiteral("fluxo_caixa"), QStringLiteral("cod_fluxo_caixa_estacao = 1 and fechado and "
                                                            "data = '%1'")
                                                 .arg(Dia(3))),
        1);
    EXPECT_EQ(
        Conta(QStringLiteral("fluxo_caixa"), QStringLiteral("cod_fluxo_caixa_estacao = 2 and not fechado")),
        1);
    EXPECT_EQ(Conta(QStringLiteral("troco_retirada")), 2);
    EXPECT_EQ(Conta(QStringLiteral("venda")), 3);
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = 104 and data = '%1' and not "
                                                            "cancelado")
                                                 .arg(Dia(3, -1))),
              1);
    EXPECT_EQ(
        Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = 101 and valor_produtos = 25.12 "
                                                      "and total_venda = 25.12 and rec_dinheiro = 25.129 and "
                                                      "not cancelado and saida and data = '%1'")
                                           .arg(Dia(3))),
        1);
    EXPECT_EQ(
        Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = 102 and cancelado and not saida")),
        1);
    EXPECT_EQ(
        Conta(QStringLiteral("item_venda"), QStringLiteral("valor_produto = 25.12 and valor_total_produto = "
                                                           "25.12 and aliquota_icms = 13.2")),
        1);
    EXPECT_EQ(Conta(QStringLiteral("item_venda")), 2);
    // The items went with the back office's triggers off, and they are on again.
    EXPECT_EQ(ScalarServidor(QStringLiteral("select n from disparos")).toInt(), 0);
    TriggersLigados();
    EXPECT_EQ(
        Local(QStringLiteral("select list(sincronizado) from (select sincronizado from zelimo order by id)")),
        "S,S,N,S,S");
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao in (103, 105)")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa where sincronizado = 'S'")).toInt(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa_mov where sincronizado = 'S'")).toInt(), 2);

    // The session still open is closed; the 30-day run closes it on the server and writes nothing twice.
    Exec(QStringLiteral("update caixa set fechado = 'S', data_fechamento = current_timestamp where id = 2"));
    Dm->SincronizaDadosServidor(true);
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(Conta(QStringLiteral("fluxo_caixa")), 2);
    EXPECT_EQ(Conta(QStringLiteral("fluxo_caixa"), QStringLiteral("fechado")), 2);
    EXPECT_EQ(Conta(QStringLiteral("troco_retirada")), 2);
    EXPECT_EQ(Conta(QStringLiteral("venda")), 3);
    EXPECT_EQ(Conta(QStringLiteral("item_venda")), 2);
}

// A session sent while open and then closed at the till through the closing routine reaches the back office
// closed with the next push, whichever push sent it open and whatever the operator answers to "Caixa dos
// ultimos 30 dias?"; once closed there it is not sent again.
TEST_P(EnvioGeral, EveryClosingReachesTheBackOfficeWhicheverSessionsThePushSends) {
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    struct TCaso {
        const char *Nome;
        bool PorVenda; // sent open by the per-sale push (else by a full push)
        bool Trinta;   // the operator's answer after the closing
    };
    const TCaso casos[] = {{"per-sale push, then No", true, false},
                           {"full push, then No", false, false},
                           {"full push, then Yes", false, true}};
    int sessao = 0;
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        ++sessao;
        Sessao(sessao, hoje);
        Exec(QStringLiteral("update caixa set data_abertura = current_date where id = %1").arg(sessao));
        if (caso.PorVenda) {
            VendaSimples(sessao * 100, hoje);
            Dm->EnviaZelimoServidor(sessao * 100);
        } else {
            Dm->SincronizaDadosServidor(false);
        }
        const QString noServidor = QStringLiteral("cod_fluxo_caixa_estacao = %1").arg(sessao);
        ASSERT_EQ(Conta(QStringLiteral("fluxo_caixa"), noServidor + QStringLiteral(" and not fechado")), 1);
        ASSERT_EQ(Local(QStringLiteral("select sincronizado from caixa where id = %1").arg(sessao)), "S");

        Dm->GravaFechamentoCaixaDiario(0);
        ASSERT_EQ(
            Local(QStringLiteral("select fechado || sincronizado from caixa where id = %1").arg(sessao)),
            "SN");
        Dm->SincronizaDadosServidor(caso.Trinta);
        EXPECT_EQ(Conta(QStringLiteral("fluxo_caixa"), noServidor + QStringLiteral(" and fechado")), 1);
        EXPECT_EQ(Conta(QStringLiteral("fluxo_caixa"), noServidor), 1);
        EXPECT_EQ(Local(QStringLiteral("select sincronizado from caixa where id = %1").arg(sessao)), "S");
        // The push's own flag does not make the session unsent again.
        Dm->SincronizaDadosServidor(false);
        EXPECT_EQ(Local(QStringLiteral("select sincronizado from caixa where id = %1").arg(sessao)), "S");
    }
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(QStringLiteral("|")).toStdString();
}

TEST_P(EnvioGeral, ASaleAlreadyOnTheServerIsUpdatedWithItsItemsReplacedOrOnlyFlagged) {
    Sessao(1, Dia(16));
    VendaSimples(201, Dia(16));
    Dm->EnviaZelimoServidor(201);
    ASSERT_EQ(Conta(QStringLiteral("venda")), 1);
    const int chave = ScalarServidor(QStringLiteral("select cod_venda from venda")).toInt();
    ExecServidor(QStringLiteral("update disparos set n = 0"));

    // Changed at the till and unsent again: the server row is updated and its items replaced.
    Exec(
        QStringLiteral("update zelimo set sincronizado = 'N', id_mesa = 12, acrescimo = 1.5 where id = 201"));
    Exec(QStringLiteral("update zelimo_itens set quantidade = 3 where id = 2011"));
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(Conta(QStringLiteral("venda")), 1);
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda = %1 and coo = 201 and ccf = 12 and "
                                                            "taxa_servico = 1.5")
                                                 .arg(chave)),
              1);
    EXPECT_EQ(Conta(QStringLiteral("item_venda"), QStringLiteral("cod_venda = %1").arg(chave)), 2);
    EXPECT_EQ(Conta(QStringLiteral("item_venda"), QStringLiteral("quantidade = 3")), 1);
    // The delete ran with the triggers off, the new items with them on.
    EXPECT_EQ(ScalarServidor(QStringLiteral("select n from disparos")).toInt(), 2);
    TriggersLigados();
    EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo where id = 201")), "S");

    // With no session copy to tie it to, only the local flag changes.
    ExecServidor(QStringLiteral("delete from fluxo_caixa"));
    Exec(QStringLiteral("update zelimo set sincronizado = 'N', acrescimo = 9 where id = 201"));
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("taxa_servico = 1.5")), 1);
    EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo where id = 201")), "S");
}

TEST_P(EnvioGeral, TriggersThatCannotBeSwitchedAreReportedAndTheSaleWaits) {
    Sessao(1, Dia(17));
    VendaSimples(301, Dia(17));
    // The back office keeps the items table: the till's role may write it but not switch its triggers.
    ExecServidor(QStringLiteral("alter table item_venda owner to postgres"));
    Dialogs.ExpectBox(QStringLiteral("must be owner of table item_venda")).Containing();
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(Conta(QStringLiteral("venda")), 0);
    EXPECT_EQ(Conta(QStringLiteral("item_venda")), 0);
    EXPECT_EQ(Conta(QStringLiteral("log_sinc_vendas"), QStringLiteral("id_venda = 301")), 1);
    EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo where id = 301")), "N");
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from zelimo_itens where sincronizado = 'S'")).toInt(),
              0);
    TriggersLigados();
}

// A step of a sale the server refuses is told in that step's own words (a refused update of a closed sale as
// a warning titled "Atenção"; a refused item also in the support's error log); the sale's server transaction
// goes back whole and the sale waits for the next push.
TEST_P(EnvioGeral, EachRefusedStepOfASaleIsToldInItsOwnWordsAndTheSaleWaits) {
    // The items go with the back office's triggers off: a check refuses them instead of a trigger.
    const QString gatilho = QStringLiteral(
        "create function recusa() returns trigger language plpgsql as $$ begin raise exception 'passo "
        "recusado'; end $$; create trigger recusa before %1 on %2 for each row execute function recusa()");
    const QString semGatilho = QStringLiteral("drop trigger recusa on %1; drop function recusa()");
    const QString verificacao =
        QStringLiteral("alter table item_venda add constraint passo_recusado check (false) not valid");
    const QString semVerificacao = QStringLiteral("alter table item_venda drop constraint passo_recusado");
    struct Caso {
        const char *Nome;
        bool JaEnviada; // on the server, closed, before the refusal
        QString Recusa, Libera;
        const char *Texto; // the start of the box
        bool Aviso;        // a warning titled "Atenção"
        bool LogItens;     // the item's refusal in the error log
    };
    const Caso casos[] = {
        {"on-account debit", false, gatilho.arg(QStringLiteral("insert"), QStringLiteral("conta_corrente")),
         semGatilho.arg(QStringLiteral("conta_corrente")), "Exceção 5: ", false, false},
        {"item of a new sale", false, verificacao, semVerificacao, "", false, true},
        {"update of a closed sale", true, gatilho.arg(QStringLiteral("update"), QStringLiteral("venda")),
         semGatilho.arg(QStringLiteral("venda")),
         "Houve uma falha ao tentar sincronizar os cupons de venda. Falha: ", true, false},
        {"items of a closed sale", true, verificacao, semVerificacao,
         "Houve uma falha ao tentar incluir Itens da venda. ", false, true},
    };
    Sessao(1, Dia(17));
    ExecServidor(QStringLiteral("insert into cliente (cod_cliente, nome) values (2, 'FIADO')"));
    int id = 400;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        ++id;
        VendaSimples(id, Dia(17));
        Exec(QStringLiteral("update zelimo set idcliente = 2 where id = %1").arg(id));
        Exec(QStringLiteral("update zelimo_formapag set tipo_documento = 6 where idzelimo = %1").arg(id));
        if (c.JaEnviada) {
            Dm->EnviaZelimoServidor(id);
            Exec(QStringLiteral("update zelimo set sincronizado = 'N' where id = %1").arg(id));
            Exec(QStringLiteral("update zelimo_itens set sincronizado = 'N' where idzelimo = %1").arg(id));
        }
        const int vendas = Conta(QStringLiteral("venda")), itens = Conta(QStringLiteral("item_venda"));
        ExecServidor(c.Recusa);
        const QString texto = QString::fromUtf8(c.Texto);
        ExpectedDialog &caixa = Dialogs.ExpectBox(texto.isEmpty() ? QStringLiteral("recusado") : texto);
        caixa.Containing();
        if (c.Aviso) caixa.WithCaption(QStringLiteral("Atenção"));
        Dm->SincronizaDadosServidor(false);
        Dialogs.VerifyAllShown();
        if (!texto.isEmpty()) {
            ASSERT_FALSE(Dialogs.Texts().isEmpty());
            EXPECT_TRUE(Dialogs.Texts().last().startsWith(texto) &&
                        Dialogs.Texts().last().contains(QStringLiteral("recusado")))
                << Dialogs.Texts().last().toStdString();
        }
        EXPECT_EQ(LogErroDoDia(QStringLiteral("DataModulo")).contains(QStringLiteral("Exceção 6:  ")),
                  c.LogItens);
        EXPECT_EQ(Conta(QStringLiteral("venda")), vendas);
        EXPECT_EQ(Conta(QStringLiteral("item_venda")), itens);
        EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo where id = %1").arg(id)), "N");
        ExecServidor(c.Libera);
        QFile::remove(NativePath(QStringLiteral("C:\\nfce\\exec\\log\\") + DataParaNomeArquivo() +
                                 QStringLiteral("\\DataModulo.log")));
        Dm->SincronizaDadosServidor(false);
        EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo where id = %1").arg(id)), "S")
            << "the sale goes with the next push";
        TriggersLigados();
    }
}

// More sales than one till transaction flags: one refused by the server in the middle of the first hundred
// stays unsent with nothing of it on the server, every other one is flagged, and the next run sends the
// refused one alone.
TEST_P(EnvioGeral, ASaleRefusedAmidManyLeavesTheOthersFlaggedAndGoesAloneNextTime) {
    constexpr int cVendas = 130, cPrimeira = 1001, cRecusada = cPrimeira + 59;
    Sessao(1, Dia(18));
    for (int id = cPrimeira; id < cPrimeira + cVendas; ++id) {
        Zelimo(id, Dia(18), QStringLiteral("7.5"));
        Item(id * 10 + 1, id, 501 + id % 2, QStringLiteral("3"), QStringLiteral("2.5"));
        Pagamento(id * 10, id, id % 3 == 0 ? 2 : 0, QStringLiteral("7.5"));
    }
    ExecServidor(
        QStringLiteral(
            "create function recusa_venda() returns trigger language plpgsql as $$ begin if "
            "new.cod_venda_estacao = %1 then raise exception 'venda recusada'; end if; return new; end $$; "
            "create trigger recusa_venda before insert on venda for each row execute function recusa_venda()")
            .arg(cRecusada));
    Dialogs.ExpectBox(QStringLiteral("venda recusada")).Containing();
    Dm->SincronizaDadosServidor(false);

    EXPECT_EQ(Conta(QStringLiteral("venda")), cVendas - 1);
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = %1").arg(cRecusada)), 0);
    EXPECT_EQ(Conta(QStringLiteral("item_venda")), cVendas - 1);
    EXPECT_EQ(Conta(QStringLiteral("item_venda i join venda v on v.cod_venda = i.cod_venda"),
                    QStringLiteral("i.item = v.cod_venda_estacao * 10 + 1 and i.quantidade = 3 and "
                                   "i.valor_total_produto = 7.5")),
              cVendas - 1);
    EXPECT_EQ(Conta(QStringLiteral("log_sinc_vendas"), QStringLiteral("id_venda = %1").arg(cRecusada)), 1);
    EXPECT_EQ(Local(QStringLiteral("select count(*) from zelimo where sincronizado = 'S'")),
              QString::number(cVendas - 1));
    EXPECT_EQ(Local(QStringLiteral("select count(*) from zelimo_itens where sincronizado = 'S'")),
              QString::number(cVendas - 1));
    EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo where id = %1").arg(cRecusada)), "N");
    EXPECT_EQ(
        Local(QStringLiteral("select sincronizado from zelimo_itens where idzelimo = %1").arg(cRecusada)),
        "N");
    TriggersLigados();

    ExecServidor(QStringLiteral("drop trigger recusa_venda on venda"));
    const int ultimoItem =
        ScalarServidor(QStringLiteral("select max(cod_item_venda) from item_venda")).toInt();
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(Conta(QStringLiteral("venda")), cVendas);
    EXPECT_EQ(ScalarServidor(QStringLiteral("select count(distinct cod_venda_estacao) from venda")).toInt(),
              cVendas);
    EXPECT_EQ(Conta(QStringLiteral("item_venda")), cVendas);
    EXPECT_EQ(ScalarServidor(QStringLiteral("select count(distinct cod_item_venda) from item_venda")).toInt(),
              cVendas);
    // The refused sale goes alone: one item written by the second run, and it is that sale's.
    EXPECT_EQ(
        ScalarServidor(QStringLiteral("select string_agg(v.cod_venda_estacao::text, ',') from item_venda i "
                                      "join venda v on v.cod_venda = i.cod_venda where i.cod_item_venda > %1")
                           .arg(ultimoItem))
            .toString(),
        QString::number(cRecusada));
    // Cash and card payments each reached their receipt column.
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("rec_dinheiro + rec_debito = 7.5 and troco = 0")),
              cVendas);
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("rec_debito = 7.5")), cVendas / 3);
    EXPECT_EQ(Local(QStringLiteral("select count(*) from zelimo where sincronizado = 'S'")),
              QString::number(cVendas));
    EXPECT_EQ(ScalarServidor(QStringLiteral("select n from disparos")).toInt(), 0);
    TriggersLigados();
}

// The server holds the sales but the till cannot flag them (as when the terminal stops between the two): the
// next run finds each sale on the server and writes no second copy of it or of its items.
TEST_P(EnvioGeral, SalesTheServerTookButTheTillDidNotFlagAreNotCopiedTwice) {
    Sessao(1, Dia(19));
    VendaSimples(801, Dia(19));
    VendaSimples(802, Dia(19), 4);
    Exec(QStringLiteral("update zelimo set valor_troco = 2 where id = 802"));
    Exec(QStringLiteral("create exception sem_marca 'marca recusada'"));
    Exec(QStringLiteral("create trigger sem_marca for zelimo before update as begin if (new.sincronizado = "
                        "'S') then exception sem_marca; end"));
    Dialogs.ExpectBox(QStringLiteral("Erro ao sincronizar dados do zelimo: 801, 802")).Containing();
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(Conta(QStringLiteral("venda")), 2);
    EXPECT_EQ(Conta(QStringLiteral("item_venda")), 4);
    EXPECT_EQ(Conta(QStringLiteral("contra_vale")), 1);
    EXPECT_EQ(Local(QStringLiteral("select list(sincronizado) from (select sincronizado from zelimo order by "
                                   "id)")),
              "N,N");
    EXPECT_EQ(Local(QStringLiteral("select count(*) from zelimo_itens where sincronizado = 'S'")), "0");

    Exec(QStringLiteral("drop trigger sem_marca"));
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(Conta(QStringLiteral("venda")), 2);
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao in (801, 802)")), 2);
    EXPECT_EQ(Conta(QStringLiteral("item_venda")), 4);
    EXPECT_EQ(Conta(QStringLiteral("item_venda i join venda v on v.cod_venda = i.cod_venda"),
                    QStringLiteral("v.cod_venda_estacao = 802")),
              2);
    EXPECT_EQ(Conta(QStringLiteral("contra_vale")), 1);
    EXPECT_EQ(Local(QStringLiteral("select list(sincronizado) from (select sincronizado from zelimo order by "
                                   "id)")),
              "S,S");
    EXPECT_EQ(Local(QStringLiteral("select count(*) from zelimo_itens where sincronizado = 'S'")), "4");
    TriggersLigados();
}

// Every unsent payment of a closed sale goes, whatever its day, once: a payment already sent and one of a
// zelimo still open do not.
TEST_P(EnvioGeral, UnsentPaymentsOfAnyDayAreCopiedOnceWithTheirReceivables) {
    ExecServidor(
        QStringLiteral("insert into cartao (cod_cartao, descricao, contas_pagar_receber, dias) values "
                       "(3, 'REDE X', true, 30), (4, 'REDE Y', false, 30)"));
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString antigo = QDate::currentDate().addDays(-40).toString(QStringLiteral("yyyy-MM-dd"));
    Sessao(1, hoje);
    Zelimo(401, hoje, QStringLiteral("30"));
    Item(4011, 401, 501, QStringLiteral("1"), QStringLiteral("30"));
    Pagamento(4011, 401, 2, QStringLiteral("10"), QStringLiteral("nome_rede = ' rede x ', nsu_doc = '123'"));
    Pagamento(4012, 401, 2, QStringLiteral("15"), QStringLiteral("nome_rede = 'REDE Y'"));
    Pagamento(4013, 401, 2, QStringLiteral("5"), QStringLiteral("nome_rede = 'OUTRA'"));
    // Forty days old and never sent (the server was down): it goes with its receivable.
    Zelimo(402, antigo, QStringLiteral("8"));
    Pagamento(4021, 402, 2, QStringLiteral("8"), QStringLiteral("nome_rede = 'REDE X', nsu_doc = '456'"));
    // Sent already; and one of a zelimo still open.
    Zelimo(403, hoje, QStringLiteral("4"));
    Pagamento(4031, 403, 0, QStringLiteral("4"), QStringLiteral("sincronizado = 'S'"));
    Zelimo(404, hoje, QStringLiteral("6"), QStringLiteral("confirmada = 'N', id_caixa = null"));
    Pagamento(4041, 404, 0, QStringLiteral("6"));
    Dm->SincronizaDadosServidor(false);
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_formapag")), 4);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_formapag"),
                    QStringLiteral("id in (4011, 4012, 4013, 4021) and ecf = 1")),
              4);
    EXPECT_EQ(
        Conta(QStringLiteral("zelimo_formapag"), QStringLiteral("id = 4012 and idzelimo = 401 and valor = 15 "
                                                                "and nome_rede = 'REDE Y' and nsu_doc = ''")),
        1);
    EXPECT_EQ(Conta(QStringLiteral("contas")), 2);
    EXPECT_EQ(Conta(QStringLiteral("contas"),
                    QStringLiteral(
                        "cod_cartao = 3 and valor_total = 10 and documento = '123' and pagar_receber = 'R' "
                        "and data_vencimento = current_date + 30 and not baixado and serie = '' and ecf = 1 "
                        "and cod_formapag_estacao = 4011")),
              1);
    EXPECT_EQ(Conta(QStringLiteral("contas"),
                    QStringLiteral("valor_total = 8 and documento = '456' and data_emissao = '%1' and "
                                   "cod_formapag_estacao = 4021")
                        .arg(antigo)),
              1);
    EXPECT_EQ(Local(QStringLiteral("select list(id || sincronizado) from (select id, sincronizado from "
                                   "zelimo_formapag order by id)")),
              "4011S,4012S,4013S,4021S,4031S,4041N");
}

// A payment copy or card receivable the server refuses is told in the terminal's words, with the server's
// own text only in the error log; the payment's copy and receivable both stay off the server, the payment
// waits unsent, and the next push writes them once.
TEST_P(EnvioGeral, ARefusedReceivableIsToldInOurWordsAndItsPaymentWaits) {
    ExecServidor(
        QStringLiteral("insert into cartao (cod_cartao, descricao, contas_pagar_receber, dias) values "
                       "(3, 'REDE X', true, 30)"));
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    Sessao(1, hoje);
    Zelimo(901, hoje, QStringLiteral("20"));
    Item(9011, 901, 501, QStringLiteral("1"), QStringLiteral("20"));
    Pagamento(9011, 901, 2, QStringLiteral("20"), QStringLiteral("nome_rede = 'REDE X', nsu_doc = '91'"));
    ExecServidor(QStringLiteral("alter table contas add constraint conta_recusada check (valor_total < 0)"));

    Dialogs.ExpectBox(
        QStringLiteral("Houve uma falha no servidor ao tentar gravar forma de pagamento:  9011. O "
                       "pagamento fica pendente e será enviado no próximo envio de dados ao "
                       "servidor; o motivo foi gravado no log de erros."));
    Dm->SincronizaDadosServidor(false);
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(LogErroDoDia(QStringLiteral("frmPrincipal")).contains(QStringLiteral("conta_recusada")));
    EXPECT_EQ(Conta(QStringLiteral("zelimo_formapag")), 0);
    EXPECT_EQ(Conta(QStringLiteral("contas")), 0);
    EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo_formapag where id = 9011")), "N");
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = 901")), 1);

    ExecServidor(QStringLiteral("alter table contas drop constraint conta_recusada"));
    const int mostradas = int(Dialogs.Texts().size());
    Dm->SincronizaDadosServidor(false);
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(int(Dialogs.Texts().size()), mostradas);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_formapag"), QStringLiteral("id = 9011 and ecf = 1")), 1);
    EXPECT_EQ(Conta(QStringLiteral("contas"), QStringLiteral("cod_formapag_estacao = 9011 and ecf = 1 and "
                                                             "documento = '91' and cod_conta > 0")),
              1);
    EXPECT_EQ(Conta(QStringLiteral("contas")), 1);
    EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo_formapag where id = 9011")), "S");
}

// Two tills, each on its own till database, number their sessions, sales and payments alike: the rows of
// each reach the server once, told apart by the till, re-runs included. A payment copied before copies
// carried their till is known as this till's copy and is not copied again.
TEST_P(EnvioGeral, TwoTillsWithTheSameLocalIdsEachReachTheServerOnce) {
    ExecServidor(
        QStringLiteral("insert into cartao (cod_cartao, descricao, contas_pagar_receber, dias) values "
                       "(3, 'REDE X', true, 30)"));
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const auto venda = [&](const QString &valor) {
        Sessao(1, hoje);
        Zelimo(101, hoje, valor);
        Item(1011, 101, 501, QStringLiteral("1"), valor);
        Pagamento(1010, 101, 2, valor, QStringLiteral("nome_rede = 'REDE X', nsu_doc = '77'"));
    };
    venda(QStringLiteral("30"));
    NoSegundoCaixa([&] {
        Produto(501, false);
        venda(QStringLiteral("45"));
    });
    ExecServidor(QStringLiteral(
        "insert into zelimo_formapag (id, idzelimo, valor, tipo_documento, nsu_doc, vincular) values (1010, "
        "101, 30, 2, '77', 'N'); insert into contas (cod_conta, valor_total, documento, cod_cartao) values "
        "(1, "
        "30, '77', 3)"));
    // The receivables' generator starts above the keys already there, as a server upgraded for it does.
    ExecServidor(QStringLiteral(
        "select setval('gen_contas', coalesce((select max(cod_conta) from contas), 0) + 1, false)"));

    // The second till pushes its sale at once, then both run the full push.
    const auto envia = [&](bool porVenda) {
        Dm->SincronizaDadosServidor(false);
        NoSegundoCaixa([&] {
            if (porVenda) Dm->EnviaZelimoServidor(101);
            Dm->SincronizaDadosServidor(false);
        });
    };
    envia(true);
    // Once more, as after runs whose local flags did not get set.
    const auto desmarca = [&] {
        for (const char *tabela : {"caixa", "zelimo", "zelimo_itens", "zelimo_formapag"})
            Exec(QStringLiteral("update %1 set sincronizado = 'N'").arg(QLatin1String(tabela)));
    };
    desmarca();
    NoSegundoCaixa(desmarca);
    envia(false);

    EXPECT_EQ(Conta(QStringLiteral("fluxo_caixa")), 2);
    EXPECT_EQ(
        Conta(QStringLiteral("fluxo_caixa"), QStringLiteral("cod_fluxo_caixa_estacao = 1 and caixa = 2")), 1);
    EXPECT_EQ(Conta(QStringLiteral("venda")), 2);
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = 101 and ecf = 1 and "
                                                            "total_venda = 30")),
              1);
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = 101 and ecf = 2 and "
                                                            "total_venda = 45")),
              1);
    EXPECT_EQ(Conta(QStringLiteral("item_venda")), 2);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_formapag")), 2);
    EXPECT_EQ(
        Conta(QStringLiteral("zelimo_formapag"), QStringLiteral("id = 1010 and ecf = 1 and valor = 30")), 1);
    EXPECT_EQ(
        Conta(QStringLiteral("zelimo_formapag"), QStringLiteral("id = 1010 and ecf = 2 and valor = 45")), 1);
    EXPECT_EQ(Conta(QStringLiteral("contas")), 2);
    EXPECT_EQ(Conta(QStringLiteral("contas"), QStringLiteral("ecf is null and valor_total = 30")), 1);
    EXPECT_EQ(Conta(QStringLiteral("contas"), QStringLiteral("ecf = 2 and cod_formapag_estacao = 1010 and "
                                                             "valor_total = 45 and documento = '77'")),
              1);
    EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo_formapag")), "S");
    NoSegundoCaixa(
        [&] { EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo_formapag")), "S"); });
}

// A sale cancelled after it reached the server: the cancelling save makes it unsent again, and the full push
// marks the server's sale cancelled, once, also when its session has no server copy any more.
TEST_P(EnvioGeral, ASaleCancelledAfterItsPushIsCancelledOnTheServerOnce) {
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    Sessao(1, hoje);
    for (const bool semFluxo : {false, true}) {
        SCOPED_TRACE(semFluxo);
        const int id = semFluxo ? 202 : 201;
        const QString flag = QStringLiteral("select sincronizado from zelimo where id = %1").arg(id);
        VendaSimples(id, hoje);
        Dm->EnviaZelimoServidor(id);
        ASSERT_EQ(Local(flag), "S");
        if (semFluxo) ExecServidor(QStringLiteral("delete from fluxo_caixa"));
        // Cancelled through the save routine, as the cancelling commands do.
        ASSERT_TRUE(Dm->Dados_Zelimo(id, 0));
        Dm->CdsZelimos->Edit();
        Dm->CdsZelimos->FieldByName(QStringLiteral("CANCELADO"))->SetAsString(QStringLiteral("S"));
        ASSERT_TRUE(GravaTransacao(Dm->CdsZelimos));
        EXPECT_EQ(Local(flag), "N");
        Dm->SincronizaDadosServidor(false);
        Dm->SincronizaDadosServidor(false);
        EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = %1").arg(id)), 1);
        EXPECT_EQ(
            Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = %1 and cancelado").arg(id)),
            1);
        EXPECT_EQ(Conta(QStringLiteral("item_venda i join venda v on v.cod_venda = i.cod_venda"),
                        QStringLiteral("v.cod_venda_estacao = %1").arg(id)),
                  2);
        EXPECT_EQ(Local(flag), "S");
    }
    // Pushing a cancelled sale again does not make it unsent.
    EXPECT_EQ(Local(QStringLiteral("select count(*) from zelimo where sincronizado = 'N'")), "0");
}

// A sale on account cancelled before its push leaves the customer no debt; one cancelled after its push (by
// the per-sale push or the full push) has its debit reversed on the server once, however often the push runs
// again: the customer's balance is whole again.
TEST_P(EnvioGeral, ACancelledOnAccountSaleLeavesNoDebt) {
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    ExecServidor(QStringLiteral(
        "insert into cliente (cod_cliente, nome, limite_credito) values (5, 'CLIENTE 5', 500)"));
    Sessao(1, hoje);
    const auto fiado = [&](int id) {
        Zelimo(id, hoje, QStringLiteral("14.78"), QStringLiteral("idcliente = 5"));
        Item(id * 10 + 1, id, 501, QStringLiteral("1"), QStringLiteral("14.78"));
        Pagamento(id * 10 + 1, id, 6, QStringLiteral("14.78"));
    };
    // Cancelled through the save routine, as the cancelling commands do.
    const auto cancela = [&](int id) {
        ASSERT_TRUE(Dm->Dados_Zelimo(id, 0));
        Dm->CdsZelimos->Edit();
        Dm->CdsZelimos->FieldByName(QStringLiteral("CANCELADO"))->SetAsString(QStringLiteral("S"));
        ASSERT_TRUE(GravaTransacao(Dm->CdsZelimos));
    };
    const auto saldo = [&] {
        return ScalarServidor(
                   QStringLiteral("select coalesce(sum(case when debito_credito = 'C' then valor else "
                                  "-valor end), 0) from conta_corrente where cod_cliente = 5"))
            .toDouble();
    };
    const auto entradas = [&](int id, const char *dc) {
        return Conta(
            QStringLiteral("conta_corrente c join venda v on v.cod_venda = c.cod_venda"),
            QStringLiteral("v.cod_venda_estacao = %1 and c.debito_credito = '%2' and c.valor = 14.78")
                .arg(id)
                .arg(QLatin1String(dc)));
    };
    const auto empurra = [&] {
        Dm->SincronizaDadosServidor(false);
        Dm->SincronizaDadosServidor(false);
    };

    // Cancelled before any push.
    fiado(701);
    ASSERT_NO_FATAL_FAILURE(cancela(701));
    empurra();
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = 701 and cancelado")), 1);
    EXPECT_EQ(Conta(QStringLiteral("conta_corrente")), 0);

    // Cancelled after the per-sale push, and after a full push.
    fiado(702);
    Dm->EnviaZelimoServidor(702);
    fiado(703);
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(entradas(702, "D"), 1);
    EXPECT_EQ(entradas(703, "D"), 1);
    EXPECT_DOUBLE_EQ(saldo(), -29.56);
    for (const int id : {702, 703}) {
        SCOPED_TRACE(id);
        ASSERT_NO_FATAL_FAILURE(cancela(id));
        empurra();
        // Once more, as after a run whose local flag did not get set.
        Exec(QStringLiteral("update zelimo set sincronizado = 'N' where id = %1").arg(id));
        empurra();
        EXPECT_EQ(entradas(id, "D"), 1);
        EXPECT_EQ(entradas(id, "C"), 1);
        EXPECT_EQ(
            Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = %1 and cancelado").arg(id)),
            1);
    }
    EXPECT_DOUBLE_EQ(saldo(), 0);
    // The reversal's balance is the customer's after it.
    EXPECT_EQ(
        ScalarServidor(QStringLiteral("select saldo from conta_corrente where debito_credito = 'C' order by "
                                      "cod_conta_corrente desc limit 1"))
            .toDouble(),
        0.0);
}

// A sale paid by card and on account, cancelled before any push, after the per-sale push or after a full
// push, is cancelled on the server whole and once: the sale cancelled without the exit mark, the receivable
// of its card there once and cancelled, its on-account debit met; re-runs change nothing. A sale that
// stands keeps its exit mark and its open receivable.
TEST_P(EnvioGeral, ACancelledCardSaleIsCancelledOnTheServerWholeWhenceverItWasCancelled) {
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    ExecServidor(
        QStringLiteral("insert into cartao (cod_cartao, descricao, contas_pagar_receber, dias) values "
                       "(3, 'REDE X', true, 30)"));
    ExecServidor(QStringLiteral(
        "insert into cliente (cod_cliente, nome, limite_credito) values (5, 'CLIENTE 5', 500)"));
    Sessao(1, hoje);
    const auto venda = [&](int id) {
        Zelimo(id, hoje, QStringLiteral("30"), QStringLiteral("idcliente = 5"));
        Item(id * 10 + 1, id, 501, QStringLiteral("1"), QStringLiteral("30"));
        Pagamento(id * 10 + 1, id, 2, QStringLiteral("20"),
                  QStringLiteral("nome_rede = 'REDE X', nsu_doc = '%1'").arg(id));
        Pagamento(id * 10 + 2, id, 6, QStringLiteral("10"));
    };
    // Cancelled through the save routine, as the cancelling commands do.
    const auto cancela = [&](int id) {
        ASSERT_TRUE(Dm->Dados_Zelimo(id, 0));
        Dm->CdsZelimos->Edit();
        Dm->CdsZelimos->FieldByName(QStringLiteral("CANCELADO"))->SetAsString(QStringLiteral("S"));
        ASSERT_TRUE(GravaTransacao(Dm->CdsZelimos));
    };
    const auto empurra = [&] {
        Dm->SincronizaDadosServidor(false);
        Dm->SincronizaDadosServidor(false);
    };

    venda(721);
    ASSERT_NO_FATAL_FAILURE(cancela(721));
    venda(722);
    Dm->EnviaZelimoServidor(722);
    ASSERT_NO_FATAL_FAILURE(cancela(722));
    venda(723);
    venda(730);
    Dm->SincronizaDadosServidor(false);
    ASSERT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = 723 and saida")), 1);
    ASSERT_EQ(
        Conta(QStringLiteral("contas"), QStringLiteral("cod_formapag_estacao = 7231 and not cancelado")), 1);
    ASSERT_NO_FATAL_FAILURE(cancela(723));
    empurra();
    // Once more, as after runs whose local flags did not get set.
    Exec(QStringLiteral("update zelimo set sincronizado = 'N'"));
    Exec(QStringLiteral("update zelimo_formapag set sincronizado = 'N'"));
    empurra();

    struct TCaso {
        int Id;
        bool Cancelada;
    };
    for (const TCaso caso : {TCaso{721, true}, TCaso{722, true}, TCaso{723, true}, TCaso{730, false}}) {
        SCOPED_TRACE(caso.Id);
        const QString venda = QStringLiteral("cod_venda_estacao = %1").arg(caso.Id);
        EXPECT_EQ(Conta(QStringLiteral("venda"), venda), 1);
        EXPECT_EQ(
            Conta(QStringLiteral("venda"), venda + (caso.Cancelada ? QStringLiteral(" and cancelado and "
                                                                                    "not saida")
                                                                   : QStringLiteral(" and not cancelado "
                                                                                    "and saida"))),
            1);
        const QString conta = QStringLiteral("cod_formapag_estacao = %1 and ecf = 1 and documento = '%2' and "
                                             "valor_total = 20")
                                  .arg(caso.Id * 10 + 1)
                                  .arg(caso.Id);
        EXPECT_EQ(Conta(QStringLiteral("contas"), conta), 1);
        EXPECT_EQ(Conta(QStringLiteral("contas"), conta + (caso.Cancelada ? QStringLiteral(" and cancelado")
                                                                          : QStringLiteral(" and not "
                                                                                           "cancelado"))),
                  1);
        // What the customer still owes for the sale.
        EXPECT_DOUBLE_EQ(
            ScalarServidor(QStringLiteral("select coalesce(sum(case when c.debito_credito = 'D' then c.valor "
                                          "else -c.valor end), 0) from conta_corrente c join venda v on "
                                          "v.cod_venda = c.cod_venda where v.") +
                           venda)
                .toDouble(),
            caso.Cancelada ? 0.0 : 10.0);
    }
    EXPECT_EQ(Conta(QStringLiteral("contas")), 4);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_formapag")), 8);
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(QStringLiteral("|")).toStdString();
}

TEST_P(EnvioGeral, ContingencyZelimosAndInvoiceFilesAreForwardedOnceAndTakeTheAuthorisationBack) {
    Contingencia(501);
    Exec(QStringLiteral("insert into nfe_xml (chave_nfe, data_gravacao, usuario, arquivo_xml) values ('K1', "
                        "current_date, 'caixa', '<nfe>ação</nfe>')"));
    Exec(QStringLiteral("insert into nfe_xml (chave_nfe, data_gravacao, usuario, arquivo_xml) values ('K0', "
                        "dateadd(-1 month to current_date), 'caixa', '<nfe/>')"));
    Dm->ImportaNFCeXML();
    Dm->ImportaNFCeXML();

    EXPECT_EQ(Conta(QStringLiteral("zelimo")), 1);
    const int sequencial = ScalarServidor(QStringLiteral("select sequencial from zelimo")).toInt();
    // Blank texts of the NULL rule arrive as NULL; the others as they are.
    EXPECT_EQ(
        Conta(QStringLiteral("zelimo"), QStringLiteral("id = 501 and caixa = '001' and cliente is null and "
                                                       "numpv is null and chave_nfe = '3525000000' and "
                                                       "valor_total = 12 and hora_zelimo = '10:15:30' and "
                                                       "data_zelimo = current_date")),
        1);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_itens"),
                    QStringLiteral("id = 5011 and idzelimo = 501 and quantidade = 2 "
                                   "and sequencial = %1")
                        .arg(sequencial)),
              1);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_formapag"),
                    QStringLiteral("id = 5011 and sequencial = %1").arg(sequencial)),
              1);
    EXPECT_EQ(Local(QStringLiteral("select status_conting_srv || cont_sinc from zelimo where id = 501")),
              "ES");
    EXPECT_EQ(Conta(QStringLiteral("nfce_xml")), 1);
    EXPECT_EQ(
        ScalarServidor(QStringLiteral("select arquivo_xml from nfce_xml where chave_nfe = 'K1'")).toString(),
        QStringLiteral("<nfe>ação</nfe>"));
    EXPECT_EQ(Local(QStringLiteral(
                  "select list(coalesce(sincronizado, '-')) from (select sincronizado from nfe_xml "
                  "order by chave_nfe)")),
              "-,S");

    // Changed at the till while still offline on the server: its items and payments are replaced.
    Exec(QStringLiteral("update zelimo set cont_sinc = null, valor = 14 where id = 501"));
    Item(5012, 501, 502, QStringLiteral("1"), QStringLiteral("2"));
    Dm->ImportaNFCeXML();
    EXPECT_EQ(Conta(QStringLiteral("zelimo")), 1);
    EXPECT_EQ(Conta(QStringLiteral("zelimo"), QStringLiteral("valor = 14")), 1);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_itens")), 2);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_formapag")), 1);

    // The back office had it authorised: the till takes the authorisation and forwards it no more.
    ExecServidor(
        QStringLiteral("update zelimo set protocolo_nfe = 'P123', recibo_nfe = 'R9', status_nfe = '100', "
                       "chave_nfe = '35250000009', numero_doc = '77', digestvalue = 'DG', ver_aplicacao = "
                       "'V1', nome_arqxml = 'x.xml'"));
    Exec(QStringLiteral("update zelimo set cont_sinc = null where id = 501"));
    Dm->ImportaNFCeXML();
    EXPECT_EQ(Local(QStringLiteral(
                  "select status_conting_srv || cont_sinc || confirmada || entregue || "
                  "nfe_tipoemiss || '|' || protocolo_nfe || '|' || recibo_nfe || '|' || chave_nfe || "
                  "'|' || numero_doc || '|' || status_nfe || '|' || digestvalue || '|' || "
                  "ver_aplicacao || '|' || nome_arqxml from zelimo where id = 501")),
              "FSSS1|P123|R9|35250000009|77|100|DG|V1|x.xml");
    EXPECT_EQ(Conta(QStringLiteral("zelimo")), 1);
}

// Two tills forward contingency zelimos of the same local ids (zelimo, items, payments): each till's copy
// holds its own items and payments once, however often either till forwards it again (still offline on the
// server, or authorised there); an item copy written before the copies carried their till is taken over, not
// doubled.
TEST_P(EnvioGeral, TwoTillsForwardContingencyItemsOfTheSameIdsEachOnce) {
    Contingencia(501);
    NoSegundoCaixa([&] {
        Contingencia(501);
        Item(5012, 501, 502, QStringLiteral("1"), QStringLiteral("3"));
    });
    const auto encaminha = [&] {
        Dm->ImportaNFCeXML();
        NoSegundoCaixa([&] { Dm->ImportaNFCeXML(); });
    };
    const auto deNovo = [&] {
        Exec(QStringLiteral("update zelimo set cont_sinc = null"));
        NoSegundoCaixa([&] { Exec(QStringLiteral("update zelimo set cont_sinc = null")); });
    };
    const auto confere = [&] {
        EXPECT_EQ(Conta(QStringLiteral("zelimo")), 2);
        EXPECT_EQ(Conta(QStringLiteral("zelimo_itens")), 3);
        EXPECT_EQ(Conta(QStringLiteral("zelimo_formapag")), 2);
        // Every row tied to its own till's copy.
        const QString junta = QStringLiteral(" i join zelimo z on z.sequencial = i.sequencial");
        for (const char *tabela : {"zelimo_itens", "zelimo_formapag"}) {
            EXPECT_EQ(Conta(QLatin1String(tabela) + junta,
                            QStringLiteral("z.caixa = '001' and i.ecf = 1 and i.id = 5011")),
                      1)
                << tabela;
            EXPECT_EQ(Conta(QLatin1String(tabela) + junta,
                            QStringLiteral("z.caixa = '002' and i.ecf = 2 and i.id = 5011")),
                      1)
                << tabela;
        }
        EXPECT_EQ(Conta(QStringLiteral("zelimo_itens") + junta,
                        QStringLiteral("z.caixa = '002' and i.ecf = 2 and i.id = 5012")),
                  1);
    };
    encaminha();
    encaminha();
    confere();
    EXPECT_EQ(Local(QStringLiteral("select status_conting_srv || cont_sinc from zelimo where id = 501")),
              "ES");

    // Forwarded again while still offline on the server: each till replaces its own copy's rows only.
    deNovo();
    encaminha();
    confere();

    // A copy of till 001's item written before the copies carried their till: taken over.
    ExecServidor(QStringLiteral("update zelimo_itens set ecf = null where ecf = 1"));
    // Authorised at the back office: nothing is deleted, only what a copy lacks is added.
    ExecServidor(
        QStringLiteral("update zelimo set protocolo_nfe = 'P1', recibo_nfe = 'R1', status_nfe = '100'"));
    deNovo();
    encaminha();
    confere();
    EXPECT_EQ(Local(QStringLiteral("select status_conting_srv from zelimo where id = 501")), "F");
    NoSegundoCaixa([&] {
        EXPECT_EQ(Local(QStringLiteral("select status_conting_srv from zelimo where id = 501")), "F");
    });
}

TEST_P(EnvioGeral, AContingencyZelimoThatFailsMidwayLeavesNothingOnTheServerAndGoesNextTime) {
    Contingencia(601);
    Contingencia(602);
    ExecServidor(
        QStringLiteral("create function recusa_item() returns trigger language plpgsql as $$ begin if "
                       "new.id = 6011 then raise exception 'item recusado'; end if; return new; end $$; "
                       "create trigger recusa_item before insert on zelimo_itens for each row execute "
                       "function recusa_item()"));
    Dialogs.ExpectBox(QStringLiteral("Houve uma falha no servidor ao tentar incluir o item:  6011 "))
        .Containing();
    Dm->ImportaNFCeXML();
    EXPECT_EQ(Conta(QStringLiteral("zelimo")), 1);
    EXPECT_EQ(Conta(QStringLiteral("zelimo"), QStringLiteral("id = 602")), 1);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_itens"), QStringLiteral("idzelimo = 601")), 0);
    EXPECT_EQ(Local(QStringLiteral(
                  "select coalesce(cont_sinc, '-') || status_conting_srv from zelimo where id = 601")),
              "-P");
    EXPECT_EQ(Local(QStringLiteral("select cont_sinc || status_conting_srv from zelimo where id = 602")),
              "SE");

    ExecServidor(QStringLiteral("drop trigger recusa_item on zelimo_itens"));
    Dm->ImportaNFCeXML();
    EXPECT_EQ(Conta(QStringLiteral("zelimo")), 2);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_itens")), 2);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_formapag")), 2);
    EXPECT_EQ(Local(QStringLiteral("select cont_sinc || status_conting_srv from zelimo where id = 601")),
              "SE");
}

TEST_P(EnvioGeral, OnlyThisTillsTerminalRowIsMarkedUnsent) {
    Exec(QStringLiteral("insert into dados_pdv (caixa, descricao, ativo, sincronizado) values ('001', 'CAIXA "
                        "1', 'S', 'S')"));
    Exec(QStringLiteral("insert into dados_pdv (caixa, descricao, ativo, sincronizado) values ('002', 'CAIXA "
                        "2', 'S', 'S')"));
    Dm->GravaPDVNaoSincronizado();
    EXPECT_EQ(Local(QStringLiteral("select list(caixa || sincronizado, ' ') from (select caixa, sincronizado "
                                   "from dados_pdv order by caixa)")),
              "001N 002S");
    // No row for the till: nothing happens.
    Exec(QStringLiteral("delete from dados_pdv where caixa = '001'"));
    Dm->GravaPDVNaoSincronizado();
    EXPECT_EQ(Local(QStringLiteral("select count(*) from dados_pdv")), "1");
}

// A session opened at 22:00 the day before holds its sales of both days: with the per-sale push refused
// (the server was down), the full push puts every sale, item, payment, debit and supply on the server under
// that session's key, once, re-runs included; the item that waited for its product follows once the product
// exists. The sale after midnight is booked as the closing books it then (no session of its day: 0).
TEST_P(EnvioGeral, ASessionPastMidnightKeepsItsSalesOfBothDaysOnTheServer) {
    const QDate hoje = QDate::currentDate();
    const QString dia = hoje.toString(QStringLiteral("yyyy-MM-dd"));
    const QString ontem = hoje.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString anteontem = hoje.addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
    ExecServidor(QStringLiteral(
        "insert into cliente (cod_cliente, nome, limite_credito) values (5, 'CLIENTE 5', 500)"));
    Produto(503, false);
    // The session of the day before yesterday, closed at 20:00, is not the one.
    Sessao(2, anteontem, true);
    Sessao(1, ontem);
    Exec(QStringLiteral("update caixa set data_abertura = '%1', hora_abertura = '1899-12-30 22:00:00' where "
                        "id = 1")
             .arg(ontem));
    Movimento(11, 1, QStringLiteral("SUPRIMENTO DE CAIXA"), QStringLiteral("C"), QStringLiteral("50"));
    // 23:50, on account, booked into the session.
    Zelimo(601, ontem, QStringLiteral("14.78"),
           QStringLiteral("idcliente = 5, hora_zelimo = '1899-12-30 23:50:00'"));
    Item(6011, 601, 502, QStringLiteral("1"), QStringLiteral("14.78"));
    Pagamento(6011, 601, 6, QStringLiteral("14.78"));
    MovimentoVenda(12, 1, 601, QStringLiteral("14.78"));
    // 00:10, with a product the server lacks.
    Zelimo(602, dia, QStringLiteral("9"), QStringLiteral("hora_zelimo = '1899-12-30 00:10:00'"));
    ASSERT_EQ(Local(QStringLiteral("select id_caixa from zelimo where id = 602")), "0");
    Item(6021, 602, 501, QStringLiteral("1"), QStringLiteral("4"));
    Item(6022, 602, 503, QStringLiteral("1"), QStringLiteral("5"));
    Pagamento(6021, 602, 0, QStringLiteral("9"));

    const int porta = Servidor.Port;
    DerrubaServidor();
    for (const int id : {601, 602})
        EXPECT_THROW(Dm->EnviaZelimoServidor(id), EServidorInacessivel);
    Servidor.Close();
    Servidor.Port = porta;
    EXPECT_EQ(Conta(QStringLiteral("venda")), 0);

    const auto verifica = [&](const QString &itens602) {
        const QString chave =
            ScalarServidor(QStringLiteral("select cod_fluxo_caixa from fluxo_caixa where "
                                          "cod_fluxo_caixa_estacao = 1 and ecf = 1 and data = '%1'")
                               .arg(ontem))
                .toString();
        ASSERT_FALSE(chave.isEmpty());
        EXPECT_EQ(Conta(QStringLiteral("fluxo_caixa"), QStringLiteral("cod_fluxo_caixa_estacao = 1")), 1);
        EXPECT_EQ(Conta(QStringLiteral("venda")), 2);
        EXPECT_EQ(
            Conta(QStringLiteral("venda"),
                  QStringLiteral("cod_venda_estacao in (601, 602) and cod_fluxo_caixa = %1").arg(chave)),
            2);
        EXPECT_EQ(Conta(QStringLiteral("conta_corrente")), 1);
        EXPECT_EQ(Conta(QStringLiteral("conta_corrente c join venda v on v.cod_venda = c.cod_venda"),
                        QStringLiteral("v.cod_venda_estacao = 601 and c.cod_fluxo_caixa = %1 and "
                                       "c.debito_credito = 'D' and c.valor = 14.78 and c.cod_cliente = 5")
                            .arg(chave)),
                  1);
        EXPECT_EQ(Conta(QStringLiteral("troco_retirada")), 1);
        EXPECT_EQ(
            Conta(QStringLiteral("troco_retirada"),
                  QStringLiteral("cod_troco_retirada_estacao = 11 and cod_fluxo_caixa = %1").arg(chave)),
            1);
        EXPECT_EQ(
            ScalarServidor(
                QStringLiteral("select string_agg(v.cod_venda_estacao || ':' || i.contador, ' ' order by "
                               "v.cod_venda_estacao, i.contador) from item_venda i join venda v on "
                               "v.cod_venda = i.cod_venda"))
                .toString(),
            QStringLiteral("601:502 ") + itens602);
        EXPECT_EQ(ScalarServidor(QStringLiteral("select string_agg(id::text, ' ' order by id) from "
                                                "zelimo_formapag"))
                      .toString(),
                  "6011 6021");
    };

    Dialogs.ExpectBox(QStringLiteral("O produto 503 não está cadastrado no servidor.")).Containing();
    Dm->SincronizaDadosServidor(false);
    Dialogs.VerifyAllShown();
    ASSERT_NO_FATAL_FAILURE(verifica(QStringLiteral("602:501")));
    // The zelimo waits for its item.
    EXPECT_EQ(
        Local(QStringLiteral("select list(id || sincronizado) from (select id, sincronizado from zelimo "
                             "order by id)")),
        "601S,602N");
    EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo_itens where id = 6022")), "N");

    ExecServidor(QStringLiteral("insert into produto (contador, nome, cod_cst, cod_natureza_pis_cofins, "
                                "codigo_ncm, cod_cfop) values (503, 'PRODUTO 503', '000', '101', '1', 1)"));
    Dm->SincronizaDadosServidor(false);
    Dm->SincronizaDadosServidor(true);
    Exec(QStringLiteral("update zelimo set sincronizado = 'N'"));
    Dm->SincronizaDadosServidor(false);
    ASSERT_NO_FATAL_FAILURE(verifica(QStringLiteral("602:501 602:503")));
    EXPECT_EQ(Local(QStringLiteral("select count(*) from zelimo where sincronizado = 'N'")), "0");
    EXPECT_EQ(Local(QStringLiteral("select count(*) from zelimo_itens where sincronizado = 'N'")), "0");
    TriggersLigados();
}

// A sale after midnight pushed at once by the per-sale push, in a session opened the day before, without the
// item whose product the server lacked: once the product exists, the full push finds the sale's session
// copy, writes the item and only then sends the zelimo, with no further message.
TEST_P(EnvioGeral, ASaleAfterMidnightGetsItsWaitingItemFromTheFullPush) {
    const QDate hoje = QDate::currentDate();
    const QString ontem = hoje.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    Produto(503, false);
    Sessao(1, ontem);
    Exec(QStringLiteral("update caixa set data_abertura = '%1', hora_abertura = '1899-12-30 22:00:00' where "
                        "id = 1")
             .arg(ontem));
    Zelimo(901, hoje.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("9"),
           QStringLiteral("hora_zelimo = '1899-12-30 00:10:00'"));
    Item(9011, 901, 501, QStringLiteral("1"), QStringLiteral("4"));
    Item(9012, 901, 503, QStringLiteral("1"), QStringLiteral("5"));
    Pagamento(9011, 901, 0, QStringLiteral("9"));
    Dialogs.ExpectBox(QStringLiteral("O produto 503 não está cadastrado no servidor.")).Containing();
    Dm->EnviaZelimoServidor(901);
    Dialogs.VerifyAllShown();
    const int sessao = ScalarServidor(QStringLiteral("select cod_fluxo_caixa from fluxo_caixa where "
                                                     "cod_fluxo_caixa_estacao = 1"))
                           .toInt();
    ASSERT_GT(sessao, 0);

    ExecServidor(QStringLiteral("insert into produto (contador, nome, cod_cst, cod_natureza_pis_cofins, "
                                "codigo_ncm, cod_cfop) values (503, 'PRODUTO 503', '000', '101', '1', 1)"));
    Dm->SincronizaDadosServidor(false);
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(ItensNoServidor(901), "501 503");
    EXPECT_EQ(Conta(QStringLiteral("venda")), 1);
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_fluxo_caixa = %1").arg(sessao)), 1);
    EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo where id = 901")), "S");
    EXPECT_EQ(Local(QStringLiteral("select count(*) from zelimo_itens where sincronizado = 'N'")), "0");
}

// An item that waited for its product follows once the product exists even when the sale's session has no
// server copy any more: the sale's row keeps its session, its items are written whole and only then is the
// zelimo sent.
TEST_P(EnvioGeral, AWaitingItemFollowsWhenTheSaleHasNoSessionCopy) {
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    Produto(503, false);
    Sessao(1, hoje);
    Zelimo(701, hoje, QStringLiteral("9"));
    Item(7011, 701, 501, QStringLiteral("1"), QStringLiteral("4"));
    Item(7012, 701, 503, QStringLiteral("1"), QStringLiteral("5"));
    Pagamento(7011, 701, 0, QStringLiteral("9"));
    Dialogs.ExpectBox(QStringLiteral("O produto 503 não está cadastrado no servidor.")).Containing();
    Dm->EnviaZelimoServidor(701);
    Dialogs.VerifyAllShown();
    const int sessao =
        ScalarServidor(QStringLiteral("select cod_fluxo_caixa from venda where cod_venda_estacao = 701"))
            .toInt();
    ASSERT_GT(sessao, 0);
    ASSERT_EQ(Local(QStringLiteral("select sincronizado from zelimo where id = 701")), "N");

    ExecServidor(QStringLiteral("delete from fluxo_caixa"));
    ExecServidor(QStringLiteral("insert into produto (contador, nome, cod_cst, cod_natureza_pis_cofins, "
                                "codigo_ncm, cod_cfop) values (503, 'PRODUTO 503', '000', '101', '1', 1)"));
    Dm->SincronizaDadosServidor(false);
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(ItensNoServidor(701), "501 503");
    EXPECT_EQ(Conta(QStringLiteral("venda"),
                    QStringLiteral("cod_venda_estacao = 701 and cod_fluxo_caixa = %1").arg(sessao)),
              1);
    EXPECT_EQ(Conta(QStringLiteral("venda")), 1);
    EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo where id = 701")), "S");
    EXPECT_EQ(Local(QStringLiteral("select count(*) from zelimo_itens where sincronizado = 'N'")), "0");
}

// A pre-sale carries CONFIRMADA 'S' before its closing, the till's own and a copy of a server document
// alike (the copy brings its items marked sent and its payments along): while open, the full push sends
// nothing of them; each goes once it is closed, the copy told as booked by its sale movement alone (as an
// older closing left it).
TEST_P(EnvioGeral, APreSaleGoesToTheBackOfficeOnlyOnceItIsClosed) {
    ExecServidor(QStringLiteral("insert into cartao (cod_cartao, descricao, contas_pagar_receber, dias) "
                                "values (3, 'REDE X', true, 30)"));
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    Sessao(1, hoje);
    Zelimo(801, hoje, QStringLiteral("10"), QStringLiteral("id_caixa = null, numpv = '15'"));
    Item(8011, 801, 501, QStringLiteral("1"), QStringLiteral("10"));
    Zelimo(802, hoje, QStringLiteral("12"), QStringLiteral("id_caixa = null, id_mesa = 42"));
    Item(8021, 802, 502, QStringLiteral("2"), QStringLiteral("6"), QStringLiteral("sincronizado = 'S'"));
    Pagamento(8021, 802, 2, QStringLiteral("12"), QStringLiteral("nome_rede = 'REDE X', nsu_doc = '77'"));
    const auto empurra = [&] {
        Dm->SincronizaDadosServidor(false);
        Dm->SincronizaDadosServidor(false);
    };

    empurra();
    for (const char *tabela : {"venda", "item_venda", "zelimo_formapag", "contas", "conta_corrente"}) {
        SCOPED_TRACE(tabela);
        EXPECT_EQ(Conta(QLatin1String(tabela)), 0);
    }
    EXPECT_EQ(
        Local(QStringLiteral("select list(id || sincronizado) from (select id, sincronizado from zelimo "
                             "order by id)")),
        "801N,802N");
    EXPECT_EQ(Local(QStringLiteral("select sincronizado from zelimo_formapag where id = 8021")), "N");

    // Closed: the pre-sale into the session, the copy with its sale movement only.
    Exec(QStringLiteral("update zelimo set id_caixa = 1 where id = 801"));
    Pagamento(8011, 801, 0, QStringLiteral("10"));
    MovimentoVenda(12, 1, 801, QStringLiteral("10"));
    MovimentoVenda(13, 1, 802, QStringLiteral("12"));
    empurra();
    const int chave =
        ScalarServidor(
            QStringLiteral("select cod_fluxo_caixa from fluxo_caixa where cod_fluxo_caixa_estacao = 1"))
            .toInt();
    ASSERT_GT(chave, 0);
    EXPECT_EQ(Conta(QStringLiteral("venda")), 2);
    EXPECT_EQ(
        Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao in (801, 802) and saida and not "
                                                      "cancelado and cod_fluxo_caixa = %1")
                                           .arg(chave)),
        2);
    EXPECT_EQ(Conta(QStringLiteral("item_venda")), 2);
    EXPECT_EQ(Conta(QStringLiteral("zelimo_formapag")), 2);
    EXPECT_EQ(
        Conta(QStringLiteral("contas"), QStringLiteral("documento = '77' and cod_formapag_estacao = 8021")),
        1);
    EXPECT_EQ(Conta(QStringLiteral("contas")), 1);
    EXPECT_EQ(Local(QStringLiteral("select count(*) from zelimo where sincronizado = 'N'")), "0");
    EXPECT_EQ(Local(QStringLiteral("select count(*) from zelimo_formapag where sincronizado = 'N'")), "0");
}

// A pre-sale cancelled while still open sends nothing, unless the server holds a copy of it (an older
// version sent open pre-sales): then that copy learns it is cancelled, once.
TEST_P(EnvioGeral, AnOpenPreSaleCancelledGoesOnlyAsTheCancellationOfTheServersCopy) {
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    Sessao(1, hoje);
    for (const int id : {811, 812}) {
        Zelimo(id, hoje, QStringLiteral("10"), QStringLiteral("id_caixa = null"));
        Item(id * 10 + 1, id, 501, QStringLiteral("1"), QStringLiteral("10"));
    }
    Dm->EnviaZelimoServidor(811);
    ASSERT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = 811 and not cancelado")), 1);
    Exec(QStringLiteral("update zelimo set cancelado = 'S', sincronizado = 'N'"));
    Dm->SincronizaDadosServidor(false);
    Dm->SincronizaDadosServidor(false);
    EXPECT_EQ(Conta(QStringLiteral("venda")), 1);
    EXPECT_EQ(Conta(QStringLiteral("venda"), QStringLiteral("cod_venda_estacao = 811 and cancelado")), 1);
    EXPECT_EQ(ItensNoServidor(811), "501");
    EXPECT_EQ(Local(QStringLiteral("select count(*) from zelimo where sincronizado = 'N'")), "0");
}

INSTANTIATE_TEST_SUITE_P(DateStyle, EnvioGeral, testing::Values("ISO, MDY", "ISO, DMY"));

} // namespace
