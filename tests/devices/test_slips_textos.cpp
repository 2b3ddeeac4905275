// The slip texts byte for byte: Windows-1252, CR LF, the widths, the literals and the endings by model.
#include "DBClient.h"
#include "QtPrinters.h"
#include "TestClock.h"
#include "uFuncoesPAFECFSlips.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace {

// Lines joined with CR LF after each; the bytes are written as the printer must receive them.
QByteArray Linhas(std::initializer_list<const char *> linhas) {
    // Each entry gets its own CR LF, the last one too, so an empty string stands for a blank line.
    // An entry is read as a C string and ends at its first zero byte, so bytes that include 0x00
    // must be built with an explicit length, as the drawer test does.
    QByteArray b;
    for (const char *l : linhas)
        b += QByteArray(l) + "\r\n";
    return b;
}

// The ruler widths are not interchangeable: 48 dashes close the supply, withdrawal, cancellation
// and POS slips, 44 dashes divide the cash reports and 42 equals signs frame the kitchen ticket.
// None of these constants holds a line end, so the tests add CR LF after them.
const QByteArray B44(44, ' ');
const QByteArray D48(48, '-');
const QByteArray D44(44, '-');
const QByteArray E42(42, '=');
// Model 0 ends in CR LF and a form feed. Model 1 ends in CR LF and the bytes 1B 69, or in five CR
// LF before the same two bytes, depending on the slip.
const QByteArray FimVox("\r\n\x0C");
const QByteArray FimDascom("\r\n\x1B\x69");
const QByteArray FimDascomLongo("\r\n\r\n\r\n\r\n\r\n\x1B\x69");

// Day, month and hour have one digit, so lost zero padding shows at once: 07/03/2026 and 09:05.
// The 42 seconds are expected only in the closing report; the other slips that print this time
// stop at the minutes.
const TDateTime cAgora = TestClock::At(2026, 3, 7, 9, 5, 42);

// Builds one whole copy, in which only the last text line changes. The four blank lines after the
// ruler belong to the copy, so they stand between the two copies and again before the printer's
// ending. The wording, "Hora da suprimento" included, is compared byte for byte and must match
// what the slip prints.
QByteArray ViaSuprimento(const char *via) {
    return Linhas({"Suprimento de Caixa", "Data do suprimento: 07/03/2026", "Hora da suprimento: 09:05",
                   "Operador Atual: MARIA", "Autorizado por: JOSE", "Valor do suprimento: 150,50", "", via}) +
           D48 + "\r\n" + Linhas({"", "", "", ""});
}

TEST(SlipTextos, SuprimentoTwoCopiesEndingByModel) {
    // The body must be the same for both models, and the ending comes once, after the second copy.
    // The trace prints the model number, because a failure inside the loop would otherwise not
    // tell which pair caused it.
    for (const auto &[modelo, fim] : {std::pair{0, FimVox}, std::pair{1, FimDascom}}) {
        SCOPED_TRACE(modelo);
        EXPECT_EQ(Slips::Suprimento(modelo, cAgora, "MARIA", "JOSE", 150.5),
                  ViaSuprimento("via gerencia") + ViaSuprimento("via caixa") + fim);
    }
}

TEST(SlipTextos, SangriaSecondCopyCarriesTheReason) {
    // These five lines are identical in both copies. The amount has two decimals and no thousands
    // separator: 1200 gives 1200,00.
    const QByteArray dados =
        Linhas({"Data da Sangria:  07/03/2026", "Hora da Sangria:  09:05", "Operador Atual:   MARIA",
                "Autorizado por:   JOSE", "Valor da sangria: 1200,00"});
    // The first copy shows no reason. The second repeats the title and sets the reason between
    // blank lines, ahead of the data.
    const QByteArray esperado = Linhas({"Sangria de Caixa"}) + dados + Linhas({"", "via gerencia"}) + D48 +
                                "\r\n" +
                                Linhas({"", "", "", "", "Sangria de Caixa", "", "DEPOSITO BANCO", ""}) +
                                dados + Linhas({"", "via caixa"}) + D48 + "\r\n" + Linhas({"", "", "", ""});
    EXPECT_EQ(Slips::Sangria(0, cAgora, "MARIA", 1200, "DEPOSITO BANCO", "JOSE"), esperado + FimVox);
    // An ESC inside the reason is dropped with nothing in its place, so the two words join. The
    // literal is split after \x1B because a hex escape takes every hex digit that follows and
    // would swallow the B and A of BANCO. The replacement runs on a copy, since it changes the
    // array it is called on and the expected text is const.
    EXPECT_EQ(Slips::Sangria(1, cAgora, "MARIA", 1200,
                             "DEPOSITO\x1B"
                             "BANCO",
                             "JOSE"),
              QByteArray(esperado).replace("DEPOSITO BANCO", "DEPOSITOBANCO") + FimDascom);
}

