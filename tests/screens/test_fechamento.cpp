// The closing road of the sales screen on a real till database: the closing screen driven as the operator
// does, the order document printed on a CUPS queue and read back with pdftotext, the slips on a raw queue,
// and the booking of the sale (session, stock, receivables, cash movement, digest) read back; pickup
// numbers, reprint and the cancelling roads.
#include "test_emizelimo.h"

#include "CupsServer.h"
#include "EsperaConexao.h"
#include "EventGuard.h"
#include "FbServer.h"
#include "HttpServer.h"
#include "PgServer.h"
#include "RawPrinter.h"
#include "uFrmDadosPOS.h"
#include "uFrmFecharCupom.h"
#include "uFrmImpZelimo.h"
#include "uFrmLiberacao.h"
#include "uFrmMensageemProd.h"
#include "uFrmNFCeEmitida.h"
#include "uFrmValorFormaPag.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include "TextoPdf.h"

#include <chrono>
#include <csignal>
#include <ibase.h>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTimer>
#include <sys/mount.h>
#include <sys/resource.h>
#include <thread>

namespace {

struct TPagamento {
    char Tecla; // '1' cash, '2' card, '4' ticket, '6' on account
    const char *Valor;
};

} // namespace

class FechamentoTest : public EmiZelimoTest {
protected:
    void SetUp() override {
        EmiZelimoTest::SetUp();
        TFuncoesPAF *paf = Dm->PAFECF.get();
        paf->gCartoes = 0;
        paf->gUsarPOS = 0;
        paf->gImprimirNFCe = true;
        paf->Retirada = 1e9;
        paf->gMascaraDec = U("###,###,###,##0.00");
        Dm->vPIXONLINE = U("N");
        Dm->sTipoImpressao = 0;
        Dm->sZelSeqSegundaVia = U("F");
        Exec(U("insert into empresa (id, razao_social, cnpj_cpf, crt, cod_assin) values (1, 'LOJA TESTE', "
               "'11222333000181', 0, 0)"));
        FormaAVista();
        Exec(U("update zelimo_classificacao set baixar_estoque = 'S' where id = 1"));
        Exec(U("update produtos set controlar_estoque = 'S', estoque = 100"));
        Exec(U("insert into estoque (id, idempresa, idproduto, quantidade) values (1, 1, 1, 100)"));
        SessaoAberta();
        CupsServer *cups = CupsServer::Shared();
        ASSERT_NE(cups, nullptr);
        if (!Documentos) {
            Documentos = cups->AddRawQueue(U("ZelimoDoc"));
            Slips = cups->AddRawQueue(U("ZelimoSlip"));
        }
        ASSERT_NE(Documentos, nullptr) << cups->Error().toStdString();
        Dm->sImpressoraPadrao = U("RAW:ZelimoDoc");
        paf->gImpressora = U("ZelimoSlip");
        JobsDocumentos = Documentos->JobCount();
        JobsSlips = Slips->JobCount();
    }
    void TearDown() override {
        gConexaoServidor = nullptr;
        EmiZelimoTest::TearDown();
    }

    // The closing screen scripted: the payments typed in order, then `pago` (still on the screen).
    void EsperaFechamento(const QList<TPagamento> &pagamentos, std::function<void()> pago = {}) {
        Dialogs.ExpectForm<TFrmFecharCupom>([pagamentos, pago](TFrmFecharCupom &f) {
            f.Timer1->stop();
            f.FormShow();
            for (const TPagamento &p : pagamentos) {
                f.DbRecebido->setText(QString::fromLatin1(p.Valor));
                QAction *acao = p.Tecla == '1'   ? f.ActDinheiro
                                : p.Tecla == '2' ? f.ActCredito
                                : p.Tecla == '4' ? f.ActTichet
                                                 : f.ActOutros;
                acao->trigger();
            }
            if (pago) pago();
            return f.sOK ? int(mrOk) : int(mrCancel);
        });
    }
    // On the closing screen: a discount of 2,39 on the zelimo, the supervisor's release granted.
    void DescontoLiberado(TFrmFecharCupom &f) {
        Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &a) {
            a.sOk = true;
            return int(mrOk);
        });
        Dialogs.ExpectForm<TFrmValorFormaPag>([](TFrmValorFormaPag &v) {
            v.EdtDesconto->setText(U("2,39"));
            v.BtnConfirmarClick();
            return int(mrNone);
        });
        f.ActDesconto->trigger();
    }
    // Alt+F with the closing screen scripted: the payments typed in order.
    void Fecha(const QList<TPagamento> &pagamentos, std::function<void()> depois = {}) {
        EsperaFechamento(pagamentos);
        if (depois) depois();
        Tela->ActFechamentoNFCe->trigger();
    }
    QVariant Valor(const QString &sql) { return Scalar(sql); }
    int Conta(const QString &tabela, const QString &filtro) {
        return Scalar(QStringLiteral("select count(*) from %1 where %2").arg(tabela, filtro)).toInt();
    }
    QString DocumentoImpresso() {
        const QByteArray job = Documentos->NextJob();
        ++JobsDocumentos;
        return TextoPdf(job);
    }
    QString Confirmada(int id) {
        return Valor(QStringLiteral("select confirmada from zelimo where id = %1").arg(id)).toString();
    }
    // The stock the walk books: the company's ESTOQUE row, mirrored on the product.
    double Estoque() {
        const double produto = Valor(U("select estoque from produtos where id = 1")).toDouble();
        EXPECT_EQ(RetornaEstoque(1), produto);
        return produto;
    }

    // A sale whose booking meets a trigger that refuses the table's writes.
    void ReservaRecusada(const char *tabela, const char *evento) {
        const double estoque = Estoque();
        Zelimo(10);
        const int id = IDZelimo();
        Exec(U("create exception e_teste 'gravacao recusada'"));
        Exec(QStringLiteral("create trigger t_teste for %1 %2 as begin exception e_teste; end")
                 .arg(QLatin1String(tabela), QLatin1String(evento)));
        Fecha({{'1', "50,00"}},
              [this] { Dialogs.ExpectBox(U("Falha ao fechar o zelimo. Nada foi gravado: ")).Containing(); });
        DocumentoImpresso();
        Dialogs.VerifyAllShown();
        QStringList textos = Dialogs.Texts();
        textos.removeAll(U("TFrmFecharCupom")); // the closing screen itself
        ASSERT_EQ(textos.size(), 1) << textos.join(U("|")).toStdString();
        EXPECT_TRUE(textos.last().contains(U("gravacao recusada"))) << textos.last().toStdString();
        EXPECT_EQ(Confirmada(id), U("N"));
        EXPECT_EQ(Estoque(), estoque);
        EXPECT_EQ(Conta(U("movimento_est"), U("1 = 1")), 0);
        EXPECT_EQ(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(id)), 0);
        EXPECT_EQ(IDZelimo(), id);
    }

    static inline CaptureListener *Documentos = nullptr;
    static inline CaptureListener *Slips = nullptr;
    int JobsDocumentos = 0, JobsSlips = 0;
};

// ---- The road ---------------------------------------------------------------------------------------------

TEST_F(FechamentoTest, ACashSaleEndToEnd) {
    Zelimo(10); // 50,00
    const int id = IDZelimo();
    const double estoque = Estoque();
    Fecha({{'1', "100,00"}});
    EXPECT_EQ(Confirmada(id), U("S"));
    EXPECT_EQ(Valor(QStringLiteral("select id_caixa from zelimo where id = %1").arg(id)).toInt(), 7);
    EXPECT_EQ(Estoque(), estoque - 10);
    EXPECT_EQ(Conta(U("movimento_est"), U("idproduto = 1")), 1);
    EXPECT_EQ(
        Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1 and dc = 'C' and valor = 50 and id_caixa = 7 and "
                                             "historico = 'EMISSAO DE CUPOM FISCAL No: '")
                                  .arg(id)),
        1);
    EXPECT_EQ(Conta(U("contas"), QStringLiteral("idzelimo = %1").arg(id)), 0);
    EXPECT_FALSE(
        Valor(QStringLiteral("select md5registro from zelimo where id = %1").arg(id)).toString().isEmpty());
    EXPECT_EQ(Conta(U("log_operacao"),
                    QStringLiteral("id_zelimo = %1 and registro_log = 'Fechado o registro numero: %2'")
                        .arg(id)
                        .arg(Valor(QStringLiteral("select zelimo_num from zelimo where id = %1").arg(id))
                                 .toString())),
              1);
    const QString doc = DocumentoImpresso();
    for (const char *t :
         {"DOCUMENTO AUXILIAR DE VENDA", "NAO E DOCUMENTO FISCAL - NAO E VALIDO COMO",
          "POR FAVOR RETIRE A NOTA FISCAL NO BALCÃO", "EMITENTE: LOJA TESTE", "CNPJ EMITENTE: 11222333000181",
          "PRODUTO 1", "Totais zelimo: 0,00 50,00", "FORMA DE PAGAMENTO", "Dinheiro 100,00",
          "VALOR TROCO 50,00", "E VEDADA A AUTENTICACAO DESTE DOCUMENTO"})
        EXPECT_TRUE(doc.contains(U(t))) << t << "\n" << doc.toStdString();
    // Reset for the next zelimo; the change stays shown.
    EXPECT_EQ(IDZelimo(), 0);
    EXPECT_EQ(Tela->PnInforma->text(), U("Caixa Livre"));
    EXPECT_EQ(Tela->LbTroco->text(), U("50,00"));
    EXPECT_TRUE(Tela->ActFechamentoNFCe->isEnabled());
    EXPECT_FALSE(Tela->EdtProduto->isReadOnly());
    // The drawer opened, no slip.
    EXPECT_EQ(Slips->WaitJobCount(JobsSlips + 1), JobsSlips + 1);
}

