// The money and tax rules of one zelimo line, apart from the datasets: margin, total, the common base of
// PIS, COFINS and ICMS, and each tax value. Every rounding here is ABNT to 2 places, whatever the till's
// money decimals are.
#pragma once

#include <optional>
#include <QString>

// The product's data the line's taxes come from.
struct TProdutoTributos {
    double PrecoCompra = 0;
    double MargemLucro = 0;
    double ReducaoBase = 0; // percentage taken off the base
    double MVA = 0;         // value-added margin of the substitution base
    double AliquotaICMS = 0;
    QString CstPis; // as stored (fixed text 2: "1 " for the code "1")
    double AliquotaPis = 0;
    QString CstCofins;
    double AliquotaCofins = 0;
};

// The line as typed and priced.
struct TLinhaZelimo {
    double Quantidade = 0;
    double Valor = 0; // unit price
    double Desconto = 0;
    double Acrescimo = 0;
    double ValorReal = 0;
    QString CST; // origin digit and tax situation, from the product's classification
};

// One of PIS or COFINS: Aplica says whether the product's code carries it (the line keeps what it held
// otherwise).
struct TContribuicaoItem {
    bool Aplica = false;
    QString CST;
    double Base = 0;
    double Aliquota = 0;
    double Valor = 0;
};

struct TCalculoItemZelimo {
    double Margem = 0;
    double ValorTotal = 0;
    double Base = 0; // of PIS, COFINS and ICMS, after the base reduction
    TContribuicaoItem PIS, COFINS;
    double BaseICMS = 0, AliqICMS = 0, ValorICMS = 0;
    double BaseICMSST = 0, AliqICMSST = 0, ValorICMSST = 0;
};

// ABNT rounding to 2 places, as a double.
double ArredondaItem(double valor);
// Quantity x price - discount + addition, worked in extended precision, not rounded.
long double TotalBrutoLinha(double quantidade, double valor, double desconto, double acrescimo);
// The PIS and COFINS codes that carry the contribution: "1", "2", "3" and "5", compared trimmed so the
// padding of the fixed-width column does not hide them ("01" does not match).
bool CstContribuicaoTributada(const QString &cst);
// The tax situation of a line's CST: its second and third characters.
QString SituacaoTributaria(const QString &cst);

TCalculoItemZelimo CalculaItemZelimo(const TLinhaZelimo &linha, const TProdutoTributos &produto);

// ---- The line as the fiscal printer sells it

// The product's data of the sale on the fiscal printer.
struct TProdutoECF {
    int Tributacao = 0; // 0 exempt, 1 substitution, 2 (or 4) taxed, 3 not taxed
    double AliquotaICMS = 0;
    bool Fracionado = false; // sold in fractions of its unit
    QString Unidade, EAN13, Descricao;
};

// Every value of the item as the text it goes to the printer in.
struct TItemECF {
    QString Unidade, EAN, Descricao;
    QString Aliquota; // the printer's rate code: "18,00", "FF", "NN", "II" (single letters for model 1)
    QString Tipo;     // "I" whole units, "F" fractions
    QString Quantidade, Valor, Desconto;
    QString TipoDescAcre; // "D" discount, "A" addition
};

// The item of the product with its quantity, unit value, discount and addition; none when the product's tax
// code gives no rate code.
std::optional<TItemECF> MontaItemECF(const TProdutoECF &produto, int modeloECF, double quantidade,
                                     double valor, double desconto, double acrescimo,
                                     const QString &formatoDec);
