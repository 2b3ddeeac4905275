// The session reports of the ribbon ("Resumido", "Detalhado") on a real upgraded till database holding a
// day of one till: cash, card and PIX sales, a sale half in cash and half by credit card, a cancelled
// zelimo, supplies and withdrawals tied to no zelimo (IDZELIMO empty and 0), a service; another till's
// session; a session without movement. Read back from the rendered lines and, through the preview's printer,
// from the PDF text.
#include "test_principal_fixture.h"

#include "Instalacao.h"
#include "Relatorio.h"
#include "TextoPdf.h"
#include "uFrmMovimentoCaixa.h"
#include "uFrmRelSangria.h"
#include "uFrmResumoCaixa.h"
#include "uFrmVendasCli.h"
#include "uRelatoriosCaixa.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The rows are grouped by id range: sessions 50x, zelimos 60x, payments 70x, till movements 80x.
// The tests rely on exact rows, so a new row in till '001' or session 501 shifts the sums of
// kResumido501, kDetalhado501 and kMovimento501. Zelimo 604 has CANCELADO null and must still
// count as a sale, and zelimo 606 repeats number '000001' in till '002', so matching by number
// alone would mix the two tills.
const char *const kDia[] = {
    "insert into funcionario (id, nome, ativo) values (31, 'ANA LIMA', 'T')",
    "insert into funcionario (id, nome, ativo) values (32, 'BETO SOUZA', 'T')",
    "insert into caixa (id, data_abertura, idfunc, fechado, idempresa, caixa, idoperador) values "
    "(501, '2026-03-07 00:00:00', 31, 'S', 1, '001', 7)",
    "insert into caixa (id, data_abertura, idfunc, fechado, idempresa, caixa, idoperador) values "
    "(502, '2026-03-08 00:00:00', 32, 'N', 1, '002', 8)",
    "insert into caixa (id, data_abertura, idfunc, fechado, idempresa, caixa, idoperador) values "
    "(509, '2026-03-09 00:00:00', 31, 'S', 1, '003', 7)",
    // 601 cash with change, 602 cancelled, 603 half cash half credit, 604 debit, 605 PIX; 606 other till.
    "insert into zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, idempresa, cancelado, "
    "data_zelimo, caixa) values (601, '000001', 1, 31, 1, 1, 'N', '2026-03-07 10:00:00', '001')",
    "insert into zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, idempresa, cancelado, "
    "data_zelimo, caixa) values (602, '000002', 1, 31, 1, 1, 'S', '2026-03-07 10:05:00', '001')",
    "insert into zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, idempresa, cancelado, "
    "data_zelimo, caixa) values (603, '000003', 1, 31, 1, 1, 'N', '2026-03-07 10:10:00', '001')",
    "insert into zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, idempresa, cancelado, "
    "data_zelimo, caixa) values (604, '000004', 1, 31, 1, 1, null, '2026-03-07 10:15:00', '001')",
    "insert into zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, idempresa, cancelado, "
    "data_zelimo, caixa) values (605, '000005', 1, 31, 1, 1, 'N', '2026-03-07 10:20:00', '001')",
    "insert into zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, idempresa, cancelado, "
    "data_zelimo, caixa) values (606, '000001', 1, 32, 1, 1, 'N', '2026-03-08 09:00:00', '002')",
    "insert into zelimo_formapag (id, idzelimo, valor, troco, tipo_documento, descricao, vincular) values "
    "(701, 601, 60, 5, 0, 'DINHEIRO', 'N')",
    "insert into zelimo_formapag (id, idzelimo, valor, troco, tipo_documento, descricao, vincular) values "
    "(702, 602, 99, 0, 0, 'DINHEIRO', 'N')",
    "insert into zelimo_formapag (id, idzelimo, valor, troco, tipo_documento, descricao, vincular) values "
    "(703, 603, 30, 0, 0, 'Dinheiro', 'N')",
    "insert into zelimo_formapag (id, idzelimo, valor, troco, tipo_documento, descricao, vincular, tipo_tef) "
    "values (704, 603, 20, 0, 2, 'CARTAO', 'S', 'credito')",
    "insert into zelimo_formapag (id, idzelimo, valor, troco, tipo_documento, descricao, vincular, tipo_tef) "
    "values (705, 604, 15, 0, 2, 'CARTAO', 'S', 'DEBITO')",
    "insert into zelimo_formapag (id, idzelimo, valor, troco, tipo_documento, descricao, vincular) values "
    "(706, 605, 12, 0, 8, 'PIX', 'N')",
    "insert into zelimo_formapag (id, idzelimo, valor, troco, tipo_documento, descricao, vincular) values "
    "(707, 606, 1000, 0, 0, 'DINHEIRO', 'N')",
    // The sales' movements carry the zelimo's whole total.
    "insert into caixa_mov (id, id_caixa, historico, origem, dc, valor, idfunc, idzelimo) values "
    "(801, 501, 'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', 55, 31, 601)",
    "insert into caixa_mov (id, id_caixa, historico, origem, dc, valor, idfunc, idzelimo) values "
    "(802, 501, 'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', 99, 31, 602)",
    "insert into caixa_mov (id, id_caixa, historico, origem, dc, valor, idfunc, idzelimo) values "
    "(803, 501, 'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', 50, 31, 603)",
    "insert into caixa_mov (id, id_caixa, historico, origem, dc, valor, idfunc, idzelimo) values "
    "(804, 501, 'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', 15, 31, 604)",
    "insert into caixa_mov (id, id_caixa, historico, origem, dc, valor, idfunc, idzelimo) values "
    "(805, 501, 'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', 12, 31, 605)",
    "insert into caixa_mov (id, id_caixa, historico, origem, dc, valor, idfunc, idzelimo) values "
    "(806, 502, 'EMISSAO DE CUPOM FISCAL No: ', 'MOVIMENTO', 'C', 1000, 32, 606)",
    "insert into caixa_mov (id, id_caixa, historico, origem, dc, valor, idfunc, idzelimo) values "
    "(807, 501, 'SUPRIMENTO DE CAIXA', 'MOVIMENTO', 'C', 20, 31, null)",
    "insert into caixa_mov (id, id_caixa, historico, origem, dc, valor, idfunc, idzelimo) values "
    "(808, 501, 'SUPRIMENTO DE CAIXA', 'MOVIMENTO', 'C', 30, 31, 0)",
    "insert into caixa_mov (id, id_caixa, historico, origem, dc, valor, idfunc, idzelimo) values "
    "(809, 501, 'SANGRIA DE CAIXA', 'MOVIMENTO', 'D', 15, 31, 0)",
    "insert into caixa_mov (id, id_caixa, historico, origem, dc, valor, idfunc, idzelimo) values "
    "(810, 501, 'SANGRIA DE CAIXA', 'MOVIMENTO', 'D', 10, 31, null)",
    "update caixa_mov set data_mov = '2026-03-07 12:00:00', motivo_sangria = 'DEPOSITO NO BANCO' where id = "
    "809",
    "update caixa_mov set data_mov = '2026-03-07 15:00:00', motivo_sangria = 'PAGAMENTO DE FRETE' where id = "
    "810",
    // The closing withdrawal of the session without sales, of nothing.
    "insert into caixa_mov (id, id_caixa, data_mov, historico, origem, dc, valor, idfunc, idzelimo, "
    "motivo_sangria) values (813, 509, '2026-03-09 18:00:00', 'SANGRIA DE CAIXA', 'MOVIMENTO', 'D', 0, 31, "
    "0, "
    "'FECHAMENTO DE CAIXA')",
    "insert into caixa_mov (id, id_caixa, historico, origem, dc, valor, idfunc, idzelimo) values "
    "(811, 501, 'CREDITO CONTA CORRENTE', 'SERVICO', 'C', 25, 31, null)",
    "insert into caixa_mov (id, id_caixa, historico, origem, dc, valor, idfunc, idzelimo) values "
    "(812, 502, 'SUPRIMENTO DE CAIXA', 'MOVIMENTO', 'C', 70, 32, null)",
};