// A till without any printer (none set, no default one): the first sale tells the operator once which
// settings name the printers, the sales after it say nothing of printing, and every sale is booked whole.
TEST_F(FechamentoTest, ATillWithoutAPrinterSellsAndIsToldOnce) {
    Dm->sImpressoraPadrao.clear();
    Dm->PAFECF->gImpressora.clear();
    ASSERT_TRUE(RawPrinter::FilaPadrao().isEmpty());
    QList<int> ids;
    for (int venda = 0; venda < 2; ++venda) {
        Zelimo(1);
        ids << IDZelimo();
        Fecha({{'1', "5,00"}}, [this, venda] {
            if (venda == 0) Dialogs.ExpectBox(TFuncoesPAF::TextoSemImpressora()).WithIcon(mtWarning);
        });
        Dialogs.VerifyAllShown();
    }
    // The two closing screens and the one notice.
    EXPECT_EQ(Dialogs.Shown().size(), 3) << Dialogs.Texts().join(U(" | ")).toStdString();
    for (int id : ids) {
        EXPECT_EQ(Confirmada(id), U("S"));
        EXPECT_EQ(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1 and dc = 'C' and valor = 5").arg(id)),
                  1);
    }
    EXPECT_EQ(Documentos->JobCount(), JobsDocumentos);
    EXPECT_EQ(Slips->JobCount(), JobsSlips);
    EXPECT_EQ(Tela->PnInforma->text(), U("Caixa Livre"));
}

TEST_F(FechamentoTest, RoadScenarios) {
    PgServer pg;
    ASSERT_TRUE(pg.Create());
    ASSERT_TRUE(
        pg.Exec(U("INSERT INTO cliente (cod_cliente, nome, limite_credito) VALUES (2, 'JOAO', 1000)")));
    TSQLConnection servidor;
    pg.ConfigureConnection(servidor);
    gConexaoServidor = &servidor;
    Exec(U("insert into contato (id, nome, ativo, uf_end) values (2, 'JOAO', 'T', 'SP')"));
    Exec(U("insert into bandeiras_tef (codigo, descricao, debito_credito) values (1, 'VISA CREDITO', 'C')"));
    Exec(U("insert into bandeiras_tef (codigo, descricao, debito_credito) values (2, 'ELO DEBITO', 'D')"));

    const struct {
        const char *Nome;
        QList<TPagamento> Pagamentos;
        std::function<void()> Prepara; // settings and the boxes the road shows
        bool Booked;
        QStringList Linhas;      // kind:TIPO_TEF:NOME_REDE:NSU_DOC:CONFIRMADO of the rows
        bool Documento;          // the order document was printed
        int SlipsRaw;            // raw slips printed
        const char *NoDocumento; // a text the printed pages hold
    } casos[] = {
        {"two payment kinds, ticket change slip",
         {{'1', "20,00"}, {'4', "40,00"}},
         nullptr,
         true,
         {U("0::::N"), U("4::::N")},
         true,
         1,
         "Ticket 40,00"},
        {"print declined still books",
         {{'1', "50,00"}},
         [this] {
             Dm->PAFECF->gImprimirNFCe = false;
             Dialogs.ExpectBox(U("Deseja imprimir a Danfe desta NFCe?"), mrNo);
         },
         true,
         {U("0::::N")},
         false,
         0,
         nullptr},
        {"printer missing: told, booked, reprint later",
         {{'1', "50,00"}},
         [this] {
             Dm->sImpressoraPadrao = U("RAW:NaoExiste");
             Dialogs
                 .ExpectBox(U("O documento do zelimo não foi impresso: Impressora não encontrada: NaoExiste"))
                 .Containing();
         },
         true,
         {U("0::::N")},
         false,
         0,
         nullptr},
        {"card on the stand-alone machine",
         {{'2', "50,00"}},
         [this] {
             Dm->PAFECF->gCartoes = 1;
             Dm->PAFECF->gUsarPOS = 1;
             Dialogs.ExpectForm<TFrmDadosPOS>([](TFrmDadosPOS &pos) {
                 pos.ActCreditoExecute();
                 pos.EdtNSU->setText(U("778899"));
                 pos.BtnOKClick();
                 return int(mrNone);
             });
         },
         true,
         {U("2:CREDITO:VISA CREDITO:778899:S")},
         true,
         0,
         "Cartao 50,00"},
        {"card machine dialog cancelled: the road stops, the payment stays",
         {{'2', "50,00"}},
         [this] {
             Dm->PAFECF->gCartoes = 1;
             Dm->PAFECF->gUsarPOS = 1;
             Dialogs.ExpectForm<TFrmDadosPOS>([](TFrmDadosPOS &pos) {
                 pos.sOK = false;
                 return int(mrCancel);
             });
             Dialogs.ExpectBox(U("Abortado pelo usuário. Tente novamente!"));
         },
         false,
         {U("2::::N")},
         false,
         0,
         nullptr},
        {"on account with its slip",
         {{'6', "50,00"}},
         [this] {
             Exec(QStringLiteral("update zelimo set idcliente = 2, cliente = 'JOAO' where id = %1")
                      .arg(IDZelimo()));
             Dm->Dados_Zelimo(IDZelimo(), 0);
             Dialogs.ExpectBox(U("Deseja emitir documento vinculado para o documento?"), mrYes);
         },
         true,
         {U("6::::N")},
         true,
         0,
         "Outros 50,00"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        Tela->HabilitaAcoes(true);
        Dm->Dados_Zelimo(0, 0);
        Dm->Dados_ZelimoItens(0);
        Dm->sImpressoraPadrao = U("RAW:ZelimoDoc");
        Dm->PAFECF->gImprimirNFCe = true;
        Dm->PAFECF->gCartoes = 0;
        Dm->PAFECF->gUsarPOS = 0;
        Zelimo(10);
        const int id = IDZelimo();
        const int docs = Documentos->JobCount();
        const int slips = Slips->JobCount();
        Fecha(c.Pagamentos, c.Prepara);
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Confirmada(id), c.Booked ? U("S") : U("N"));
        EXPECT_EQ(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(id)), c.Booked ? 1 : 0);
        TSQLQuery q;
        q.SQLConnection = &Conexao;
        q.SetParamCheck(false);
        q.SQL().Add(QStringLiteral("select tipo_documento, tipo_tef, nome_rede, nsu_doc, confirmado from "
                                   "zelimo_formapag where idzelimo = %1 order by id")
                        .arg(id));
        q.Open();
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next())
            linhas << QStringLiteral("%1:%2:%3:%4:%5")
                          .arg(q.Fields(0)->AsInteger())
                          .arg(q.Fields(1)->AsString(), q.Fields(2)->AsString(), q.Fields(3)->AsString(),
                               q.Fields(4)->AsString());
        EXPECT_EQ(linhas, c.Linhas);
        if (c.Documento) {
            const QString doc = TextoPdf(Documentos->NextJob());
            EXPECT_TRUE(doc.contains(U("DOCUMENTO AUXILIAR DE VENDA"))) << doc.toStdString();
            if (c.NoDocumento) {
                EXPECT_TRUE(doc.contains(U(c.NoDocumento))) << doc.toStdString();
            }
        }
        if (QString(c.Nome).startsWith(U("on account"))) {
            const QString slip = TextoPdf(Documentos->NextJob());
            EXPECT_TRUE(slip.contains(U("JOAO"))) << slip.toStdString();
            EXPECT_TRUE(slip.contains(U("50,00"))) << slip.toStdString();
            EXPECT_EQ(Documentos->WaitJobCount(docs + 2), docs + 2);
        } else {
            EXPECT_EQ(Documentos->WaitJobCount(docs + (c.Documento ? 1 : 0), c.Documento ? 15000 : 0),
                      docs + (c.Documento ? 1 : 0));
        }
        // The drawer pulse of a booked sale, then the slips.
        const int raw = c.SlipsRaw + (c.Booked ? 1 : 0);
        for (int k = 0; k < raw; ++k)
            EXPECT_FALSE(Slips->NextJob().isEmpty());
        EXPECT_EQ(Slips->WaitJobCount(slips + raw, raw ? 15000 : 0), slips + raw);
        if (!c.Booked) {
            // The road ended with the zelimo on the screen, the field and the commands given back.
            EXPECT_EQ(IDZelimo(), id);
            EXPECT_FALSE(Tela->EdtProduto->isReadOnly());
            EXPECT_TRUE(Tela->ActFechamentoNFCe->isEnabled());
            Exec(QStringLiteral("update zelimo set cancelado = 'S' where id = %1").arg(id));
        }
    }
}