TEST(SlipTextos, ValeTicketAlwaysEndsWithFormFeed) {
    // The customer name stops after 33 characters, which with its 9-character label makes a line
    // of 42: "MENDES" keeps only its M. No model is passed to this slip, so there is a single
    // ending to check.
    const QByteArray esperado =
        Linhas({"VALE CREDITO", "DATA: 07/03/2026", "VALOR DO COMPRA: 80,00", "VALOR DO VALE: 3,25",
                "CLIENTE: JOAO DA SILVA SAURO DE OLIVEIRA M"}) +
        B44 + "\r\n" + B44 + "\r\n" +
        Linhas({"   --------------------------------------   ",
                "           ASSINATURA DO OPERADOR           "}) +
        B44 + "\r\n" +
        Linhas({"   ESTE CUPOM VALE COMO CREDITO REFERENTE   ",
                "   A TROCO DE TICKET  DE COMPRA USADO  NA   ", "   NFC-e NUMERO: 000123"}) +
        B44 + "\r\n" + FimVox;
    EXPECT_EQ(Slips::ValeTicket(cAgora, 80, 3.25, "JOAO DA SILVA SAURO DE OLIVEIRA MENDES", "000123"),
              esperado);
}

TEST(SlipTextos, PromocionalPadsTheDocumentNumber) {
    // A line of 44 blanks is not the same as an empty line: the paper looks alike, but the bytes
    // differ and the comparison would fail.
    const QByteArray b = B44 + "\r\n";
    const QByteArray esperado = Linhas({"CUPOM PROMOCIONAL"}) + b +
                                Linhas({"VALOR DO COPOM: 250,00", "DOC. FISCAL No: 000042"}) + b +
                                Linhas({"  PREENCHA OS DADOS ABAIXO E DEPOSITO ESTE  ",
                                        "  CUPOM NA URNA PARA CONCORRER A PREMIOS!   "}) +
                                b + Linhas({"NOME:______________________________________ "}) + b +
                                Linhas({"ENDERECO:__________________________________ "}) + b +
                                Linhas({"___________________________________________ "}) + b +
                                Linhas({"TELEFONE:__________________________________ "}) + b + FimVox;
    // The number "42" is filled with zeros on the left to six digits. FimVox brings its own CR LF,
    // so one empty line follows the last line of blanks before the form feed.
    EXPECT_EQ(Slips::Promocional(250, "42"), esperado);
}

TEST(SlipTextos, VendaPrazoListAndRawSlip) {
    // The same slip exists in two shapes: a list of Unicode strings, checked first, and the raw
    // printer bytes, checked at the end. A change of wording has to reach both.
    const QStringList linhas = Slips::VendaPrazo(cAgora, 99.9, "ANA");
    // An ASSERT ends the test here when the count is wrong, because the checks below index up to
    // entry 10 and must not run past the end of the list.
    ASSERT_EQ(linhas.size(), 11);
    // This entry carries its own CR LF, while the entries checked below hold bare text. Code that
    // joins the list cannot treat all entries alike.
    EXPECT_EQ(linhas[2], "CLIENTE: ANA\r\n");
    EXPECT_EQ(linhas[9], QString::fromUtf8("     RECONHEÇO E PAGAREI A DIVIDA ACIMA     "));
    // These blank entries match the raw slip: three before the signature rule, one after the
    // signature label and one after the debt text.
    for (int i : {3, 4, 5, 8, 10})
        EXPECT_EQ(linhas[i], QString(44, ' '));
    const QByteArray b = B44 + "\r\n";
    // The raw slip opens with the bytes 1B 40 and closes with a bare form feed, without the extra
    // CR LF of FimVox. Ç becomes the single Windows-1252 byte C7; the O after it is not a hex
    // digit, so this literal needs no split.
    EXPECT_EQ(Slips::VendaPrazoRaw(cAgora, 99.9, "ANA"),
              "\x1B\x40" + Linhas({"DATA: 07/03/2026", "VALOR DO COMPRA: 99,90", "CLIENTE: ANA"}) + b + b +
                  b +
                  Linhas({"   --------------------------------------   ",
                          "           ASSINATURA DO CLIENTE            "}) +
                  b + Linhas({"     RECONHE\xC7O E PAGAREI A DIVIDA ACIMA     "}) + b + "\x0C");
}

