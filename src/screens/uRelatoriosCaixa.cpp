/*
 * Builds the cash-session, withdrawal and customer sales reports as rendered documents. The usual
 * chain is an SQL text, a procedure that opens it, and a template whose bracketed names are filled
 * from the query or from OnGetValue when Prepara runs, so a query the template reads must still be
 * open then. The summary, detailed and withdrawal reports open their own query and return an empty
 * document when it has no rows. The customer and movement reports take queries the caller has
 * opened and flatten their groups into rows kept in memory. Header, footer and summary template
 * are shared, so changing one affects several reports.
 */
#include "uRelatoriosCaixa.h"

#include "Instalacao.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uLibrary.h"
#include "uLibraryCaixa.h"
#include "uRelFechamentoCaixa.h"

#include <QHash>

const char *const cSemMovimento = "Não existe movimento para emissão.";

// The caller's own connection wins, the till connection stands in for a null one, and with neither
// it raises. The result refers to an object owned elsewhere, which has to outlive the queries
// opened on it.
TSQLConnection &ConexaoRelatorio(TSQLConnection *propria) {
    TSQLConnection *c = propria ? propria : gConexaoPrincipal;
    if (!c) throw Exception(QStringLiteral("Sem conexão com o banco de dados."));
    return *c;
}

namespace {

TFonteRelatorio FonteRodape() {
    TFonteRelatorio f;
    f.Tamanho = 7;
    return f;
}

const QString kResumo = QStringLiteral("qryResumo");
const QString kVendas = QStringLiteral("qryVendas");

const TFormato kMoeda = TFormato::Numero(QStringLiteral("%2.2m"));
const TFormato kValor = TFormato::Numero(QStringLiteral("%2.2n"));

TFonteRelatorio Fonte(double tamanho = 8, bool negrito = false) {
    TFonteRelatorio f;
    f.Tamanho = tamanho;
    f.Negrito = negrito;
    return f;
}

QString Campo(const QString &alias, const char *nome) {
    return QStringLiteral("[%1.%2]").arg(alias, QLatin1String(nome));
}

// The summary lines in this report's order: caption, count column, value column.
struct TLinhaResumo {
    const char *Rotulo;
    // Both columns are named in full because services break the pattern: their value is SERVICOS,
    // not VALOR_SERVICOS. The names must be among those SQLRelFechamento selects.
    const char *Quantidade;
    const char *Valor;
};
constexpr TLinhaResumo kLinhasResumo[] = {
    {"Dinheiro:", "QTD_DINHEIRO", "VALOR_DINHEIRO"},
    {"Débito:", "QTD_DEBITO", "VALOR_DEBITO"},
    {"Crédito:", "QTD_CREDITO", "VALOR_CREDITO"},
    {"Pix:", "QTD_PIX", "VALOR_PIX"},
    {"Ticket:", "QTD_TICKET", "VALOR_TICKET"},
    {"PicPay:", "QTD_PICPAY", "VALOR_PICPAY"},
    {"Outros:", "QTD_OUTROS", "VALOR_OUTROS"},
    {"Serviços:", "QTD_SERVICOS", "SERVICOS"},
    {"Canceladas:", "QTD_CANCELADOS", "VALOR_CANCELADOS"},
};

// A branch of the sales list: its source and the value column its amount goes to.
struct TRamoVendas {
    // Has to match a Coluna of kTotaisVendas: ColunasValor puts the amount where the names are
    // equal, so an unmatched name would give a row of zeros.
    const char *Coluna;
    QString Condicao; // on the payment fp
};
// The payment groups by kind, as the summary and the stored balance read them (PicPay in the cheque column).
const TRamoVendas kRamosCartao[] = {
    {"VALOR_DEBITO", CondicaoGrupoPagamento(TGrupoPagamento::Debito)},
    {"VALOR_CREDITO", CondicaoGrupoPagamento(TGrupoPagamento::Credito)},
    {"VALOR_CHEQUE", CondicaoGrupoPagamento(TGrupoPagamento::PicPay)},
    {"VALOR_TICKET", CondicaoGrupoPagamento(TGrupoPagamento::Ticket)},
    {"VALOR_OUTROS", CondicaoGrupoPagamento(TGrupoPagamento::Outros)},
    {"VALOR_PIX", CondicaoGrupoPagamento(TGrupoPagamento::Pix)},
};
// The value columns of the sales list and their totals, each the sum of its column, in the report's order;
// the kinds the three first columns do not show go to the line's "Outras".
struct TTotalVendas {
    const char *Rotulo;
    const char *Variavel;
    const char *Coluna;
    bool Outras;
};
// The order here is also the column order in each branch of the sales union, since ColunasValor
// walks this table. A kind added here needs a branch that writes to its column, or its total stays
// 0.
constexpr TTotalVendas kTotaisVendas[] = {
    {"Total Dinheiro", "TotalDinheiro", "VALOR_DINHEIRO", false},
    {"Total Débito", "TotalDebito", "VALOR_DEBITO", false},
    {"Total Crédito", "TotalCredito", "VALOR_CREDITO", false},
    {"Total Pix", "TotalPix", "VALOR_PIX", true},
    {"Total Ticket", "TotalTicket", "VALOR_TICKET", true},
    {"Total PicPay", "TotalPicPay", "VALOR_CHEQUE", true},
    {"Total Outros", "TotalOutros", "VALOR_OUTROS", true},
};

// The value columns of a branch: its own amount, 0 in the others; VALOR_OUTRAS repeats it for the kinds the
// printed line shows under "Outras" (PIX, ticket, PicPay, others).
QString ColunasValor(const char *coluna, const QString &valor) {
    // For VALOR_PIX with amount v the text gives v as VALOR_PIX and as VALOR_OUTRAS, and 0 in the
    // other columns; for VALOR_DEBITO, VALOR_OUTRAS is 0.
    QStringList s;
    bool outras = false;
    for (const TTotalVendas &t : kTotaisVendas) {
        const bool propria = qstrcmp(t.Coluna, coluna) == 0;
        outras = outras || (propria && t.Outras);
        // The cast gives the literal 0 and the real amount one type, so the branches of the union
        // match in type as well as in position.
        s << QStringLiteral("cast(%1 as double precision) as %2")
                 .arg(propria ? valor : QStringLiteral("0"), QLatin1String(t.Coluna));
    }
    s << QStringLiteral("cast(%1 as double precision) as VALOR_OUTRAS")
             .arg(outras ? valor : QStringLiteral("0"));
    return s.join(QStringLiteral(", "));
}

// A zelimo that counts among the sales of the session :id.
const QString kZelimoAtivo = SQLZelimoAtivoNaSessao(QStringLiteral("z"), QStringLiteral(":id"));

// A report's list of a period: the text opened on the connection with its :pDatai and :pDataf.
void AbrePeriodo(TSQLQuery &qry, const QString &sql, TSQLConnection &conexao, TDateTime dataIni,
                 TDateTime dataFim) {
    // Closed first because the connection and the text change next; the parameters come after the
    // text that declares them. A between on these two dates includes both.
    qry.Close();
    qry.SQLConnection = &conexao;
    qry.SQL().SetText(sql);
    qry.ParamByName(QStringLiteral("pDatai"))->SetAsDate(dataIni);
    qry.ParamByName(QStringLiteral("pDataf"))->SetAsDate(dataFim);
    qry.Open();
}

// A row of a grouped list flattened into rows: its kind (group head, line, group sum …) and its texts.
struct TLinhaAgrupada {
    int Tipo;
    QString A, B, C;
};

// The detail band over the flattened rows: each row answers TIPO, A, B and C.
TBandaRelatorio &AdicionaLinhasAgrupadas(TRelatorio &r, const QString &nome,
                                         const QList<TLinhaAgrupada> &linhas) {
    TBandaRelatorio &detalhe = r.AdicionaBanda(TTipoBanda::Detalhe, nome);
    detalhe.Fonte.Registros = int(linhas.size());
    // The rows are captured by value, so the band stays valid after the caller's list goes out of
    // scope. Registros sets how many rows the band has, which keeps linha inside the list.
    detalhe.Fonte.Valor = [linhas](int linha, const QString &campo) -> QVariant {
        const TLinhaAgrupada &l = linhas[linha];
        if (campo == QLatin1String("TIPO")) return l.Tipo;
        if (campo == QLatin1String("A")) return l.A;
        if (campo == QLatin1String("B")) return l.B;
        if (campo == QLatin1String("C")) return l.C;
        return {};
    };
    return detalhe;
}

// An item of that band shown on the rows of one kind only.
TItemRelatorio ItemDoTipo(int tipo, const QList<TColunaRelatorio> &colunas, const TFonteRelatorio &fonte) {
    TItemRelatorio i = TItemRelatorio::Linha(colunas, fonte);
    // Each item of the band is tried on each row, and this test lets through the one whose kind
    // equals TIPO, as long as no two items share a kind.
    i.Visivel = [tipo](const TContextoRelatorio &c) {
        return c.Valor(QStringLiteral("TIPO")).toInt() == tipo;
    };
    return i;
}

} // namespace