// Cash 60 + 30 less the change 5; entries 20 + 30 + 25; withdrawals 15 + 10; cash in the till
// 85 - (25 - 75); sales 15 + 20 + 12 + 90 - 5.
const QStringList kResumido501 = {
    "Relatório Resumo Caixa - Resumido",
    "Data: 07/03/2026",
    "Operador: ANA LIMA",
    "Caixa: 001",
    "Dinheiro: 2 R$ 85,00",
    "Débito: 1 R$ 15,00",
    "Crédito: 1 R$ 20,00",
    "Pix: 1 R$ 12,00",
    "Ticket: 0 R$ 0,00",
    "PicPay: 0 R$ 0,00",
    "Outros: 0 R$ 0,00",
    "Serviços: 1 R$ 25,00",
    "Canceladas: 1 R$ 99,00",
    "Entrada Caixa: R$ 75,00",
    "Retirada Caixa:  R$ 25,00",
    "Dinheiro Caixa:  R$ 135,00",
    "Total Venda: R$ 132,00",
    "Software Orvalis - (11) 4000-1234",
};

// Each line carries what was paid in its kind: the cash lines what was paid in cash less the change (the
// half-cash sale 000003 its 30,00, its card part on a line of its own), the kind-6 payment under "Outras";
// "Total Geral" is the summary's "Total Venda".
const QStringList kDetalhado501 = {
    "Relatório Resumo Caixa Detalhado",
    "Data: 07/03/2026",
    "Operador: ANA LIMA",
    "Caixa: 001",
    "Venda Dinheiro Débito: Crédito: Outras",
    "000001 55,00 0,00 0,00 0,00",
    "000003 30,00 0,00 0,00 0,00",
    "000003 0,00 0,00 20,00 0,00",
    "000004 0,00 15,00 0,00 0,00",
    "000005 0,00 0,00 0,00 12,00",
    "Total Dinheiro R$ 85,00",
    "Total Débito R$ 15,00",
    "Total Crédito R$ 20,00",
    "Total Pix R$ 12,00",
    "Total Ticket R$ 0,00",
    "Total PicPay R$ 0,00",
    "Total Outros R$ 0,00",
    "Total Geral R$ 132,00",
    "Software Orvalis - (11) 4000-1234",
    "Página 1",
};

// Turns the expected lines into the single run of text that is compared with a PDF's text. Each
// line is simplified first, so the double space in "Retirada Caixa:  R$ 25,00" becomes one and the
// line breaks become spaces.
QString Junta(const QStringList &linhas) {
    QStringList s;
    for (const QString &l : linhas)
        s << l.simplified();
    return s.join(QLatin1Char(' '));
}