TEST(SlipTextos, CancelamentoAndPosReceipt) {
    // Cancellation takes no model either, and its tail after the ruler is one empty line and a
    // form feed. The accented letters must come out as single bytes, E1 for á and BA for º, not as
    // UTF-8 pairs.
    EXPECT_EQ(
        Slips::Cancelamento(cAgora, "MARIA", "123"),
        "\x1B\x40" +
            Linhas({"Cancelamento de NFCe", "", "Data do cancelamento: 07/03/2026",
                    "Hora do cancelamento: 09:05", "Respons\xE1vel: MARIA", "Documento n\xBA: 123", ""}) +
            D48 + "\r\n\r\n\x0C");
    const QByteArray pos = Linhas({"Comprovante de venda Cart\xE3o POS", "Data do Venda: 07/03/2026",
                                   "Hora da Venda: 09:05", "", "Documento vinculado ao documento: 77", "",
                                   "Bandeira: VISA", "Numero Transacao: 991", "Valor Transacao: 12,34", ""}) +
                           D48 + "\r\n";
    EXPECT_EQ(Slips::TransacaoPOS(0, cAgora, "77", "991", "VISA", 12.34), pos + FimVox);
    // Model 1 gets the ending with five CR LF here, not the short one of the supply and withdrawal
    // slips.
    EXPECT_EQ(Slips::TransacaoPOS(1, cAgora, "77", "991", "VISA", 12.34), pos + FimDascomLongo);
}

TEST(SlipTextos, DrawerPulseByModel) {
    EXPECT_EQ(Slips::Gaveta(0), QByteArray("\x1B\x76\x36\x30"));
    // The length 7 is required: the third byte is zero, and without a length the array would end
    // after two bytes, so the expected value would be wrong.
    EXPECT_EQ(Slips::Gaveta(1), QByteArray("\x1B\x70\x00\x0A\x64\r\n", 7));
}

TEST(SlipTextos, ControlCharactersOfOtherProgramsDataAreRemoved) {
    // Tab, DEL and U+0085 go as well as ESC and form feed, each without a replacement, while the
    // space and the accented letters stay. The literal is split so that the digit 2 is not read as
    // part of the \x1B escape.
    EXPECT_EQ(Slips::LimpaTexto(QString::fromUtf8("MESA\x0C 1\x1B"
                                                  "2\t\x7F\u0085ÇÃ")),
              QString::fromUtf8("MESA 12ÇÃ"));
}

TEST(SlipTextos, LongTextsAreKeptWhole) {
    // Unlike the customer name on the credit slip, the reason is neither cut nor wrapped: all 300
    // characters come in one run with CR LF directly after it.
    const QString motivo(300, 'x');
    EXPECT_TRUE(Slips::Sangria(0, cAgora, "M", 1, motivo, "J").contains(QByteArray(300, 'x') + "\r\n"));
}

// ---- Kitchen ticket and order document from datasets ------------------------------------------------------

