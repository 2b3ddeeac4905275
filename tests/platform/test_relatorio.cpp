// The report renderer: bands and items into positioned lines, formats and expressions, page flow, PDF
// output read back with poppler, the printer-name rule and printing on a named CUPS queue.
#include "CupsServer.h"
#include "DBClient.h"
#include "DialogosComuns.h"
#include "ImpressaoDocumento.h"
#include "PdfDocumento.h"
#include "QtPrinters.h"
#include "Relatorio.h"
#include "SysUtils.h"
#include "ZelimoTest.h"

#include <cmath>
#include <gtest/gtest.h>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Runs a program to its end and gives its standard output. A failure is recorded on the running
// test and gives an empty string, so callers go on and their own checks meet empty text.
QString Executa(const QString &programa, const QStringList &argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    // waitForFinished is false both when the program could not be started and when 60 seconds
    // pass. ADD_FAILURE is used because the ASSERT macros cannot stand in a function that returns
    // a value.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << programa.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The last "-" sends the text to standard output instead of a file beside the PDF. With -layout a
// label and the value at the far margin stay on one line, so they are read in the order the tests
// expect.
QString TextoDoPDF(const QString &arquivo) {
    return Executa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
}

// Whitespace runs to one blank, trimmed: roll pages place columns by their own metrics.
QString Normaliza(const QString &s) {
    // Line ends and the form feed between pages count as whitespace too, so a PDF of several pages
    // compares as one line of text.
    return s.simplified();
}

// "Page    1 size:  204 x 595 pts" of each page.
QList<QSizeF> TamanhosDoPDF(const QString &arquivo) {
    // Given a page range, pdfinfo prints one numbered size line per page, which the expression
    // below relies on. Without -f and -l it prints a single "Page size:" line that would not
    // match.
    const QString info =
        Executa(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                            QStringLiteral("99"), arquivo});
    QList<QSizeF> tamanhos;
    static const QRegularExpression re(QStringLiteral("Page +\\d+ size: +([0-9.]+) x ([0-9.]+) pts"));
    for (auto it = re.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        tamanhos << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    // Reported here, where the tool's output is still at hand. A caller that indexes the list
    // checks its size first.
    if (tamanhos.isEmpty()) ADD_FAILURE() << "no page sizes in: " << info.toStdString();
    return tamanhos;
}

// An inch is 72 points or 25.4 mm: 204 pt gives 71.97 mm, which is why sizes read back from a PDF
// are compared with a tolerance.
double PtParaMm(double pt) {
    return pt * 25.4 / 72.0;
}

// Only size and weight are set. The other fields, the family among them, keep the defaults of
// TFonteRelatorio, and a test that needs another face changes the returned copy.
TFonteRelatorio Fonte(double tamanho = 8, bool negrito = false) {
    TFonteRelatorio f;
    f.Tamanho = tamanho;
    f.Negrito = negrito;
    return f;
}

// A roll document: a title, one detail line per row of a callback source, a total.
TRelatorio Cupom(int linhas, bool continua) {
    // Several tests measure against these numbers: 72 mm less 2 mm at each side puts the margins
    // at 2 and 70 mm and the centre at 36. On a fixed page, 100 mm less 3 at the base lets content
    // reach down to 97.
    TRelatorio r;
    r.Pagina.LarguraMm = 72;
    r.Pagina.AlturaMm = 100;
    r.Pagina.Continua = continua;
    r.Pagina.MargemTopoMm = 3;
    r.Pagina.MargemBaseMm = 3;
    r.Pagina.MargemEsquerdaMm = 2;
    r.Pagina.MargemDireitaMm = 2;
    // The row count is captured by value because the report is returned and the callback runs
    // later, in Prepara. The total is worked out from the count, not summed from printed rows: 3
    // rows give 28.5. Other names give an invalid value.
    r.OnGetValue = [linhas](const QString &nome) -> QVariant {
        if (nome == QLatin1String("TOTAL")) return 9.5 * linhas;
        return {};
    };
    r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Titulo"))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("DEMONSTRATIVO DE ZELIMO"), Fonte(9, true),
                                       TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Regua());
    // This reference is finished with before the next AdicionaBanda, so nothing here depends on
    // whether adding a band moves the earlier ones.
    TBandaRelatorio &itens = r.AdicionaBanda(TTipoBanda::Detalhe, QStringLiteral("Itens"));
    // Without a dataset, the band repeats Registros times and asks Valor for each name, passing
    // the row. Rows count from 0 and the printed text from 1, so row 0 reads "ITEM 1".
    itens.Fonte.Registros = linhas;
    itens.Fonte.Valor = [](int linha, const QString &nome) -> QVariant {
        if (nome == QLatin1String("DESCRICAO")) return QStringLiteral("ITEM %1").arg(linha + 1);
        if (nome == QLatin1String("VALOR")) return 9.5;
        return {};
    };
    itens.Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("[DESCRICAO]"), QStringLiteral("[VALOR]"),
                                               Fonte(), TFormato::Numero(QStringLiteral("0.00"))));
    // The summary has no rows of its own, so [TOTAL] is answered by the report's OnGetValue. The
    // money mask turns 28.5 into "R$ 28,50".
    r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Total"))
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("TOTAL:"), QStringLiteral("[TOTAL]"),
                                              Fonte(8, true), TFormato::Numero(QStringLiteral("%2.2m"))));
    return r;
}

