// The promotions service: its promotions applied to a zelimo as item discounts, and each sale and each
// cancellation reported to it as a JSON document over HTTP with Basic credentials.
#include "uDmVarnel.h"

#include "DBClient.h"
#include "HttpCliente.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uSincServidor.h"

#include <optional>
#include <QSet>
#include <QUrl>

namespace {

// The three placeholders are filled by EnviaDocumento, which also puts the slash between the base
// address and this path; that is why the text starts without one.
const QString cRecurso = QStringLiteral(
    "api-minoristas/api/v2/minoristas/{idEmpresa}/locales/{idLocal}/cajas/{idCaja}/movimientos");

TField *F(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

// A statement on the till database, in the lines the system writes it.
std::unique_ptr<TSQLQuery> Consulta(const QStringList &linhas) {
    // The query comes back bound to the till connection but not run. The caller sets the
    // parameters first and then calls Open for a select or ExecSQL for an update. The unique_ptr
    // owns it, so its fields can be read only while the caller keeps that pointer.
    auto q = std::make_unique<TSQLQuery>();
    q->SQLConnection = gConexaoPrincipal;
    for (const QString &l : linhas)
        q->SQL().Add(l);
    return q;
}

QString Texto(TDataSet *ds, const char *nome) {
    return F(ds, nome)->AsString();
}

// Amounts with two decimals and quantities with three, with a decimal point.
QString Valor(double v) {
    // FormatFloat writes the decimal separator of the machine's locale, so 1234.5 may come out as
    // 1234,50 and is turned into 1234.50. The mask has no thousands separator, so the only comma
    // that can appear is the decimal one.
    return FormatFloat(QStringLiteral("0.00"), v).replace(QLatin1Char(','), QLatin1Char('.'));
}
QString Quantidade(double v) {
    return FormatFloat(QStringLiteral("0.000"), v).replace(QLatin1Char(','), QLatin1Char('.'));
}
// Adds the quotation marks and escapes nothing, so the text passed in must already be free of
// quotation marks, backslashes and control characters for the document to stay valid JSON.
QString Aspas(const QString &texto) {
    return QLatin1Char('"') + texto + QLatin1Char('"');
}

// The document's lines: members "key": value, each but the last of its object followed by a comma.
class TLinhasJson {
public:
    void Linha(int recuo, const QString &texto) { FLinhas << QString(recuo, QLatin1Char(' ')) + texto; }
    // The value goes in exactly as given: strings must come through Aspas, while numbers, true,
    // false and null are passed bare. The last member of an object needs ultimo set to true,
    // because JSON allows no comma before a closing brace.
    void Membro(int recuo, const char *chave, const QString &valor, bool ultimo = false) {
        Linha(recuo, Aspas(QLatin1String(chave)) + QStringLiteral(": ") + valor +
                         (ultimo ? QString() : QStringLiteral(",")));
    }
    // The memo's text: every line ended by CR LF.
    QString Texto() const {
        QString t;
        for (const QString &l : FLinhas)
            t += l + QStringLiteral("\r\n");
        return t;
    }

private:
    QStringList FLinhas;
};

// The TEF type matters only for document type 2, where it is compared without regard to case or
// outer spaces: " credito" gives 10, and anything else, an empty text included, gives 13. Document
// types not listed fall to 9, the same code the document uses when a zelimo has no payment rows.
int CodigoTipoPago(int tipoDocumento, const QString &tipoTEF) {
    switch (tipoDocumento) {
    case 2:
        return UpperCase(Trim(tipoTEF)) == QLatin1String("CREDITO") ? 10 : 13;
    case 1:
        return 11;
    case 4:
        return 12;
    default:
        return 9;
    }
}

} // namespace

// ---- Applying promotions -------------------------------------------------------------------------------

double TDmVarnel::RetornaQtdeCodBarraZelimo(const QString &pCodBarra, int pIDZelimo) {
    // Adds up the units of one bar code over the lines of the zelimo, so a product entered on two
    // lines of 1 and 2 units counts as 3. The code is brought to 13 positions by StrZero before it
    // is compared with ean13.
    auto q = Consulta({QStringLiteral("select sum(p.quantidade) as quant from zelimo_itens p"),
                       QStringLiteral("where p.idzelimo = :pID"), QStringLiteral("and p.ean13 = :pEAN")});
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
    q->ParamByName(QStringLiteral("pEAN"))->SetAsString(StrZero(pCodBarra, 13));
    q->Open();
    // A sum without a group by returns one row even when no line matches, so a product that was
    // not bought arrives as a null sum and not as an empty result.
    return q->IsEmpty() ? 0 : q->Fields(0)->AsFloat();
}

// Looks at the whole zelimo, not at the lines of one promotion. AplicaLevaPaga uses the answer to
// choose which lines may receive the first discount.
bool TDmVarnel::ExisteItemQtdeMaiorUm(int pIDZelimo) {
    auto q = Consulta({QStringLiteral("select x.id from zelimo_itens x"),
                       QStringLiteral("where x.idzelimo = :pID"), QStringLiteral("and x.quantidade > 1")});
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
    q->Open();
    return !q->IsEmpty();
}

namespace {

// The zelimo's item lines a promotion of the kind takes part in, and the writing of a line's discount.
class TLinhasPromocao {
public:
    // Holds a borrowed dataset and no position of its own: every method reads or writes the row
    // the cursor is on, so one object serves a whole loop as the caller moves the dataset.
    explicit TLinhasPromocao(TClientDataSet *itens) : FItens(itens) {}
    // A line is matched to a promotion by kind alone, TIPO_DESCONTO against the promotion's TIPO.
    bool Participa(int tipo) const {
        return Texto(FItens, "CANCELADO") != QLatin1String("S") &&
               Texto(FItens, "DESC_PROMO") == QLatin1String("S") &&
               F(FItens, "TIPO_DESCONTO")->AsInteger() == tipo;
    }
    // The mark is stored in the item row, so it outlives one showing of the closing screen and
    // tells the next one that the line already has its discount.
    bool Aplicado() const { return Texto(FItens, "DESC_APLICADO") == QLatin1String("S"); }
    double Quantidade() const { return F(FItens, "QUANTIDADE")->AsFloat(); }
    double Valor() const { return F(FItens, "VALOR")->AsFloat(); }
    double Desconto() const { return F(FItens, "DESCONTO")->AsFloat(); }
    int ID() const { return F(FItens, "ID")->AsInteger(); }
    // Replaces the line's discount and does not add to it; a caller that wants to add passes
    // Desconto() plus the new amount. Edit has to come first, because a dataset refuses field
    // writes outside an edit state.
    void Grava(double desconto) const {
        FItens->Edit();
        F(FItens, "DESCONTO")->SetAsFloat(desconto);
        F(FItens, "DESC_APLICADO")->SetAsString(QStringLiteral("S"));
        GravaTransacao(FItens);
    }

private:
    TClientDataSet *FItens;
};

// Whether an earlier showing of the closing screen already applied a take-N-pay-M promotion to the zelimo.
bool LevaPagaJaAplicada(int pIDZelimo) {
    // The coalesce keeps lines whose cancelado is null: a null compared with 'S' is neither true
    // nor false, and the row would drop out of the result.
    auto q = Consulta({QStringLiteral("select first 1 x.id from zelimo_itens x"),
                       QStringLiteral("where x.idzelimo = :pID"), QStringLiteral("and x.desc_promo = 'S'"),
                       QStringLiteral("and x.tipo_desconto = 0"), QStringLiteral("and x.desc_aplicado = 'S'"),
                       QStringLiteral("and coalesce(x.cancelado, 'N') <> 'S'")});
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
    q->Open();
    return !q->IsEmpty();
}

// One promotion as the zelimo meets it: N, the units of one group; the units of its condition items bought;
// the groups they make, up to the promotion's limit.
struct TGruposPromocao {
    // Stays 0 when none of the condition items was bought, and GruposPromocao then returns no
    // result.
    int N = 0;
    double Total = 0;
    int Grupos = 0;
};

// The groups of one promotion from its condition items; none when N is not known.
std::optional<TGruposPromocao> GruposPromocao(TDmVarnel &dm, int pIDPromocao, int pLimite, int pIDZelimo) {
    auto condicoes = Consulta({QStringLiteral("select i.cod_barra,i.quantidade"),
                               QStringLiteral("from sca_det_cond_itens i"),
                               QStringLiteral("where i.id_sca_promocoes = :pID")});
    condicoes->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDPromocao);
    condicoes->Open();
    // N: the units of one group, from the condition item bought most (the first of a tie).
    double maior = 0;
    // Worked example: item A asks for 3 and 4 were bought, item B asks for 3 and 3 were bought. A
    // is the larger, so N is 3; Total is 7; 7 / 3 is cut to 2 groups. With a limit of 1 the result
    // is 1 group.
    TGruposPromocao r;
    for (condicoes->First(); !condicoes->Eof(); condicoes->Next()) {
        const double q = dm.RetornaQtdeCodBarraZelimo(Texto(condicoes.get(), "COD_BARRA"), pIDZelimo);
        if (q > maior) {
            maior = q;
            r.N = F(condicoes.get(), "QUANTIDADE")->AsInteger();
        }
        // The units of all condition items go into one total, so different products can complete a
        // group together.
        r.Total += q;
    }
    // Also protects the division below from a zero N.
    if (r.N <= 0) return std::nullopt;
    // Whole groups only. The result can be 0 with a known N, as when 2 units are bought and N is
    // 3.
    r.Grupos = int(r.Total / r.N);
    // A limit of zero or less means no limit.
    if (pLimite > 0 && r.Grupos > pLimite) r.Grupos = pLimite;
    return r;
}

// Take N pay M. The first pass gives a group to the line at which the units bought reach N; the further
// passes give the groups left to any line of more than two units. When an earlier showing already applied
// it, the further passes only add to the lines this showing discounted, so the discounts do not grow each
// time the closing screen shows.
void AplicaLevaPaga(TDmVarnel &dm, int fIDZelimo, int pN, int pPaga, int pGrupos, bool pReaplicacao) {
    // With no line above one unit, each discount falls on a single unit and is capped below its
    // price. With at least one such line, the first pass gives groups only to lines of more than
    // one unit that have no discount yet.
    const bool maisDeUm = dm.ExisteItemQtdeMaiorUm(fIDZelimo);
    dm.Dados_ZelimoItens(fIDZelimo);
    TClientDataSet *itens = dm.CdsZelimoItens;
    const TLinhasPromocao linha(itens);
    // Units passed so far and not yet used by a group. It is carried from the first pass into the
    // further ones, which go on spending what the first pass left.
    double acumulado = 0;
    QSet<int> descontados;
    for (itens->First(); !itens->Eof() && pGrupos > 0; itens->Next()) {
        if (!linha.Participa(0)) continue;
        acumulado += linha.Quantidade();
        // Take 3 pay 2 with three lines of one unit at 10.00: the count reaches 3 on the third
        // line, whose discount of 10.00 is capped to 9.99, and the count returns to 0.
        if (acumulado < pN) continue;
        // A line skipped here has already added its units to the count, so the next line that
        // qualifies can receive the group.
        if (maisDeUm && !(linha.Quantidade() > 1 && !linha.Aplicado())) continue;
        double desconto = (pN - pPaga) * linha.Valor();
        // A promotion never makes a single unit free.
        if (!maisDeUm && desconto >= linha.Valor()) desconto = linha.Valor() - 0.01;
        linha.Grava(desconto);
        descontados.insert(linha.ID());
        --pGrupos;
        acumulado -= pN;
    }
    // Take 3 pay 2 with one line of 9 units at 10.00 and 3 groups: the first pass writes 10.00 and
    // leaves 6 units and 2 groups; two sweeps here raise the discount to 20.00 and then 30.00,
    // ending with no units and no groups.
    while (pGrupos > 0) {
        bool aplicou = false;
        for (itens->First(); !itens->Eof() && pGrupos > 0; itens->Next()) {
            if (!linha.Participa(0) || !(linha.Quantidade() > 2) || acumulado < pN) continue;
            // On a later showing, a line marked by an earlier one already holds its full discount.
            // Only lines written by the first pass above, whose discount was just replaced, may
            // grow.
            if (pReaplicacao && !descontados.contains(linha.ID())) continue;
            linha.Grava(linha.Desconto() + (pN - pPaga) * linha.Valor());
            aplicou = true;
            --pGrupos;
            acumulado -= pN;
        }
        // A sweep that wrote nothing changed neither the count nor the groups, so another would
        // find the same and the loop would never end.
        if (!aplicou) break;
    }
}

// N units for a price (kind 3) or a percentage off (kind 4), on the units of the groups, once per line.
void AplicaPrecoPercentual(TDmVarnel &dm, int fIDZelimo, int pTipo, double pUnidades, double pPrecoUnidade,
                           double pPercentual) {
    // Kind 3 with 3 units at 4.00 each and two lines of 2 units at 5.00: the first line takes 2
    // units and gets 2.00 off, the second takes the 1 unit left and gets 1.00 off.
    dm.Dados_ZelimoItens(fIDZelimo);
    TClientDataSet *itens = dm.CdsZelimoItens;
    const TLinhasPromocao linha(itens);
    for (itens->First(); !itens->Eof() && pUnidades > 0; itens->Next()) {
        // Skipping marked lines keeps the discount from being written again when the closing
        // screen shows once more.
        if (!linha.Participa(pTipo) || linha.Aplicado()) continue;
        const double valor = linha.Valor();
        const double q = std::min(linha.Quantidade(), pUnidades);
        if (pTipo == 3) {
            // A unit price already at or below the promotional one gets no discount and no mark,
            // yet its units are still taken from the promotion's total below.
            if (valor > pPrecoUnidade) linha.Grava((valor - pPrecoUnidade) * q);
        } else {
            // The discount is rounded for one unit and then multiplied: 10 percent of 3.33 is
            // 0.33, and 3 units give 0.99, not the 1.00 that rounding the line total would give.
            linha.Grava(ArredondaABNT(2, valor * pPercentual / 100).ToDouble() * q);
        }
        pUnidades -= q;
    }
}

} // namespace

