// The report renderer: report pages (cash reports, order documents, kitchen copy, on-account slip) laid out
// in millimetres from bands of items, first into a rendered document of positioned items that can be read
// back, then painted by one QPainter road onto a named printer (no dialog), a PDF file or a preview window.
//
// A report is a page (width, height, margins; an endless page grows with its content) and a list of bands.
// Title, detail and summary bands flow down the page in their list order: a title or summary band once, a
// detail band once per row of its source (a dataset walked from its first row, or a row count answered by a
// callback). The page-header band opens every page and the page-footer band closes it (on an endless page,
// after the last band). Inside a band the items stack downwards: text memos, label/value rows, fixed
// columns, horizontal rules, pictures and blank space.
//
// Texts hold expressions in square brackets: "Operador: [qryRelFechamento.NOME]". An expression names a
// field of a registered dataset ("ALIAS.FIELD", its current row), a field or value of the current detail
// row ("FIELD"), the page number "[Page#]", the page count "[TotalPages#]", or a variable answered by the
// report's OnGetValue. An unknown name reads as empty. "[[" is a literal "[". The item's format applies to
// each value.
#pragma once

#include "SysUtils.h"

#include <functional>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDataSet;
class QPainter;
class QPrinter;
class QWidget;

// ---- Definition -----------------------------------------------------------------------------------------

enum class TTipoBanda { Titulo, Cabecalho, Detalhe, Sumario, Rodape };
enum class TAlinhamento { Esquerda, Centro, Direita };

struct TFonteRelatorio {
    QString Familia = QStringLiteral("DejaVu Sans");
    double Tamanho = 8; // points
    bool Negrito = false;
    bool Italico = false;

    QFont Fonte() const;
    friend bool operator==(const TFonteRelatorio &, const TFonteRelatorio &) = default;
};

// How a value becomes text.
struct TFormato {
    enum class Tipo { Nenhum, Numero, DataHora };
    Tipo Kind = Tipo::Nenhum;
    // Numero: a picture of FormatFloat ("##,##0.00"), or a Format text holding "%" ("%2.2m", "%2.2f");
    // DataHora: a picture of FormatDateTime ("dd/mm/yyyy").
    QString Mascara;

    static TFormato Numero(const QString &mascara) { return {Tipo::Numero, mascara}; }
    static TFormato DataHora(const QString &mascara) { return {Tipo::DataHora, mascara}; }
    QString Aplica(const QVariant &valor) const;
};

class TContextoRelatorio;
using TCondicaoRelatorio = std::function<bool(const TContextoRelatorio &)>;

struct TColunaRelatorio {
    double LarguraMm = 0; // 0: the rest of the width
    QString Texto;        // with expressions
    TAlinhamento Alinhamento = TAlinhamento::Esquerda;
    TFormato Formato;
};

enum class TTipoItem { Texto, RotuloValor, Colunas, Regua, Figura, Espaco };

struct TItemRelatorio {
    TTipoItem Tipo = TTipoItem::Texto;
    QString Texto;    // memo text; the label of a label/value row
    QString Valor;    // the value of a label/value row (right-aligned)
    TFormato Formato; // of the values of the memo; of a label/value row, of its value only
    TFonteRelatorio Fonte;
    TAlinhamento Alinhamento = TAlinhamento::Esquerda;
    bool QuebraLinha = true;  // word wrap inside the width; off: one line per line break, cut at the width
    double EsquerdaMm = 0;    // from the left margin
    double LarguraMm = 0;     // 0: to the right margin
    double EspacoAntesMm = 0; // blank space above the item
    QList<TColunaRelatorio> Colunas;
    double EspessuraMm = 0.3; // of a rule
    QImage Figura;
    double AlturaMm = 0;        // of a picture (0: kept in proportion to its width) or of blank space
    TCondicaoRelatorio Visivel; // unset: always

    static TItemRelatorio Memo(const QString &texto, const TFonteRelatorio &fonte = {},
                               TAlinhamento alinhamento = TAlinhamento::Esquerda,
                               const TFormato &formato = {});
    static TItemRelatorio RotuloValor(const QString &rotulo, const QString &valor,
                                      const TFonteRelatorio &fonte = {}, const TFormato &formato = {});
    static TItemRelatorio Linha(const QList<TColunaRelatorio> &colunas, const TFonteRelatorio &fonte = {});
    static TItemRelatorio Regua(double espessuraMm = 0.3);
    static TItemRelatorio Imagem(const QImage &figura, double larguraMm, double alturaMm = 0,
                                 TAlinhamento alinhamento = TAlinhamento::Centro);
    static TItemRelatorio Espaco(double alturaMm);
};

// The rows a detail band repeats over.
struct TFonteDetalhe {
    TDataSet *DataSet = nullptr; // walked from the first row; its fields read as "FIELD"
    int Registros = 0;           // without a dataset: this many rows ...
    std::function<QVariant(int linha, const QString &nome)> Valor; // ... whose values this answers
};

struct TBandaRelatorio {
    TTipoBanda Tipo = TTipoBanda::Titulo;
    QString Nome;
    QList<TItemRelatorio> Itens;
    TFonteDetalhe Fonte;        // detail bands
    TCondicaoRelatorio Visivel; // per row for a detail band; unset: always
    double AlturaMinimaMm = 0;