TEST(Relatorio, LinesComeInOrderWithOneDetailLinePerRow) {
    const TDocumentoRenderizado doc = Cupom(3, true).Prepara();
    ASSERT_EQ(doc.Paginas.size(), 1);
    // Linhas joins the texts that share a line with one blank, so label and value read as "ITEM 1
    // 9,50". TextosDaBanda, checked next, keeps them as separate entries.
    EXPECT_EQ(doc.Linhas(), (QStringList{"DEMONSTRATIVO DE ZELIMO", "ITEM 1 9,50", "ITEM 2 9,50",
                                         "ITEM 3 9,50", "TOTAL: R$ 28,50"}));
    EXPECT_EQ(doc.TextosDaBanda(QStringLiteral("Itens")),
              (QStringList{"ITEM 1", "9,50", "ITEM 2", "9,50", "ITEM 3", "9,50"}));
    // The value of a label/value row sits at the right margin, the label at the left one.
    const auto &itens = doc.Paginas[0].Itens;
    // The three rows print the same value, so the search stops at the first one. The end check
    // comes before the iterator is used.
    const auto valor =
        std::find_if(itens.begin(), itens.end(), [](const auto &i) { return i.Texto == "9,50"; });
    ASSERT_NE(valor, itens.end());
    // RetMm is the box given to the text, not the ink: the value's box covers the whole row from 2
    // to 70 mm, and only its alignment takes it to the right margin.
    EXPECT_EQ(valor->Alinhamento, TAlinhamento::Direita);
    EXPECT_DOUBLE_EQ(valor->RetMm.right(), 70);
    EXPECT_DOUBLE_EQ(valor->RetMm.left(), 2);
}

TEST(Relatorio, EndlessPageHeightFollowsTheContent) {
    const TDocumentoRenderizado dois = Cupom(2, true).Prepara();
    const TDocumentoRenderizado doze = Cupom(12, true).Prepara();
    ASSERT_EQ(doze.Paginas.size(), 1) << "an endless page never breaks";
    // Height of the first text of the detail band. With no such text it gives 0, which the check
    // below turns into a failure.
    const auto linhaDeItem = [](const TDocumentoRenderizado &d) {
        for (const auto &i : d.Paginas[0].Itens)
            if (i.NomeBanda == QLatin1String("Itens")) return i.RetMm.height();
        return 0.0;
    };
    const double altura = linhaDeItem(dois);
    // Without this floor a height of 0 could let the next comparison hold for two pages of equal
    // height, proving nothing about growth.
    ASSERT_GT(altura, 2.0);
    // Title, total and margins are the same in both documents and cancel out, so the difference is
    // the ten extra rows alone.
    EXPECT_NEAR(doze.Paginas[0].AlturaMm - dois.Paginas[0].AlturaMm, 10 * altura, 1e-6);
    // The last text ends where the bottom margin begins.
    double fundo = 0;
    for (const auto &i : doze.Paginas[0].Itens)
        fundo = std::max(fundo, i.RetMm.bottom());
    // The 3 is the MargemBaseMm set in Cupom: the page ends one bottom margin below the lowest
    // item, whichever band that item is in.
    EXPECT_NEAR(doze.Paginas[0].AlturaMm, fundo + 3, 1e-6);
    EXPECT_LT(dois.Paginas[0].AlturaMm, 100) << "shorter than the page height when the content is";
}

TEST(Relatorio, FixedPagesBreakAndRepeatHeaderAndFooterWithPageNumbers) {
    // Header and footer are added after the title, details and total, yet are expected at the top
    // and bottom of each page: the kind of a band decides its place here, not the order of adding.
    TRelatorio r = Cupom(40, false);
    r.AdicionaBanda(TTipoBanda::Cabecalho, QStringLiteral("Cabecalho"))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("CABEÇALHO")));
    r.AdicionaBanda(TTipoBanda::Rodape, QStringLiteral("Rodape"))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Página [Page#] de [TotalPages#]"), Fonte(),
                                       TAlinhamento::Direita));
    const TDocumentoRenderizado doc = r.Prepara();
    ASSERT_GE(doc.Paginas.size(), 2);
    // The footer prints the number of pages on the first page already, so its text depends on a
    // count known only once all rows have been laid out.
    const int total = int(doc.Paginas.size());
    int itens = 0;
    for (int p = 0; p < total; ++p) {
        const QStringList linhas = doc.Linhas(p);
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_EQ(linhas.first(), "CABEÇALHO");
        EXPECT_EQ(linhas.last(), QStringLiteral("Página %1 de %2").arg(p + 1).arg(total));
        EXPECT_DOUBLE_EQ(doc.Paginas[p].AlturaMm, 100);
        for (const auto &i : doc.Paginas[p].Itens) {
            // 97 is the 100 mm page less the 3 mm bottom margin. The footer is among these items,
            // so it must stay above the margin as well. The small allowance is for sums of
            // doubles.
            EXPECT_LE(i.RetMm.bottom(), 97 + 1e-6) << i.Texto.toStdString();
            // A row makes two texts, the label on the left and the value on the right. Counting
            // the left ones counts each row once.
            if (i.NomeBanda == QLatin1String("Itens") && i.Alinhamento == TAlinhamento::Esquerda) ++itens;
        }
    }
    EXPECT_EQ(itens, 40) << "every row once, none lost at a page break";
    // The footer is the last line of the last page, so the total is the one before it: 40 rows of
    // 9.5 make 380.
    EXPECT_EQ(doc.Linhas(total - 1).at(doc.Linhas(total - 1).size() - 2), "TOTAL: R$ 380,00");
}

