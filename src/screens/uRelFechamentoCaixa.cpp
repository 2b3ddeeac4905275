/*
 * Builds and delivers the closing summary of one cash session. SQLRelFechamento joins two one-row
 * subqueries, payments and drawer movements, to the session's row, so every figure comes from a
 * single query. AbreRelFechamento runs it, ModeloRelFechamento lays its columns out as bracketed
 * field names, and RelatorioFechamentoCaixa renders the result for the printer or a PDF. One table
 * of payment groups drives the SQL columns, the sales total and the printed lines. The query has
 * to stay open until the template is rendered, because the fields are read from it then.
 */
#include "uRelFechamentoCaixa.h"

#include "Forms.h"
#include "ImpressaoDocumento.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uLibrary.h"
#include "uLibraryCaixa.h"
#include "uRelatoriosCaixa.h"

namespace {

const QString kAlias = QStringLiteral("qryRelFechamento");

// Payment groups of the report: caption, columns of qryRelFechamento, and the group by kind.
struct TGrupoLinha {
    // UTF-8 text, read with fromUtf8 because captions such as "Crédito:" are not plain ASCII.
    const char *Rotulo;
    const char *Coluna; // QTD_x and VALOR_x
    TGrupoPagamento Grupo;
};

// A row added here gains its SQL columns, a term in TOTAL_VENDA and a printed line, in this order.
// The list kLinhasResumo of uRelatoriosCaixa.cpp is separate: without a row there too, the amount
// would enter that report's total with no line to explain it.
const TGrupoLinha kGrupos[] = {
    {"Dinheiro:", "DINHEIRO", TGrupoPagamento::Dinheiro}, {"Crédito:", "CREDITO", TGrupoPagamento::Credito},
    {"Débito:", "DEBITO", TGrupoPagamento::Debito},       {"PIX:", "PIX", TGrupoPagamento::Pix},
    {"Ticket:", "TICKET", TGrupoPagamento::Ticket},       {"PicPay:", "PICPAY", TGrupoPagamento::PicPay},
    {"Outros:", "OUTROS", TGrupoPagamento::Outros},
};

// A zelimo of the session's movements that counts among its sales, or one cancelled in it.
const QString kAtiva = SQLZelimoAtivoNaSessao(QStringLiteral("z"), QStringLiteral(":id"));
const QString kCancelada = SQLZelimoCanceladoNaSessao(QStringLiteral("z"), QStringLiteral(":id"));

// Both texts go in through one arg call, so a percent sign inside the condition is not taken for a
// placeholder. Over no rows at all SQL's sum is null, not 0, which is why the outer select wraps
// the results in Zero.
QString Soma(const QString &condicao, const QString &valor) {
    return QStringLiteral("sum(case when %1 then %2 else 0 end)").arg(condicao, valor);
}

// The payments of the session's zelimos in one row (a derived table without grouping always answers one).
QStringList SQLPagamentos() {
    // The join gives one row per payment, so QTD_x counts payments: a zelimo paid with two debit
    // cards adds 2. Choosing zelimos with "in" rather than joining CAIXA_MOV keeps one with two
    // movements from being summed twice.
    QStringList s{QStringLiteral("  (select")};
    for (const TGrupoLinha &g : kGrupos) {
        const QString cond = kAtiva + QStringLiteral(" and ") + CondicaoGrupoPagamento(g.Grupo);
        s << QStringLiteral("     %1 as QTD_%2,")
                 .arg(Soma(cond, QStringLiteral("1")), QLatin1String(g.Coluna));
        s << QStringLiteral("     %1 as VALOR_%2,")
                 .arg(Soma(cond, QStringLiteral("coalesce(fp.VALOR, 0)")), QLatin1String(g.Coluna));
    }
    s << QStringLiteral("     %1 as QTD_CANCELADOS,").arg(Soma(kCancelada, "1"))
      << QStringLiteral("     %1 as VALOR_CANCELADOS,")
             .arg(Soma(kCancelada, QStringLiteral("coalesce(fp.VALOR, 0)")))
      << QStringLiteral("     %1 as TROCO").arg(Soma(kAtiva, QStringLiteral("coalesce(fp.TROCO, 0)")))
      << QStringLiteral("   from ZELIMO z")
      << QStringLiteral("   join ZELIMO_FORMAPAG fp on fp.IDZELIMO = z.ID")
      << QStringLiteral("   where z.ID in (select cm.IDZELIMO from CAIXA_MOV cm")
      << QStringLiteral("                  where cm.ID_CAIXA = :id and cm.IDZELIMO > 0)) p");
    return s;
}

// The drawer's own movements: supplies, withdrawals (the closing one too), services, and the refunds of
// other sessions' sales cancelled in this one.
QStringList SQLMovimentos() {
    // SERVICOS is also part of ENTRADA, which takes every credit of this list; the service line is
    // a breakdown, not a further amount to add.
    return {
        QStringLiteral("  (select"),
        QStringLiteral("     %1 as SERVICOS,").arg(Soma("mv.DC = 'C' and mv.ORIGEM = 'SERVICO'", "mv.VALOR")),
        QStringLiteral("     %1 as QTD_SERVICOS,").arg(Soma("mv.DC = 'C' and mv.ORIGEM = 'SERVICO'", "1")),
        QStringLiteral("     %1 as ENTRADA,").arg(Soma("mv.DC = 'C'", "mv.VALOR")),
        QStringLiteral("     %1 as RETIRADA").arg(Soma("mv.DC = 'D'", "mv.VALOR")),
        QStringLiteral("   from CAIXA_MOV mv"),
        QStringLiteral("   where mv.ID_CAIXA = :id and %1) m").arg(SQLMovimentoAvulso(QStringLiteral("mv"))),
    };
}

QString Zero(const QString &coluna) {
    return QStringLiteral("coalesce(%1, 0)").arg(coluna);
}

// All groups at face value less the change: cash 50, debit 30 and change 10 give 70. Services and
// cancelled payments stay out.
QString SomaTotalVenda() {
    QStringList partes;
    for (const TGrupoLinha &g : kGrupos)
        partes << Zero(QStringLiteral("p.VALOR_") + QLatin1String(g.Coluna));
    return partes.join(QStringLiteral(" + ")) + QStringLiteral(" - ") + Zero(QStringLiteral("p.TROCO"));
}

TFonteRelatorio Fonte(double tamanho = 8, bool negrito = false) {
    TFonteRelatorio f;
    f.Tamanho = tamanho;
    f.Negrito = negrito;
    return f;
}

QString Campo(const char *nome) {
    return QStringLiteral("[%1.%2]").arg(kAlias, QLatin1String(nome));
}

const TFormato kMoeda = TFormato::Numero(QStringLiteral("%2.2m"));

// A payment line: caption, count and amount.
TItemRelatorio LinhaPagamento(const QString &rotulo, const QString &coluna) {
    return LinhaQuantidadeValor(rotulo, QStringLiteral("[%1.QTD_%2]").arg(kAlias, coluna),
                                QStringLiteral("[%1.VALOR_%2]").arg(kAlias, coluna));
}

} // namespace