// The alias must be one registered with RegistraDataSet, and its query must have NOME, CAIXA and
// the column passed in data. In a query with many rows, the one it stands on supplies the heading.
// The format prints the day alone, so a time in the date column is not shown.
void AdicionaCabecalhoSessao(TRelatorio &r, const QString &titulo, const QString &alias, const char *data) {
    r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Titulo"))
        .Adiciona(TItemRelatorio::Memo(titulo, Fonte(9, true), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Data: ") + Campo(alias, data), Fonte(),
                                       TAlinhamento::Esquerda,
                                       TFormato::DataHora(QStringLiteral("dd/mm/yyyy"))))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Operador: ") + Campo(alias, "NOME"), Fonte()))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Caixa: ") + Campo(alias, "CAIXA"), Fonte()))
        .Adiciona(TItemRelatorio::Regua());
}

TItemRelatorio LinhaQuantidadeValor(const QString &rotulo, const QString &quantidade, const QString &valor) {
    return TItemRelatorio::Linha(
        {
            {30, rotulo, TAlinhamento::Esquerda, {}},
            {10, quantidade, TAlinhamento::Direita, {}},
            {0, valor, TAlinhamento::Direita, kMoeda},
        },
        Fonte());
}

// A receipt-roll page that grows with its content.
TPaginaRelatorio PaginaRolo() {
    TPaginaRelatorio p;
    p.LarguraMm = 72;
    p.Continua = true;
    p.MargemTopoMm = 5;
    p.MargemBaseMm = 5;
    p.MargemEsquerdaMm = 2;
    p.MargemDireitaMm = 2;
    return p;
}

