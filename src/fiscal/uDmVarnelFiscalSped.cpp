// The SPED Fiscal file (EFD ICMS/IPI): pipe-delimited registers of blocks 0, C, D, E, G, H, 1 and 9 for a
// period and the current company, written to the data module's open text file, with the line counts per
// block, per file and per register that the closing registers and block 9 carry.
#include "ArquivoTexto.h"
#include "DBClient.h"
#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uDmVarnelFiscalConsulta.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

TField *F(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

// Field texts: dates "DDMMYYYY"; money, quantities and the inventory's unit cost with the decimal comma.
QString Data(TDateTime d) {
    return FormatDateTime(QStringLiteral("ddmmyyyy"), d);
}
QString Valor(double v) {
    return FormatFloat(QStringLiteral("0.00"), v);
}
QString Qtd(double v) {
    return FormatFloat(QStringLiteral("0.000"), v);
}
QString Custo(double v) {
    return FormatFloat(QStringLiteral("0.000000"), v);
}

// A money value as its field reads once written (to the cent). A total of the file's lines adds these, so
// it equals the sum of the lines as written, as the validator adds them.
double Escrito(double v) {
    return StrToFloat(Valor(v));
}
void SomaEscrito(double &total, double valor) {
    total = Escrito(total + Escrito(valor));
}

QString Dig(const QString &texto, int tamanho) {
    return StrZero(SomenteNumeros(texto), tamanho);
}
QString Cont(int valor, int tamanho) {
    return StrZero(QString::number(valor), tamanho);
}
QString T(TDataSet *ds, const char *nome) {
    return Trim(F(ds, nome)->AsString());
}

// The file is ISO 8859-1 (Latin-1): a character it lacks (the dashes, quotes and euro sign Windows-1252 puts
// in 0x80..0x9F would land there as control bytes) takes its plain form, any other becomes "?".
QString Latin1(const QString &texto) {
    struct TTroca {
        char16_t De;
        const char *Para;
    };
    static constexpr TTroca cTrocas[] = {
        {u'\u2013', "-"},   {u'\u2014', "-"},  {u'\u2018', "'"},   {u'\u2019', "'"},
        {u'\u201A', "'"},   {u'\u201C', "\""}, {u'\u201D', "\""},  {u'\u201E', "\""},
        {u'\u2026', "..."}, {u'\u2022', "-"},  {u'\u20AC', "EUR"}, {u'\u2122', "TM"},
    };
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar ch = texto.at(i);
        if (ch.unicode() <= 0xFF) {
            r += ch;
            continue;
        }
        const auto troca = std::find_if(std::begin(cTrocas), std::end(cTrocas),
                                        [ch](const TTroca &t) { return t.De == ch.unicode(); });
        r += troca != std::end(cTrocas) ? QLatin1String(troca->Para) : QLatin1String("?");
        if (ch.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) ++i;
    }
    return r;
}

// A field's text: a "|" inside it would end the field, so it becomes a blank, as does a line break (the
// line is the register); a field so mended loses its blanks at either end, which the file may not carry.
QString CampoSped(const QString &texto) {
    const QString limpo = Latin1(TextoDeCampo(QString(texto).replace(QLatin1Char('|'), QLatin1Char(' '))));
    return limpo == texto ? texto : Trim(limpo);
}

// A register line without its closing "|": the code and each field after a "|".
QString Registro(const char *codigo, const QStringList &campos) {
    QString linha = QLatin1Char('|') + QLatin1String(codigo);
    for (const QString &c : campos)
        linha += QLatin1Char('|') + CampoSped(c);
    return linha;
}

// The brand of the fiscal-printer model number of the terminal settings.
QString MarcaECF(int modelo) {
    static const char *const marcas[] = {"Bematech", "Sweda",     "Daruma", "Schalter", "Mecaf",
                                         "Yanco",    "DataRegis", "Urano",  "ICash",    "Quattro",
                                         "FiscNET",  "Epson",     "NCR",    "SwedaSTX"};
    return modelo >= 2 && modelo <= 15 ? QLatin1String(marcas[modelo - 2]) : QString();
}

