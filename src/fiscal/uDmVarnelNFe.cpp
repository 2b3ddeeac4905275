// The invoice builder: a stored zelimo filled into the invoice component's document list as one NFC-e
// (model 65) or NF-e (model 55) of layout 4.00, with its document number taken from the till's pool.
// Only the document is filled: signing, sending and the files are not the terminal's.
#include "DBClient.h"
#include "Dialogs.h"
#include "uDmAcBr.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uMirrors.h"
#include "uNFeDocumento.h"

#include <cmath>
#include <QStringList>

namespace {

TField *F(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}
// The text comes back untrimmed, unlike the T of uDmVarnelFiscalSped.cpp, so callers that compare
// it or test it for blank trim it themselves.
QString T(TDataSet *ds, const char *nome) {
    return F(ds, nome)->AsString();
}
double V(TDataSet *ds, const char *nome) {
    return F(ds, nome)->AsFloat();
}

// Money to the cent, halves away from zero, as the document carries it.
double R2(double v) {
    // The 1e-7 makes up for binary fractions: 1.005 * 100 is held as 100.49999…, which would round
    // down to 1.00, while the nudge lifts it over the half and gives 1.01. It takes the sign of
    // the value so that negative amounts round symmetrically.
    return std::round(v * 100.0 + (v >= 0 ? 1e-7 : -1e-7)) / 100.0;
}
// Same rounding as R2 but to four decimals; Itens uses it for quantities.
double R4(double v) {
    return std::round(v * 10000.0 + (v >= 0 ? 1e-7 : -1e-7)) / 10000.0;
}

// An integer text of the stored data; a text that is not one stops the build with the platform's message.
int Inteiro(const QString &texto) {
    return StrToInt(texto.trimmed());
}
// The digits of a text as a number; 0 when it has none.
int NumeroDosDigitos(const QString &texto) {
    // Punctuation is dropped before the conversion, so a CEP of "12345-678" gives 12345678. As the
    // result is an int, leading zeros are not kept: "01310-100" gives 1310100.
    const QString d = SomenteNumeros(texto);
    return d.isEmpty() ? 0 : StrToInt(d);
}

// The numeric code of a state of the federation (its IBGE code).
int CodigoUF(const QString &uf) {
    struct TUF {
        const char *Sigla;
        int Codigo;
    };
    static const TUF cUFs[] = {{"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16},
                               {"TO", 17}, {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25},
                               {"PE", 26}, {"AL", 27}, {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32},
                               {"RJ", 33}, {"SP", 35}, {"PR", 41}, {"SC", 42}, {"RS", 43}, {"MS", 50},
                               {"MT", 51}, {"GO", 52}, {"DF", 53}};
    // The table holds upper-case codes, so " sp " also finds 35. A state outside the table throws,
    // and GerarNFe then gives up the whole document.
    const QString sigla = uf.trimmed().toUpper();
    for (const TUF &u : cUFs)
        if (sigla == QLatin1String(u.Sigla)) return u.Codigo;
    throw Exception(QStringLiteral("UF inválida: ") + uf);
}

// The PIS or COFINS situation code as the layout lists it.
QString CSTPisCofins(const QString &texto) {
    static const QStringList cCodigos = {
        QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
        QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08"),
        QStringLiteral("09"), QStringLiteral("49"), QStringLiteral("50"), QStringLiteral("51"),
        QStringLiteral("52"), QStringLiteral("53"), QStringLiteral("54"), QStringLiteral("55"),
        QStringLiteral("56"), QStringLiteral("60"), QStringLiteral("61"), QStringLiteral("62"),
        QStringLiteral("63"), QStringLiteral("64"), QStringLiteral("65"), QStringLiteral("66"),
        QStringLiteral("67"), QStringLiteral("70"), QStringLiteral("71"), QStringLiteral("72"),
        QStringLiteral("73"), QStringLiteral("74"), QStringLiteral("75"), QStringLiteral("98"),
        QStringLiteral("99")};
    // Callers test for a blank code first, because a blank is not in the list and would throw here
    // like any other unknown code.
    const QString cst = texto.trimmed();
    if (!cCodigos.contains(cst)) throw Exception(QStringLiteral("CST de PIS/COFINS inválido: ") + texto);
    return cst;
}

// The CSOSN of a Simples Nacional line from the second and third characters of its CST; 0 when none.
int CSOSN(const QString &s, bool apropriaCredito) {
    struct TLinha {
        const char *S;
        int Apropria, Comum;
    };
    // Each row gives the code with the credit passed on, then the one without. "00" becomes 101
    // when apropriaCredito is set and 102 otherwise, while "60" is 500 either way.
    static const TLinha cTabela[] = {{"00", 101, 102}, {"10", 203, 202}, {"30", 900, 203}, {"40", 103, 103},
                                     {"41", 400, 400}, {"50", 900, 900}, {"51", 900, 900}, {"60", 500, 500},
                                     {"70", 900, 900}, {"90", 900, 900}};
    for (const TLinha &l : cTabela)
        if (s == QLatin1String(l.S)) return apropriaCredito ? l.Apropria : l.Comum;
    return 0;
}

// Tells whether the two characters are a CST that Icms may copy to the document; for any other
// text Icms leaves the field as the document type initialises it.
bool CSTNormal(const QString &s) {
    static const QStringList cCSTs = {QStringLiteral("00"), QStringLiteral("10"), QStringLiteral("20"),
                                      QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("41"),
                                      QStringLiteral("45"), QStringLiteral("50"), QStringLiteral("51"),
                                      QStringLiteral("60"), QStringLiteral("70"), QStringLiteral("90")};
    return cCSTs.contains(s);
}

// The card brand code of the network's name.
QString Bandeira(const QString &rede) {
    // The name must match in full once trimmed and upper-cased; any other network, a blank one
    // included, gets "99".
    const QString r = rede.trimmed().toUpper();
    if (r == QLatin1String("VISANET") || r == QLatin1String("CIELO/VISA")) return QStringLiteral("01");
    if (r == QLatin1String("MASTERCARD") || r == QLatin1String("MAESTROCP")) return QStringLiteral("02");
    return QStringLiteral("99");
}

// Spreads an order-level amount over the lines in proportion to their product values, to the cent; the last
// line takes what rounding left, so the lines add up to the amount exactly.
void Rateia(std::vector<TNFeDet> &det, double valor, double TNFeProd::*campo) {
    // Rounding first means the remainder for the last line is worked out from whole cents. Amounts
    // that come to zero leave the lines untouched, and a negative amount is spread in the same way
    // as a positive one.
    valor = R2(valor);
    if (det.empty() || std::abs(valor) < 0.005) return;
    double base = 0;
    for (const TNFeDet &d : det)
        base += d.Prod.vProd;
    double distribuido = 0;
    for (std::size_t i = 0; i < det.size(); ++i) {
        TNFeProd &p = det[i].Prod;
        // With 10.00 over three lines of equal product value, the first two take 3.33 each and the
        // last takes 10.00 - 6.66 = 3.34. When the product values add up to nothing the amount is
        // split evenly instead, which avoids dividing by zero.
        const double parte = i + 1 == det.size()
                                 ? R2(valor - distribuido)
                                 : R2(base > 0 ? valor * p.vProd / base : valor / double(det.size()));
        // The share is added to what the field already holds, so a line keeps the discount or
        // surcharge that Itens gave it.
        p.*campo = R2(p.*campo + parte);
        distribuido = R2(distribuido + parte);
    }
}

} // namespace

// ---- Document number of a zelimo --------------------------------------------------------------------------

namespace {

// The pool number the zelimo already holds (a build whose save of the number failed); 0 when none.
int NumeroJaReservado(int pID) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select min(sequencia) from sequencia where codigo_zelimo = :pID"));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(pID);
    q.Open();
    // An aggregate without GROUP BY returns one row even when nothing matches, with a null in it,
    // so the null test is what detects that no number is held.
    return q.IsEmpty() || q.Fields(0)->IsNull() ? 0 : q.Fields(0)->AsInteger();
}

} // namespace

