// What the operator typed or scanned into the item entry, read without the database: "quantity x code",
// a price-embedded barcode of the scale labels, or a bare code; and the bounds of one item's quantity.
#pragma once

#include <QString>

// ---- Quantities -------------------------------------------------------------------------------------------

// The largest quantity of one item line (typed, weighed or carried in a barcode): what the slips' columns
// print and the money routines hold with room to spare.
inline constexpr double cQuantidadeMaxima = 99999.999;
// Finite and, rounded to the three places a line keeps, above zero and up to cQuantidadeMaxima.
bool QuantidadeValida(double quantidade);
// The message for a quantity outside those bounds.
const QString &MsgQuantidadeInvalida();

// ---- Amounts ----------------------------------------------------------------------------------------------

// The largest unit price, discount, surcharge, item total, payment or cash-movement amount: with it the
// totals of a zelimo of many lines and of a cash session still fit the money type and the integration
// server's money columns (fifteen digits, four of them decimals), to the cent.
inline constexpr double cValorMaximo = 99999999.99;
enum class TCampoValor {
    Preco,
    Desconto,
    Acrescimo,
    TotalItem,
    Pagamento,
    TotalAcrescimo,
    Abertura,
    Credito
};
// Finite and, rounded to two places, up to cValorMaximo; above zero for a price, an item total (before and
// after its surcharge), a payment and a customer's on-account credit, zero or more for a discount, a
// surcharge and a session's opening amount.
bool ValorValido(TCampoValor campo, double valor);
// The field's own message for a value outside those bounds.
const QString &MsgValorInvalido(TCampoValor campo);
// The first of the quantity, price, discount and surcharge of a new item line (and the line's total, before
// and after its surcharge) that falls outside its bounds, as its message; empty when all hold.
QString RecusaValoresItem(double quantidade, double preco, double desconto, double acrescimo);

// ---- The entry --------------------------------------------------------------------------------------------

// The settings of the price-embedded barcodes: the code's first character marks one, and the product code
// is the NumDigito (4 to 6; other values: no such codes) characters after it.
struct TBalancaEtiqueta {
    int NumDigito = 0;
    QString Digito;
};

struct TEntradaItem {
    QString Codigo;                           // the product code, left-padded with "0" to 13 characters
    QString Quantidade = QStringLiteral("1"); // the quantity text, "0.000" once typed or weighed
    bool Embutido = false;                    // a price-embedded barcode: the quantity comes from its value
    double ValorEmbutido = 0;                 // that barcode's sale value (its characters 8 to 12 are cents)
    QString Falha;                            // why the entry cannot be sold; empty when it reads
};

// Reads one queued entry. pesoPendente: a weight read by the scale command before the code (0: none), the
// quantity unless one is typed. A typed quantity or that weight outside the bounds, or a code whose digits
// read as zero, fails with its message; a quantity that does not read as a number raises the conversion
// error.
TEntradaItem LeEntradaItem(const QString &entrada, double pesoPendente, const TBalancaEtiqueta &etiqueta);

// The quantity text of a price-embedded barcode at the product's sale price; False with the message when
// the product has no price or the quantity falls outside the bounds.
bool QuantidadeEmbutida(const TEntradaItem &entrada, double precoVenda, QString &quantidade, QString &falha);

// A quantity as the item entry keeps it: rounded to three places by the money rule, in "0.000".
QString TextoQuantidade(double valor);

// ---- The order import file --------------------------------------------------------------------------------

// One line of the order import file: its kind (the first character) and the fields of a header or an item.
struct TLinhaArquivoZelimo {
    enum TTipo { Outra, Cabecalho, Item };
    TTipo Tipo = Outra;
    QString NumeroDoc;     // header: characters 10 to 16, as written
    int Cliente = 0;       // header: the customer's id, characters 17 to 26
    int Produto = 0;       // item: the product's id, characters 5 to 7
    double Quantidade = 0; // item: characters 68 to 70
    double Valor = 0;      // item: the unit value, characters 71 to 81, without a decimal point
    double ValorTotal = 0; // item: characters 97 to 107, likewise
};

// Reads one line of the order file (without its line end). Numeric fields are read from their digits alone:
// a field without any (blank, cut off by the line's end, or no digit in it) or beyond what it holds raises
// the conversion error, and so does an item quantity outside the bounds of a typed one (with its message).
TLinhaArquivoZelimo LeLinhaArquivoZelimo(const QString &linha);
