// The save routine, generator ids and the ad-hoc queries on the main connection.
#include "uLibrary.h"
#include "uLibraryCaixa.h"
#include "uLibraryLancamento.h"

#include "DBClient.h"
#include "Dialogs.h"
#include "Forms.h"
#include "SqlExpr.h"

#include <functional>
#include <memory>
#include <optional>
#include <QRandomGenerator>
#include <QRegularExpression>

// Gives the program its database work: transactions, saving datasets, generator numbers and small
// queries on stock, zelimos, cash and fuel. Consulta builds a query on a connection that must
// already be set, the caller fills in the parameters, and Primeiro opens it and hands back the
// first field. Saves run under a TTransacao guard, which rolls back unless Confirma was reached,
// and ExecutaLancamento repeats a whole booking after a lock conflict. The connection pointers
// start null and must be assigned before the first call. The cash totals come back in two shared
// globals instead of a return value.
TSQLConnection *gConexaoPrincipal = nullptr;
TSQLConnection *gConexaoRetaguarda = nullptr;
TSQLConnection *gConexaoSequencia = nullptr;
TSQLConnection *gConexaoSequenciaSVR = nullptr;
TSQLConnection *gConexaoServidor = nullptr;
TTransactionDesc gTransacaoDBX;
// The company that the stock, closing and COO queries filter by; changing it redirects those
// reads, and the stock update, at once.
int gIDEmpresa = 1;
QString gIPServidor;
QString gURLSuporte;
int gModoNFCe = 0;
int gPausaTEF = 0;
// Both totals hold the result of the latest TotaisCaixaDia or TotaisSessaoCaixa call, so a caller
// that needs two sets of figures must copy the first before asking for the second.
Currency gTotalEntradasCaixa;
Currency gTotalSaidasCaixa;
TDadosECF gDadosECF;

namespace {

// Turns a null connection into a database error, so callers can use the result without a test of
// their own.
TSQLConnection *Conexao(TSQLConnection *conexao) {
    if (!conexao) throw EDatabaseError(QStringLiteral("Conexão com o banco de dados não configurada"));
    return conexao;
}

// A query of its own on the connection, with the statement's lines.
std::unique_ptr<TSQLQuery> Consulta(TSQLConnection *conexao, std::initializer_list<const char *> linhas) {
    // Each fragment becomes a line of its own in the SQL text, and the line break separates the
    // words, so fragments need no trailing space.
    auto q = std::make_unique<TSQLQuery>();
    q->SQLConnection = Conexao(conexao);
    for (const char *linha : linhas)
        q->SQL().Add(QString::fromUtf8(linha));
    return q;
}

// Generator and table names are pasted into the statement text, so only plain identifiers are taken.
const QString &Identificador(const QString &nome) {
    // The first character must be a letter, so an empty name or "1A" is refused, as is "A B" for
    // its space, while "ZELIMO_ITENS" passes.
    static const QRegularExpression cIdentificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!cIdentificador.match(nome).hasMatch())
        throw EDatabaseError(QStringLiteral("Nome inválido para o banco de dados: ") + nome);
    return nome;
}

// The first column of the first row of an opened query, or null when there is no row.
TField *Primeiro(TSQLQuery &q) {
    // Parameters must be set before this point. The field returned belongs to the query, so it may
    // be used only while q lives. A non-null pointer says that a row exists, not that its value is
    // non-null; SituacaoBaixaZelimo relies on that difference.
    q.Open();
    return q.IsEmpty() ? nullptr : q.Fields(0);
}

} // namespace

// Leaves the descriptor of the new transaction in gTransacaoDBX, where code that ends the
// transaction by hand finds it. The next call overwrites it.
void IniciaTransacao() {
    // Below 65635, as the system has always asked the generator for.
    gTransacaoDBX.TransactionID = int(QRandomGenerator::global()->bounded(65635));
    gTransacaoDBX.IsolationLevel = xilREADCOMMITTED;
    Conexao(gConexaoPrincipal)->StartTransaction(gTransacaoDBX);
}

TTransacao::TTransacao() : FConexao(Conexao(gConexaoPrincipal)) {
    IniciaTransacao();
    // The guard keeps its own copy, because a later IniciaTransacao replaces the global while this
    // transaction may still be open.
    FDesc = gTransacaoDBX;
    // Read after the start, so the level counts this transaction itself; Desfaz uses it to know
    // how far down to roll back.
    FNivel = FConexao->TransactionDepth();
    FAberta = true;
}