// A free number is marked with a conditional update: when another till took it between the look-up and the
// mark, the next free one is tried. An empty pool stops the build: a document never goes out with number 0.
int TDmVarnel::TomaNumeroDocPool(int pID) {
    // Asking first for a number already marked for this zelimo keeps a repeated build from using
    // up a second one.
    if (const int reservado = NumeroJaReservado(pID); reservado > 0) return reservado;
    // The limit ends the loop if the mark keeps failing. Each round looks the free number up
    // again, since the one just tried may now belong to another till.
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        const int numero = RetornaNumeroDocRetaguardanovo();
        if (numero <= 0)
            throw Exception(
                QStringLiteral("Não há número de documento fiscal livre na sequência deste caixa. "
                               "A nota não foi gerada."));
        if (Grava_Sequencial_Usado(QString::number(pID), QString::number(numero))) return numero;
    }
    throw Exception(
        QStringLiteral("Não foi possível reservar um número de documento fiscal. Tente novamente."));
}

// ---- The builder ------------------------------------------------------------------------------------------

namespace {

// Sets just the code and the amount. The card fields keep their initial values unless the caller
// fills them, as Pagamentos does for card rows.
TNFeDetPag Pagamento(const QString &tPag, double vPag) {
    TNFeDetPag p;
    p.tPag = tPag;
    p.vPag = vPag;
    return p;
}

// Fills one document from the datasets GerarNFe has loaded, one method per group. The order
// matters in places: Itens must run before Totais, which adds up its lines, and Pagamentos before
// InformacoesAdicionais, which prints its totals. It holds references only, so the data module and
// the document must outlive it. GerarNFe initialises it by position, so the order of the fields
// must match that call.
struct TMontagem {
    TDmVarnel &Dm;
    TNFe &Nfe;
    bool NFCe, Apropria, ContingenciaOff;
    // The stored value runs from 0 to 2, one below the code written to the document (see Emit).
    // Icms and Totais test the stored value, where 0 selects the CSOSN branch.
    int CRT = 0; // EMPRESA.CRT

