// A whole day of one till through its own screens: the session opened with an amount, a supply, sales of
// several items (stock-controlled and not) closed with cash and change, a discount on the closing screen, a
// card typed from the stand-alone machine, PIX and on account, an item removed, the last zelimo cancelled, a
// withdrawal and the session closed. Every table the day changed is then written out row by row and compared
// with the reference file kept beside the tests, so a change in how the bookings are carried out can never
// change what one till stores. ZELIMO_GRAVA_REFERENCIA=1 writes the file anew from the running code.
#include "test_principal_fixture.h"

#include "CupsServer.h"
#include "PgServer.h"
#include "Relatorio.h"
#include "TextoPdf.h"
#include "uFrmAbreCaixa.h"
#include "uFrmCupomDAVSRV.h"
#include "uFrmDadosPOS.h"
#include "uFrmEmiZelimo.h"
#include "uFrmFecharCupom.h"
#include "uFrmLiberacao.h"
#include "uFrmListaItensNFCe.h"
#include "uFrmNFCeEmitida.h"
#include "uFrmQrCode.h"
#include "uFrmSupSangria.h"
#include "uFrmValorFormaPag.h"
#include "uFuncoesPAFECFSlips.h"
#include "uRelatoriosCaixa.h"
#include "uRelFechamentoCaixa.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QString cReferencia = QStringLiteral(ZELIMO_SOURCE_DIR "/tests/screens/referencias/dia_vendas.txt");

QString U(const char *utf8) {
    return QString::fromUtf8(utf8);
}

struct TProdutoDia {
    int Id;
    const char *EAN13;
    double Preco;
    const char *Fracionado;
    const char *Controla; // stock control
};

const TProdutoDia kProdutos[] = {
    {1, "7896054409988", 5.00, "N", "S"},
    {2, "0000000000077", 2.50, "S", "S"},
    {3, "0789605440998", 19.90, "N", "N"},
};

struct TPagamento {
    QAction *TFrmFecharCupom::*Acao;
    const char *Valor;
};

// A value as the table holds it; a moment the database stamped with its own clock (today's real date, not
// the till's clock) is marked, since it differs at every run.
QString Texto(const TField *f, bool &doRelogio) {
    if (f->IsNull()) return QStringLiteral("<null>");
    switch (f->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        const QDateTime momento = DateTimeToQDateTime(f->AsDateTime());
        if (f->DataType() != ftTime && momento.date() == QDate::currentDate()) {
            doRelogio = true;
            return QStringLiteral("<agora>");
        }
        return momento.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    }
    case ftFloat:
        return QString::number(f->AsFloat(), 'g', 15);
    default:
        return f->AsString();
    }
}

} // namespace

class DiaVendasTest : public PrincipalZelimoTest {
protected:
    void SetUp() override {
        PrincipalZelimoTest::SetUp();
        AbreBanco();
        if (HasFatalFailure()) return;
        Dm->Adciona_UsuarioPadrao();
        ASSERT_TRUE(Pg.Create());
        ASSERT_TRUE(
            Pg.Exec(U("insert into cliente (cod_cliente, nome, limite_credito) values (2, 'JOAO', 1000)")));
        Pg.ConfigureConnection(Servidor);
        ASSERT_NO_THROW(Servidor.Open());
        gConexaoServidor = &Servidor;

        Exec(U("update or insert into empresa (id, razao_social, cnpj_cpf, crt, cod_assin) values (1, "
               "'LOJA TESTE', '11222333000181', 0, 0)"));
        Exec(U("update or insert into contato (id, nome, ativo, cnpj_cpf, uf_end) values (1, 'CONSUMIDOR "
               "FINAL', 'T', '12345678901234567890', 'SP')"));
        Exec(U("update or insert into contato (id, nome, ativo, uf_end) values (2, 'JOAO', 'T', 'SP')"));
        Exec(U("update or insert into zelimo_classificacao (id, descricao, tipo, tipo_movimento, cst, cfop, "
               "baixar_estoque) values (1, 'VENDA', 1, 0, '000', '5102', 'S')"));
        Exec(U(
            "update or insert into produtos_classificacao (id, descricao, cst_interno, cfop_interno) values "
            "(1, 'TRIBUTADO', '000', '5102')"));
        Exec(U(
            "update or insert into ncm (codigo, excecao, tabela, descricao, aliq_nacional, aliq_importacao, "
            "aliq_estadual, aliq_municipal) values ('22021000', 0, 0, 'AGUAS', 10, 12, 5, 2)"));
        FormaAVista();
        Exec(U("update or insert into forma_pagto (id, descricao, tipo_pagto, tipo_documento, gerar_conta, "
               "movimeno_caixa, ativo, forma_pagto, quant_pagtos) values (2, 'A PRAZO', 1, 0, 'S', 'S', 'T', "
               "'A PRAZO', 2)"));
        Exec(U(
            "insert into bandeiras_tef (codigo, descricao, debito_credito) values (1, 'VISA CREDITO', 'C')"));
        Exec(
            U("insert into bandeiras_tef (codigo, descricao, debito_credito) values (2, 'ELO DEBITO', 'D')"));
        for (const TProdutoDia &p : kProdutos) {
            Exec(QStringLiteral(
                     "insert into produtos (id, descricao, ean13, ativo, edita_desc_zel, bens_consumo, "
                     "prod_componente, produto_pai, preco_venda, preco_compra, estoque, "
                     "aliquota_icms, clasificacao_fiscal, margem_lucro, codigo_ncm, excecao_ncm, "
                     "tributacao, fracionado, le_balanca, controlar_estoque) values (%1, 'PRODUTO "
                     "%1', '%2', 'T', 'F', 'N', 'N', 'N', %3, 1.25, 100, 18, 1, 30, '22021000', 0, 2, "
                     "'%4', 'N', '%5')")
                     .arg(p.Id)
                     .arg(QLatin1String(p.EAN13))
                     .arg(p.Preco)
                     .arg(QLatin1String(p.Fracionado), QLatin1String(p.Controla)));
            Exec(QStringLiteral(
                     "insert into estoque (id, idempresa, idproduto, quantidade) values (%1, 1, %1, "
                     "100)")
                     .arg(p.Id));
        }
        ASSERT_NO_FATAL_FAILURE(ConfigVenda());
        AjustesVenda();

        CriaJanela();
        IDAdmin = Scalar(U("select id from usuarios where usuario = 'ADMIN'")).toInt();
        TFuncoesPAF *paf = Dm->PAFECF.get();
        paf->gOperador = Scalar(U("select nome_usuario from usuarios where usuario = 'ADMIN'")).toString();
        paf->gIDOperador = IDAdmin;
        paf->gFormatoDec = U("0.00");
        paf->gMascaraDec = U("###,###,###,##0.00");
        paf->gNumDigito = 0;
        paf->gDigito.clear();
        paf->gModeloBal = 0;
        paf->gCartoes = 1;
        paf->gUsarPOS = 1;
        paf->gImprimirNFCe = true;
        paf->Retirada = 1e9;
        Dm->vPIXONLINE = U("N");
        Dm->sChavePix = U("loja@exemplo.com.br");
        Dm->sEstabelecePix = U("LOJA TESTE");
        Dm->sCidadePix = U("SAO PAULO");
        Dm->sTipoImpressao = 0;
        Dm->sZelSeqSegundaVia = U("F");
        CupsServer *cups = CupsServer::Shared();
        ASSERT_NE(cups, nullptr);
        ASSERT_NE(cups->AddRawQueue(U("DiaDocumentos")), nullptr) << cups->Error().toStdString();
        ASSERT_NE(cups->AddRawQueue(U("DiaSlips")), nullptr) << cups->Error().toStdString();
        Dm->sImpressoraPadrao = U("RAW:DiaDocumentos");
        paf->gImpressora = U("DiaSlips");
        TFrmPrincipalZelimo::Ganchos().RelatorioFechamento = [](int) {};
        Inicio = Tabelas();
    }
    void TearDown() override {
        TFrmPrincipalZelimo::Ganchos().RelatorioFechamento = nullptr;
        Tela.reset();
        gConexaoServidor = nullptr;
        PrincipalZelimoTest::TearDown();
    }