// ICMS CST and CFOP of a receipt item by its product's classification kind. A product with no classification
// or of another kind goes as "other situations" of an ordinary sale.
std::pair<QString, QString> SituacaoItem(const QVariant &tipo) {
    switch (tipo.isNull() ? -1 : tipo.toInt()) {
    case 0:
        return {QStringLiteral("040"), QStringLiteral("5102")};
    case 1:
        return {QStringLiteral("060"), QStringLiteral("5403")};
    case 2:
    case 4:
        return {QStringLiteral("000"), QStringLiteral("5102")};
    case 3:
        return {QStringLiteral("041"), QStringLiteral("5102")};
    }
    return {QStringLiteral("090"), QStringLiteral("5102")};
}

// One row of a reduction's summary (register C490), kept in creation order.
struct TResumoC490 {
    QString CST, CFOP;
    double Aliq = 0;
    double Oper = 0, Base = 0, ICMS = 0;
};
class TResumo {
public:
    TResumoC490 &Linha(const QString &cst, const QString &cfop, double aliq) {
        for (TResumoC490 &r : FLinhas)
            if (r.CST == cst && r.CFOP == cfop && qRound64(r.Aliq * 100) == qRound64(aliq * 100)) return r;
        FLinhas.push_back({cst, cfop, aliq});
        return FLinhas.back();
    }
    const std::vector<TResumoC490> &Linhas() const { return FLinhas; }

private:
    std::vector<TResumoC490> FLinhas;
};

// Items of the company's orders of the period that carry a receipt number, confirmed and not cancelled,
// whose product has a unit.
const QStringList cVendidosNoPeriodo = {
    QStringLiteral("from zelimo_itens i"),
    QStringLiteral("join zelimo z on z.id = i.idzelimo"),
    QStringLiteral("join produtos p on p.id = i.idproduto"),
    QStringLiteral("left outer join produtos_classificacao c on c.id = p.clasificacao_fiscal"),
    QStringLiteral("where z.idempresa = :pIDEmpresa"),
    QStringLiteral("and cast(z.data_zelimo as date) between :pDatai and :pDataf"),
    QStringLiteral("and z.coo > 0"),
    QStringLiteral("and z.confirmada = 'S'"),
    QStringLiteral("and z.cancelado = 'N'"),
    QStringLiteral("and trim(coalesce(p.unidade, '')) <> ''")};

TSQLQuery &VendidosNoPeriodo(TConsultaFiscal &c, TDateTime pDatai, TDateTime pDataf) {
    return c.Inteiro("pIDEmpresa", gIDEmpresa).Data("pDatai", pDatai).Data("pDataf", pDataf).Abre();
}

} // namespace

QString TDmVarnel::RetornaCampoDelimitado(const QString &pTexto, const QString &pDelimitador, int pPosicao) {
    int inicio = 0;
    for (int n = 1; n <= pPosicao; ++n) {
        const int fim = pTexto.indexOf(pDelimitador, inicio);
        if (fim < 0) break;
        if (n == pPosicao) return pTexto.mid(inicio, fim - inicio);
        inicio = fim + pDelimitador.size();
    }
    // Fewer delimiters: what follows the last one.
    const int ultimo = pTexto.lastIndexOf(pDelimitador);
    return ultimo < 0 ? pTexto : pTexto.mid(ultimo + pDelimitador.size());
}

