// Back office that no screen opens: cheques, purchases, service orders with their hours, the monthly stock
// closing, the composite-stock report file and the loader of the till's DADOS_PDV row.
#include "DBClient.h"
#include "Dialogs.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <memory>
#include <QFile>
#include <QFileInfo>

namespace {

// Loads the back-office datasets, fills in their new rows, applies the rules run before a post,
// and writes the monthly stock closing and a text report. Child rows take their link from the
// parent dataset's current row: purchase items from CdsCompras, worked hours from CdsOS. A rule
// that refuses an operation warns the user and leaves through Abort, so the code after it does not
// run. The closing methods depend on order: the check of a given month insists that some closing
// already exists for the company. Ad-hoc selects run on gConexaoPrincipal.
const QString cAtencao = QStringLiteral("Atenção");

TField *Campo(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

// Gives the amounts a number to start from, so that a new row does not hold nulls in them.
void Zeros(TDataSet *ds, std::initializer_list<const char *> campos) {
    for (const char *c : campos)
        Campo(ds, c)->SetAsFloat(0);
}

// Returns the query unopened: the caller sets the parameters, if there are any, and opens it. The
// query is freed when the returned pointer goes out of scope.
std::unique_ptr<TSQLQuery> Consulta(std::initializer_list<const char *> linhas) {
    auto q = std::make_unique<TSQLQuery>();
    q->SQLConnection = gConexaoPrincipal;
    for (const char *s : linhas)
        q->SQL().Add(QString::fromUtf8(s));
    return q;
}

} // namespace

// ---- Loaders -------------------------------------------------------------------------------------------

bool TDmVarnel::Dados_Cheque(int fID) {
    return Carrega(CdsCheques, {{"pID", fID}});
}
// Repeats the select declared for CdsPDV, so a change to one has to be made in the other too.
bool TDmVarnel::Dados_PDV(const QString &pCaixa) {
    return Carrega(
        CdsPDV,
        {QStringLiteral("select * from dados_pdv"), QStringLiteral("where dados_pdv.caixa = :pCaixa")},
        {{"pCaixa", pCaixa}});
}
bool TDmVarnel::Dados_Compras(int fID) {
    return Carrega(CdsCompras, {{"pID", fID}});
}
bool TDmVarnel::Dados_ComprasItens(int fID) {
    return Carrega(CdsComprasItens, {{"pID", fID}});
}
bool TDmVarnel::Dados_OS(int pID) {
    return Carrega(CdsOS,
                   QStringList{QStringLiteral("select * from ord_servico"),
                               QStringLiteral("where ord_servico.id = :pID")},
                   {{"pID", pID}});
}
// Both ends of the period count. A status below 6 narrows the list to it, while 6 or more brings
// every status: 5 adds the condition, 6 does not.
bool TDmVarnel::Dados_OS(TDateTime pDatai, TDateTime pDataf, int pStatus) {
    QStringList sql{QStringLiteral("select * from ord_servico"),
                    QStringLiteral("where ord_servico.data_os between :pDatai and :pdataf")};
    TParametros p{{"pDatai", DateTimeToQDateTime(pDatai)}, {"pdataf", DateTimeToQDateTime(pDataf)}};
    if (pStatus < 6) {
        sql << QStringLiteral("and ord_servico.status = :pStatus");
        // Added in the same branch as its clause, so text and parameters stay matched.
        p.push_back({"pStatus", pStatus});
    }
    return Carrega(CdsOS, sql, p);
}
bool TDmVarnel::Dados_OSHoras(int pID) {
    return Carrega(CdsOSHoras, {{"pID", pID}});
}
bool TDmVarnel::Dados_FechamentoEst(int fID) {
    return Carrega(CdsFechamentoEst, {{"pID", fID}});
}

// ---- New-record defaults and rules ---------------------------------------------------------------------

void TDmVarnel::CdsFechamentoEstNewRecord(TDataSet *DataSet) {
    // Only the key and the company are set here; month, year, product and quantity come from the
    // methods that write the closing.
    Campo(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("FECHAMENTO_EST")));
    Campo(DataSet, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
}

void TDmVarnel::CdsChequesNewRecord(TDataSet *DataSet) {
    Campo(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("CHEQUES")));
    Campo(DataSet, "DATA_CAD")->SetAsDateTime(DataAtual());
    Campo(DataSet, "VALOR")->SetAsFloat(0);
    Campo(DataSet, "STATUS")->SetAsInteger(0);
    // The orders' datasets belong to their own topic; a cheque of a running zelimo takes its id.
    TClientDataSet *zelimos = nullptr;
    // Looks the dataset up by name among the registered ones. If it is not there, the pointer
    // stays null and the cheque is created without an order.
    for (const auto &[cds, qry] : FQueryDe)
        if (cds->Name() == QLatin1String("CdsZelimos")) zelimos = cds;
    // ID_ZELIMO is left untouched unless an order is loaded.
    if (zelimos && zelimos->Active() && !zelimos->IsEmpty())
        Campo(DataSet, "ID_ZELIMO")->SetAsInteger(Campo(zelimos, "ID")->AsInteger());
}