// "Software Orvalis" and the maker's support telephone (an installation setting); the page number when asked.
void AdicionaRodape(TRelatorio &r, bool numeroPagina) {
    // [TelefoneSuporte] is no dataset field: the report's OnGetValue answers it, so a report with
    // this footer must set that to TelefoneSuporte or to a function that falls back to it.
    TBandaRelatorio &rodape = r.AdicionaBanda(TTipoBanda::Rodape, QStringLiteral("Rodape"));
    rodape.Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Software Orvalis - [TelefoneSuporte]"), FonteRodape(),
                                       TAlinhamento::Centro));
    if (numeroPagina)
        rodape.Adiciona(
            TItemRelatorio::Memo(QStringLiteral("Página [Page#]"), FonteRodape(), TAlinhamento::Direita));
}

QVariant TelefoneSuporte(const QString &nome) {
    // An invalid QVariant stands for a name not known here, which lets a report with variables of
    // its own test those first and hand the rest to this function.
    if (nome.compare(QLatin1String("TelefoneSuporte"), Qt::CaseInsensitive) == 0)
        return LeInstalacao(QString::fromLatin1(Instalacao::TELEFONE_SUPORTE));
    return {};
}

QString SQLListaCaixas() {
    // Sorts by the stored c.DATA_ABERTURA, not by the date of the same name in the select, so a
    // time in it would count; between equal values the highest id comes first. The left join keeps
    // sessions whose employee is not found.
    return QStringLiteral("select c.ID, cast(c.DATA_ABERTURA as date) as DATA_ABERTURA, f.NOME from CAIXA c\n"
                          "left join FUNCIONARIO f on f.ID = c.IDFUNC\n"
                          "order by c.DATA_ABERTURA, c.ID desc");
}

void AbreResumoCaixa(TSQLQuery &qryResumo, TSQLConnection &conexao, int idCaixa) {
    AbreRelFechamento(qryResumo, conexao, idCaixa);
}

// Leaves the report unrendered, because RelatorioMovimentoCaixa adds a band of its own to this
// template before Prepara. It is given the address of qryResumo, which has to stay open and alive
// until then.
TRelatorio ModeloResumoCaixaResumido(TSQLQuery &qryResumo) {
    TRelatorio r;
    r.Pagina = PaginaRolo();
    r.RegistraDataSet(kResumo, &qryResumo);
    r.OnGetValue = TelefoneSuporte;
    AdicionaCabecalhoSessao(r, QStringLiteral("Relatório Resumo Caixa - Resumido"), kResumo, "DATA_ABERTURA");

    TBandaRelatorio &linhas = r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Resumo"));
    for (const TLinhaResumo &l : kLinhasResumo)
        linhas.Adiciona(LinhaQuantidadeValor(QString::fromUtf8(l.Rotulo), Campo(kResumo, l.Quantidade),
                                             Campo(kResumo, l.Valor)));

    r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Caixa"))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Entrada Caixa:"), Campo(kResumo, "ENTRADA"),
                                              Fonte(), kMoeda))
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Retirada Caixa: "), Campo(kResumo, "RETIRADA"),
                                              Fonte(), kMoeda))
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Dinheiro Caixa: "),
                                              Campo(kResumo, "DINHEIRO_CAIXA"), Fonte(), kMoeda))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Total Venda:"), Campo(kResumo, "TOTAL_VENDA"),
                                              Fonte(9, true), kMoeda));
    AdicionaRodape(r, false);
    return r;
}

TDocumentoRenderizado RelatorioResumoCaixaResumido(TSQLConnection &conexao, int idCaixa) {
    TSQLQuery qryResumo;
    AbreResumoCaixa(qryResumo, conexao, idCaixa);
    if (qryResumo.Eof()) return {};
    return ModeloResumoCaixaResumido(qryResumo).Prepara();
}

