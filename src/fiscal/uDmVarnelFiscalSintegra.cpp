// The Sintegra registers (Convênio ICMS 57/95: 10, 11, 60M/60A/60D/60I/60R, 61, 61R, 75, 90; the till has
// no register 70 data), written to the data module's open text file, and the PAF-ECF movement file of one
// till's fiscal printer (R01 to R07).
#include "ArquivoTexto.h"
#include "DBClient.h"
#include "Dialogs.h"
#include "FiscalPrinter.h"
#include "SqlExpr.h"
#include "uDmAcBr.h"
#include "uDmVarnel.h"
#include "uDmVarnelFiscalConsulta.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <map>
#include <tuple>

namespace {

TField *F(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

QString Dig(const QString &texto, int tamanho) {
    return CampoDigitos(texto, tamanho);
}
// A number: formatted, reduced to its digits (the sign goes too).
QString Num(double valor, int tamanho) {
    // Only digits reach the file, so the decimal places are implied by the format and the sign is
    // lost. A caller for whom a negative value matters has to deal with it beforehand, as the
    // tests for values of 0 or less do in register 60.
    return CampoNumero(valor, tamanho);
}
QString Qtd(double valor, int tamanho) {
    // Quantities carry three implied decimals: 1.5 is formatted as 1.500 and written with the
    // digits 1500.
    return CampoNumero(valor, tamanho, "0.000");
}
QString Txt(const QString &texto, int tamanho) {
    return CampoTexto(texto, tamanho);
}
QString IE(const QString &texto, int tamanho) {
    return CampoInscricao(texto, tamanho);
}
QString Data8(TDateTime d) {
    return FormatDateTime(QStringLiteral("yyyymmdd"), d);
}
QString Cont(int valor, int tamanho) {
    return Dig(QString::number(valor), tamanho);
}

// The tax code of an item of registers 60D, 60I and 60R; a product without a classification or of a kind
// the layout has no code for leaves the field blank, at its width.
QString CodigoTributacao(const QVariant &tipo, double aliquota) {
    // A null kind is mapped to -1 first, because toInt would turn it into 0 and report the item as
    // exempt. Each branch returns four characters, which the fixed-width lines rely on.
    switch (tipo.isNull() ? -1 : tipo.toInt()) {
    case 0:
        return Txt(QStringLiteral("I"), 4);
    case 1:
        return Txt(QStringLiteral("F"), 4);
    case 3:
        return Txt(QStringLiteral("N"), 4);
    case 2:
    case 4:
        return Num(aliquota, 4);
    }
    return Txt(QString(), 4);
}

// Whether an item of this kind carries its own ICMS at its rate; the others (exempt, substitution, not taxed)
// have no ICMS base and no ICMS in registers 60D, 60I, 60R and 61R.
bool TributadoNaAliquota(const QVariant &tipo) {
    // Kinds 2 and 4 are the same two that CodigoTributacao writes as a rate. The two functions
    // have to agree, or a line could show a rate with no base, or a base under an exempt code.
    return !tipo.isNull() && (tipo.toInt() == 2 || tipo.toInt() == 4);
}

QString MesAno(int mes, int ano) {
    // Month 3 of 2024 gives 032024, both parts padded with zeros to a fixed width.
    return QStringLiteral("%1%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano, 4, 10, QLatin1Char('0'));
}

using TConsulta = TConsultaFiscal;

// The joins of registers 60D, 60I and 60R: the day's items of one till, confirmed, not cancelled.
const QStringList cJuncoes60 = {
    QStringLiteral("from produtos"),
    QStringLiteral("left outer join zelimo_itens on produtos.id = zelimo_itens.idproduto"),
    QStringLiteral(
        "left outer join produtos_classificacao on produtos.clasificacao_fiscal = produtos_classificacao.id"),
    QStringLiteral("left outer join zelimo on zelimo.id = zelimo_itens.idzelimo"),
    QStringLiteral("where cast(zelimo.data_zelimo as date) = :pData"),
    QStringLiteral("and zelimo.cancelado = 'N'"),
    QStringLiteral("and zelimo.confirmada = 'S'"),
    QStringLiteral("and zelimo_itens.cancelado = 'N'"),
    QStringLiteral("and zelimo.caixa = :pCaixa")};

// One product's month in register 60R: the days of the period's reductions added up.
struct TResumo60R {
    // The zero initial values matter: the map in ProcessaRegistro60m creates an entry on first use
    // and adds to it straight away.
    double Quantidade = 0, Valor = 0, Base = 0;
};

// The register counts of register 90, emptied for a new file.
void EsvaziaContagem(TClientDataSet *registros) {
    // Leaves the dataset open and empty in either case. An open one is emptied rather than created
    // a second time.
    if (registros->Active())
        registros->EmptyDataSet();
    else
        registros->CreateDataSet();
}

} // namespace

TArquivoTexto &TDmVarnel::ArquivoAberto() {
    // The register writers share the one file held by sArquivo. Going through this check turns a
    // call made before the file is opened into an error instead of a null dereference.
    if (!sArquivo) throw EInOutError(QStringLiteral("Arquivo não aberto"));
    return *sArquivo;
}

void TDmVarnel::SomaTotalRegistro(const QString &pRegistro, int pTotal) {
    if (!CdsRegistros->Active()) CdsRegistros->CreateDataSet();
    // There is one row per register type, and its total grows when the type is reported again: 4
    // lines of 61 followed by 6 of 61R leave a single row 61 with 10. ProcessaRegistro90 writes
    // one line per row, so a duplicate would add a line to the file.
    if (CdsRegistros->Locate(QStringLiteral("Registro"), pRegistro)) {
        CdsRegistros->Edit();
        F(CdsRegistros, "Total")->SetAsInteger(F(CdsRegistros, "Total")->AsInteger() + pTotal);
    } else {
        CdsRegistros->Append();
        F(CdsRegistros, "Registro")->SetAsString(pRegistro);
        F(CdsRegistros, "Total")->SetAsInteger(pTotal);
    }
    CdsRegistros->Post();
    sTotalReg += pTotal;
}

void TDmVarnel::ProcessaRegistro10(TDateTime pDatai, TDateTime pdataf, const QString &pEstrutura,
                                   const QString &pNatureza, const QString &pFinalidade) {
    // Register 10 begins a file: its counts start afresh, whatever an earlier file of this run left.
    EsvaziaContagem(CdsRegistros);
    // The running total is cleared together with the counts, since SomaTotalRegistro raises both.
    // Calling this method after another register would lose that register's count. The line of
    // register 10 itself is not counted here but in the fixed part of register 90's total.
    sTotalReg = 0;
    TClientDataSet *e = CdsEmpresa;
    ArquivoAberto().Linha(QStringLiteral("10") + Dig(F(e, "CNPJ_CPF")->AsString(), 14) +
                          IE(F(e, "INSCRICAO_RG")->AsString(), 14) +
                          Txt(Trim(F(e, "RAZAO_SOCIAL")->AsString().left(35)), 35) +
                          Txt(F(e, "CIDADE")->AsString(), 30) + Txt(F(e, "UF")->AsString(), 2) +
                          Dig(F(e, "TELEFAX")->AsString(), 10) + Data8(pDatai) + Data8(pdataf) +
                          Txt(pEstrutura, 1) + Txt(pNatureza, 1) + Txt(pFinalidade, 1));
}

void TDmVarnel::ProcessaRegistro11() {
    TClientDataSet *e = CdsEmpresa;
    // The field widths add up to the 126 characters of a Sintegra line: 2 + 34 + 5 + 22 + 15 + 8 +
    // 28 + 12. Like register 10, this line is not passed to SomaTotalRegistro and is counted by
    // ProcessaRegistro90.
    ArquivoAberto().Linha(QStringLiteral("11") + Txt(F(e, "ENDERECO")->AsString().left(34), 34) +
                          Dig(F(e, "NUMERO")->AsString(), 5) + Txt(F(e, "COMPLEMENTO")->AsString(), 22) +
                          Txt(F(e, "BAIRRO")->AsString().left(15), 15) + Dig(F(e, "CEP")->AsString(), 8) +
                          Txt(F(e, "CONTATO")->AsString().left(28), 28) +
                          Dig(F(e, "TELEFONE")->AsString(), 12));
}

void TDmVarnel::ProcessaRegistro60m(TDateTime pDatai, TDateTime pdataf, bool p60d, bool p60i, bool p60r) {
    TArquivoTexto &arq = ArquivoAberto();
    int linhas = 0;
    Dados_60M(pDatai, pdataf, QString());
    struct TReducao {
        int ID, CRZ, CRO, COOi, COOf;
        TDateTime Emissao, Movimento;
        QString Serie, Caixa;
        double VB, GT;
    };
    // The reductions are copied into plain values first, so the loop below does not depend on the
    // cursor of Cds60M while it loads 60A rows and runs its queries.
    QList<TReducao> reducoes;
    for (Cds60M->First(); !Cds60M->Eof(); Cds60M->Next())
        reducoes.append({F(Cds60M, "ID")->AsInteger(), F(Cds60M, "CONTADOR_REDUCAO")->AsInteger(),
                         F(Cds60M, "CONTADOR_REINICIO")->AsInteger(), F(Cds60M, "COO_INICIAL")->AsInteger(),
                         F(Cds60M, "COO_FINAL")->AsInteger(), F(Cds60M, "DATA_EMISSAO")->AsDateTime(),
                         F(Cds60M, "DATA_MOVIMENTO")->AsDateTime(), F(Cds60M, "SERIAECF")->AsString(),
                         F(Cds60M, "CAIXA")->AsString(), F(Cds60M, "VENDA_BRUTA")->AsFloat(),
                         F(Cds60M, "GRANDE_TOTAL")->AsFloat()});
    // Register 60R sums a product over the month: written once, after every reduction of the period.
    std::map<std::tuple<QString, QString, QString>, TResumo60R> resumos; // (year and month, code, tax code)
    for (const TReducao &r : reducoes) {
        // A reduction without a last receipt or without gross sales is left out completely: its
        // 60A, 60D and 60I lines and its share of 60R go with it.
        if (r.COOf <= 0 || r.VB <= 0) continue;
        // The items of the reduction's own printer: tills sharing a database each have theirs.
        const QString caixa = r.Caixa;
        // The line is dated by the emission day, while the item queries below use the movement
        // day. For sales of 10 March whose reduction was issued after midnight, the line says 11
        // March and the items are those of the 10th.
        arq.Linha(QStringLiteral("60M") + Data8(r.Emissao) + Txt(r.Serie, 20) + Txt(r.Caixa, 3) +
                  QStringLiteral("2D") + Cont(r.COOi, 6) + Cont(r.COOf, 6) + Cont(r.CRZ, 6) + Cont(r.CRO, 3) +
                  Num(r.VB, 16) + Num(r.GT, 16) + QString(37, QLatin1Char(' ')));
        ++linhas;
        Dados_60A(r.ID);
        for (Cds60A->First(); !Cds60A->Eof(); Cds60A->Next()) {
            // Zero totals are stored at capture but not written here. R03 in the movement file
            // does write them, so the two files can show different numbers of totalisers for one
            // reduction.
            if (F(Cds60A, "TOTALIZADOR")->AsFloat() <= 0) continue;
            arq.Linha(QStringLiteral("60A") + Data8(r.Emissao) + Txt(r.Serie, 20) +
                      Txt(F(Cds60A, "ALIQUOTA_TRIB")->AsString(), 4) +
                      Num(F(Cds60A, "TOTALIZADOR")->AsFloat(), 12) + QString(79, QLatin1Char(' ')));
            ++linhas;
        }
        if (p60d) {
            // The shared joins already end in a where clause, so what is added after them can be a
            // further condition, a grouping or an order, but not another join. The caller binds
            // pData and pCaixa in the three queries built this way.
            TConsulta c(
                QStringList{
                    QStringLiteral("select produtos.ean13,produtos.aliquota_icms,cast(zelimo.data_zelimo as "
                                   "date) as data_zelimo,"),
                    QStringLiteral("produtos_classificacao.tipo_tributacao,"),
                    QStringLiteral("sum(zelimo_itens.quantidade) as quantidade,"),
                    QStringLiteral("sum((zelimo_itens.quantidade*zelimo_itens.valor) - "
                                   "zelimo_itens.desconto) as valor")} +
                cJuncoes60 +
                QStringList{
                    QStringLiteral(
                        "group by produtos.ean13,produtos.aliquota_icms,cast(zelimo.data_zelimo as date),"
                        "produtos_classificacao.tipo_tributacao"),
                    QStringLiteral("order by produtos.ean13")});
            TSQLQuery &q = c.Data("pData", r.Movimento).Texto("pCaixa", caixa).Abre();
            for (q.First(); !q.Eof(); q.Next()) {
                const double valor = F(&q, "VALOR")->AsFloat(), aliq = F(&q, "ALIQUOTA_ICMS")->AsFloat();
                const QVariant tipo = F(&q, "TIPO_TRIBUTACAO")->Value();
                // The base is the whole net value or nothing. Two units at 10.00 with 1.00 of
                // discount give a value of 19.00; at 18% the base is 19.00 and the ICMS 3.42,
                // while an exempt item has 0 for both.
                const double base = TributadoNaAliquota(tipo) ? valor : 0;
                arq.Linha(QStringLiteral("60D") + Data8(F(&q, "DATA_ZELIMO")->AsDateTime()) +
                          Txt(r.Serie, 20) + Txt(F(&q, "EAN13")->AsString(), 14) +
                          Qtd(F(&q, "QUANTIDADE")->AsFloat(), 13) + Num(valor, 16) + Num(base, 16) +
                          CodigoTributacao(tipo, aliq) + Num(aliq * base / 100, 13) +
                          QString(19, QLatin1Char(' ')));
                ++linhas;
            }
        }
        if (p60i) {
            TConsulta c(
                QStringList{
                    QStringLiteral(
                        "select zelimo.data_zelimo,zelimo.coo,zelimo_itens.num_item,produtos.ean13,"),
                    QStringLiteral("zelimo_itens.quantidade,zelimo_itens.valor,produtos.aliquota_icms,"),
                    QStringLiteral("zelimo_itens.desconto,produtos_classificacao.tipo_tributacao")} +
                cJuncoes60 + QStringList{QStringLiteral("order by zelimo.coo, zelimo_itens.num_item")});
            TSQLQuery &q = c.Data("pData", r.Movimento).Texto("pCaixa", caixa).Abre();
            for (q.First(); !q.Eof(); q.Next()) {
                const double quant = F(&q, "QUANTIDADE")->AsFloat(), valor = F(&q, "VALOR")->AsFloat();
                const double aliq = F(&q, "ALIQUOTA_ICMS")->AsFloat();
                // Register 60I states values per unit, so the item's discount is spread over its
                // quantity: 3 units at 10.00 less 1.50 give 9.50 each. The base and the ICMS are
                // per unit too, 1.71 at 18%. A zero quantity gives 0 rather than a division by
                // zero.
                const double unitario =
                    quant != 0 ? (quant * valor - F(&q, "DESCONTO")->AsFloat()) / quant : 0;
                const QVariant tipo = F(&q, "TIPO_TRIBUTACAO")->Value();
                const double base = TributadoNaAliquota(tipo) ? unitario : 0;
                arq.Linha(QStringLiteral("60I") + Data8(F(&q, "DATA_ZELIMO")->AsDateTime()) +
                          Txt(Trim(r.Serie), 20) + QStringLiteral("2D") + Cont(F(&q, "COO")->AsInteger(), 6) +
                          Cont(F(&q, "NUM_ITEM")->AsInteger(), 3) + Txt(F(&q, "EAN13")->AsString(), 14) +
                          Qtd(quant, 13) + Num(unitario, 13) + Num(base, 12) + CodigoTributacao(tipo, aliq) +
                          Num(aliq * base / 100, 12) + QString(16, QLatin1Char(' ')));
                ++linhas;
            }
        }
        if (p60r) {
            TConsulta c(QStringList{QStringLiteral("select produtos.ean13,produtos.aliquota_icms,"),
                                    QStringLiteral("produtos_classificacao.tipo_tributacao,"),
                                    QStringLiteral("sum(zelimo_itens.quantidade) as quantidade,"),
                                    QStringLiteral("sum((zelimo_itens.quantidade*zelimo_itens.valor) - "
                                                   "zelimo_itens.desconto) as valor")} +
                        cJuncoes60 +
                        QStringList{QStringLiteral(
                            "group by "
                            "produtos.ean13,produtos.aliquota_icms,produtos_classificacao.tipo_tributacao")});
            TSQLQuery &q = c.Data("pData", r.Movimento).Texto("pCaixa", caixa).Abre();
            // Year before month makes the map's order chronological across a change of year; the
            // month is moved to the front when the line is written.
            const QString mes = FormatDateTime(QStringLiteral("yyyymm"), r.Movimento);
            for (q.First(); !q.Eof(); q.Next()) {
                const QVariant tipo = F(&q, "TIPO_TRIBUTACAO")->Value();
                const double valor = F(&q, "VALOR")->AsFloat();
                // The tax code is part of the key, so a product sold at two rates in a month gets
                // two lines. Days that share month, product and code are added together: 19.00 on
                // one day and 31.00 on another become one value of 50.00.
                TResumo60R &resumo = resumos[{mes, F(&q, "EAN13")->AsString(),
                                              CodigoTributacao(tipo, F(&q, "ALIQUOTA_ICMS")->AsFloat())}];
                resumo.Quantidade += F(&q, "QUANTIDADE")->AsFloat();
                resumo.Valor += valor;
                resumo.Base += TributadoNaAliquota(tipo) ? valor : 0;
            }
        }
    }
    for (const auto &[chave, resumo] : resumos) {
        const auto &[mes, codigo, tributacao] = chave;
        // Turns the key 202403 into 032024. The tax code goes in as it is, since CodigoTributacao
        // already returned it four characters wide.
        arq.Linha(QStringLiteral("60R") + mes.right(2) + mes.left(4) + Txt(codigo, 14) +
                  Qtd(resumo.Quantidade, 13) + Num(resumo.Valor, 16) + Num(resumo.Base, 16) + tributacao +
                  QString(54, QLatin1Char(' ')));
        ++linhas;
    }
    // The 60M, 60A, 60D, 60I and 60R lines are counted together under type 60. With no line
    // written, no row is created, so register 90 does not mention the type.
    if (linhas > 0) SomaTotalRegistro(QStringLiteral("60"), linhas);
}

void TDmVarnel::RetornaFaixaOrdem61(TDateTime pDatai, TDateTime pDataf, QString &pInicial, QString &pFinal) {
    TConsulta c({QStringLiteral("select r.num_ordem from registro61 r"),
                 QStringLiteral("where cast(r.data_emissao as date) between :pDatai and :pDataf"),
                 QStringLiteral("and r.caixa = :pCaixa"), QStringLiteral("order by r.num_ordem")});
    TSQLQuery &q = c.Data("pDatai", pDatai).Data("pDataf", pDataf).Texto("pCaixa", PAFECF->gCaixa).Abre();
    // Both results are cleared before the test, so a period without slips returns empty strings
    // rather than what the caller had in them. With a single slip, first and last are the same
    // number.
    pInicial.clear();
    pFinal.clear();
    if (q.IsEmpty()) return;
    q.First();
    pInicial = q.Fields(0)->AsString();
    q.Last();
    pFinal = q.Fields(0)->AsString();
}

// One line per day and rate of this till's model-2 slips: the day's first and last slip numbers and the day's
// totals at that rate.
void TDmVarnel::ProcessaRegistro61(TDateTime pDatai, TDateTime pdataf) {
    // The number range is read per day in a query of its own. The main query groups by rate and
    // kind as well, so a range taken there would cover just the slips containing that rate instead
    // of the whole day.
    std::map<QString, std::pair<QString, QString>> faixas; // by day (yyyymmdd)
    {
        TConsulta c(
            {QStringLiteral("select cast(r.data_emissao as date) as dia, min(r.num_ordem) as inicial,"),
             QStringLiteral("max(r.num_ordem) as final from registro61 r"),
             QStringLiteral("where cast(r.data_emissao as date) between :pDatai and :pDataf"),
             QStringLiteral("and r.caixa = :pCaixa"), QStringLiteral("group by 1")});
        TSQLQuery &q = c.Data("pDatai", pDatai).Data("pDataf", pdataf).Texto("pCaixa", PAFECF->gCaixa).Abre();
        for (q.First(); !q.Eof(); q.Next())
            faixas[Data8(F(&q, "DIA")->AsDateTime())] = {F(&q, "INICIAL")->AsString(),
                                                         F(&q, "FINAL")->AsString()};
    }
    TConsulta c(
        {QStringLiteral("select cast(r.data_emissao as date) as dia, r.aliquota, c.tipo_tributacao,"),
         QStringLiteral("sum(r.total) as total from registro61 as r"),
         QStringLiteral("left outer join produtos as p on r.idproduto =  p.id"),
         QStringLiteral("left outer join produtos_classificacao as c on c.id = p.CLASIFICACAO_FISCAL"),
         QStringLiteral("where cast(r.data_emissao as date) between :pDatai and :pDataf"),
         QStringLiteral("and r.caixa = :pCaixa"), QStringLiteral("group by 1, 2, 3"),
         QStringLiteral("order by 1, 2, 3")});
    TSQLQuery &q = c.Data("pDatai", pDatai).Data("pDataf", pdataf).Texto("pCaixa", PAFECF->gCaixa).Abre();
    int linhas = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const double total = F(&q, "TOTAL")->AsFloat(), aliq = F(&q, "ALIQUOTA")->AsFloat();
        QString valores;
        const QVariant tipo = F(&q, "TIPO_TRIBUTACAO")->Value();
        // The five values are total, base, ICMS, exempt or not taxed, and others, and their widths
        // add up to 64 in each branch. A day's 200.00 at 18% gives 200.00, 200.00, 36.00, 0 and 0;
        // the same amount exempt gives 200.00, 0, 0, 200.00 and 0.
        switch (tipo.isNull() ? -1 : tipo.toInt()) {
        case 0:
        case 3:
            valores = Num(total, 13) + Num(0, 13) + Num(0, 12) + Num(total, 13) + Num(0, 13);
            break;
        case 2:
        case 4:
            valores = Num(total, 13) + Num(total, 13) + Num(aliq * total / 100, 12) + Num(0, 13) + Num(0, 13);
            break;
        default: // substitution, and a kind the layout has no column for: the others column
            valores = Num(total, 13) + Num(0, 13) + Num(0, 12) + Num(0, 13) + Num(total, 13);
            break;
        }
        const TDateTime dia = F(&q, "DIA")->AsDateTime();
        // Both queries use the same period and till, so the day of each line has its range in the
        // map. The key must be built with Data8 on both sides; a differing key would silently
        // create an entry with empty numbers.
        const auto &[inicial, final] = faixas[Data8(dia)];
        ArquivoAberto().Linha(QStringLiteral("61") + QString(14, QLatin1Char(' ')) +
                              QString(14, QLatin1Char(' ')) + Data8(dia) + QStringLiteral("02") +
                              Txt(QStringLiteral("D"), 3) + QString(2, QLatin1Char(' ')) + Dig(inicial, 6) +
                              Dig(final, 6) + valores + Num(aliq, 4) + QLatin1Char(' '));
        ++linhas;
    }
    if (linhas > 0) SomaTotalRegistro(QStringLiteral("61"), linhas);
}

// One line per month, product and rate of this till's model-2 slips: the month's quantity and value.
void TDmVarnel::ProcessaRegistro61r(TDateTime pDatai, TDateTime pdataf) {
    // The numbers in group by and order by are positions in the select list: 8 is the lowest slip
    // number, which puts a month's products in the order of their first slip. A column inserted
    // before it means renumbering both clauses.
    TConsulta c(
        {QStringLiteral(
             "select extract(year from r.data_emissao) as ano, extract(month from r.data_emissao) as mes,"),
         QStringLiteral("produtos.ean13, r.aliquota, c.tipo_tributacao, sum(r.quantidade) as quantidade,"),
         QStringLiteral("sum(r.total) as total, min(r.num_ordem) as ordem from registro61 r"),
         QStringLiteral("left outer join produtos on produtos.id = r.idproduto"),
         QStringLiteral("left outer join produtos_classificacao as c on c.id = produtos.CLASIFICACAO_FISCAL"),
         QStringLiteral("where cast(r.data_emissao as date) between :pDatai and :pDataf"),
         QStringLiteral("and r.caixa = :pCaixa"), QStringLiteral("group by 1, 2, 3, 4, 5"),
         QStringLiteral("order by 1, 2, 8")});
    TSQLQuery &q = c.Data("pDatai", pDatai).Data("pDataf", pdataf).Texto("pCaixa", PAFECF->gCaixa).Abre();
    int linhas = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const double total = F(&q, "TOTAL")->AsFloat();
        // The base follows the same rule as register 60: the month's total for kinds 2 and 4, and
        // 0 for the rest, even when the row carries a rate.
        const double base = TributadoNaAliquota(F(&q, "TIPO_TRIBUTACAO")->Value()) ? total : 0;
        ArquivoAberto().Linha(
            QStringLiteral("61R") + MesAno(F(&q, "MES")->AsInteger(), F(&q, "ANO")->AsInteger()) +
            Txt(F(&q, "EAN13")->AsString(), 14) + Qtd(F(&q, "QUANTIDADE")->AsFloat(), 13) + Num(total, 16) +
            Num(base, 16) + Num(F(&q, "ALIQUOTA")->AsFloat(), 4) + QString(54, QLatin1Char(' ')));
        ++linhas;
    }
    // These lines go into the count of type 61, on top of those from ProcessaRegistro61, because
    // register 90 keeps no separate type for 61R.
    if (linhas > 0) SomaTotalRegistro(QStringLiteral("61"), linhas);
}