class SlipDatasets : public ::testing::Test {
protected:
    // Each dataset is set up in the same order: field list, CreateDataSet, then rows, each between
    // Append and Post. Nothing moves the datasets back to their first row afterwards, so the slips
    // receive them as the filling leaves them and must still print the items from the first one
    // on.
    void SetUp() override {
        Zelimo.SetFieldDefs({{"DATA_ENTREGA", ftDate},
                             {"HORA_ENTREGA", ftTime},
                             {"ZELIMO_NUM", ftString, 10},
                             {"CLIENTE", ftString, 60},
                             {"CNPJCPF", ftString, 20},
                             {"END_ENTREGA", ftString, 60},
                             {"NUM_END_ENTREGA", ftString, 10},
                             {"BAIRRO_END_ENTREGA", ftString, 40},
                             {"CID_END_ENTREGA", ftString, 40},
                             {"UF_END_ENTREGA", ftString, 2},
                             {"VALOR", ftFloat},
                             {"DESCONTO", ftFloat},
                             {"ACRESCIMO", ftFloat},
                             {"VALOR_TOTAL", ftFloat},
                             {"VALOR_TROCO", ftFloat}});
        Zelimo.CreateDataSet();
        Zelimo.Append();
        Zelimo.FieldByName("DATA_ENTREGA")->SetAsDateTime(TestClock::At(2026, 3, 7));
        // 30/12/1899 is day zero of TDateTime, so this value is a bare time of day. The slips join
        // it to the date in DATA_ENTREGA and drop the seconds: "07/03/2026 - 12:34".
        Zelimo.FieldByName("HORA_ENTREGA")->SetAsDateTime(TestClock::At(1899, 12, 30, 12, 34, 56));
        // The blanks around ANA, RUA A, 10 and SANTOS must be gone in the order document, which
        // expects "ENDERECO: RUA A,10" and "CIDADE: SANTOS - SP".
        const std::pair<const char *, const char *> textos[] = {
            {"ZELIMO_NUM", "0000000015"},   {"CLIENTE", " ANA "},       {"CNPJCPF", "12345678909"},
            {"END_ENTREGA", "RUA A "},      {"NUM_END_ENTREGA", " 10"}, {"BAIRRO_END_ENTREGA", "CENTRO"},
            {"CID_END_ENTREGA", "SANTOS "}, {"UF_END_ENTREGA", "SP"}};
        for (const auto &[campo, valor] : textos)
            Zelimo.FieldByName(campo)->SetAsString(valor);
        // Keep these in step with the items and the payment: 2 x 10 + 1.25 x 4 = 25, less 1.50
        // gives 23.50, and the 30 paid in the order test leaves 6.50 of change.
        const std::pair<const char *, double> valores[] = {
            {"VALOR", 25}, {"DESCONTO", 1.5}, {"ACRESCIMO", 0}, {"VALOR_TOTAL", 23.5}, {"VALOR_TROCO", 6.5}};
        for (const auto &[campo, valor] : valores)
            Zelimo.FieldByName(campo)->SetAsFloat(valor);
        Zelimo.Post();

        Itens.SetFieldDefs({{"ID", ftInteger},
                            {"IDPRODUTO", ftInteger},
                            {"DESCRICAO", ftString, 60},
                            {"QUANTIDADE", ftFloat},
                            {"VALOR", ftFloat},
                            {"DESCONTO", ftFloat},
                            {"VALOR_TOTAL", ftFloat}});
        Itens.CreateDataSet();
        // Notes refer to the row id (7, 8), while the order document prints the product number
        // (101, 102). The form feed inside the second description must not reach the printer: both
        // slips expect "SUCO LARANJA".
        const struct {
            int id, produto;
            const char *descricao;
            double qtde, valor, desconto, total;
        } itens[] = {{7, 101, "X-BURGUER", 2, 10, 1.5, 18.5}, {8, 102, "SUCO\x0C LARANJA", 1.25, 4, 0, 5}};
        for (const auto &i : itens) {
            Itens.Append();
            Itens.FieldByName("ID")->SetAsInteger(i.id);
            Itens.FieldByName("IDPRODUTO")->SetAsInteger(i.produto);
            Itens.FieldByName("DESCRICAO")->SetAsString(i.descricao);
            Itens.FieldByName("QUANTIDADE")->SetAsFloat(i.qtde);
            Itens.FieldByName("VALOR")->SetAsFloat(i.valor);
            Itens.FieldByName("DESCONTO")->SetAsFloat(i.desconto);
            Itens.FieldByName("VALOR_TOTAL")->SetAsFloat(i.total);
            Itens.Post();
        }
        Senha.SetFieldDefs({{"SENHA", ftString, 10}});
        Senha.CreateDataSet();
        Senha.Append();
        Senha.FieldByName("SENHA")->SetAsString("0042");
        Senha.Post();
        // The notes start with no rows, which is a case of its own for the kitchen ticket; a test
        // that needs notes adds them with AddObs.
        Obs.SetFieldDefs({{"IDZELIMOITEM", ftInteger}, {"OBSERVACAO", ftString, 100}});
        Obs.CreateDataSet();
    }
    // The item is the ID of a row in Itens, not its product number. Call this before building the
    // ticket.
    void AddObs(int item, const char *texto) {
        Obs.Append();
        Obs.FieldByName("IDZELIMOITEM")->SetAsInteger(item);
        Obs.FieldByName("OBSERVACAO")->SetAsString(texto);
        Obs.Post();
    }
    // Both labels fill 20 characters, so the ticket number and the date start in the same column.
    QByteArray Cabecalho() const {
        return E42 + "\r\n" + Linhas({"NUMERO DA SENHA:    0042", "DATA/HORA DO ZELIMO:07/03/2026 - 12:34"}) +
               E42 + "\r\n";
    }
    TClientDataSet Zelimo, Itens, Senha, Obs;
};

