// Every road into the closing, through the sales screen's own commands on a real till database, the test
// PostgreSQL and the card manager's stand-in: a zelimo typed, a local pre-sale (F9), a server pre-sale
// (Alt+F9), a restaurant table, a tab, a fuel delivery, the order import file and a zelimo a stopped terminal
// left open (F10), each closed in cash and with one other payment kind. Each sale is booked once (its cash
// movement, session, stock, receivables and log line), its lines keep numbers of their own (an item scanned
// after the road and removed with F6 takes only its own line), the session's closing report adds them up and
// the full push sends each once; the cancelling roads give the stock back once.
#include "test_emizelimo.h"

#include "CupsServer.h"
#include "Paths.h"
#include "PgServer.h"
#include "TefStandin.h"
#include "uFrmAbreComanda.h"
#include "uFrmCupomAbastecimento.h"
#include "uFrmCupomDAVPV.h"
#include "uFrmCupomDAVSRV.h"
#include "uFrmDadosPOS.h"
#include "uFrmFechaMesa.h"
#include "uFrmFecharCupom.h"
#include "uFrmImpZelimo.h"
#include "uFrmLiberacao.h"
#include "uFrmNFCeEmitida.h"
#include "uFrmQrCode.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uRelFechamentoCaixa.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>

namespace {

enum class TOrigem {
    Digitado,
    PreVenda,
    PreVendaServidor,
    Mesa,
    Comanda,
    Abastecimento,
    Arquivo,
    Recuperado
};
enum class TPagamento { Dinheiro, CartaoDigitado, CartaoGerenciador, Pix, Prazo, Ticket };

struct TRoad {
    const char *Nome;
    TOrigem Origem;
    TPagamento Pagamento;
};

// Every source in cash and with one other kind, the kinds spread so that each is met.
const TRoad kRoads[] = {
    {"typed, cash", TOrigem::Digitado, TPagamento::Dinheiro},
    {"typed, card typed from the machine", TOrigem::Digitado, TPagamento::CartaoDigitado},
    {"F9 local pre-sale, cash", TOrigem::PreVenda, TPagamento::Dinheiro},
    {"F9 local pre-sale, on account in instalments", TOrigem::PreVenda, TPagamento::Prazo},
    {"Alt+F9 server pre-sale, cash", TOrigem::PreVendaServidor, TPagamento::Dinheiro},
    {"Alt+F9 server pre-sale, card through the manager", TOrigem::PreVendaServidor,
     TPagamento::CartaoGerenciador},
    {"restaurant table, cash", TOrigem::Mesa, TPagamento::Dinheiro},
    {"restaurant table, static PIX", TOrigem::Mesa, TPagamento::Pix},
    {"tab, cash", TOrigem::Comanda, TPagamento::Dinheiro},
    {"tab, ticket", TOrigem::Comanda, TPagamento::Ticket},
    {"fuel delivery, cash", TOrigem::Abastecimento, TPagamento::Dinheiro},
    {"fuel delivery, card typed from the machine", TOrigem::Abastecimento, TPagamento::CartaoDigitado},
    {"order import file, cash", TOrigem::Arquivo, TPagamento::Dinheiro},
    {"order import file, ticket", TOrigem::Arquivo, TPagamento::Ticket},
    {"recovered with F10, cash", TOrigem::Recuperado, TPagamento::Dinheiro},
    {"recovered with F10, on account in instalments", TOrigem::Recuperado, TPagamento::Prazo},
};

// Every source brings the same two lines: product 1 twice (10,00) and product 5 once (4,00).
constexpr double cTotal = 14;
constexpr int cParcelas = 3;                    // instalments of the on-account payment form
const char *const cEscaneado = "0000000000088"; // product 8, scanned after the road and removed with F6

// The approved reply of the manager's stand-in to the first card request.
QByteArray RespostaAprovada() {
    return QByteArray("[CRT#1]\n> 000-000 = CRT\n> 001-000 = {id}\n> 002-000 = {cupom}\n> 003-000 = {valor}\n"
                      "> 009-000 = 0\n> 010-000 = REDECARD\n> 011-000 = 10\n> 012-000 = 445566\n"
                      "> 027-000 = FIN445566\n> 028-000 = 1\n> 029-001 = \"COMPROVANTE 445566\"\n"
                      "> 030-000 = APROVADA 445566\n> 999-999 = 0\n");
}

// Lines of the order import file: the header (document, customer) and an item (product, quantity, unit
// value and total without a decimal point), at their fixed positions.
QByteArray Cabecalho(const char *cliente) {
    return QByteArray("0        DOC0001") + cliente;
}
QByteArray ItemArquivo(const char *produto, const char *quant, const char *unit, const char *total) {
    QByteArray l = QByteArray("1   ") + produto;
    l += QByteArray(67 - l.size(), ' ') + quant + unit;
    l += QByteArray(96 - l.size(), ' ') + total;
    return l;
}

} // namespace