    TDataSet *Z() const { return Dm.CdsZelimos; }
    TDataSet *E() const { return Dm.CdsEmpresa; }

    void Ide() {
        TNFeIde &ide = Nfe.Ide;
        // Both this and nNF below need an integer text; a blank or non-numeric one throws and ends
        // the build. The padded "0000000123" in NUMERO_DOC becomes 123, and GerarNFe makes sure
        // that field is filled before this runs.
        ide.cNF = Inteiro(T(Z(), "ZELIMO_NUM"));
        ide.natOp = T(Z(), "NATOP");
        ide.indPag = 0;
        ide.mod = NFCe ? 65 : 55;
        ide.serie = 1;
        ide.nNF = Inteiro(T(Z(), "NUMERO_DOC"));
        // One reading of the clock serves both fields, so issue and departure carry the same
        // moment.
        ide.dhEmi = ide.dhSaiEnt = Now();
        if (ContingenciaOff) {
            ide.dhCont = Now();
            ide.xJust = QStringLiteral("FALHA TECNICA - FALTA DE CONEXÃO INTERNET");
        }
        ide.tpNF = 1;
        // Offline contingency wins over the configured emission form. A configured value outside 1
        // to 9 leaves the field as the document type initialises it.
        if (ContingenciaOff)
            ide.tpEmis = 9;
        else if (Dm.sFormas >= 1 && Dm.sFormas <= 9)
            ide.tpEmis = Dm.sFormas;
        // In the layout 1 is production and 2 is the test environment, so any setting other than 0
        // produces a test document.
        ide.tpAmb = Dm.sAmbiente == 0 ? 1 : 2;
        ide.verProc = VersaoExecutavel();
        ide.cUF = CodigoUF(T(E(), "UF"));
        ide.cMunFG = Inteiro(T(E(), "COD_MUNICIPIO"));
        ide.finNFe = 1;
        const QString ufEntrega = T(Z(), "UF_END_ENTREGA").trimmed();
        // Only an NF-e with a delivery state that is filled in and differs from the company's is
        // marked interstate (2). A company in SP delivering to RJ gives 2; a blank delivery state,
        // or any NFC-e, gives 1.
        ide.idDest = !NFCe && !ufEntrega.isEmpty() && ufEntrega != T(E(), "UF").trimmed() ? 2 : 1;
        ide.tpImp = NFCe ? 4 : 1;
        ide.indFinal = ide.indPres = NFCe ? 1 : 0;
    }