// Goes through the active promotions valid today, both end dates included. For each it works out
// the groups bought and hands them to the routine of its kind; kinds other than 0, 3 and 4 are
// passed over. The discounts are written straight to the item lines, and nothing is returned.
void TDmVarnel::AplicaDescontoScantech(int fIDZelimo) {
    auto promocoes =
        Consulta({QStringLiteral("select p.id,p.tipo,p.descricao,p.limite_promo,"),
                  QStringLiteral("       p.preco,p.desconto,p.paga"), QStringLiteral("from sca_promocoes p"),
                  QStringLiteral("where p.vigencia_desde <= :pHoje"),
                  QStringLiteral("and p.vigencia_ate >= :pHoje"), QStringLiteral("and p.situacao = 1")});
    // The terminal's own date (its clock setting), as for every other date of the sale.
    promocoes->ParamByName(QStringLiteral("pHoje"))->SetAsDate(DataAtual());
    promocoes->Open();
    if (promocoes->IsEmpty()) return;
    // Read before this showing writes any discount.
    const bool reaplicacao = LevaPagaJaAplicada(fIDZelimo);
    for (promocoes->First(); !promocoes->Eof(); promocoes->Next()) {
        TDataSet *p = promocoes.get();
        const std::optional<TGruposPromocao> g =
            GruposPromocao(*this, F(p, "ID")->AsInteger(), F(p, "LIMITE_PROMO")->AsInteger(), fIDZelimo);
        if (!g) continue;
        const int tipo = F(p, "TIPO")->AsInteger();
        // Kind 0 needs no check of the units bought: with too few, Grupos is 0 and neither loop of
        // AplicaLevaPaga runs.
        if (tipo == 0) {
            AplicaLevaPaga(*this, fIDZelimo, g->N, F(p, "PAGA")->AsInteger(), g->Grupos, reaplicacao);
        } else if ((tipo == 3 || tipo == 4) && g->Total >= g->N && g->Total > 0) {
            // PRECO is the price of a whole group. With N 3, a price of 12.00 and 7 units bought,
            // 2 groups cover 6 units at 4.00 each and the seventh keeps its own price. N is at
            // least 1 here, since GruposPromocao returns nothing otherwise.
            AplicaPrecoPercentual(*this, fIDZelimo, tipo, double(g->Grupos) * g->N,
                                  F(p, "PRECO")->AsFloat() / g->N, F(p, "DESCONTO")->AsFloat());
        }
    }
}