void TDmVarnel::ProcessaRegistro70() {
    // The till keeps no register 70 data (transport services), and a Sintegra file holds only registers of
    // its layout at their 126 characters: no line is written.
}

void TDmVarnel::ProcessaRegistro75(TDateTime pDatai, TDateTime pdataf) {
    // Every product the file refers to: those sold in the period by any till, and those of this till's
    // model-2 slips (registers 61R).
    TConsulta c(
        {QStringLiteral("select distinct produtos.ean13,produtos.descricao,produtos.preco_venda,"),
         QStringLiteral("produtos.aliquota_icms,produtos.aliquota_ipi,produtos.unidade,"),
         QStringLiteral("produtos.codigo_NCM,produtos.reducao_base,produtos.base_st from produtos"),
         QStringLiteral("where produtos.id in (select zelimo_itens.idproduto from zelimo_itens"),
         QStringLiteral("join zelimo on zelimo.id = zelimo_itens.idzelimo"),
         QStringLiteral("where cast(zelimo.data_zelimo as date) between :pDatai and :pDataf"),
         QStringLiteral("and zelimo.cancelado = 'N'"), QStringLiteral("and zelimo.confirmada = 'S'"),
         QStringLiteral("and zelimo_itens.cancelado = 'N')"),
         QStringLiteral("or produtos.id in (select r.idproduto from registro61 r"),
         QStringLiteral(
             "where cast(r.data_emissao as date) between :pDatai61 and :pDataf61 and r.caixa = :pCaixa)"),
         QStringLiteral("order by produtos.ean13")});
    // The period is bound twice under different names, because the sales and the slips are
    // filtered in separate subqueries. If one changes, the other normally has to follow, or the
    // file could refer to a product that has no register 75.
    TSQLQuery &q = c.Data("pDatai", pDatai)
                       .Data("pDataf", pdataf)
                       .Data("pDatai61", pDatai)
                       .Data("pDataf61", pdataf)
                       .Texto("pCaixa", PAFECF->gCaixa)
                       .Abre();
    int linhas = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        // Each product line states the period of the file, not the dates on which the product was
        // sold. A product that appears both in sales and in slips is listed once, since the two
        // conditions are joined by or.
        ArquivoAberto().Linha(
            QStringLiteral("75") + Data8(pDatai) + Data8(pdataf) + Txt(F(&q, "EAN13")->AsString(), 14) +
            Txt(F(&q, "CODIGO_NCM")->AsString(), 8) + Txt(F(&q, "DESCRICAO")->AsString(), 53) +
            Txt(F(&q, "UNIDADE")->AsString(), 6) + Num(F(&q, "ALIQUOTA_IPI")->AsFloat(), 5) +
            Num(F(&q, "ALIQUOTA_ICMS")->AsFloat(), 4) + Num(F(&q, "REDUCAO_BASE")->AsFloat(), 5) +
            Num(F(&q, "BASE_ST")->AsFloat(), 13));
        ++linhas;
    }
    if (linhas > 0) SomaTotalRegistro(QStringLiteral("75"), linhas);
}