TEST_F(FechamentoTest, TheBookedSaleIsReportedAndPushedWhereTheTerminalIsSetTo) {
    PgServer pg;
    ASSERT_TRUE(pg.Create());
    ASSERT_TRUE(pg.CreateRole(U("ISO, DMY")));
    ASSERT_TRUE(
        pg.Exec(U("insert into produto (contador, nome, cod_cst, cod_natureza_pis_cofins, codigo_ncm) "
                  "values (1, 'PRODUTO 1', '000', '101', '21069090')")));
    QSqlDatabase dono = pg.Open(U("fechamento_dono"));
    const auto servidorConta = [&dono](const QString &sql) {
        QSqlQuery q(dono);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    };
    TSQLConnection servidor;
    pg.ConfigureConnection(servidor, true);
    ASSERT_NO_THROW(servidor.Open());
    gConexaoServidor = &servidor;

    HttpServer http;
    const QString recurso = U("/u1/api-minoristas/api/v2/minoristas/77/locales/5/cajas/001/movimientos");
    http.On("POST", recurso, HttpResponse::Json("{}"));
    Dm->sSCACodEmp = U("77");
    Dm->sSCACodLocal = U("5");
    Dm->sSCAUsuario = U("loja");
    Dm->sSCASenha = U("segredo");
    Dm->sSCAURL1 = http.Url(U("/u1"));
    Dm->TempoMaximoScantech = 3000;
    Dm->vCUPOMONLINE = U("S");
    const auto numero = [this](int id) {
        return QString::number(Valor(QStringLiteral("select zelimo_num from zelimo where id = %1").arg(id))
                                   .toString()
                                   .toLongLong());
    };
    const auto sincronizado = [this](int id) {
        return Valor(QStringLiteral("select sincronizado from zelimo where id = %1").arg(id)).toString();
    };

    // Set to push each sale, server connected: reported, then the sale whole on the server.
    Zelimo(10);
    const int id = IDZelimo();
    Fecha({{'1', "50,00"}});
    DocumentoImpresso();
    Dialogs.VerifyAllShown();
    ASSERT_EQ(http.RequestCount(), 1);
    const QString venda = QString::fromUtf8(http.LastRequest().Body);
    EXPECT_TRUE(venda.contains(QStringLiteral("\"numero\": \"%1\",").arg(numero(id)))) << venda.toStdString();
    EXPECT_TRUE(venda.contains(U("\"cancelacion\": false,"))) << venda.toStdString();
    EXPECT_EQ(Valor(QStringLiteral("select sinc_scantech from zelimo where id = %1").arg(id)).toString(),
              U("S"));
    EXPECT_EQ(servidorConta(QStringLiteral("select count(*) from venda where cod_venda_estacao = %1 and "
                                           "total_venda = 50 and rec_dinheiro = 50 and ecf = 1")
                                .arg(id)),
              1);
    EXPECT_EQ(servidorConta(QStringLiteral("select count(*) from item_venda i join venda v on v.cod_venda = "
                                           "i.cod_venda where v.cod_venda_estacao = %1 and i.quantidade = 10")
                                .arg(id)),
              1);
    EXPECT_EQ(sincronizado(id), U("S"));
    EXPECT_EQ(Valor(U("select sincronizado from caixa where id = 7")).toString(), U("S"));

    // Not set to push each sale: reported only; the sale waits for the full push.
    Dm->vCUPOMONLINE = U("N");
    Zelimo(2);
    const int local = IDZelimo();
    Fecha({{'1', "10,00"}});
    DocumentoImpresso();
    EXPECT_EQ(http.RequestCount(), 2);
    EXPECT_EQ(sincronizado(local), U("N"));

    // Set to push, server not connected: the road neither waits nor asks; the sale waits.
    Dm->vCUPOMONLINE = U("S");
    servidor.Close();
    Zelimo(2);
    const int desligado = IDZelimo();
    Fecha({{'1', "10,00"}});
    DocumentoImpresso();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Confirmada(desligado), U("S"));
    EXPECT_EQ(http.RequestCount(), 3);
    EXPECT_EQ(sincronizado(desligado), U("N"));
    EXPECT_EQ(servidorConta(U("select count(*) from venda")), 1);

    // Set to push, the server gone since it was connected: told once, and the sale is booked and the screen
    // free for the next one; the sale waits.
    ASSERT_NO_THROW(servidor.Open());
    {
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
        servidor.Port = livre.serverPort();
    }
    Zelimo(2);
    const int caido = IDZelimo();
    Fecha({{'1', "10,00"}}, [this] {
        Dialogs.ExpectBox(U("Não foi possível conectar ao servidor de integração")).Containing();
    });
    DocumentoImpresso();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Confirmada(caido), U("S"));
    EXPECT_EQ(http.RequestCount(), 4);
    EXPECT_EQ(sincronizado(caido), U("N"));
    EXPECT_EQ(Tela->PnInforma->text(), U("Caixa Livre"));
    EXPECT_EQ(servidorConta(U("select count(*) from venda")), 1);
    servidor.Close();

    // An issued zelimo cancelled from the list: the cancellation is reported with the number negated.
    Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &f) {
        f.sOk = true;
        f.sIDUsuario = 5;
        return int(mrOk);
    });
    int cancelado = 0;
    Dialogs.ExpectForm<TFrmNFCeEmitida>([&cancelado](TFrmNFCeEmitida &f) {
        f.Seleciona();
        cancelado = f.sIDZelimo;
        return int(mrNone);
    });
    Tela->ActCancelarNFCe->trigger();
    Dialogs.VerifyAllShown();
    ASSERT_EQ(http.RequestCount(), 5);
    const QString cancelamento = QString::fromUtf8(http.LastRequest().Body);
    ASSERT_GT(cancelado, 0);
    EXPECT_TRUE(cancelamento.contains(QStringLiteral("\"numero\": \"-%1\",").arg(numero(cancelado))))
        << cancelamento.toStdString();
    EXPECT_TRUE(cancelamento.contains(U("\"cancelacion\": true,"))) << cancelamento.toStdString();
    EXPECT_EQ(Tela->MemoJSon, cancelamento);
}

TEST_F(FechamentoTest, ReceivablesAndTheirGuards) {
    // Two instalments of the form.
    Exec(U("update forma_pagto set gerar_conta = 'S', quant_pagtos = 2 where id = 1"));
    const double estoque = Estoque();
    Zelimo(10);
    int id = IDZelimo();
    Fecha({{'1', "50,00"}});
    DocumentoImpresso();
    EXPECT_EQ(Confirmada(id), U("S"));
    EXPECT_EQ(Conta(U("contas"), QStringLiteral("idzelimo = %1 and valor_conta = 25").arg(id)), 2);

    // Zero instalments: refused before anything, nothing booked.
    Exec(U("update forma_pagto set quant_pagtos = 0 where id = 1"));
    Zelimo(10);
    id = IDZelimo();
    Fecha({{'1', "50,00"}}, [this] {
        Dialogs.ExpectBox(
            U("A forma de pagamento do zelimo não tem parcelas definidas. Verifique o cadastro da "
              "forma de pagamento!"));
    });
    EXPECT_EQ(Confirmada(id), U("N"));
    EXPECT_EQ(Conta(U("contas"), QStringLiteral("idzelimo = %1").arg(id)), 0);
    EXPECT_EQ(Estoque(), estoque - 10);

    // A payment form missing from the table: confirmed, no receivables and no cash movement.
    Exec(QStringLiteral("update zelimo set id_formapag = 99 where id = %1").arg(id));
    Dm->Dados_Zelimo(id, 0);
    Fecha({{'1', "50,00"}});
    DocumentoImpresso();
    EXPECT_EQ(Confirmada(id), U("S"));
    EXPECT_EQ(Conta(U("contas"), QStringLiteral("idzelimo = %1").arg(id)), 0);
    EXPECT_EQ(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(id)), 0);
    EXPECT_EQ(Estoque(), estoque - 20);
}

// A save the database refuses anywhere in the booking (the cash movement; a product of the stock walk, the
// booking's last part) undoes the whole booking, and the operator is told once, by the closing, with the
// refusal's text: no box of the save routine while the booking holds its rows.
TEST_F(FechamentoTest, ABookingThatFailsLeavesNothing) {
    ReservaRecusada("caixa_mov", "before insert");
}

TEST_F(FechamentoTest, AProductTheStockWalkCannotSaveUndoesTheBooking) {
    ReservaRecusada("produtos", "before update");
}