// ---- The document --------------------------------------------------------------------------------------

void TDmVarnel::MontaJsonVendaScanTech(QString &MemoTxt, int pIDZelimo, bool pCancelamento) {
    // Emptied before anything else and filled only at the end, so an early return or an exception
    // leaves no text from a previous document.
    MemoTxt.clear();
    auto zelimo = Consulta(
        {QStringLiteral("select p.data_entrega,"), QStringLiteral("       p.zelimo_num as numero_doc,"),
         QStringLiteral("       p.desconto_prod,"), QStringLiteral("       p.acrescimo_prod,"),
         QStringLiteral("       986 as codigomoeda,"), QStringLiteral("       1.00 as cotizacion,"),
         QStringLiteral("       p.valor_total,"), QStringLiteral("       p.cancelado,"),
         QStringLiteral("       p.cnpjcpf"), QStringLiteral("from zelimo p"),
         QStringLiteral("where p.id = :pID")});
    zelimo->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
    zelimo->Open();
    auto itens = Consulta({QStringLiteral("select i.idproduto,"), QStringLiteral("       i.ean13,"),
                           QStringLiteral("       i.descricao,"), QStringLiteral("       i.quantidade,"),
                           QStringLiteral("       i.valor,"), QStringLiteral("       i.valor_total,"),
                           QStringLiteral("       i.desconto,"), QStringLiteral("       i.acrescimo"),
                           QStringLiteral("from zelimo_itens i"), QStringLiteral("where i.idzelimo = :pID"),
                           QStringLiteral("and i.cancelado <> 'S'")});
    itens->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
    itens->Open();
    // Each payment is reported net of change: 50.00 handed over with 12.00 back gives 38.00.
    // Without the coalesce, a null change would make the whole amount null.
    auto pagamentos =
        Consulta({QStringLiteral("select f.tipo_documento,"), QStringLiteral("       f.tipo_tef,"),
                  QStringLiteral("       986 as codigoMoneda,"),
                  QStringLiteral("       (f.valor - coalesce(f.troco, 0)) as valor,"),
                  QStringLiteral("       1 as cotizacion"), QStringLiteral("from zelimo_formapag f"),
                  QStringLiteral("where f.idzelimo = :pID")});
    pagamentos->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
    pagamentos->Open();
    // No document is built without the zelimo, without at least one item returned above, or
    // without a digit in the document number.
    if (zelimo->IsEmpty() || itens->IsEmpty() || SomenteNumeros(Texto(zelimo.get(), "NUMERO_DOC")).isEmpty())
        return;

    // Passing through an integer drops leading zeros, so 000123 is reported as 123.
    const QString numero = IntToStr(StrToInt64(Trim(Texto(zelimo.get(), "NUMERO_DOC"))));
    // Read once, so that the date and the time written below belong to the same instant even at
    // midnight.
    const TDateTime agora = Now();
    TLinhasJson j;
    j.Linha(0, QStringLiteral("{"));
    // In Delphi format masks nn is the minutes and mm the month. The milliseconds and the -0300
    // offset are fixed text, not taken from the machine's time zone.
    j.Membro(4, "fecha",
             Aspas(FormatDateTime(QStringLiteral("yyyy-mm-dd"), agora) + QLatin1Char('T') +
                   FormatDateTime(QStringLiteral("hh:nn:ss"), agora) + QStringLiteral(".000-0300")));
    // A cancellation repeats the document of the sale with the number negated, 123 becoming -123,
    // and with cancelacion true; the amounts keep their sign.
    j.Membro(4, "numero", Aspas((pCancelamento ? QStringLiteral("-") : QString()) + numero));
    j.Membro(4, "descuentoTotal", Valor(F(zelimo.get(), "DESCONTO_PROD")->AsFloat()));
    j.Membro(4, "recargoTotal", Valor(F(zelimo.get(), "ACRESCIMO_PROD")->AsFloat()));
    j.Membro(4, "codigoMoneda", Aspas(QStringLiteral("986")));
    j.Membro(4, "cotizacion", Valor(1));
    j.Membro(4, "total", Valor(F(zelimo.get(), "VALOR_TOTAL")->AsFloat()));
    j.Membro(4, "cancelacion", pCancelamento ? QStringLiteral("true") : QStringLiteral("false"));
    j.Membro(4, "documentoCliente", Aspas(SomenteNumeros(Texto(zelimo.get(), "CNPJCPF"))));
    j.Linha(4, QStringLiteral("\"detalles\": "));
    j.Linha(4, QStringLiteral("["));
    // The cursor moves on before the closing brace is written, because only then does Eof tell
    // whether another item follows and a comma is needed.
    for (itens->First(); !itens->Eof();) {
        TDataSet *i = itens.get();
        j.Linha(4, QStringLiteral("{"));
        j.Membro(8, "codigoArticulo", Aspas(Texto(i, "IDPRODUTO")));
        j.Membro(8, "codigoBarras", Aspas(Texto(i, "EAN13")));
        j.Membro(8, "descripcionArticulo", Aspas(RemoveCaracteresEspeciais(Texto(i, "DESCRICAO"))));
        j.Membro(8, "cantidad", Quantidade(F(i, "QUANTIDADE")->AsFloat()));
        j.Membro(8, "importeUnitario", Valor(F(i, "VALOR")->AsFloat()));
        j.Membro(8, "importe", Valor(F(i, "VALOR_TOTAL")->AsFloat()));
        j.Membro(8, "descuento", Valor(F(i, "DESCONTO")->AsFloat()));
        j.Membro(8, "recargo", Valor(F(i, "ACRESCIMO")->AsFloat()), true);
        itens->Next();
        j.Linha(4, itens->Eof() ? QStringLiteral("}") : QStringLiteral("},"));
    }
    j.Linha(3, QStringLiteral("],"));
    j.Linha(3, QStringLiteral("\"pagos\": "));
    j.Linha(3, QStringLiteral("["));
    // A zelimo without payment rows still gets one entry, of empty values.
    pagamentos->First();
    // The body runs once even with no rows. In that case vazio keeps the row fields from being
    // read, and Eof is already true, so the entry closes without a comma and the loop ends.
    do {
        TDataSet *p = pagamentos.get();
        const bool vazio = pagamentos->IsEmpty();
        j.Linha(3, QStringLiteral("{"));
        j.Membro(
            8, "codigoTipoPago",
            IntToStr(vazio ? 9 : CodigoTipoPago(F(p, "TIPO_DOCUMENTO")->AsInteger(), Texto(p, "TIPO_TEF"))));
        j.Membro(8, "codigoMoneda", Aspas(QStringLiteral("986")));
        j.Membro(8, "importe", Valor(vazio ? 0 : F(p, "VALOR")->AsFloat()));
        j.Membro(8, "cotizacion", Valor(1));
        j.Membro(8, "documentoCliente", QStringLiteral("null"));
        j.Membro(8, "bin", QStringLiteral("null"));
        j.Membro(8, "codigoTarjeta", QStringLiteral("null"), true);
        if (!vazio) pagamentos->Next();
        j.Linha(3, pagamentos->Eof() ? QStringLiteral("}") : QStringLiteral("},"));
    } while (!pagamentos->Eof());
    j.Linha(3, QStringLiteral("]"));
    j.Linha(0, QStringLiteral("}"));
    MemoTxt = j.Texto();
}