TEST(Relatorio, DatasetDetailRepeatsPerRowAndSkipsRowsItsConditionRefuses) {
    // Declared before the report because the report and its band hold only a pointer to it. It
    // must still be alive when Prepara walks its rows.
    TClientDataSet itens;
    itens.SetFieldDefs({{"DESCRICAO", ftString, 40}, {"QUANTIDADE", ftFloat}, {"OBS", ftString, 40}});
    itens.CreateDataSet();
    const struct {
        const char *descricao;
        double quantidade;
        const char *obs;
    } linhas[] = {{"X-BURGUER", 2, "SEM CEBOLA"}, {"REFRIGERANTE", 1, ""}, {"BATATA", 1.5, "BEM PASSADA"}};
    // Each row is opened by Append, filled and closed by Post. The empty OBS of the second row is
    // what the band's condition refuses later.
    for (const auto &l : linhas) {
        itens.Append();
        itens.FieldByName("DESCRICAO")->SetAsString(QString::fromUtf8(l.descricao));
        itens.FieldByName("QUANTIDADE")->SetAsFloat(l.quantidade);
        itens.FieldByName("OBS")->SetAsString(QString::fromUtf8(l.obs));
        itens.Post();
    }
    TRelatorio r;
    r.Pagina.LarguraMm = 72;
    r.Pagina.Continua = true;
    // The name registered here is the one used in the qualified form [Itens."DESCRICAO"]. The
    // items below also use bare field names such as [QUANTIDADE].
    r.RegistraDataSet(QStringLiteral("Itens"), &itens);
    TBandaRelatorio &b = r.AdicionaBanda(TTipoBanda::Detalhe, QStringLiteral("Cozinha"));
    b.Fonte.DataSet = &itens;
    // Asked for each row, and the answer covers the whole band: REFRIGERANTE has no OBS, so both
    // its description line and its remark line are left out.
    b.Visivel = [](const TContextoRelatorio &c) {
        return !c.Valor(QStringLiteral("OBS")).toString().isEmpty();
    };
    b.Adiciona(
        TItemRelatorio::Linha({{50, QStringLiteral("[Itens.\"DESCRICAO\"]"), TAlinhamento::Esquerda, {}},
                               {0, QStringLiteral("[QUANTIDADE]"), TAlinhamento::Direita,
                                TFormato::Numero(QStringLiteral("0.00"))}}));
    b.Adiciona(TItemRelatorio::Memo(QStringLiteral("[OBS]")));
    EXPECT_EQ(r.Prepara().Linhas(),
              (QStringList{"X-BURGUER 2,00", "SEM CEBOLA", "BATATA 1,50", "BEM PASSADA"}));
}

TEST(Relatorio, ValuesTakeTheirFormats) {
    // In the date masks "nn" stands for minutes, since "mm" is the month. With no mask a time of
    // midnight is left off and a number takes the decimal comma. An invalid value stays empty
    // under a number mask instead of becoming "0,00".
    const struct {
        QVariant valor;
        TFormato formato;
        const char *esperado;
    } casos[] = {
        {50.0, TFormato::Numero("%2.2m"), "R$ 50,00"},
        {9.5, TFormato::Numero("%2.2f"), "9,50"},
        {9.5, TFormato::Numero("0.00"), "9,50"},
        {1234.5, TFormato::Numero("##,##0.00"), "1.234,50"},
        {QStringLiteral("7,25"), TFormato::Numero("0.00"), "7,25"},
        {3, TFormato::Numero("%g"), "3"},
        {QDate(2026, 3, 7), TFormato::DataHora("dd/mm/yyyy"), "07/03/2026"},
        {QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)), TFormato::DataHora("dd mmm yyyy hh:nn"),
         "07 mar 2026 14:05"},
        {QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)), {}, "07/03/2026 14:05:09"},
        {QDateTime(QDate(2026, 3, 7), QTime(0, 0)), {}, "07/03/2026"},
        {qlonglong(42), {}, "42"},
        {2.5, {}, "2,5"},
        {QStringLiteral("texto"), {}, "texto"},
        {QVariant(), TFormato::Numero("0.00"), ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TextoDoValor(c.valor, c.formato), QString::fromUtf8(c.esperado))
            << c.valor.toString().toStdString() << " " << c.formato.Mascara.toStdString();
}