QString SQLRelFechamento() {
    QStringList s{QStringLiteral("select c.DATA_ABERTURA, c.IDFUNC, f.NOME, c.CAIXA,")};
    for (const TGrupoLinha &g : kGrupos) {
        const QString col = QLatin1String(g.Coluna);
        // Cash is written apart below because its printed value is net of change; the loop would
        // select VALOR_DINHEIRO a second time.
        if (col == QLatin1String("DINHEIRO")) continue;
        s << QStringLiteral("  %1 as QTD_%2, %3 as VALOR_%2,")
                 .arg(Zero(QStringLiteral("p.QTD_") + col), col, Zero(QStringLiteral("p.VALOR_") + col));
    }
    // DINHEIRO_CAIXA is the drawer's cash: cash 200, change 20, withdrawals 150 and entries 50
    // give 200 - 20 - (150 - 50) = 80. Without Zero, one null part, as in a session with no sales,
    // would turn the whole result null.
    s << QStringLiteral("  %1 as QTD_DINHEIRO,").arg(Zero(QStringLiteral("p.QTD_DINHEIRO")))
      << QStringLiteral("  %1 - %2 as VALOR_DINHEIRO,").arg(Zero("p.VALOR_DINHEIRO"), Zero("p.TROCO"))
      << QStringLiteral("  %1 as QTD_CANCELADOS, %2 as VALOR_CANCELADOS,")
             .arg(Zero("p.QTD_CANCELADOS"), Zero("p.VALOR_CANCELADOS"))
      << QStringLiteral("  %1 as TROCO,").arg(Zero("p.TROCO"))
      << QStringLiteral("  %1 as SERVICOS, %2 as QTD_SERVICOS,")
             .arg(Zero("m.SERVICOS"), Zero("m.QTD_SERVICOS"))
      << QStringLiteral("  %1 as ENTRADA, %2 as RETIRADA,").arg(Zero("m.ENTRADA"), Zero("m.RETIRADA"))
      << QStringLiteral("  %1 - %2 - (%3 - %4) as DINHEIRO_CAIXA,")
             .arg(Zero("p.VALOR_DINHEIRO"), Zero("p.TROCO"), Zero("m.RETIRADA"), Zero("m.ENTRADA"))
      << QStringLiteral("  %1 as TOTAL_VENDA").arg(SomaTotalVenda()) << QStringLiteral("from CAIXA c")
      << QStringLiteral("left join FUNCIONARIO f on f.ID = c.IDFUNC") << QStringLiteral("cross join")
      << SQLPagamentos() << QStringLiteral("cross join") << SQLMovimentos()
      << QStringLiteral("where c.ID = :id");
    return s.join(QLatin1Char('\n'));
}