// One branch lists cash, then one branch per row of kRamosCartao lists the other payments, so a
// zelimo paid in several ways takes several lines. The column names come from the first branch;
// the others have to match it by position.
QString SQLVendasCaixa() {
    // Cash: each movement of the session whose zelimo is active and took cash or handed change back; the line
    // carries the drawer's cash from it, what was paid in cash less every change handed back, whatever
    // payment it was given on (a ticket's change comes out of the drawer), as the summary's "Dinheiro" reads.
    const QString pagamentos = QStringLiteral("from ZELIMO_FORMAPAG fp where fp.IDZELIMO = z.ID");
    // A zelimo of 60 paid with cash 50 and debit 20, with change 10, gets a cash line of 40 and a
    // debit line of 20. One of 25 paid with a ticket of 30 and change 5 gets -5 in cash and 30 in
    // ticket. Either way the lines add up to the sale.
    const QString dinheiro =
        QStringLiteral("(select sum(%1) %2)").arg(SQLDinheiroGaveta(QStringLiteral("fp")), pagamentos);
    // The exists test keeps out zelimos with neither cash nor change, which would otherwise print
    // a cash line of 0.
    QStringList s{
        QStringLiteral("select c.DATA_ABERTURA as DATA_ABERTURA, c.IDFUNC, u.NOME, c.CAIXA,"),
        QStringLiteral("  z.ZELIMO_NUM as NUMERO_DOC, %1,").arg(ColunasValor("VALOR_DINHEIRO", dinheiro)),
        QStringLiteral(
            "  cast(coalesce((select sum(coalesce(fp.TROCO, 0)) %1), 0) as double precision) as TROCO")
            .arg(pagamentos),
        QStringLiteral("from CAIXA c"),
        QStringLiteral("join CAIXA_MOV m on m.ID_CAIXA = c.ID and m.DC = 'C'"),
        QStringLiteral("join ZELIMO z on z.ID = m.IDZELIMO"),
        QStringLiteral("left join FUNCIONARIO u on u.ID = c.IDFUNC"),
        QStringLiteral("where c.ID = :id and ") + kZelimoAtivo,
        QStringLiteral("  and exists (select 1 %1 and (fp.TIPO_DOCUMENTO = 0 or coalesce(fp.TROCO, 0) <> 0))")
            .arg(pagamentos),
    };
    // The other kinds: the payments of the session's active zelimos, with the zelimo's date, seller and
    // till, each at its face value (the vouchers' value for a ticket): the change is on the cash line.
    for (const TRamoVendas &ramo : kRamosCartao) {
        // It is union all because two equal payments of one zelimo, say 10 and 10 in debit, are
        // two lines, and a plain union would merge them. The "in" test likewise keeps a zelimo
        // with two movements from doubling its payments.
        s << QStringLiteral("union all")
          << QStringLiteral("select z.DATA_ZELIMO, z.ID_VENDEDOR, v.NOME, z.CAIXA,")
          << QStringLiteral("  z.ZELIMO_NUM, %1, cast(0 as double precision)")
                 .arg(ColunasValor(ramo.Coluna, QStringLiteral("coalesce(fp.VALOR, 0)")))
          << QStringLiteral("from ZELIMO z")
          << QStringLiteral("join ZELIMO_FORMAPAG fp on fp.IDZELIMO = z.ID")
          << QStringLiteral("left join FUNCIONARIO v on v.ID = z.ID_VENDEDOR")
          << QStringLiteral("where z.ID in (select cm.IDZELIMO from CAIXA_MOV cm where cm.ID_CAIXA = :id)")
          << QStringLiteral("  and ") + kZelimoAtivo + QStringLiteral(" and ") + ramo.Condicao;
    }
    // By position, since the branches name these columns differently: 1 is the opening or sale
    // date, 5 the zelimo number. The row that comes first also supplies the date, operator and
    // till of the heading.
    s << QStringLiteral("order by 1, 5");
    return s.join(QLatin1Char('\n'));
}

void AbreVendasCaixa(TSQLQuery &qryVendas, TSQLConnection &conexao, int idCaixa) {
    qryVendas.Close();
    qryVendas.SQLConnection = &conexao;
    qryVendas.SQL().SetText(SQLVendasCaixa());
    qryVendas.ParamByName(QStringLiteral("id"))->SetAsInteger(idCaixa);
    qryVendas.Open();
}

// Needs an open query that can go back to its first row, as it is read twice: here for the sums
// and again by the detail band.
TRelatorio ModeloResumoCaixaDetalhado(TSQLQuery &qryVendas) {
    // The sums, walked once before the layout; the list stays on its first row for the head.
    QHash<QString, double> totais;
    // Each variable starts at 0 so that OnGetValue finds it even when no row was read; otherwise
    // the name would fall through to TelefoneSuporte and stay unanswered.
    for (const TTotalVendas &t : kTotaisVendas)
        totais.insert(QLatin1String(t.Variavel), 0.0);
    double geral = 0;
    for (qryVendas.First(); !qryVendas.Eof(); qryVendas.Next())
        for (const TTotalVendas &t : kTotaisVendas) {
            const double valor = qryVendas.FieldByName(QLatin1String(t.Coluna))->AsFloat();
            totais[QLatin1String(t.Variavel)] += valor;
            // VALOR_OUTRAS is not in kTotaisVendas and so is not added: a PIX of 30 is repeated
            // there, and reading it too would count 60.
            geral += valor;
        }
    qryVendas.First();

    TRelatorio r;
    r.Pagina = PaginaRolo();
    r.RegistraDataSet(kVendas, &qryVendas);
    // Captures copies of the sums because the report is returned and rendered after these locals
    // are gone.
    r.OnGetValue = [totais, geral](const QString &nome) -> QVariant {
        if (nome == QLatin1String("TotalGeral")) return geral;
        if (const auto it = totais.constFind(nome); it != totais.constEnd()) return *it;
        return TelefoneSuporte(nome);
    };
    AdicionaCabecalhoSessao(r, QStringLiteral("Relatório Resumo Caixa Detalhado"), kVendas, "DATA_ABERTURA");

    // Head and rows share their widths through this helper, so they stay aligned. The head passes
    // an empty format since its cells are words; the rows pass kValor.
    const auto linha = [](const QString &venda, const QString &a, const QString &b, const QString &c,
                          const QString &d, const TFormato &formato) {
        return TItemRelatorio::Linha(
            {
                {16, venda, TAlinhamento::Esquerda, {}},
                {13, a, TAlinhamento::Direita, formato},
                {12, b, TAlinhamento::Direita, formato},
                {12, c, TAlinhamento::Direita, formato},
                {0, d, TAlinhamento::Direita, formato},
            },
            Fonte(7));
    };
    r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Colunas"))
        .Adiciona(linha(QStringLiteral("Venda"), QStringLiteral("Dinheiro"), QStringLiteral("Débito:"),
                        QStringLiteral("Crédito:"), QStringLiteral("Outras"), {}));
    TBandaRelatorio &detalhe = r.AdicionaBanda(TTipoBanda::Detalhe, QStringLiteral("Vendas"));
    detalhe.Fonte.DataSet = &qryVendas;
    detalhe.Adiciona(linha(QStringLiteral("[NUMERO_DOC]"), QStringLiteral("[VALOR_DINHEIRO]"),
                           QStringLiteral("[VALOR_DEBITO]"), QStringLiteral("[VALOR_CREDITO]"),
                           QStringLiteral("[VALOR_OUTRAS]"), kValor));

    TBandaRelatorio &soma = r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Totais"));
    soma.Adiciona(TItemRelatorio::Regua());
    for (const TTotalVendas &t : kTotaisVendas)
        soma.Adiciona(TItemRelatorio::RotuloValor(
            QString::fromUtf8(t.Rotulo), QLatin1Char('[') + QLatin1String(t.Variavel) + QLatin1Char(']'),
            Fonte(), kMoeda));
    soma.Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Total Geral"), QStringLiteral("[TotalGeral]"),
                                              Fonte(9, true), kMoeda));
    AdicionaRodape(r, true);
    return r;
}

