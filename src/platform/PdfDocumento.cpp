// A PDF of the report pages, written by hand: the catalog, one page object and content stream per page,
// the standard faces by name with their Windows-1252 encoding, and the pictures as Flate-compressed images.
#include "PdfDocumento.h"

#include "Win1252.h"

#include <array>
#include <map>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// A point is 1/72 inch and an inch 25.4 mm, so 210 mm are about 595.28 points.
constexpr double kPtPorMm = 72.0 / 25.4;

// Advance widths of the Windows-1252 characters 32..255 in the standard Helvetica faces, in thousandths of
// the size (the oblique faces share them). Courier's are all 600.
constexpr std::array<quint16, 224> kHelvetica = {
    278, 278, 355, 556, 556, 889,  667,  191,  333, 333, 389,  584, 278, 333,  278,  278, 556, 556, 556,
    556, 556, 556, 556, 556, 556,  556,  278,  278, 584, 584,  584, 556, 1015, 667,  667, 722, 722, 667,
    611, 778, 722, 278, 500, 667,  556,  833,  722, 778, 667,  778, 722, 667,  611,  722, 667, 944, 667,
    667, 611, 278, 278, 278, 469,  556,  333,  556, 556, 500,  556, 556, 278,  556,  556, 222, 222, 500,
    222, 833, 556, 556, 556, 556,  333,  500,  278, 556, 500,  722, 500, 500,  500,  334, 260, 334, 584,
    350, 556, 350, 222, 556, 333,  1000, 556,  556, 333, 1000, 667, 333, 1000, 350,  611, 350, 350, 222,
    222, 333, 333, 350, 556, 1000, 333,  1000, 500, 333, 944,  350, 500, 667,  278,  333, 556, 556, 556,
    556, 260, 556, 333, 737, 370,  556,  584,  333, 737, 333,  400, 584, 333,  333,  333, 556, 537, 278,
    333, 333, 365, 556, 834, 834,  834,  611,  667, 667, 667,  667, 667, 667,  1000, 722, 667, 667, 667,
    667, 278, 278, 278, 278, 722,  722,  778,  778, 778, 778,  778, 584, 778,  722,  722, 722, 722, 667,
    667, 611, 556, 556, 556, 556,  556,  556,  889, 500, 556,  556, 556, 556,  278,  278, 278, 278, 556,
    556, 556, 556, 556, 556, 556,  584,  611,  556, 556, 556,  556, 500, 556,  500,
};
// Indexed like the table above, by the byte less 32: "A" (65) reads entry 33, which is 722 here
// and 667 in the regular face.
constexpr std::array<quint16, 224> kHelveticaNegrito = {
    278, 333, 474, 556, 556, 889,  722,  238,  333, 333, 389,  584, 278, 333,  278,  278, 556, 556, 556,
    556, 556, 556, 556, 556, 556,  556,  333,  333, 584, 584,  584, 611, 975,  722,  722, 722, 722, 667,
    611, 778, 722, 278, 556, 722,  611,  833,  722, 778, 667,  778, 722, 667,  611,  722, 667, 944, 667,
    667, 611, 333, 278, 333, 584,  556,  333,  556, 611, 556,  611, 556, 333,  611,  611, 278, 278, 556,
    278, 889, 611, 611, 611, 611,  389,  556,  333, 611, 556,  778, 556, 556,  500,  389, 280, 389, 584,
    350, 556, 350, 278, 556, 500,  1000, 556,  556, 333, 1000, 667, 333, 1000, 350,  611, 350, 350, 278,
    278, 500, 500, 350, 556, 1000, 333,  1000, 556, 333, 944,  350, 500, 667,  278,  333, 556, 556, 556,
    556, 280, 556, 333, 737, 370,  556,  584,  333, 737, 333,  400, 584, 333,  333,  333, 611, 556, 278,
    333, 333, 365, 556, 834, 834,  834,  611,  722, 722, 722,  722, 722, 722,  1000, 722, 667, 667, 667,
    667, 278, 278, 278, 278, 722,  722,  778,  778, 778, 778,  778, 584, 778,  722,  722, 722, 722, 667,
    667, 611, 556, 556, 556, 556,  556,  556,  889, 556, 556,  556, 556, 556,  278,  278, 278, 278, 611,
    611, 611, 611, 611, 611, 611,  584,  611,  611, 611, 611,  611, 556, 611,  556,
};
constexpr int kLarguraCourier = 600;

