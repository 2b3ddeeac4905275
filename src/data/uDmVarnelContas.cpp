// Receivables and payables: the instalments of a zelimo, the settlement mode and the bill-editing statements.
#include "DBClient.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uLibrary.h"
#include "uLibraryLancamento.h"

#include <memory>

namespace {

// Names are passed as Latin-1, which is enough because column names in this file are plain ASCII.
// SQL text takes the UTF-8 route in Comando instead.
TField *Campo(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

// Each string becomes its own line of SQL, so clauses need no trailing space to stay apart. The
// caller owns the query, and must fill its parameters before ExecSQL.
std::unique_ptr<TSQLQuery> Comando(std::initializer_list<const char *> linhas) {
    auto q = std::make_unique<TSQLQuery>();
    q->SQLConnection = gConexaoPrincipal;
    for (const char *s : linhas)
        q->SQL().Add(QString::fromUtf8(s));
    return q;
}

} // namespace

// Gerar_Contas calls this with 0 when CdsContas is closed, just to have an open dataset to append
// to.
bool TDmVarnel::Dados_Contas(int fID) {
    return Carrega(CdsContas, {{"pID", fID}});
}

bool TDmVarnel::Dados_ContasZelimo(int fIDZelimo, int fTipo) {
    return Carrega(CdsContasAux, {{"pID", fIDZelimo}, {"pTipo", fTipo}});
}

// These are starting values only: Gerar_Contas sets TIPO and VALOR_CONTA again from its own
// arguments after Append.
void TDmVarnel::CdsContasNewRecord(TDataSet *DataSet) {
    Campo(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("CONTAS")));
    Campo(DataSet, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
    Campo(DataSet, "DATA_LANC")->SetAsDateTime(DataAtual());
    Campo(DataSet, "STATUS")->SetAsInteger(0);
    Campo(DataSet, "TIPO")->SetAsInteger(sTipoConta);
    // Starting at 0 gives each term of the settlement sum in CdsContasBeforePost a number, even
    // when no discount, interest or fine is entered.
    for (const char *valor :
         {"VALOR_CONTA", "VALOR_DESCONTO", "VALOR_ACRESCIMO", "JUROS", "MULTA", "VALOR_QUITATO"})
        Campo(DataSet, valor)->SetAsFloat(0);
}

// Only a post made while sProcessoQui is 1 settles the bill. Under other values the row is posted
// as it was edited.
void TDmVarnel::CdsContasBeforePost(TDataSet *DataSet) {
    if (sProcessoQui != 1) return;
    Campo(DataSet, "DATA_QUIT")->SetAsDateTime(DataAtual());
    auto valor = [DataSet](const char *nome) { return Campo(DataSet, nome)->AsCurrency(); };
    // A bill of 100 with discount 10, surcharge 5, interest 2 and fine 1 is settled at 98. The
    // result replaces whatever amount VALOR_QUITATO held.
    Campo(DataSet, "VALOR_QUITATO")
        ->SetAsCurrency(valor("VALOR_CONTA") - valor("VALOR_DESCONTO") + valor("VALOR_ACRESCIMO") +
                        valor("JUROS") + valor("MULTA"));
    Campo(DataSet, "STATUS")->SetAsInteger(1);
}

// Second half of a settlement: once the row is saved, its settled amount goes to the cash
// movement. sProcessoQui must still be 1 from the post until here, or the bill is settled without
// a cash entry.
void TDmVarnel::CdsContasAfterApplyUpdates(TDataSet *DataSet) {
    if (sProcessoQui != 1) return;
    const QString numero = Campo(DataSet, "NUMCONTA")->AsString();
    const QString serie = Campo(DataSet, "SERIE")->AsString();
    const QString vencimento = DateToStr(DateOf(Campo(DataSet, "DATA_VENC")->AsDateTime()));
    QString historico, origem, dc;
    // Paying a bill (1) is a debit in cash, receiving one (0) a credit. The choice follows
    // sTipoConta, which also gives new rows their TIPO.
    if (sTipoConta == 1) {
        historico = QStringLiteral("PAGTO CONTA No") + numero + QLatin1Char('/') + serie +
                    QStringLiteral("VENC: ") + vencimento;
        origem = QStringLiteral("CONTAS A PAGAR");
        dc = QStringLiteral("D");
    } else if (sTipoConta == 0) {
        historico = QStringLiteral("RECBTO CONTA No ") + numero + QLatin1Char('/') + serie +
                    QStringLiteral(", VENC: ") + vencimento;
        origem = QStringLiteral("CONTAS A RECEBER");
        dc = QStringLiteral("C");
    }
    Grava_MovCaixa(historico, origem, dc, Campo(DataSet, "VALOR_QUITATO")->AsCurrency());
}

// All instalments are saved together or none: a failure discards the ones already posted, so they can never
// be saved later with another zelimo's.
bool TDmVarnel::Gerar_Contas(int fTipo, int fIDZelimo, int fIDOS, int fIDContato, int fQuantPagtos,
                             int fQuantDias, const QString &fContato, const QString &fDocContato,
                             TDateTime fDataBase, double fValor, qint64 fNumSequencia) {
    try {
        if (!CdsContas->Active()) Dados_Contas(0);
        for (int k = 1; k <= fQuantPagtos; ++k) {
            CdsContas->Append();
            Campo(CdsContas, "IDZELIMO")->SetAsInteger(fIDZelimo);
            Campo(CdsContas, "IDOS")->SetAsInteger(fIDOS);
            Campo(CdsContas, "IDCONTATO")->SetAsInteger(fIDContato);
            Campo(CdsContas, "TIPO")->SetAsInteger(fTipo);
            // With fNumSequencia 500, three instalments are numbered 500, 501 and 502. With 0 or
            // less they share the zelimo's id, and SERIE alone tells them apart.
            const qint64 numero = fNumSequencia > 0 ? fNumSequencia + k - 1 : fIDZelimo;
            Campo(CdsContas, "NUMCONTA")->SetAsString(StrZero(QString::number(numero), 10));
            Campo(CdsContas, "SERIE")->SetAsInteger(k);
            // Whole days are added to the date, not months: from 1 March with 30 days, the first
            // two fall due on 31 March and 30 April. None falls on the base date itself.
            Campo(CdsContas, "DATA_VENC")->SetAsDateTime(fDataBase + static_cast<double>(k) * fQuantDias);
            // fValor is the amount of one instalment, not a total to divide: three at 50 make 150.
            Campo(CdsContas, "VALOR_CONTA")->SetAsFloat(fValor);
            Campo(CdsContas, "CONTATO")->SetAsString(fContato);
            Campo(CdsContas, "DOC_CONTATO")->SetAsString(fDocContato);
            CdsContas->Post();
        }
        // A false result is turned into an exception so that it takes the same clean-up path as a
        // failed post.
        if (!GravaNoLancamento(CdsContas)) throw Exception(QStringLiteral("Contas não gravadas"));
        CdsContas->Close();
        return true;
    } catch (const Exception &) {
        // A failure between Append and Post leaves a row still being edited, which is cancelled
        // before the dataset closes.
        if (CdsContas->IsEditing()) CdsContas->Cancel();
        CdsContas->Close();
        // A step of a booking: the booking is undone and its caller tells why.
        if (gConexaoPrincipal && gConexaoPrincipal->InTransaction()) throw;
        return false;
    }
}

// STATUS of a bill: 0 open, 1 settled, 2 cancelled with the sale that generated it.
int TDmVarnel::CancelaContasZelimo(int fIDZelimo) {
    // Only open receivables not tied to an OS are cancelled; settled ones keep status 1. The
    // coalesce calls make a null status count as open and a null idos as none.
    auto q = Comando({"update contas c set", "c.status = 2", "where c.idzelimo = :pIDZelimo",
                      "and c.tipo = 0", "and coalesce(c.idos, 0) = 0", "and coalesce(c.status, 0) = 0"});
    q->ParamByName(QStringLiteral("pIDZelimo"))->SetAsInteger(fIDZelimo);
    return q->ExecSQL();
}

// The update goes straight to the table, so a row already loaded in CdsContas keeps its old due
// date until it is reloaded.
void TDmVarnel::AlteraDtVectoContaReceber(int pIDConta, TDateTime pDtVecto) {
    auto q = Comando({"update contas c set", "c.data_venc = :pDtVecto", "where c.id = :pID"});
    q->ParamByName(QStringLiteral("pDtVecto"))->SetAsDate(pDtVecto);
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDConta);
    q->ExecSQL();
}

void TDmVarnel::AlteraNumeroContaReceber(int pIDConta, const QString &pNumeroconta) {
    auto q = Comando({"update contas c set", "c.numconta = :pNumConta", "where c.id = :pID"});
    // Padded to ten digits like the numbers from Gerar_Contas, so 123 is stored as 0000000123 and
    // both compare equal as text.
    q->ParamByName(QStringLiteral("pNumConta"))->SetAsString(StrZero(pNumeroconta, 10));
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDConta);
    q->ExecSQL();
}