    void Emit() {
        TNFeEmit &emitente = Nfe.Emit;
        // Maps the stored 0, 1 and 2 to the layout's 1, 2 and 3. Any other value stops the build,
        // so no document is completed with an unknown tax regime.
        switch (CRT) {
        case 0:
            emitente.CRT = 1;
            break;
        case 1:
            emitente.CRT = 2;
            break;
        case 2:
            emitente.CRT = 3;
            break;
        default:
            throw Exception(QStringLiteral("Regime tributário (CRT) da empresa inválido: ") +
                            QString::number(CRT));
        }
        emitente.CNPJCPF = SomenteNumeros(T(E(), "CNPJ_CPF"));
        emitente.IE = T(E(), "INSCRICAO_RG");
        emitente.xNome = T(E(), "RAZAO_SOCIAL");
        emitente.xFant = T(E(), "FANTASIA");
        emitente.IM = T(E(), "INSC_MUNIC");
        emitente.CNAE = SomenteNumeros(T(E(), "CNAE"));
        emitente.IEST.clear();
        TNFeEndereco &end = emitente.EnderEmit;
        end.xLgr = T(E(), "ENDERECO");
        end.nro = T(E(), "NUMERO");
        end.xCpl = T(E(), "COMPLEMENTO");
        end.xBairro = T(E(), "BAIRRO");
        // The city code must be a number or the build stops, whereas a CEP without digits is
        // accepted below and goes as 0.
        end.cMun = Inteiro(T(E(), "COD_MUNICIPIO"));
        end.xMun = T(E(), "CIDADE");
        end.UF = T(E(), "UF");
        end.CEP = NumeroDosDigitos(T(E(), "CEP"));
        end.fone = T(E(), "TELEFONE");
    }

    // The customer's name and address come from the current customer row: the caller's when it stands on the
    // zelimo's customer, else the customer is loaded by the zelimo's IDCLIENTE.
    void Dest() {
        TClientDataSet *c = Dm.CdsContatos;
        const int idCliente = F(Z(), "IDCLIENTE")->AsInteger();
        if (!c->Active() || c->IsEmpty() || F(c, "ID")->AsInteger() != idCliente) Dm.Dados_Contato(idCliente);
        // Tested again after the load, because the zelimo's customer may not have been found. In
        // that case campo gives empty texts and the document is built without a name or address.
        const bool temCliente = c->Active() && !c->IsEmpty();
        auto campo = [&](const char *nome) { return temCliente ? T(c, nome) : QString(); };

        TNFeDest &dest = Nfe.Dest;
        // The tax number comes from the zelimo itself and not from the customer row, so it is
        // filled even when no customer is loaded.
        dest.CNPJCPF = SomenteNumeros(T(Z(), "CNPJCPF"));
        if (NFCe) {
            dest.indIEDest = 9;
        } else if (dest.CNPJCPF.size() < 12) {
            // Fewer than 12 digits means a CPF or no number at all, so no state registration is
            // written. A longer number counts as a CNPJ and takes the registration stored with the
            // zelimo.
            dest.indIEDest = 2;
        } else {
            dest.indIEDest = 1;
            dest.IE = T(Z(), "INSCEST");
        }
        dest.ISUF.clear();
        dest.xNome = campo("NOME");
        TNFeEndereco &end = dest.EnderDest;
        end.xLgr = campo("ENDERECO");
        end.nro = campo("NUM_END");
        end.xCpl = campo("COMPLEMENTO");
        end.xBairro = campo("BAIRRO_END");
        // Inteiro would throw on a blank code, so a customer without a city gets 0. A code that is
        // filled in but not numeric still stops the build.
        end.cMun = campo("CODCIDADE").trimmed().isEmpty() ? 0 : Inteiro(campo("CODCIDADE"));
        end.xMun = campo("CIDADE_END");
        end.UF = campo("UF_END");
        end.CEP = NumeroDosDigitos(campo("CEP_END"));
        end.fone = campo("TELEFONE");

        // Copies the recipient's fields, so it must stay after they are filled.
        TNFeEntrega &ent = Nfe.Entrega;
        ent.CNPJCPF = dest.CNPJCPF;
        ent.xLgr = end.xLgr;
        ent.nro = end.nro;
        ent.xCpl = end.xCpl;
        ent.xBairro = end.xBairro;
        ent.cMun = end.cMun;
        ent.xMun = end.xMun;
        ent.UF = end.UF;
    }