TEST_F(SlipDatasets, KitchenTicketWithoutNotes) {
    // With no notes at all, no line is kept for them under an item. Quantities take seven places
    // with three decimals, so 2 prints as "  2,000".
    EXPECT_EQ(Slips::SenhaCozinha(Zelimo, Itens, Senha, Obs),
              Cabecalho() + Linhas({"X-BURGUER", "  2,000", "SUCO LARANJA", "  1,250"}) + E42 +
                  "\r\n\x1B\x77");
}

TEST_F(SlipDatasets, KitchenTicketNotesForAnotherItemLeaveEmptyLines) {
    // Once the notes hold a row, both items get a note line: item 7 has no note and gets an empty
    // one, and item 8 gets only the first of its two, so "OUTRA" is not printed.
    AddObs(8, "SEM GELO");
    AddObs(8, "OUTRA");
    EXPECT_EQ(Slips::SenhaCozinha(Zelimo, Itens, Senha, Obs),
              Cabecalho() + Linhas({"X-BURGUER", "  2,000", "", "SUCO LARANJA", "  1,250", "SEM GELO"}) +
                  E42 + "\r\n\x1B\x77");
}

TEST_F(SlipDatasets, OrderDocument) {
    TClientDataSet formas, empresa;
    formas.SetFieldDefs({{"DESCRICAO", ftString, 40}, {"VALOR", ftFloat}});
    formas.CreateDataSet();
    formas.Append();
    // Printed as "DINHEIRO EM ESP": upper case and cut at 15 characters, which keeps the colon in
    // column 16, in line with the labels of the totals.
    formas.FieldByName("DESCRICAO")->SetAsString("Dinheiro em especie");
    formas.FieldByName("VALOR")->SetAsFloat(30);
    formas.Post();
    empresa.SetFieldDefs({{"RAZAO_SOCIAL", ftString, 60}, {"CNPJ_CPF", ftString, 20}});
    empresa.CreateDataSet();
    empresa.Append();
    empresa.FieldByName("RAZAO_SOCIAL")->SetAsString("LOJA LTDA");
    empresa.FieldByName("CNPJ_CPF")->SetAsString("11222333000181");
    empresa.Post();
    // Unlike E42, this ruler is 44 wide and already includes its CR LF.
    const QByteArray e44 = QByteArray(44, '=') + "\r\n";
    // On an item's second line the quantity takes 7 places and the unit price, discount and total
    // take 12 each, aligned right. For the first item that is 2 x 10,00 - 1,50 = 18,50.
    const QByteArray esperado =
        Linhas({"ZELIMO"}) + e44 +
        Linhas({"         DOCUMENTO AUXILIAR DE VENDA        ",
                "               ZELIMO/ORCAMENTO             "}) +
        e44 +
        Linhas({" NAO E DOCUMENTO FISCAL - NAO E VALIDO COMO ",
                "    RECIBO E COMO GARANTIA DE MERCADORIA    ",
                "  POR FAVOR RETIRE A NOTA FISCAL NO BALC\xC3O  "}) +
        e44 +
        Linhas({"NUMERO DO ZELIMO: 0000000015", "DATA/HORA DO ZELIMO: 07/03/2026 - 12:34",
                "EMITENTE: LOJA LTDA", "CNPJ EMITENTE: 11222333000181"}) +
        e44 +
        Linhas({"CLIENTE: ANA", "CNPJ/CPF: 12345678909", "ENDERECO: RUA A,10", "BAIRRO: CENTRO",
                "CIDADE: SANTOS - SP"}) +
        e44 +
        Linhas({"CODIGO/DESCRICAO                            ",
                "QTDE        UNITARIO  DESCONTO    VR. TOTAL "}) +
        e44 +
        Linhas({"101 - X-BURGUER", "  2,000       10,00        1,50       18,50", "102 - SUCO LARANJA",
                "  1,250        4,00        0,00        5,00"}) +
        e44 +
        Linhas({"TOTAL PRODUTOS.:        25,00", "DESCONTO.......:         1,50",
                "ACRESCIMO......:         0,00", "VALOR TOTAL....:        23,50"}) +
        e44 + Linhas({"              FORMA DE PAGAMENTO            "}) + e44 +
        Linhas({"DINHEIRO EM ESP:        30,00", "TROCO......... :         6,50"}) + e44 +
        Linhas({"   E VEDADA A AUTENTICACAO DESTE DOCUMENTO  "}) + e44 + "\r\n\r\n\r\n\r\n\r\n\x0C";
    EXPECT_EQ(Slips::GerencialZelimo(Zelimo, Itens, formas, empresa), esperado);
}