TDocumentoRenderizado RelatorioResumoCaixaDetalhado(TSQLConnection &conexao, int idCaixa) {
    TSQLQuery qryVendas;
    AbreVendasCaixa(qryVendas, conexao, idCaixa);
    if (qryVendas.Eof()) return {};
    return ModeloResumoCaixaDetalhado(qryVendas).Prepara();
}

// The period is that of the session's opening, not of the withdrawal: with a session opened on the
// 9th and a withdrawal on the 10th, a period starting on the 10th leaves it out. The inner joins
// also drop withdrawals whose session has no matching employee.
QString SQLRelSangria() {
    return QStringLiteral("select x.data_abertura,x.data_fechamento,m.data_mov,\n"
                          "x.idfunc,f.nome,m.valor,m.motivo_sangria\n"
                          "from caixa x\n"
                          "inner join caixa_mov m on x.id = m.id_caixa\n"
                          "inner join funcionario f on x.idfunc = f.id\n"
                          "where x.data_abertura between :pDatai and :pDataf\n"
                          "and m.historico = 'SANGRIA DE CAIXA'");
}

void AbreRelSangria(TSQLQuery &qrySangria, TSQLConnection &conexao, TDateTime dataIni, TDateTime dataFim) {
    AbrePeriodo(qrySangria, SQLRelSangria(), conexao, dataIni, dataFim);
}

// The two dates only make the heading; the rows come from the query as it was opened, so both must
// be given the same period, as RelatorioSangrias does.
TRelatorio ModeloRelSangria(TSQLQuery &qrySangria, TDateTime dataIni, TDateTime dataFim) {
    TRelatorio r;
    r.Pagina.LarguraMm = 210;
    r.Pagina.AlturaMm = 297;
    r.Pagina.MargemTopoMm = 10;
    r.Pagina.MargemBaseMm = 10;
    r.Pagina.MargemEsquerdaMm = 10;
    r.Pagina.MargemDireitaMm = 10;
    const QString periodo = QStringLiteral("Período entre ") +
                            FormatDateTime(QStringLiteral("dd/mm/yyyy"), dataIni) + QStringLiteral(" à ") +
                            FormatDateTime(QStringLiteral("dd/mm/yyyy"), dataFim);
    r.OnGetValue = [periodo](const QString &nome) -> QVariant {
        if (nome.compare(QLatin1String("periodo"), Qt::CaseInsensitive) == 0) return periodo;
        return {};
    };
    const auto cabecalho = [](const QString &data, const QString &nome, const QString &valor,
                              const TFormato &fData, const TFormato &fValor, const TFonteRelatorio &fonte) {
        return TItemRelatorio::Linha(
            {
                {35, data, TAlinhamento::Esquerda, fData},
                {110, nome, TAlinhamento::Esquerda, {}},
                {0, valor, TAlinhamento::Direita, fValor},
            },
            fonte);
    };
    r.AdicionaBanda(TTipoBanda::Cabecalho, QStringLiteral("Cabecalho"))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Relatorio de sangrias"), Fonte(12, true),
                                       TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[periodo]"), Fonte(9), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Página [Page#]"), Fonte(8), TAlinhamento::Direita))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(cabecalho(QStringLiteral("Data Movto"), QStringLiteral("Operador"),
                            QStringLiteral("Valor Movto"), {}, {}, Fonte(9, true)))
        .Adiciona(TItemRelatorio::Regua());
    TBandaRelatorio &detalhe = r.AdicionaBanda(TTipoBanda::Detalhe, QStringLiteral("Sangrias"));
    detalhe.Fonte.DataSet = &qrySangria;
    detalhe
        .Adiciona(cabecalho(QStringLiteral("[DATA_MOV]"), QStringLiteral("[NOME]"), QStringLiteral("[VALOR]"),
                            TFormato::DataHora(QStringLiteral("dd/mm/yyyy")),
                            TFormato::Numero(QStringLiteral("###,##0.00")), Fonte(9)))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Motivo: [MOTIVO_SANGRIA]"), Fonte(9)));
    return r;
}