TTransacao::TTransacao(TSQLConnection *conexao, const TTransactionDesc &desc)
    : FConexao(Conexao(conexao)), FDesc(desc) {
    FConexao->StartTransaction(FDesc);
    FNivel = FConexao->TransactionDepth();
    // Set last: if the start throws, the object was never built, its destructor does not run, and
    // nothing is rolled back that was not begun.
    FAberta = true;
}

// Leaving the scope without Confirma rolls back, which is how an exception or an early return
// undoes the work. After Confirma or Desfaz this does nothing, as FAberta is already false.
TTransacao::~TTransacao() {
    try {
        Desfaz();
    } catch (...) {
        // The failure that brought us here is the one the caller sees.
    }
}

void TTransacao::Confirma() {
    if (!FAberta) return;
    FAberta = false;
    FConexao->Commit(FDesc);
}

void TTransacao::Desfaz() {
    if (!FAberta) return;
    FAberta = false;
    // Transactions begun inside this one and left open are undone too. With FNivel 1 and a depth
    // of 2, the loop rolls back the inner level, then this one, and stops at depth 0; levels below
    // FNivel belong to outer callers and stay open.
    while (FConexao->TransactionDepth() >= FNivel && FConexao->InTransaction())
        FConexao->Rollback(FDesc);
}

namespace {

// Posts and applies a dataset's changes in a transaction of its own, or, with junta, as a step of the
// caller's transaction when one is open. A failure shows its message and answers false (its own transaction
// rolled back before the message shows).
bool GravaDataset(TClientDataSet *dataset, bool junta) {
    try {
        TSQLConnection *conexao = Conexao(gConexaoPrincipal);
        // Nothing to post or apply: no transaction to begin and commit (a commit is a forced write).
        if (!dataset || !dataset->Active() || (!dataset->IsEditing() && dataset->ChangeCount() == 0))
            return true;
        // Declared inside the try block, so unwinding destroys it, and with it the open
        // transaction, before the catch block runs. No row stays locked while the message waits
        // for the user.
        std::optional<TTransacao> transacao;
        // Left empty when the step joins the caller's transaction; the commit below is then
        // skipped and stays with the caller.
        if (!junta || !conexao->InTransaction()) transacao.emplace();
        // Post comes before the count, since a record still being edited enters the change log
        // only when posted. The zero given to ApplyUpdates means that no failed record is
        // tolerated.
        if (dataset->IsEditing()) dataset->Post();
        if (dataset->ChangeCount() > 0) dataset->ApplyUpdates(0);
        if (transacao) transacao->Confirma();
        return true;
    } catch (const Exception &erro) {
        ShowMessage(erro.Message());
        return false;
    }
}

} // namespace

// Begins its own transaction even when one is already open on the main connection, so its commit
// does not wait for the caller's.
bool GravaTransacao(TClientDataSet *dataset) {
    return GravaDataset(dataset, false);
}

// On false the caller's transaction is still open with the earlier steps in it; the caller has to
// test the answer and roll back.
bool GravaNaTransacao(TClientDataSet *dataset) {
    return GravaDataset(dataset, true);
}

// Posts the record into the dataset's memory only. Nothing reaches the database until one of the
// save routines applies the changes.
bool PostaPendente(TClientDataSet *dataset) {
    try {
        if (dataset && dataset->Active() && dataset->IsEditing()) dataset->Post();
        return true;
    } catch (const Exception &erro) {
        ShowMessage(erro.Message());
        return false;
    }
}

const char *const cLancamentoConcorrente =
    "Outro caixa está gravando os mesmos registros neste momento. Tente novamente.";