    // ---- The roads ----------------------------------------------------------------------------------------

    void Autoriza() {
        Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &f) {
            f.EdtUsuario->setText(U("admin"));
            f.sOk = true;
            f.sIDUsuario = 1;
            return int(mrOk);
        });
    }
    void Valor(double valor) {
        Dialogs.ExpectForm<TFrmSupSangria>([valor](TFrmSupSangria &f) {
            f.vOk = true;
            f.sValor = valor;
            return int(mrOk);
        });
    }
    void AbreSessao() {
        Dialogs.ExpectForm<TFrmAbreCaixa>([](TFrmAbreCaixa &f) {
            f.CbxFuncionario->setCurrentIndex(0);
            f.EdtValorAbertura->setText(U("100,00"));
            f.BtnConfirmarClick();
            return int(mrNone);
        });
        Janela->ActAbreCaixa->trigger();
        Dialogs.VerifyAllShown();
    }
    void Movimento(QAction *acao, double valor) {
        Autoriza();
        Valor(valor);
        acao->trigger();
        Dialogs.VerifyAllShown();
    }
    void AbreTela() {
        Tela = std::make_unique<TFrmEmiZelimo>();
        Tela->TimerItens->stop(); // the case ticks the queue itself
        Tela->FormShow();
        Tela->TimerItens->stop();
    }
    // A code typed into the item field and its entry made.
    void Item(const QString &codigo) {
        Clock.Advance(20 * 1000);
        Tela->EdtProduto->setText(codigo);
        Tela->EdtProdutoExit();
        Tela->TimerItens->stop();
        Tela->TimerItensTimer();
    }
    int IDZelimo() const {
        TClientDataSet *z = Dm->CdsZelimos;
        return z->Active() && !z->IsEmpty() ? z->FieldByName(U("ID"))->AsInteger() : 0;
    }
    // Alt+F with the closing screen scripted: a discount first when given, then the payments in order; the
    // dialogs the road shows after the screen are expected by `depois`.
    void Fecha(const QList<TPagamento> &pagamentos, const char *desconto = nullptr,
               const std::function<void()> &depois = {}) {
        Clock.Advance(60 * 1000);
        Dialogs.ExpectForm<TFrmFecharCupom>([this, pagamentos, desconto](TFrmFecharCupom &f) {
            f.Timer1->stop();
            f.FormShow();
            if (desconto) {
                Autoriza();
                Dialogs.ExpectForm<TFrmValorFormaPag>([desconto](TFrmValorFormaPag &v) {
                    v.EdtDesconto->setText(U(desconto));
                    v.BtnConfirmarClick();
                    return int(mrNone);
                });
                f.ActDesconto->trigger();
            }
            for (const TPagamento &p : pagamentos) {
                f.DbRecebido->setText(U(p.Valor));
                (f.*p.Acao)->trigger();
            }
            // The one-shot check of the screen: a zelimo its server document paid closes at once.
            if (!f.sOK) f.VerificaPagamentoTotal();
            return f.sOK ? int(mrOk) : int(mrCancel);
        });
        if (depois) depois();
        const int id = IDZelimo();
        Tela->ActFechamentoNFCe->trigger();
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Scalar(QStringLiteral("select confirmada from zelimo where id = %1").arg(id)).toString(),
                  U("S"));
        EXPECT_EQ(IDZelimo(), 0);
    }

    // A payment of a server pre-sale document: kind, description, value and change.
    struct TPagamentoDAV {
        int Tipo;
        const char *Descricao;
        double Valor, Troco;
    };
    // A closed server pre-sale of three of product 1 (15,00), paid by its document, brought onto the screen
    // with Alt+F9; the only one the list shows.
    void PreVendaServidor(int numero, const QList<TPagamentoDAV> &pagamentos) {
        QString sql =
            QStringLiteral(
                "insert into dav (cod_dav, data, cod_cliente, cliente, valor, desconto, valor_total, "
                "fechado, impresso, endereco, numero, bairro, cidade, uf, cep, cod_funcionario) "
                "values (%1, '2025-01-15', 1, 'CONSUMIDOR FINAL', 15, 0, 15, true, false, '', '', "
                "'', '', '', '', 1); insert into dav_item (cod_dav, contador, quantidade, valor, "
                "desconto, valor_total) values (%1, 1, 3, 5, 0, 15);")
                .arg(numero);
        for (const TPagamentoDAV &p : pagamentos)
            sql +=
                QStringLiteral("insert into dav_fp (cod_dav, valor, troco, tipo_documento, descricao) values "
                               "(%1, %2, %3, %4, '%5');")
                    .arg(numero)
                    .arg(p.Valor)
                    .arg(p.Troco)
                    .arg(p.Tipo)
                    .arg(QLatin1String(p.Descricao));
        ASSERT_TRUE(Pg.Exec(sql));
        Dialogs.ExpectForm<TFrmCupomDAVSRV>([](TFrmCupomDAVSRV &f) {
            f.BtnImprimir->click();
            EXPECT_GT(f.sIDZelimo, 0);
            return f.result();
        });
        Tela->MnuImprimirDAVServidor->trigger();
        Dialogs.VerifyAllShown();
    }
    // F5 with no zelimo open, authorised: the issued zelimo picked on the list of the day; `depois` expects
    // what the cancel shows.
    void CancelaEmitido(int id, const std::function<void()> &depois = {}) {
        Autoriza();
        Dialogs.ExpectForm<TFrmNFCeEmitida>([id](TFrmNFCeEmitida &f) {
            int linha = 0;
            for (f.CdsNFCe->First(); !f.CdsNFCe->Eof(); f.CdsNFCe->Next(), ++linha)
                if (f.CdsNFCe->FieldByName(U("ID"))->AsInteger() == id)
                    f.GrdNFCe->setCurrentIndex(f.GrdNFCe->model()->index(linha, 0));
            f.Seleciona();
            EXPECT_EQ(f.sIDZelimo, id);
            return f.result();
        });
        if (depois) depois();
        Tela->ActCancelarNFCe->trigger();
    }
    // The closing slip of the main window's command ("Imprimir Relatorio de fechamento de Caixa"), read back
    // from what the default printer received.
    QString SlipFechamento() {
        CupsServer *cups = CupsServer::Shared();
        CaptureListener *fila = cups->AddRawQueue(U("DiaFechamento"));
        EXPECT_NE(fila, nullptr) << cups->Error().toStdString();
        if (!fila) return {};
        EXPECT_TRUE(cups->SetDefault(U("DiaFechamento"))) << cups->Error().toStdString();
        fila->DiscardReceived();
        Janela->ImprimeFechamentoCaixaClick();
        Dialogs.VerifyAllShown();
        return TextoPdf(fila->NextJob(30000));
    }

    // ---- The stored rows ----------------------------------------------------------------------------------

    // Every user table written out, by name: one line a row in key order, each value named by its column.
    QMap<QString, QStringList> Tabelas() {
        QMap<QString, QStringList> tabelas;
        TSQLQuery nomes;
        nomes.SQLConnection = &Conexao;
        nomes.SQL().Add(
            U("select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) "
              "= 0 and rdb$view_blr is null order by 1"));
        nomes.Open();
        for (nomes.First(); !nomes.Eof(); nomes.Next())
            tabelas.insert(nomes.Fields(0)->AsString(), Linhas(nomes.Fields(0)->AsString()));
        return tabelas;
    }
    QStringList Linhas(const QString &tabela) {
        TSQLQuery chave;
        chave.SQLConnection = &Conexao;
        chave.SQL().Add(
            U("select trim(s.rdb$field_name) from rdb$relation_constraints c join rdb$index_segments "
              "s on s.rdb$index_name = c.rdb$index_name where c.rdb$relation_name = :pTabela and "
              "c.rdb$constraint_type = 'PRIMARY KEY' order by s.rdb$field_position"));
        chave.ParamByName(U("pTabela"))->SetAsString(tabela);
        chave.Open();
        QStringList ordem;
        for (chave.First(); !chave.Eof(); chave.Next())
            ordem << chave.Fields(0)->AsString();
        const bool semChave = ordem.isEmpty();
        if (semChave) ordem << U("1");
        TSQLQuery q;
        q.SQLConnection = &Conexao;
        q.SetParamCheck(false);
        q.SQL().Add(QStringLiteral("select * from %1 order by %2").arg(tabela, ordem.join(U(", "))));
        q.Open();
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            bool doRelogio = false;
            QStringList valores;
            int digesto = -1;
            for (int k = 0; k < q.FieldCount(); ++k) {
                const TField *f = q.Fields(k);
                // The payment's own push flag came later (the full push goes by flags): unsent, as every row
                // of the day, it is left out, so the day reads as it did before the column.
                if (tabela == QLatin1String("ZELIMO_FORMAPAG") &&
                    f->FieldName() == QLatin1String("SINCRONIZADO") && f->AsString() == QLatin1String("N"))
                    continue;
                if (f->FieldName() == QLatin1String("MD5REGISTRO")) digesto = valores.size();
                valores << f->FieldName() + QLatin1Char('=') + Texto(f, doRelogio);
            }
            // A digest over a moment of the database's clock changes with it.
            if (doRelogio && digesto >= 0) valores[digesto] = U("MD5REGISTRO=<digesto>");
            linhas << valores.join(QLatin1Char('|'));
        }
        // Rows without a key (a log stamped by the database's clock) in an order of their own.
        if (semChave) linhas.sort();
        return linhas;
    }
    // The tables the day changed, each whole.
    QString Dia() {
        QString texto;
        const QMap<QString, QStringList> fim = Tabelas();
        for (auto it = fim.cbegin(); it != fim.cend(); ++it) {
            if (Inicio.value(it.key()) == it.value()) continue;
            texto += QStringLiteral("== %1 (%2)\n").arg(it.key()).arg(it.value().size());
            for (const QString &linha : it.value())
                texto += linha + QLatin1Char('\n');
        }
        return texto;
    }

    // The session closed at the main window, the drawer's count given, the supervisor's release granted.
    void FechaCaixa(double valor) {
        Autoriza();
        Valor(valor);
        Dialogs.ExpectBox(U("Confirma o fechamento do caixa aberto para ") + Dm->PAFECF->gOperador, mrYes);
        Janela->ActFechaCaixa->trigger();
        Dialogs.VerifyAllShown();
    }

    // The session's cash reports: "Resumido", "Detalhado", "Movimento de caixa" and the closing report.
    struct TRelatorios {
        TDocumentoRenderizado Resumido, Detalhado, Movimento, Fechamento;
    };
    // Whether a report holds a line that starts with the text, its white space folded.
    static bool TemLinha(const QStringList &linhas, const char *inicio) {
        return std::any_of(linhas.cbegin(), linhas.cend(),
                           [inicio](const QString &l) { return l.simplified().startsWith(U(inicio)); });
    }
    struct TLinhaEsperada {
        const char *Relatorio; // "Resumido", "Detalhado", "Movimento de caixa" or "Fechamento"
        const char *Linha;
    };
    // Each report named holds a line that starts with the text.
    static void EsperaLinhas(const TRelatorios &r, std::initializer_list<TLinhaEsperada> esperadas) {
        const QMap<QString, QStringList> relatorios{{U("Resumido"), r.Resumido.Linhas()},
                                                    {U("Detalhado"), r.Detalhado.Linhas()},
                                                    {U("Movimento de caixa"), r.Movimento.Linhas()},
                                                    {U("Fechamento"), r.Fechamento.Linhas()}};
        for (const TLinhaEsperada &l : esperadas) {
            SCOPED_TRACE(l.Relatorio);
            const QStringList linhas = relatorios.value(U(l.Relatorio));
            EXPECT_TRUE(TemLinha(linhas, l.Linha)) << l.Linha << "\n"
                                                   << linhas.join(QLatin1Char('\n')).toStdString();
        }
    }
    // Every line of the four reports, for a session's figures compared whole.
    static QStringList Linhas(const TRelatorios &r) {
        return r.Resumido.Linhas() + r.Detalhado.Linhas() + r.Movimento.Linhas() + r.Fechamento.Linhas();
    }
    // The stored closing balance of a session, and the one its movements give now.
    double SaldoGravado(int caixa) {
        return Scalar(QStringLiteral("select valor_fechamento from caixa where id = %1").arg(caixa))
            .toDouble();
    }
    static double SaldoSessao(int caixa) {
        TotaisSessaoCaixa(caixa);
        return (gTotalEntradasCaixa - gTotalSaidasCaixa).ToDouble();
    }
    TRelatorios Relatorios(int caixa) {
        TSQLQuery resumo, cartoes, clientes, sangrias;
        AbreResumoCaixa(resumo, Conexao, caixa);
        AbreMovimentoCaixa(cartoes, SQLMovimentoCartoes(false), Conexao, caixa);
        AbreMovimentoCaixa(clientes, SQLMovimentoClientes(false), Conexao, caixa);
        AbreMovimentoCaixa(sangrias, SQLMovimentoSangrias(false), Conexao, caixa);
        return {RelatorioResumoCaixaResumido(Conexao, caixa), RelatorioResumoCaixaDetalhado(Conexao, caixa),
                RelatorioMovimentoCaixa(resumo, cartoes, clientes, sangrias),
                RelatorioFechamentoCaixa(Conexao, caixa)};
    }

    PgServer Pg;
    TSQLConnection Servidor;
    int IDAdmin = 0;
    QMap<QString, QStringList> Inicio;
    std::unique_ptr<TFrmEmiZelimo> Tela;
};