void AbreRelFechamento(TSQLQuery &qryRelFechamento, TSQLConnection &conexao, int idCaixa) {
    qryRelFechamento.Close();
    qryRelFechamento.SQLConnection = &conexao;
    // The parameter belongs to this text, so it is set afterwards; the one id serves the payments,
    // the movements and the session row alike.
    qryRelFechamento.SQL().SetText(SQLRelFechamento());
    qryRelFechamento.ParamByName(QStringLiteral("id"))->SetAsInteger(idCaixa);
    qryRelFechamento.Open();
}

TRelatorio ModeloRelFechamento(TSQLQuery &qryRelFechamento) {
    TRelatorio r;
    r.Pagina.LarguraMm = 72;
    r.Pagina.AlturaMm = 210;
    r.Pagina.MargemTopoMm = 5;
    r.Pagina.MargemEsquerdaMm = 2;
    r.Pagina.MargemDireitaMm = 2;
    r.RegistraDataSet(kAlias, &qryRelFechamento);
    r.OnGetValue = TelefoneSuporte;
    AdicionaCabecalhoSessao(r, QStringLiteral("Relatório Resumo Caixa - Resumido"), kAlias, "DATA_ABERTURA");

    TBandaRelatorio &pagamentos = r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Pagamentos"));
    for (const TGrupoLinha &g : kGrupos)
        pagamentos.Adiciona(LinhaPagamento(QString::fromUtf8(g.Rotulo), QLatin1String(g.Coluna)));
    pagamentos.Adiciona(
        LinhaQuantidadeValor(QStringLiteral("Serviços:"), Campo("QTD_SERVICOS"), Campo("SERVICOS")));
    // CANCELADOS is no payment group, but its columns follow the same QTD_ and VALOR_ pattern; its
    // amount is not part of TOTAL_VENDA.
    pagamentos.Adiciona(LinhaPagamento(QStringLiteral("Canceladas:"), QStringLiteral("CANCELADOS")));

    r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Caixa"))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(
            TItemRelatorio::RotuloValor(QStringLiteral("Entrada Caixa:"), Campo("ENTRADA"), Fonte(), kMoeda))
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Retirada Caixa:"), Campo("RETIRADA"), Fonte(),
                                              kMoeda))
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Dinheiro Caixa: "), Campo("DINHEIRO_CAIXA"),
                                              Fonte(), kMoeda))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Total Venda:"), Campo("TOTAL_VENDA"),
                                              Fonte(9, true), kMoeda));
    AdicionaRodape(r, false);
    return r;
}

TDocumentoRenderizado RelatorioFechamentoCaixa(TSQLConnection &conexao, int idCaixa) {
    TSQLQuery qryRelFechamento;
    AbreRelFechamento(qryRelFechamento, conexao, idCaixa);
    // Both subqueries give a row even for an unknown session, so an empty result means the id is
    // not in CAIXA.
    if (qryRelFechamento.Eof()) throw Exception(QStringLiteral("Caixa não encontrado: ") + IntToStr(idCaixa));
    const TDocumentoRenderizado documento = ModeloRelFechamento(qryRelFechamento).Prepara();
    qryRelFechamento.Close();
    return documento;
}

void ImprimeRelatorioFechamento(int idCaixa) {
    try {
        Application->ProcessMessages();
        // Tested after ProcessMessages, so a change made by an event handled there is seen.
        // Without a connection or data module nothing is printed and no error is shown.
        if (!gConexaoPrincipal || !DmVarnel) return;
        ImprimeDocumento(RelatorioFechamentoCaixa(*gConexaoPrincipal, idCaixa), DmVarnel->sImpressoraPadrao);
    } catch (...) {
        // The session is already closed and saved; a report that cannot print must not stop the closing.
    }
}

void GeraPDFRelatorioFechamento(TSQLConnection &conexao, int idCaixa, const QString &arquivo) {
    // The report is rendered before ExportaPDF starts, so an unknown session raises without the
    // file being written.
    ExportaPDF(RelatorioFechamentoCaixa(conexao, idCaixa), arquivo);
}