void TDmVarnel::ProcessaRegistro90() {
    if (!CdsRegistros->Active()) CdsRegistros->CreateDataSet();
    // The number of types has to be known before the loop: it decides which line is the last one
    // and is printed at the end of each line. With no type counted, the loop writes nothing at
    // all.
    const int n = CdsRegistros->RecordCount();
    // The 3 stands for the lines of registers 10 and 11 and the first line of register 90. With 10
    // lines of 60, 4 of 61 and 5 of 75, the total is 3 + 19 + 2 = 24, the last 2 being the second
    // and third lines of register 90.
    int total = 3;
    for (CdsRegistros->First(); !CdsRegistros->Eof(); CdsRegistros->Next())
        total += F(CdsRegistros, "Total")->AsInteger();
    // Each register-90 line beyond the first is a line of the file too.
    total += qMax(0, n - 1);
    const QString cabeca = QStringLiteral("90") + Dig(F(CdsEmpresa, "CNPJ_CPF")->AsString(), 14) +
                           IE(F(CdsEmpresa, "INSCRICAO_RG")->AsString(), 14);
    int i = 0;
    for (CdsRegistros->First(); !CdsRegistros->Eof(); CdsRegistros->Next(), ++i) {
        QString linha = cabeca + Txt(F(CdsRegistros, "Registro")->AsString(), 2) +
                        Cont(F(CdsRegistros, "Total")->AsInteger(), 8);
        // The grand total appears on the last line only. Both endings are 85 characters long (2 +
        // 8 + 75 against 85 blanks), so with a one-digit number of types each line comes to 126.
        if (i == n - 1)
            linha += QStringLiteral("99") + Cont(total, 8) + QString(75, QLatin1Char(' '));
        else
            linha += QString(85, QLatin1Char(' '));
        ArquivoAberto().Linha(linha + QString::number(n));
        ++sTotalReg;
    }
    // Register 90 ends the file: the next file counts its own registers.
    EsvaziaContagem(CdsRegistros);
}