TEST_F(DiaVendasTest, ADayOfSalesStoresWhatItAlwaysStored) {
    const QString ean1 = U("7896054409988"), ean2 = U("0000000000077"), ean3 = U("0789605440998");
    Clock.Set(TestClock::At(2025, 1, 15, 8, 0, 0));
    AbreSessao();
    Clock.Advance(5 * 60 * 1000);
    Movimento(Janela->ActSuprimento, 50);
    AbreTela();

    // Cash with change: stock-controlled items, a fraction, an item without stock control.
    Item(U("3x") + ean1);
    Item(U("1,5x") + ean2);
    Item(ean3);
    Fecha({{&TFrmFecharCupom::ActDinheiro, "50,00"}});

    // An item removed, a discount on the closing screen, cash.
    Item(U("2x") + ean1);
    Item(ean3);
    Item(ean2);
    Autoriza();
    Dialogs.ExpectForm<TFrmListaItensNFCe>([](TFrmListaItensNFCe &f) {
        f.sNumIem = 2;
        return int(mrOk);
    });
    Tela->ActCancelarItemExecute();
    Dialogs.VerifyAllShown();
    Fecha({{&TFrmFecharCupom::ActDinheiro, "12,15"}}, "0,35");

    // A card typed from the stand-alone machine.
    Item(U("4x") + ean1);
    Fecha({{&TFrmFecharCupom::ActCredito, "20,00"}}, nullptr, [this] {
        Dialogs.ExpectForm<TFrmDadosPOS>([](TFrmDadosPOS &pos) {
            pos.ActCreditoExecute();
            pos.EdtNSU->setText(U("778899"));
            pos.BtnOKClick();
            return int(mrNone);
        });
    });

    // PIX, the static QR code confirmed by the operator, and the rest in cash.
    Item(ean3);
    Item(U("2x") + ean2);
    Fecha({{&TFrmFecharCupom::ActPix, "20,00"}, {&TFrmFecharCupom::ActDinheiro, "5,00"}}, nullptr, [this] {
        Dialogs.ExpectForm<TFrmQrCode>([](TFrmQrCode &qr) {
            qr.BtnConfirmarClick();
            return int(mrNone);
        });
    });

    // On account of an identified customer.
    Item(U("2x") + ean1);
    Item(ean2);
    const int conta = IDZelimo();
    Exec(QStringLiteral("update zelimo set idcliente = 2, cliente = 'JOAO' where id = %1").arg(conta));
    Dm->Dados_Zelimo(conta, 0);
    Fecha({{&TFrmFecharCupom::ActOutros, "12,50"}}, nullptr,
          [this] { Dialogs.ExpectBox(U("Deseja emitir documento vinculado para o documento?"), mrNo); });

    // On a payment form of two monthly instalments: its receivables.
    Item(U("4x") + ean1);
    const int prazo = IDZelimo();
    Exec(QStringLiteral("update zelimo set idcliente = 2, cliente = 'JOAO', id_formapag = 2 where id = %1")
             .arg(prazo));
    Dm->Dados_Zelimo(prazo, 0);
    Fecha({{&TFrmFecharCupom::ActDinheiro, "20,00"}});

    // A sale the fiscal printer numbered, then cancelled as the last zelimo: its stock goes back.
    Item(U("5x") + ean1);
    Item(ean2);
    const int ultimo = IDZelimo();
    Fecha({{&TFrmFecharCupom::ActDinheiro, "27,50"}});
    Exec(QStringLiteral("update zelimo set coo = 1 where id = %1").arg(ultimo));
    Clock.Advance(60 * 1000);
    Tela->CancelaUltimoZelimo(true, IDAdmin);
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Scalar(QStringLiteral("select cancelado from zelimo where id = %1").arg(ultimo)).toString(),
              U("S"));
    Tela.reset();

    Clock.Advance(10 * 60 * 1000);
    Movimento(Janela->ActSangria, 30);
    Clock.Advance(60 * 60 * 1000);
    FechaCaixa(20);

    const QString dia = Dia();
    if (qEnvironmentVariableIntValue("ZELIMO_GRAVA_REFERENCIA") == 1) {
        QFile f(cReferencia);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dia.toUtf8());
    }
    QFile f(cReferencia);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << cReferencia.toStdString();
    const QStringList esperado = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList obtido = dia.split(QLatin1Char('\n'));
    // Each differing line named, the stored row beside the reference's.
    QStringList diferencas;
    for (qsizetype k = 0; k < std::max(esperado.size(), obtido.size()); ++k)
        if (esperado.value(k) != obtido.value(k))
            diferencas << QStringLiteral("line %1\n  stored:    %2\n  reference: %3")
                              .arg(k + 1)
                              .arg(obtido.value(k), esperado.value(k));
    EXPECT_TRUE(diferencas.isEmpty()) << diferencas.join(QLatin1Char('\n')).toStdString();
}