// The payment's commit fails after its saves went through (a server that went away at the commit looks the
// same): the dataset's copy of the zelimo looks saved with totals the database never got. The cashier pays
// again on the same screen, or leaves it and closes again; either way the booking books what the zelimo
// stores, and its header, its cash movement, its items and its payments agree to the cent.
TEST_F(FechamentoTest, AClosingAfterAPaymentWhoseCommitFailedBooksWhatIsStored) {
    const struct {
        const char *caso;
        bool desconto;  // 2,39 off on the closing screen before the payment
        bool mesmaTela; // paid again on the same screen; else the screen left and the closing run again
        qint64 total;   // cents: the zelimo's total, its cash movement
    } casos[] = {
        {"same screen", false, true, 5000},
        {"closed again", false, false, 5000},
        {"discount, same screen", true, true, 4761},
        {"discount, closed again", true, false, 4761},
    };
    Exec(U("create exception e_teste 'gravacao recusada'"));
    Exec(U("create sequence g_commit_recusado"));
    // The first commit of a transaction that wrote a payment, after the sequence is reset, is refused.
    Exec(
        U("create trigger t_marca_pagamento for zelimo_formapag after insert as declare r integer; begin r = "
          "rdb$set_context('USER_TRANSACTION', 'PAGAMENTO', '1'); end"));
    Exec(
        U("create trigger t_commit_recusado on transaction commit as begin if (rdb$get_context("
          "'USER_TRANSACTION', 'PAGAMENTO') = '1') then if (gen_id(g_commit_recusado, 1) = 1) then exception "
          "e_teste; end"));
    const auto centavos = [this](const QString &sql) { return qRound64(Valor(sql).toDouble() * 100); };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        Zelimo(10); // 50,00
        const int id = IDZelimo();
        Exec(U("alter sequence g_commit_recusado restart with 0"));
        const auto paga = [this, &c](TFrmFecharCupom &f, bool recusado) {
            f.Timer1->stop();
            f.FormShow();
            if (c.desconto) DescontoLiberado(f);
            if (recusado) Dialogs.ExpectBox(U("gravacao recusada")).Containing();
            for (int vez = 0; vez < (recusado && c.mesmaTela ? 2 : 1); ++vez) {
                f.DbRecebido->setText(U("50,00"));
                f.ActDinheiro->trigger();
            }
            return f.sOK ? int(mrOk) : int(mrCancel);
        };
        Dialogs.ExpectForm<TFrmFecharCupom>([&](TFrmFecharCupom &f) { return paga(f, true); });
        Tela->ActFechamentoNFCe->trigger();
        if (!c.mesmaTela) {
            EXPECT_EQ(Confirmada(id), U("N"));
            Dialogs.ExpectForm<TFrmFecharCupom>([&](TFrmFecharCupom &f) { return paga(f, false); });
            Tela->ActFechamentoNFCe->trigger();
        }
        DocumentoImpresso();
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Confirmada(id), U("S"));
        const QString zelimo = QStringLiteral(" from zelimo where id = %1").arg(id);
        const QString deste = QStringLiteral(" where idzelimo = %1").arg(id);
        EXPECT_EQ(centavos(U("select valor_total") + zelimo), c.total);
        EXPECT_EQ(centavos(U("select valor") + zelimo), 5000);
        EXPECT_EQ(centavos(U("select desconto") + zelimo), 5000 - c.total);
        EXPECT_EQ(centavos(U("select valor_troco") + zelimo), 5000 - c.total);
        EXPECT_EQ(centavos(U("select sum(valor_total) from zelimo_itens") + deste), 5000);
        EXPECT_EQ(Conta(U("caixa_mov"), deste.mid(7)), 1);
        EXPECT_EQ(centavos(U("select sum(valor) from caixa_mov") + deste), c.total);
        EXPECT_EQ(Conta(U("zelimo_formapag"), deste.mid(7)), 1);
        EXPECT_EQ(centavos(U("select sum(valor - troco) from zelimo_formapag") + deste), c.total);
        EXPECT_EQ(IDZelimo(), 0);
    }
}

// A closing tried again on a zelimo the database holds booked (its first booking committed, but the answer
// never reached the till): the booking finds it in the stored row, whatever the screen's copy says, and moves
// nothing twice; the road goes on as for a booked sale, logged once.
TEST_F(FechamentoTest, AZelimoBookedAlreadyIsNotBookedTwice) {
    const double estoque = Estoque();
    Zelimo(10);
    const int id = IDZelimo();
    Fecha({{'1', "50,00"}});
    DocumentoImpresso();
    ASSERT_EQ(Confirmada(id), U("S"));
    const auto movimentos = [this, id] {
        return QStringList{QString::number(Conta(U("movimento_est"), U("1 = 1"))),
                           QString::number(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(id))),
                           QString::number(Conta(U("contas"), QStringLiteral("idzelimo = %1").arg(id))),
                           QString::number(Estoque())};
    };
    const QStringList uma = movimentos();
    EXPECT_EQ(uma, (QStringList{U("1"), U("1"), U("0"), QString::number(estoque - 10)}));

    // The booking called again with the screen's copy still open.
    Dm->Dados_Zelimo(id, 0);
    Dm->CdsZelimos->Edit();
    Dm->CdsZelimos->FieldByName(U("CONFIRMADA"))->SetAsString(U("N"));
    EXPECT_FALSE(TFrmEmiZelimo::BaixaVenda(*Dm));
    EXPECT_EQ(movimentos(), uma);
    EXPECT_FALSE(Dm->CdsZelimos->IsEditing());
    EXPECT_EQ(Dm->CdsZelimos->FieldByName(U("CONFIRMADA"))->AsString(), U("S"));

    // The closing road on it: paid again on the screen, booked once, the screen free for the next sale.
    Dm->Dados_ZelimoItens(id);
    Fecha({{'1', "50,00"}});
    DocumentoImpresso();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(movimentos(), uma);
    EXPECT_EQ(
        Conta(U("log_operacao"),
              QStringLiteral("id_zelimo = %1 and registro_log starting with 'Fechado o registro'").arg(id)),
        1);
    EXPECT_EQ(IDZelimo(), 0);
    EXPECT_EQ(Tela->PnInforma->text(), U("Caixa Livre"));
}

// ---- Pickup numbers ---------------------------------------------------------------------------------------

TEST_F(FechamentoTest, PickupNumbersRestartAfter998WithoutRepeating) {
    Dm->sTipoImpressao = 1;
    Dm->sZelSeqSegundaVia = U("T");
    Exec(U("alter sequence zelimo_senha_id restart with 997"));
    QList<int> senhas;
    for (int k = 0; k < 3; ++k) {
        Zelimo(2);
        const int id = IDZelimo();
        Fecha({{'1', "10,00"}});
        const QString cozinha = DocumentoImpresso();
        EXPECT_TRUE(cozinha.contains(U("NUMERO DA SENHA:"))) << cozinha.toStdString();
        const QString doc = DocumentoImpresso();
        EXPECT_TRUE(doc.contains(U("DEMONSTRATIVO DE ZELIMO"))) << doc.toStdString();
        EXPECT_TRUE(doc.contains(U("TOTAL: 10,00"))) << doc.toStdString();
        senhas << Valor(QStringLiteral("select senha from senha where idzelimo = %1").arg(id)).toInt();
        EXPECT_TRUE(doc.contains(QStringLiteral("Senha: %1").arg(senhas.last()))) << doc.toStdString();
    }
    EXPECT_EQ(senhas, (QList<int>{998, 1, 2}));
}

TEST_F(FechamentoTest, SummaryLayoutWithoutNumber) {
    Dm->sTipoImpressao = 2;
    Zelimo(4);
    Fecha({{'1', "20,00"}});
    const QString doc = DocumentoImpresso();
    for (const char *t : {"Sem Valor Fiscal", "Documento Auxiliar de Venda", "Zelimo / Orçamento",
                          "7896054409988 - PRODUTO 1", "Total: 20,00", "Dinheiro 20,00"})
        EXPECT_TRUE(doc.contains(U(t))) << t << "\n" << doc.toStdString();
}