// ---- Cash reports -----------------------------------------------------------------------------------------

TEST(SlipTextos, CashClosingReportSectionsAndEndings) {
    Slips::TDadosFechamento dados;
    dados.Formas = {{"DINHEIRO", 100.1}, {"CARTAO", 50.2}};
    dados.Registros = {{"SUPRIMENTO DE CAIXA", 20}};
    // Each pair is a payment code and an amount: 0 prints as Dinheiro, 2 as Cartao and 5 as
    // Outros. The section total is 15 + 10 + 1 = 26,00.
    dados.Recargas = {{0, 15}, {2, 10}, {5, 1}};
    const QByteArray cabecalho = Linhas({"Relatorio de fechamento de caixa", "Data Fechamento: 07/03/2026",
                                         "Hora Fechamento: 09:05:42", "Operador Atual: MARIA",
                                         "Caixa aberto para: JOAO", "Valor informado na sangria: 0,00"});
    const QByteArray d = D44 + "\r\n";
    // Each section is a ruler, its lines, a ruler and its total. The next title follows that total
    // directly; only the first title has a blank line above it.
    const QByteArray corpo = d + Linhas({"DINHEIRO - R$ 100,10", "CARTAO - R$ 50,20"}) + d +
                             Linhas({"            Total: 150,30", "REGISTROS DE CAIXA"}) + d +
                             Linhas({"SUPRIMENTO DE CAIXA - R$ 20,00"}) + d +
                             Linhas({"            Total: 20,00", "RESUMO DE RECARGAS DE PRE-PAGO"}) + d +
                             Linhas({"Dinheiro - R$ 15,00", "Cartao - R$ 10,00", "Outros - R$ 1,00"}) + d +
                             Linhas({"            Total: 26,00"});
    EXPECT_EQ(Slips::FechamentoCaixa(0, false, cAgora, "MARIA", "JOAO", 0, dados),
              cabecalho + Linhas({"", "ZELIMOS EFETIVADOS"}) + corpo + FimVox);
    EXPECT_EQ(Slips::FechamentoCaixa(1, false, cAgora, "MARIA", "JOAO", 0, dados),
              cabecalho + Linhas({"", "ZELIMOS EFETIVADOS"}) + corpo + FimDascom);
    // The flag changes two things: the first title becomes "VENDAS DE NFC-e", and model 1 switches
    // from the short ending to the long one.
    EXPECT_EQ(Slips::FechamentoCaixa(1, true, cAgora, "MARIA", "JOAO", 0, dados),
              cabecalho + Linhas({"", "VENDAS DE NFC-e"}) + corpo + FimDascomLongo);
    // With no data the blank line, the titles and the zero totals all disappear, leaving the
    // header and the ending.
    EXPECT_EQ(Slips::FechamentoCaixa(0, false, cAgora, "MARIA", "JOAO", 0, {}), cabecalho + FimVox);
}