// ---- PAF-ECF movement by fiscal printer -------------------------------------------------------------------

namespace {

// The additional-memory letter of the printer's data, one character (a blank until that data is read).
QString LetraMF(const TFuncoesPAF &paf) {
    // The letter arrives with RetornaDadosImpressora. Padding to one character keeps the later
    // columns in place while it is still empty.
    return Txt(paf.pLetraMFAds, 1);
}

// The head shared by R02 to R07: serial, additional-memory letter, model (or "?" when the row's digest
// fails) and the user number.
QString CabecaR(const char *registro, const TFuncoesPAF &paf, bool confere) {
    // The head is 46 characters wide: 3 for the register, 20 for the serial, 1 for the letter, 20
    // for the model and 2 for the user. A failed digest shows only in the model column; the row's
    // own values are still written.
    return QLatin1String(registro) + Txt(paf.gSerial, 20) + LetraMF(paf) +
           Txt(confere ? paf.pModeloECF : QStringLiteral("?"), 20) + QStringLiteral("01");
}

// The 7-character totaliser code of an R03 row at position i of its reduction.
QString TotalizadorR03(const QString &aliquota, int i) {
    // The stored code is trimmed and put in capitals before it is compared, and each result is
    // seven characters wide. The position counts the reduction's rows of every kind, so F in the
    // fifth row gives F05 and four blanks, and 1800 in the first row gives 01T1800.
    const QString a = Trim(aliquota).toUpper();
    if (a == QLatin1String("N") || a == QLatin1String("F") || a == QLatin1String("I"))
        return a + Cont(i, 2) + QString(4, QLatin1Char(' '));
    if (a == QLatin1String("DESC")) return QStringLiteral("DT     ");
    if (a == QLatin1String("ACRE")) return QStringLiteral("AT     ");
    if (a == QLatin1String("CANC")) return QStringLiteral("Can-T  ");
    return Txt(Cont(i, 2) + QLatin1Char('T') + StrZero(Trim(aliquota), 4), 7);
}

} // namespace