// A discount given on the closing screen: the document's totals are the zelimo's, over the payments that
// settled it, in each layout; without one they stay the items' sums.
TEST_F(FechamentoTest, TheDocumentTotalsAreWhatWasCharged) {
    const struct {
        int layout;
        const char *total;
        const char *semDesconto;
    } layouts[] = {
        // No sum of unit prices under UNIT.
        {0, "Totais zelimo: 2,39 47,61", "Totais zelimo: 0,00 50,00"},
        {1, "TOTAL: 47,61", "TOTAL: 50,00"},
        {2, "Total: 47,61", "Total: 50,00"},
    };
    for (const auto &l : layouts) {
        Dm->sTipoImpressao = l.layout;
        Zelimo(10); // 50,00
        Dialogs.ExpectForm<TFrmFecharCupom>([this](TFrmFecharCupom &f) {
            f.Timer1->stop();
            f.FormShow();
            DescontoLiberado(f);
            f.DbRecebido->setText(U("50,00"));
            f.ActDinheiro->trigger();
            return f.sOK ? int(mrOk) : int(mrCancel);
        });
        Tela->ActFechamentoNFCe->trigger();
        QString doc = DocumentoImpresso();
        EXPECT_TRUE(doc.contains(U(l.total))) << l.layout << "\n" << doc.toStdString();
        // The pickup-number layout lists no payments, only the change.
        EXPECT_TRUE(doc.contains(U(l.layout == 1 ? "TROCO: 2,39" : "Dinheiro 50,00"))) << doc.toStdString();

        Zelimo(10);
        Fecha({{'1', "50,00"}});
        doc = DocumentoImpresso();
        EXPECT_TRUE(doc.contains(U(l.semDesconto))) << l.layout << "\n" << doc.toStdString();
    }
}

// ---- Reprint and cancelling -------------------------------------------------------------------------------

TEST_F(FechamentoTest, ReprintOfAClosedZelimo) {
    Zelimo(10);
    const int id = IDZelimo();
    Fecha({{'1', "50,00"}});
    DocumentoImpresso();
    Dialogs.ExpectForm<TFrmImpZelimo>([id](TFrmImpZelimo &f) {
        f.sIDZelimo = id;
        return int(mrOk);
    });
    Tela->MnuReimprimir->trigger();
    const QString doc = DocumentoImpresso();
    EXPECT_TRUE(doc.contains(U("VALOR TROCO 0,00"))) << doc.toStdString();
    EXPECT_EQ(Conta(U("log_operacao"),
                    QStringLiteral("id_zelimo = %1 and registro_log starting with 'Reimpressão do "
                                   "registro numero: '")
                        .arg(id)),
              1);
    EXPECT_EQ(IDZelimo(), 0);
    // With a zelimo open the reprint refuses.
    Zelimo(1);
    Dialogs.ExpectBox(U("Existe um registro em aberto. Resolva antes de prosseguir!"));
    Tela->MnuReimprimir->trigger();
}

TEST_F(FechamentoTest, CancellingRoads) {
    const auto autoriza = [this] {
        Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &f) {
            f.sOk = true;
            f.sIDUsuario = 5;
            return int(mrOk);
        });
    };
    // The open zelimo.
    Zelimo(2);
    const int aberto = IDZelimo();
    autoriza();
    Tela->ActCancelarNFCe->trigger();
    EXPECT_EQ(Valor(QStringLiteral("select cancelado || idusuariocanc from zelimo where id = %1").arg(aberto))
                  .toString(),
              U("S5"));
    EXPECT_EQ(Conta(U("log_operacao"),
                    QStringLiteral("id_zelimo = %1 and registro_log starting with 'Cancelamento antes "
                                   "de fechar o registro numero: '")
                        .arg(aberto)),
              1);
    EXPECT_EQ(IDZelimo(), 0);
    EXPECT_EQ(Tela->PnInforma->text(), U("Caixa Livre"));

    // An issued one, picked from the list; its stock goes back.
    const double estoque = Estoque();
    Zelimo(10);
    const int emitido = IDZelimo();
    Fecha({{'1', "50,00"}});
    DocumentoImpresso();
    autoriza();
    Dialogs.ExpectForm<TFrmNFCeEmitida>([emitido](TFrmNFCeEmitida &f) {
        EXPECT_EQ(f.CdsNFCe->RecordCount(), 1);
        f.Seleciona();
        EXPECT_EQ(f.sIDZelimo, emitido);
        return int(mrNone);
    });
    Tela->ActCancelarNFCe->trigger();
    EXPECT_EQ(Valor(QStringLiteral("select cancelado from zelimo where id = %1").arg(emitido)).toString(),
              U("S"));
    EXPECT_EQ(Conta(U("log_operacao"),
                    QStringLiteral(
                        "id_zelimo = %1 and registro_log starting with 'Cancelamento do registro numero: '")
                        .arg(emitido)),
              1);
    EXPECT_EQ(Estoque(), estoque);
    // Now cancelled: the list refuses it.
    autoriza();
    Dialogs.ExpectForm<TFrmNFCeEmitida>([](TFrmNFCeEmitida &f) {
        f.Seleciona();
        EXPECT_EQ(f.sIDZelimo, 0);
        return int(mrCancel);
    });
    Dialogs.ExpectBox(U("A NFCe selecionada já esta cancelada!"));
    Tela->ActCancelarNFCe->trigger();

    // Not authorised: nothing.
    Zelimo(1);
    Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &f) {
        f.sOk = false;
        return int(mrCancel);
    });
    Tela->ActCancelarNFCe->trigger();
    EXPECT_GT(IDZelimo(), 0);
    // Cancelling before the invoice is sent is refused where the terminal says so.
    Dm->PAFECF->gCancNFCeEmitida = true;
    autoriza();
    Dialogs.ExpectBox(U("Não é permitido cancelar NFC-e antes do envio!"));
    Tela->ActCancelarNFCe->trigger();
    EXPECT_GT(IDZelimo(), 0);
}

TEST_F(FechamentoTest, CancelLastZelimo) {
    // Without a fiscal printer no zelimo has a receipt number: there is no last one to cancel.
    Zelimo(10);
    Fecha({{'1', "50,00"}});
    DocumentoImpresso();
    Dialogs.ExpectBox(U("Não há zelimo para cancelar!"));
    Guard([this] { Tela->CancelaUltimoZelimo(true, 0); });
    EXPECT_EQ(Conta(U("zelimo"), U("cancelado = 'S'")), 0);

    // The zelimo on the screen, booked (confirmed into the session, its stock taken out and marked so):
    // stock back, cancelled.
    const double estoque = Estoque();
    Zelimo(4);
    const int id = IDZelimo();
    Exec(QStringLiteral(
             "update zelimo set confirmada = 'S', id_caixa = 7, estoque_baixado = 'S' where id = %1")
             .arg(id));
    Dm->Dados_ZelimoItens(id);
    ASSERT_TRUE(Dm->Movimenta_Estoque(0, Dm->CdsZelimoItens));
    ASSERT_EQ(Estoque(), estoque - 4);
    Dm->Dados_Zelimo(id, 0);
    Dialogs.ExpectBox(U("Confirma o Cancelamento do Cupom Fiscal?"), mrYes);
    Tela->CancelaUltimoZelimo(false, 3);
    EXPECT_EQ(Valor(QStringLiteral("select cancelado || idusuariocanc from zelimo where id = %1").arg(id))
                  .toString(),
              U("S3"));
    EXPECT_EQ(Estoque(), estoque);
    EXPECT_EQ(IDZelimo(), 0);
}