TDocumentoRenderizado RelatorioSangrias(TSQLConnection &conexao, TDateTime dataIni, TDateTime dataFim) {
    TSQLQuery qrySangria;
    AbreRelSangria(qrySangria, conexao, dataIni, dataFim);
    if (qrySangria.Eof()) return {};
    return ModeloRelSangria(qrySangria, dataIni, dataFim).Prepara();
}

// DATA_ENTREGA carries a time on zelimos copied from the server's pre-sales: the period is by its day, so
// the last day counts whole.
QString SQLVendasCliItens() {
    // Eleven characters hold any integer id, the sign included.
    return QStringLiteral("select cast(p.idcliente as varchar(11)) as idcliente,\n"
                          "i.idproduto,i.descricao,\n"
                          "sum(i.quantidade) as quantidade,\n"
                          "sum(i.valor_total) as valor_total\n"
                          "from zelimo p\n"
                          "left join zelimo_itens i on p.id = i.idzelimo\n"
                          "where cast(p.data_entrega as date) between :pDatai and :pDataf\n"
                          "group by 1,2,3");
}

// Sales with no customer name are captioned CONSUMIDOR FINAL, still apart for each idcliente. The
// id is not cast here, while the items query answers it as text.
QString SQLVendasCliClientes() {
    return QStringLiteral("select p.idcliente,coalesce(p.cliente,'CONSUMIDOR FINAL') as cliente,\n"
                          "sum(p.valor_total) as valor_total from zelimo p\n"
                          "where cast(p.data_entrega as date) between :pDatai and :pDataf\n"
                          "group by 1,2");
}

void AbreVendasCli(TSQLQuery &qry, const QString &sql, TSQLConnection &conexao, TDateTime dataIni,
                   TDateTime dataFim) {
    AbrePeriodo(qry, sql, conexao, dataIni, dataFim);
}

// Works on queries already open and neither opens nor closes them. valorTotal is printed as the
// caller wrote it and is not computed from the rows.
TDocumentoRenderizado RelatorioVendasCli(TSQLQuery &qryClientes, TSQLQuery &qryItens, TDateTime dataIni,
                                         TDateTime dataFim, const QString &valorTotal) {
    if (!qryClientes.Active() || qryClientes.RecordCount() == 0) return {};
    // The groups flattened into rows: a customer head, the column heads, its items, its sum.
    enum TTipoLinha { tlCliente, tlColunas, tlItem, tlTotal };
    QList<TLinhaAgrupada> linhas;
    const auto f = [](TDataSet &ds, const char *campo) { return ds.FieldByName(QLatin1String(campo)); };
    for (qryClientes.First(); !qryClientes.Eof(); qryClientes.Next()) {
        const QString id = f(qryClientes, "IDCLIENTE")->AsString();
        // The customer's amount comes from the zelimo totals, while the closing line is summed
        // from the items, so the two can differ.
        linhas.append({tlCliente,
                       f(qryClientes, "CLIENTE")->AsString(),
                       Format(QStringLiteral("%2.2m"), {f(qryClientes, "VALOR_TOTAL")->AsFloat()}),
                       {}});
        linhas.append({tlColunas, QStringLiteral("Produto"), QStringLiteral("Qtd"), QStringLiteral("Valor")});
        double soma = 0;
        // The item list is walked whole for each customer, so it needs no order, but the work
        // grows with both lists: 50 customers and 400 items take 20,000 steps.
        for (qryItens.First(); !qryItens.Eof(); qryItens.Next()) {
            // Compared as text because the items query casts the id to varchar, which adds no
            // padding, so an id of 7 matches "7".
            if (f(qryItens, "IDCLIENTE")->AsString() != id) continue;
            soma += f(qryItens, "VALOR_TOTAL")->AsFloat();
            linhas.append({tlItem, f(qryItens, "DESCRICAO")->AsString(),
                           FormatFloat(QStringLiteral("0.###"), f(qryItens, "QUANTIDADE")->AsFloat()),
                           Format(QStringLiteral("%2.2n"), {f(qryItens, "VALOR_TOTAL")->AsFloat()})});
        }
        linhas.append({tlTotal, QStringLiteral("Total"), {}, Format(QStringLiteral("%2.2n"), {soma})});
    }
    qryClientes.First();
    qryItens.First();

    TRelatorio r;
    r.Pagina = PaginaRolo();
    const QString periodo = QStringLiteral("Período de ") +
                            FormatDateTime(QStringLiteral("dd/mm/yyyy"), dataIni) + QStringLiteral(" à ") +
                            FormatDateTime(QStringLiteral("dd/mm/yyyy"), dataFim);
    r.OnGetValue = [periodo, valorTotal](const QString &nome) -> QVariant {
        if (nome.compare(QLatin1String("periodo"), Qt::CaseInsensitive) == 0) return periodo;
        if (nome.compare(QLatin1String("valortotal"), Qt::CaseInsensitive) == 0) return valorTotal;
        return TelefoneSuporte(nome);
    };
    r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Titulo"))
        .Adiciona(
            TItemRelatorio::Memo(QStringLiteral("Vendas por cliente"), Fonte(9, true), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[periodo]"), Fonte(), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Regua());
    TBandaRelatorio &detalhe = AdicionaLinhasAgrupadas(r, QStringLiteral("Clientes"), linhas);
    detalhe.Adiciona(ItemDoTipo(tlCliente,
                                {{45, QStringLiteral("[A]"), TAlinhamento::Esquerda, {}},
                                 {0, QStringLiteral("[B]"), TAlinhamento::Direita, {}}},
                                Fonte(8, true)));
    // Shared by heads, items and sums so the columns line up; the sum row leaves B empty and puts
    // its amount in C, under the item values.
    const QList<TColunaRelatorio> tres = {{40, QStringLiteral("[A]"), TAlinhamento::Esquerda, {}},
                                          {10, QStringLiteral("[B]"), TAlinhamento::Direita, {}},
                                          {0, QStringLiteral("[C]"), TAlinhamento::Direita, {}}};
    detalhe.Adiciona(ItemDoTipo(tlColunas, tres, Fonte(7, true)));
    detalhe.Adiciona(ItemDoTipo(tlItem, tres, Fonte(7)));
    detalhe.Adiciona(ItemDoTipo(tlTotal, tres, Fonte(7, true)));
    r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Total"))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Total geral"), QStringLiteral("[valortotal]"),
                                              Fonte(9, true)));
    // The band holds its own copy of the rows and the variables are captured texts, so rendering
    // no longer reads either query.
    return r.Prepara();
}

