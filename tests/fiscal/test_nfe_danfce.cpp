// The NFC-e receipt of a built document, read back from the PDF the report renderer writes.
#include "NFeTest.h"

#include "Relatorio.h"

#include <QProcess>

namespace {

// Runs the pdftotext program, which must be installed, with "-" as output so that the text comes
// back on its standard output. simplified() turns line breaks and runs of blanks into single
// spaces, so expected texts do not depend on column widths. On failure it records a test failure
// and returns an empty text.
QString TextoDoPDF(const QString &arquivo) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started, so a missing pdftotext
    // ends here too.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Builds one NFC-e in SetUp and adds by hand what comes after the build, so that the tests only
// have to render it.
class NFeDanfce : public NFeTest {
protected:
    void SetUp() override {
        NFeTest::SetUp();
        if (HasFatalFailure()) return;
        // The pool holds just number 7, which the receipt must print as 000000007 and which the
        // key below also contains.
        Pool(7, 1);
        TItem arroz;
        arroz.Descricao = QStringLiteral("ARROZ [TIPO 1]");
        arroz.Quantidade = 2;
        arroz.Valor = 12.51;
        arroz.Desconto = 1.00;
        TItem cafe;
        cafe.Produto = 11;
        cafe.Descricao = QStringLiteral("CAFE");
        cafe.Valor = 18.48;
        cafe.Acrescimo = 0.50;
        // The lines give 25.02 - 1.00 = 24.02 and 18.48 + 0.50 = 18.98, together 43.00, which the
        // cash of 30.00 and the PIX of 13.00 cover exactly.
        Id = Zelimo({arroz, cafe}, {{.Tipo = 0, .Valor = 30, .Troco = 0}, {.Tipo = 8, .Valor = 13.00}});
        // The three flags after the order are credit appropriation, NFC-e and contingency.
        ASSERT_TRUE(Dm->GerarNFe(Id, false, true, false))
            << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
        // What the signing and the authorisation add.
        TNFe &n = Acbr.NotasFiscais.front();
        n.ChaveAcesso = QStringLiteral("35250312345678000195650010000000071000000074");
        n.URLConsulta = QStringLiteral("https://www.nfce.fazenda.sp.gov.br/consulta");
        n.Protocolo = QStringLiteral("135250000123456");
    }
    // Lays out the report, checks that it is one page 72 mm wide, writes it as PDF and returns the
    // text read back. value(0) gives an empty page when there is none, so a failed layout shows as
    // failed checks and not as a crash.
    QString Texto() {
        const QString arquivo = Pasta.filePath(QStringLiteral("danfce.pdf"));
        const TDocumentoRenderizado doc = Dm->frxReport1().Prepara();
        EXPECT_EQ(doc.Paginas.size(), 1);
        EXPECT_DOUBLE_EQ(doc.Paginas.value(0).LarguraMm, 72);
        ExportaPDF(doc, arquivo);
        return TextoDoPDF(arquivo);
    }
    int Id = 0;
};

TEST_F(NFeDanfce, ReceiptOfTheDocument) {
    const QString t = Texto();
    // The names are filled with underscores to 22 characters. The brackets in ARROZ [TIPO 1] must
    // be printed as text, although FastReport marks expressions with them. Each text is looked for
    // on its own, so the loop does not check their order.
    for (const char *esperado : {"MERCADO ZELIMO LTDA",
                                 "CNPJ: 12345678000195 IE: 110042490114",
                                 "DANFE NFC-e - Documento Auxiliar",
                                 "da Nota Fiscal de Consumidor Eletrônica",
                                 "Não permite aproveitamento de crédito do ICMS",
                                 "CÓDIGO DESCRIÇÃO QTD UN VL.UNIT VL.TOTAL",
                                 "000010 ARROZ [TIPO 1]________ 2 UN 12,51 25,02",
                                 "Desconto -1,00",
                                 "Valor líquido 24,02",
                                 "000011 CAFE__________________ 1 KG 18,48 18,48",
                                 "Acréscimo 0,50",
                                 "Valor líquido 18,98",
                                 "QTD. TOTAL DE ITENS 2",
                                 "Valor Produtos 43,50",
                                 "Descontos 1,00",
                                 "Acréscimos 0,50",
                                 "VALOR A PAGAR 43,00",
                                 "FORMA DE PAGAMENTO VALOR",
                                 "Dinheiro 30,00",
                                 "PIX 13,00",
                                 "Informação dos Tributos Totais Incidentes (Lei Federal 12.741/2012): 3,75",
                                 "Consulte pela chave de acesso em:",
                                 "https://www.nfce.fazenda.sp.gov.br/consulta",
                                 "CHAVE DE ACESSO",
                                 "3525 0312 3456 7800 0195 6500 1000 0000 0710 0000 0074",
                                 "NFC-e nº 000000007 Série 001 10/03/2025 14:05:00",
                                 "CONSUMIDOR",
                                 "CPF: 12345678901 CONSUMIDOR FINAL",
                                 "Consulta via leitor de QR Code",
                                 "Protocolo de Autorização: 135250000123456",
                                 "Operador: ANA - Caixa: 001"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("CONTINGÊNCIA")));
}

// The QR code the signing gives the document is printed under its caption; without one there is no picture.
TEST_F(NFeDanfce, QrCodeOfTheDocument) {
    // Renders the report anew at each call, so it sees the QRCode the document has at that moment.
    // It counts only pictures in the Identificacao band and checks that each is square and 35 mm
    // wide.
    const auto figuras = [this] {
        int n = 0;
        for (const TItemRenderizado &i : Dm->frxReport1().Prepara().Paginas.value(0).Itens)
            if (i.Tipo == TTipoRenderizado::Figura && i.NomeBanda == QLatin1String("Identificacao")) {
                ++n;
                EXPECT_NEAR(i.RetMm.width(), 35, 0.01);
                EXPECT_EQ(i.Figura.width(), i.Figura.height());
            }
        return n;
    };
    // Zero before the code is set shows that no other picture of that band is being counted.
    EXPECT_EQ(figuras(), 0);
    Acbr.NotasFiscais.front().QRCode =
        QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/"
                       "qrcode?p=35250312345678000195650010000000071000000074|2|2|1|"
                       "ABCDEF0123456789ABCDEF0123456789ABCDEF01");
    EXPECT_EQ(figuras(), 1);
}

TEST_F(NFeDanfce, ContingencyHidesTheProtocolAndNoDocumentIsAnError) {
    ASSERT_TRUE(Dm->GerarNFe(Id, false, true, true));
    // The protocol is filled in on purpose: its absence from the text then proves that the report
    // hides it, not that there was nothing to print.
    Acbr.NotasFiscais.front().Protocolo = QStringLiteral("135250000123456");
    const QString t = Texto();
    EXPECT_TRUE(t.contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Protocolo de Autorização")));

    Acbr.NotasFiscais.clear();
    // The error comes from asking for the report, before any layout is begun.
    EXPECT_THROW(Dm->frxReport1(), Exception);
}

} // namespace