// A cancel refused at its mark or in the stock walk (its last step): nothing of it stays, the zelimo as it
// was, its stock out and its receivables open, and the operator is told why.
TEST_F(FechamentoTest, ALastZelimoCancelThatFailsLeavesTheStockAsItWas) {
    Exec(U("update forma_pagto set gerar_conta = 'S', quant_pagtos = 2 where id = 1"));
    Exec(U("create exception e_teste 'cancelamento recusado'"));
    const struct {
        const char *caso;
        const char *gatilho;
    } casos[] = {
        {"the mark", "create trigger t_teste for zelimo before update as begin if (new.cancelado = 'S') then "
                     "exception e_teste; end"},
        {"the stock walk",
         "create trigger t_teste for produtos before update as begin exception e_teste; end"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        Zelimo(4);
        const int id = IDZelimo();
        Fecha({{'1', "20,00"}});
        DocumentoImpresso();
        ASSERT_EQ(Confirmada(id), U("S"));
        const double estoque = Estoque();
        const int movimentos = Conta(U("movimento_est"), U("1 = 1"));
        ASSERT_EQ(Conta(U("contas"), QStringLiteral("idzelimo = %1 and status = 0").arg(id)), 2);
        Exec(QString::fromLatin1(c.gatilho));
        Dm->Dados_Zelimo(id, 0);
        Dialogs.ExpectBox(U("Falha ao cancelar o zelimo. Nada foi gravado: ")).Containing().WithIcon(mtError);
        Guard([this] { Tela->CancelaUltimoZelimo(true, 3); });
        Dialogs.VerifyAllShown();
        EXPECT_TRUE(Dialogs.Texts().last().contains(U("cancelamento recusado")))
            << Dialogs.Texts().last().toStdString();
        EXPECT_EQ(
            Valor(QStringLiteral("select cancelado || coalesce(idusuariocanc, 0) from zelimo where id = %1")
                      .arg(id))
                .toString(),
            U("N0"));
        EXPECT_EQ(Estoque(), estoque);
        EXPECT_EQ(Conta(U("movimento_est"), U("1 = 1")), movimentos);
        EXPECT_EQ(Conta(U("contas"), QStringLiteral("idzelimo = %1 and status = 0").arg(id)), 2);
        EXPECT_EQ(IDZelimo(), 0);
        Exec(U("drop trigger t_teste"));
    }
}

// ---- A till on a Firebird server that goes away in the middle of a closing --------------------------------

class FechamentoServidorTest : public FechamentoTest {
protected:
    void SetUp() override {
        FechamentoTest::SetUp();
        if (HasFatalFailure()) return;
        Servidor = FbServer::Shared();
        ASSERT_NE(Servidor, nullptr);
        Arquivo = ServeBancoNoServidor(*Servidor, QStringLiteral("fechamento"));
        Conexao.ConnectTimeout = 5;
        ASSERT_NO_THROW(Conexao.Open());
    }
    void TearDown() override {
        FechamentoTest::TearDown();
        QFile::remove(Arquivo);
    }

    // A zelimo paid on the closing screen whose server stops right after the payment is saved: the closing
    // cannot tell whether it was booked, and says so. The server is back when it returns.
    int Interrompido() {
        Zelimo(10);
        const int id = IDZelimo();
        EsperaFechamento({{'1', "50,00"}}, [this] { Servidor->Para(); });
        // In the server's words: gone in the middle of the booking, or refusing it when it was already down.
        QString servidor;
        EhBancoServidor(Conexao.Database, &servidor);
        Dialogs.ExpectBox(U("Falha ao fechar o zelimo. Não foi possível confirmar se ele foi gravado: "))
            .Containing()
            .WithIcon(mtError);
        Tela->ActFechamentoNFCe->trigger();
        Dialogs.VerifyAllShown();
        const QString falha = Dialogs.Texts().value(Dialogs.Texts().size() - 1).section(U("gravado: "), 1);
        EXPECT_TRUE(falha == EConexaoPerdida::Texto() || falha == MensagemServidorRecusou(servidor))
            << falha.toStdString();
        // While it is unknown the screen starts no other zelimo; the stopped server refuses to attach again,
        // and is told out of reach.
        Dialogs.ExpectBox(MensagemServidorRecusou(servidor)).Containing();
        Tela->ActIncluirNFCe->trigger();
        Dialogs.VerifyAllShown();
        EXPECT_TRUE(Servidor->Retoma());
        return id;
    }
    int Movimentos(int id) { return Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(id)); }
    // Booked once: one cash movement, the zelimo's ten units taken from stock once.
    void BaixadoUmaVez(int id, double estoque) {
        EXPECT_EQ(Confirmada(id), U("S"));
        EXPECT_EQ(Movimentos(id), 1);
        EXPECT_EQ(Conta(U("movimento_est"), U("1 = 1")), 1);
        EXPECT_EQ(Estoque(), estoque - 10);
    }
    // Back on the screen unbooked: closed in cash once, and the screen free again.
    void FechaUmaVez(int id, double estoque) {
        Fecha({{'1', "50,00"}});
        DocumentoImpresso();
        Dialogs.VerifyAllShown();
        BaixadoUmaVez(id, estoque);
        EXPECT_EQ(IDZelimo(), 0);
    }

    // Another attachment holding the rows `atualizacao` writes, so a statement or commit that writes them
    // waits; Ok once it holds them.
    struct TTrava {
        TTrava(FbServer *servidor, const QString &arquivo, const QString &atualizacao) {
            Db = QSqlDatabase::addDatabase(U("QIBASE"), U("trava"));
            Db.setDatabaseName(servidor->Database(arquivo));
            Db.setUserName(U("SYSDBA"));
            Db.setPassword(FbServer::Senha());
            const bool aberta = Db.open();
            EXPECT_TRUE(aberta);
            const bool transacao = Db.transaction();
            EXPECT_TRUE(transacao);
            const bool atualizada = QSqlQuery(Db).exec(atualizacao);
            EXPECT_TRUE(atualizada);
            Ok = aberta && transacao && atualizada;
        }
        ~TTrava() {
            Db.rollback();
            Db.close();
            Db = QSqlDatabase();
            QSqlDatabase::removeDatabase(U("trava"));
        }
        TTrava(const TTrava &) = delete;
        TTrava &operator=(const TTrava &) = delete;
        QSqlDatabase Db;
        bool Ok = false;
    };

    FbServer *Servidor = nullptr;
    QString Arquivo;
};

TEST_F(FechamentoServidorTest, AnUnknownClosingIsReadAgainOnceTheServerIsBackAndClosedOnce) {
    const double estoque = Estoque();
    const int id = Interrompido();
    EXPECT_EQ(Confirmada(id), U("N"));
    // Not booked: back on the screen with its items, closed once.
    FechaUmaVez(id, estoque);
}

TEST_F(FechamentoServidorTest, AZelimoTheLostCommitBookedIsToldBookedAndTheScreenGoesOn) {
    const int id = Interrompido();
    // As when the commit went through and only its answer was lost: the zelimo in its session.
    Exec(QStringLiteral("update zelimo set confirmada = 'S', id_caixa = 7 where id = %1").arg(id));
    const QString numero =
        Valor(QStringLiteral("select zelimo_num from zelimo where id = %1").arg(id)).toString();
    Dialogs.ExpectBox(QStringLiteral("O zelimo %1 foi gravado.").arg(numero));
    Zelimo(2);
    Dialogs.VerifyAllShown();
    EXPECT_NE(IDZelimo(), id);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from zelimo_itens where idzelimo = %1").arg(IDZelimo()))
                  .toInt(),
              1);
    EXPECT_EQ(Movimentos(id), 0);
}

// The server goes away while an item entry waits inside its transaction (on a row another attachment holds):
// the entry fails in the connection's words and the till goes on; its undoing cannot read the zelimo again,
// and the screen reads it before its next entry, once the server is back.
TEST_F(FechamentoServidorTest, AnEntryWhoseServerGoesAwayLeavesTheZelimoToBeReadAgain) {
    Zelimo(2);
    const int id = IDZelimo();
    Exec(
        U("create trigger t_espera for zelimo_itens before insert as begin update dados_tecnicos set empresa "
          "= empresa; end"));
    {
        TTrava trava(Servidor, Arquivo, U("update dados_tecnicos set empresa = empresa"));
        ASSERT_TRUE(trava.Ok);
        std::thread parada([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            Servidor->Para();
        });
        QString vista;
        Dialogs.ExpectForm<TFrmMensageemProd>([&vista](TFrmMensageemProd &f) {
            vista = f.PnMensagem->text();
            return int(mrOk);
        });
        Digita(U("7896054409988"));
        Tela->TimerItensTimer();
        parada.join();
        // Told once, in the connection's words.
        EXPECT_EQ(vista, U("O servidor do banco de dados não respondeu. Tente novamente."));
    }
    Dialogs.VerifyAllShown();
    ASSERT_TRUE(Servidor->Retoma());
    Exec(U("drop trigger t_espera"));
    Digita(U("7896054409988"));
    Tela->TimerItensTimer();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(IDZelimo(), id);
    EXPECT_EQ(ItensGravados(), (QStringList{U("1:2,000"), U("1:1,000")}));
}

// ---- A till whose Firebird server is held still (hung)
// ------------------------------------------------------

// The server held still while a step waits on it: the step is given up at the connection's bound (short
// here) plus the server asked and the cancel, in our words naming the step, and the rest of the step does not
// wait for it again; once the server answers the till goes on, and the zelimo is whole.
class FechamentoServidorParadoTest : public FechamentoServidorTest {
protected:
    static constexpr int cRespostaMs = 2000;
    // What the whole step may take beyond the bound, as the cashier is promised.
    static constexpr qint64 cAlemDoLimiteMs = 5000;
    // The cashier reads the message before the next step: the server found silent is asked again only then.
    static void ProximoPasso() {
        std::this_thread::sleep_for(std::chrono::milliseconds(cSilencioServidorMs));
    }

    void SetUp() override {
        FechamentoServidorTest::SetUp();
        if (HasFatalFailure()) return;
        Conexao.Close();
        Conexao.ResponseTimeout = cRespostaMs;
        Conexao.ConnectTimeout = 2;
        ASSERT_NO_THROW(Conexao.Open());
    }
    void TearDown() override {
        Servidor->Continua();
        FechamentoServidorTest::TearDown();
    }
    static QString SemResposta() { return U("O servidor do banco de dados não respondeu em 2 segundos e "); }
    // The step run with the server held still from the start, or from `depoisMs` on (a step waiting on a
    // row another attachment holds): it returns within the bound plus a few seconds.
    void Parado(const std::function<void()> &passo, int depoisMs) {
        QElapsedTimer relogio;
        relogio.start();
        std::thread parada;
        if (depoisMs < 0)
            Servidor->Suspende();
        else
            parada = std::thread([this, depoisMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(depoisMs));
                Servidor->Suspende();
            });
        passo();
        if (parada.joinable()) parada.join();
        EXPECT_LT(relogio.elapsed(), std::max(depoisMs, 0) + cRespostaMs + cAlemDoLimiteMs);
        Servidor->Continua();
        ProximoPasso();
    }
};