TEST(SlipTextos, CashSummaryTotalsCashAndPairsCardPayments) {
    // The cash total is 100 + 20 - 30 = 90: cash sales plus entries minus withdrawals. The 40 paid
    // by card is listed but not counted.
    const QList<Slips::TLinhaResumo> resumo = {{"Dinheiro", 100, "vendas"},
                                               {"ENTRADAS DE CAIXA", 20, "suprimento de caixa inicial"},
                                               {"SAIDAS DE CAIXA", 30, ""},
                                               {"CARTAO", 40, ""}};
    // Card payments print two to a line, with document numbers filled to ten digits. An odd count
    // leaves the last one alone on its line, with no padding after it.
    const QList<Slips::TPagtoCartao> cartoes = {{"123", 10}, {"456", 20.5}, {"789", 3}};
    const QByteArray d = D44 + "\r\n";
    // Descriptions become upper case and exactly 15 characters long, with underscores filling the
    // short ones and the rest cut off. References are cut at 17, and an empty one still leaves two
    // blanks after the amount, so the trailing blanks here count.
    const QByteArray esperado =
        Linhas({"RESUMO DE MOVIMENTO DE CAIXA", "Data Movimento: 07/03/2026", "Operador Atual: MARIA",
                "Caixa aberto para: JOAO"}) +
        d + Linhas({"", "DESCRICAO           VALOR  REFERENCIA       "}) + d +
        Linhas({"DINHEIRO_______   100,00  VENDAS", "ENTRADAS DE CAI    20,00  SUPRIMENTO DE CAI",
                "SAIDAS DE CAIXA    30,00  ", "CARTAO_________    40,00  "}) +
        d + Linhas({"TOTAL DE DINHEIRO EM CAIXA:    90,00"}) + d + Linhas({"", "LISTA DE PAGTO COM CARTAO"}) +
        d + Linhas({"DOCUMENTO      VALOR     DOCUMENTO     VALOR"}) + d +
        Linhas({"0000000123     10,00     0000000456     20,50", "0000000789      3,00"}) + d;
    EXPECT_EQ(Slips::ResumoCaixa(0, cAgora, "MARIA", "JOAO", resumo, cartoes), esperado + FimVox);
    EXPECT_EQ(Slips::ResumoCaixa(1, cAgora, "MARIA", "JOAO", resumo, cartoes), esperado + FimDascomLongo);
}

// ---- Card receipt -----------------------------------------------------------------------------------------

const QStringList cRespostaCom029 = {"000-000 = CRT",
                                     "028-000 = 3",
                                     "029-001 = \"  COMPROVANTE  \"",
                                     "029-002 = \"VALOR: 10,00\"",
                                     "029-003 = \"AUT 123\"",
                                     "711-001 = \"VIA CLIENTE\"",
                                     "714-000 = 1"};
// The 714 line stands before 713 and 715, so a tear-off falls in the middle of this receipt rather
// than at its end.
const QStringList cRespostaSem029 = {"000-000 = CRT", "711-001 = \"VIA CLIENTE\"", "714-000 = 1",
                                     "713-001 = \"VIA LOJA\"", "715-001 = \"REDUZIDA\""};