class FechamentoOrigensTest : public EmiZelimoTest {
protected:
    void SetUp() override {
        EmiZelimoTest::SetUp();
        if (HasFatalFailure()) return;
        // The till's clock is the server's: the full push reads the day's payments by the database's date.
        Clock.Set(QDateTimeToDateTime(QDateTime::currentDateTime()));
        TFuncoesPAF &paf = *Dm->PAFECF;
        gPausaTEF = 0;
        paf.gCartoes = 0;
        paf.gUsarPOS = 0;
        paf.sTipoTef = 0;
        paf.sCartaoQuali = false;
        paf.gImprimirNFCe = true;
        paf.gRestaurante = true;
        paf.Retirada = 1e9;
        paf.gMascaraDec = U("###,###,###,##0.00");
        paf.gCARTAO = U("CARTAO");
        paf.gPathTEFDial = U("C:\\Tef_Dial\\");
        paf.gPathTECBAN = U("C:\\Tef_Disk\\");
        paf.ArqTemp = Folder.Path(U("INTPOS.001"));
        paf.gBandeira = 0;
        paf.CarregarDadosPathTEF();
        Base = TefStandin::PastaDial();
        Dm->vPIXONLINE = U("N");
        Dm->vCUPOMONLINE = U("N");
        Dm->sChavePix = U("loja@exemplo.com.br");
        Dm->sEstabelecePix = U("LOJA TESTE");
        Dm->sCidadePix = U("SAO PAULO");
        Dm->sTipoImpressao = 0;
        Dm->sZelSeqSegundaVia = U("F");

        Exec(U("insert into empresa (id, razao_social, cnpj_cpf, crt, cod_assin) values (1, 'LOJA TESTE', "
               "'11222333000181', 0, 0)"));
        FormaAVista();
        Exec(QStringLiteral(
                 "update or insert into forma_pagto (id, descricao, tipo_pagto, tipo_documento, "
                 "gerar_conta, movimeno_caixa, ativo, forma_pagto, quant_pagtos) values (2, 'A PRAZO', "
                 "1, 6, 'S', 'S', 'T', 'A PRAZO', %1)")
                 .arg(cParcelas));
        Exec(U("insert into contato (id, nome, ativo, uf_end) values (2, 'JOAO', 'T', 'SP')"));
        for (const char *bandeira : {"1, 'VISA CREDITO', 'C'", "2, 'ELO DEBITO', 'D'"})
            Exec(QStringLiteral("insert into bandeiras_tef (codigo, descricao, debito_credito) values (%1)")
                     .arg(QLatin1String(bandeira)));
        Exec(U("update zelimo_classificacao set baixar_estoque = 'S' where id = 1"));
        Exec(U("update produtos set controlar_estoque = 'S', estoque = 100"));
        for (int produto : {1, 5, 8})
            Exec(QStringLiteral(
                     "insert into estoque (id, idempresa, idproduto, quantidade) values (%1, 1, %1, 100)")
                     .arg(produto));
        SessaoAberta();

        ASSERT_TRUE(Pg.Create());
        ASSERT_TRUE(Pg.Exec(
            U("insert into cliente (cod_cliente, nome, limite_credito) values (2, 'JOAO', 1000); "
              "insert into cfop (cod_cfop, cfop) values (1, '5102'); "
              "insert into produto (contador, nome, cod_cst, cod_natureza_pis_cofins, codigo_ncm, cod_cfop) "
              "values "
              "(1, 'PRODUTO 1', '000', '101', '22021000', 1), (5, 'PRODUTO 5', '000', '101', '22021000', 1), "
              "(8, 'PRODUTO 8', '000', '101', '22021000', 1)")));
        Consulta = Pg.Open(U("consulta"));
        Pg.ConfigureConnection(Servidor);
        ASSERT_NO_THROW(Servidor.Open());
        gConexaoServidor = &Servidor;

        CupsServer *cups = CupsServer::Shared();
        ASSERT_NE(cups, nullptr);
        if (!Documentos) {
            Documentos = cups->AddRawQueue(U("OrigensDoc"));
            Recibos = cups->AddRawQueue(U("OrigensRecibos"));
            Slips = cups->AddRawQueue(U("OrigensSlips"));
        }
        ASSERT_NE(Documentos, nullptr) << cups->Error().toStdString();
        // The default printer is the case's own: the fixture puts back at the end what it found.
        ASSERT_TRUE(cups->SetDefault(U("OrigensRecibos"))) << cups->Error().toStdString();
        Dm->sImpressoraPadrao = U("RAW:OrigensDoc");
        paf.gImpressora = U("OrigensSlips");
        Tela->HabilitaAcoes(true);
    }
    void TearDown() override {
        Standin.reset();
        gConexaoServidor = nullptr;
        Servidor.Close();
        gPausaTEF = 0;
        EmiZelimoTest::TearDown();
    }

    int Conta(const QString &tabela, const QString &filtro) {
        return Scalar(QStringLiteral("select count(*) from %1 where %2").arg(tabela, filtro)).toInt();
    }
    double Estoque(int produto) { return RetornaEstoque(produto); }
    int MovimentosEstoque() { return Conta(U("movimento_est"), U("1 = 1")); }
    QVariant ScalarPg(const QString &sql) {
        QSqlQuery q(Consulta);
        if (!q.exec(sql) || !q.next()) return {};
        return q.value(0);
    }
    // The current row of a pick list's grid moved to the row whose column holds the value.
    static void EscolheLinha(QTableView *grade, TDataSet *ds, const char *campo, int valor) {
        int linha = 0;
        for (ds->First(); !ds->Eof(); ds->Next(), ++linha)
            if (ds->FieldByName(QLatin1String(campo))->AsInteger() == valor) {
                grade->setCurrentIndex(grade->model()->index(linha, 0));
                return;
            }
        ADD_FAILURE() << "no row with " << campo << " " << valor;
    }
    // F9 with its list scripted: the pre-sale's row taken by the button, the question it asks answered yes.
    void PeloF9(int id, QPushButton *TFrmCupomDAVPV::*botao, const char *pergunta) {
        Dialogs.ExpectForm<TFrmCupomDAVPV>([this, id, botao](TFrmCupomDAVPV &f) {
            EscolheLinha(f.GrdDav, Dm->CdsDavPV, "ID", id);
            (f.*botao)->click();
            return f.result();
        });
        Dialogs.ExpectBox(U(pergunta), mrYes);
        Tela->MnuFecharZelimoDAV->trigger();
    }