TEST_F(FechamentoServidorParadoTest, AnItemEntryIsGivenUpAtTheBoundAndTheNextEntryBooksOnTheSameZelimo) {
    Zelimo(2);
    const int id = IDZelimo();
    QString vista;
    Parado(
        [&] {
            Dialogs.ExpectForm<TFrmMensageemProd>([&vista](TFrmMensageemProd &f) {
                vista = f.PnMensagem->text();
                return int(mrOk);
            });
            Digita(U("7896054409988"));
            Tela->TimerItensTimer();
        },
        -1);
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(vista.startsWith(SemResposta())) << vista.toStdString();
    Digita(U("7896054409988"));
    Tela->TimerItensTimer();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(IDZelimo(), id);
    EXPECT_EQ(ItensGravados(), (QStringList{U("1:2,000"), U("1:1,000")}));
}

TEST_F(FechamentoServidorParadoTest, AClosingIsGivenUpAtTheBoundReadAgainOnceTheServerAnswersAndClosedOnce) {
    const double estoque = Estoque();
    Zelimo(10);
    const int id = IDZelimo();
    // Held still once the payment is typed: the closing's reads and its booking wait on the server.
    EsperaFechamento({{'1', "50,00"}}, [this] { Servidor->Suspende(); });
    Dialogs
        .ExpectBox(U("Falha ao fechar o zelimo. Não foi possível confirmar se ele foi gravado: ") +
                   SemResposta())
        .Containing();
    QElapsedTimer relogio;
    relogio.start();
    Tela->ActFechamentoNFCe->trigger();
    EXPECT_LT(relogio.elapsed(), cRespostaMs + cAlemDoLimiteMs);
    Servidor->Continua();
    ProximoPasso();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Confirmada(id), U("N"));
    FechaUmaVez(id, estoque);
}

TEST_F(FechamentoServidorParadoTest, AClosingWhoseCommitGoesUnansweredIsReadAgainBeforeAnythingIsRepeated) {
    const double estoque = Estoque();
    Zelimo(10);
    const int id = IDZelimo();
    // The booking's commit waits on a row another attachment holds, and the server is held still meanwhile.
    Exec(U("create table t_confirmacao (id integer)"));
    Exec(U("insert into t_confirmacao values (1)"));
    Exec(QStringLiteral(
             "create trigger t_confirma on transaction commit as begin if (exists(select 1 from "
             "zelimo where id = %1 and id_caixa is not null) and exists(select 1 from "
             "mon$transactions where mon$transaction_id = current_transaction and mon$read_only = 0)) "
             "then update t_confirmacao set id = id; end")
             .arg(id));
    {
        TTrava trava(Servidor, Arquivo, U("update t_confirmacao set id = id"));
        EsperaFechamento({{'1', "50,00"}});
        Parado(
            [this] {
                Dialogs
                    .ExpectBox(
                        U("Falha ao fechar o zelimo. Não foi possível confirmar se ele foi gravado: ") +
                        SemResposta() + U("a confirmação da gravação não foi concluída."))
                    .Containing();
                Tela->ActFechamentoNFCe->trigger();
            },
            4000);
        Dialogs.VerifyAllShown();
        DocumentoImpresso();
    }
    // Whatever the server made of the commit it took, the zelimo is read before it is closed again: booked
    // once, or back on the screen and closed once.
    const QString numero =
        Valor(QStringLiteral("select zelimo_num from zelimo where id = %1").arg(id)).toString();
    if (Valor(QStringLiteral("select count(*) from zelimo where id = %1 and id_caixa is not null").arg(id))
            .toInt() == 1) {
        Dialogs.ExpectBox(QStringLiteral("O zelimo %1 foi gravado.").arg(numero));
        Tela->ActIncluirNFCe->trigger();
    } else {
        Fecha({{'1', "50,00"}});
        DocumentoImpresso();
    }
    Dialogs.VerifyAllShown();
    BaixadoUmaVez(id, estoque);
}

// ---- A till database whose disk cannot take its writes ----------------------------------------------------

namespace {

// The engine's online validation of a database file, run by its service manager in this process's engine
// (beside the till's attachments): the lines of its report, empty when it could not run.
QString Validacao(const QString &arquivo) {
    ISC_STATUS_ARRAY status;
    isc_svc_handle servico = 0;
    const QByteArray usuario = QByteArrayLiteral("SYSDBA");
    QByteArray spb;
    spb += char(isc_spb_version);
    spb += char(isc_spb_current_version);
    spb += char(isc_spb_user_name);
    spb += char(usuario.size());
    spb += usuario;
    char nome[] = "service_mgr";
    if (isc_service_attach(status, 0, nome, &servico, static_cast<unsigned short>(spb.size()), spb.data()))
        return {};
    const QByteArray caminho = QFile::encodeName(arquivo);
    QByteArray pedido;
    pedido += char(isc_action_svc_validate);
    pedido += char(isc_spb_dbname);
    pedido += char(caminho.size() & 0xff);
    pedido += char(caminho.size() >> 8);
    pedido += caminho;
    QString relatorio;
    if (!isc_service_start(status, &servico, nullptr, static_cast<unsigned short>(pedido.size()),
                           pedido.data())) {
        char item = isc_info_svc_line;
        char resposta[8192];
        for (;;) {
            if (isc_service_query(status, &servico, nullptr, 0, nullptr, 1, &item, sizeof resposta,
                                  resposta) ||
                resposta[0] != isc_info_svc_line)
                break;
            const auto tamanho = static_cast<int>(isc_vax_integer(resposta + 1, 2));
            if (tamanho == 0) break;
            relatorio += QString::fromLocal8Bit(resposta + 3, tamanho) + QLatin1Char('\n');
        }
    }
    isc_service_detach(status, &servico);
    return relatorio;
}

} // namespace

// The till database on a small filesystem of its own (a tmpfs, where the system lets the test mount one), or
// under a file-size limit of the test process (SIGXFSZ ignored, so a write past it fails instead): grown to
// the end of what it may take, the sale goes on from there and is told why a step failed, in our words.
class FechamentoDiscoTest : public FechamentoTest {
protected:
    enum TLimite { lmDiscoCheio, lmTamanhoMaximo };

    void TearDown() override {
        Solta();
        FechamentoTest::TearDown();
        if (FMontado) umount2(QFile::encodeName(Disco()).constData(), MNT_DETACH);
    }
    QString Disco() const { return Pasta.path() + QStringLiteral("/disco"); }
    qint64 Tamanho() const { return QFileInfo(Conexao.Database).size(); }

    // The database where its writes may not go past its size now (or a little more); false when the system
    // does not let the test mount a filesystem. The size limit is the database's own size, well above every
    // other file the case writes (its logs, the printed documents).
    bool Limita(TLimite limite) {
        if (limite == lmTamanhoMaximo) {
            FSinal = std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &FAntes);
            rlimit r = FAntes;
            r.rlim_cur = rlim_t(Tamanho());
            FLimitado = setrlimit(RLIMIT_FSIZE, &r) == 0;
            EXPECT_TRUE(FLimitado);
            return FLimitado;
        }
        QDir().mkpath(Disco());
        const QByteArray opcoes = "size=" + QByteArray::number(Tamanho() + 256 * 1024);
        if (mount("tmpfs", QFile::encodeName(Disco()).constData(), "tmpfs", 0, opcoes.constData()) != 0)
            return false;
        FMontado = true;
        const QString arquivo = Disco() + QStringLiteral("/DADOS.FDB");
        Conexao.Close();
        EXPECT_TRUE(QFile::copy(Conexao.Database, arquivo));
        Conexao.Database = arquivo;
        EXPECT_NO_THROW(Conexao.Open());
        return true;
    }
    // The limit gone: the disk made larger, the size limit put back.
    void Solta() {
        if (FLimitado) {
            setrlimit(RLIMIT_FSIZE, &FAntes);
            std::signal(SIGXFSZ, FSinal);
        }
        FLimitado = false;
        if (FMontado)
            mount("tmpfs", QFile::encodeName(Disco()).constData(), "tmpfs", MS_REMOUNT, "size=256m");
    }
    // The free pages of the file taken: rows of text the engine cannot pack written one by one until the
    // database can take no more (told in our words). What is left is the room in the pages the tables hold.
    void Esgota(const QString &mensagem) {
        Exec(U("create table enche (id integer, texto varchar(3000))"));
        for (int i = 0; i < 5000; ++i) {
            try {
                Conexao.ExecuteDirect(
                    QStringLiteral("insert into enche values (%1, (select list(u, '') from (select "
                                   "uuid_to_char(gen_uuid()) u from rdb$types rows 80)))")
                        .arg(i));
            } catch (const EDatabaseError &e) {
                EXPECT_EQ(e.Message(), mensagem);
                return;
            }
        }
        ADD_FAILURE() << "the database never filled its disk";
    }
    // The zelimo's items booked: "<lines>:<quantity>:<total>".
    QString ItensDoZelimo(int id) {
        return Valor(
                   QStringLiteral("select count(*) || ':' || sum(quantidade) || ':' || sum(valor_total) from "
                                  "zelimo_itens where idzelimo = %1")
                       .arg(id))
            .toString();
    }
    void VendeSemEspaco(TLimite limite, const QString &mensagem);

    bool FMontado = false;
    bool FLimitado = false;
    rlimit FAntes{};
    void (*FSinal)(int) = SIG_DFL;
};

