// The fiscal-register datasets (Z-reduction summary REGISTRO60M and its totalisers REGISTRO60A, model-2
// slip items REGISTRO61, the pending pre-sale list) and the fuel-station datasets (equipment, interventions,
// pending deliveries): their declarations, new-record defaults, digest stamping and loaders. The operations
// that capture reductions, verify digests and write the files are the fiscal floor's.
#include "DBClient.h"
#include "MD5.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

namespace {

using D = TDmVarnel;

constexpr D::TCampos Layout(const char *tabela, const char *colunas = nullptr) {
    return {tabela, colunas, {}};
}

const D::TDeclaracao kRegistros[] = {
    {&D::Cds60M, &D::Qry60M, &D::Dsp60M, "Cds60M", D::TBase::Caixa, "REGISTRO60M",
     "select * from registro60m\nwhere registro60m.id = -1", Layout("REGISTRO60M"), &D::Cds60MNewRecord,
     &D::Cds60MBeforePost},
    {&D::Cds60A, &D::Qry60A, &D::Dsp60A, "Cds60A", D::TBase::Caixa, "REGISTRO60A",
     "select * from registro60a\nwhere registro60a.id_reg60m = :pID60m", Layout("REGISTRO60A"),
     &D::Cds60ANewRecord, &D::Cds60ABeforePost},
    {&D::CdsReg61, &D::QryReg61, &D::DspReg61, "CdsReg61", D::TBase::Caixa, "REGISTRO61",
     "select * from registro61\nwhere registro61.data_emissao between :pdatai and :pdataf\n"
     "and registro61.caixa = :pCaixa",
     Layout("REGISTRO61"), &D::CdsReg61NewRecord},
    // Read only: the pending pre-sale documents of the pick list.
    {&D::CdsDavPV, &D::QryDavPV, &D::DspDavPV, "CdsDavPV", D::TBase::Caixa, "ZELIMO",
     "select p.id,p.data_zelimo,p.idcliente,\np.cliente,p.valor_total,p.zelimo_num,\np.numpv from zelimo p\n"
     "where p.id = -1",
     Layout("ZELIMO", "ID,DATA_ZELIMO,IDCLIENTE,CLIENTE,VALOR_TOTAL,ZELIMO_NUM,NUMPV")},
    // One row per till: its printer identification and whether the server has its latest state.
    {.Cds = &D::CdsPDV,
     .Qry = &D::QryPDV,
     .Dsp = &D::DspPDV,
     .Nome = "CdsPDV",
     .Base = D::TBase::Caixa,
     .Tabela = "DADOS_PDV",
     .Sql = "select * from dados_pdv\nwhere dados_pdv.caixa = :pCaixa",
     .Campos = Layout("DADOS_PDV")},

    // Fuel station.
    {&D::CdsConfigPosto, &D::QryConfigPosto, &D::DspConfigPosto, "CdsConfigPosto", D::TBase::Caixa,
     "CONFIG_POSTO", "select * from config_posto", Layout("CONFIG_POSTO"), &D::CdsConfigPostoNewRecord},
    {&D::CdsBicos, &D::QryBicos, &D::DspBicos, "CdsBicos", D::TBase::Caixa, "BICOS_ABASTEC",
     "select * from bicos_abastec", Layout("BICOS_ABASTEC"), &D::CdsBicosNewRecord},
    {&D::CdsBombas, &D::QryBombas, &D::DspBombas, "CdsBombas", D::TBase::Caixa, "BOMBAS_ABASTEC",
     "select * from bombas_abastec", Layout("BOMBAS_ABASTEC"), &D::CdsBombasNewRecord},
    {&D::CdsTanques, &D::QryTanques, &D::DspTanques, "CdsTanques", D::TBase::Caixa, "TANQUES_ABASTEC",
     "select * from tanques_abastec", Layout("TANQUES_ABASTEC"), &D::CdsTanquesNewRecord},
    {&D::CdsPlacasAbastec, &D::QryPlacasAbastec, &D::DspPlacasAbastec, "CdsPlacasAbastec", D::TBase::Caixa,
     "PLACAS_ABASTEC", "select * from placas_abastec", Layout("PLACAS_ABASTEC"),
     &D::CdsPlacasAbastecNewRecord},
    // Read only: the pending deliveries of the pick list; fields are the query's columns (LITROS is an alias).
    {&D::CdsAbastecimentos, &D::QryAbastecimentos, &D::DspAbastecimentos, "CdsAbastecimentos",
     D::TBase::Caixa, "ZELIMO",
     "select p.id,p.data_zelimo,p.hora_zelimo,i.descricao,\ni.quantidade as litros,i.valor,i.valor_total\n"
     "from zelimo p, zelimo_itens i\nwhere p.id = i.idzelimo\nand p.abastecimento = 'S'\n"
     "and p.cancelado = 'N'\nand p.coo = 0\nand p.status_abastec = 1",
     {}},
};

TField *F(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

bool TemRegistro(const TClientDataSet *cds) {
    return cds && cds->Active() && !cds->IsEmpty();
}

QString DataMMDDYYYY(TDateTime d) {
    return QLatin1Char('\'') + FormatDateTime(QStringLiteral("mm/dd/yyyy"), d) + QLatin1Char('\'');
}

} // namespace

std::span<const D::TDeclaracao> TDmVarnel::DeclaracoesRegistros() {
    return kRegistros;
}

// ---- Fiscal registers -----------------------------------------------------------------------------------------

void TDmVarnel::Cds60MNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("REGISTRO60M")));
    F(DataSet, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
    F(DataSet, "DATA_EMISSAO")->SetAsDateTime(DataAtual());
    F(DataSet, "DATA_MOVIMENTO")->SetAsDateTime(DataAtual());
    F(DataSet, "CAIXA")->SetAsString(PAFECF->gCaixa);
    F(DataSet, "SERIAECF")->SetAsString(PAFECF->gSerial);
    F(DataSet, "VENDA_BRUTA")->SetAsFloat(0);
    F(DataSet, "GRANDE_TOTAL")->SetAsFloat(0);
}