    // The fuel command with its pick list scripted: the pending delivery's row taken, the question answered
    // yes.
    void PeloAbastecimento(int id) {
        Dialogs.ExpectForm<TFrmCupomAbastecimento>([this, id](TFrmCupomAbastecimento &f) {
            EscolheLinha(f.GrdAbastecimentos, Dm->CdsAbastecimentos, "ID", id);
            f.BtnEmitir->click();
            return f.result();
        });
        Dialogs.ExpectBox(U("Confirma a emissão do cupom deste abastecimento?"), mrYes);
        Tela->ActAbastecimentoExecute();
    }
    // The zelimos the pick list offers as pending deliveries.
    QList<int> Pendentes() {
        QList<int> ids;
        Dm->Dados_Abastecimentos();
        TClientDataSet *a = Dm->CdsAbastecimentos;
        for (a->First(); !a->Eof(); a->Next())
            ids << a->FieldByName(U("ID"))->AsInteger();
        return ids;
    }

    // ---- The sources: each leaves its zelimo on the screen, its two lines in place -----------------------

    // A zelimo written by the data module as another road leaves it (a pre-sale, a fuel delivery, a zelimo
    // of a stopped terminal), off the screen, the running item number back to that of a start.
    int ZelimoDeOutraEstrada(const QString &ajustes) {
        QString mensagem;
        EXPECT_TRUE(Dm->IncluirCupomExecute(mensagem, true, false)) << mensagem.toStdString();
        const int id = IDZelimo();
        for (const auto &[produto, quantidade] : {std::pair{1, 2.0}, std::pair{5, 1.0}}) {
            Dm->Dados_Produto(produto);
            EXPECT_TRUE(Dm->InsereItemCupom(quantidade, 0, 0, 0));
        }
        Exec(QStringLiteral("update zelimo set %1 where id = %2").arg(ajustes).arg(id));
        Dm->Dados_Zelimo(0, 0);
        Dm->Dados_ZelimoItens(0);
        Dm->sNumItem = 0;
        return id;
    }
    // An open table (or tab) of the tables database with the two lines.
    void MesaAberta(int id, const QString &numero) {
        ConexaoRetaguarda.ExecuteDirect(
            QStringLiteral("insert into mesas_abertas (id, id_mesa, valor, status, "
                           "numero_mesa) values (%1, 1, 14, 0, '%2')")
                .arg(id)
                .arg(numero));
        ConexaoRetaguarda.ExecuteDirect(
            QStringLiteral("insert into mesas_itens (id, id_mesa, id_produto, quant, "
                           "preco_unit, preco_total, cancelado) values (%1, %2, 1, 2, "
                           "5, 10, 'N')")
                .arg(id * 10 + 1)
                .arg(id));
        ConexaoRetaguarda.ExecuteDirect(
            QStringLiteral("insert into mesas_itens (id, id_mesa, id_produto, quant, "
                           "preco_unit, preco_total, cancelado) values (%1, %2, 5, 1, "
                           "4, 4, 'N')")
                .arg(id * 10 + 2)
                .arg(id));
    }
    // A closed server pre-sale with the two lines, paid by the document in cash or by a card.
    void DAVServidor(int numero, bool cartao) {
        ASSERT_TRUE(Pg.Exec(
            QStringLiteral(
                "insert into dav (cod_dav, data, cod_cliente, cliente, valor, desconto, valor_total, "
                "fechado, "
                "impresso, endereco, numero, bairro, cidade, uf, cep, cod_funcionario) values (%1, "
                "current_date, 1, 'CONSUMIDOR FINAL', 14, 0, 14, true, false, '', '', '', '', '', '', 1); "
                "insert into dav_item (cod_dav, contador, quantidade, valor, desconto, valor_total) values "
                "(%1, 1, 2, 5, 0, 10), (%1, 5, 1, 4, 0, 4); "
                "insert into dav_fp (cod_dav, valor, troco, tipo_documento, descricao) values (%1, 14, 0, "
                "%2, "
                "'%3')")
                .arg(numero)
                .arg(cartao ? 2 : 0)
                .arg(cartao ? U("CREDITO") : U("DINHEIRO"))));
    }

    void Origem(const TRoad &r, int n) {
        const bool prazo = r.Pagamento == TPagamento::Prazo;
        const QString cliente =
            prazo ? U("idcliente = 2, cliente = 'JOAO', id_formapag = 2") : U("idcliente = 1");
        switch (r.Origem) {
        case TOrigem::Digitado:
            Digita(U("2x7896054409988"));
            Tela->TimerItensTimer();
            Digita(U("0789605440998"));
            Tela->TimerItensTimer();
            break;
        case TOrigem::PreVenda: {
            const int id = ZelimoDeOutraEstrada(cliente + U(", confirmada = 'S', numpv = '") +
                                                QString::number(n) + U("'"));
            PeloF9(id, &TFrmCupomDAVPV::BtnImprimir, "Confirma a emissão do cupom deste registro?");
            break;
        }
        case TOrigem::PreVendaServidor:
            ASSERT_NO_FATAL_FAILURE(DAVServidor(n, r.Pagamento == TPagamento::CartaoGerenciador));
            Dialogs.ExpectForm<TFrmCupomDAVSRV>([n](TFrmCupomDAVSRV &f) {
                EscolheLinha(f.GrdDAV, f.CdsDAV, "cod_dav", n);
                f.BtnImprimir->click();
                return f.result();
            });
            Tela->MnuImprimirDAVServidor->trigger();
            break;
        case TOrigem::Mesa:
            MesaAberta(100 + n, QString::number(100 + n));
            Dialogs.ExpectForm<TFrmFechaMesa>([this, n](TFrmFechaMesa &f) {
                EscolheLinha(f.GrdMesas, Dm->CdsMesasAbertas, "ID", 100 + n);
                f.ActFecharMesa->trigger();
                return f.result();
            });
            Tela->ActListaComandas->trigger();
            break;
        case TOrigem::Comanda:
            MesaAberta(100 + n, QString::number(100 + n));
            Dialogs.ExpectForm<TFrmAbreComanda>([n](TFrmAbreComanda &f) {
                f.EdtComanda->setText(QString::number(100 + n));
                f.BtnConfirmar->click();
                return f.result();
            });
            Tela->ActFecharMesa->trigger();
            break;
        case TOrigem::Abastecimento:
            PeloAbastecimento(ZelimoDeOutraEstrada(cliente + U(", abastecimento = 'S', status_abastec = 1")));
            break;
        case TOrigem::Arquivo: {
            const QString arquivo = Pasta.filePath(QStringLiteral("pedido%1.txt").arg(n));
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(Cabecalho("0000000001") + "\r\n" +
                    ItemArquivo("001", "002", "00000000005", "00000000010") + "\r\n" +
                    ItemArquivo("005", "001", "00000000004", "00000000004") + "\r\n");
            f.close();
            Tela->OpenDialog1 = [arquivo] { return arquivo; };
            Tela->MnuImportarZelimo->trigger();
            break;
        }
        case TOrigem::Recuperado: {
            const int id = ZelimoDeOutraEstrada(cliente);
            Dialogs.ExpectForm<TFrmImpZelimo>([id](TFrmImpZelimo &f) {
                f.sIDZelimo = id;
                return int(mrOk);
            });
            Tela->MnuReimprimir->trigger();
            break;
        }
        }
        Dialogs.VerifyAllShown();
    }