void TDmVarnel::CdsComprasNewRecord(TDataSet *DataSet) {
    // Tested before anything else, so a purchase refused because today's month is closed uses up
    // no ID. Abort raises an exception, which stops the insertion.
    if (ExisteFechamentoEstoque(DataAtual())) {
        Aviso(cAtencao, QStringLiteral("Não é permitido movimentação de zelimos para o mes fechado!!!"));
        Abort();
    }
    Campo(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("COMPRAS")));
    Campo(DataSet, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
    Campo(DataSet, "DATA_COMPRA")->SetAsDateTime(DataAtual());
    Campo(DataSet, "HORA_COMPRA")->SetAsDateTime(HoraAtual());
    Zeros(DataSet, {"VALOR", "DESCONTO", "ACRESCIMO", "OUTRAS_DESPESAS", "VALOR_TOTAL"});
    Campo(DataSet, "CONFIRMADA")->SetAsString(QStringLiteral("N"));
    Campo(DataSet, "CANCELADO")->SetAsString(QStringLiteral("N"));
}

void TDmVarnel::CdsComprasItensNewRecord(TDataSet *DataSet) {
    Campo(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("COMPRAS_ITENS")));
    // Without a loaded purchase IDCOMPRA is not filled in here.
    if (CdsCompras->Active() && !CdsCompras->IsEmpty())
        Campo(DataSet, "IDCOMPRA")->SetAsInteger(Campo(CdsCompras, "ID")->AsInteger());
    Zeros(DataSet, {"VALOR", "DESCONTO", "ACRESCIMO", "VALOR_TOTAL"});
    Campo(DataSet, "CANCELADO")->SetAsString(QStringLiteral("N"));
}

void TDmVarnel::CdsComprasItensBeforePost(TDataSet *DataSet) {
    // Runs at each post of an item, edits included. Supplier and issue date come from the current
    // row of CdsCompras, which must be the purchase this item belongs to.
    AtualizaPrecoFornecedor(
        Campo(DataSet, "IDPRODUTO")->AsInteger(), Campo(CdsCompras, "IDFORNECEDOR")->AsInteger(),
        Campo(CdsCompras, "DATA_EMISSAO")->AsDateTime(), Campo(DataSet, "VALOR")->AsFloat());
}

// The result is true or there is no result: a missing field ends in Abort, so callers do not see
// false.
bool TDmVarnel::VerificaCamposCompra() {
    // Zero counts as missing as well as null, which suits columns holding IDs.
    auto ausente = [this](const char *nome) {
        TField *f = Campo(CdsCompras, nome);
        return f->IsNull() || f->AsInteger() == 0;
    };
    // Tested apart from the others because 0 is a valid document type; only null or a negative
    // number is missing.
    TField *tipoDoc = Campo(CdsCompras, "TIPODOC");
    if (ausente("IDFORNECEDOR") || ausente("ID_CLASSIFICACAO") || ausente("ID_FORMAPAG") ||
        tipoDoc->IsNull() || tipoDoc->AsInteger() < 0) {
        Aviso(cAtencao, QStringLiteral("Os campos indicados com * são de preenchimento obrigatórios."));
        Abort();
    }
    return true;
}

void TDmVarnel::CdsOSNewRecord(TDataSet *DataSet) {
    Campo(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("ORD_SERVICO")));
    Campo(DataSet, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
    Campo(DataSet, "DATA_OS")->SetAsDateTime(DataAtual());
    Campo(DataSet, "HORA_OS")->SetAsDateTime(HoraAtual());
    Zeros(DataSet, {"VALOR_COBRADO", "DESCONTO", "ACRESCIMO", "OUTROS", "VALOR_PAGO"});
    Campo(DataSet, "STATUS")->SetAsInteger(0);
}