TEST(SlipTextos, CardReceiptTable) {
    // The same nine CR LF serve as the tear-off space and as the space between two copies.
    const QByteArray gap = QByteArray("\r\n").repeated(9);
    const QByteArray linhas029 = Linhas({"  COMPROVANTE  ", "VALOR: 10,00", "AUT 123", "VIA CLIENTE"});
    const struct {
        const char *nome;
        QStringList resposta;
        // In order: number of copies, VIAS switch, dedicated flag, number of 029 lines before the
        // cut, model, and what the exchange said about field 029. When that last value is empty,
        // the response lines decide; true or false overrides them. A 714 line tears off when VIAS
        // is off or the receipt counts as having no 029.
        Slips::TViasTEF vias;
        // "Documento Vinculado" is expected once at the top, also when two copies are printed.
        QByteArray esperado;
    } casos[] = {
        {"one copy, VIAS on, model 0",
         cRespostaCom029,
         {1, true, 0, 0, 0, {}},
         Linhas({"Documento Vinculado"}) + linhas029 + "\x0C"},
        {"two copies, VIAS on, model 1",
         cRespostaCom029,
         {2, true, 0, 0, 1, {}},
         Linhas({"Documento Vinculado"}) + linhas029 + gap + linhas029 + "\r\n\r\n\r\n\r\n\r\n\x1B\x69"},
        {"VIAS off: the 714 line tears off",
         cRespostaCom029,
         {1, false, 0, 0, 0, {}},
         Linhas({"Documento Vinculado"}) + linhas029 + gap + "\x0C"},
        {"VIAS off, dedicated, cut after the second 029 line",
         cRespostaCom029,
         {1, false, 1, 2, 0, {}},
         Linhas({"Documento Vinculado", "  COMPROVANTE  ", "VALOR: 10,00"}) + gap + Linhas({"AUT 123"}) +
             Linhas({"VIA CLIENTE"}) + gap + "\x0C"},
        {"no 029: 711, 713 and 715 lines, 714 tears off",
         cRespostaSem029,
         {1, true, 0, 0, 0, {}},
         Linhas({"Documento Vinculado", "VIA CLIENTE"}) + gap + Linhas({"VIA LOJA", "REDUZIDA"}) + "\x0C"},
        {"the exchange says the receipt comes in separate copies: 029 lines are left out",
         cRespostaCom029,
         {1, true, 0, 0, 0, false},
         Linhas({"Documento Vinculado", "VIA CLIENTE"}) + gap + "\x0C"},
        {"the exchange says field 029 although the lines hold none",
         cRespostaSem029,
         {2, true, 0, 0, 0, true},
         Linhas({"Documento Vinculado", "VIA CLIENTE", "VIA LOJA", "REDUZIDA"}) + gap +
             Linhas({"VIA CLIENTE", "VIA LOJA", "REDUZIDA"}) + "\x0C"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Slips::TransacaoTEF(c.resposta, c.vias), c.esperado);
    }
}

// The steps the fiscal printer receives: the lines, the tear-off gaps and the start of the second copy.
TEST(SlipTextos, CardReceiptSteps) {
    using P = Slips::TPassoTEF;
    // A step holds only the text: field number and quotes are removed, while blanks inside the
    // quotes stay. The "Documento Vinculado" title is not a step.
    const QList<P> umaVia = {{P::Linha, "  COMPROVANTE  "},
                             {P::Linha, "VALOR: 10,00"},
                             {P::Linha, "AUT 123"},
                             {P::Linha, "VIA CLIENTE"}};
    const Slips::TViasTEF duasVias{2, true, 0, 0, 1, true};
    // VIAS is on and field 029 is in use, so the 714 line adds no tear-off, and one SegundaVia
    // step separates the copies.
    const QList<P> duas = umaVia + QList<P>{P{P::SegundaVia, {}}} + umaVia;
    EXPECT_EQ(Slips::PassosTEF(cRespostaCom029, duasVias), duas);
    const Slips::TViasTEF semVias{1, false, 0, 0, 0, true};
    // With VIAS off the 714 line at the end of the response becomes a Destaque step, although
    // there is only one copy.
    const QList<P> destaque = umaVia + QList<P>{P{P::Destaque, {}}};
    EXPECT_EQ(Slips::PassosTEF(cRespostaCom029, semVias), destaque);
}

} // namespace