// ---- Session movement ------------------------------------------------------------------------------------

namespace {

// Which movements a movement list reads: one session's, or those of the sessions closed in the period.
QString EscopoMovimento(bool periodo) {
    // Callers must name CAIXA_MOV as m. The flag also decides the parameters, :pDatai and :pDataf
    // with it and :pIDCaixa without, so the text has to be opened by AbreMovimentoPeriodo or
    // AbreMovimentoCaixa to match. A session with no closing date is in no period, as a null never
    // passes between.
    return periodo ? QStringLiteral("m.id_caixa in (select x.id from caixa x\n"
                                    "  where cast(x.data_fechamento as date) between :pDatai and :pDataf)")
                   : QStringLiteral("m.id_caixa = :pIDCaixa");
}

// The payments (of alias fp) of the sales the movements book: zelimos that count among the sales of the
// movement's session.
QString PagamentosMovimento(bool periodo) {
    // The session compared is the movement's own m.id_caixa, not a parameter, so the rule also
    // works when a period covers many sessions. The text ends inside the where clause, for callers
    // to add their "and" conditions.
    return QStringLiteral("from caixa_mov m\n"
                          "join zelimo p on p.id = m.idzelimo\n"
                          "join zelimo_formapag fp on fp.idzelimo = p.id\n"
                          "where ") +
           EscopoMovimento(periodo) + QStringLiteral("\nand m.dc = 'C' and ") +
           SQLZelimoAtivoNaSessao(QStringLiteral("p"), QStringLiteral("m.id_caixa")) + QStringLiteral("\n");
}

} // namespace

// The where has to go between the join and the order by, so the text is put together in steps.
// Without a period, sessions with no closing date are listed too.
QString SQLListaCaixasMovimento(bool periodo) {
    QString sql = QStringLiteral("select c.id, cast(c.data_abertura as date) as dt_abertura,\n"
                                 "cast(c.hora_fechamento as time) as hr_fechamento, f.nome, c.fechado");
    if (periodo) sql += QStringLiteral(", c.idfunc");
    sql += QStringLiteral("\nfrom caixa c\nleft join funcionario f on f.id = c.idfunc\n");
    if (periodo) sql += QStringLiteral("where cast(c.data_fechamento as date) between :pdatai and :pdataf\n");
    return sql + QStringLiteral("order by c.data_abertura, c.id desc");
}

// Payments sharing type and document number become one line. A blank or null type turns into
// DEBITO and joins the typed debits. RelatorioMovimentoCaixa needs the order by type, since it
// starts a new group at each change of it. The parentheses around the "or" matter: without them
// the second condition alone would let in payments of other sessions.
QString SQLMovimentoCartoes(bool periodo) {
    // A card typed with card transactions off carries no type: it is listed under debit, as it is counted.
    return QStringLiteral(
               "select coalesce(nullif(trim(fp.tipo_tef), ''), 'DEBITO') as tipo_tef, fp.nsu_doc,\n"
               "sum(fp.valor) as valor\n") +
           PagamentosMovimento(periodo) +
           QStringLiteral("and (%1 or %2)\ngroup by 1, 2\norder by 1, 2")
               .arg(CondicaoGrupoPagamento(TGrupoPagamento::Credito),
                    CondicaoGrupoPagamento(TGrupoPagamento::Debito));
}

// A customer who paid 50 and got 10 back is listed with 40. Payments of every kind count, and
// zelimos with a null customer name are left out, so the sum can be below the session's sales.
QString SQLMovimentoClientes(bool periodo) {
    // What each customer paid: the change handed back is no payment.
    return QStringLiteral(
               "select '1' as indice, p.cliente, sum(fp.valor - coalesce(fp.troco, 0)) as valor\n") +
           PagamentosMovimento(periodo) +
           QStringLiteral("and p.cliente is not null\ngroup by 1, 2\norder by 2");
}