// The standard faces: Helvetica for DejaVu Sans, Courier for DejaVu Sans Mono; bold adds 1, italic 2.
constexpr std::array<const char *, 8> kFaces = {
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",   "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
};
// FaceDa and LarguraPt tell the two families apart by this index, so the Courier faces must stay
// together at the end of kFaces.
constexpr int kPrimeiraCourier = 4;

// The sum is an index into kFaces: DejaVu Sans Mono in bold italic gives 4 + 1 + 2 = 7,
// Courier-BoldOblique. Another family gives none, which makes Textos give up the whole document.
std::optional<int> FaceDa(const TFonteRelatorio &fonte) {
    int face = 0;
    if (fonte.Familia == QLatin1String("DejaVu Sans Mono"))
        face = kPrimeiraCourier;
    else if (fonte.Familia != QLatin1String("DejaVu Sans"))
        return std::nullopt;
    return face + (fonte.Negrito ? 1 : 0) + (fonte.Italico ? 2 : 0);
}

// The text's Windows-1252 bytes; none when a character has no printable byte there.
std::optional<QByteArray> BytesDoTexto(const QString &texto) {
    if (!PrimeiroForaDoAnsi(texto).isEmpty()) return std::nullopt;
    QByteArray bytes = ToAnsi(texto);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Refuses the control characters, DEL and the five codes Windows-1252 leaves unassigned; a
        // tab or line break in a text is therefore enough to refuse it. It also keeps the index u
        // - 32 in LarguraPt within its tables.
        if (u < 0x20 || u == 0x7F || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
            return std::nullopt;
    }
    return bytes;
}

// The width in points of the bytes set at the given size, without kerning. Every byte must be 32
// or more, which BytesDoTexto and the loop of ObjetoFonte ensure. "AB" in face 0 at size 10 sums
// 667 + 667 = 1334 thousandths, so 13.34 points.
double LarguraPt(int face, const QByteArray &bytes, double tamanho) {
    long milesimos = 0;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Below the Courier faces the odd ones are bold; the oblique bit does not matter, since
        // those faces share the upright widths.
        milesimos += face >= kPrimeiraCourier ? kLarguraCourier
                     : (face & 1)             ? kHelveticaNegrito[u - 32]
                                              : kHelvetica[u - 32];
    }
    return double(milesimos) * tamanho / 1000.0;
}

// Page sizes in whole points, as the painted road gives them.
double PontosInteiros(double mm) {
    // 210 by 297 mm gives 595 by 842. The page box and the vertical flip in Conteudo both use this
    // rounding and must go on agreeing, or the content would shift against the page edge.
    return double(qRound(mm * kPtPorMm));
}

// Plain decimals, as PDF has no exponent form: 12.5 gives "12.5" and 3 gives "3". The three
// decimals are always written, so the loop stops at the point at the latest and "100.000" keeps
// the zeros of its 100. A tiny negative value would end as "-0", which is written "0".
QByteArray Num(double v) {
    QByteArray s = QByteArray::number(v, 'f', 3);
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.')) s.chop(1);
    return s == "-0" ? QByteArray("0") : s;
}

// A PDF string stands between parentheses, with "\" as its escape; unescaped, one of these three
// in the text could end the string early or change the character after it. Other bytes go out raw.
QByteArray Literal(const QByteArray &bytes) {
    QByteArray s;
    s.reserve(bytes.size() + 2);
    s.append('(');
    for (const char c : bytes) {
        if (c == '(' || c == ')' || c == '\\') s.append('\\');
        s.append(c);
    }
    s.append(')');
    return s;
}