// Runs passos as one unit. Since passos may run several times, it must read what it needs from the
// database on each run and must not build on values left in memory by a failed try; the attempt
// number, from 1, lets it tell a repeat.
void ExecutaLancamento(const std::function<void(int tentativa)> &passos) {
    TSQLConnection *conexao = Conexao(gConexaoPrincipal);
    // Inside an open transaction the steps join it and run once. A lock conflict then travels out
    // to whoever opened the transaction, because only a rollback of the whole makes a new try
    // meaningful.
    if (conexao->InTransaction()) {
        passos(1);
        return;
    }
    for (int tentativa = 1;; ++tentativa) {
        try {
            TTransacao transacao;
            passos(tentativa);
            transacao.Confirma();
            return;
        } catch (const EConflitoBloqueio &) {
            // Undone by the guard: the other till's booking went through, so this one, run again from the
            // database, sees what it wrote. A pause of a few milliseconds, longer each time and never the
            // same for two tills, keeps two losers from meeting again at once.
            if (tentativa >= cTentativasLancamento)
                throw Exception(QString::fromUtf8(cLancamentoConcorrente));
            // The upper bound of the random part is exclusive: the first pause takes 5 to 14 ms,
            // the second 10 to 29, the third 15 to 44.
            Sleep(unsigned(5 * tentativa + QRandomGenerator::global()->bounded(10 * tentativa)));
        }
    }
}

// The save to use within ExecutaLancamento. Inside a transaction it lets errors out, where
// GravaNaTransacao would show a message and answer false, so a lock conflict reaches the retry
// loop and other failures undo the booking. Outside one it behaves as GravaTransacao.
bool GravaNoLancamento(TClientDataSet *dataset) {
    if (!Conexao(gConexaoPrincipal)->InTransaction()) return GravaTransacao(dataset);
    if (!dataset || !dataset->Active()) return true;
    try {
        if (dataset->IsEditing()) dataset->Post();
    } catch (const EAbort &) {
        // A validation that refused the post has told why; the booking answers with the abort text.
        throw Exception(EAbort::Text());
    }
    if (dataset->ChangeCount() > 0) dataset->ApplyUpdates(0);
    return true;
}

// Takes the next number of the generator named after the table plus "_ID": "ZELIMO" asks
// ZELIMO_ID. Generators stand outside transactions, so a number taken is not given back by a
// rollback and gaps in the ids are normal. RDB$DATABASE serves because it holds a single row.
int RetornaProximoID(const QString &nome) {
    TSQLQuery q;
    q.SQLConnection = Conexao(gConexaoPrincipal);
    q.SetParamCheck(false);
    q.SQL().Add(QStringLiteral("SELECT GEN_ID(") + Identificador(nome) +
                QStringLiteral("_ID,1) FROM RDB$DATABASE"));
    const TField *f = Primeiro(q);
    return f ? f->AsInteger() : 0;
}

// Computes the number from the rows and advances no generator: with 41 as the highest id it
// answers 42, and does so again until a row is added.
int RetornaMaxID(const QString &tabela) {
    TSQLQuery q;
    q.SQLConnection = Conexao(gConexaoPrincipal);
    q.SetParamCheck(false);
    q.SQL().Add(QStringLiteral("select max(id)+1 from ") + Identificador(tabela));
    const TField *f = Primeiro(q);
    return f ? f->AsInteger() : 0;
}

// Adds the same "_ID" suffix as RetornaProximoID, so both take the bare name. A statement of this
// kind accepts no parameters, hence the check by Identificador.
void ReiniciaSequencia(const QString &nome) {
    Conexao(gConexaoPrincipal)
        ->ExecuteDirect(QStringLiteral("ALTER SEQUENCE ") + Identificador(nome) +
                        QStringLiteral("_ID RESTART WITH 0"));
}

// Only items marked exactly 'N' are summed; a null CANCELADO does not pass the comparison and is
// left out.
double TotalZelimo(int idZelimo) {
    auto q = Consulta(gConexaoPrincipal, {"select sum(i.VALOR_TOTAL) as TotalZelimo", "from ZELIMO_ITENS i",
                                          "where i.IDZELIMO = :pID", "and i.CANCELADO = 'N'"});
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(idZelimo);
    const TField *f = Primeiro(*q);
    return f ? f->AsFloat() : 0;
}

// A zelimo counts as settled when it carries a session id or, failing that, when a cash movement
// is tied to it. Both are tested, so a row with a null ID_CAIXA can still answer Baixado.
TSituacaoBaixa SituacaoBaixaZelimo(int idZelimo, bool trava) {
    auto sessao = Consulta(gConexaoPrincipal, {"select z.ID_CAIXA from ZELIMO z where z.ID = :pID"});
    // The row lock lasts until the transaction ends, so ask for it inside the transaction that
    // books the sale; otherwise another till could settle the zelimo between this check and the
    // booking.
    if (trava) sessao->SQL().Add(QStringLiteral("with lock"));
    sessao->ParamByName(QStringLiteral("pID"))->SetAsInteger(idZelimo);
    const TField *caixa = Primeiro(*sessao);
    if (!caixa) return TSituacaoBaixa::Ausente;
    if (!caixa->IsNull()) return TSituacaoBaixa::Baixado;
    auto venda = Consulta(gConexaoPrincipal, {"select first 1 m.ID from CAIXA_MOV m where m.IDZELIMO = :pID"});
    venda->ParamByName(QStringLiteral("pID"))->SetAsInteger(idZelimo);
    return Primeiro(*venda) ? TSituacaoBaixa::Baixado : TSituacaoBaixa::Aberto;
}