// Writes the movement file from R01 to R07 in register order. False means that the printer's
// version could not be read, and then no file has been opened. A later failure leaves as an
// exception, so a caller has to handle both.
bool TDmVarnel::MovimentacaoECF(const QString &fNomeArquivo, const QString &pCaixa, TDateTime fDatai,
                                TDateTime fDataf) {
    // The printer's data first: without it the file would stop after its first line.
    QString versao;
    try {
        versao = PAFECF->RetornaVersaoImpressora();
    } catch (const std::exception &e) {
        MessageDlg(QStringLiteral("Não foi possível ler os dados do ECF para o arquivo de movimento: ") +
                       QString::fromUtf8(e.what()),
                   mtError, mbOK);
        return false;
    }
    // This is the same holder the Sintegra registers write through, so opening the movement file
    // drops a file still held there. The two must not be produced at the same time.
    sArquivo = std::make_unique<TArquivoTexto>(fNomeArquivo);
    try {
        CriaRegistroR01(fDatai, fDataf, versao);
        CriaRegistroR02R03(fDatai, fDataf, pCaixa);
        CriaRegistroR04R05(fDatai, fDataf, pCaixa);
        CriaRegistroR06(fDatai, fDataf, pCaixa);
        CriaRegistroR07(fDatai, fDataf, pCaixa);
        sArquivo->Conclui();
    } catch (...) {
        // The file is released before the exception goes on, without Conclui having been
        // completed. Otherwise ArquivoAberto would keep handing out the abandoned file to the next
        // writer.
        sArquivo.reset();
        throw;
    }
    sArquivo.reset();
    return true;
}