void TDmVarnel::AtualizaControleLinhaBloco(const QString &pRegistro, int pQuant) {
    sLRegistro = 0;
    if (pRegistro.isEmpty()) return;
    if (!ControleLinhaBloco->Active()) ControleLinhaBloco->CreateDataSet();
    if (ControleLinhaBloco->Locate(QStringLiteral("BLOCO"), pRegistro)) {
        ControleLinhaBloco->Edit();
        F(ControleLinhaBloco, "QUANT")->SetAsInteger(F(ControleLinhaBloco, "QUANT")->AsInteger() + pQuant);
    } else {
        ControleLinhaBloco->Append();
        F(ControleLinhaBloco, "BLOCO")->SetAsString(pRegistro);
        F(ControleLinhaBloco, "QUANT")->SetAsInteger(pQuant);
    }
    ControleLinhaBloco->Post();
}

void TDmVarnel::GravaLinhaArquivo(const QString &fConteudo) {
    if (fConteudo.size() <= 6) return;
    const QString linha = fConteudo + QLatin1Char('|');
    ArquivoAberto().Linha(linha);
    ++sLBloco;
    ++sLArquivo;
    // Block 9 writes the counts of its own registers itself.
    const QString registro = RetornaCampoDelimitado(linha, QStringLiteral("|"), 2);
    if (registro.startsWith(QLatin1Char('9'))) return;
    if (registro != sControleReg) {
        AtualizaControleLinhaBloco(sControleReg, sLRegistro);
        sControleReg = registro;
    }
    ++sLRegistro;
}

// ---- Block 0: opening, the company, its accountant, units and items ---------------------------------------

void TDmVarnel::GeraBloco0(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf) {
    Q_UNUSED(pArquivo);
    sLBloco = 1;
    sLArquivo = 0;
    sTotalICMSSaida = 0;
    sTotalICMSEntrada = 0;
    sControleReg.clear();
    sLRegistro = 0;
    if (ControleLinhaBloco->Active())
        ControleLinhaBloco->EmptyDataSet();
    else
        ControleLinhaBloco->CreateDataSet();
    if (!CdsEmpresa->Active()) Dados_Empresa(gIDEmpresa);
    if (!CdsConfig->Active()) Dados_Config(gIDEmpresa);
    TClientDataSet *e = CdsEmpresa, *cfg = CdsConfig;

    const QString documento = SomenteNumeros(F(e, "CNPJ_CPF")->AsString());
    const bool cnpj = documento.size() >= 12;
    GravaLinhaArquivo(Registro(
        "0000", {StrZero(F(cfg, "VERSAO_LAYOUT")->AsString(), 3), QStringLiteral("1"), Data(pDatai),
                 Data(pDataf), T(e, "RAZAO_SOCIAL"), cnpj ? StrZero(documento, 14) : QString(),
                 cnpj ? QString() : StrZero(documento, 11), T(e, "UF"),
                 SomenteNumeros(F(e, "INSCRICAO_RG")->AsString()), Dig(F(e, "COD_MUNICIPIO")->AsString(), 7),
                 SomenteNumeros(F(e, "INSC_MUNIC")->AsString()), Dig(F(cfg, "COD_SUFRAMA")->AsString(), 9),
                 T(cfg, "PERFIL_APRESENTA"), F(cfg, "INDICADOR_ATV")->AsString()}));
    GravaLinhaArquivo(Registro("0001", {QStringLiteral("0")}));
    GravaLinhaArquivo(
        Registro("0005", {T(e, "RAZAO_SOCIAL"), Dig(F(e, "CEP")->AsString(), 8), T(e, "ENDERECO"),
                          T(e, "NUMERO"), QString(), T(e, "BAIRRO"), Dig(F(e, "TELEFONE")->AsString(), 10),
                          Dig(F(e, "TELEFAX")->AsString(), 10), T(e, "EMAIL")}));

    Dados_Contador(F(e, "IDCONTADOR")->AsInteger());
    TClientDataSet *c = CdsContador;
    GravaLinhaArquivo(
        Registro("0100", {T(c, "CONTADOR"), Dig(F(c, "CPF_CONTADOR")->AsString(), 11), T(c, "CRC_CONTADOR"),
                          SomenteNumeros(F(c, "CNPJ")->AsString()), Dig(F(c, "CEP")->AsString(), 8),
                          T(c, "ENDERECO"), T(c, "END_NUM"), T(c, "END_COMPL"), T(c, "BAIRRO"),
                          Dig(F(c, "FONE")->AsString(), 10), Dig(F(c, "FAX")->AsString(), 10), T(c, "EMAIL"),
                          Dig(F(c, "COD_MUNICIPIO")->AsString(), 7)}));

    {
        TConsultaFiscal u(QStringList{QStringLiteral("select distinct trim(p.unidade) as unidade")} +
                          cVendidosNoPeriodo + QStringList{QStringLiteral("order by 1")});
        TSQLQuery &q = VendidosNoPeriodo(u, pDatai, pDataf);
        for (q.First(); !q.Eof(); q.Next()) {
            const QString unidade = T(&q, "UNIDADE");
            GravaLinhaArquivo(Registro("0190", {unidade, QStringLiteral("Descrição ") + unidade}));
        }
    }
    {
        TConsultaFiscal p(
            QStringList{QStringLiteral("select p.id, p.descricao, p.ean13, p.unidade, c.tipo_tributacao, "
                                       "p.aliquota_icms, p.codigo_ncm")} +
            cVendidosNoPeriodo +
            QStringList{QStringLiteral("group by p.id, p.descricao, p.ean13, p.unidade, c.tipo_tributacao, "
                                       "p.aliquota_icms, p.codigo_ncm"),
                        QStringLiteral("order by p.id")});
        TSQLQuery &q = VendidosNoPeriodo(p, pDatai, pDataf);
        for (q.First(); !q.Eof(); q.Next())
            GravaLinhaArquivo(Registro(
                "0200", {F(&q, "ID")->AsString(), F(&q, "DESCRICAO")->AsString(), F(&q, "EAN13")->AsString(),
                         QString(), F(&q, "UNIDADE")->AsString(), QStringLiteral("00"),
                         SomenteNumeros(F(&q, "CODIGO_NCM")->AsString()), QString(), QStringLiteral("00"),
                         QString(), Valor(F(&q, "ALIQUOTA_ICMS")->AsFloat())}));
    }
    GravaLinhaArquivo(Registro("0990", {QString::number(sLBloco)}));
}