    // ---- The closing -----------------------------------------------------------------------------------

    // Alt+F: the closing screen paid with the row's kind (a server pre-sale comes paid by its document), then
    // what the road asks after it.
    void Fecha(const TRoad &r) {
        const TPagamento kind = r.Pagamento;
        const bool doDocumento = r.Origem == TOrigem::PreVendaServidor;
        TFuncoesPAF &paf = *Dm->PAFECF;
        paf.gCartoes = kind == TPagamento::CartaoDigitado ? 1 : kind == TPagamento::CartaoGerenciador ? 2 : 0;
        paf.gUsarPOS = kind == TPagamento::CartaoDigitado ? 1 : 0;
        if (kind == TPagamento::CartaoGerenciador) {
            Standin = std::make_unique<TefStandin>(Base, RespostaAprovada());
            Clock.SetRealPauses(true);
        }
        Dialogs.ExpectForm<TFrmFecharCupom>([this, kind, doDocumento](TFrmFecharCupom &f) {
            f.Timer1->stop();
            f.FormShow();
            if (!doDocumento) {
                f.DbRecebido->setText(U("14,00"));
                switch (kind) {
                case TPagamento::Dinheiro:
                    f.ActDinheiro->trigger();
                    break;
                case TPagamento::CartaoDigitado:
                case TPagamento::CartaoGerenciador:
                    f.ActCredito->trigger();
                    break;
                case TPagamento::Pix:
                    Dialogs.ExpectForm<TFrmQrCode>([](TFrmQrCode &qr) {
                        qr.BtnConfirmarClick();
                        return int(mrNone);
                    });
                    f.ActPix->trigger();
                    break;
                case TPagamento::Prazo:
                    Dialogs.ExpectBox(U("Deseja emitir documento vinculado para o documento?"), mrYes);
                    f.ActOutros->trigger();
                    break;
                case TPagamento::Ticket:
                    f.ActTichet->trigger();
                    break;
                }
            }
            // The one-shot check of the screen: a zelimo its document paid closes at once.
            if (!f.sOK) f.VerificaPagamentoTotal();
            if (kind == TPagamento::CartaoDigitado)
                Dialogs.ExpectForm<TFrmDadosPOS>([](TFrmDadosPOS &pos) {
                    pos.ActCreditoExecute();
                    pos.EdtNSU->setText(U("778899"));
                    pos.BtnOKClick();
                    return int(mrNone);
                });
            return f.sOK ? int(mrOk) : int(mrCancel);
        });
        Tela->ActFechamentoNFCe->trigger();
        Dialogs.VerifyAllShown();
        Clock.SetRealPauses(false);
        Standin.reset();
    }

    // ---- What one road must leave ----------------------------------------------------------------------

    // The scanned item numbered apart from the road's lines, and F6 on its number takes exactly that line.
    void EscaneiaERemove() {
        Digita(U(cEscaneado));
        Tela->TimerItensTimer();
        const int id = IDZelimo();
        const QString sobre = QStringLiteral("idzelimo = %1").arg(id);
        EXPECT_EQ(Conta(U("zelimo_itens"), sobre), 3);
        EXPECT_EQ(
            Scalar(QStringLiteral("select count(distinct num_item) from zelimo_itens where %1").arg(sobre))
                .toInt(),
            3)
            << "item numbers repeat";
        const int numero =
            Scalar(QStringLiteral("select max(num_item) from zelimo_itens where %1 and idproduto = 8")
                       .arg(sobre))
                .toInt();
        RemoveItem(numero);
        Dialogs.VerifyAllShown();
        EXPECT_EQ(ItensGravados(), (QStringList{U("1:2,000"), U("5:1,000")}));
    }

    void VerificaBaixa(const TRoad &r, int id, const QMap<int, double> &estoque, int movimentos) {
        const QString sobre = QStringLiteral("idzelimo = %1").arg(id);
        EXPECT_EQ(Conta(U("caixa_mov"), sobre), 1) << "cash movements of the zelimo";
        EXPECT_EQ(
            Conta(U("caixa_mov"), sobre + U(" and id_caixa = 7 and dc = 'C' and valor = 14 and historico = "
                                            "'EMISSAO DE CUPOM FISCAL No: '")),
            1);
        EXPECT_EQ(Scalar(QStringLiteral("select id_caixa from zelimo where id = %1").arg(id)).toInt(), 7);
        EXPECT_EQ(Scalar(QStringLiteral("select confirmada from zelimo where id = %1").arg(id)).toString(),
                  U("S"));
        EXPECT_EQ(Estoque(1), estoque[1] - 2);
        EXPECT_EQ(Estoque(5), estoque[5] - 1);
        EXPECT_EQ(Estoque(8), estoque[8]);
        EXPECT_EQ(MovimentosEstoque(), movimentos + 2);
        const bool prazo = r.Pagamento == TPagamento::Prazo;
        EXPECT_EQ(Conta(U("contas"), sobre), prazo ? cParcelas : 0);
        if (prazo) {
            EXPECT_EQ(Conta(U("contas"),
                            sobre + QStringLiteral(" and idcontato = 2 and abs(valor_conta - %1) < 0.001")
                                        .arg(cTotal / cParcelas)),
                      cParcelas);
        }
        const QString numero =
            Scalar(QStringLiteral("select zelimo_num from zelimo where id = %1").arg(id)).toString();
        EXPECT_EQ(
            Conta(U("log_operacao"), QStringLiteral("id_zelimo = %1 and registro_log = 'Fechado o registro "
                                                    "numero: %2'")
                                         .arg(id)
                                         .arg(numero)),
            1);
        // The screen is free for the next sale.
        EXPECT_EQ(IDZelimo(), 0);
        EXPECT_EQ(Tela->PnInforma->text(), U("Caixa Livre"));
    }