// Called only by the sale report, after an answer of 200; a cancellation leaves the mark as it is.
void TDmVarnel::MarcaSincScanTech(int pIDZelimo) {
    auto q = Consulta({QStringLiteral("update zelimo p set"), QStringLiteral("p.sinc_scantech = 'S' "),
                       QStringLiteral("where p.id = :pID")});
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
    q->ExecSQL();
}

// ---- Reports -------------------------------------------------------------------------------------------

namespace {

// One POST of the document to one base address; the HTTP status, 0 for a blank address. A call that got no
// answer (no network, refused, no answer in time) raises with the reason.
int EnviaDocumento(const TDmVarnel &dm, const QString &base, const QString &documento) {
    if (Trim(base).isEmpty()) return 0;
    // A working copy, because replace changes the string in place.
    QString recurso = cRecurso;
    // Percent-encoding keeps each value inside its own path segment: a slash in it is sent as %2F
    // and does not start a new segment.
    recurso.replace(QStringLiteral("{idEmpresa}"),
                    QString::fromLatin1(QUrl::toPercentEncoding(Trim(dm.sSCACodEmp))));
    recurso.replace(QStringLiteral("{idLocal}"),
                    QString::fromLatin1(QUrl::toPercentEncoding(Trim(dm.sSCACodLocal))));
    recurso.replace(QStringLiteral("{idCaja}"),
                    QString::fromLatin1(QUrl::toPercentEncoding(dm.PAFECF->gCaixa)));
    QString url = Trim(base);
    // Configured addresses may end in any number of slashes; all are removed so that exactly one
    // stands before the path.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    THttpPedido pedido;
    pedido.Metodo = "POST";
    pedido.Url = url + QLatin1Char('/') + recurso;
    pedido.Corpo = documento.toUtf8();
    pedido.TipoConteudo = "application/json";
    pedido.Usuario = dm.sSCAUsuario;
    pedido.Senha = dm.sSCASenha;
    pedido.TempoMaximoMs = dm.TempoMaximoScantech;
    pedido.Cabecalhos = {{"Accept", "application/json;q=0.9,text/plain;q=0.9,text/html"},
                         {"Accept-Charset", "UTF-8"},
                         {"backend-version", "1.0.0.0"},
                         {"pdv-version", VersaoExecutavel().toLatin1()}};
    THttpCliente cliente;
    const THttpResposta resposta = cliente.Executa(pedido);
    // The exception leaves the caller's whole chain of addresses: the next one is tried only after
    // a blank address or an answer other than 200.
    if (!resposta.Respondeu()) throw Exception(resposta.Erro);
    return resposta.Status;
}

} // namespace