// The first day as a shop meets it, sale by sale through the screens (cash with change, cash and card in one
// zelimo, PIX, ticket with change, on account, a sale cancelled), then every cash report of the session: each
// one's total is what was sold, and the detailed list gives each line what was paid in that kind (the change
// on the cash line).
TEST_F(DiaVendasTest, EveryReportOfTheDayAddsUpToTheSales) {
    const QString ean1 = U("7896054409988"), ean2 = U("0000000000077"), ean3 = U("0789605440998");
    Clock.Set(TestClock::At(2025, 1, 15, 8, 0, 0));
    AbreSessao();
    AbreTela();
    const auto cartao = [this] {
        Dialogs.ExpectForm<TFrmDadosPOS>([](TFrmDadosPOS &pos) {
            pos.ActCreditoExecute();
            pos.EdtNSU->setText(U("445566"));
            pos.BtnOKClick();
            return int(mrNone);
        });
    };
    const auto pix = [this] {
        Dialogs.ExpectForm<TFrmQrCode>([](TFrmQrCode &qr) {
            qr.BtnConfirmarClick();
            return int(mrNone);
        });
    };
    struct TVenda {
        const char *Nome;
        QStringList Itens;
        QList<TPagamento> Pagamentos;
        std::function<void()> Depois;
        bool Conta;     // on account of customer 2
        bool Cancelada; // cancelled as the last zelimo
    };
    const TVenda vendas[] = {
        {"cash with change", {U("3x") + ean1}, {{&TFrmFecharCupom::ActDinheiro, "20,00"}}, {}, false, false},
        {"cash and card",
         {U("2x") + ean1, U("1,2x") + ean2},
         {{&TFrmFecharCupom::ActDinheiro, "5,00"}, {&TFrmFecharCupom::ActCredito, "8,00"}},
         cartao,
         false,
         false},
        {"PIX", {ean3}, {{&TFrmFecharCupom::ActPix, "19,90"}}, pix, false, false},
        {"ticket with change", {U("3x") + ean1}, {{&TFrmFecharCupom::ActTichet, "20,00"}}, {}, false, false},
        {"on account",
         {U("2x") + ean1},
         {{&TFrmFecharCupom::ActOutros, "10,00"}},
         [this] { Dialogs.ExpectBox(U("Deseja emitir documento vinculado para o documento?"), mrNo); },
         true,
         false},
        {"cancelled", {U("5x") + ean1}, {{&TFrmFecharCupom::ActDinheiro, "25,00"}}, {}, false, true},
    };
    for (const TVenda &v : vendas) {
        SCOPED_TRACE(v.Nome);
        for (const QString &item : v.Itens)
            Item(item);
        const int id = IDZelimo();
        if (v.Conta) {
            Exec(QStringLiteral("update zelimo set idcliente = 2, cliente = 'JOAO' where id = %1").arg(id));
            Dm->Dados_Zelimo(id, 0);
        }
        Fecha(v.Pagamentos, nullptr, v.Depois);
        if (v.Cancelada) {
            // The last zelimo is cancelled when the fiscal printer numbered it.
            Exec(QStringLiteral("update zelimo set coo = 1 where id = %1").arg(id));
            Clock.Advance(60 * 1000);
            Tela->CancelaUltimoZelimo(true, IDAdmin);
            Dialogs.VerifyAllShown();
        }
    }
    Tela.reset();
    // 15,00 + 13,00 + 19,90 + 15,00 + 10,00; the cancelled 25,00 is no sale.
    const int caixa = Scalar(U("select max(id) from caixa")).toInt();
    ASSERT_NEAR(
        Scalar(QStringLiteral("select sum(valor_total) from zelimo where id_caixa = %1 and cancelado = 'N'")
                   .arg(caixa))
            .toDouble(),
        72.9, 0.001);

    const TRelatorios relatorios = Relatorios(caixa);
    const QStringList detalhado = relatorios.Detalhado.Linhas();
    const QStringList fechamento = relatorios.Fechamento.Linhas();
    TSQLQuery clientes;
    AbreMovimentoCaixa(clientes, SQLMovimentoClientes(false), Conexao, caixa);
    EsperaLinhas(relatorios, {
                                 {"Resumido", "Total Venda: R$ 72,90"},
                                 {"Detalhado", "Total Geral R$ 72,90"},
                                 // The cash the drawer got (15,00 + 5,00, less the ticket's 5,00 change), the
                                 // vouchers' face value.
                                 {"Detalhado", "Total Dinheiro R$ 15,00"},
                                 {"Detalhado", "Total Crédito R$ 8,00"},
                                 {"Detalhado", "Total Pix R$ 19,90"},
                                 {"Detalhado", "Total Ticket R$ 20,00"},
                                 {"Detalhado", "Total Outros R$ 10,00"},
                                 {"Movimento de caixa", "Total Venda: R$ 72,90"},
                                 {"Fechamento", "Total Venda"},
                             });
    // The closing report's sales are the day's too.
    for (const QString &l : fechamento) {
        if (l.simplified().startsWith(U("Total Venda"))) {
            EXPECT_TRUE(l.contains(U("72,90"))) << l.toStdString();
        }
    }
    // The cash and card zelimo: its cash line is the 5,00 paid in cash, its card line the 8,00.
    const QString numero =
        Scalar(QStringLiteral("select zelimo_num from zelimo where id_caixa = %1 and valor_total = 13")
                   .arg(caixa))
            .toString();
    EXPECT_TRUE(detalhado.contains(numero + U(" 5,00 0,00 0,00 0,00"))) << detalhado.join('\n').toStdString();
    EXPECT_TRUE(detalhado.contains(numero + U(" 0,00 0,00 8,00 0,00"))) << detalhado.join('\n').toStdString();
    // The customers paid what they bought, the change handed back taken off.
    double pagos = 0;
    for (clientes.First(); !clientes.Eof(); clientes.Next())
        pagos += clientes.FieldByName(U("VALOR"))->AsFloat();
    EXPECT_NEAR(pagos,
                Scalar(QStringLiteral("select sum(valor_total) from zelimo where id_caixa = %1 and "
                                      "cancelado = 'N' and cliente is not null")
                           .arg(caixa))
                    .toDouble(),
                0.001);
}