void TDmVarnel::CriaRegistroR01(TDateTime pDatai, TDateTime pDataf, const QString &pVersao) {
    const TFuncoesPAF &p = *PAFECF;
    // This check has to come before the fields are read, because it is also what loads
    // CdsDadosTecnicos. Moved below the line, it would leave t with old data or closed.
    const bool confere = VerificaMD5Registro(4, 0, 0);
    TClientDataSet *t = CdsDadosTecnicos;
    ArquivoAberto().Linha(
        QStringLiteral("R01") + Txt(p.gSerial, 20) + LetraMF(p) + Txt(p.pTipoECF, 7) + Txt(p.pMarcaECF, 20) +
        Txt(confere ? p.pModeloECF : QStringLiteral("?"), 20) + Txt(pVersao, 10) +
        QString(8, QLatin1Char(' ')) + QString(6, QLatin1Char(' ')) + Txt(p.gCaixa, 3) +
        Dig(F(CdsEmpresa, "CNPJ_CPF")->AsString(), 14) + IE(F(CdsEmpresa, "INSCRICAO_RG")->AsString(), 14) +
        Dig(F(t, "CNPJ")->AsString(), 14) + Dig(F(t, "INSCEST")->AsString(), 14) +
        Dig(F(t, "INSCMUN")->AsString(), 14) + Txt(F(t, "EMPRESA")->AsString().left(40), 40) +
        Txt(F(t, "PAFECF")->AsString(), 40) + Txt(F(t, "VERSAO")->AsString(), 10) +
        Txt(F(t, "MD5")->AsString(), 32) + Data8(pDatai) + Data8(pDataf) +
        Txt(F(t, "VERSAO_ERPAFECF")->AsString(), 4));
}