    void Icms(TDataSet *i, TNFeDet &d) {
        // Skips the first character of the stored code: "060" gives "60", the form that both CSOSN
        // and CSTNormal look up.
        const QString s = T(i, "CST").mid(1, 2);
        TNFeICMS &icms = d.ICMS;
        icms.orig = 0;
        icms.modBC = 3;
        icms.modBCST = 4;
        if (CRT == 0) {
            // The credit variants of the codes apply to an NF-e only. Returning here leaves the
            // line's ICMS amounts unset, and Totais skips them for the same CRT value, so the two
            // tests must change together.
            icms.CSOSN = CSOSN(s, !NFCe && Apropria);
            return;
        }
        if (CSTNormal(s)) icms.CST = s;
        icms.vBC = V(i, "BASE_ICMS");
        icms.pICMS = V(i, "ALIQ_ICMS");
        icms.vICMS = V(i, "VALOR_ICMS");
        icms.pMVAST = V(i, "MVA");
        icms.pRedBCST = 0;
        icms.vBCST = V(i, "BASE_ICMS_ST");
        icms.pICMSST = V(i, "ALIQ_ICMS_ST");
        icms.vICMSST = V(i, "VALOR_ICMS_ST");
        icms.pRedBC = V(i, "REDUCAO_BASE");
        if (!NFCe && (s == QLatin1String("40") || s == QLatin1String("41"))) {
            d.II.Informado = true;
            d.II.vBC = V(i, "BASE_ICMS");
            d.II.vDespAdu = 0;
            d.II.vII = V(i, "VALOR_TOTAL");
            d.II.vIOF = 0;
        }
    }

    void PisCofins(TDataSet *i, TNFeDet &d) {
        // A blank code leaves the group not informed, and Totais then leaves its amount out. A
        // code that is filled in but unknown throws in CSTPisCofins. The values in braces are
        // matched by position: informed flag, code, base, rate, amount.
        if (!T(i, "CST_PIS").trimmed().isEmpty()) {
            d.PIS = {true, CSTPisCofins(T(i, "CST_PIS")), V(i, "BASE_PIS"), V(i, "ALIQ_PIS"),
                     V(i, "VALOR_PIS")};
        }
        if (!T(i, "CST_COFINS").trimmed().isEmpty()) {
            d.COFINS = {true, CSTPisCofins(T(i, "CST_COFINS")), V(i, "BASE_COFINS"), V(i, "ALIQ_COFINS"),
                        V(i, "VALOR_COFINS")};
        }
    }