// Prints the preview's document through the preview's own printer into a PDF file; returns its text.
QString ImprimePrevisao(QPrintPreviewDialog &d, const QString &arquivo) {
    // The widget is looked up among the dialog's children. If there is none, the empty result
    // makes the caller's text comparison fail instead of dereferencing null.
    auto *w = d.findChild<QPrintPreviewWidget *>();
    if (!w) return {};
    QPrinter *printer = nullptr;
    // The preview widget has no accessor for its printer, so it is picked up from the signal that
    // asks for the pages to be drawn. This connection only notes the pointer; the drawing is left
    // to the handler the preview already has.
    QObject::connect(w, &QPrintPreviewWidget::paintRequested, w, [&printer](QPrinter *p) { printer = p; });
    // Emits paintRequested before it returns, so the printer is known on the next line.
    w->updatePreview();
    if (!printer) return {};
    // Format and file name have to be set before print(), which emits paintRequested again with
    // this printer, and this time the pages go to the PDF file instead of the preview.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(arquivo);
    w->print();
    return TextoPdfArquivo(arquivo);
}

// Base fixture for the report tests. It seeds the day of kDia before each test and offers
// ExpectTela, which drives a session screen from the choice of a session to the text of the
// printed PDF. Tests without a screen call the report functions directly on Conexao and compare
// their lines with the same constants.
class RelCaixaTest : public PrincipalZelimoTest {
protected:
    // The database must be open before the rows go in. The support phone is written here because
    // the reports end in "Software Orvalis - (11) 4000-1234"; with another number the expected
    // footers no longer match.
    void SetUp() override {
        PrincipalZelimoTest::SetUp();
        AbreBanco();
        // The statements run in array order, which matters for the two updates that give movements
        // 809 and 810 their date and reason: they need the rows inserted before them.
        for (const char *sql : kDia)
            Exec(QString::fromUtf8(sql));
        GravaInstalacao(QString::fromLatin1(Instalacao::TELEFONE_SUPORTE), QStringLiteral("(11) 4000-1234"));
    }

    // The scripted screen: the session chosen in its list, confirmed, and the preview printed into a PDF
    // through its own printer; returns that PDF's text.
    template <class TForm> void ExpectTela(int idCaixa, QString &texto) {
        // Only registers the script; it runs when the screen opens. Call it before triggering the
        // ribbon item, and keep texto alive until that trigger returns, since both lambdas hold it
        // by reference.
        Dialogs.ExpectForm<TForm>([this, idCaixa, &texto](TForm &tela) {
            // The session is found without touching the screen's date, so the list must hold
            // sessions of March 2026 whatever day the test runs.
            EXPECT_TRUE(tela.qryCaixas->Locate(QStringLiteral("ID"), idCaixa));
            // RecNo counts from 1 and grid rows from 0: the first record, RecNo 1, is row 0. The
            // check that follows proves that the grid's choice and the dataset's record are the
            // same session.
            tela.GrdCaixas->selectRow(tela.qryCaixas->RecNo() - 1);
            EXPECT_EQ(tela.CaixaSelecionado(), idCaixa);
            // The preview's script is registered before the confirm click because that click opens
            // the preview, and control comes back here only once it has closed.
            Dialogs.ExpectForm<QPrintPreviewDialog>([this, &texto](QPrintPreviewDialog &d) {
                texto = ImprimePrevisao(d, Pasta.filePath(QStringLiteral("previsao.pdf")));
                return int(mrCancel);
            });
            tela.BtnConfirmar->click();
            tela.BtnCancelar->click();
            return int(mrCancel);
        });
    }
    // Receives the PDFs and is deleted with the fixture object, which googletest creates anew for
    // each test. Two ExpectTela calls in one test write the same previsao.pdf; the first text has
    // already been read by then.
    QTemporaryDir Pasta;
};

// Session 501 is compared as a whole list, so a moved, missing or extra line fails. Session 502
// has one cash sale of 1000 and a supply of 70, and is checked on three lines: they show that the
// figures of 501 don't leak into it, and that thousands are written with a point.
TEST_F(RelCaixaTest, SummaryOfTheChosenSessionInItsOwnOrder) {
    EXPECT_EQ(RelatorioResumoCaixaResumido(Conexao, 501).Linhas(), kResumido501);
    const QStringList outra = RelatorioResumoCaixaResumido(Conexao, 502).Linhas();
    EXPECT_TRUE(outra.contains("Dinheiro: 1 R$ 1.000,00")) << outra.join('\n').toStdString();
    EXPECT_TRUE(outra.contains("Entrada Caixa: R$ 70,00"));
    EXPECT_TRUE(outra.contains("Total Venda: R$ 1.000,00"));
}

// Keeps two cases apart. Session 509 exists and has only a withdrawal of 0, so its summary is a
// page of zeros while its sales list has no page at all. Session 999 doesn't exist, so even the
// summary has no page. Callers can take an empty Paginas as nothing to print.
TEST_F(RelCaixaTest, SessionWithoutMovementSummarisesZerosAndListsNothing) {
    const QStringList linhas = RelatorioResumoCaixaResumido(Conexao, 509).Linhas();
    // These are exact matches on the rendered lines, not simplified ones, so "Dinheiro Caixa:  R$
    // 0,00" needs both of its spaces.
    for (const char *l : {"Dinheiro: 0 R$ 0,00", "Canceladas: 0 R$ 0,00", "Entrada Caixa: R$ 0,00",
                          "Dinheiro Caixa:  R$ 0,00", "Total Venda: R$ 0,00"})
        EXPECT_TRUE(linhas.contains(QString::fromUtf8(l))) << l;
    EXPECT_TRUE(RelatorioResumoCaixaDetalhado(Conexao, 509).Paginas.isEmpty());
    EXPECT_TRUE(RelatorioResumoCaixaResumido(Conexao, 999).Paginas.isEmpty()) << "no such session";
}

