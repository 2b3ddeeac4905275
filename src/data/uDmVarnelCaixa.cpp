// Cash sessions of the till and their movements: the datasets of the topic (cash, stock, accounts and the
// back office), the session queries, the closing, the withdrawal threshold and the movement by statement.
#include "DBClient.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <memory>
#include <QDateTime>

namespace {

using D = TDmVarnel;

const D::TDeclaracao kCaixa[] = {
    {.Cds = &D::CdsCaixa,
     .Qry = &D::QryCaixa,
     .Dsp = &D::DspCaixa,
     .Nome = "CdsCaixa",
     .Base = D::TBase::Caixa,
     .Tabela = "CAIXA",
     .Sql = "select * from caixa\nwhere caixa.data_abertura = :pData\nand caixa.caixa = :pCaixa\norder by "
            "caixa.id",
     .Campos = D::Layout("CAIXA"),
     .OnNewRecord = &D::CdsCaixaNewRecord},
    {.Cds = &D::CdsCaixaMov,
     .Qry = &D::QryCaixaMov,
     .Dsp = &D::DspCaixaMov,
     .Nome = "CdsCaixaMov",
     .Base = D::TBase::Caixa,
     .Tabela = "CAIXA_MOV",
     .Sql = "select * from caixa_mov\nwhere caixa_mov.id_caixa = :pID",
     .Campos = D::Layout("CAIXA_MOV"),
     .OnNewRecord = &D::CdsCaixaMovNewRecord},
    {.Cds = &D::CdsMovimentoEst,
     .Qry = &D::QryMovimentoEst,
     .Dsp = &D::DspMovimentoEst,
     .Nome = "CdsMovimentoEst",
     .Base = D::TBase::Caixa,
     .Tabela = "MOVIMENTO_EST",
     .Sql = "select * from movimento_est\nwhere movimento_est.idproduto = :pID",
     .Campos = D::Layout("MOVIMENTO_EST"),
     .OnNewRecord = &D::CdsMovimentoEstNewRecord},
    {.Cds = &D::CdsFechamentoEst,
     .Qry = &D::QryFechamentoEst,
     .Dsp = &D::DspFechamentoEst,
     .Nome = "CdsFechamentoEst",
     .Base = D::TBase::Caixa,
     .Tabela = "FECHAMENTO_EST",
     .Sql = "select * from fechamento_est\nwhere fechamento_est.id_produto = :pID",
     .Campos = D::Layout("FECHAMENTO_EST"),
     .OnNewRecord = &D::CdsFechamentoEstNewRecord},
    {.Cds = &D::CdsContas,
     .Qry = &D::QryContas,
     .Dsp = &D::DspContas,
     .Nome = "CdsContas",
     .Base = D::TBase::Caixa,
     .Tabela = "CONTAS",
     .Sql = "select * from contas\nwhere contas.id = :pID",
     .Campos = D::Layout("CONTAS"),
     .OnNewRecord = &D::CdsContasNewRecord,
     .BeforePost = &D::CdsContasBeforePost,
     .AfterApplyUpdates = &D::CdsContasAfterApplyUpdates},
    {.Cds = &D::CdsContasAux,
     .Qry = &D::QryContasAux,
     .Dsp = &D::DspContasAux,
     .Nome = "CdsContasAux",
     .Base = D::TBase::Caixa,
     .Tabela = "CONTAS",
     .Sql = "select * from contas\nwhere contas.idzelimo = :pID\nand contas.tipo = :pTipo",
     .Campos = D::Layout("CONTAS")},
    {.Cds = &D::CdsCheques,
     .Qry = &D::QryCheques,
     .Dsp = &D::DspCheques,
     .Nome = "CdsCheques",
     .Base = D::TBase::Caixa,
     .Tabela = "CHEQUES",
     .Sql = "select * from cheques\nwhere cheques.id = :pID",
     .Campos = D::Layout("CHEQUES"),
     .OnNewRecord = &D::CdsChequesNewRecord},
    {.Cds = &D::CdsCompras,
     .Qry = &D::QryCompras,
     .Dsp = &D::DspCompras,
     .Nome = "CdsCompras",
     .Base = D::TBase::Caixa,
     .Tabela = "COMPRAS",
     .Sql = "select * from compras\nwhere compras.id = :pID",
     .Campos = D::Layout("COMPRAS"),
     .OnNewRecord = &D::CdsComprasNewRecord},
    {.Cds = &D::CdsComprasItens,
     .Qry = &D::QryComprasItens,
     .Dsp = &D::DspComprasItens,
     .Nome = "CdsComprasItens",
     .Base = D::TBase::Caixa,
     .Tabela = "COMPRAS_ITENS",
     .Sql = "select * from compras_itens\nwhere compras_itens.idcompra = :pID",
     .Campos = D::Layout("COMPRAS_ITENS"),
     .OnNewRecord = &D::CdsComprasItensNewRecord,
     .BeforePost = &D::CdsComprasItensBeforePost},
    {.Cds = &D::CdsOS,
     .Qry = &D::QryOS,
     .Dsp = &D::DspOS,
     .Nome = "CdsOS",
     .Base = D::TBase::Caixa,
     .Tabela = "ORD_SERVICO",
     .Sql = "select * from ord_servico\nwhere ord_servico.id = :pID",
     .Campos = D::Layout("ORD_SERVICO"),
     .OnNewRecord = &D::CdsOSNewRecord,
     .BeforePost = &D::CdsOSBeforePost},
    {.Cds = &D::CdsOSHoras,
     .Qry = &D::QryOSHoras,
     .Dsp = &D::DspOSHoras,
     .Nome = "CdsOSHoras",
     .Base = D::TBase::Caixa,
     .Tabela = "OS_HORAS",
     .Sql = "select * from os_horas\nwhere os_horas.id_os = :pID\norder by os_horas.id",
     .Campos = D::Layout("OS_HORAS"),
     .OnNewRecord = &D::CdsOSHorasNewRecord,
     .BeforePost = &D::CdsOSHorasBeforePost},
};

QVariant Dia(TDateTime data) {
    return DateTimeToQDateTime(DateOf(data));
}

std::unique_ptr<TSQLQuery> Consulta(std::initializer_list<const char *> linhas) {
    auto q = std::make_unique<TSQLQuery>();
    q->SQLConnection = gConexaoPrincipal;
    for (const char *s : linhas)
        q->SQL().Add(QString::fromUtf8(s));
    return q;
}

TField *Campo(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

} // namespace

std::span<const D::TDeclaracao> TDmVarnel::DeclaracoesCaixa() {
    return kCaixa;
}

// ---- Loaders -------------------------------------------------------------------------------------------

// The till number travels as a parameter; the sessions come in id order, so "the first one" is the oldest.
bool TDmVarnel::Dados_Caixa(TDateTime fData, bool Aberto) {
    QStringList sql{QStringLiteral("select * from caixa"),
                    QStringLiteral("where caixa.data_abertura = :pData"),
                    QStringLiteral("and caixa.caixa = :pCaixa")};
    if (Aberto) sql << QStringLiteral("and caixa.fechado = 'N'");
    sql << QStringLiteral("order by caixa.id");
    return Carrega(CdsCaixa, sql, {{"pData", Dia(fData)}, {"pCaixa", PAFECF->gCaixa}});
}

bool TDmVarnel::Dados_CaixaMov(int fID) {
    return Carrega(CdsCaixaMov, {{"pID", fID}});
}

// ---- Session queries -----------------------------------------------------------------------------------

bool TDmVarnel::VerificaCaixaAberto(QString &NomeOperador, TDateTime &DataCaixa) {
    auto q =
        Consulta({"select c.data_abertura,c.idoperador,u.usuario,u.nome_usuario", "from caixa c, usuarios u",
                  "where c.idoperador = u.id", "and c.data_fechamento is null", "and c.caixa = :pCaixa",
                  "and c.fechado = 'N'", "order by c.id"});
    q->ParamByName(QStringLiteral("pCaixa"))->SetAsString(PAFECF->gCaixa);
    q->Open();
    if (q->IsEmpty()) {
        DataCaixa = 0;
        NomeOperador.clear();
        return false;
    }
    DataCaixa = q->FieldByName(QStringLiteral("data_abertura"))->AsDateTime();
    NomeOperador = q->FieldByName(QStringLiteral("nome_usuario"))->AsString();
    return true;
}

// The session the closing slip tells: the till's open session (the first, as the sales take it), or else
// the one it closed last, whatever day either was opened (a session kept open past midnight too).
bool TDmVarnel::RetornaDadosCaixa(QString &NomeOperador, int &IDCaixa) {
    auto q = Consulta({"select first 1 c.id,c.data_abertura,c.idoperador,u.usuario,u.nome_usuario",
                       "from caixa c, usuarios u", "where c.idoperador = u.id", "and c.caixa = :pCaixa",
                       "order by iif(c.fechado = 'N' and c.data_fechamento is null, 0, 1),",
                       "iif(c.fechado = 'N' and c.data_fechamento is null, c.id, -c.id)"});
    q->ParamByName(QStringLiteral("pCaixa"))->SetAsString(PAFECF->gCaixa);
    q->Open();
    if (q->IsEmpty()) return false;
    IDCaixa = q->FieldByName(QStringLiteral("id"))->AsInteger();
    NomeOperador = q->FieldByName(QStringLiteral("nome_usuario"))->AsString();
    return true;
}

// ---- Closing and threshold -----------------------------------------------------------------------------

void TDmVarnel::GravaFechamentoCaixaDiario(TDateTime DataFechamento) {
    const TDateTime data = DataFechamento <= 0 ? DataAtual() : DateOf(DataFechamento);
    if (!Dados_Caixa(data, true)) return;
    bool gravou = false;
    try {
        CdsCaixa->First();
        // The balance of the session closed, every movement of it: one kept open past midnight counts the
        // sales and the closing withdrawal of the next day too, as the drawer holds them.
        TotaisSessaoCaixa(Campo(CdsCaixa, "ID")->AsInteger());
        if (!CdsCaixa->IsEditing()) CdsCaixa->Edit();
        Campo(CdsCaixa, "DATA_FECHAMENTO")->SetAsDateTime(DataAtual());
        Campo(CdsCaixa, "HORA_FECHAMENTO")->SetAsDateTime(HoraAtual());
        Campo(CdsCaixa, "VALOR_FECHAMENTO")->SetAsCurrency(gTotalEntradasCaixa - gTotalSaidasCaixa);
        Campo(CdsCaixa, "FECHADO")->SetAsString(QStringLiteral("S"));
        gravou = GravaTransacao(CdsCaixa);
    } catch (const Exception &) {
    }
    if (!gravou) {
        // The session stays open: the next closing starts again from the database's row.
        if (CdsCaixa->Active()) CdsCaixa->Close();
        Aviso(QStringLiteral("Atenção"), QStringLiteral("Erro ao efetuar fechamento!!!"));
    }
}

bool TDmVarnel::VerificaSaldoCaixaRetirada() {
    // [GERAL] RETIRADA at its default (0) asks for a withdrawal whenever the drawer holds anything: a shop
    // that wants fewer reminders sets the amount it keeps in the drawer. The drawer holds the whole of the
    // session the sales are booked into, also one opened before midnight, not only today's movements.
    // No open session (id 0) holds nothing.
    TotaisSessaoCaixa(SessaoAberta(PAFECF->gCaixa).ID);
    return gTotalEntradasCaixa - gTotalSaidasCaixa > Currency::FromDouble(PAFECF->Retirada);
}

// ---- Movement by statement -----------------------------------------------------------------------------

// Runs on the connection as it is: inside the save that calls it (the settlement's after-apply), so the
// movement and the settled bill are committed together.
bool TDmVarnel::Grava_MovCaixa(const QString &fHistorico, const QString &fOrigem, const QString &fDC,
                               Currency fValor) {
    try {
        auto q =
            Consulta({"insert into caixa_mov (id, id_caixa, data_mov, historico, origem, dc, valor, idfunc, "
                      "idzelimo)",
                      "values (gen_id(caixa_mov_id,1), :pIDCaixa, :pData, :pHistorico, :pOrigem, :pDC, "
                      ":pValor, :pIDFunc, 0)"});
        q->ParamByName(QStringLiteral("pIDCaixa"))->SetAsInteger(Campo(CdsCaixa, "ID")->AsInteger());
        q->ParamByName(QStringLiteral("pData"))->SetAsDate(DataAtual());
        q->ParamByName(QStringLiteral("pHistorico"))->SetAsString(fHistorico);
        q->ParamByName(QStringLiteral("pOrigem"))->SetAsString(fOrigem);
        q->ParamByName(QStringLiteral("pDC"))->SetAsString(fDC);
        q->ParamByName(QStringLiteral("pValor"))->SetAsFloat(fValor.ToDouble());
        q->ParamByName(QStringLiteral("pIDFunc"))->SetAsInteger(Campo(CdsCaixa, "IDFUNC")->AsInteger());
        q->ExecSQL();
        return true;
    } catch (const Exception &) {
        return false;
    }
}

// ---- New-record defaults -------------------------------------------------------------------------------

void TDmVarnel::CdsCaixaNewRecord(TDataSet *DataSet) {
    Campo(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("CAIXA")));
    Campo(DataSet, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
    Campo(DataSet, "DATA_ABERTURA")->SetAsDateTime(DataAtual());
    Campo(DataSet, "HORA_ABERTURA")->SetAsDateTime(HoraAtual());
    Campo(DataSet, "VALOR_ABERTURA")->SetAsFloat(0);
    Campo(DataSet, "VALOR_FECHAMENTO")->SetAsFloat(0);
    Campo(DataSet, "FECHADO")->SetAsString(QStringLiteral("N"));
}

void TDmVarnel::CdsCaixaMovNewRecord(TDataSet *DataSet) {
    Campo(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("CAIXA_MOV")));
    if (CdsCaixa->Active() && !CdsCaixa->IsEmpty()) {
        Campo(DataSet, "ID_CAIXA")->SetAsInteger(Campo(CdsCaixa, "ID")->AsInteger());
        Campo(DataSet, "IDFUNC")->SetAsInteger(Campo(CdsCaixa, "IDFUNC")->AsInteger());
    }
    Campo(DataSet, "DATA_MOV")->SetAsDateTime(DataAtual());
    Campo(DataSet, "VALOR")->SetAsFloat(0);
}