// Sends the same document to up to three addresses in order and stops at the first that answers
// 200, marking the zelimo as reported. With a blank company code nothing is built or sent.
// Problems go to the log without a message to the operator.
void TDmVarnel::EnviaTextoVendaScanTech(int fIDZelimo, QString &MemoTxt) {
    if (Trim(sSCACodEmp).isEmpty()) return;
    try {
        MontaJsonVendaScanTech(MemoTxt, fIDZelimo, false);
        // A blank first address returns 0 here, which counts as not accepted and leads on to the
        // second.
        if (EnviaDocumento(*this, sSCAURL1, MemoTxt) == 200) return MarcaSincScanTech(fIDZelimo);
        if (!Trim(sSCAURL2).isEmpty() && EnviaDocumento(*this, sSCAURL2, MemoTxt) == 200)
            return MarcaSincScanTech(fIDZelimo);
        // With no third address the method ends here without a log entry, and the zelimo stays
        // unmarked.
        if (Trim(sSCAURL3).isEmpty()) return;
        const int status = EnviaDocumento(*this, sSCAURL3, MemoTxt);
        if (status == 200) return MarcaSincScanTech(fIDZelimo);
        GravaLogErro(QStringLiteral("Datamodulo"), QStringLiteral("Scantech"),
                     QStringLiteral("Erro ao enviar integração scantech. Zelimo ID: ") + IntToStr(fIDZelimo) +
                         QStringLiteral(" ") + QStringLiteral("Código do erro: ") + IntToStr(status));
    } catch (const std::exception &e) {
        // Failures while building, sending or marking all end here, so a network fault does not
        // reach the code that is closing the sale.
        GravaLogErro(QStringLiteral("Datamodulo"), QStringLiteral("Sistema"),
                     QStringLiteral("Erro: ") + Sincroniza::TextoFalha(e));
    }
}