TEST(Relatorio, ExpressionsResolveLiteralsUnknownNamesAndVariables) {
    TRelatorio r;
    r.OnGetValue = [](const QString &nome) -> QVariant {
        return nome == QLatin1String("cupomtef") ? QVariant(QStringLiteral("LINHA")) : QVariant();
    };
    // One text holds four cases: "[[" prints a single bracket, a known name gives its value, an
    // unknown one leaves nothing between "<" and ">", and a bracket that is never closed is
    // printed as it stands.
    r.AdicionaBanda(TTipoBanda::Titulo)
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[[x] [cupomtef] <[desconhecido]> [sem fim")));
    EXPECT_EQ(r.Prepara().Linhas(), QStringList{"[x] LINHA <> [sem fim"});
}

TEST(Relatorio, LongTextsWrapInsideTheirWidthOrAreCutWhenWrappingIsOff) {
    const QString texto =
        QStringLiteral("Não é documento fiscal - Não é válido como recibo e como garantia de "
                       "mercadoria, não comprova o pagamento.");
    TRelatorio r;
    r.Pagina.LarguraMm = 72;
    r.Pagina.Continua = true;
    // A copy of the same text differing only in QuebraLinha, so the two bands show what wrapping
    // alone changes.
    TItemRelatorio corta = TItemRelatorio::Memo(QStringLiteral("%1").arg(texto));
    corta.QuebraLinha = false;
    r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Quebra")).Adiciona(TItemRelatorio::Memo(texto));
    r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Corta")).Adiciona(corta);
    const TDocumentoRenderizado doc = r.Prepara();
    const QStringList quebradas = doc.TextosDaBanda(QStringLiteral("Quebra"));
    // At least two lines show that the text really is too long for the page. Otherwise neither
    // wrapping nor cutting would be tested.
    ASSERT_GE(quebradas.size(), 2);
    EXPECT_EQ(quebradas.join(QLatin1Char(' ')), texto) << "broken at blanks, nothing lost";
    const QStringList cortada = doc.TextosDaBanda(QStringLiteral("Corta"));
    ASSERT_EQ(cortada.size(), 1);
    // The cut text must be the beginning of the first wrapped line and no longer than it: left()
    // with a larger size would return the whole line and the two would differ.
    EXPECT_EQ(cortada.first(), quebradas.first().left(cortada.first().size()));
    EXPECT_LT(cortada.first().size(), texto.size());
    // Slip texts keep their inner blanks.
    TRelatorio slip;
    slip.Pagina.LarguraMm = 72;
    TFonteRelatorio mono;
    mono.Familia = QStringLiteral("DejaVu Sans Mono");
    mono.Tamanho = 7;
    // The pair \r\n makes one line break, with no empty line between. The runs of blanks must
    // survive because they align the columns in a fixed-pitch face.
    slip.AdicionaBanda(TTipoBanda::Titulo)
        .Adiciona(TItemRelatorio::Memo("TOTAL      R$ 10,00\r\nTROCO  R$ 0,00", mono));
    EXPECT_EQ(slip.Prepara().Linhas(), (QStringList{"TOTAL      R$ 10,00", "TROCO  R$ 0,00"}));
}

TEST(Relatorio, RulesAndPicturesTakeTheirPlace) {
    // Twice as wide as high, so at 30 mm of width it must be 15 mm high, and centred on 72 mm it
    // starts at (72 - 30) / 2 = 21.
    QImage qr(40, 20, QImage::Format_RGB32);
    qr.fill(Qt::black);
    TRelatorio r;
    r.Pagina.LarguraMm = 72;
    r.Pagina.Continua = true;
    r.AdicionaBanda(TTipoBanda::Titulo)
        .Adiciona(TItemRelatorio::Imagem(qr, 30))
        .Adiciona(TItemRelatorio::Regua(0.5))
        .Adiciona(TItemRelatorio::Espaco(4))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("fim")));
    const auto doc = r.Prepara();
    const auto &itens = doc.Paginas[0].Itens;
    // Four items were added and three come out: the space draws nothing and only moves what
    // follows it.
    ASSERT_EQ(itens.size(), 3);
    EXPECT_EQ(itens[0].Tipo, TTipoRenderizado::Figura);
    EXPECT_EQ(itens[0].RetMm, QRectF(21, 0, 30, 15)) << "centred, kept in proportion";
    EXPECT_EQ(itens[1].Tipo, TTipoRenderizado::Regua);
    EXPECT_DOUBLE_EQ(itens[1].RetMm.height(), 0.5);
    // Picture 15, rule 0.5, the 1 mm the rule takes besides its thickness, and the space of 4: the
    // text starts at 20.5 mm.
    EXPECT_NEAR(itens[2].RetMm.top(), 15 + 0.5 + 1 + 4, 1e-9);
}

TEST(Relatorio, PrinterIsTheTextAfterTheFirstColon) {
    // Only the first colon separates, so "USB:a:b" keeps "a:b". A name without a colon is taken
    // whole, and an empty setting stays empty.
    const struct {
        const char *configurada, *impressora;
    } casos[] = {{"RAW:Elgin", "Elgin"}, {"Elgin", "Elgin"}, {"USB:a:b", "a:b"}, {":x", "x"}, {"", ""}};
    for (const auto &c : casos)
        EXPECT_EQ(NomeImpressoraRelatorio(QString::fromUtf8(c.configurada)), QString::fromUtf8(c.impressora))
            << c.configurada;
}