    void Itens() {
        TClientDataSet *i = Dm.CdsZelimoItens;
        int numero = 0;
        // Sums the part of the order's discount that the lines already carry in DESCONTO_TOTAL.
        // With an order discount of 10.00 and 4.00 already on the lines, only 6.00 is left to
        // spread after the loop.
        double descontoNosItens = 0;
        for (i->First(); !i->Eof(); i->Next()) {
            // Only an exact "N" keeps the item. The line number goes up after this test, so
            // cancelled items leave no gap: of three items with the second cancelled, the others
            // become 1 and 2.
            if (T(i, "CANCELADO") != QLatin1String("N")) continue;
            const int idProduto = F(i, "IDPRODUTO")->AsInteger();
            // Moves CdsProdutos to this item's product. NCM, CEST and unit are read from there, so
            // the load has to come before those lines on each pass.
            Dm.Dados_Produto(idProduto);
            TDataSet *p = Dm.CdsProdutos;
            TNFeDet d;
            d.nItem = ++numero;
            TNFeProd &prod = d.Prod;
            prod.cProd = StrZero(QString::number(idProduto), 6);
            const QString ean = T(i, "EAN13").trimmed();
            // An EAN without digits or one that ValidaEAN13 rejects is not copied; both barcode
            // fields then keep their initial values and the item still goes out.
            if (!SomenteNumeros(ean).isEmpty() && ValidaEAN13(ean)) prod.cEAN = prod.cEANTrib = ean;
            const QString descricao = T(i, "DESCRICAO");
            // An NFC-e uses only the first 22 characters of the description; an NF-e carries it
            // whole.
            prod.xProd = NFCe ? CompletaSublinhado(descricao.left(22), 1, 22) : descricao;
            prod.NCM = T(p, "CODIGO_NCM");
            // Padding restores leading zeros up to seven digits, but a product with no CEST must
            // skip it, or it would go out with a code made of zeros.
            const QString cest = SomenteNumeros(T(p, "COD_CEST"));
            if (!cest.isEmpty()) prod.CEST = StrZero(cest, 7);
            prod.EXTIPI.clear();
            prod.CFOP = T(i, "CFOP");
            prod.uCom = prod.uTrib = T(p, "UNIDADE");
            prod.qCom = prod.qTrib = R4(V(i, "QUANTIDADE"));
            prod.vUnCom = prod.vUnTrib = V(i, "VALOR");
            const double desconto = R2(V(i, "DESCONTO")), descontoTotal = R2(V(i, "DESCONTO_TOTAL")),
                         acrescimo = R2(V(i, "ACRESCIMO"));
            // The stored total is net, so the gross value is rebuilt by adding the discounts back
            // and taking the surcharge off. With a total of 95.00, discounts of 3.00 and 4.00 and
            // a surcharge of 2.00, vProd is 100.00, vDesc 7.00 and vOutro 2.00, and 100.00 - 7.00
            // + 2.00 returns to 95.00.
            prod.vProd = R2(R2(V(i, "VALOR_TOTAL")) + desconto + descontoTotal - acrescimo);
            prod.vFrete = prod.vSeg = 0;
            prod.vDesc = R2(desconto + descontoTotal);
            prod.vOutro = acrescimo;
            // Only DESCONTO_TOTAL counts here; DESCONTO is the item's own discount and must not
            // reduce what remains of the order's.
            descontoNosItens += descontoTotal;
            Icms(i, d);
            PisCofins(i, d);
            // The line is moved into the list, so d must not be read after this. The spreading
            // below works on the finished list, as it needs the product value of every line.
            Nfe.Det.push_back(std::move(d));
        }
        // The order's discount and surcharge go onto the lines (a discount only as far as it was not spread
        // already), and for an NF-e its freight and insurance, so that every total is the sum of its lines.
        Rateia(Nfe.Det, R2(V(Z(), "DESCONTO")) - R2(descontoNosItens), &TNFeProd::vDesc);
        Rateia(Nfe.Det, V(Z(), "ACRESCIMO"), &TNFeProd::vOutro);
        if (!NFCe) {
            Rateia(Nfe.Det, V(Z(), "VALOR_FRETE"), &TNFeProd::vFrete);
            Rateia(Nfe.Det, V(Z(), "VALOR_SEGURO"), &TNFeProd::vSeg);
        }
    }

    void Totais() {
        TNFeICMSTot t;
        for (const TNFeDet &d : Nfe.Det) {
            // With CRT 0 Icms fills in a CSOSN and no amounts, so the four ICMS totals stay at
            // zero.
            if (CRT != 0) {
                t.vBC += d.ICMS.vBC;
                t.vICMS += d.ICMS.vICMS;
                t.vBCST += d.ICMS.vBCST;
                t.vST += d.ICMS.vICMSST;
            }
            t.vProd += d.Prod.vProd;
            t.vFrete += d.Prod.vFrete;
            t.vSeg += d.Prod.vSeg;
            t.vDesc += d.Prod.vDesc;
            t.vOutro += d.Prod.vOutro;
            if (d.PIS.Informado) t.vPIS += d.PIS.vPIS;
            if (d.COFINS.Informado) t.vCOFINS += d.COFINS.vCOFINS;
        }
        // Repeated addition of doubles leaves tiny residues; rounding each sum here keeps them out
        // of vNF, which is worked out from these values.
        for (double *v : {&t.vBC, &t.vICMS, &t.vBCST, &t.vST, &t.vProd, &t.vFrete, &t.vSeg, &t.vDesc,
                          &t.vOutro, &t.vPIS, &t.vCOFINS})
            *v = R2(*v);
        t.vII = 0;
        // IPI is the one amount in vNF read from the order rather than added up from the lines.
        t.vIPI = R2(V(Z(), "VALOR_IPI"));
        // Products less discounts, plus every charge on top. Lines adding up to vProd 100.00,
        // vDesc 7.00 and vOutro 2.00 with freight of 10.00 and no other charge give 105.00.
        t.vNF = R2(t.vProd - t.vDesc + t.vOutro + t.vST + t.vFrete + t.vSeg + t.vIPI);
        // The approximate tax burden is informative: it is not part of vNF.
        t.vTotTrib = R2(V(Z(), "VAL_CARGA_FED") + V(Z(), "VAL_CARGA_EST") + V(Z(), "VAL_CARGA_MUN"));
        Nfe.Total.ICMSTot = t;
        Nfe.Total.ISSQNtot = {};
        Nfe.Total.retTrib = {};
    }