    // The last-zelimo cancel run twice on the zelimo loaded again each time: the second finds it cancelled.
    void CancelaDuasVezes(int id) {
        for (int vez = 0; vez < 2; ++vez) {
            Dm->Dados_Zelimo(id, 0);
            if (vez > 0) Dialogs.ExpectBox(U("Ultimo cupom já esta cancelado!!!")).WithIcon(mtWarning);
            Tela->CancelaUltimoZelimo(true, 3);
        }
    }
    // F5 with no zelimo open, authorised: the issued zelimo picked on the list of the day; one cancelled
    // already (recusado) is refused by the list itself.
    void CancelaEmitido(int id, bool recusado = false) {
        Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &f) {
            f.sOk = true;
            f.sIDUsuario = 3;
            return int(mrOk);
        });
        Dialogs.ExpectForm<TFrmNFCeEmitida>([id, recusado](TFrmNFCeEmitida &f) {
            EscolheLinha(f.GrdNFCe, f.CdsNFCe, "ID", id);
            f.Seleciona();
            if (!recusado) return f.result();
            EXPECT_EQ(f.sIDZelimo, 0);
            return int(mrCancel);
        });
        if (recusado) Dialogs.ExpectBox(U("A NFCe selecionada já esta cancelada!"));
        Tela->ActCancelarNFCe->trigger();
    }

    PgServer Pg;
    QSqlDatabase Consulta; // the server read back
    TSQLConnection Servidor;
    QString Base;
    std::unique_ptr<TefStandin> Standin;
    static inline CaptureListener *Documentos = nullptr;
    static inline CaptureListener *Recibos = nullptr;
    static inline CaptureListener *Slips = nullptr;
};

TEST_F(FechamentoOrigensTest, EveryRoadIntoTheClosingBooksItsSaleOnce) {
    QList<int> vendas;
    int n = 0;
    for (const TRoad &r : kRoads) {
        SCOPED_TRACE(r.Nome);
        ++n;
        ASSERT_NO_FATAL_FAILURE(Origem(r, n));
        const int id = IDZelimo();
        ASSERT_GT(id, 0) << "the road put no zelimo on the screen";
        EXPECT_EQ(ItensGravados(), (QStringList{U("1:2,000"), U("5:1,000")}));
        EscaneiaERemove();
        const QMap<int, double> estoque{{1, Estoque(1)}, {5, Estoque(5)}, {8, Estoque(8)}};
        const int movimentos = MovimentosEstoque();
        Fecha(r);
        VerificaBaixa(r, id, estoque, movimentos);
        vendas << id;
    }

    // The session's closing report: its sales are these.
    const QStringList relatorio = RelatorioFechamentoCaixa(Conexao, 7).Linhas();
    const QString total =
        U("Total Venda: R$ ") + FormatFloat(U("###,##0.00"), cTotal * double(vendas.size()));
    EXPECT_TRUE(relatorio.contains(total)) << total.toStdString() << "\n"
                                           << relatorio.join('\n').toStdString();

    // The full push sends each sale once, with its items and its payments.
    Dm->SincronizaDadosServidor(false);
    Dialogs.VerifyAllShown();
    for (int id : vendas) {
        SCOPED_TRACE(id);
        const auto servidor = [this, id](const QString &sql) { return ScalarPg(sql.arg(id)).toInt(); };
        EXPECT_EQ(servidor(U(
                      "select count(*) from venda where cod_venda_estacao = %1 and ecf = 1 and total_venda = "
                      "14")),
                  1);
        EXPECT_EQ(
            servidor(U("select count(*) from item_venda i join venda v on v.cod_venda = i.cod_venda where "
                       "v.cod_venda_estacao = %1 and v.ecf = 1")),
            2);
        EXPECT_EQ(servidor(U("select count(*) from zelimo_formapag where idzelimo = %1 and ecf = 1")),
                  Conta(U("zelimo_formapag"), QStringLiteral("idzelimo = %1").arg(id)));
        EXPECT_DOUBLE_EQ(
            ScalarPg(QStringLiteral("select sum(valor - coalesce(troco, 0)) from zelimo_formapag "
                                    "where idzelimo = %1 and ecf = 1")
                         .arg(id))
                .toDouble(),
            cTotal);
    }
}