    TBandaRelatorio &Adiciona(const TItemRelatorio &item) {
        Itens.append(item);
        return *this;
    }
};

struct TPaginaRelatorio {
    double LarguraMm = 210;
    double AlturaMm = 297;
    bool Continua = false; // endless: one page whose height follows the content
    double MargemEsquerdaMm = 0, MargemDireitaMm = 0, MargemTopoMm = 0, MargemBaseMm = 0;
};

// ---- Rendered document ----------------------------------------------------------------------------------

enum class TTipoRenderizado { Texto, Regua, Figura };

struct TItemRenderizado {
    TTipoRenderizado Tipo = TTipoRenderizado::Texto;
    TTipoBanda Banda = TTipoBanda::Titulo;
    QString NomeBanda;
    QRectF RetMm;  // on the page, in mm from its top-left corner
    QString Texto; // one line of text
    TFonteRelatorio Fonte;
    TAlinhamento Alinhamento = TAlinhamento::Esquerda; // inside RetMm
    QImage Figura;
};

struct TPaginaRenderizada {
    double LarguraMm = 0, AlturaMm = 0;
    QList<TItemRenderizado> Itens;
};

struct TDocumentoRenderizado {
    QList<TPaginaRenderizada> Paginas;

    // The text lines of a page (all pages when -1), top to bottom: the texts that share a line are joined
    // left to right by one blank.
    QStringList Linhas(int pagina = -1) const;
    // The text items of one band, in order.
    QStringList TextosDaBanda(const QString &nomeBanda) const;
};

// ---- The report -----------------------------------------------------------------------------------------

class TContextoRelatorio {
public:
    // The value of an expression name at this point of the rendering (see the head of this file).
    QVariant Valor(const QString &nome) const;
    int Linha() const { return FLinha; } // row of the current detail band (0-based); -1 outside one
    int Pagina() const { return FPagina; }

private:
    friend class TRelatorio;
    friend class TMontagemRelatorio;
    const class TRelatorio *FRelatorio = nullptr;
    const TFonteDetalhe *FFonte = nullptr;
    int FLinha = -1;
    int FPagina = 1;
    int FTotalPaginas = 1;
};

class TRelatorio {
public:
    TPaginaRelatorio Pagina;
    QList<TBandaRelatorio> Bandas;
    std::function<QVariant(const QString &nome)> OnGetValue; // report variables; invalid: unknown

    TBandaRelatorio &AdicionaBanda(TTipoBanda tipo, const QString &nome = QString());
    // Datasets whose current row the expressions "ALIAS.FIELD" read.
    void RegistraDataSet(const QString &alias, TDataSet *dataSet);
    TDataSet *DataSetDoAlias(const QString &alias) const;

    TDocumentoRenderizado Prepara() const;

private:
    QList<std::pair<QString, TDataSet *>> FDataSets;
};

// Text of an expression's value with a format (no format: numbers in the general format, dates and times
// in the short formats).
QString TextoDoValor(const QVariant &valor, const TFormato &formato = {});
// Replaces the bracket expressions of a text.
QString ResolveExpressoes(const QString &texto, const TContextoRelatorio &contexto, const TFormato &formato);

// ---- Output ---------------------------------------------------------------------------------------------

// The printer a configured name means: the text after its first ":", the whole text when it holds none
// ("RAW:Elgin" → "Elgin", "USB:a:b" → "a:b").
QString NomeImpressoraRelatorio(const QString &configurada);

// How far below the top of its line a text item's baseline stands, in mm, in the face the layout measured.
double AscendenteMm(const TFonteRelatorio &fonte);

// Paints one rendered page with the painter, at the given device pixels per millimetre.
void PintaPagina(QPainter &painter, const TPaginaRenderizada &pagina, double pixelsPorMm);

// No printer named and none by default on the machine: the print of a till without a printer. Its text is
// the platform's "Nenhuma impressora padrão foi encontrada!"; a caller that knows the till's settings may
// tell the operator once instead of at every print.
class ESemImpressora : public Exception {
public:
    ESemImpressora();
};

// Writes the document into a PDF file whose pages have the document's sizes; `copias` repeats the pages.
// Raises Exception "Falha ao gerar o arquivo <arquivo>" when it cannot be written.
void ExportaPDF(const TDocumentoRenderizado &documento, const QString &arquivo, int copias = 1);
// Paints the document on a printer already set up (the caller owns its name, output file and copies).
void PintaDocumento(QPrinter &printer, const TDocumentoRenderizado &documento, int copias = 1);
// Asks for the printer with the print dialog, opening on the printer of that configured name when the system
// knows it (else the default one), then prints the document with the copies chosen there. False when the
// operator cancels.
bool ImprimeComDialogo(const TDocumentoRenderizado &documento, const QString &impressora = QString(),
                       QWidget *parent = nullptr);
// Shows the document in a print-preview window (modal), from which the operator may print it.
void VisualizaDocumento(const TDocumentoRenderizado &documento, QWidget *parent = nullptr);