void TDmVarnel::CriaRegistroR02R03(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa) {
    Dados_60M(pDatai, pDataf, pCaixa);
    // The IDs are collected before the loop because Dados_60M(id) inside it reloads the very
    // dataset being walked. Looping over Cds60M directly would lose its place after the first row.
    QList<int> ids;
    for (Cds60M->First(); !Cds60M->Eof(); Cds60M->Next())
        ids << F(Cds60M, "ID")->AsInteger();
    // The R03 lines are held back until the last R02 has been written, because the file is grouped
    // by register and not by reduction. The reduction counter in each R03 line ties it to its R02.
    QStringList r03;
    for (const int id : ids) {
        Dados_60M(id);
        const int crz = F(Cds60M, "CONTADOR_REDUCAO")->AsInteger();
        ArquivoAberto().Linha(
            CabecaR("R02", *PAFECF, VerificaMD5Registro(5, id, 0)) + Cont(crz, 6) +
            Cont(F(Cds60M, "COO_FINAL")->AsInteger(), 6) +
            Cont(F(Cds60M, "CONTADOR_REINICIO")->AsInteger(), 6) +
            Data8(F(Cds60M, "DATA_MOVIMENTO")->AsDateTime()) +
            Data8(F(Cds60M, "DATA_EMISSAO")->AsDateTime()) +
            FormatDateTime(QStringLiteral("hhnnss"), F(Cds60M, "HORA_EMISSAO")->AsDateTime()) +
            Num(F(Cds60M, "GRANDE_TOTAL")->AsFloat(), 14) + QLatin1Char('N'));
        Dados_60A(id);
        int i = 0;
        // The digest of each totaliser is checked by the reduction's ID and the row's own ID, in a
        // separate dataset, so the cursor of Cds60A does not move. The position is raised once per
        // row, whatever its code.
        for (Cds60A->First(); !Cds60A->Eof(); Cds60A->Next())
            r03 << CabecaR("R03", *PAFECF, VerificaMD5Registro(6, id, F(Cds60A, "ID")->AsInteger())) +
                       Cont(crz, 6) + TotalizadorR03(F(Cds60A, "ALIQUOTA_TRIB")->AsString(), ++i) +
                       Num(F(Cds60A, "TOTALIZADOR")->AsFloat(), 13);
    }
    for (const QString &l : r03)
        ArquivoAberto().Linha(l);
}

namespace {

// The confirmed zelimos of the till in the period that carry a receipt number.
QList<int> ZelimosComCupom(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa) {
    // Cancelled zelimos are kept, unlike in the Sintegra queries, because R04 states the
    // cancellation in a column of its own. Those without a receipt number are left out. R04, R05
    // and R07 start from this list, which keeps them about the same receipts.
    TConsulta c({QStringLiteral("select z.id from zelimo z"),
                 QStringLiteral("where cast(z.data_zelimo as date) between :pDatai and :pDataf"),
                 QStringLiteral("and z.caixa = :pCaixa"), QStringLiteral("and z.confirmada = 'S'"),
                 QStringLiteral("and z.coo > 0"), QStringLiteral("order by z.coo")});
    TSQLQuery &q = c.Data("pDatai", pDatai).Data("pDataf", pDataf).Texto("pCaixa", pCaixa).Abre();
    QList<int> ids;
    for (q.First(); !q.Eof(); q.Next())
        ids << q.Fields(0)->AsInteger();
    return ids;
}

} // namespace