// A pre-sale or a table zelimo cancelled before its closing gives back nothing (it took nothing); a booked
// sale cancelled from the issued list (F5) or as the last zelimo gives its stock back once and its open
// receivables are cancelled, however often the cancel is run.
TEST_F(FechamentoOrigensTest, TheCancellingRoadsGiveTheStockBackOnce) {
    const TRoad preVenda{"pre-sale", TOrigem::PreVenda, TPagamento::Dinheiro};
    const TRoad preVendaPrazo{"pre-sale on account", TOrigem::PreVenda, TPagamento::Prazo};
    const TRoad mesa{"table", TOrigem::Mesa, TPagamento::Dinheiro};
    const TRoad digitado{"typed", TOrigem::Digitado, TPagamento::Dinheiro};
    const TRoad recuperadoPrazo{"recovered on account", TOrigem::Recuperado, TPagamento::Prazo};
    const TRoad abastecimento{"fuel delivery", TOrigem::Abastecimento, TPagamento::Dinheiro};
    const auto autoriza = [this] {
        Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &f) {
            f.sOk = true;
            f.sIDUsuario = 3;
            return int(mrOk);
        });
    };
    const struct {
        const char *Caso;
        const TRoad &Road;
        bool Fechado;
        std::function<void(int id)> Cancela;
    } casos[] = {
        {"a pre-sale cancelled from the F9 list", preVenda, false,
         [this](int id) {
             Dm->Dados_Zelimo(0, 0);
             Dm->Dados_ZelimoItens(0);
             PeloF9(id, &TFrmCupomDAVPV::BtnCancelar, "Confirma o cancelamento desta Pré-Venda?");
         }},
        {"a table zelimo cancelled with F5", mesa, false,
         [this, autoriza](int) {
             autoriza();
             Tela->ActCancelarNFCe->trigger();
         }},
        {"a booked sale cancelled with F5 from the issued list, then refused there", digitado, true,
         [this](int id) {
             CancelaEmitido(id);
             Dialogs.VerifyAllShown();
             CancelaEmitido(id, true);
         }},
        {"a booked on-account pre-sale cancelled with F5 from the issued list", preVendaPrazo, true,
         [this](int id) { CancelaEmitido(id); }},
        {"a booked pre-sale cancelled as the last zelimo", preVenda, true,
         [this](int id) { CancelaDuasVezes(id); }},
        {"a booked table zelimo cancelled as the last zelimo", mesa, true,
         [this](int id) { CancelaDuasVezes(id); }},
        {"a booked on-account sale cancelled as the last zelimo", recuperadoPrazo, true,
         [this](int id) { CancelaDuasVezes(id); }},
        {"a booked fuel zelimo without a nozzle line (no delivery to send back) cancelled as the last "
         "zelimo, "
         "then refused on the issued list",
         abastecimento, true,
         [this](int id) {
             Dm->Dados_Zelimo(id, 0);
             Tela->CancelaUltimoZelimo(true, 3);
             Dialogs.VerifyAllShown();
             CancelaEmitido(id, true);
             EXPECT_TRUE(Pendentes().isEmpty());
         }},
    };
    int n = 50;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Caso);
        const QMap<int, double> estoque{{1, Estoque(1)}, {5, Estoque(5)}};
        const int movimentos = MovimentosEstoque();
        ASSERT_NO_FATAL_FAILURE(Origem(c.Road, ++n));
        const int id = IDZelimo();
        ASSERT_GT(id, 0);
        const int idMesa = Scalar(QStringLiteral("select id_mesa from zelimo where id = %1").arg(id)).toInt();
        if (c.Fechado) {
            Fecha(c.Road);
            ASSERT_EQ(Estoque(1), estoque[1] - 2) << "not booked";
        }
        c.Cancela(id);
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Scalar(QStringLiteral("select cancelado from zelimo where id = %1").arg(id)).toString(),
                  U("S"));
        EXPECT_EQ(Estoque(1), estoque[1]);
        EXPECT_EQ(Estoque(5), estoque[5]);
        EXPECT_EQ(MovimentosEstoque(), movimentos + (c.Fechado ? 4 : 0));
        EXPECT_EQ(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(id)), c.Fechado ? 1 : 0);
        // Its receivables stay on the till, cancelled: none is open.
        const bool prazo = c.Fechado && c.Road.Pagamento == TPagamento::Prazo;
        EXPECT_EQ(Conta(U("contas"), QStringLiteral("idzelimo = %1 and status = 2").arg(id)),
                  prazo ? cParcelas : 0);
        EXPECT_EQ(Conta(U("contas"), QStringLiteral("idzelimo = %1 and status <> 2").arg(id)), 0);
        if (idMesa > 0) {
            TSQLQuery q;
            q.SQLConnection = &ConexaoRetaguarda;
            q.SQL().Add(QStringLiteral("select status from mesas_abertas where id = :p"));
            q.ParamByName(QStringLiteral("p"))->SetAsInteger(idMesa);
            q.Open();
            EXPECT_EQ(q.Fields(0)->AsInteger(), 0) << "the table is open again";
        }
        EXPECT_EQ(IDZelimo(), 0);
    }
}