// Replaces the stored quantity and adds nothing to it: 5 over a stock of 12 leaves 5. A product
// without a row for the current company gets none, as this is an update only.
bool AtualizaEstoque(int idProduto, double quantidade) {
    auto q = Consulta(gConexaoPrincipal,
                      {"update estoque set", "estoque.quantidade = :pQuant",
                       "where estoque.idproduto = :pIDProd", "and estoque.idempresa = :pIDempresa"});
    q->ParamByName(QStringLiteral("pQuant"))->SetAsFloat(quantidade);
    q->ParamByName(QStringLiteral("pIDProd"))->SetAsInteger(idProduto);
    q->ParamByName(QStringLiteral("pIDempresa"))->SetAsInteger(gIDEmpresa);
    q->ExecSQL();
    return true;
}

double RetornaEstoque(int idProduto) {
    auto q = Consulta(gConexaoPrincipal, {"select e.QUANTIDADE from ESTOQUE e",
                                          "where e.IDPRODUTO = :pIDProd", "and e.IDEMPRESA = :pIDempresa"});
    q->ParamByName(QStringLiteral("pIDProd"))->SetAsInteger(idProduto);
    q->ParamByName(QStringLiteral("pIDempresa"))->SetAsInteger(gIDEmpresa);
    const TField *f = Primeiro(*q);
    return f ? f->AsFloat() : 0;
}

int RetornaTipoProduto(int idProduto) {
    auto q = Consulta(gConexaoPrincipal, {"select p.TIPOPROD from PRODUTOS p where p.ID = :pID"});
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(idProduto);
    const TField *f = Primeiro(*q);
    return f ? f->AsInteger() : 0;
}

// The cast gives the parameter a width of its own; without it the parameter takes the column's,
// and a longer typed text raises an error instead of simply not being found.
bool ExisteNumeroZelimo(const QString &numero) {
    auto q = Consulta(gConexaoPrincipal,
                      {"select count(*) from ZELIMO z where z.ZELIMO_NUM = cast(:pNum as varchar(255))"});
    q->ParamByName(QStringLiteral("pNum"))->SetAsString(numero);
    const TField *f = Primeiro(*q);
    return f && f->AsInteger() > 0;
}

// Reads the figure held on the product, not the per-company ESTOQUE row that RetornaEstoque reads.
// An exact match suffices, and an unknown product answers false.
bool EstoqueSuficiente(int idProduto, double quantidade) {
    auto q = Consulta(gConexaoPrincipal, {"select p.ESTOQUE from PRODUTOS p where p.ID = :pID"});
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(idProduto);
    const TField *f = Primeiro(*q);
    return f && f->AsFloat() >= quantidade;
}

// Month and year are compared as text, so the month needs its leading zero: March is "03", and "3"
// would not match.
bool ExisteFechamentoEstoque(TDateTime data) {
    auto q = Consulta(gConexaoPrincipal, {"select count(*) from FECHAMENTO_EST f", "where f.MES = :pMes",
                                          "and f.ANO = :pAno", "and f.IDEMPRESA = :pIDEmpresa"});
    q->ParamByName(QStringLiteral("pMes"))
        ->SetAsString(QStringLiteral("%1").arg(MonthOf(data), 2, 10, QLatin1Char('0')));
    q->ParamByName(QStringLiteral("pAno"))->SetAsString(QString::number(YearOf(data)));
    q->ParamByName(QStringLiteral("pIDEmpresa"))->SetAsString(QString::number(gIDEmpresa));
    const TField *f = Primeiro(*q);
    return f && f->AsInteger() > 0;
}

QString RetornaDescricaoProduto(int idProduto) {
    auto q = Consulta(gConexaoPrincipal, {"select p.DESCRICAO from PRODUTOS p where p.ID = :pID"});
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(idProduto);
    const TField *f = Primeiro(*q);
    return f ? f->AsString() : QString();
}