// A session kept open past midnight, as bars and fuel stations keep theirs: opened at 22:00, cash sales at
// 23:50 (with change) and at 00:10, a withdrawal at 00:20, closed at 01:00. Both sales are booked into the
// session with their movements, the stored balance is the drawer's cash and every report of the session
// counts both sales.
TEST_F(DiaVendasTest, ASessionOpenPastMidnightTakesTheSalesOfTheNight) {
    const QString ean1 = U("7896054409988");
    Clock.Set(TestClock::At(2025, 1, 14, 22, 0, 0));
    AbreSessao(); // 100,00
    const int caixa = Scalar(U("select max(id) from caixa")).toInt();
    AbreTela();
    const struct {
        const char *Nome;
        TDateTime Hora;
        QString Item;
        const char *Pago;
        const char *Dia;
    } vendas[] = {
        {"23:50, change 5,00", TestClock::At(2025, 1, 14, 23, 48), U("3x") + ean1, "20,00", "2025-01-14"},
        {"00:10", TestClock::At(2025, 1, 15, 0, 8), U("2x") + ean1, "10,00", "2025-01-15"},
    };
    for (const auto &v : vendas) {
        SCOPED_TRACE(v.Nome);
        Clock.Set(v.Hora);
        Item(v.Item);
        const int id = IDZelimo();
        Fecha({{&TFrmFecharCupom::ActDinheiro, v.Pago}});
        EXPECT_EQ(Scalar(QStringLiteral("select id_caixa from zelimo where id = %1").arg(id)).toInt(), caixa);
        EXPECT_EQ(
            Scalar(QStringLiteral("select count(*) from caixa_mov where id_caixa = %1 and idzelimo = %2 "
                                  "and dc = 'C' and cast(data_mov as date) = '%3'")
                       .arg(caixa)
                       .arg(id)
                       .arg(QLatin1String(v.Dia)))
                .toInt(),
            1);
    }
    Tela.reset();
    Clock.Set(TestClock::At(2025, 1, 15, 0, 20));
    Movimento(Janela->ActSangria, 30);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa_mov where id_caixa = %1 and historico = "
                                    "'SANGRIA DE CAIXA' and valor = 30")
                         .arg(caixa))
                  .toInt(),
              1);
    Clock.Set(TestClock::At(2025, 1, 15, 1, 0));
    FechaCaixa(0);
    EXPECT_EQ(Scalar(QStringLiteral("select fechado from caixa where id = %1").arg(caixa)).toString(),
              U("S"));
    EXPECT_EQ(Scalar(U("select count(*) from zelimo where id_caixa = 0")).toInt(), 0);
    EXPECT_DOUBLE_EQ(
        Scalar(QStringLiteral("select valor_fechamento from caixa where id = %1").arg(caixa)).toDouble(), 95);

    // 15,00 + 10,00 sold; in the drawer 100,00 + 20,00 + 10,00 − 5,00 of change − 30,00.
    EsperaLinhas(Relatorios(caixa), {
                                        {"Resumido", "Total Venda: R$ 25,00"},
                                        {"Resumido", "Dinheiro Caixa: R$ 95,00"},
                                        {"Detalhado", "Total Geral R$ 25,00"},
                                        {"Detalhado", "Total Dinheiro R$ 25,00"},
                                        {"Movimento de caixa", "Total Venda: R$ 25,00"},
                                        {"Movimento de caixa", "Dinheiro Caixa: R$ 95,00"},
                                        {"Fechamento", "Total Venda: R$ 25,00"},
                                        {"Fechamento", "Dinheiro Caixa: R$ 95,00"},
                                    });
}