QString SQLMovimentoSangrias(bool periodo) {
    // Withdrawals tied to no zelimo, whether IDZELIMO is empty or 0.
    const QString onde =
        QStringLiteral("from caixa_mov m\nwhere ") + EscopoMovimento(periodo) +
        QStringLiteral("\nand m.historico in ('SANGRIA DE CAIXA') and coalesce(m.idzelimo, 0) = 0\n");
    // Over a period, withdrawals with one motive are merged: 50 and 30 become a row of 80, and
    // null motives join the empty ones. For one session each withdrawal keeps its own row, in the
    // order of its id.
    if (periodo)
        return QStringLiteral("select '1' as indice, coalesce(m.motivo_sangria, '') as motivo_sangria,\n"
                              "sum(m.valor) as valor\n") +
               onde + QStringLiteral("group by 1, 2\norder by 2");
    return QStringLiteral("select '1' as indice, m.motivo_sangria, m.valor\n") + onde +
           QStringLiteral("order by m.id");
}

void AbreMovimentoCaixa(TSQLQuery &qry, const QString &sql, TSQLConnection &conexao, int idCaixa) {
    qry.Close();
    qry.SQLConnection = &conexao;
    qry.SQL().SetText(sql);
    // Takes a text built with periodo false; one built with true has no :pIDCaixa.
    qry.ParamByName(QStringLiteral("pIDCaixa"))->SetAsInteger(idCaixa);
    qry.Open();
}

void AbreMovimentoPeriodo(TSQLQuery &qry, const QString &sql, TSQLConnection &conexao, TDateTime dataIni,
                          TDateTime dataFim) {
    AbrePeriodo(qry, sql, conexao, dataIni, dataFim);
}

// qryResumo must have the columns of SQLRelFechamento, and the three lists must be open too, with
// qryCartoes ordered by TIPO_TEF. With no summary row the result is an empty document, whatever
// the lists hold.
TDocumentoRenderizado RelatorioMovimentoCaixa(TSQLQuery &qryResumo, TSQLQuery &qryCartoes,
                                              TSQLQuery &qryClientes, TSQLQuery &qrySangrias) {
    if (!qryResumo.Active() || qryResumo.IsEmpty()) return {};
    qryResumo.First();
    // The three groups flattened into rows: a head, its lines, its sum.
    enum TTipoLinha { tlTitulo, tlLinha, tlTotal };
    QList<TLinhaAgrupada> linhas;
    const auto valor = [](double v) { return Format(QStringLiteral("%2.2n"), {v}); };
    const auto f = [](TDataSet &ds, const char *campo) { return ds.FieldByName(QLatin1String(campo)); };
    // One group per change of the key column (the lists come ordered by it); no key: one group.
    const auto grupos = [&](TSQLQuery &qry, const char *chave, const QString &titulo, const char *rotulo) {
        // Tells "no group yet" from a group with an empty key. Without a key column k is empty
        // from the first row and equals atual, so comparing alone would never write the title.
        bool aberto = false;
        QString atual;
        double soma = 0;
        for (qry.First(); !qry.Eof(); qry.Next()) {
            const QString k = chave ? f(qry, chave)->AsString() : QString();
            // Rows CREDITO 10, CREDITO 20 and DEBITO 5 give a CREDITO title, two lines and Total
            // 30, then a DEBITO title, one line and Total 5.
            if (!aberto || k != atual) {
                if (aberto) linhas.append({tlTotal, QStringLiteral("Total"), valor(soma), {}});
                linhas.append({tlTitulo, titulo + k, {}, {}});
                aberto = true;
                atual = k;
                soma = 0;
            }
            soma += f(qry, "VALOR")->AsFloat();
            linhas.append({tlLinha, f(qry, rotulo)->AsString(), valor(f(qry, "VALOR")->AsFloat()), {}});
        }
        // The last group has no following key to close it. An empty list leaves aberto false and
        // writes neither title nor total.
        if (aberto) linhas.append({tlTotal, QStringLiteral("Total"), valor(soma), {}});
        qry.First();
    };
    grupos(qryCartoes, "TIPO_TEF", QStringLiteral("Cartão "), "NSU_DOC");
    grupos(qryClientes, nullptr, QStringLiteral("Clientes"), "CLIENTE");
    grupos(qrySangrias, nullptr, QStringLiteral("Sangrias"), "MOTIVO_SANGRIA");

    // The groups go in as a further band of the summary template, so qryResumo is still read
    // during Prepara, while the three lists are not.
    TRelatorio r = ModeloResumoCaixaResumido(qryResumo);
    TBandaRelatorio &detalhe = AdicionaLinhasAgrupadas(r, QStringLiteral("Movimento"), linhas);
    const auto item = [](TTipoLinha tipo, const TFonteRelatorio &fonte) {
        TItemRelatorio i = ItemDoTipo(tipo,
                                      {{45, QStringLiteral("[A]"), TAlinhamento::Esquerda, {}},
                                       {0, QStringLiteral("[B]"), TAlinhamento::Direita, {}}},
                                      fonte);
        if (tipo == tlTitulo) i.EspacoAntesMm = 2;
        return i;
    };
    detalhe.Adiciona(item(tlTitulo, Fonte(8, true)));
    detalhe.Adiciona(item(tlLinha, Fonte(7)));
    detalhe.Adiciona(item(tlTotal, Fonte(7, true)));
    return r.Prepara();
}