// Uses the same three addresses as the sale report, but tells the operator on screen when none
// accepts the cancellation. Only exceptions go to the log.
void TDmVarnel::CancelaTextoVendaScanTech(int fIDZelimo, QString &MemoTxt) {
    if (Trim(sSCACodEmp).isEmpty()) return;
    try {
        MontaJsonVendaScanTech(MemoTxt, fIDZelimo, true);
        int status = EnviaDocumento(*this, sSCAURL1, MemoTxt);
        // Blank addresses need no test here: EnviaDocumento returns 0 for them, and the chain
        // moves on.
        if (status != 200) status = EnviaDocumento(*this, sSCAURL2, MemoTxt);
        if (status != 200) status = EnviaDocumento(*this, sSCAURL3, MemoTxt);
        if (status == 200) return;
        ShowMessage(QStringLiteral("Erro ao enviar integração scantech! ") + QStringLiteral("\r\n") +
                    QStringLiteral("Código do erro: ") + IntToStr(status));
        // MostraJsonScantech may be unset, so it is tested before the call. It receives the same
        // text that was sent.
        if (Confirma(QStringLiteral("Deseja visualizar arquivo Json de integração?"), true) &&
            MostraJsonScantech)
            MostraJsonScantech(MemoTxt);
    } catch (const std::exception &e) {
        GravaLogErro(QStringLiteral("DataModulo"), QStringLiteral("Scantech"),
                     QStringLiteral("Erro: ") + Sincroniza::TextoFalha(e));
    }
}