// ---- Block C: the fiscal printer's Z reductions, their totalisers, receipts and items ---------------------

namespace {

// A Z reduction of the period as block C lists it.
struct TReducao {
    int ID;
    QString Serie, Caixa;
};

std::vector<TReducao> ReducoesDoPeriodo(TDateTime pDatai, TDateTime pDataf) {
    TConsultaFiscal c({QStringLiteral("select r.id, r.seriaecf, r.caixa from registro60m r"),
                       QStringLiteral("where r.idempresa = :pIDEmpresa"),
                       QStringLiteral("and cast(r.data_movimento as date) between :pDatai and :pDataf"),
                       QStringLiteral("order by r.data_movimento, r.contador_reducao, r.id")});
    TSQLQuery &q = c.Inteiro("pIDEmpresa", gIDEmpresa).Data("pDatai", pDatai).Data("pDataf", pDataf).Abre();
    std::vector<TReducao> reducoes;
    for (q.First(); !q.Eof(); q.Next())
        reducoes.push_back(
            {F(&q, "ID")->AsInteger(), F(&q, "SERIAECF")->AsString(), F(&q, "CAIXA")->AsString()});
    return reducoes;
}

// The C405 of the loaded reduction: its day, counters and totals.
void GravaC405(TDmVarnel &dm, TClientDataSet *z) {
    dm.GravaLinhaArquivo(Registro(
        "C405", {Data(F(z, "DATA_MOVIMENTO")->AsDateTime()), Cont(F(z, "CONTADOR_REINICIO")->AsInteger(), 3),
                 Cont(F(z, "CONTADOR_REDUCAO")->AsInteger(), 6), Cont(F(z, "COO_FINAL")->AsInteger(), 6),
                 Valor(F(z, "GRANDE_TOTAL")->AsFloat()), Valor(F(z, "VENDA_BRUTA")->AsFloat())}));
}

// The partial totaliser of a reduction's code (C420) and the summary row it sets, if any. Taxed totalisers
// are numbered 01, 02 …; substitution, exempt and not taxed share one running number.
struct TTotalizadorC420 {
    QString Parcial, Numero;
    TResumoC490 *Linha = nullptr;
};
TTotalizadorC420 TotalizadorC420(const QString &codigo, TResumo &resumo, int &tributados, int &outros) {
    struct TOutro {
        const char *Codigo, *Duplo, *Letra, *CST, *CFOP;
    };
    static constexpr TOutro cOutros[] = {
        {"F", "FF", "F", "060", "5403"}, {"I", "II", "I", "040", "5102"}, {"N", "NN", "N", "041", "5102"}};
    for (const TOutro &o : cOutros)
        if (codigo == QLatin1String(o.Codigo) || codigo == QLatin1String(o.Duplo))
            return {QLatin1String(o.Letra) + QString::number(++outros), QString(),
                    &resumo.Linha(QLatin1String(o.CST), QLatin1String(o.CFOP), 0)};
    if (codigo == QLatin1String("CANC")) return {QStringLiteral("Can-T"), QString()};
    if (codigo == QLatin1String("DESC")) return {QStringLiteral("DT"), QString()};
    const QString numero = Cont(++tributados, 2);
    return {numero + QLatin1Char('T') + codigo, numero,
            &resumo.Linha(QStringLiteral("000"), QStringLiteral("5102"), StrToFloat(codigo) / 100)};
}

// The C420 lines of a reduction: each totaliser with a code and a value; a summary row takes its value.
void GravaC420(TDmVarnel &dm, int pIDReducao, TResumo &resumo) {
    TConsultaFiscal c({QStringLiteral("select a.aliquota_trib, a.totalizador from registro60a a"),
                       QStringLiteral("where a.id_reg60m = :pID"), QStringLiteral("order by a.id")});
    TSQLQuery &q = c.Inteiro("pID", pIDReducao).Abre();
    int tributados = 0, outros = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString codigo = T(&q, "ALIQUOTA_TRIB");
        const double total = F(&q, "TOTALIZADOR")->AsFloat();
        if (codigo.isEmpty() || total <= 0) continue;
        const TTotalizadorC420 t = TotalizadorC420(codigo, resumo, tributados, outros);
        dm.GravaLinhaArquivo(Registro("C420", {t.Parcial, Valor(total), t.Numero, QString()}));
        // Every totaliser of the summary row's situation is in its operation value.
        if (t.Linha) SomaEscrito(t.Linha->Oper, total);
    }
}