TEST(Relatorio, PdfHasTheDocumentPageSizesTextAndCopies) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("cupom.pdf"));
    const TDocumentoRenderizado doc = Cupom(3, true).Prepara();
    // The copies are written as further pages of the file. The last check expects them one after
    // the other, each complete.
    ExportaPDF(doc, arquivo, 2);
    const QList<QSizeF> tamanhos = TamanhosDoPDF(arquivo);
    ASSERT_EQ(tamanhos.size(), 2) << "two copies, two pages";
    // Rounding to the nearest point moves a size by up to half a point, about 0.18 mm, so 0.2
    // allows for that and little more.
    for (const QSizeF &t : tamanhos) {
        EXPECT_NEAR(PtParaMm(t.width()), 72, 0.2); // the PDF writer keeps whole points
        EXPECT_NEAR(PtParaMm(t.height()), doc.Paginas[0].AlturaMm, 0.2);
    }
    const QString texto = Normaliza(TextoDoPDF(arquivo));
    const QString umaVia =
        QStringLiteral("DEMONSTRATIVO DE ZELIMO ITEM 1 9,50 ITEM 2 9,50 ITEM 3 9,50 TOTAL: R$ 28,50");
    EXPECT_EQ(texto, umaVia + QLatin1Char(' ') + umaVia);
}

TEST(Relatorio, PdfOfAFixedPageKeepsItsSize) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("fixa.pdf"));
    TRelatorio r;
    r.Pagina.LarguraMm = 72;
    r.Pagina.AlturaMm = 197;
    r.AdicionaBanda(TTipoBanda::Titulo)
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("POR FAVOR RETIRE A NOTA")));
    ExportaPDF(r.Prepara(), arquivo);
    const QList<QSizeF> tamanhos = TamanhosDoPDF(arquivo);
    // A single short line still fills a page of the full 197 mm, unlike an endless page, which
    // ends just below its content.
    ASSERT_EQ(tamanhos.size(), 1);
    EXPECT_NEAR(tamanhos[0].width(), 204.09, 0.5); // 72 x 197 mm, in whole points
    EXPECT_NEAR(tamanhos[0].height(), 558.43, 0.5);
}

TEST(Relatorio, PdfThatCannotBeWrittenIsAnError) {
    QTemporaryDir pasta;
    // The folders "sem/pasta" are never created, so the file cannot be opened for writing whatever
    // rights the test runs with.
    const QString arquivo = pasta.filePath(QStringLiteral("sem/pasta/x.pdf"));
    try {
        ExportaPDF(Cupom(1, true).Prepara(), arquivo);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Falha ao gerar o arquivo ") + arquivo);
    }
}

// Each word of the PDF's first page with its box in points ("pdftotext -bbox").
struct TPalavraPdf {
    QString Texto;
    // Only the horizontal edges are kept, since the test that uses them checks margins and
    // centring.
    double XMin = 0, XMax = 0;
};