void TDmVarnel::CriaRegistroR04R05(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa) {
    const QList<int> ids = ZelimosComCupom(pDatai, pDataf, pCaixa);
    // As with R03, the item lines wait here until the R04 lines of the whole period are written.
    QStringList r05;
    Dados_ProdClassificacao();
    for (const int id : ids) {
        Dados_Zelimo(id, 0);
        TClientDataSet *z = CdsZelimos;
        // Both numbers are formatted once and repeated in the R05 lines, so an item can be matched
        // to its receipt.
        const QString ccf = Cont(F(z, "CCF")->AsInteger(), 6), coo = Cont(F(z, "COO")->AsInteger(), 6);
        // The gross value is the items' sum; the net one already holds the discount and the surcharge.
        ArquivoAberto().Linha(
            CabecaR("R04", *PAFECF, VerificaMD5Registro(0, id, 0)) + ccf + coo +
            Data8(F(z, "DATA_ZELIMO")->AsDateTime()) + Num(F(z, "VALOR")->AsFloat(), 14) +
            Num(F(z, "DESCONTO")->AsFloat(), 13) + QLatin1Char('V') + Num(F(z, "ACRESCIMO")->AsFloat(), 13) +
            QLatin1Char('V') + Num(F(z, "VALOR_TOTAL")->AsFloat(), 14) +
            Txt(F(z, "CANCELADO")->AsString(), 1) + QString(13, QLatin1Char('0')) + QLatin1Char('D') +
            Txt(F(z, "CLIENTE")->AsString(), 40) + Txt(SomenteNumeros(F(z, "CNPJCPF")->AsString()), 14));
        Dados_ZelimoItens(id);
        int p = 0;
        for (CdsZelimoItens->First(); !CdsZelimoItens->Eof(); CdsZelimoItens->Next()) {
            TClientDataSet *i = CdsZelimoItens;
            ++p;
            const double quant = F(i, "QUANTIDADE")->AsFloat(), valor = F(i, "VALOR")->AsFloat();
            const double desconto = F(i, "DESCONTO")->AsFloat();
            // Any mark other than N counts as cancelled, an empty one included. That gives the
            // item the code Can-T and fills its cancelled quantity and value.
            const bool cancelado = F(i, "CANCELADO")->AsString() != QLatin1String("N");
            QString unidade, codigo;
            // A product that is no longer found leaves unit and code empty. The line is still
            // written, with those columns blank at their widths.
            if (Dados_Produto(F(i, "IDPRODUTO")->AsInteger())) {
                unidade = F(CdsProdutos, "UNIDADE")->AsString();
                const double aliq = F(CdsProdutos, "ALIQUOTA_ICMS")->AsFloat();
                // Cancellation is tested before the tax kind, so a cancelled item at 18% shows
                // Can-T and not its rate.
                if (cancelado) {
                    codigo = QStringLiteral("Can-T  ");
                } else if (CdsProdutoClassificacao->Locate(
                               QStringLiteral("ID"), F(CdsProdutos, "CLASIFICACAO_FISCAL")->AsInteger())) {
                    // The number in the code is the item's place on the receipt across all kinds,
                    // unlike in the DAV file, which counts taxed and other items apart. A
                    // substitution item in second place is F02, and a kind 2 item after it starts
                    // with 03T. Kind 4 differs from kind 2 by the letter S.
                    switch (F(CdsProdutoClassificacao, "TIPO_TRIBUTACAO")->AsInteger()) {
                    case 0:
                        codigo = QStringLiteral("I") + Cont(p, 2) + QString(4, QLatin1Char(' '));
                        break;
                    case 1:
                        codigo = QStringLiteral("F") + Cont(p, 2) + QString(4, QLatin1Char(' '));
                        break;
                    case 3:
                        codigo = QStringLiteral("N") + Cont(p, 2) + QString(4, QLatin1Char(' '));
                        break;
                    case 2:
                        codigo = Cont(p, 2) + QLatin1Char('T') + Num(aliq, 4);
                        break;
                    case 4:
                        codigo = Cont(p, 2) + QLatin1Char('S') + Num(aliq, 4);
                        break;
                    }
                } else {
                    codigo = FloatToStr(aliq);
                }
            }
            // The net value is worked out again from the item: 2 units at 5.00 less 1.00 give
            // 9.00. The cancelled quantity and value take 7 and 13 digits, which is why an item
            // that was not cancelled gets 20 zeros in their place.
            r05 << CabecaR("R05", *PAFECF, VerificaMD5Registro(1, id, F(i, "ID")->AsInteger())) + ccf + coo +
                       Cont(F(i, "NUM_ITEM")->AsInteger(), 3) + Txt(F(i, "EAN13")->AsString(), 14) +
                       Txt(F(i, "DESCRICAO")->AsString(), 100) + Qtd(quant, 7) + Txt(unidade, 3) +
                       Num(valor, 8) + Num(desconto, 8) + QString(8, QLatin1Char('0')) +
                       Num(quant * valor - desconto, 14) + Txt(codigo, 7) +
                       Txt(F(i, "CANCELADO")->AsString(), 1) +
                       (cancelado ? Qtd(quant, 7) + Num(valor, 13) : QString(20, QLatin1Char('0'))) +
                       QString(13, QLatin1Char('0')) + QStringLiteral("TT32");
        }
    }
    for (const QString &l : r05)
        ArquivoAberto().Linha(l);
}

void TDmVarnel::CriaRegistroR06(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa) {
    // Loads the till's other printer documents of the period. The digest check in the loop uses a
    // dataset of its own, so CdsControleDoc can be walked directly, with no list of IDs.
    Dados_DocECF(pDatai, pDataf, pCaixa);
    for (CdsControleDoc->First(); !CdsControleDoc->Eof(); CdsControleDoc->Next()) {
        TClientDataSet *d = CdsControleDoc;
        ArquivoAberto().Linha(CabecaR("R06", *PAFECF, VerificaMD5Registro(7, F(d, "ID")->AsInteger(), 0)) +
                              Cont(F(d, "COO")->AsInteger(), 6) + Cont(F(d, "GNF")->AsInteger(), 6) +
                              Cont(F(d, "GRG")->AsInteger(), 6) + Cont(F(d, "CDC")->AsInteger(), 4) +
                              Txt(F(d, "SIGLA")->AsString(), 2) + Data8(F(d, "DATA")->AsDateTime()) +
                              FormatDateTime(QStringLiteral("hhnnss"), F(d, "HORA")->AsDateTime()));
    }
}

void TDmVarnel::CriaRegistroR07(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa) {
    for (const int id : ZelimosComCupom(pDatai, pDataf, pCaixa)) {
        Dados_Zelimo(id, 0);
        // The receipt's three numbers are formatted once and repeated on each of its payment
        // lines. Zeros fill a number that is shorter than six digits.
        const QString cab = Cont(F(CdsZelimos, "COO")->AsInteger(), 6) +
                            Cont(F(CdsZelimos, "CCF")->AsInteger(), 6) +
                            Cont(F(CdsZelimos, "GNF")->AsInteger(), 6);
        // A receipt paid in two ways produces two R07 lines, and one without payment rows produces
        // none. Each line's digest check needs the zelimo's ID and the payment row's own ID.
        Dados_ZelimoFP(id);
        for (CdsZelimoFP->First(); !CdsZelimoFP->Eof(); CdsZelimoFP->Next())
            ArquivoAberto().Linha(
                CabecaR("R07", *PAFECF, VerificaMD5Registro(8, id, F(CdsZelimoFP, "ID")->AsInteger())) + cab +
                Txt(F(CdsZelimoFP, "DESCRICAO")->AsString(), 15) +
                Num(F(CdsZelimoFP, "VALOR")->AsFloat(), 13) + QLatin1Char('N') +
                QString(13, QLatin1Char('0')));
    }
}