void TDmVarnel::CdsOSBeforePost(TDataSet *DataSet) {
    const int id = Campo(DataSet, "ID")->AsInteger();
    // The time spent is totalled only when the order is posted with status 5; with another status
    // the column keeps what it held.
    if (Campo(DataSet, "STATUS")->AsInteger() == 5)
        Campo(DataSet, "TEMPO_GASTO")->SetAsDateTime(SomaHorasOS(id));
    // The text is rebuilt only while worked hours are loaded, so an order posted without them
    // keeps the text it has.
    if (CdsOSHoras->Active() && !CdsOSHoras->IsEmpty())
        Campo(DataSet, "REALIZADO")->SetAsString(TextoRealizadoOS(id));
}

void TDmVarnel::CdsOSHorasNewRecord(TDataSet *DataSet) {
    Campo(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("OS_HORAS")));
    // Ties the entry to the order on which CdsOS stands at the moment of the append.
    if (CdsOS->Active() && !CdsOS->IsEmpty())
        Campo(DataSet, "ID_OS")->SetAsInteger(Campo(CdsOS, "ID")->AsInteger());
    Campo(DataSet, "DATA_OS")->SetAsDateTime(DataAtual());
    Campo(DataSet, "DATA_TRAB")->SetAsDateTime(DataAtual());
}

// Hours are kept positive (end minus start), so the order's sum is the time spent.
void TDmVarnel::CdsOSHorasBeforePost(TDataSet *DataSet) {
    TField *inicio = Campo(DataSet, "HORA_INICIO");
    TField *fim = Campo(DataSet, "HORA_FIM");
    // Until both times are known there is nothing to subtract, and TEMPO_GASTO stays as it was.
    if (inicio->IsNull() || fim->IsNull()) return;
    // A TDateTime counts in days, so 08:00 to 11:00 gives 0.125, which reads as 03:00 when shown
    // as a time.
    Campo(DataSet, "TEMPO_GASTO")->SetAsDateTime(fim->AsDateTime() - inicio->AsDateTime());
}

// ---- Monthly stock closing -----------------------------------------------------------------------------

bool TDmVarnel::VerificaFechamentoInicial() {
    // A closing of any month counts, as the only condition is the company.
    auto q = Consulta({"select * from fechamento_est", "where fechamento_est.idempresa = :pIDempresa"});
    q->ParamByName(QStringLiteral("pIDempresa"))->SetAsInteger(gIDEmpresa);
    q->Open();
    return !q->IsEmpty();
}

// Month and year travel as parameters.
bool TDmVarnel::VerificaFechamentoAnterior(const QString &fMes, const QString &fAno) {
    // There are three outcomes: with no closing at all the call aborts with a warning; otherwise
    // it returns whether the given month has one.
    if (!VerificaFechamentoInicial()) {
        Aviso(cAtencao, QStringLiteral("É necessário efetuar a gravação do fechamento inicial!!!"));
        Abort();
    }
    auto q = Consulta({"select * from fechamento_est", "where fechamento_est.mes = :pMes",
                       "and fechamento_est.ano = :pAno", "and fechamento_est.idempresa = :pIDempresa"});
    // Compared with what the writing methods stored in MES, so the caller should give the month in
    // the same form as when it was saved.
    q->ParamByName(QStringLiteral("pMes"))->SetAsString(fMes);
    q->ParamByName(QStringLiteral("pAno"))->SetAsString(fAno);
    q->ParamByName(QStringLiteral("pIDempresa"))->SetAsInteger(gIDEmpresa);
    q->Open();
    return !q->IsEmpty();
}