void TDmVarnel::Cds60MBeforePost(TDataSet *DataSet) {
    F(DataSet, "MD5REGISTRO")->SetAsString(MD5Registro(*DataSet));
}

void TDmVarnel::Cds60ANewRecord(TDataSet *DataSet) {
    if (!TemRegistro(Cds60M)) return;
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("REGISTRO60A")));
    F(DataSet, "ID_REG60M")->SetAsInteger(F(Cds60M, "ID")->AsInteger());
    F(DataSet, "CAIXA")->SetAsString(PAFECF->gCaixa);
    F(DataSet, "TOTALIZADOR")->SetAsFloat(0);
}

void TDmVarnel::Cds60ABeforePost(TDataSet *DataSet) {
    for (const char *campo : {"DATA_EMISSAO", "HORA_EMISSAO", "DATA_MOVIMENTO", "SERIAECF", "CONTADOR_REINICIO",
                              "CONTADOR_REDUCAO"})
        F(DataSet, campo)->SetValue(F(Cds60M, campo)->Value());
    F(DataSet, "MD5REGISTRO")->SetAsString(MD5Registro(*DataSet));
}

void TDmVarnel::CdsReg61NewRecord(TDataSet *DataSet) {
    const int id = RetornaProximoID(QStringLiteral("REGISTRO61"));
    F(DataSet, "ID")->SetAsInteger(id);
    F(DataSet, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
    F(DataSet, "DATA_EMISSAO")->SetAsDateTime(DataAtual());
    F(DataSet, "NUM_ORDEM")->SetAsString(StrZero(QString::number(id), 6));
    F(DataSet, "SERIE")->SetAsString(QStringLiteral("02"));
    F(DataSet, "CAIXA")->SetAsString(PAFECF->gCaixa);
}

bool TDmVarnel::Dados_60M(int pID) {
    return Carrega(Cds60M, {QStringLiteral("select * from registro60m"), QStringLiteral("where registro60m.id = :pID")},
                   {{"pID", pID}});
}

bool TDmVarnel::Dados_60M(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa) {
    QStringList sql{QStringLiteral("select * from registro60m"),
                    QStringLiteral("where registro60m.data_movimento >= ") + DataMMDDYYYY(pDatai),
                    QStringLiteral("and registro60m.data_movimento <= ") + DataMMDDYYYY(pDataf)};
    TParametros parametros;
    if (!pCaixa.isEmpty()) {
        sql << QStringLiteral("and registro60m.caixa = :pCaixa");
        parametros.emplace_back("pCaixa", pCaixa);
    }
    return Carrega(Cds60M, sql, parametros);
}

bool TDmVarnel::Dados_60M(const QString &pNumSerie, int pCRZ) {
    return Carrega(Cds60M,
                   {QStringLiteral("select * from registro60m r"), QStringLiteral("where r.contador_reducao = :pCRZ"),
                    QStringLiteral("and r.seriaecf = :pNumSerie")},
                   {{"pCRZ", pCRZ}, {"pNumSerie", pNumSerie}});
}

bool TDmVarnel::Dados_60A(int pID60m) {
    return Carrega(Cds60A, {{"pID60m", pID60m}});
}

bool TDmVarnel::Dados_61(TDateTime pDatai, TDateTime pDataf) {
    return Carrega(CdsReg61, {{"pdatai", DateTimeToQDateTime(pDatai)},
                              {"pdataf", DateTimeToQDateTime(pDataf)},
                              {"pCaixa", PAFECF->gCaixa}});
}

bool TDmVarnel::Dados_DavPrevendaAbertos(int pTipo, TDateTime DataDav) {
    QStringList sql{QStringLiteral("select p.id,p.data_zelimo,p.idcliente,"),
                    QStringLiteral("p.cliente,p.valor_total,p.zelimo_num,"),
                    QStringLiteral("p.numpv from zelimo p"),
                    QStringLiteral("where p.abastecimento = 'N'"),
                    QStringLiteral("and p.confirmada = 'S'"),
                    QStringLiteral("and p.cancelado = 'N'"),
                    QStringLiteral("and (p.numero_doc is null or p.numero_doc = '')")};
    if (DataDav > 0)
        sql << QStringLiteral("and p.data_zelimo = '") + FormatDateTime(QStringLiteral("dd.mm.yyyy"), DataDav) +
                   QLatin1Char('\'');
    if (pTipo == 1)
        sql << QStringLiteral("and p.numpv = ''");
    else if (pTipo == 2)
        sql << QStringLiteral("and p.numpv <> ''");
    return Carrega(CdsDavPV, sql);
}

// ---- Fuel station ------------------------------------------------------------------------------------------------

void TDmVarnel::CdsConfigPostoNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("CONFIG_POSTO")));
    F(DataSet, "PORTA_CBC")->SetAsInteger(0);
    F(DataSet, "IP_CBC")->SetAsString(QStringLiteral("localhost"));
    F(DataSet, "TIPO_CBC")->SetAsInteger(0);
    F(DataSet, "PORTA_IP_CBC")->SetAsInteger(2001);
    F(DataSet, "CBC_IDENTIFICADOR")->SetAsString(QStringLiteral("N"));
}