QList<TPalavraPdf> PalavrasDoPDF(const QString &arquivo) {
    const QString html =
        Executa(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"),
                                              QStringLiteral("1"), arquivo, QStringLiteral("-")});
    // A word ends at the next "<", which works because that character is escaped inside the text.
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    QList<TPalavraPdf> palavras;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString texto = m.captured(3);
        // Just this entity is turned back. A test that looks up a word with "<" or ">" in it would
        // have to undo those as well.
        texto.replace(QLatin1String("&amp;"), QLatin1String("&"));
        palavras.append({texto, m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return palavras;
}

// "name type encoding emb sub uni object ID" of each font of the PDF ("pdffonts"), past its two head lines.
QStringList FontesDoPDF(const QString &arquivo) {
    // Dropping empty parts removes the one after the final line end, leaving one entry per font.
    // If the tool fails the list is empty, which the callers' checks refuse.
    return Executa(QStringLiteral("pdffonts"), {arquivo}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
}

// The order document's PDF is written in the standard faces (nothing embedded), each text where the layout
// put it: a right-aligned value ends at the right margin, a centred title stands in the middle.
TEST(Relatorio, PdfInStandardFacesKeepsTheLettersAndThePlaces) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("acentos.pdf"));
    TRelatorio r = Cupom(1, true);
    TFonteRelatorio mono = Fonte();
    mono.Familia = QStringLiteral("DejaVu Sans Mono");
    TFonteRelatorio italico = Fonte();
    italico.Italico = true;
    // The dash, the curly quotes and the euro exist in the WinAnsi encoding but not in Latin-1,
    // and parentheses and backslash have a meaning of their own inside PDF strings, so each must
    // be encoded or escaped rightly to read back.
    r.AdicionaBanda(TTipoBanda::Sumario)
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("AÇAÍ NA TIGELA – CAFÉ “ESPECIAL” 250G € (1) \\ ºª"),
                                       Fonte(), TAlinhamento::Esquerda))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("SÃO JOSÉ"), italico, TAlinhamento::Direita))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("SENHA 0042"), mono, TAlinhamento::Centro));
    const TDocumentoRenderizado doc = r.Prepara();
    // A value means the document could be written in the standard faces. With none, the export
    // would be painted through Qt and the checks below would not concern this writer.
    ASSERT_TRUE(PdfDoDocumento(doc).has_value());
    ExportaPDF(doc, arquivo);
    EXPECT_EQ(Normaliza(TextoDoPDF(arquivo)),
              QStringLiteral("DEMONSTRATIVO DE ZELIMO ITEM 1 9,50 TOTAL: R$ 9,50 AÇAÍ NA TIGELA – CAFÉ "
                             "“ESPECIAL” 250G € (1) \\ ºª SÃO JOSÉ SENHA 0042"));
    const QStringList fontes = FontesDoPDF(arquivo);
    ASSERT_FALSE(fontes.isEmpty());
    for (const QString &f : fontes) {
        // The default family comes out as Helvetica and DejaVu Sans Mono as Courier. Comparing
        // only the start lets the bold and oblique variants through.
        EXPECT_TRUE(f.startsWith(QLatin1String("Helvetica")) || f.startsWith(QLatin1String("Courier")))
            << f.toStdString();
        // The word after the encoding is the "emb" column, so tying "no" to "WinAnsi" keeps the
        // columns after it from matching by chance.
        EXPECT_TRUE(f.contains(QRegularExpression(QStringLiteral("WinAnsi +no "))))
            << "not embedded: " << f.toStdString();
    }
    const QList<TPalavraPdf> palavras = PalavrasDoPDF(arquivo);
    // Gives the first word with that text. "9,50" stands in both the item and the total line, but
    // both end at the right margin. A missing word is recorded and gives zeros.
    const auto palavra = [&palavras](const QString &texto) {
        for (const TPalavraPdf &p : palavras)
            if (p.Texto == texto) return p;
        ADD_FAILURE() << "no word " << texto.toStdString();
        return TPalavraPdf{};
    };
    // Points in a millimetre, about 2.835: the right margin at 70 mm lies at 198.4 pt and the
    // centre at 36 mm at 102 pt.
    const double mm = 72 / 25.4;
    EXPECT_NEAR(palavra(QStringLiteral("9,50")).XMax, 70 * mm, 0.5) << "right margin";
    EXPECT_NEAR(palavra(QStringLiteral("JOSÉ")).XMax, 70 * mm, 0.5) << "right margin, oblique face";
    EXPECT_NEAR(palavra(QStringLiteral("ITEM")).XMin, 2 * mm, 0.5) << "left margin";
    // A centred text is checked by the midpoint between the start of its first word and the end of
    // its last, which must be half the page width.
    EXPECT_NEAR((palavra(QStringLiteral("DEMONSTRATIVO")).XMin + palavra(QStringLiteral("ZELIMO")).XMax) / 2,
                36 * mm, 0.5)
        << "centred, bold face";
    EXPECT_NEAR((palavra(QStringLiteral("SENHA")).XMin + palavra(QStringLiteral("0042")).XMax) / 2, 36 * mm,
                0.5)
        << "centred, fixed-pitch face";
}

// What the standard faces cannot show is painted through Qt, with the layout's own face embedded.
TEST(Relatorio, PdfOfWhatTheStandardFacesCannotShowIsPaintedWithTheLayoutsFace) {
    // Each case is refused for its own reason: an arrow outside the WinAnsi encoding, a tab, and
    // plain letters in a serif family.
    const struct {
        const char *texto, *familia;
    } casos[] = {{"SETA → AQUI", "DejaVu Sans"}, {"TAB\tAQUI", "DejaVu Sans"}, {"SERIFA", "DejaVu Serif"}};
    for (const auto &c : casos) {
        TRelatorio r = Cupom(1, true);
        TFonteRelatorio fonte = Fonte();
        fonte.Familia = QString::fromUtf8(c.familia);
        r.AdicionaBanda(TTipoBanda::Sumario)
            .Adiciona(TItemRelatorio::Memo(QString::fromUtf8(c.texto), fonte));
        const TDocumentoRenderizado doc = r.Prepara();
        EXPECT_FALSE(PdfDoDocumento(doc).has_value()) << c.texto;
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("qt.pdf"));
        ExportaPDF(doc, arquivo);
        // The added summary band is the last line, so the end of the text is compared. Both sides
        // are normalised because the tab does not come back as a tab.
        EXPECT_TRUE(Normaliza(TextoDoPDF(arquivo)).endsWith(Normaliza(QString::fromUtf8(c.texto))))
            << c.texto;
        // An embedded subset carries a prefix before its font name, so the family is looked for
        // anywhere in the line.
        EXPECT_TRUE(FontesDoPDF(arquivo).join(QLatin1Char('\n')).contains(QLatin1String("DejaVu")))
            << c.texto;
    }
}