// The C470 lines of a receipt: its items not cancelled, each added to the summary row of its situation.
void GravaC470(TDmVarnel &dm, int pIDZelimo, TResumo &resumo) {
    TConsultaFiscal i(
        {QStringLiteral("select i.idproduto, i.quantidade, i.valor_total, p.unidade, p.aliquota_icms,"),
         QStringLiteral("c.tipo_tributacao from zelimo_itens i"),
         QStringLiteral("left outer join produtos p on p.id = i.idproduto"),
         QStringLiteral("left outer join produtos_classificacao c on c.id = p.clasificacao_fiscal"),
         QStringLiteral("where i.idzelimo = :pID"), QStringLiteral("and i.cancelado = 'N'"),
         QStringLiteral("and i.idproduto > 0"), QStringLiteral("order by i.num_item, i.id")});
    TSQLQuery &q = i.Inteiro("pID", pIDZelimo).Abre();
    for (q.First(); !q.Eof(); q.Next()) {
        const auto [cst, cfop] = SituacaoItem(F(&q, "TIPO_TRIBUTACAO")->Value());
        const double aliq = F(&q, "ALIQUOTA_ICMS")->AsFloat();
        const double valor = F(&q, "VALOR_TOTAL")->AsFloat();
        dm.GravaLinhaArquivo(
            Registro("C470", {F(&q, "IDPRODUTO")->AsString(), Qtd(F(&q, "QUANTIDADE")->AsFloat()), QString(),
                              F(&q, "UNIDADE")->AsString(), Valor(valor), cst, cfop, Valor(aliq), QString(),
                              QString()}));
        TResumoC490 &linha = resumo.Linha(cst, cfop, aliq);
        SomaEscrito(linha.Base, valor);
        linha.ICMS += valor * aliq / 100; // at full precision: no line of the file carries an item's ICMS
    }
}