// A fuel sale cancelled from the issued list (F5) or as the last zelimo is cancelled as any sale (out of the
// drawer, told to the server) and its delivery goes back to the pump's pending ones as a new zelimo, once.
// The litres left the pump when the delivery was first sold: no cancel puts them back into the tank and no
// later sale of the delivery takes them out again; a second cancel changes nothing.
TEST_F(FechamentoOrigensTest, ACancelledFuelSaleGoesBackToThePendingDeliveriesOnce) {
    // Product 1 is the fuel of tank 1, delivered by nozzle 03 of pump 1.
    Exec(U("update produtos set combustivel = 'S' where id = 1"));
    Exec(U("insert into bombas_abastec (id, descricao, bomba_numero) values (1, 'BOMBA 1', 1)"));
    Exec(U("insert into tanques_abastec (id, tanque_numero, id_produto, descricao) values (1, 1, 1, 'TQ')"));
    Exec(U("insert into bicos_abastec (id, id_tanque, id_bomba, bico_concentrador, preco, encerrante) values "
           "(1, 1, 1, '03', 5.6, 0)"));
    const TRoad venda{"fuel delivery", TOrigem::Abastecimento, TPagamento::Dinheiro};
    const auto zelimo = [this](const char *coluna, int id) {
        return Scalar(
            QStringLiteral("select %1 from zelimo where id = %2").arg(QLatin1String(coluna)).arg(id));
    };
    const auto item = [this](const char *coluna, int id) {
        return Scalar(QStringLiteral("select %1 from zelimo_itens where idzelimo = %2")
                          .arg(QLatin1String(coluna))
                          .arg(id))
            .toDouble();
    };
    // Each road's delivery at its own totaliser reading; the pump delivered 2,5 litres between the two that
    // no delivery records.
    const struct {
        const char *Estrada;
        double Encerrante;
        std::function<void(int id)> Cancela, Repete;
    } estradas[] = {
        {"F5 from the issued list", 1000, [this](int id) { CancelaEmitido(id); },
         [this](int id) { CancelaEmitido(id, true); }},
        {"the last zelimo", 1005,
         [this](int id) {
             Dm->Dados_Zelimo(id, 0);
             Tela->CancelaUltimoZelimo(true, 3);
         },
         [this](int id) {
             Dm->Dados_Zelimo(id, 0);
             Dialogs.ExpectBox(U("Ultimo cupom já esta cancelado!!!")).WithIcon(mtWarning);
             Tela->CancelaUltimoZelimo(true, 3);
         }},
    };
    QList<int> canceladas;
    for (const auto &e : estradas) {
        SCOPED_TRACE(e.Estrada);
        const double tanque = Estoque(1);
        // The pending deliveries of this road: those an earlier road left pending stay as they are.
        const QList<int> anteriores = Pendentes();
        const auto pendentes = [&] {
            QList<int> ids = Pendentes();
            for (int id : anteriores)
                ids.removeOne(id);
            return ids;
        };
        // 2,5 litres at 5,60.
        Dm->RegistraAbastecimentos(U("03"), FormatDateTime(U("dd/mm/yyyy"), DataAtual()), U("08:15:00"),
                                   e.Encerrante, 2.5, 5.6, 14);
        int entrega = IDZelimo();
        Dm->Dados_Zelimo(0, 0);
        Dm->Dados_ZelimoItens(0);
        Dm->sNumItem = 0;
        EXPECT_EQ(pendentes(), QList<int>{entrega});
        EXPECT_EQ(Estoque(1), tanque) << "a delivery takes nothing from the tank until it is sold";
        const int movimentos = MovimentosEstoque();

        // Sold, cancelled, sold again from the pending list, cancelled again: the litres leave the tank once.
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            ASSERT_NO_FATAL_FAILURE(PeloAbastecimento(entrega));
            Dialogs.VerifyAllShown();
            ASSERT_EQ(IDZelimo(), entrega);
            Fecha(venda);
            EXPECT_EQ(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(entrega)), 1) << "not booked";
            EXPECT_DOUBLE_EQ(Estoque(1), tanque - 2.5);
            EXPECT_EQ(MovimentosEstoque(), movimentos + 1) << "the first sale alone takes the litres";
            EXPECT_TRUE(pendentes().isEmpty()) << "a sold delivery is no longer pending";

            e.Cancela(entrega);
            Dialogs.VerifyAllShown();
            EXPECT_EQ(zelimo("cancelado", entrega).toString(), U("S"));
            EXPECT_EQ(zelimo("sincronizado", entrega).toString(), U("N")) << "the server is to be told";
            EXPECT_DOUBLE_EQ(Estoque(1), tanque - 2.5) << "the litres left the pump";
            EXPECT_EQ(MovimentosEstoque(), movimentos + 1);
            const QList<int> pendente = pendentes();
            ASSERT_EQ(pendente.size(), 1);
            const int nova = pendente.first();
            EXPECT_NE(nova, entrega) << "the delivery is sold again as a new sale";
            // The new pending zelimo is the delivery as it was measured, not booked.
            EXPECT_EQ(zelimo("abastecimento", nova).toString(), U("S"));
            EXPECT_EQ(zelimo("status_abastec", nova).toInt(), 1);
            EXPECT_EQ(zelimo("cancelado", nova).toString(), U("N"));
            EXPECT_TRUE(zelimo("id_caixa", nova).isNull());
            EXPECT_DOUBLE_EQ(zelimo("valor_total", nova).toDouble(), 14);
            EXPECT_EQ(FormatDateTime(U("hh:nn:ss"), zelimo("hora_zelimo", nova).toDouble()), U("08:15:00"));
            EXPECT_EQ(Conta(U("zelimo_itens"), QStringLiteral("idzelimo = %1").arg(nova)), 1);
            EXPECT_DOUBLE_EQ(item("quantidade", nova), 2.5);
            EXPECT_DOUBLE_EQ(item("valor", nova), 5.6);
            EXPECT_DOUBLE_EQ(item("valor_total", nova), 14);
            EXPECT_DOUBLE_EQ(item("idproduto", nova), 1);
            EXPECT_DOUBLE_EQ(item("id_bico", nova), 1);
            EXPECT_DOUBLE_EQ(item("ei", nova), e.Encerrante - 2.5);
            EXPECT_DOUBLE_EQ(item("ef", nova), e.Encerrante);

            // Cancelled again: refused, nothing changes.
            e.Repete(entrega);
            Dialogs.VerifyAllShown();
            EXPECT_DOUBLE_EQ(Estoque(1), tanque - 2.5);
            EXPECT_EQ(pendentes(), QList<int>{nova});
            EXPECT_EQ(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(entrega)), 1);
            EXPECT_EQ(IDZelimo(), 0);
            canceladas << entrega;
            entrega = nova;
        }
        EXPECT_EQ(MovimentosEstoque(), movimentos + 1);
    }

    // The day's remaining balance counts each delivery once, by its pending copy (its cancelled sales cover
    // nothing): the 2,5 litres no delivery records become one pending delivery.
    const QList<int> antes = Pendentes();
    Dm->GeraCupomSaldoRemanescente(DataAtual());
    Dm->Dados_Zelimo(0, 0);
    Dm->Dados_ZelimoItens(0);
    Dm->sNumItem = 0;
    QList<int> saldo = Pendentes();
    for (int id : antes)
        saldo.removeOne(id);
    ASSERT_EQ(saldo.size(), 1);
    EXPECT_DOUBLE_EQ(item("quantidade", saldo.first()), 2.5);
    EXPECT_DOUBLE_EQ(item("ef", saldo.first()), 1005);

    // The full push tells the server of every cancelled sale; the pending deliveries are no sale yet.
    Dm->SincronizaDadosServidor(false);
    Dialogs.VerifyAllShown();
    for (int id : canceladas) {
        SCOPED_TRACE(id);
        EXPECT_EQ(
            ScalarPg(QStringLiteral("select count(*) from venda where cod_venda_estacao = %1 and ecf = 1 "
                                    "and cancelado")
                         .arg(id))
                .toInt(),
            1);
    }
    for (int id : Pendentes())
        EXPECT_EQ(ScalarPg(QStringLiteral("select count(*) from venda where cod_venda_estacao = %1").arg(id))
                      .toInt(),
                  0);
}