// Pictures keep their pixels (a QR code's modules); transparency lies on white paper.
TEST(Relatorio, PdfPicturesKeepTheirPixels) {
    QImage qr(21, 21, QImage::Format_Mono);
    // In a new Format_Mono image index 1 is white and 0 is black, so this starts from white. The
    // pattern set below is uneven: a picture that is mirrored, inverted or shifted by one pixel
    // would not match.
    qr.fill(1);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if ((x * 7 + y * 3) % 5 < 2) qr.setPixel(x, y, 0);
    // The left half is opaque red and the right half stays transparent. The last two checks read
    // one pixel from each half.
    QImage cor(8, 4, QImage::Format_ARGB32);
    cor.fill(Qt::transparent);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            cor.setPixelColor(x, y, QColor(200, 30, 40));
    TRelatorio r;
    r.Pagina.LarguraMm = 72;
    r.Pagina.Continua = true;
    r.AdicionaBanda(TTipoBanda::Titulo)
        .Adiciona(TItemRelatorio::Imagem(qr, 30))
        .Adiciona(TItemRelatorio::Imagem(cor, 20));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("figuras.pdf"));
    const TDocumentoRenderizado doc = r.Prepara();
    ASSERT_TRUE(PdfDoDocumento(doc).has_value());
    ExportaPDF(doc, arquivo);
    // pdfimages writes the stored pictures as numbered files in the order of the document: f-000
    // is the first picture and f-001 the second. Transparent pixels must therefore already be
    // white in the stored picture itself.
    Executa(QStringLiteral("pdfimages"),
            {QStringLiteral("-png"), arquivo, pasta.filePath(QStringLiteral("f"))});
    const QImage lidoQr(pasta.filePath(QStringLiteral("f-000.png")));
    const QImage lidoCor(pasta.filePath(QStringLiteral("f-001.png")));
    // Equal sizes show that the pictures were stored as given and not resampled to the 30 and 20
    // mm they take on paper.
    ASSERT_EQ(lidoQr.size(), qr.size());
    ASSERT_EQ(lidoCor.size(), cor.size());
    // ASSERT stops at the first wrong pixel, where EXPECT could report up to 441 of them.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            ASSERT_EQ(qGray(lidoQr.pixel(x, y)), qr.pixelIndex(x, y) ? 255 : 0) << x << "," << y;
    EXPECT_EQ(lidoCor.pixelColor(1, 1), QColor(200, 30, 40));
    EXPECT_EQ(lidoCor.pixelColor(6, 2), QColor(Qt::white)) << "transparent on white";
}

TEST(Relatorio, UnknownPrinterIsAnErrorTheCallerSees) {
    try {
        // The message names "NaoExiste" alone, so the part up to the colon is gone before the
        // printer is looked up.
        ImprimeDocumento(Cupom(1, true).Prepara(), QStringLiteral("RAW:NaoExiste"));
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Impressora não encontrada: NaoExiste"));
    }
}

TEST(Relatorio, NamedPrinterGetsTheDocumentWithoutDialog) {
    CupsServer *cups = CupsServer::Shared();
    ASSERT_NE(cups, nullptr);
    CaptureListener *fila = cups->AddRawQueue(QStringLiteral("Elgin"));
    ASSERT_NE(fila, nullptr) << cups->Error().toStdString();
    ImprimeDocumento(Cupom(2, true).Prepara(), QStringLiteral("RAW:Elgin"), 2);
    ImprimeDocumento(Cupom(1, true).Prepara(), QStringLiteral("elgin")); // queue names ignore case
    const QByteArray job = fila->NextJob();
    ASSERT_FALSE(job.isEmpty()) << cups->Log().toStdString();
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("job.pdf"));
    // The poppler tools read files, so the captured job is saved first. It is closed before they
    // run, as buffered bytes might otherwise not be on disk yet.
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(job);
    f.close();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(64).toStdString();
    const QList<QSizeF> tamanhos = TamanhosDoPDF(arquivo);
    ASSERT_EQ(tamanhos.size(), 2) << "the copies are pages of the one job";
    EXPECT_NEAR(PtParaMm(tamanhos[0].width()), 72, 0.2);
    const QString umaVia = QStringLiteral("DEMONSTRATIVO DE ZELIMO ITEM 1 9,50 ITEM 2 9,50 TOTAL: R$ 19,00");
    EXPECT_EQ(Normaliza(TextoDoPDF(arquivo)), umaVia + QLatin1Char(' ') + umaVia);
    // Jobs are taken one by one: the two-copy document came with the first call, so a second one
    // must follow for the name in lower case.
    EXPECT_TRUE(fila->NextJob().startsWith("%PDF")) << "the second job, by the name in other case";
}

// A queue that is stopped or rejects jobs is refused with the server's reason, and nothing waits in it.
TEST(Relatorio, NamedPrinterThatCannotPrintNowIsRefusedWithTheReason) {
    CupsServer *cups = CupsServer::Shared();
    ASSERT_NE(cups, nullptr);
    // Each case carries the command that closes the queue, the reason expected in the message and
    // the command that opens it again.
    const struct {
        const char *fila, *comando, *motivo, *reabre;
    } casos[] = {{"Parada", "cupsdisable", "Impressora \"Parada\" parada.", "cupsenable"},
                 {"Recusa", "cupsreject", "Impressora \"Recusa\" não aceita impressões.", "cupsaccept"}};
    for (const auto &c : casos) {
        CaptureListener *fila = cups->AddRawQueue(QString::fromUtf8(c.fila));
        ASSERT_NE(fila, nullptr) << cups->Error().toStdString();
        ASSERT_TRUE(cups->Admin(QString::fromUtf8(c.comando), {QString::fromUtf8(c.fila)}));
        // ADD_FAILURE lets the loop go on when no error comes, so the queue is still opened again
        // and the other case still runs.
        try {
            ImprimeDocumento(Cupom(1, true).Prepara(), QString::fromUtf8(c.fila));
            ADD_FAILURE() << c.fila << ": no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Falha ao imprimir na impressora %1: %2")
                                       .arg(QString::fromUtf8(c.fila), QString::fromUtf8(c.motivo)));
        }
        ASSERT_TRUE(cups->Admin(QString::fromUtf8(c.reabre), {QString::fromUtf8(c.fila)}));
        // Counted after the queue is opened again, because a document left waiting in it would
        // print only now. The print that follows shows that the queue works, so the zero does not
        // come from a dead queue.
        EXPECT_EQ(fila->WaitJobCount(1, 2000), 0) << c.fila << ": the refused document never prints";
        ImprimeDocumento(Cupom(1, true).Prepara(), QString::fromUtf8(c.fila));
        EXPECT_TRUE(fila->NextJob().startsWith("%PDF")) << c.fila << ": once it runs again";
    }
}