// A picture as an image object: grey or RGB samples, its transparency laid on white paper.
QByteArray ObjetoImagem(const QImage &figura) {
    QImage rgb(figura.size(), QImage::Format_RGB888);
    // The inner block ends the painter before the samples are read from the picture it paints on.
    rgb.fill(Qt::white);
    {
        QPainter p(&rgb);
        p.drawImage(0, 0, figura);
    }
    // A picture without colour takes one byte per pixel in place of three.
    const bool cinza = rgb.allGray();
    const QImage amostras = cinza ? rgb.convertToFormat(QImage::Format_Grayscale8) : rgb;
    const int porLinha = amostras.width() * (cinza ? 1 : 3);
    QByteArray dados;
    dados.reserve(qsizetype(porLinha) * amostras.height());
    // Row by row, because QImage pads each line to a multiple of four bytes and the PDF expects
    // none of that padding: an RGB row 5 pixels wide has 15 bytes of samples in a line of 16.
    for (int y = 0; y < amostras.height(); ++y)
        dados.append(reinterpret_cast<const char *>(amostras.constScanLine(y)), porLinha);
    // qCompress puts the length before the zlib stream the PDF filter reads.
    const QByteArray zlib = qCompress(dados, 6).mid(4);
    // The length is that of the compressed bytes alone; the line breaks around them belong to the
    // stream's frame.
    return "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(amostras.width()) + " /Height " +
           QByteArray::number(amostras.height()) + " /ColorSpace " + (cinza ? "/DeviceGray" : "/DeviceRGB") +
           " /BitsPerComponent 8 /Filter /FlateDecode /Length " + QByteArray::number(zlib.size()) +
           " >>\nstream\n" + zlib + "\nendstream";
}

// A standard face with its widths: readers that draw it with another face still place each letter where
// this one puts it.
QByteArray ObjetoFonte(int face) {
    QByteArray larguras;
    for (int c = 32; c <= 255; ++c) {
        const char byte = static_cast<char>(c);
        // At size 1000 the width in points equals the table's thousandths, the unit of the Widths
        // array. The array needs one entry for each code from FirstChar to LastChar, 224 in all,
        // broken into lines after every sixteenth code.
        larguras +=
            QByteArray::number(LarguraPt(face, QByteArray(1, byte), 1000)) + (c % 16 == 15 ? '\n' : ' ');
    }
    return QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /") + kFaces[std::size_t(face)] +
           " /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 255 /Widths [" + larguras + "] >>";
}

// Collects the object bodies in memory and lays out the whole file at the end. An object's number
// follows from its place in FCorpos, so the first one added is 3, and an object must be added
// before another can name it.
class TEscritaPdf {
public:
    // Adds an object and answers its number; 1 and 2 are the catalog and the page tree, written last.
    int Adiciona(QByteArray corpo) {
        FCorpos.push_back(std::move(corpo));
        return int(FCorpos.size()) + 2;
    }
    QByteArray Arquivo(const QList<int> &paginas) const;

private:
    std::vector<QByteArray> FCorpos; // objects 3, 4, ...
};