// Change handed back on cash, on a ticket and on a mixed payment (the change on either of its payments) all
// comes out of the drawer: the stored closing balance is the cash the cashier counts, and every report shows
// that figure, its cash line the drawer's cash from the sales and its ticket line the vouchers' face value.
// Payments count by their kind whatever their description: server pre-sales bring a promissory note and a
// bank slip (in "Total Venda", with the vouchers) and a cash row described "A VISTA" (cash). The reports
// are read back from their PDF text, and the closing slip of the main window tells the same figures with
// the withdrawal typed at the closing.
TEST_F(DiaVendasTest, TheDrawerHoldsOneFigureOnEveryReport) {
    const QString ean1 = U("7896054409988");
    Clock.Set(TestClock::At(2025, 1, 15, 8, 0, 0));
    AbreSessao(); // 100,00
    Movimento(Janela->ActSuprimento, 50);
    AbreTela();
    struct TVenda {
        const char *Nome;
        QList<TPagamento> Pagamentos;
        QList<TPagamentoDAV> Documento; // a server pre-sale paid by its document
        const char *Dinheiro;           // the sale's cash line on the detailed list
        QList<const char *> Tickets;    // its voucher lines
        double Troco;                   // the change handed back
    };
    // Each sale 3 x 5,00.
    const TVenda vendas[] = {
        {"change on cash", {{&TFrmFecharCupom::ActDinheiro, "20,00"}}, {}, "15,00", {}, 5},
        {"change on a ticket", {{&TFrmFecharCupom::ActTichet, "20,00"}}, {}, "-5,00", {"20,00"}, 5},
        {"mixed, the change on its cash",
         {{&TFrmFecharCupom::ActTichet, "10,00"}, {&TFrmFecharCupom::ActDinheiro, "10,00"}},
         {},
         "5,00",
         {"10,00"},
         5},
        {"mixed, the change on its ticket",
         {{&TFrmFecharCupom::ActDinheiro, "10,00"}, {&TFrmFecharCupom::ActTichet, "10,00"}},
         {},
         "5,00",
         {"10,00"},
         5},
        {"server pre-sale, promissory note and bank slip",
         {},
         {{3, "NOTA PROMISSORIA", 6, 0}, {5, "BOLETO", 9, 0}},
         nullptr,
         {"6,00", "9,00"},
         0},
        {"server pre-sale, cash described A VISTA with change", {}, {{0, "A VISTA", 20, 5}}, "15,00", {}, 5},
    };
    QStringList numeros;
    int documento = 0;
    for (const TVenda &v : vendas) {
        SCOPED_TRACE(v.Nome);
        if (v.Documento.isEmpty())
            Item(U("3x") + ean1);
        else
            ASSERT_NO_FATAL_FAILURE(PreVendaServidor(++documento, v.Documento));
        const int id = IDZelimo();
        Fecha(v.Pagamentos);
        numeros << Scalar(QStringLiteral("select zelimo_num from zelimo where id = %1").arg(id)).toString();
        EXPECT_NEAR(Scalar(QStringLiteral("select valor_total from zelimo where id = %1").arg(id)).toDouble(),
                    15, 0.001);
        EXPECT_NEAR(
            Scalar(QStringLiteral("select coalesce(sum(troco), 0) from zelimo_formapag where idzelimo = %1")
                       .arg(id))
                .toDouble(),
            v.Troco, 0.001);
    }
    Tela.reset();
    Clock.Advance(10 * 60 * 1000);
    Movimento(Janela->ActSangria, 30);
    Clock.Advance(60 * 60 * 1000);
    FechaCaixa(20);

    // 100,00 + 50,00 in; 20,00 + 10,00 + 10,00 + 20,00 paid in cash; five times 5,00 of change; 30,00 and the
    // closing's 20,00 out.
    const int caixa = Scalar(U("select max(id) from caixa")).toInt();
    EXPECT_EQ(Scalar(QStringLiteral("select fechado from caixa where id = %1").arg(caixa)).toString(),
              U("S"));
    EXPECT_NEAR(SaldoGravado(caixa), 135, 0.001);

    QTemporaryDir pasta;
    const auto texto = [&pasta](const TDocumentoRenderizado &doc, const char *nome) {
        const QString arquivo = pasta.filePath(QString::fromLatin1(nome) + U(".pdf"));
        ExportaPDF(doc, arquivo);
        return TextoPdfArquivo(arquivo);
    };
    const TRelatorios relatorios = Relatorios(caixa);
    const QString resumido = texto(relatorios.Resumido, "resumido");
    const QString detalhado = texto(relatorios.Detalhado, "detalhado");
    const QString movimento = texto(relatorios.Movimento, "movimento");
    const QString fechamento = texto(relatorios.Fechamento, "fechamento");
    // The closing slip, of the session just closed.
    const QString slip = SlipFechamento().simplified();
    const struct {
        const char *Relatorio;
        const QString &Texto;
        const char *Linha;
    } linhas[] = {
        {"Resumido", resumido, "Dinheiro: 4 R$ 35,00"},
        {"Resumido", resumido, "Ticket: 5 R$ 55,00"},
        {"Resumido", resumido, "Outros: 0 R$ 0,00"},
        {"Resumido", resumido, "Entrada Caixa: R$ 150,00"},
        {"Resumido", resumido, "Retirada Caixa: R$ 50,00"},
        {"Resumido", resumido, "Dinheiro Caixa: R$ 135,00"},
        {"Resumido", resumido, "Total Venda: R$ 90,00"},
        {"Movimento de caixa", movimento, "Dinheiro: 4 R$ 35,00"},
        {"Movimento de caixa", movimento, "Ticket: 5 R$ 55,00"},
        {"Movimento de caixa", movimento, "Dinheiro Caixa: R$ 135,00"},
        {"Movimento de caixa", movimento, "Total Venda: R$ 90,00"},
        {"Fechamento", fechamento, "Dinheiro: 4 R$ 35,00"},
        {"Fechamento", fechamento, "Ticket: 5 R$ 55,00"},
        {"Fechamento", fechamento, "Dinheiro Caixa: R$ 135,00"},
        {"Fechamento", fechamento, "Total Venda: R$ 90,00"},
        {"Detalhado", detalhado, "Total Dinheiro R$ 35,00"},
        {"Detalhado", detalhado, "Total Ticket R$ 55,00"},
        {"Detalhado", detalhado, "Total Geral R$ 90,00"},
        {"closing slip", slip, "Valor informado na sangria: 20,00"},
        {"closing slip", slip, "Dinheiro - R$ 35,00 Ticket - R$ 55,00"},
        {"closing slip", slip, "Total: 90,00"},
        {"closing slip", slip, "SANGRIA DE CAIXA - R$ 50,00 SUPRIMENTO DE CAIXA - R$ 150,00"},
    };
    for (const auto &l : linhas) {
        SCOPED_TRACE(l.Relatorio);
        EXPECT_TRUE(l.Texto.contains(U(l.Linha))) << l.Linha << "\n" << l.Texto.toStdString();
    }
    // Each sale's own lines: the drawer's cash from it (less a ticket's change), its vouchers at face value.
    for (qsizetype k = 0; k < numeros.size(); ++k) {
        const TVenda &v = vendas[k];
        SCOPED_TRACE(v.Nome);
        if (v.Dinheiro) {
            const QString dinheiro = numeros[k] + U(" ") + U(v.Dinheiro) + U(" 0,00 0,00 0,00");
            EXPECT_TRUE(detalhado.contains(dinheiro)) << dinheiro.toStdString() << "\n"
                                                      << detalhado.toStdString();
        }
        for (const char *valor : v.Tickets) {
            const QString ticket = numeros[k] + U(" 0,00 0,00 0,00 ") + U(valor);
            EXPECT_TRUE(detalhado.contains(ticket)) << ticket.toStdString() << "\n"
                                                    << detalhado.toStdString();
        }
    }
}