// The C460 lines of the receipts of the reduction's till inside its receipt range, each with its items.
void GravaC460(TDmVarnel &dm, TClientDataSet *z, TResumo &resumo) {
    TConsultaFiscal c(
        {QStringLiteral("select z.id, z.coo, z.data_zelimo, z.valor_total, z.cnpjcpf, z.cliente"),
         QStringLiteral("from zelimo z"), QStringLiteral("where z.idempresa = :pIDEmpresa"),
         QStringLiteral("and z.caixa = :pCaixa"), QStringLiteral("and z.coo between :pCOOi and :pCOOf"),
         QStringLiteral("and z.coo > 0"), QStringLiteral("and z.confirmada = 'S'"),
         QStringLiteral("and z.cancelado = 'N'"), QStringLiteral("order by z.coo, z.id")});
    TSQLQuery &q = c.Inteiro("pIDEmpresa", gIDEmpresa)
                       .Texto("pCaixa", F(z, "CAIXA")->AsString())
                       .Inteiro("pCOOi", F(z, "COO_INICIAL")->AsInteger())
                       .Inteiro("pCOOf", F(z, "COO_FINAL")->AsInteger())
                       .Abre();
    for (q.First(); !q.Eof(); q.Next()) {
        dm.GravaLinhaArquivo(
            Registro("C460", {QStringLiteral("2D"), QStringLiteral("00"), F(&q, "COO")->AsString(),
                              Data(F(&q, "DATA_ZELIMO")->AsDateTime()),
                              Valor(F(&q, "VALOR_TOTAL")->AsFloat()), QString(), QString(),
                              SomenteNumeros(F(&q, "CNPJCPF")->AsString()), F(&q, "CLIENTE")->AsString()}));
        GravaC470(dm, F(&q, "ID")->AsInteger(), resumo);
    }
}

// The C490 lines of a reduction's summary, the output ICMS of the taxed rows added to the period's.
void GravaC490(TDmVarnel &dm, const TResumo &resumo) {
    for (const TResumoC490 &l : resumo.Linhas()) {
        if (l.Oper <= 0) continue;
        const bool tributado = l.Aliq > 0;
        if (tributado) SomaEscrito(dm.sTotalICMSSaida, l.ICMS);
        dm.GravaLinhaArquivo(
            Registro("C490", {l.CST, l.CFOP, Valor(l.Aliq), Valor(l.Oper), Valor(tributado ? l.Base : 0),
                              Valor(tributado ? l.ICMS : 0), QString()}));
    }
}

} // namespace

void TDmVarnel::GeraBlocoC(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf) {
    Q_UNUSED(pArquivo);
    sLBloco = 1;
    GravaLinhaArquivo(Registro("C001", {QStringLiteral("0")}));
    const QString marca = MarcaECF(PAFECF->gModeloECF);
    for (const TReducao &r : ReducoesDoPeriodo(pDatai, pDataf)) {
        GravaLinhaArquivo(Registro("C400", {QStringLiteral("2D"), marca, r.Serie, StrZero(r.Caixa, 3)}));
        if (!Dados_60M(r.ID)) continue;
        TResumo resumo; // the reduction's own summary
        GravaC405(*this, Cds60M);
        GravaC420(*this, r.ID, resumo);
        GravaC460(*this, Cds60M, resumo);
        GravaC490(*this, resumo);
    }
    GravaLinhaArquivo(Registro("C990", {QString::number(sLBloco)}));
}