// Writes the header, the objects, the table of their positions and the trailer in one pass. The
// positions are byte offsets from the start of the file, so nothing may be inserted before an
// object once its offset is noted.
QByteArray TEscritaPdf::Arquivo(const QList<int> &paginas) const {
    QByteArray filhos;
    for (const int p : paginas)
        filhos += QByteArray::number(p) + " 0 R ";
    // The catalog and the page tree go in front of the collected bodies, which makes the object at
    // index i number i + 1, in step with the numbers Adiciona has already given out.
    std::vector<QByteArray> objetos = {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [ " + filhos + "] /Count " +
                                           QByteArray::number(paginas.size()) + " >>"};
    objetos.insert(objetos.end(), FCorpos.begin(), FCorpos.end());
    // The comment line with four bytes above 127 tells programs that move the file to treat it as
    // binary.
    QByteArray pdf("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    std::vector<qsizetype> posicoes;
    for (std::size_t i = 0; i < objetos.size(); ++i) {
        posicoes.push_back(pdf.size());
        pdf += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the head of the free list that the format requires, hence one entry more than
    // there are objects.
    pdf += "xref\n0 " + QByteArray::number(qulonglong(objetos.size() + 1)) + "\n0000000000 65535 f \n";
    for (const qsizetype p : posicoes)
        pdf += QByteArray::number(qlonglong(p)).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(qulonglong(objetos.size() + 1)) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
    return pdf;
}

// A text already checked by Textos: Face indexes kFaces and the bytes are ones LarguraPt can
// measure.
struct TTextoPdf {
    int Face = 0;
    QByteArray Bytes;
};

// The faces and bytes of every text of the document; none when one cannot be written in a standard face.
std::optional<std::vector<std::vector<TTextoPdf>>> Textos(const TDocumentoRenderizado &documento) {
    // One entry per page, also for a page without texts, so that an index here is the same index
    // in documento.Paginas.
    std::vector<std::vector<TTextoPdf>> paginas;
    for (const TPaginaRenderizada &pagina : documento.Paginas) {
        std::vector<TTextoPdf> textos;
        for (const TItemRenderizado &item : pagina.Itens) {
            if (item.Tipo != TTipoRenderizado::Texto) continue;
            const std::optional<int> face = FaceDa(item.Fonte);
            std::optional<QByteArray> bytes = BytesDoTexto(item.Texto);
            // One text that cannot be written refuses the whole document, before an object has
            // been built.
            if (!face || !bytes) return std::nullopt;
            textos.push_back({*face, std::move(*bytes)});
        }
        paginas.push_back(std::move(textos));
    }
    return paginas;
}

// The drawing operators of one page. PDF measures y upwards from the bottom edge and the items are
// measured downwards from the top, so each y is taken from the page height: on a page of 842
// points, an edge 10 mm down (28.346) lies at 813.654.
QByteArray Conteudo(const TPaginaRenderizada &pagina, const std::vector<TTextoPdf> &textos,
                    const std::map<qint64, int> &imagens) {
    const double alturaPt = PontosInteiros(pagina.AlturaMm);
    QByteArray c;
    // Moves on only at text items, in the same order in which Textos stored them; skipping a text
    // here without stepping it would put the wrong words in the later places.
    std::size_t t = 0;
    for (const TItemRenderizado &item : pagina.Itens) {
        const QRectF r(item.RetMm.left() * kPtPorMm, item.RetMm.top() * kPtPorMm,
                       item.RetMm.width() * kPtPorMm, item.RetMm.height() * kPtPorMm);
        switch (item.Tipo) {
        case TTipoRenderizado::Texto: {
            const TTextoPdf &texto = textos[t++];
            const double tamanho = item.Fonte.Tamanho;
            const double largura = LarguraPt(texto.Face, texto.Bytes, tamanho);
            // Left is what remains when the alignment is neither right nor centred. A text 13.34
            // points wide, right-aligned to an edge at 100, starts at 86.66. The width comes from
            // the same tables ObjetoFonte declares, so the right edges line up.
            const double x = item.Alinhamento == TAlinhamento::Direita  ? r.right() - largura
                             : item.Alinhamento == TAlinhamento::Centro ? r.center().x() - largura / 2
                                                                        : r.left();
            // The baseline where the layout's own face puts it, so lines stand where they were measured.
            const double base = r.top() + AscendenteMm(item.Fonte) * kPtPorMm;
            // Each text has its own BT and ET, which reset the text position, so Td takes
            // coordinates of the page and not a step from the text before.
            c += "BT /F" + QByteArray::number(texto.Face) + ' ' + Num(tamanho) + " Tf " + Num(x) + ' ' +
                 Num(alturaPt - base) + " Td " + Literal(texto.Bytes) + " Tj ET\n";
            break;
        }
        case TTipoRenderizado::Regua:
            // The rectangle is given by its lower left corner and filled with the current colour,
            // which stays at PDF's initial black because no operator here sets another.
            c += Num(r.left()) + ' ' + Num(alturaPt - r.bottom()) + ' ' + Num(r.width()) + ' ' +
                 Num(r.height()) + " re f\n";
            break;
        case TTipoRenderizado::Figura:
            // A null picture was given no number by PdfDoDocumento, and the lookup below would
            // throw for it.
            if (item.Figura.isNull()) break;
            // An image fills a square of one unit, so the matrix scales it to the rectangle and
            // moves it to the lower left corner. Without q and Q around it, that matrix would also
            // apply to the items that follow.
            c += "q " + Num(r.width()) + " 0 0 " + Num(r.height()) + ' ' + Num(r.left()) + ' ' +
                 Num(alturaPt - r.bottom()) + " cm /Im" +
                 QByteArray::number(imagens.at(item.Figura.cacheKey())) + " Do Q\n";
            break;
        }
    }
    return c;
}

} // namespace

// The texts are checked first, then the shared objects are added (faces, pictures, resources), and
// last the pages that refer to them by number. Gives none when Textos refuses the document.
std::optional<QByteArray> PdfDoDocumento(const TDocumentoRenderizado &documento, int copias) {
    const auto textos = Textos(documento);
    if (!textos) return std::nullopt;
    TEscritaPdf pdf;
    QByteArray fontes;
    // All eight faces are added, used or not, so the name /F with a face's index holds on every
    // page; being the first objects, they take the numbers 3 to 10.
    for (std::size_t f = 0; f < kFaces.size(); ++f)
        fontes += "/F" + QByteArray::number(qulonglong(f)) + ' ' +
                  QByteArray::number(pdf.Adiciona(ObjetoFonte(int(f)))) + " 0 R ";
    std::map<qint64, int> imagens; // picture → its number in the resources
    QByteArray xobjetos;
    for (const TPaginaRenderizada &pagina : documento.Paginas)
        for (const TItemRenderizado &item : pagina.Itens)
            if (item.Tipo == TTipoRenderizado::Figura && !item.Figura.isNull() &&
                !imagens.count(item.Figura.cacheKey())) {
                // Taken before the insertion, which makes the map grow: the first picture is /Im0.
                const int n = int(imagens.size());
                imagens[item.Figura.cacheKey()] = n;
                xobjetos += "/Im" + QByteArray::number(n) + ' ' +
                            QByteArray::number(pdf.Adiciona(ObjetoImagem(item.Figura))) + " 0 R ";
            }
    // One resource dictionary serves every page, so it has to come after the last picture and
    // before the first page.
    const int recursos = pdf.Adiciona("<< /Font << " + fontes + ">> /XObject << " + xobjetos +
                                      ">> /ProcSet [/PDF /Text /ImageC /ImageB] >>");
    QList<int> paginas;
    // Zero or a negative count still gives one copy. The whole document is repeated, so two copies
    // of two pages run 1, 2, 1, 2; each copy has its own page objects and content streams, while
    // the faces and pictures are shared.
    for (int copia = 0; copia < std::max(1, copias); ++copia)
        for (qsizetype i = 0; i < documento.Paginas.size(); ++i) {
            const TPaginaRenderizada &pagina = documento.Paginas[i];
            const QByteArray conteudo = Conteudo(pagina, (*textos)[std::size_t(i)], imagens);
            // Added before its page, which needs the stream's number for its Contents.
            const int fluxo = pdf.Adiciona("<< /Length " + QByteArray::number(conteudo.size()) +
                                           " >>\nstream\n" + conteudo + "\nendstream");
            paginas << pdf.Adiciona(
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Num(PontosInteiros(pagina.LarguraMm)) + ' ' +
                Num(PontosInteiros(pagina.AlturaMm)) + "] /Resources " + QByteArray::number(recursos) +
                " 0 R /Contents " + QByteArray::number(fluxo) + " 0 R >>");
        }
    return pdf.Arquivo(paginas);
}