void TDmVarnel::CdsBicosNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("BICOS_ABASTEC")));
}

void TDmVarnel::CdsBombasNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("BOMBAS_ABASTEC")));
}

void TDmVarnel::CdsTanquesNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("TANQUES_ABASTEC")));
}

void TDmVarnel::CdsPlacasAbastecNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("PLACAS_ABASTEC")));
    F(DataSet, "DATA")->SetAsDateTime(DataAtual());
    F(DataSet, "HORA")->SetAsDateTime(HoraAtual());
}

bool TDmVarnel::Dados_Abastecimentos() {
    return Carrega(CdsAbastecimentos, TParametros{});
}

bool TDmVarnel::Dados_ConfigPosto() {
    return Carrega(CdsConfigPosto, TParametros{});
}

bool TDmVarnel::Dados_PlacaAbastec() {
    return Carrega(CdsPlacasAbastec, TParametros{});
}

bool TDmVarnel::Dados_Bicos() {
    return Carrega(CdsBicos, {QStringLiteral("select * from bicos_abastec")});
}

bool TDmVarnel::Dados_Bicos(const QString &pNumBico) {
    return Carrega(CdsBicos,
                   {QStringLiteral("select * from bicos_abastec b"), QStringLiteral("where b.bico_concentrador = :pBico")},
                   {{"pBico", pNumBico}});
}

bool TDmVarnel::Dados_Bomba() {
    return Carrega(CdsBombas, {QStringLiteral("select * from bombas_abastec")});
}

bool TDmVarnel::Dados_Bomba(int pIDBomba) {
    return Carrega(CdsBombas,
                   {QStringLiteral("select * from bombas_abastec b"), QStringLiteral("where b.id = :pID")},
                   {{"pID", pIDBomba}});
}

bool TDmVarnel::Dados_Tanque() {
    return Carrega(CdsTanques, {QStringLiteral("select * from tanques_abastec")});
}

bool TDmVarnel::Dados_Tanque(int pIDTanque) {
    return Carrega(CdsTanques,
                   {QStringLiteral("select * from tanques_abastec t"), QStringLiteral("where t.id = :pID")},
                   {{"pID", pIDTanque}});
}

bool TDmVarnel::Dados_ProdutoPosto() {
    return Carrega(CdsProdutos,
                   {QStringLiteral("select * from produtos"), QStringLiteral("where produtos.combustivel = 'S'")});
}