// Dialogs comes from ZelimoTest. A test registers the expected form and its answer before the call
// that opens it, because the answer is given while that call is still running.
class RelatorioJanelas : public ZelimoTest {};

TEST_F(RelatorioJanelas, PreviewWindowShowsEveryPageOfTheDocument) {
    const TDocumentoRenderizado doc = Cupom(40, false).Prepara();
    ASSERT_GE(doc.Paginas.size(), 2);
    // No document has -1 pages, so the last check also fails if the window never opened or held no
    // preview widget.
    int paginas = -1;
    Dialogs.ExpectForm<QPrintPreviewDialog>([&paginas](QPrintPreviewDialog &d) {
        if (auto *w = d.findChild<QPrintPreviewWidget *>()) {
            // The preview is regenerated at once, so that the pages are painted before they are
            // counted.
            w->updatePreview();
            paginas = w->pageCount();
        }
        return int(mrCancel);
    });
    VisualizaDocumento(doc);
    EXPECT_EQ(paginas, doc.Paginas.size());
}

TEST_F(RelatorioJanelas, PrintDialogPrintsWhereTheOperatorChoseWithItsCopies) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("escolhida.pdf"));
    // Plays the operator: a PDF file is chosen as the output and two copies are asked for on the
    // dialog's own printer, then the dialog is accepted.
    Dialogs.ExpectForm<QPrintDialog>([&arquivo](QPrintDialog &d) {
        d.printer()->setOutputFormat(QPrinter::PdfFormat);
        d.printer()->setOutputFileName(arquivo);
        d.printer()->setCopyCount(2);
        return int(mrOk);
    });
    // The configured printer does not exist, yet no error is raised here: the choice made in the
    // dialog decides where the document goes.
    EXPECT_TRUE(ImprimeComDialogo(Cupom(1, true).Prepara(), QStringLiteral("RAW:NaoExiste")));
    EXPECT_EQ(TamanhosDoPDF(arquivo).size(), 2) << "two copies painted on a device that cannot repeat pages";
    EXPECT_EQ(
        Normaliza(TextoDoPDF(arquivo)),
        QStringLiteral("DEMONSTRATIVO DE ZELIMO ITEM 1 9,50 TOTAL: R$ 9,50 DEMONSTRATIVO DE ZELIMO ITEM 1 "
                       "9,50 TOTAL: R$ 9,50"));
}

// A raw queue is described by the print system as "Local Raw Printer": the operator reads it in Portuguese.
TEST_F(RelatorioJanelas, PrintDialogDescribesARawQueueInPortuguese) {
    CupsServer *cups = CupsServer::Shared();
    ASSERT_NE(cups, nullptr);
    // The queue must exist before the dialog opens for it to be found by name.
    ASSERT_NE(cups->AddRawQueue(QStringLiteral("Bematech")), nullptr) << cups->Error().toStdString();
    QString tipo;
    Dialogs.ExpectForm<QPrintDialog>([&tipo](QPrintDialog &d) {
        d.show();
        // "type" is the object name of a label inside Qt's own print dialog. If it is not found,
        // tipo stays empty and the comparison below fails.
        if (auto *rotulo = d.findChild<QLabel *>(QStringLiteral("type"))) tipo = rotulo->text();
        d.hide();
        return int(mrCancel);
    });
    EXPECT_FALSE(ImprimeComDialogo(Cupom(1, true).Prepara(), QStringLiteral("RAW:Bematech")));
    EXPECT_EQ(tipo, QStringLiteral("Impressora local (impressão direta)"));
    EXPECT_EQ(DescricaoImpressora(QStringLiteral("Local Raw Printer")),
              QStringLiteral("Impressora local (impressão direta)"));
    // A description other than that of a raw queue passes through unchanged.
    EXPECT_EQ(DescricaoImpressora(QStringLiteral("Elgin i9")), QStringLiteral("Elgin i9"));
}

TEST_F(RelatorioJanelas, PrintDialogCancelledPrintsNothing) {
    // The cancel comes back as false, which lets the caller tell it from a finished print. No
    // printer name is passed here, so the dialog must also open without one.
    Dialogs.ExpectForm<QPrintDialog>([](QPrintDialog &) { return int(mrCancel); });
    EXPECT_FALSE(ImprimeComDialogo(Cupom(1, true).Prepara()));
}

} // namespace