// The cancelled 000002 must be absent, and 000003 appears twice, once for each of its payments.
// The columns add up to the totals: 55 + 30 = 85 in cash, and 85 + 15 + 20 + 12 = 132 over all.
TEST_F(RelCaixaTest, SalesListOfTheSessionWithItsSums) {
    const TDocumentoRenderizado doc = RelatorioResumoCaixaDetalhado(Conexao, 501);
    EXPECT_EQ(doc.Linhas(), kDetalhado501);
    // Stops the test when there isn't exactly one page, because first() on an empty list is not
    // allowed.
    ASSERT_EQ(doc.Paginas.size(), 1);
    EXPECT_DOUBLE_EQ(doc.Paginas.first().LarguraMm, 72);
}

// Goes the whole way from the ribbon item through the session screen and the preview to the PDF,
// and expects the text the report functions give directly. If a preview never opened, its string
// would stay empty and the comparison would fail.
TEST_F(RelCaixaTest, RibbonItemsShowAndPrintTheChosenSession) {
    CriaJanela();
    QString resumido, detalhado;
    ExpectTela<TFrmResumoCaixaResumido>(501, resumido);
    Janela->dxBarButton1->trigger();
    EXPECT_EQ(resumido, Junta(kResumido501));
    ExpectTela<TfrmResumoCaixaDetalhado>(501, detalhado);
    Janela->dxBarButton3->trigger();
    EXPECT_EQ(detalhado, Junta(kDetalhado501));
}

// Session 509 gives the sales list no page, so confirming it must show a message instead of a
// preview. The box is announced before the click because the click is what raises it.
TEST_F(RelCaixaTest, EmptySalesListTellsTheOperator) {
    Dialogs.ExpectForm<TfrmResumoCaixaDetalhado>([this](TfrmResumoCaixaDetalhado &tela) {
        EXPECT_TRUE(tela.qryCaixas->Locate(QStringLiteral("ID"), 509));
        tela.GrdCaixas->selectRow(tela.qryCaixas->RecNo() - 1);
        Dialogs.ExpectBox(QStringLiteral("Não existe movimento para emissão.")).WithIcon(mtInformation);
        tela.BtnConfirmar->click();
        EXPECT_TRUE(tela.isVisible()) << "the screen stays open";
        return int(mrCancel);
    });
    AbreFormModal<TfrmResumoCaixaDetalhado>();
}

// The grid must show as many rows as the dataset has records. The count is only bounded from
// below, at the three sessions of kDia, so sessions already in the database don't break the test.
TEST_F(RelCaixaTest, SummaryScreenListsEveryEmployeeAndToday) {
    Dialogs.ExpectForm<TFrmResumoCaixaResumido>([](TFrmResumoCaixaResumido &tela) {
        EXPECT_GE(tela.CbxOperador->findText(QStringLiteral("ANA LIMA")), 0);
        EXPECT_GE(tela.CbxOperador->findText(QStringLiteral("BETO SOUZA")), 0);
        EXPECT_EQ(tela.EdtData->date(), DateTimeToQDate(Now()));
        EXPECT_EQ(tela.GrdCaixas->model()->rowCount(), tela.qryCaixas->RecordCount());
        EXPECT_GE(tela.qryCaixas->RecordCount(), 3);
        return int(mrCancel);
    });
    AbreFormModal<TFrmResumoCaixaResumido>();
}

// The period is matched against the day a session was opened. 7 March takes in session 501 with
// its two withdrawals; 8 to 9 March takes in 502, which has only a supply, and 509 with its
// closing withdrawal; 8 March alone leaves nothing and so no page.
TEST_F(RelCaixaTest, WithdrawalsOfTheSessionsOpenedInThePeriod) {
    const TDocumentoRenderizado dia =
        RelatorioSangrias(Conexao, EncodeDate(2026, 3, 7), EncodeDate(2026, 3, 7));
    ASSERT_EQ(dia.Paginas.size(), 1);
    EXPECT_DOUBLE_EQ(dia.Paginas.first().LarguraMm, 210);
    EXPECT_DOUBLE_EQ(dia.Paginas.first().AlturaMm, 297);
    const QStringList linhas = dia.Linhas();
    EXPECT_EQ(linhas.mid(0, 4), (QStringList{"Relatorio de sangrias", "Período entre 07/03/2026 à 07/03/2026",
                                             "Página 1", "Data Movto Operador Valor Movto"}));
    // Four heading lines plus two lines for each of the two withdrawals make 8. Stopping here
    // keeps the later checks from running on a list of another shape.
    ASSERT_EQ(linhas.size(), 8) << linhas.join('\n').toStdString();
    const QStringList linhas809 = {"07/03/2026 ANA LIMA 15,00", "Motivo: DEPOSITO NO BANCO"};
    const QStringList linhas810 = {"07/03/2026 ANA LIMA 10,00", "Motivo: PAGAMENTO DE FRETE"};
    // Each reason must come right after its own withdrawal, while the order of the two withdrawals
    // is left open. The test for >= 0 is needed because indexOf gives -1 for a missing line, and
    // -1 + 1 = 0 would match a reason standing on the first line.
    EXPECT_TRUE(linhas.indexOf(linhas809[0]) >= 0 &&
                linhas.indexOf(linhas809[1]) == linhas.indexOf(linhas809[0]) + 1)
        << linhas.join('\n').toStdString();
    EXPECT_TRUE(linhas.indexOf(linhas810[0]) >= 0 &&
                linhas.indexOf(linhas810[1]) == linhas.indexOf(linhas810[0]) + 1)
        << linhas.join('\n').toStdString();

    // Skipping the four heading lines leaves just the entry of 509, so the supply of 70 in session
    // 502 is not taken for a withdrawal.
    const QStringList fechamento =
        RelatorioSangrias(Conexao, EncodeDate(2026, 3, 8), EncodeDate(2026, 3, 9)).Linhas();
    EXPECT_EQ(fechamento.mid(4), (QStringList{"09/03/2026 ANA LIMA 0,00", "Motivo: FECHAMENTO DE CAIXA"}))
        << "a closing withdrawal of nothing is listed";
    EXPECT_TRUE(RelatorioSangrias(Conexao, EncodeDate(2026, 3, 8), EncodeDate(2026, 3, 8)).Paginas.isEmpty());
}