// ---- Blocks D and G: no data ----------------------------------------------------------------------------

void TDmVarnel::GeraBlocoD(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf) {
    Q_UNUSED(pArquivo);
    Q_UNUSED(pDatai);
    Q_UNUSED(pDataf);
    sLBloco = 1;
    GravaLinhaArquivo(Registro("D001", {QStringLiteral("1")}));
    GravaLinhaArquivo(Registro("D990", {QString::number(sLBloco)}));
}

void TDmVarnel::GeraBlocoG(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf) {
    Q_UNUSED(pArquivo);
    Q_UNUSED(pDatai);
    Q_UNUSED(pDataf);
    sLBloco = 1;
    GravaLinhaArquivo(Registro("G001", {QStringLiteral("1")}));
    GravaLinhaArquivo(Registro("G990", {QString::number(sLBloco)}));
}

// ---- Block E: the ICMS balance of the period --------------------------------------------------------------

void TDmVarnel::GeraBlocoE(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf) {
    Q_UNUSED(pArquivo);
    sLBloco = 1;
    GravaLinhaArquivo(Registro("E001", {QStringLiteral("0")}));
    GravaLinhaArquivo(Registro("E100", {Data(pDatai), Data(pDataf)}));
    const double saldo = Escrito(sTotalICMSSaida - sTotalICMSEntrada);
    const bool aRecolher = saldo > 0;
    GravaLinhaArquivo(
        Registro("E110", {Valor(sTotalICMSSaida), Valor(0), Valor(0), Valor(0), Valor(sTotalICMSEntrada),
                          Valor(0), Valor(0), Valor(0), Valor(0), Valor(aRecolher ? saldo : 0), Valor(0),
                          Valor(aRecolher ? saldo : 0), Valor(aRecolher ? 0 : 0.0 - saldo), Valor(0)}));
    if (aRecolher)
        GravaLinhaArquivo(Registro("E116", {QStringLiteral("000"), Valor(saldo), Data(pDataf),
                                            QStringLiteral("1111"), QString(), QString(), QString(),
                                            QString(), FormatDateTime(QStringLiteral("mmyyyy"), pDatai)}));
    GravaLinhaArquivo(Registro("E990", {QString::number(sLBloco)}));
}

// ---- Block H: the inventory of the products sold, at current stock and purchase price ---------------------

void TDmVarnel::GeraBlocoH(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf) {
    Q_UNUSED(pArquivo);
    sLBloco = 1;
    int ano = 0, mes = 0, dia = 0;
    DecodeDate(pDatai, ano, mes, dia);
    const TDateTime inventario = EncodeDate(ano, mes, 1) - 1; // the last day of the month before

    struct TItem {
        QString ID, Unidade;
        double Quant, Custo;
    };
    std::vector<TItem> itens;
    double total = 0;
    {
        TConsultaFiscal c(QStringList{QStringLiteral("select p.id, p.unidade, p.estoque, p.preco_compra")} +
                          cVendidosNoPeriodo +
                          QStringList{QStringLiteral("group by p.id, p.unidade, p.estoque, p.preco_compra"),
                                      QStringLiteral("order by p.id")});
        TSQLQuery &q = VendidosNoPeriodo(c, pDatai, pDataf);
        for (q.First(); !q.Eof(); q.Next()) {
            itens.push_back({F(&q, "ID")->AsString(), T(&q, "UNIDADE"), F(&q, "ESTOQUE")->AsFloat(),
                             F(&q, "PRECO_COMPRA")->AsFloat()});
            SomaEscrito(total, itens.back().Quant * itens.back().Custo);
        }
    }
    GravaLinhaArquivo(Registro("H001", {QStringLiteral("0")}));
    GravaLinhaArquivo(Registro("H005", {Data(inventario), Valor(total), QStringLiteral("01")}));
    for (const TItem &i : itens)
        GravaLinhaArquivo(
            Registro("H010", {i.ID, i.Unidade, Qtd(i.Quant), Custo(i.Custo), Valor(i.Quant * i.Custo),
                              QStringLiteral("0"), QString(), QString(), QStringLiteral("00000")}));
    GravaLinhaArquivo(Registro("H990", {QString::number(sLBloco)}));
}