// A sale cancelled after its session was closed, as shops that run two sessions a day meet it: 14,00 in cash
// in the first session, which is closed; the second opened with a sale of 10,00; F5 on the first session's
// sale from the issued list. The first session keeps every figure of its closing (its stored balance, every
// report as it read before the cancel); the 14,00 handed back go out of the second session's drawer, booked
// there as the cancel of that sale, and its reports and stored balance show them; the back office gets the
// refund as a withdrawal of the second session.
TEST_F(DiaVendasTest, ASaleCancelledAfterItsSessionClosedIsRefundedByTheSessionOpenAtTheCancel) {
    const QString ean1 = U("7896054409988"), ean2 = U("0000000000077");
    Clock.Set(TestClock::At(2025, 1, 15, 8, 0, 0));
    AbreSessao(); // 100,00
    const int primeira = Scalar(U("select max(id) from caixa")).toInt();
    AbreTela();
    Item(U("2x") + ean1);
    Item(U("1,6x") + ean2);
    const int venda = IDZelimo();
    Fecha({{&TFrmFecharCupom::ActDinheiro, "14,00"}});
    Tela.reset();
    Clock.Set(TestClock::At(2025, 1, 15, 13, 0, 0));
    FechaCaixa(0);
    ASSERT_EQ(Scalar(QStringLiteral("select fechado from caixa where id = %1").arg(primeira)).toString(),
              U("S"));
    EXPECT_NEAR(SaldoGravado(primeira), 114, 0.001);
    const QStringList antes = Linhas(Relatorios(primeira));

    Clock.Set(TestClock::At(2025, 1, 15, 14, 0, 0));
    AbreSessao(); // 100,00
    const int segunda = Scalar(U("select max(id) from caixa")).toInt();
    ASSERT_NE(segunda, primeira);
    AbreTela();
    Item(U("2x") + ean1);
    Fecha({{&TFrmFecharCupom::ActDinheiro, "10,00"}});
    Clock.Advance(30 * 60 * 1000);
    CancelaEmitido(venda);
    Dialogs.VerifyAllShown();
    Tela.reset();
    EXPECT_EQ(Scalar(QStringLiteral("select cancelado from zelimo where id = %1").arg(venda)).toString(),
              U("S"));
    const QString numero =
        Scalar(QStringLiteral("select zelimo_num from zelimo where id = %1").arg(venda)).toString();
    // The refund: one movement of the second session, tied to the sale; nothing new in the first.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa_mov where idzelimo = %1").arg(venda)).toInt(),
              2);
    EXPECT_EQ(
        Scalar(QStringLiteral("select count(*) from caixa_mov where id_caixa = %1 and idzelimo = %2 and "
                              "dc = 'D' and valor = 14 and origem = 'CANCELAMENTO' and historico = "
                              "'CANCELAMENTO CUPOM No: %3'")
                   .arg(segunda)
                   .arg(venda)
                   .arg(numero))
            .toInt(),
        1);

    // The first session as at its closing: its stored balance, the balance its movements give, every line
    // of its four reports.
    EXPECT_NEAR(SaldoGravado(primeira), 114, 0.001);
    EXPECT_NEAR(SaldoSessao(primeira), 114, 0.001);
    const TRelatorios depois = Relatorios(primeira);
    EXPECT_EQ(Linhas(depois), antes);
    EsperaLinhas(depois, {
                             {"Resumido", "Dinheiro: 1 R$ 14,00"},
                             {"Resumido", "Canceladas: 0 R$ 0,00"},
                             {"Resumido", "Dinheiro Caixa: R$ 114,00"},
                             {"Resumido", "Total Venda: R$ 14,00"},
                             {"Detalhado", "Total Dinheiro R$ 14,00"},
                             {"Fechamento", "Dinheiro Caixa: R$ 114,00"},
                         });

    // The second session: 100,00 + 10,00 in, the 14,00 handed back out, the cancel among its cancels.
    EXPECT_NEAR(SaldoSessao(segunda), 96, 0.001);
    const QStringList cancelamento{U("Canceladas: 1 R$ 14,00"),   U("Entrada Caixa: R$ 100,00"),
                                   U("Retirada Caixa: R$ 14,00"), U("Dinheiro Caixa: R$ 96,00"),
                                   U("Dinheiro: 1 R$ 10,00"),     U("Total Venda: R$ 10,00")};
    const TRelatorios segundaSessao = Relatorios(segunda);
    for (const QString &l : cancelamento)
        EsperaLinhas(segundaSessao, {{"Resumido", l.toUtf8().constData()},
                                     {"Movimento de caixa", l.toUtf8().constData()},
                                     {"Fechamento", l.toUtf8().constData()}});
    EsperaLinhas(segundaSessao,
                 {{"Detalhado", "Total Dinheiro R$ 10,00"}, {"Detalhado", "Total Geral R$ 10,00"}});
    // Its closing slip, the session still open (no closing withdrawal yet), lists the refund among the
    // drawer's movements.
    const QString slip = SlipFechamento().simplified();
    for (const QString &l : {U("Valor informado na sangria: 0,00"), U("Dinheiro - R$ 10,00"), U("Total: 10,00"),
                             U("CANCELAMENTO CUPOM No: ") + numero + U(" - R$ 14,00")})
        EXPECT_TRUE(slip.contains(l)) << l.toStdString() << "\n" << slip.toStdString();
    Clock.Advance(60 * 60 * 1000);
    FechaCaixa(0);
    EXPECT_NEAR(SaldoGravado(segunda), 96, 0.001);
    EXPECT_NEAR(SaldoGravado(primeira), 114, 0.001);

    // The back office: each session's supplies and withdrawals as the till's summary has them, the refund a
    // withdrawal of the second session; the sale stays the first session's, cancelled.
    ASSERT_TRUE(Pg.Exec(U("insert into cfop (cod_cfop, cfop) values (1, '5102'); insert into produto (contador, "
                          "nome, cod_cst, cod_natureza_pis_cofins, codigo_ncm, cod_cfop) values (1, 'PRODUTO 1', "
                          "'000', '101', '22021000', 1), (2, 'PRODUTO 2', '000', '101', '22021000', 1)")));
    Dm->SincronizaDadosServidor(false);
    Dialogs.VerifyAllShown();
    QSqlQuery pg(Pg.Open(U("consulta")));
    const auto servidor = [&pg](const QString &sql) {
        EXPECT_TRUE(pg.exec(sql) && pg.next()) << sql.toStdString() << pg.lastError().text().toStdString();
        return pg.value(0);
    };
    const auto fluxo = [&](int sessao) {
        return servidor(QStringLiteral(
                            "select cod_fluxo_caixa from fluxo_caixa where cod_fluxo_caixa_estacao = %1")
                            .arg(sessao))
            .toInt();
    };
    const auto movimentos = [&](int sessao, const char *tipo) {
        return servidor(
                   QStringLiteral("select coalesce(sum(valor), 0) from troco_retirada where cod_fluxo_caixa "
                                  "= %1 and troco_retirada = '%2'")
                       .arg(fluxo(sessao))
                       .arg(QLatin1String(tipo)))
            .toDouble();
    };
    EXPECT_NEAR(movimentos(primeira, "T"), 100, 0.001);
    EXPECT_NEAR(movimentos(primeira, "R"), 0, 0.001);
    EXPECT_NEAR(movimentos(segunda, "T"), 100, 0.001);
    EXPECT_NEAR(movimentos(segunda, "R"), 14, 0.001);
    EXPECT_EQ(
        servidor(
            QStringLiteral("select count(*) from troco_retirada where cod_troco_retirada_estacao = "
                           "(%1) and troco_retirada = 'R' and valor = 14")
                .arg(
                    Scalar(QStringLiteral("select id from caixa_mov where origem = 'CANCELAMENTO'")).toInt()))
            .toInt(),
        1);
    EXPECT_EQ(servidor(QStringLiteral("select count(*) from venda where cod_venda_estacao = %1 and "
                                      "cod_fluxo_caixa = %2 and cancelado")
                           .arg(venda)
                           .arg(fluxo(primeira)))
                  .toInt(),
              1);
    EXPECT_EQ(Scalar(U("select count(*) from caixa_mov where origem = 'CANCELAMENTO' and sincronizado = 'S'"))
                  .toInt(),
              1);
}