int QuantidadePagamentosVinculados(int idZelimo) {
    auto q = Consulta(gConexaoPrincipal, {"select count(*) from ZELIMO_FORMAPAG f", "where f.IDZELIMO = :pID",
                                          "and f.TIPO_DOCUMENTO in (1, 2)", "and f.VINCULAR = 'S'"});
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(idZelimo);
    const TField *f = Primeiro(*q);
    return f ? f->AsInteger() : 0;
}

int UltimoCOO(const QString &caixa) {
    auto q =
        Consulta(gConexaoPrincipal, {"select max(z.COO) from ZELIMO z", "where z.IDEMPRESA = :pIDEmpresa",
                                     "and z.CAIXA = cast(:pCaixa as varchar(255))"});
    q->ParamByName(QStringLiteral("pIDEmpresa"))->SetAsInteger(gIDEmpresa);
    q->ParamByName(QStringLiteral("pCaixa"))->SetAsString(caixa);
    const TField *f = Primeiro(*q);
    return f ? f->AsInteger() : 0;
}

double SaldoContaCorrente(const QString &codigoCliente) {
    return SaldoContaCorrente(gConexaoServidor, codigoCliente);
}

// Locks the customer's row, not the account entries, since a lock on existing entries would not
// hold back new ones. It outlives this query and ends with the transaction, and it orders only
// those callers that also take it before reading the balance and writing. The two servers spell
// the clause differently.
void TravaContaCorrente(TSQLConnection *servidor, int codigoCliente) {
    auto q = Consulta(servidor, {Conexao(servidor)->IsPostgres()
                                     ? "select c.cod_cliente from cliente c where c.cod_cliente = :pCodCliente "
                                       "for update"
                                     : "select c.cod_cliente from cliente c where c.cod_cliente = :pCodCliente "
                                       "with lock"});
    q->ParamByName(QStringLiteral("pCodCliente"))->SetAsInteger(codigoCliente);
    q->Open();
}

// The server returns one sum per debito_credito value. Credits add and whatever is not "C"
// subtracts: C 100 and D 30 give 70. A customer without entries has a balance of 0.
double SaldoContaCorrente(TSQLConnection *servidor, const QString &codigoCliente) {
    auto q =
        Consulta(servidor, {"select c.debito_credito,sum(c.valor) as valor from conta_corrente c ",
                                    "where c.cod_cliente = :pCodCliente ", "group by 1"});
    // The code travels as a parameter: an integer when it is one, else as the text typed (the server refuses
    // it).
    bool numero = false;
    const qint64 codigo = Trim(codigoCliente).toLongLong(&numero);
    if (numero)
        q->ParamByName(QStringLiteral("pCodCliente"))->SetAsLargeInt(codigo);
    else
        q->ParamByName(QStringLiteral("pCodCliente"))->SetAsString(codigoCliente);
    q->Open();
    double saldo = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const double valor = q->Fields(1)->AsFloat();
        saldo += q->Fields(0)->AsString() == QLatin1String("C") ? valor : -valor;
    }
    return saldo;
}