    void Transporte() {
        // In the layout 9 means no freight and 0 means freight on the sender's account.
        Nfe.Transp.modFrete = NFCe ? 9 : 0;
        Nfe.Transp.transporta = {};
    }

    void Cobranca() {
        if (NFCe) return;
        const double total = V(Z(), "VALOR_TOTAL");
        // The bill has no discount, so its original and net amounts are both the stored
        // VALOR_TOTAL.
        Nfe.Cobr.fat = {T(Z(), "ZELIMO_NUM"), total, 0, total};
        // A single instalment for the whole amount, due 30 days after the zelimo's date: one of 10
        // March falls due on 9 April.
        Nfe.Cobr.dup.push_back(
            {T(Z(), "ZELIMO_NUM"), IncDay(F(Z(), "DATA_ZELIMO")->AsDateTime(), 30), total});
    }

    // NFC-e payments, one entry per payment row; the cash, ticket and change totals for the complementary
    // information.
    void Pagamentos(double &dinheiro, double &ticket, double &troco) {
        // For an NF-e the three totals stay as the caller set them, so the payment lines of the
        // complementary information show 0.00.
        if (!NFCe) return;
        TClientDataSet *fp = Dm.CdsZelimoFP;
        for (fp->First(); !fp->Eof(); fp->Next()) {
            TNFeDetPag pag;
            const double valor = V(fp, "VALOR"), trocoLinha = V(fp, "TROCO");
            switch (F(fp, "TIPO_DOCUMENTO")->AsInteger()) {
            case 0:
                // The document carries the amount net of change, while the totals keep what was
                // handed over: 50.00 in cash with 12.30 of change is written as 37.70 and adds
                // 50.00 to dinheiro and 12.30 to troco.
                pag = Pagamento(QStringLiteral("01"), R2(valor - trocoLinha));
                dinheiro += valor;
                troco += trocoLinha;
                break;
            case 1:
                pag = Pagamento(QStringLiteral("02"), R2(valor));
                break;
            case 2:
                // Only the exact text "CREDITO" gives the credit code; any other TEF type, blank
                // included, goes as debit.
                pag = Pagamento(T(fp, "TIPO_TEF") == QLatin1String("CREDITO") ? QStringLiteral("03")
                                                                              : QStringLiteral("04"),
                                R2(valor));
                pag.Cartao = true;
                pag.tpIntegra = T(fp, "VINCULAR") == QLatin1String("S") ? 1 : 2;
                // One global value serves every card row, whereas brand and authorisation come
                // from the row itself.
                pag.CNPJ = gTefCnpjOperadora;
                pag.tBand = Bandeira(T(fp, "NOME_REDE"));
                pag.cAut = T(fp, "NSU_DOC");
                break;
            case 3:
            case 5:
                pag = Pagamento(QStringLiteral("05"), R2(valor));
                break;
            case 4:
                // Shares code "05" with the two kinds above, but can give change, so it is written
                // net and also feeds the ticket and change totals.
                pag = Pagamento(QStringLiteral("05"), R2(valor - trocoLinha));
                ticket += valor;
                troco += trocoLinha;
                break;
            case 6:
                pag = Pagamento(QStringLiteral("99"), R2(valor));
                break;
            case 8:
                pag = Pagamento(QStringLiteral("17"), R2(valor));
                break; // PIX
            default:
                // Goes on to the next row of the for loop, so an unlisted kind adds no payment. A
                // break here would reach the push_back below with an empty entry.
                continue;
            }
            Nfe.Pag.detPag.push_back(pag);
        }
    }

