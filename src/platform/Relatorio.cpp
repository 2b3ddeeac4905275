/*
 * Lays out a report's bands into pages measured in millimetres and sends the result to a printer,
 * a preview or a PDF file. TRelatorio::Prepara runs TMontagemRelatorio, which walks the bands and
 * dataset rows, resolves the bracketed expressions through TContextoRelatorio and leaves a
 * TDocumentoRenderizado of positioned texts, rules and pictures. The output functions work from
 * that document alone, so preview and print read no data again. Line breaks and heights are
 * settled at layout time with metrics of a fixed resolution, and painting only scales them.
 */
#include "Relatorio.h"

#include "DB.h"
#include "DialogosComuns.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "PdfDocumento.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPrintPreviewDialog>

namespace {

// Texts are measured once, at a fine fixed resolution, so the layout does not depend on the device that
// paints it; the painters scale the same point sizes to their own resolution.
constexpr double kDpiMedida = 1200.0;
constexpr double kMmPorPolegada = 25.4;
// Blank kept above and below a rule, so a rule 0.2 mm thick takes 1.2 mm of the band's height.
constexpr double kPadReguaMm = 0.5;

// At 1200 dots per inch, 1200 px come to 25.4 mm.
double PxParaMm(double px) {
    return px * kMmPorPolegada / kDpiMedida;
}

double MmParaPx(double mm) {
    return mm * kDpiMedida / kMmPorPolegada;
}

// A one-pixel image that exists only to give the font metrics a resolution: 1200 / 0.0254 rounds
// to 47244 dots per metre. It is built on first use and then shared.
const QImage &DispositivoMedida() {
    static const QImage imagem = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dpm = int(std::lround(kDpiMedida / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return imagem;
}

// The metrics of each face and size, made once per thread, rather than the face looked up in the font
// database again for every text of every document (a deque: the metrics answered stay where they are).
const QFontMetricsF &Metricas(const TFonteRelatorio &fonte) {
    thread_local std::deque<std::pair<TFonteRelatorio, QFontMetricsF>> feitas;
    // Fonts are compared by value, so two items with equal settings share one set of metrics.
    for (const auto &[f, m] : feitas)
        if (f == fonte) return m;
    feitas.emplace_back(fonte, QFontMetricsF(fonte.Fonte(), &DispositivoMedida()));
    return feitas.back().second;
}

double AlturaLinhaMm(const TFonteRelatorio &fonte) {
    return PxParaMm(Metricas(fonte).lineSpacing());
}

// How many leading characters of the text fit in the width.
int CaracteresQueCabem(const QString &texto, const QFontMetricsF &fm, double larguraPx) {
    int n = 0;
    while (n < texto.size() && fm.horizontalAdvance(texto.left(n + 1)) <= larguraPx)
        ++n;
    return n;
}

QString SemBrancosFinais(const QString &s) {
    int n = int(s.size());
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString SemBrancosIniciais(const QString &s) {
    int n = 0;
    while (n < s.size() && s.at(n) == QLatin1Char(' '))
        ++n;
    return s.mid(n);
}

// The lines of one paragraph in the width: broken at the last blank that fits (inner blanks kept, so
// columns laid out with blanks stay aligned), or inside a word longer than the width.
QStringList QuebraParagrafo(const QString &paragrafo, const QFontMetricsF &fm, double larguraPx) {
    QStringList linhas;
    QString resto = paragrafo;
    while (fm.horizontalAdvance(resto) > larguraPx) {
        // At least one character is taken per turn, even in a width too small for it; otherwise
        // the text would not shrink and the loop would not end.
        const int cabem = std::max(1, CaracteresQueCabem(resto, fm, larguraPx));
        // For "AAA BBB CCC" with 7 characters fitting, position 7 is a blank and the cut falls
        // there: "AAA BBB". With 5 fitting, position 5 is inside a word, so the search goes back
        // to the blank at 3 and the line is "AAA".
        int corte = cabem < resto.size() && resto.at(cabem) == QLatin1Char(' ')
                        ? cabem
                        : int(resto.lastIndexOf(QLatin1Char(' '), cabem - 1));
        // No blank gives -1 and a blank at the very start gives 0; neither would yield a useful
        // line, so the word itself is split.
        if (corte <= 0) corte = cabem;
        linhas << SemBrancosFinais(resto.left(corte));
        resto = SemBrancosIniciais(resto.mid(corte));
        // Only blanks were left over, and they do not make a line of their own.
        if (resto.isEmpty()) return linhas;
    }
    linhas << resto;
    return linhas;
}

// Carriage returns are dropped, so both kinds of line ending split alike. Without wrapping, each
// paragraph stays one line and is cut to the characters that fit.
QStringList QuebraTexto(const QString &texto, const TFonteRelatorio &fonte, double larguraMm, bool quebra) {
    const QFontMetricsF fm = Metricas(fonte);
    const double larguraPx = MmParaPx(larguraMm);
    QString semCR = texto;
    semCR.remove(QLatin1Char('\r'));
    QStringList linhas;
    for (const QString &paragrafo : semCR.split(QLatin1Char('\n'))) {
        if (quebra)
            linhas << QuebraParagrafo(paragrafo, fm, larguraPx);
        else
            linhas << paragrafo.left(CaracteresQueCabem(paragrafo, fm, larguraPx));
    }
    return linhas;
}

// Brings a value to the day count that the date formatting functions take. Numbers are taken as
// already being in that form, and a text that does not parse becomes 0 instead of raising.
TDateTime ComoDataHora(const QVariant &valor) {
    switch (valor.typeId()) {
    case QMetaType::QDateTime:
        return QDateTimeToDateTime(valor.toDateTime());
    case QMetaType::QDate:
        return QDateToDateTime(valor.toDate());
    case QMetaType::QTime:
        return QTimeToDateTime(valor.toTime());
    case QMetaType::QString: {
        TDateTime dt = 0;
        return TryStrToDateTime(valor.toString(), dt) ? dt : 0;
    }
    default:
        return valor.toDouble();
    }
}

// Text goes through the same conversion as typed numbers, and what does not parse counts as 0.
double ComoNumero(const QVariant &valor) {
    if (valor.typeId() == QMetaType::QString) {
        double d = 0;
        return TryStrToFloat(valor.toString(), d) ? d : 0;
    }
    return valor.toDouble();
}

bool ENumeroInteiro(const QVariant &valor) {
    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Gives date and time fields their own Qt types, so that TFormato::Aplica can tell a date from a
// time when there is no mask. A null field becomes an invalid value, which prints as an empty
// text.
QVariant ValorDoCampo(const TField *campo) {
    if (campo->IsNull()) return {};
    switch (campo->DataType()) {
    case ftDate:
        return DateTimeToQDate(campo->AsDateTime());
    case ftTime:
        return DateTimeToQTime(campo->AsDateTime());
    case ftDateTime:
    case ftTimeStamp:
        return DateTimeToQDateTime(campo->AsDateTime());
    default:
        if (IsFloatType(campo->DataType())) return campo->AsFloat();
        if (IsIntegerType(campo->DataType())) return campo->AsLargeInt();
        return campo->AsString();
    }
}

// A field name of an expression, with the optional quotes of the templates: qryRelFechamento."NOME".
QString SemAspas(const QString &nome) {
    QString n = nome.trimmed();
    if (n.size() >= 2 && n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))
        n = n.mid(1, n.size() - 2);
    return n;
}

} // namespace

// ---- Definition -----------------------------------------------------------------------------------------

QFont TFonteRelatorio::Fonte() const {
    QFont f(Familia);
    f.setPointSizeF(Tamanho);
    f.setBold(Negrito);
    f.setItalic(Italico);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Null is tested before the mask, so an empty field prints nothing rather than a formatted zero.
// Without a mask kind, the type of the value picks the conversion.
QString TFormato::Aplica(const QVariant &valor) const {
    if (!valor.isValid() || valor.isNull()) return QString();
    switch (Kind) {
    case Tipo::Numero:
        // A percent sign selects the Format syntax, as in "%.2f"; other masks are number pictures,
        // as in "0.00".
        if (Mascara.contains(QLatin1Char('%'))) return ::Format(Mascara, {ComoNumero(valor)});
        return FormatFloat(Mascara, ComoNumero(valor));
    case Tipo::DataHora:
        return FormatDateTime(Mascara, ComoDataHora(valor));
    case Tipo::Nenhum:
        break;
    }
    switch (valor.typeId()) {
    case QMetaType::QDateTime:
        return DateTimeToStr(ComoDataHora(valor));
    case QMetaType::QDate:
        return DateToStr(ComoDataHora(valor));
    case QMetaType::QTime:
        return TimeToStr(ComoDataHora(valor));
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(valor.toDouble());
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        if (ENumeroInteiro(valor)) return IntToStr(valor.toLongLong());
        return valor.toString();
    }
}

TItemRelatorio TItemRelatorio::Memo(const QString &texto, const TFonteRelatorio &fonte,
                                    TAlinhamento alinhamento, const TFormato &formato) {
    TItemRelatorio i;
    i.Texto = texto;
    i.Fonte = fonte;
    i.Alinhamento = alinhamento;
    i.Formato = formato;
    return i;
}

// The format serves the value part; the label's own expressions are resolved without one in
// MontaItem.
TItemRelatorio TItemRelatorio::RotuloValor(const QString &rotulo, const QString &valor,
                                           const TFonteRelatorio &fonte, const TFormato &formato) {
    TItemRelatorio i = Memo(rotulo, fonte, TAlinhamento::Esquerda, formato);
    i.Tipo = TTipoItem::RotuloValor;
    i.Valor = valor;
    return i;
}

TItemRelatorio TItemRelatorio::Linha(const QList<TColunaRelatorio> &colunas, const TFonteRelatorio &fonte) {
    TItemRelatorio i;
    i.Tipo = TTipoItem::Colunas;
    i.Colunas = colunas;
    i.Fonte = fonte;
    return i;
}

TItemRelatorio TItemRelatorio::Regua(double espessuraMm) {
    TItemRelatorio i;
    i.Tipo = TTipoItem::Regua;
    i.EspessuraMm = espessuraMm;
    return i;
}

TItemRelatorio TItemRelatorio::Imagem(const QImage &figura, double larguraMm, double alturaMm,
                                      TAlinhamento alinhamento) {
    TItemRelatorio i;
    i.Tipo = TTipoItem::Figura;
    i.Figura = figura;
    i.LarguraMm = larguraMm;
    i.AlturaMm = alturaMm;
    i.Alinhamento = alinhamento;
    return i;
}

TItemRelatorio TItemRelatorio::Espaco(double alturaMm) {
    TItemRelatorio i;
    i.Tipo = TTipoItem::Espaco;
    i.AlturaMm = alturaMm;
    return i;
}

// ---- Rendered document ----------------------------------------------------------------------------------

QStringList TDocumentoRenderizado::Linhas(int pagina) const {
    QStringList linhas;
    for (int p = 0; p < Paginas.size(); ++p) {
        if (pagina >= 0 && p != pagina) continue;
        QList<const TItemRenderizado *> textos;
        for (const TItemRenderizado &item : Paginas[p].Itens)
            if (item.Tipo == TTipoRenderizado::Texto && !item.Texto.isEmpty()) textos << &item;
        // A label and its value cover the same rectangle, so their left edges are equal; the
        // stable sort keeps them in the order they were laid out, label first.
        std::stable_sort(textos.begin(), textos.end(), [](const auto *a, const auto *b) {
            if (std::abs(a->RetMm.top() - b->RetMm.top()) > 0.01) return a->RetMm.top() < b->RetMm.top();
            return a->RetMm.left() < b->RetMm.left();
        });
        // Starting below zero for each page makes the first text of a page open a new line instead
        // of joining the last line of the page before.
        double topo = -1;
        for (const auto *item : textos) {
            if (linhas.isEmpty() || std::abs(item->RetMm.top() - topo) > 0.01) {
                linhas << item->Texto;
                topo = item->RetMm.top();
            } else {
                linhas.last() += QLatin1Char(' ') + item->Texto;
            }
        }
    }
    return linhas;
}

// Keeps the layout order and, unlike Linhas, includes empty lines.
QStringList TDocumentoRenderizado::TextosDaBanda(const QString &nomeBanda) const {
    QStringList textos;
    for (const TPaginaRenderizada &pagina : Paginas)
        for (const TItemRenderizado &item : pagina.Itens)
            if (item.Tipo == TTipoRenderizado::Texto && item.NomeBanda == nomeBanda) textos << item.Texto;
    return textos;
}

// ---- Values ---------------------------------------------------------------------------------------------

QVariant TContextoRelatorio::Valor(const QString &nome) const {
    const QString n = nome.trimmed();
    if (n.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0) return FPagina;
    if (n.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0) return FTotalPaginas;
    if (FRelatorio) {
        const int ponto = int(n.indexOf(QLatin1Char('.')));
        // For qryItens."NOME" the alias is qryItens and the field NOME. An unknown alias, a closed
        // dataset or an unknown field lets the search go on with the full name.
        if (ponto > 0)
            if (TDataSet *ds = FRelatorio->DataSetDoAlias(n.left(ponto)); ds && ds->Active())
                if (const TField *campo = ds->FindField(SemAspas(n.mid(ponto + 1))))
                    return ValorDoCampo(campo);
    }
    // Outside a detail band there is no source and no row, so names without an alias go straight
    // to the event.
    if (FFonte && FLinha >= 0) {
        if (FFonte->DataSet) {
            if (const TField *campo = FFonte->DataSet->FindField(SemAspas(n))) return ValorDoCampo(campo);
        } else if (FFonte->Valor) {
            // An invalid answer means that the source does not know the name, and the event gets
            // its turn.
            if (QVariant v = FFonte->Valor(FLinha, n); v.isValid()) return v;
        }
    }
    if (FRelatorio && FRelatorio->OnGetValue) return FRelatorio->OnGetValue(n);
    return {};
}

QString TextoDoValor(const QVariant &valor, const TFormato &formato) {
    return formato.Aplica(valor);
}

// Replaces each bracketed name with its formatted value. On page 2 of 3, "[Page#]/[TotalPages#]"
// gives "2/3". The same format is applied to each expression in the text.
QString ResolveExpressoes(const QString &texto, const TContextoRelatorio &contexto, const TFormato &formato) {
    QString saida;
    saida.reserve(texto.size());
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c != QLatin1Char('[')) {
            saida += c;
            continue;
        }
        // A doubled bracket stands for a plain one: "[[A]" prints "[A]", since a closing bracket
        // alone is ordinary text.
        if (i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('[')) {
            saida += c;
            ++i;
            continue;
        }
        const int fim = int(texto.indexOf(QLatin1Char(']'), i + 1));
        // With no closing bracket the rest is printed as written.
        if (fim < 0) {
            saida += texto.mid(i);
            break;
        }
        saida += formato.Aplica(contexto.Valor(texto.mid(i + 1, fim - i - 1)));
        // The scan goes on after the bracket in the source text, so brackets that come with a
        // value are printed and not resolved again.
        i = fim;
    }
    return saida;
}

// ---- Layout ---------------------------------------------------------------------------------------------

// Lays out the bands of one report into pages. Run twice when the page count is printed: the first run
// counts the pages.
class TMontagemRelatorio {
public:
    TMontagemRelatorio(const TRelatorio &relatorio, int totalPaginas) : R(relatorio) {
        FContexto.FRelatorio = &relatorio;
        FContexto.FTotalPaginas = totalPaginas;
    }

    TDocumentoRenderizado Monta();

private:
    struct TBandaMontada {
        QList<TItemRenderizado> Itens; // positions from the band's top
        double AlturaMm = 0;
    };

    double LarguraUtil() const {
        return R.Pagina.LarguraMm - R.Pagina.MargemEsquerdaMm - R.Pagina.MargemDireitaMm;
    }
    TBandaMontada MontaBanda(const TBandaRelatorio &banda) const;
    void MontaItem(const TBandaRelatorio &banda, const TItemRelatorio &item, TBandaMontada &saida) const;
    double Textos(const TBandaRelatorio &banda, const QString &texto, const TFonteRelatorio &fonte,
                  TAlinhamento alinhamento, bool quebra, double x, double y, double largura,
                  TBandaMontada &saida) const;
    const TBandaRelatorio *BandaDoTipo(TTipoBanda tipo) const;
    void AbrePagina();
    void FechaPagina();
    void Coloca(const TBandaMontada &banda, double y);
    void ColocaNoFluxo(const TBandaRelatorio &banda);

    // Held by reference, so the report has to outlive the layout run.
    const TRelatorio &R;
    TContextoRelatorio FContexto;
    TDocumentoRenderizado FDoc;
    double FY = 0;            // next free position on the page
    bool FPaginaVazia = true; // no flowing band yet on this page
};

// The first band of the type counts, so a second header or footer band in the report is not used.
const TBandaRelatorio *TMontagemRelatorio::BandaDoTipo(TTipoBanda tipo) const {
    for (const TBandaRelatorio &b : R.Bandas)
        if (b.Tipo == tipo) return &b;
    return nullptr;
}

// Makes one item per line and returns the height they take together. Each item covers the full
// width given, which leaves the alignment inside it to the painter.
double TMontagemRelatorio::Textos(const TBandaRelatorio &banda, const QString &texto,
                                  const TFonteRelatorio &fonte, TAlinhamento alinhamento, bool quebra,
                                  double x, double y, double largura, TBandaMontada &saida) const {
    const double alturaLinha = AlturaLinhaMm(fonte);
    const QStringList linhas = QuebraTexto(texto, fonte, largura, quebra);
    double yy = y;
    for (const QString &linha : linhas) {
        TItemRenderizado r;
        r.Tipo = TTipoRenderizado::Texto;
        r.Banda = banda.Tipo;
        r.NomeBanda = banda.Nome;
        r.RetMm = QRectF(x, yy, largura, alturaLinha);
        r.Texto = linha;
        r.Fonte = fonte;
        r.Alinhamento = alinhamento;
        saida.Itens << r;
        yy += alturaLinha;
    }
    return yy - y;
}

void TMontagemRelatorio::MontaItem(const TBandaRelatorio &banda, const TItemRelatorio &item,
                                   TBandaMontada &saida) const {
    // Each item starts below the previous one, so the band grows downwards through AlturaMm, which
    // is updated at the end.
    double y = saida.AlturaMm + item.EspacoAntesMm;
    const double x = R.Pagina.MargemEsquerdaMm + item.EsquerdaMm;
    // An item without a width runs to the right margin. On a page of 80 mm with side margins of 5
    // mm, an item 10 mm in starts at 15 and is 60 mm wide, ending at 75.
    const double largura = item.LarguraMm > 0 ? item.LarguraMm : LarguraUtil() - item.EsquerdaMm;
    double altura = 0;
    switch (item.Tipo) {
    case TTipoItem::Texto:
        altura = Textos(banda, ResolveExpressoes(item.Texto, FContexto, item.Formato), item.Fonte,
                        item.Alinhamento, item.QuebraLinha, x, y, largura, saida);
        break;
    case TTipoItem::RotuloValor: {
        // Label and value are laid over the same rectangle, one to the left and one to the right,
        // and are cut rather than wrapped, so they stay on the same line.
        const double a = Textos(banda, ResolveExpressoes(item.Texto, FContexto, {}), item.Fonte,
                                TAlinhamento::Esquerda, false, x, y, largura, saida);
        const double b = Textos(banda, ResolveExpressoes(item.Valor, FContexto, item.Formato), item.Fonte,
                                TAlinhamento::Direita, false, x, y, largura, saida);
        altura = std::max(a, b);
        break;
    }
    case TTipoItem::Colunas: {
        double xc = x;
        for (const TColunaRelatorio &coluna : item.Colunas) {
            // A column without a width takes what is left: after one of 20 mm in a line of 70, it
            // gets 50. The lower bound keeps the width from going negative once the line is full.
            const double lc = coluna.LarguraMm > 0 ? coluna.LarguraMm : std::max(0.0, x + largura - xc);
            // The row is as high as its tallest cell, so the next item starts below a cell that
            // wrapped.
            altura =
                std::max(altura, Textos(banda, ResolveExpressoes(coluna.Texto, FContexto, coluna.Formato),
                                        item.Fonte, coluna.Alinhamento, item.QuebraLinha, xc, y, lc, saida));
            xc += lc;
        }
        break;
    }
    case TTipoItem::Regua: {
        TItemRenderizado r;
        r.Tipo = TTipoRenderizado::Regua;
        r.Banda = banda.Tipo;
        r.NomeBanda = banda.Nome;
        r.RetMm = QRectF(x, y + kPadReguaMm, largura, item.EspessuraMm);
        saida.Itens << r;
        altura = item.EspessuraMm + 2 * kPadReguaMm;
        break;
    }
    case TTipoItem::Figura: {
        // A missing picture takes no height of its own; the space before the item still counts.
        if (item.Figura.isNull()) break;
        // A picture asked wider than the space available is narrowed to it.
        const double lf = std::min(item.LarguraMm > 0 ? item.LarguraMm : LarguraUtil(), largura);
        // Without a height the proportions are kept: 200 x 100 pixels at 40 mm wide give 20 mm.
        // The lower bound of 1 avoids a division by zero.
        const double af =
            item.AlturaMm > 0 ? item.AlturaMm : lf * item.Figura.height() / std::max(1, item.Figura.width());
        // Right puts the picture's edge on the right margin; centre halves the room left between
        // the item's start and that margin. With 70 mm free and a picture of 40, it moves in by
        // 15.
        const double xf = item.Alinhamento == TAlinhamento::Esquerda ? x
                          : item.Alinhamento == TAlinhamento::Direita
                              ? R.Pagina.MargemEsquerdaMm + LarguraUtil() - lf
                              : x + (LarguraUtil() - item.EsquerdaMm - lf) / 2;
        TItemRenderizado r;
        r.Tipo = TTipoRenderizado::Figura;
        r.Banda = banda.Tipo;
        r.NomeBanda = banda.Nome;
        r.RetMm = QRectF(xf, y, lf, af);
        r.Figura = item.Figura;
        saida.Itens << r;
        altura = af;
        break;
    }
    case TTipoItem::Espaco:
        altura = item.AlturaMm;
        break;
    }
    saida.AlturaMm = y + altura;
}

// Builds the band for the current row and page without placing it, so it can be measured first and
// built again if the page changes. Hidden items leave no gap, and the minimum height applies after
// the items are summed.
TMontagemRelatorio::TBandaMontada TMontagemRelatorio::MontaBanda(const TBandaRelatorio &banda) const {
    TBandaMontada saida;
    for (const TItemRelatorio &item : banda.Itens)
        if (!item.Visivel || item.Visivel(FContexto)) MontaItem(banda, item, saida);
    saida.AlturaMm = std::max(saida.AlturaMm, banda.AlturaMinimaMm);
    return saida;
}

// Only the vertical position is shifted, because the items already carry the left margin. The
// items are copied, so the assembled band is left unchanged.
void TMontagemRelatorio::Coloca(const TBandaMontada &banda, double y) {
    for (TItemRenderizado item : banda.Itens) {
        item.RetMm.translate(0, y);
        FDoc.Paginas.last().Itens << item;
    }
}

void TMontagemRelatorio::AbrePagina() {
    TPaginaRenderizada pagina;
    pagina.LarguraMm = R.Pagina.LarguraMm;
    pagina.AlturaMm = R.Pagina.AlturaMm;
    FDoc.Paginas << pagina;
    // The number has to be set before the header is built, since the header may print it.
    FContexto.FPagina = int(FDoc.Paginas.size());
    FY = R.Pagina.MargemTopoMm;
    // The header does not count as content: the page is empty until a flowing band is placed.
    FPaginaVazia = true;
    if (const TBandaRelatorio *cabecalho = BandaDoTipo(TTipoBanda::Cabecalho)) {
        const TBandaMontada b = MontaBanda(*cabecalho);
        Coloca(b, FY);
        FY += b.AlturaMm;
    }
}

// Builds the footer while the page number is still that of the page being closed, then places it.
void TMontagemRelatorio::FechaPagina() {
    const TBandaRelatorio *rodape = BandaDoTipo(TTipoBanda::Rodape);
    const TBandaMontada b = rodape ? MontaBanda(*rodape) : TBandaMontada{};
    TPaginaRenderizada &pagina = FDoc.Paginas.last();
    if (R.Pagina.Continua) {
        // Continuous paper ends where the content does: with content down to 120 mm, a footer of
        // 10 and a bottom margin of 5, the page becomes 135 mm long.
        Coloca(b, FY);
        pagina.AlturaMm = FY + b.AlturaMm + R.Pagina.MargemBaseMm;
    } else {
        // On sheets the footer rests on the bottom margin: on 297 mm with a margin of 10 and a
        // footer of 15 it starts at 272.
        Coloca(b, pagina.AlturaMm - R.Pagina.MargemBaseMm - b.AlturaMm);
    }
}

// Places a band at the next free position and opens a new page first when it does not fit. Bands
// are moved whole, not split between pages.
void TMontagemRelatorio::ColocaNoFluxo(const TBandaRelatorio &banda) {
    TBandaMontada b = MontaBanda(banda);
    // On a page with no band yet the test is skipped: a band taller than the page would not fit on
    // the next one either and would leave a page without content behind.
    if (!R.Pagina.Continua && !FPaginaVazia) {
        double rodape = 0;
        if (const TBandaRelatorio *r = BandaDoTipo(TTipoBanda::Rodape)) rodape = MontaBanda(*r).AlturaMm;
        // With a sheet of 297 mm, a bottom margin of 10 and a footer of 15, the limit is 272; a
        // band of 10 mm at 265 would end at 275 and goes to the next page.
        if (FY + b.AlturaMm > R.Pagina.AlturaMm - R.Pagina.MargemBaseMm - rodape) {
            FechaPagina();
            AbrePagina();
            b = MontaBanda(banda); // the page number changed
        }
    }
    Coloca(b, FY);
    FY += b.AlturaMm;
    FPaginaVazia = false;
}

// Runs the bands in the order they were added. Header and footer are left to the opening and
// closing of pages, a detail band is repeated per record, and the others are placed once.
TDocumentoRenderizado TMontagemRelatorio::Monta() {
    AbrePagina();
    for (const TBandaRelatorio &banda : R.Bandas) {
        if (banda.Tipo == TTipoBanda::Cabecalho || banda.Tipo == TTipoBanda::Rodape) continue;
        if (banda.Tipo != TTipoBanda::Detalhe) {
            if (!banda.Visivel || banda.Visivel(FContexto)) ColocaNoFluxo(banda);
            continue;
        }
        // Set before the rows run, so names without an alias are looked up in this band's source.
        FContexto.FFonte = &banda.Fonte;
        if (TDataSet *ds = banda.Fonte.DataSet) {
            if (ds->Active()) {
                int linha = 0;
                // Moves the dataset's own cursor, so expressions read the current record directly.
                // The dataset is left at its end, and a closed one prints no rows.
                for (ds->First(); !ds->Eof(); ds->Next(), ++linha) {
                    FContexto.FLinha = linha;
                    if (!banda.Visivel || banda.Visivel(FContexto)) ColocaNoFluxo(banda);
                }
            }
        } else {
            for (int linha = 0; linha < banda.Fonte.Registros; ++linha) {
                FContexto.FLinha = linha;
                if (!banda.Visivel || banda.Visivel(FContexto)) ColocaNoFluxo(banda);
            }
        }
        // Cleared so that the bands after this one do not pick up values from its last row.
        FContexto.FFonte = nullptr;
        FContexto.FLinha = -1;
    }
    FechaPagina();
    return FDoc;
}

// The reference points into the list of bands: fill the band in before adding the next one, which
// may move the list in memory.
TBandaRelatorio &TRelatorio::AdicionaBanda(TTipoBanda tipo, const QString &nome) {
    Bandas.append(TBandaRelatorio{});
    Bandas.last().Tipo = tipo;
    Bandas.last().Nome = nome;
    return Bandas.last();
}

// An alias is unique without regard to case; registering it again replaces the dataset.
void TRelatorio::RegistraDataSet(const QString &alias, TDataSet *dataSet) {
    for (auto &[nome, ds] : FDataSets)
        if (nome.compare(alias, Qt::CaseInsensitive) == 0) {
            ds = dataSet;
            return;
        }
    FDataSets.append({alias, dataSet});
}

TDataSet *TRelatorio::DataSetDoAlias(const QString &alias) const {
    for (const auto &[nome, ds] : FDataSets)
        if (nome.compare(alias, Qt::CaseInsensitive) == 0) return ds;
    return nullptr;
}

// The first run assumes one page, which is already right for a document of one page. With more, a
// second run is made with the real count. The datasets are then read twice and the event handlers
// called twice, so handlers should answer the same both times.
TDocumentoRenderizado TRelatorio::Prepara() const {
    TDocumentoRenderizado doc = TMontagemRelatorio(*this, 1).Monta();
    if (doc.Paginas.size() > 1) doc = TMontagemRelatorio(*this, int(doc.Paginas.size())).Monta();
    return doc;
}

// ---- Output ---------------------------------------------------------------------------------------------

QString NomeImpressoraRelatorio(const QString &configurada) {
    const int p = int(configurada.indexOf(QLatin1Char(':')));
    return p < 0 ? configurada : configurada.mid(p + 1);
}

double AscendenteMm(const TFonteRelatorio &fonte) {
    return PxParaMm(Metricas(fonte).ascent());
}

// Paints one page at the given scale, about 11.8 pixels per millimetre at 300 dpi. The painter's
// state is saved and restored, so pen and font changes do not reach the caller.
void PintaPagina(QPainter &painter, const TPaginaRenderizada &pagina, double pixelsPorMm) {
    const auto px = [pixelsPorMm](const QRectF &mm) {
        return QRectF(mm.left() * pixelsPorMm, mm.top() * pixelsPorMm, mm.width() * pixelsPorMm,
                      mm.height() * pixelsPorMm);
    };
    painter.save();
    painter.setPen(Qt::black);
    for (const TItemRenderizado &item : pagina.Itens) {
        switch (item.Tipo) {
        case TTipoRenderizado::Texto: {
            painter.setFont(item.Fonte.Fonte());
            const Qt::Alignment horizontal = item.Alinhamento == TAlinhamento::Centro    ? Qt::AlignHCenter
                                             : item.Alinhamento == TAlinhamento::Direita ? Qt::AlignRight
                                                                                         : Qt::AlignLeft;
            // The line was broken at layout time, so it is painted as one line, and without
            // clipping a small difference in the device's metrics does not cut off the last
            // letter.
            painter.drawText(px(item.RetMm),
                             int(horizontal | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine),
                             item.Texto);
            break;
        }
        case TTipoRenderizado::Regua:
            painter.fillRect(px(item.RetMm), Qt::black);
            break;
        case TTipoRenderizado::Figura:
            painter.drawImage(px(item.RetMm), item.Figura);
            break;
        }
    }
    painter.restore();
}

namespace {

// ExactMatch keeps the size as given; the default would replace it with a standard size that is
// close.
QPageSize TamanhoDaPagina(const TPaginaRenderizada &pagina) {
    return QPageSize(QSizeF(pagina.LarguraMm, pagina.AlturaMm), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}

void PreparaPagina(QPrinter &printer, const TPaginaRenderizada &pagina) {
    // With the full page the origin is the corner of the paper. The item positions already include
    // the report's margins, so printer margins would add to them.
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(TamanhoDaPagina(pagina));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

void PintaDocumento(QPrinter &printer, const TDocumentoRenderizado &documento, int copias) {
    if (documento.Paginas.isEmpty()) return;
    // The first page's layout must be set before painting begins, because starting the painter
    // opens that page.
    PreparaPagina(printer, documento.Paginas.first());
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(
            QStringLiteral("Falha ao iniciar a impressão em ") +
            (printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName()));
    const double pixelsPorMm = printer.resolution() / kMmPorPolegada;
    bool primeira = true;
    // Copies repeat the whole document, so two copies of two pages come out as 1, 2, 1, 2. A count
    // below 1 is taken as 1.
    for (int c = 0; c < std::max(1, copias); ++c)
        for (const TPaginaRenderizada &pagina : documento.Paginas) {
            // The size is set before newPage, as it takes effect on the page being opened. For the
            // first page newPage is skipped, or the document would begin with a blank sheet.
            if (!primeira) {
                PreparaPagina(printer, pagina);
                printer.newPage();
            }
            primeira = false;
            PintaPagina(painter, pagina, pixelsPorMm);
        }
    painter.end();
}

namespace {

// The printer of a name, matched as the system does (CUPS queue names ignore case); null when unknown.
QPrinterInfo ImpressoraDoNome(const QString &nome) {
    if (nome.isEmpty()) return QPrinterInfo::defaultPrinter();
    const QPrinterInfo exata = QPrinterInfo::printerInfo(nome);
    if (!exata.isNull()) return exata;
    for (const QString &disponivel : QPrinterInfo::availablePrinterNames())
        if (disponivel.compare(nome, Qt::CaseInsensitive) == 0) return QPrinterInfo::printerInfo(disponivel);
    return {};
}

} // namespace

ESemImpressora::ESemImpressora() : Exception(QStringLiteral("Nenhuma impressora padrão foi encontrada!")) {}

void ExportaPDF(const TDocumentoRenderizado &documento, const QString &arquivo, int copias) {
    if (documento.Paginas.isEmpty()) return;
    // When this returns no bytes, the document is painted through Qt's PDF printer further down.
    if (const std::optional<QByteArray> pdf = PdfDoDocumento(documento, copias)) {
        // A new file, never forced to disk: it is a copy of a document the database holds, and a file
        // emptied and written again in place is flushed by the file system when it is closed.
        QFile::remove(arquivo);
        QFile f(arquivo);
        // NewOnly makes the opening fail if the old file is still there. A short write counts as a
        // failure too, and the file is then removed so that half a document is not left under that
        // name.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(*pdf) != pdf->size()) {
            f.remove();
            throw Exception(QStringLiteral("Falha ao gerar o arquivo ") + arquivo);
        }
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(arquivo);
    try {
        PintaDocumento(printer, documento, copias);
    } catch (const Exception &) {
        throw Exception(QStringLiteral("Falha ao gerar o arquivo ") + arquivo);
    }
}

// Returns false when the user cancels and true after painting. An unknown printer name does not
// stop it: the dialog then opens with the printer Qt chose.
bool ImprimeComDialogo(const TDocumentoRenderizado &documento, const QString &impressora, QWidget *parent) {
    const QPrinterInfo info = ImpressoraDoNome(NomeImpressoraRelatorio(impressora));
    QPrinter printer(QPrinter::HighResolution);
    if (!info.isNull()) printer.setPrinterName(info.printerName());
    // Done before the dialog opens, so that it starts from the document's paper size.
    if (!documento.Paginas.isEmpty()) PreparaPagina(printer, documento.Paginas.first());
    QPrintDialog dialogo(&printer, parent);
    TraduzDialogoImpressao(dialogo);
    if (ShowModal(dialogo) != mrOk) return false;
    // Where the device repeats the pages itself the copies go to it; elsewhere (PDF) they are painted.
    int copias = 1;
    if (!printer.supportsMultipleCopies()) {
        copias = printer.copyCount();
        // Without this reset the copies painted by PintaDocumento could be multiplied again by the
        // printer's own count.
        printer.setCopyCount(1);
    }
    PintaDocumento(printer, documento, copias);
    return true;
}

void VisualizaDocumento(const TDocumentoRenderizado &documento, QWidget *parent) {
    QPrinter printer(QPrinter::HighResolution);
    if (!documento.Paginas.isEmpty()) PreparaPagina(printer, documento.Paginas.first());
    QPrintPreviewDialog dialogo(&printer, parent);
    // The signal comes whenever the preview needs its pages, possibly several times. The document
    // is captured by reference, which holds because ShowModal keeps this function running until
    // the dialog closes.
    GuardedConnect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo,
                   [&documento](QPrinter *p) { PintaDocumento(*p, documento); });
    ShowModal(dialogo);
}