void FechamentoDiscoTest::VendeSemEspaco(TLimite limite, const QString &mensagem) {
    const double estoque = Estoque();
    // A sale booked before the disk filled.
    Zelimo(2);
    const int vendido = IDZelimo();
    Fecha({{'1', "10,00"}});
    DocumentoImpresso();
    Dialogs.VerifyAllShown();
    const QString vendidoItens = ItensDoZelimo(vendido);
    if (!Limita(limite)) GTEST_SKIP() << "no filesystem of its own can be mounted here";
    Esgota(mensagem);

    // Items entered one by one while their pages have room, until an entry needs a page the disk has not:
    // that step says why in our words, once (any other box fails the case), and the zelimo stays with the
    // items entered before it.
    QString visto;
    Dialogs.ExpectForm<TFrmMensageemProd>([&visto](TFrmMensageemProd &f) {
        visto = f.PnMensagem->text();
        return int(mrOk);
    });
    int entradas = 0;
    for (; entradas < 2000 && Dialogs.Pending() > 0; ++entradas) {
        Digita(U("7896054409988"));
        Tela->TimerItensTimer();
    }
    Dialogs.VerifyAllShown();
    EXPECT_EQ(visto, mensagem);
    const int id = IDZelimo();
    ASSERT_GT(id, 0);
    EXPECT_EQ(ItensGravados().size(), entradas - 1);

    // Its closing rewrites every item (the discounts spread on them): the booking finds no room either, says
    // so once, and books nothing. The document prints before the booking.
    Fecha({{'1', qPrintable(FormatFloat(U("0.00"), TotalZelimo(id)))}},
          [&] { Dialogs.ExpectBox(U("Falha ao fechar o zelimo. Nada foi gravado: ") + mensagem); });
    DocumentoImpresso();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Confirmada(id), U("N"));
    EXPECT_EQ(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(id)), 0);
    EXPECT_EQ(Estoque(), estoque - 2);
    EXPECT_EQ(IDZelimo(), id);

    // Room again: the sale goes on and is booked once, with every item entered; the one booked before is
    // whole, and the database checks clean.
    Solta();
    Digita(U("7896054409988"));
    Tela->TimerItensTimer();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(IDZelimo(), id);
    const int itens = int(ItensGravados().size());
    EXPECT_EQ(itens, entradas);
    Fecha({{'1', qPrintable(FormatFloat(U("0.00"), TotalZelimo(id)))}});
    DocumentoImpresso();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Confirmada(id), U("S"));
    EXPECT_EQ(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(vendido)), 1);
    EXPECT_EQ(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(id)), 1);
    EXPECT_EQ(Conta(U("zelimo"), U("id_caixa is not null")), 2);
    EXPECT_EQ(ItensDoZelimo(vendido), vendidoItens);
    EXPECT_EQ(Estoque(), estoque - 2 - itens);
    const QString validacao = Validacao(Conexao.Database);
    EXPECT_TRUE(validacao.contains(U("Validation finished"))) << validacao.toStdString();
    EXPECT_FALSE(validacao.contains(U("ERROR"), Qt::CaseInsensitive)) << validacao.toStdString();
}

TEST_F(FechamentoDiscoTest, AFullDiskIsToldInTheCashiersWordsOncePerStepAndNothingBookedIsLost) {
    VendeSemEspaco(lmDiscoCheio,
                   U("Não há espaço em disco para o banco de dados do caixa: a gravação não foi "
                     "feita. Libere espaço no disco do caixa (ou chame o suporte) e tente "
                     "novamente."));
}

TEST_F(FechamentoDiscoTest, AFileAtTheSystemsSizeLimitIsToldInTheCashiersWordsAndNothingBookedIsLost) {
    VendeSemEspaco(lmTamanhoMaximo,
                   U("O arquivo do banco de dados do caixa chegou ao maior tamanho que o sistema "
                     "permite: a gravação não foi feita. Chame o suporte para verificar o limite "
                     "de tamanho de arquivo do sistema."));
}

// The entry's first write, the new zelimo itself, fails at its commit (a trigger of the commit writes a row
// the full file has no page for, once the zelimo's row is in): the cashier is told why once, no zelimo is
// left on the screen for the item to hang on, and nothing is written; with room again the same code opens
// the zelimo and sells.
TEST_F(FechamentoDiscoTest, AZelimoTheFileCannotTakeIsToldOnceAndNoItemHangsOnIt) {
    const QString mensagem = U("O arquivo do banco de dados do caixa chegou ao maior tamanho que o sistema "
                               "permite: a gravação não foi feita. Chame o suporte para verificar o limite "
                               "de tamanho de arquivo do sistema.");
    ASSERT_EQ(IDZelimo(), 0);
    const int zelimos = Conta(U("zelimo"), U("1 = 1"));
    ASSERT_TRUE(Limita(lmTamanhoMaximo));
    Esgota(mensagem);
    Exec(U("create trigger t_abre for zelimo after insert as declare r integer; begin "
           "r = rdb$set_context('USER_TRANSACTION', 'ZELIMO_NOVO', '1'); end"));
    Exec(U("create trigger t_confirma on transaction commit as begin "
           "if (rdb$get_context('USER_TRANSACTION', 'ZELIMO_NOVO') = '1') then insert into enche values (-1, "
           "(select list(u, '') from (select uuid_to_char(gen_uuid()) u from rdb$types rows 80))); end"));
    Dialogs.ExpectBox(mensagem);
    Digita(U("7896054409988"));
    Tela->TimerItensTimer();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(IDZelimo(), 0);
    EXPECT_EQ(Conta(U("zelimo"), U("1 = 1")), zelimos);
    EXPECT_EQ(Conta(U("zelimo_itens"), U("1 = 1")), 0);

    Solta();
    Exec(U("drop trigger t_confirma"));
    Exec(U("drop trigger t_abre"));
    Digita(U("7896054409988"));
    Tela->TimerItensTimer();
    Dialogs.VerifyAllShown();
    const int id = IDZelimo();
    ASSERT_GT(id, 0);
    EXPECT_EQ(ItensGravados(), QStringList{U("1:1,000")});
    Fecha({{'1', "10,00"}});
    DocumentoImpresso();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Confirmada(id), U("S"));
}

// The entry's last write, the zelimo's tax burden, is the one with no room (a trigger on the zelimo's update
// writes a row the full file has no page for): that step too tells why once, and the item goes with it.
TEST_F(FechamentoDiscoTest, AnEntryWhoseTaxBurdenTheFileCannotTakeIsToldOnceAndLeavesNothing) {
    const QString mensagem = U("O arquivo do banco de dados do caixa chegou ao maior tamanho que o sistema "
                               "permite: a gravação não foi feita. Chame o suporte para verificar o limite "
                               "de tamanho de arquivo do sistema.");
    Zelimo(1);
    const int id = IDZelimo();
    const QString carga =
        Valor(QStringLiteral("select valor_carga_trib from zelimo where id = %1").arg(id)).toString();
    ASSERT_TRUE(Limita(lmTamanhoMaximo));
    Esgota(mensagem);
    Exec(U("create trigger t_carga for zelimo before update as begin insert into enche values (-1, (select "
           "list(u, '') from (select uuid_to_char(gen_uuid()) u from rdb$types rows 80))); end"));
    QString visto;
    Dialogs.ExpectForm<TFrmMensageemProd>([&visto](TFrmMensageemProd &f) {
        visto = f.PnMensagem->text();
        return int(mrOk);
    });
    Digita(U("7896054409988"));
    Tela->TimerItensTimer();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(visto, mensagem);
    EXPECT_EQ(ItensGravados(), QStringList{U("1:1,000")});
    EXPECT_EQ(Valor(QStringLiteral("select valor_carga_trib from zelimo where id = %1").arg(id)).toString(),
              carga);

    Solta();
    Exec(U("drop trigger t_carga"));
    Digita(U("7896054409988"));
    Tela->TimerItensTimer();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(IDZelimo(), id);
    EXPECT_EQ(ItensGravados(), (QStringList{U("1:1,000"), U("1:1,000")}));
    Fecha({{'1', "10,00"}});
    DocumentoImpresso();
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Confirmada(id), U("S"));
    EXPECT_EQ(Conta(U("caixa_mov"), QStringLiteral("idzelimo = %1").arg(id)), 1);
}