// The first print click happens while no preview is expected, the second after the period has been
// widened by a day. The preview's script must stay between the two clicks, or the first would no
// longer prove that an empty period opens nothing.
TEST_F(RelCaixaTest, WithdrawalsFromTheRibbonShowOnlyWhenThereAreAny) {
    CriaJanela();
    QString texto;
    Dialogs.ExpectForm<TFrmRelSangria>([this, &texto](TFrmRelSangria &tela) {
        tela.EdtDataIni->setDate(QDate(2026, 3, 8));
        tela.EdtDataFim->setDate(QDate(2026, 3, 8));
        tela.BtnImprimir->click(); // nothing in the period: no preview
        tela.EdtDataFim->setDate(QDate(2026, 3, 9));
        Dialogs.ExpectForm<QPrintPreviewDialog>([this, &texto](QPrintPreviewDialog &d) {
            texto = ImprimePrevisao(d, Pasta.filePath(QStringLiteral("sangrias.pdf")));
            return int(mrCancel);
        });
        tela.BtnImprimir->click();
        return int(mrCancel);
    });
    Janela->dxBarLargeButton30->click();
    // The period line must show the dates typed on the screen, and the text must hold no other
    // withdrawal than that of session 509.
    EXPECT_EQ(texto,
              QStringLiteral("Relatorio de sangrias Período entre 08/03/2026 à 09/03/2026 Página 1 Data "
                             "Movto Operador Valor Movto 09/03/2026 ANA LIMA 0,00 Motivo: FECHAMENTO DE "
                             "CAIXA"));
}

// Deliveries of 07/03: two customers, one of an id past six digits, the final consumer; the cancelled
// zelimo 602 counts with its customer.
const char *const kEntregas[] = {
    "update zelimo set data_entrega = '2026-03-07 00:00:00', idcliente = 10, cliente = 'JOAO', valor_total = "
    "55 "
    "where id = 601",
    "update zelimo set data_entrega = '2026-03-07 00:00:00', idcliente = 10, cliente = 'JOAO', valor_total = "
    "99 "
    "where id = 602",
    "update zelimo set data_entrega = '2026-03-07 00:00:00', valor_total = 50 where id = 603",
    "update zelimo set data_entrega = '2026-03-07 00:00:00', idcliente = 2147483000, cliente = 'GRANDE', "
    "valor_total = 15 where id = 604",
    "insert into zelimo_itens (id, idzelimo, idproduto, descricao, quantidade, valor_total) values "
    "(901, 601, 1, 'CAFE', 2, 10)",
    "insert into zelimo_itens (id, idzelimo, idproduto, descricao, quantidade, valor_total) values "
    "(902, 601, 2, 'PAO', 3, 45)",
    "insert into zelimo_itens (id, idzelimo, idproduto, descricao, quantidade, valor_total) values "
    "(903, 602, 1, 'CAFE', 1, 99)",
    "insert into zelimo_itens (id, idzelimo, idproduto, descricao, quantidade, valor_total) values "
    "(904, 603, 3, 'SUCO', 1, 50)",
    "insert into zelimo_itens (id, idzelimo, idproduto, descricao, quantidade, valor_total) values "
    "(905, 604, 4, 'AGUA', 1, 15)",
};