// A cancel gives back what its sale's booking took out of the stock, by the zelimo's own mark: the booking's
// classification changed afterwards changes nothing, and a second cancel gives nothing.
TEST_F(FechamentoOrigensTest, ACancelGivesBackWhatItsBookingTookOutWhateverTheClassificationSaysNow) {
    const TRoad digitado{"typed", TOrigem::Digitado, TPagamento::Dinheiro};
    const struct {
        const char *Caso;
        bool BaixaNaVenda;
        bool PeloEmitido; // F5 from the issued list, or the last zelimo
    } casos[] = {
        {"booked taking the stock out, the classification then set not to: F5", true, true},
        {"booked taking the stock out, the classification then set not to: the last zelimo", true, false},
        {"booked without taking it, the classification then set to take it: F5", false, true},
        {"booked without taking it, the classification then set to take it: the last zelimo", false, false},
    };
    const auto classificacao = [this](bool baixa) {
        Exec(QStringLiteral("update zelimo_classificacao set baixar_estoque = '%1' where id = 1")
                 .arg(baixa ? U("S") : U("N")));
    };
    int n = 70;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Caso);
        classificacao(c.BaixaNaVenda);
        const double estoque1 = Estoque(1), estoque5 = Estoque(5);
        const int movimentos = MovimentosEstoque();
        ASSERT_NO_FATAL_FAILURE(Origem(digitado, ++n));
        const int id = IDZelimo();
        ASSERT_GT(id, 0);
        Fecha(digitado);
        const double tirado1 = c.BaixaNaVenda ? 2 : 0, tirado5 = c.BaixaNaVenda ? 1 : 0;
        ASSERT_EQ(Estoque(1), estoque1 - tirado1);
        ASSERT_EQ(Estoque(5), estoque5 - tirado5);
        classificacao(!c.BaixaNaVenda);
        if (c.PeloEmitido) {
            CancelaEmitido(id);
            Dialogs.VerifyAllShown();
            CancelaEmitido(id, true);
        } else {
            CancelaDuasVezes(id);
        }
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Scalar(QStringLiteral("select cancelado from zelimo where id = %1").arg(id)).toString(),
                  U("S"));
        EXPECT_EQ(Estoque(1), estoque1);
        EXPECT_EQ(Estoque(5), estoque5);
        EXPECT_EQ(MovimentosEstoque(), movimentos + (c.BaixaNaVenda ? 4 : 0));
    }
}

// The pending pre-sale list of the day offers a server pre-sale copied at a time of day, and drops it once
// it is booked; a booked one picked anyway is refused, never paid twice.
TEST_F(FechamentoOrigensTest, ThePendingListOffersACopiedPreSaleOnItsDayUntilItIsBooked) {
    const TRoad servidor{"server pre-sale", TOrigem::PreVendaServidor, TPagamento::Dinheiro};
    ASSERT_NO_FATAL_FAILURE(Origem(servidor, 1));
    const int id = IDZelimo();
    ASSERT_GT(
        Scalar(QStringLiteral("select extract(hour from data_zelimo) * 60 + extract(minute from "
                              "data_zelimo) + extract(second from data_zelimo) from zelimo where id = %1")
                   .arg(id))
            .toDouble(),
        0)
        << "copied with its time of day";
    const auto listados = [this] {
        QList<int> ids;
        Dialogs.ExpectForm<TFrmCupomDAVPV>([this, &ids](TFrmCupomDAVPV &f) {
            EXPECT_TRUE(f.ChkData->isChecked());
            TClientDataSet *dav = Dm->CdsDavPV;
            for (dav->First(); !dav->Eof(); dav->Next())
                ids << dav->FieldByName(U("ID"))->AsInteger();
            return int(mrCancel);
        });
        Tela->MnuFecharZelimoDAV->trigger();
        Dialogs.VerifyAllShown();
        return ids;
    };
    // Left on the screen unpaid, then off it: still pending today.
    Tela->sDAV = Tela->sDAVSRV = false;
    Dm->Dados_Zelimo(0, 0);
    Dm->Dados_ZelimoItens(0);
    EXPECT_EQ(listados(), QList<int>{id});

    // Taken from the list, closed in cash: booked once and no longer pending.
    PeloF9(id, &TFrmCupomDAVPV::BtnImprimir, "Confirma a emissão do cupom deste registro?");
    Dialogs.VerifyAllShown();
    ASSERT_EQ(IDZelimo(), id);
    // From the list the zelimo is a local pre-sale: its payments are typed again on the closing screen.
    Fecha({"local pre-sale", TOrigem::PreVenda, TPagamento::Dinheiro});
    EXPECT_EQ(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(id)), 1);
    EXPECT_TRUE(listados().isEmpty());
    Dialogs.ExpectForm<TFrmCupomDAVPV>([id](TFrmCupomDAVPV &f) {
        f.sIDZelimo = id;
        return int(mrOk);
    });
    Dialogs.ExpectBox(U("Este zelimo não pode ser impresso!!!"));
    Tela->MnuFecharZelimoDAV->trigger();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(IDZelimo(), 0);
    EXPECT_EQ(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(id)), 1);
}