    void InformacoesAdicionais(double dinheiro, double ticket, double troco) {
        // The tax amounts follow the terminal's decimal mask, while the payment amounts above them
        // use a fixed "0.00".
        const QString mascara = Dm.PAFECF->gMascaraDec;
        const auto valor = [](double v) { return FormatFloat(QStringLiteral("0.00"), v); };
        const QStringList linhas = {
            QStringLiteral("* * * PAGTO DINHEIRO: R$") + valor(dinheiro) + QStringLiteral(" * * * "),
            QStringLiteral("* * * PAGTO TICKET..: R$") + valor(ticket) + QStringLiteral(" * * * "),
            QStringLiteral("* * * VALOR DO TROCO: R$") + valor(troco) + QStringLiteral(" * * * "),
            QStringLiteral("Val Aprox trib. Fed. R$") + FormatFloat(mascara, V(Z(), "VAL_CARGA_FED")) +
                QStringLiteral(" Est. R$") + FormatFloat(mascara, V(Z(), "VAL_CARGA_EST")) +
                QStringLiteral(" Mun. R$") + FormatFloat(mascara, V(Z(), "VAL_CARGA_MUN")) +
                QStringLiteral(" Fonte IBPT"),
            QStringLiteral("Operador: ") + Dm.PAFECF->gOperador + QStringLiteral(" - Caixa: ") +
                Dm.PAFECF->gCaixa};
        Nfe.InfAdic.infAdFisco.clear();
        Nfe.InfAdic.infCpl = linhas.join(QStringLiteral("\r\n"));
    }
};

// Besides a blank, ten zeros and the word "NULL" in any case count as no number. Ten is the width
// to which GerarNFe pads the number it saves.
bool NumeroDocVazio(const QString &numero) {
    const QString n = numero.trimmed();
    return n.isEmpty() || n == QLatin1String("0000000000") || n.toUpper() == QLatin1String("NULL");
}

} // namespace

// Loads the zelimo's data, makes sure it has a document number, then fills the component's list
// with the one document. Only a true result means the document is complete: a failure during the
// filling can leave a partly filled one in the list.
bool TDmVarnel::GerarNFe(int pID, bool Apropria, bool NFCe, bool ContingenciaOff) {
    try {
        if (!DmAcBr) throw Exception(QStringLiteral("Componente de nota fiscal não disponível."));
        if (!Dados_Zelimo(pID, 0))
            throw Exception(QStringLiteral("Zelimo não encontrado: ") + QString::number(pID));
        // These loads feed the datasets that TMontagem reads without checking, so they must come
        // before the filling.
        Dados_ZelimoItens(pID);
        Dados_ZelimoFP(pID);
        Dados_Empresa(gIDEmpresa);
        if (CdsEmpresa->IsEmpty())
            throw Exception(QStringLiteral("Empresa não encontrada: ") + QString::number(gIDEmpresa));

        // A zelimo that already has a number keeps it, so building again gives the same document
        // number.
        if (NumeroDocVazio(T(CdsZelimos, "NUMERO_DOC"))) {
            const int numero = TomaNumeroDocPool(pID);
            CdsZelimos->Edit();
            // Saved before the filling starts, so a later error does not lose the number. If the
            // save itself fails, the pool still has it marked for this zelimo and the next attempt
            // finds it through NumeroJaReservado.
            F(CdsZelimos, "NUMERO_DOC")->SetAsString(StrZero(QString::number(numero), 10));
            if (!GravaTransacao(CdsZelimos)) return false; // the save routine showed why
        }

        // Clearing first leaves this document as the only one in the list. The reference nfe
        // points into the list, so nothing may be added to it or removed while TMontagem is at
        // work.
        DmAcBr->NotasFiscais.clear();
        TNFe &nfe = DmAcBr->NotasFiscais.emplace_back();
        TMontagem m{*this, nfe, NFCe, Apropria, ContingenciaOff, F(CdsEmpresa, "CRT")->AsInteger()};
        m.Ide();
        m.Emit();
        m.Dest();
        m.Itens();
        m.Totais();
        m.Transporte();
        m.Cobranca();
        double dinheiro = 0, ticket = 0, troco = 0;
        m.Pagamentos(dinheiro, ticket, troco);
        m.InformacoesAdicionais(dinheiro, ticket, troco);
        return true;
    } catch (const std::exception &e) {
        // Errors thrown by the helpers, such as an unknown state, an invalid tax code or an empty
        // number pool, end up here, so the caller gets false after the message is shown instead of
        // an exception.
        ShowMessage(TextoErro(e));
        return false;
    }
}