// F5 on a sale of a closed session needs a session to hand the money back from: with none open (closed
// meanwhile at another window) the cancel is refused, told why, and nothing of it is kept.
TEST_F(DiaVendasTest, ASaleOfAClosedSessionIsNotCancelledWithoutASessionToRefundIt) {
    const QString ean1 = U("7896054409988");
    Clock.Set(TestClock::At(2025, 1, 15, 8, 0, 0));
    AbreSessao();
    const int primeira = Scalar(U("select max(id) from caixa")).toInt();
    AbreTela();
    Item(U("3x") + ean1);
    const int venda = IDZelimo();
    Fecha({{&TFrmFecharCupom::ActDinheiro, "15,00"}});
    Tela.reset();
    FechaCaixa(0);
    AbreSessao();
    const int segunda = Scalar(U("select max(id) from caixa")).toInt();
    AbreTela();
    // The second session closed behind the order-entry screen.
    Exec(QStringLiteral("update caixa set fechado = 'S', data_fechamento = '2025-01-15' where id = %1")
             .arg(segunda));
    const double estoque = Scalar(U("select quantidade from estoque where idproduto = 1")).toDouble();
    CancelaEmitido(venda, [this] {
        Dialogs
            .ExpectBox(U("Falha ao cancelar o zelimo. Nada foi gravado: Não há caixa aberto para devolver o "
                         "valor deste zelimo, vendido em um caixa já fechado. Abra o caixa e cancele o zelimo "
                         "novamente."))
            .WithIcon(mtError);
    });
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Scalar(QStringLiteral("select cancelado from zelimo where id = %1").arg(venda)).toString(),
              U("N"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from caixa_mov where idzelimo = %1").arg(venda)).toInt(),
              1);
    EXPECT_DOUBLE_EQ(Scalar(U("select quantidade from estoque where idproduto = 1")).toDouble(), estoque);
    EXPECT_NEAR(SaldoSessao(primeira), 115, 0.001);
}