namespace {

// The cash totals over the movements a scope picks (a condition on the session cx and its movements cm,
// with the parameters it names).
void TotaisCaixa(const QString &escopo, const std::function<void(TSQLQuery &)> &parametros) {
    // Cleared first, so a query that fails leaves zeros and not the totals of an earlier session.
    gTotalEntradasCaixa = Currency();
    gTotalSaidasCaixa = Currency();
    const auto soma = [&](const QStringList &linhas) {
        TSQLQuery q;
        q.SQLConnection = Conexao(gConexaoPrincipal);
        // The scope is appended with "and", so the lines passed in must end inside a where clause.
        // The text is set before parametros runs, because the parameters are found in it.
        q.SQL().SetText((linhas + QStringList{QStringLiteral("and ") + escopo}).join(QLatin1Char('\n')));
        parametros(q);
        const TField *f = Primeiro(q);
        return f ? f->AsFloat() : 0.0;
    };
    // The drawer's cash from the session's sales, the zelimos tied to a sale movement (a credit) that are
    // not cancelled or were cancelled in another session: what was paid in kind 0 less every change handed
    // back, whatever payment it was given on (a ticket's change comes out of the drawer too).
    double entradas =
        soma({QStringLiteral("select coalesce(sum(%1),0) as valor").arg(SQLDinheiroGaveta("pf")),
              QStringLiteral("from caixa cx inner join caixa_mov cm on cx.id = cm.id_caixa"),
              QStringLiteral("inner join zelimo p on p.id = cm.idzelimo"),
              QStringLiteral("inner join zelimo_formapag pf on pf.idzelimo = p.id"),
              QStringLiteral("where cm.dc = 'C' and coalesce(cm.origem, '') <> '%1' and %2")
                  .arg(QLatin1String(cOrigemCancelamento), SQLZelimoAtivoNaSessao("p", "cx.id"))});
    // The drawer's own movements: supplies and on-account credits in, withdrawals and the refunds of other
    // sessions' sales cancelled here out.
    const auto semZelimo = [&](const char *dc) {
        return soma(
            {QStringLiteral("select coalesce(sum(cm.valor),0) as valor"),
             QStringLiteral("from caixa cx inner join caixa_mov cm on cx.id = cm.id_caixa"),
             QStringLiteral("where %1 and cm.dc = '%2'").arg(SQLMovimentoAvulso("cm"), QLatin1String(dc))});
    };
    // A sale of 80 paid with 100 in cash brings 100 - 20 = 80, and a ticket that gave 5 change
    // brings -5, so the sales add 75; a supply of 50 makes the entries 125. Refund movements are
    // excluded from the sales query and taken by SQLMovimentoAvulso, so they count once.
    entradas += semZelimo("C");
    gTotalEntradasCaixa = Currency::FromDouble(entradas);
    gTotalSaidasCaixa = Currency::FromDouble(semZelimo("D"));
}

} // namespace

// Selects by the date of the movement, not of the opening, and only in sessions not yet closed. A
// session that runs past midnight is therefore split between two days.
void TotaisCaixaDia(const QString &caixa, TDateTime data) {
    TotaisCaixa(QStringLiteral("cast(cm.data_mov as date) = :pData and cx.caixa = cast(:pCaixa as "
                               "varchar(255)) and cx.fechado = 'N'"),
                [&](TSQLQuery &q) {
                    q.ParamByName(QStringLiteral("pData"))->SetAsDate(data);
                    q.ParamByName(QStringLiteral("pCaixa"))->SetAsString(caixa);
                });
}

// Covers the session from start to end, whatever the dates and whether or not it is closed.
void TotaisSessaoCaixa(int idCaixa) {
    TotaisCaixa(QStringLiteral("cx.id = :pIDCaixa"), [idCaixa](TSQLQuery &q) {
        q.ParamByName(QStringLiteral("pIDCaixa"))->SetAsInteger(idCaixa);
    });
}

// Should a till have several open sessions, the one with the lowest id is returned. Without one
// the result is a default TSessaoAberta.
TSessaoAberta SessaoAberta(const QString &caixa) {
    auto q = Consulta(gConexaoPrincipal, {"select first 1 id, data_abertura from caixa where caixa = :pCaixa",
                                          "and fechado = 'N' and data_fechamento is null order by id"});
    q->ParamByName(QStringLiteral("pCaixa"))->SetAsString(caixa);
    q->Open();
    if (q->IsEmpty()) return {};
    return {q->Fields(0)->AsInteger(), q->Fields(1)->AsDateTime()};
}

// A TDateTime counts days, so the sum may pass 1: 18 hours (0.75) plus 12 hours (0.5) give 1.25.
// Shown as a time of day that would read 06:00, so the whole days must be counted as well.
TDateTime SomaHorasOS(int idOS) {
    auto q = Consulta(gConexaoPrincipal, {"select h.TEMPO_GASTO from OS_HORAS h where h.ID_OS = :pID"});
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(idOS);
    q->Open();
    TDateTime total = 0;
    for (q->First(); !q->Eof(); q->Next())
        total += q->Fields(0)->AsDateTime();
    return total;
}

// Joins the texts in the order of their ids and puts nothing between them; a separator has to be
// in the stored text.
QString TextoRealizadoOS(int idOS) {
    auto q = Consulta(gConexaoPrincipal,
                      {"select h.REALIZADO from OS_HORAS h where h.ID_OS = :pID", "order by h.ID"});
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(idOS);
    q->Open();
    QString texto;
    for (q->First(); !q->Eof(); q->Next())
        texto += q->Fields(0)->AsString();
    return texto;
}