// ---- Block 1 and block 9: other information, and the count of every register ------------------------------

void TDmVarnel::GeraBloco1(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf) {
    Q_UNUSED(pArquivo);
    Q_UNUSED(pDatai);
    Q_UNUSED(pDataf);
    sLBloco = 1;
    GravaLinhaArquivo(Registro("1001", {QStringLiteral("0")}));
    GravaLinhaArquivo(Registro("1010", QStringList(9, QStringLiteral("N"))));
    GravaLinhaArquivo(Registro("1990", {QString::number(sLBloco)}));
}

void TDmVarnel::GeraBloco9(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf) {
    Q_UNUSED(pArquivo);
    Q_UNUSED(pDatai);
    Q_UNUSED(pDataf);
    // The last run of lines of the earlier blocks.
    AtualizaControleLinhaBloco(sControleReg, sLRegistro);
    sControleReg.clear();
    if (!ControleLinhaBloco->Active()) ControleLinhaBloco->CreateDataSet();
    sLBloco = 1;
    GravaLinhaArquivo(Registro("9001", {QStringLiteral("0")}));
    int linhas9900 = 0;
    for (ControleLinhaBloco->First(); !ControleLinhaBloco->Eof(); ControleLinhaBloco->Next(), ++linhas9900)
        GravaLinhaArquivo(
            Registro("9900", {T(ControleLinhaBloco, "BLOCO"), F(ControleLinhaBloco, "QUANT")->AsString()}));
    linhas9900 += 4;
    GravaLinhaArquivo(Registro("9900", {QStringLiteral("9001"), QStringLiteral("1")}));
    GravaLinhaArquivo(Registro("9900", {QStringLiteral("9900"), QString::number(linhas9900)}));
    GravaLinhaArquivo(Registro("9900", {QStringLiteral("9990"), QStringLiteral("1")}));
    GravaLinhaArquivo(Registro("9900", {QStringLiteral("9999"), QStringLiteral("1")}));
    GravaLinhaArquivo(Registro("9990", {QString::number(sLBloco + 1)}));
    GravaLinhaArquivo(Registro("9999", {QString::number(sLArquivo + 1)}));
}

void TDmVarnel::GeraArquivoSPED(const QString &pArquivo, TDateTime pDatai, TDateTime pDataf) {
    using TBloco = void (TDmVarnel::*)(const QString &, TDateTime, TDateTime);
    static const TBloco blocos[] = {&TDmVarnel::GeraBloco0, &TDmVarnel::GeraBlocoC, &TDmVarnel::GeraBlocoD,
                                    &TDmVarnel::GeraBlocoE, &TDmVarnel::GeraBlocoG, &TDmVarnel::GeraBlocoH,
                                    &TDmVarnel::GeraBloco1, &TDmVarnel::GeraBloco9};
    sArquivo = std::make_unique<TArquivoTexto>(pArquivo);
    try {
        for (const TBloco b : blocos)
            (this->*b)(pArquivo, pDatai, pDataf);
        sArquivo->Conclui();
    } catch (...) {
        // Nothing reaches the name: a failed file is not left looking finished.
        sArquivo.reset();
        throw;
    }
    sArquivo.reset();
}