// Uses the deliveries of kEntregas on top of the day's sales. The total of the period is 55 + 99 +
// 50 + 15 = 219, with the cancelled 602 included; zelimos 605 and 606 get no delivery date here
// and stay out of it.
TEST_F(RelCaixaTest, SalesByCustomerFromTheRibbon) {
    for (const char *sql : kEntregas)
        Exec(QString::fromUtf8(sql));
    CriaJanela();
    QString texto;
    Dialogs.ExpectForm<TFrmVendasCli>([this, &texto](TFrmVendasCli &tela) {
        EXPECT_EQ(tela.EdtDataIni->date(), DateTimeToQDate(Now()).addDays(-30));
        // An empty period comes first: the total must read 0,00 and the print click must open no
        // preview, so none is expected yet.
        tela.EdtDataIni->setDate(QDate(2026, 3, 8));
        tela.EdtDataFim->setDate(QDate(2026, 3, 8));
        tela.BtnLocalizar->click();
        EXPECT_EQ(tela.EdtValorTotal->text(), QStringLiteral("0,00"));
        tela.BtnImprimir->click(); // no customers: no preview

        // Only the start moves back, so the period is now 7 to 8 March, as the heading of the PDF
        // must say. The new date has no effect on the lists until BtnLocalizar is clicked.
        tela.EdtDataIni->setDate(QDate(2026, 3, 7));
        tela.BtnLocalizar->click();
        EXPECT_EQ(tela.EdtValorTotal->text(), QStringLiteral("219,00"));
        EXPECT_EQ(tela.qryClientes->RecordCount(), 3);
        EXPECT_TRUE(tela.qryClientes->Locate(QStringLiteral("IDCLIENTE"), 10));
        tela.GrdClientes->selectRow(tela.qryClientes->RecNo() - 1);
        // Three item rows belong to customer 10, but the two of CAFE are merged into one, which
        // leaves CAFE and PAO.
        EXPECT_EQ(tela.GrdItens->model()->rowCount(), 2) << "the items of the chosen customer";
        Dialogs.ExpectForm<QPrintPreviewDialog>([this, &texto](QPrintPreviewDialog &d) {
            texto = ImprimePrevisao(d, Pasta.filePath(QStringLiteral("clientes.pdf")));
            return int(mrCancel);
        });
        tela.BtnImprimir->click();
        // The drop from 2 rows to 1 shows that the choice has left JOAO, as each of the other two
        // customers bought a single product.
        EXPECT_EQ(tela.GrdItens->model()->rowCount(), 1) << "the grid follows the first customer again";
        return int(mrCancel);
    });
    Janela->dxBarLargeButton31->click();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Vendas por cliente Período de 07/03/2026 à 08/03/2026")))
        << texto.toStdString();
    // The groups are searched for one by one, so their order is not fixed. For JOAO, CAFE sums
    // both zelimos: quantity 2 + 1 = 3 and value 10 + 99 = 109, and with PAO at 45 the group comes
    // to 154.
    for (const char *grupo : {"JOAO R$ 154,00 Produto Qtd Valor CAFE 3 109,00 PAO 3 45,00 Total 154,00",
                              "CONSUMIDOR FINAL R$ 50,00 Produto Qtd Valor SUCO 1 50,00 Total 50,00",
                              // an id past six digits fits its text: the items find their customer
                              "GRANDE R$ 15,00 Produto Qtd Valor AGUA 1 15,00 Total 15,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(grupo))) << grupo << "\n" << texto.toStdString();
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Total geral 219,00"))) << texto.toStdString();
}

// Zelimos copied from the server's pre-sales carry a time in DATA_ENTREGA: the period's last day counts
// whole, and the day after it not at all.
TEST_F(RelCaixaTest, SalesByCustomerTakeTheWholeLastDay) {
    // The two dates sit on either side of the limit. 605 at 18:30 on 8 March is lost if the period
    // ends at that day's midnight, and 604 at 00:00 on 9 March slips in if the following midnight
    // is included.
    Exec(QStringLiteral("update zelimo set data_entrega = '2026-03-08 18:30:00', valor_total = 12 where id = 605"));
    Exec(QStringLiteral("update zelimo set data_entrega = '2026-03-09 00:00:00', valor_total = 7 where id = 604"));
    Exec(QStringLiteral("insert into zelimo_itens (id, idzelimo, idproduto, descricao, quantidade, valor_total) "
                        "values (906, 605, 5, 'BOLO', 2, 12)"));
    // Periods with the customers and total expected. The first two end on 8 March and must find
    // 605 alone (12), the third must find 604 alone (7), and the last lies after both.
    const struct {
        QDate ini, fim;
        int clientes;
        double total;
    } periodos[] = {
        {{2026, 3, 8}, {2026, 3, 8}, 1, 12},
        {{2026, 3, 1}, {2026, 3, 8}, 1, 12},
        {{2026, 3, 9}, {2026, 3, 9}, 1, 7},
        {{2026, 3, 10}, {2026, 3, 10}, 0, 0},
    };
    for (const auto &p : periodos) {
        TSQLQuery clientes, itens;
        // Both bounds come from plain dates with no time of day, so the sale at 18:30 is found
        // only if the opening of the query stretches the end to cover the whole day.
        AbreVendasCli(clientes, SQLVendasCliClientes(), Conexao, QDateToDateTime(p.ini), QDateToDateTime(p.fim));
        AbreVendasCli(itens, SQLVendasCliItens(), Conexao, QDateToDateTime(p.ini), QDateToDateTime(p.fim));
        EXPECT_EQ(clientes.RecordCount(), p.clientes) << p.fim.toString().toStdString();
        double total = 0;
        // Adds up the customers' totals by walking the query, so a sale counted under a second
        // customer would show in the sum as well as in the record count.
        for (clientes.First(); !clientes.Eof(); clientes.Next())
            total += clientes.FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat();
        EXPECT_DOUBLE_EQ(total, p.total) << p.fim.toString().toStdString();
        EXPECT_EQ(itens.Eof(), p.clientes == 0);
    }
}

// ---- Session movement -------------------------------------------------------------------------------------

// Card NSUs, named customers (the cancelled 602 left out) and the closing of 501 and 509.
const char *const kMovimento[] = {
    "update zelimo_formapag set nsu_doc = '111' where id = 704",
    "update zelimo_formapag set nsu_doc = '222' where id = 705",
    "update zelimo set cliente = 'JOAO' where id in (601, 602)",
    "update zelimo set cliente = 'ANA' where id = 603",
    "update caixa set data_fechamento = '2026-03-07 20:00:00', hora_fechamento = '2026-03-07 20:00:00' "
    "where id = 501",
    "update caixa set data_fechamento = '2026-03-09 18:00:00', hora_fechamento = '2026-03-09 18:00:00' "
    "where id = 509",
};

// Adds to the seeded day what the movement screens show: card numbers, customer names and closing
// times. Session 502 gets no closing time and so remains open, which the period screen's test
// depends on.
class MovimentoCaixaTest : public RelCaixaTest {
protected:
    // The base must run first: kMovimento consists of updates, and without the rows of kDia they
    // would match nothing and change nothing.
    void SetUp() override {
        RelCaixaTest::SetUp();
        for (const char *sql : kMovimento)
            Exec(QString::fromUtf8(sql));
    }
    // Reads a grid through its model as displayed text, one string per row with the cells joined
    // by '|'. An empty cell still leaves its separator, so the columns keep their places, and a
    // grid without rows gives an empty list.
    static QStringList Linhas(QTableView *grade) {
        QStringList linhas;
        QAbstractItemModel *m = grade->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList l;
            for (int c = 0; c < m->columnCount(); ++c)
                l << m->index(r, c).data().toString();
            linhas << l.join(QLatin1Char('|'));
        }
        return linhas;
    }
    // Chooses a session as a user would. ASSERT_TRUE needs a void function and leaves only this
    // helper, so after a failed lookup the calling test goes on with whatever was selected before.
    template <class TForm> static void Seleciona(TForm &tela, int idCaixa) {
        ASSERT_TRUE(tela.qryCaixas->Locate(QStringLiteral("ID"), idCaixa));
        const QModelIndex celula = tela.GrdCaixas->model()->index(tela.qryCaixas->RecNo() - 1, 0);
        tela.GrdCaixas->setCurrentIndex(celula);
        // Setting the current index does not emit clicked, so the signal is sent by hand for a
        // screen that reacts to the click.
        emit tela.GrdCaixas->clicked(celula);
    }
};

// The lines the movement adds under the summary of 501: the card sales by type, the customers, the
// withdrawals tied to no zelimo (empty and 0), each with its sum.
const QStringList kMovimento501 = {
    "Cartão DEBITO",
    "222 15,00",
    "Total 15,00",
    "Cartão credito",
    "111 20,00",
    "Total 20,00",
    "Clientes",
    "ANA 50,00",
    "JOAO 55,00",
    "Total 105,00",
    "Sangrias",
    "DEPOSITO NO BANCO 15,00",
    "PAGAMENTO DE FRETE 10,00",
    "Total 25,00",
};

// Checks the same session three ways: in the grids, after changes of operator and date, and in the
// PDF. The printed report must be the summary of 501 followed by the card, customer and withdrawal
// lists, with the footer once at the end.
TEST_F(MovimentoCaixaTest, SessionMovementListsAndReportFromTheRibbon) {
    CriaJanela();
    // A click on a disabled button does nothing, so without this check the screen would simply
    // never open and the cause would be hard to see.
    ASSERT_TRUE(Janela->dxBarLargeButton32->defaultAction()->isEnabled());
    QString texto;
    Dialogs.ExpectForm<TFrmMovimentoCaixa>([this, &texto](TFrmMovimentoCaixa &tela) {
        EXPECT_GE(tela.CbxOperador->findText(QStringLiteral("ANA LIMA")), 0);
        Seleciona(tela, 501);
        // The row starts with credit 20, debit 15 and cash 85 and ends with the sales total. The
        // 12,00 paid by PIX has no column of its own here but is part of that total: 20 + 15 + 85
        // + 12 = 132.
        EXPECT_EQ(Linhas(tela.GrdResumo),
                  QStringList{"20,00|15,00|85,00|0,00|0,00|0,00|25,00|75,00|25,00|132,00"});
        // The card type is shown as it was stored, so 'credito' keeps its lower case next to
        // 'DEBITO'.
        EXPECT_EQ(Linhas(tela.GrdCartoes), (QStringList{"DEBITO|222|15", "credito|111|20"}));
        // What each paid: JOAO's 60,00 in cash less the 5,00 change.
        EXPECT_EQ(Linhas(tela.GrdClientes), (QStringList{"ANA|50", "JOAO|55"}));
        EXPECT_EQ(Linhas(tela.GrdSangrias), (QStringList{"DEPOSITO NO BANCO|15", "PAGAMENTO DE FRETE|10"}));
        // The date and the operator change nothing but rerun the summary.
        tela.CbxOperador->setCurrentIndex(tela.CbxOperador->findText(QStringLiteral("BETO SOUZA")));
        tela.EdtData->setDate(QDate(2020, 1, 1));
        // Only the last column, the sales total, is compared. value(0) gives an empty string for a
        // grid without rows, so that case fails the check instead of reading past the end.
        EXPECT_EQ(Linhas(tela.GrdResumo).value(0).section('|', -1), QStringLiteral("132,00"));
        Dialogs.ExpectForm<QPrintPreviewDialog>([this, &texto](QPrintPreviewDialog &d) {
            texto = ImprimePrevisao(d, Pasta.filePath(QStringLiteral("movimento.pdf")));
            return int(mrCancel);
        });
        tela.BtnVisualizar->click();
        tela.BtnSair->click();
        // BtnSair has already been clicked, so the script gives mrNone rather than a cancel result
        // like the other scripts.
        return int(mrNone);
    });
    Janela->dxBarLargeButton32->click();
    // The expected text is built from the summary's own lines, so a change to kResumido501 carries
    // over to this report.
    QStringList esperado = kResumido501;
    esperado.removeLast(); // the footer closes the page
    EXPECT_EQ(texto, Junta(esperado + kMovimento501 + QStringList{"Software Orvalis - (11) 4000-1234"}));
}

// A session without sales still gives one full row of zeros, not an empty grid. Its withdrawal of
// 0 counts as an entry and is listed, while the empty customer list leaves out its heading as
// well.
TEST_F(MovimentoCaixaTest, SessionWithoutMovementShowsZerosAndTheReportItsSummaryOnly) {
    Dialogs.ExpectForm<TFrmMovimentoCaixa>([this](TFrmMovimentoCaixa &tela) {
        Seleciona(tela, 509);
        EXPECT_EQ(Linhas(tela.GrdResumo), QStringList{"0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00"});
        EXPECT_TRUE(Linhas(tela.GrdCartoes).isEmpty());
        EXPECT_EQ(Linhas(tela.GrdSangrias), QStringList{"FECHAMENTO DE CAIXA|0"});
        // The report is built from the screen's own queries, so it covers the session selected
        // above; the selection has to come first.
        const TDocumentoRenderizado doc =
            RelatorioMovimentoCaixa(*tela.qryResumo, *tela.qryCartoes, *tela.qryClientes, *tela.qrySangrias);
        const QStringList linhas = doc.Linhas();
        EXPECT_TRUE(linhas.contains(QStringLiteral("Total Venda: R$ 0,00")))
            << linhas.join('\n').toStdString();
        EXPECT_FALSE(linhas.contains(QStringLiteral("Clientes")));
        EXPECT_TRUE(linhas.contains(QStringLiteral("FECHAMENTO DE CAIXA 0,00")));
        return int(mrCancel);
    });
    AbreFormModal<TFrmMovimentoCaixa>();
}

// This screen chooses sessions by the day they were closed. It starts on today, where the print
// click must give the message, and then moves to 7 to 9 March, where it lists 501 and 509.
TEST_F(MovimentoCaixaTest, PeriodScreenListsTheSessionsClosedInItAndTheirMovement) {
    CriaJanela();
    ASSERT_TRUE(Janela->dxBarLargeButton33->defaultAction()->isEnabled());
    QString texto;
    Dialogs.ExpectForm<TFrmMovimentoCxData>([this, &texto](TFrmMovimentoCxData &tela) {
        EXPECT_EQ(tela.EdtDataIni->date(), DateTimeToQDate(Now()));
        EXPECT_EQ(tela.qryCaixas->RecordCount(), 0) << "nothing closed today";
        Dialogs.ExpectBox(QStringLiteral("Não existe movimento para emissão.")).WithIcon(mtInformation);
        tela.BtnVisualizar->click();

        // The dates take effect only with the click on BtnLocalizar, so both are set before it.
        tela.EdtDataIni->setDate(QDate(2026, 3, 7));
        tela.EdtDataFim->setDate(QDate(2026, 3, 9));
        tela.BtnLocalizar->click();
        EXPECT_EQ(tela.qryCaixas->RecordCount(), 2) << "501 and 509; 502 is still open";
        EXPECT_FALSE(tela.qryCaixas->Locate(QStringLiteral("ID"), 502));
        // No session has been chosen yet, and the withdrawals of both are listed together, ordered
        // by reason: the closing entry of 509 stands between the two of 501.
        EXPECT_EQ(Linhas(tela.GrdSangrias),
                  (QStringList{"DEPOSITO NO BANCO|15", "FECHAMENTO DE CAIXA|0", "PAGAMENTO DE FRETE|10"}));
        Seleciona(tela, 501);
        // Choosing a session sets the summary row to that session, here the 132,00 of 501.
        EXPECT_EQ(Linhas(tela.GrdResumo).value(0).section('|', -1), QStringLiteral("132,00"));
        Dialogs.ExpectForm<QPrintPreviewDialog>([this, &texto](QPrintPreviewDialog &d) {
            texto = ImprimePrevisao(d, Pasta.filePath(QStringLiteral("periodo.pdf")));
            return int(mrCancel);
        });
        tela.BtnVisualizar->click();
        return int(mrCancel);
    });
    Janela->dxBarLargeButton33->click();
    // The cards must follow straight after the summary's last total, which shows that the
    // summary's footer is not printed in the middle of the report.
    EXPECT_TRUE(texto.contains(QStringLiteral("Total Venda: R$ 132,00 Cartão DEBITO 222 15,00")))
        << texto.toStdString();
    // Although 501 is the session chosen, the report keeps the withdrawals of the whole period,
    // including the closing entry of 509: 15 + 0 + 10 = 25.
    EXPECT_TRUE(texto.contains(QStringLiteral("Sangrias DEPOSITO NO BANCO 15,00 FECHAMENTO DE CAIXA 0,00 "
                                              "PAGAMENTO DE FRETE 10,00 Total 25,00")))
        << texto.toStdString();
}

} // namespace