// Changes an existing product and supplier pair only; when there is none, no row is created and no
// error is raised.
void AtualizaPrecoFornecedor(int idProduto, int idFornecedor, TDateTime data, double valor) {
    auto q = Consulta(gConexaoPrincipal,
                      {"update PRODUTO_FORNECEDOR set", "VALOR_COMPRA = :pValor,", "DATA_ULTCOMPRA = :pData",
                       "where IDPRODUTO = :pIDProduto", "and IDFORNECEDOR = :pIDFornecedor"});
    q->ParamByName(QStringLiteral("pValor"))->SetAsFloat(valor);
    q->ParamByName(QStringLiteral("pData"))->SetAsDateTime(data);
    q->ParamByName(QStringLiteral("pIDProduto"))->SetAsInteger(idProduto);
    q->ParamByName(QStringLiteral("pIDFornecedor"))->SetAsInteger(idFornecedor);
    q->ExecSQL();
}

// Fills the outputs from one row. The inner joins drop items without a nozzle, and when nothing is
// found the outputs keep what the caller put in them, so set them beforehand.
void DadosAbastecimento(int idZelimo, QString &tanque, QString &bomba, QString &bico,
                        double &encerranteInicial, double &encerranteFinal) {
    auto q = Consulta(gConexaoPrincipal,
                      {"select t.TANQUE_NUMERO, b.BOMBA_NUMERO, c.BICO_CONCENTRADOR, i.EI, i.EF",
                       "from ZELIMO_ITENS i", "inner join BICOS_ABASTEC c on c.ID = i.ID_BICO",
                       "inner join TANQUES_ABASTEC t on t.ID = c.ID_TANQUE",
                       "inner join BOMBAS_ABASTEC b on b.ID = c.ID_BOMBA", "where i.IDZELIMO = :pID"});
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(idZelimo);
    q->Open();
    if (q->IsEmpty()) return;
    tanque = q->Fields(0)->AsString();
    bomba = q->Fields(1)->AsString();
    bico = q->Fields(2)->AsString();
    encerranteInicial = q->Fields(3)->AsFloat();
    encerranteFinal = q->Fields(4)->AsFloat();
}

// The value written here is the one QuantidadeVendidaBico filters by, so a change of status moves
// the zelimo's litres from one total to another.
void AtualizaStatusAbastecimento(int idZelimo, int status) {
    auto q = Consulta(gConexaoPrincipal, {"update ZELIMO set STATUS_ABASTEC = :pStatus where ID = :pID"});
    q->ParamByName(QStringLiteral("pStatus"))->SetAsInteger(status);
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(idZelimo);
    q->ExecSQL();
}

// The cast drops the time of DATA_ZELIMO, so sales at any hour of the day match. With no sales,
// coalesce turns the null sum into 0.
double QuantidadeVendidaBico(int idProduto, int idBico, int status, TDateTime data) {
    auto q = Consulta(gConexaoPrincipal,
                      {"select coalesce(sum(i.QUANTIDADE),0) from ZELIMO_ITENS i",
                       "inner join ZELIMO z on z.ID = i.IDZELIMO", "where i.IDPRODUTO = :pIDProduto",
                       "and i.ID_BICO = :pIDBico", "and z.STATUS_ABASTEC = :pStatus",
                       "and cast(z.DATA_ZELIMO as date) = :pData"});
    q->ParamByName(QStringLiteral("pIDProduto"))->SetAsInteger(idProduto);
    q->ParamByName(QStringLiteral("pIDBico"))->SetAsInteger(idBico);
    q->ParamByName(QStringLiteral("pStatus"))->SetAsInteger(status);
    q->ParamByName(QStringLiteral("pData"))->SetAsDate(data);
    const TField *f = Primeiro(*q);
    return f ? f->AsFloat() : 0;
}

double QuantidadePlacasBico(int idBico, TDateTime data) {
    auto q = Consulta(gConexaoPrincipal, {"select coalesce(sum(p.VESPEB),0) from PLACAS_ABASTEC p",
                                          "where p.ID_BICO = :pIDBico", "and cast(p.DATA as date) = :pData"});
    q->ParamByName(QStringLiteral("pIDBico"))->SetAsInteger(idBico);
    q->ParamByName(QStringLiteral("pData"))->SetAsDate(data);
    const TField *f = Primeiro(*q);
    return f ? f->AsFloat() : 0;
}