// Walks the list in CdsProdutoAux while Dados_Produto loads each product into CdsProdutos, so
// reading a product does not disturb the walk. Each row is saved before the next product is read.
void TDmVarnel::GravaFechamentoInicial(const QString &fMes, const QString &fAno) {
    Dados_ProdutoAux();
    // Asks for id 0 to have the dataset open for the appends below.
    Dados_FechamentoEst(0);
    for (CdsProdutoAux->First(); !CdsProdutoAux->Eof(); CdsProdutoAux->Next()) {
        const int id = Campo(CdsProdutoAux, "ID")->AsInteger();
        Dados_Produto(id);
        CdsFechamentoEst->Append();
        Campo(CdsFechamentoEst, "MES")->SetAsString(fMes);
        Campo(CdsFechamentoEst, "ANO")->SetAsString(fAno);
        Campo(CdsFechamentoEst, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
        Campo(CdsFechamentoEst, "ID_PRODUTO")->SetAsInteger(id);
        // The stock is that of the product loaded at the top of this round, so that load must come
        // before this line.
        Campo(CdsFechamentoEst, "QUANTIDADE")->SetAsFloat(Campo(CdsProdutos, "ESTOQUE")->AsFloat());
        CdsFechamentoEst->Post();
        GravaTransacao(CdsFechamentoEst);
    }
}

// Writes one product with the quantity given by the caller. A failure is shown to the user and
// goes no further, so a caller looping over products carries on with the next.
void TDmVarnel::GravaFechamentoProd(int fIDProd, const QString &fMes, const QString &fAno, double fQuant) {
    try {
        Dados_FechamentoEst(0);
        CdsFechamentoEst->Append();
        Campo(CdsFechamentoEst, "MES")->SetAsString(fMes);
        Campo(CdsFechamentoEst, "ANO")->SetAsString(fAno);
        Campo(CdsFechamentoEst, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
        Campo(CdsFechamentoEst, "ID_PRODUTO")->SetAsInteger(fIDProd);
        Campo(CdsFechamentoEst, "QUANTIDADE")->SetAsFloat(fQuant);
        CdsFechamentoEst->Post();
        // Turns a refused save into an exception so that it ends in the same message as any other
        // failure. The text is empty because the handler below does not use it.
        if (!GravaTransacao(CdsFechamentoEst)) throw Exception(QString());
    } catch (const Exception &) {
        ShowMessage(QStringLiteral("Erro ao gravar fechamento do produto: ") + QString::number(fIDProd));
    }
}

// ---- Composite-stock report ----------------------------------------------------------------------------

// Writes the report over the file given; a folder of that name is never removed.
bool TDmVarnel::GeraRelatorioEstoqueComposto(const QString &fNomeArquivo) {
    try {
        if (QFileInfo(fNomeArquivo).isDir()) return false;
        // The whole report is built in memory and the file is opened only at the end, so a query
        // that fails leaves an existing file as it was.
        QByteArray texto;
        auto linha = [&texto](const QString &l) { texto += ToAnsi(l) + "\r\n"; };
        // The join gives one row for each component; the grouping folds them, so a composite with
        // three components is listed once.
        auto compostos = Consulta({"select c.id,p.descricao,p.unidade", "from produtos p, produto_composto c",
                                   "where c.id = p.id", "group by c.id,p.descricao,p.unidade"});
        compostos->Open();
        for (compostos->First(); !compostos->Eof(); compostos->Next()) {
            const int id = compostos->Fields(0)->AsInteger();
            // Composite 12 named CESTA with unit UN gives |001|12|CESTA|UN|.
            linha(QStringLiteral("|001|") + QString::number(id) + QLatin1Char('|') +
                  compostos->Fields(1)->AsString() + QLatin1Char('|') + compostos->Fields(2)->AsString() +
                  QLatin1Char('|'));
            // The join with the stock table leaves out a component that has no row there.
            auto itens =
                Consulta({"select c.id_produto,c.descricao,c.unidade,",
                          "e.quantidade as estoque,c.quantidade", "from produto_composto c, estoque e",
                          "where c.id_produto = e.idproduto", "and c.id = :pID", "order by c.id_produto"});
            itens->ParamByName(QStringLiteral("pID"))->SetAsInteger(id);
            itens->Open();
            // The last two columns are written in the reverse of the select's order: first the
            // quantity used in the composite, field 4, then the stock, field 3.
            for (itens->First(); !itens->Eof(); itens->Next())
                linha(QStringLiteral("|---|002|") + itens->Fields(0)->AsString() + QLatin1Char('|') +
                      itens->Fields(1)->AsString() + QLatin1Char('|') + itens->Fields(2)->AsString() +
                      QLatin1Char('|') + FormatFloat(QStringLiteral("0.000"), itens->Fields(4)->AsFloat()) +
                      QLatin1Char('|') + FormatFloat(QStringLiteral("0.000"), itens->Fields(3)->AsFloat()) +
                      QLatin1Char('|'));
        }
        QFile arquivo(fNomeArquivo);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        // A partial write counts as a failure, because the number of bytes written must equal the
        // length of the text.
        return arquivo.write(texto) == texto.size();
    } catch (const Exception &) {
        // Failures give false with no message, leaving it to the caller to tell the user.
        return false;
    }
}
