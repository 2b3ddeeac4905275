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

// Binds each register and station dataset to its query, provider, table, select, columns and event
// handlers in one table, which DeclaracoesRegistros hands out as a view. New rows get their ID and
// defaults in the NewRecord handlers, and the reduction rows are also digested just before they
// are posted. The loaders go through Carrega, some giving only parameters and others a whole
// select. Cds60M leads Cds60A: a totaliser takes its link and its stamp from the current row of
// Cds60M, so the summary must be loaded and positioned first. Till and printer serial come from
// the shared PAFECF object, which must exist by then.
const D::TDeclaracao kRegistros[] = {
    {.Cds = &D::Cds60M,
     .Qry = &D::Qry60M,
     .Dsp = &D::Dsp60M,
     .Nome = "Cds60M",
     .Base = D::TBase::Caixa,
     .Tabela = "REGISTRO60M",
     .Sql = "select * from registro60m\nwhere registro60m.id = -1",
     .Campos = D::Layout("REGISTRO60M"),
     .OnNewRecord = &D::Cds60MNewRecord,
     .BeforePost = &D::Cds60MBeforePost},
    {.Cds = &D::Cds60A,
     .Qry = &D::Qry60A,
     .Dsp = &D::Dsp60A,
     .Nome = "Cds60A",
     .Base = D::TBase::Caixa,
     .Tabela = "REGISTRO60A",
     .Sql = "select * from registro60a\nwhere registro60a.id_reg60m = :pID60m",
     .Campos = D::Layout("REGISTRO60A"),
     .OnNewRecord = &D::Cds60ANewRecord,
     .BeforePost = &D::Cds60ABeforePost},
    {.Cds = &D::CdsReg61,
     .Qry = &D::QryReg61,
     .Dsp = &D::DspReg61,
     .Nome = "CdsReg61",
     .Base = D::TBase::Caixa,
     .Tabela = "REGISTRO61",
     .Sql = "select * from registro61\nwhere registro61.data_emissao between :pdatai and :pdataf\n"
            "and registro61.caixa = :pCaixa",
     .Campos = D::Layout("REGISTRO61"),
     .OnNewRecord = &D::CdsReg61NewRecord},
    // Read only: the pending pre-sale documents of the pick list.
    {.Cds = &D::CdsDavPV,
     .Qry = &D::QryDavPV,
     .Dsp = &D::DspDavPV,
     .Nome = "CdsDavPV",
     .Base = D::TBase::Caixa,
     .Tabela = "ZELIMO",
     .Sql = "select p.id,p.data_zelimo,p.idcliente,\np.cliente,p.valor_total,p.zelimo_num,\np.numpv from "
            "zelimo p\n"
            "where p.id = -1",
     .Campos = D::Layout("ZELIMO", "ID,DATA_ZELIMO,IDCLIENTE,CLIENTE,VALOR_TOTAL,ZELIMO_NUM,NUMPV")},
    // One row per till: its printer identification and whether the server has its latest state.
    {.Cds = &D::CdsPDV,
     .Qry = &D::QryPDV,
     .Dsp = &D::DspPDV,
     .Nome = "CdsPDV",
     .Base = D::TBase::Caixa,
     .Tabela = "DADOS_PDV",
     .Sql = "select * from dados_pdv\nwhere dados_pdv.caixa = :pCaixa",
     .Campos = D::Layout("DADOS_PDV")},

    // Fuel station.
    {.Cds = &D::CdsConfigPosto,
     .Qry = &D::QryConfigPosto,
     .Dsp = &D::DspConfigPosto,
     .Nome = "CdsConfigPosto",
     .Base = D::TBase::Caixa,
     .Tabela = "CONFIG_POSTO",
     .Sql = "select * from config_posto",
     .Campos = D::Layout("CONFIG_POSTO"),
     .OnNewRecord = &D::CdsConfigPostoNewRecord},
    {.Cds = &D::CdsBicos,
     .Qry = &D::QryBicos,
     .Dsp = &D::DspBicos,
     .Nome = "CdsBicos",
     .Base = D::TBase::Caixa,
     .Tabela = "BICOS_ABASTEC",
     .Sql = "select * from bicos_abastec",
     .Campos = D::Layout("BICOS_ABASTEC"),
     .OnNewRecord = &D::CdsBicosNewRecord},
    {.Cds = &D::CdsBombas,
     .Qry = &D::QryBombas,
     .Dsp = &D::DspBombas,
     .Nome = "CdsBombas",
     .Base = D::TBase::Caixa,
     .Tabela = "BOMBAS_ABASTEC",
     .Sql = "select * from bombas_abastec",
     .Campos = D::Layout("BOMBAS_ABASTEC"),
     .OnNewRecord = &D::CdsBombasNewRecord},
    {.Cds = &D::CdsTanques,
     .Qry = &D::QryTanques,
     .Dsp = &D::DspTanques,
     .Nome = "CdsTanques",
     .Base = D::TBase::Caixa,
     .Tabela = "TANQUES_ABASTEC",
     .Sql = "select * from tanques_abastec",
     .Campos = D::Layout("TANQUES_ABASTEC"),
     .OnNewRecord = &D::CdsTanquesNewRecord},
    {.Cds = &D::CdsPlacasAbastec,
     .Qry = &D::QryPlacasAbastec,
     .Dsp = &D::DspPlacasAbastec,
     .Nome = "CdsPlacasAbastec",
     .Base = D::TBase::Caixa,
     .Tabela = "PLACAS_ABASTEC",
     .Sql = "select * from placas_abastec",
     .Campos = D::Layout("PLACAS_ABASTEC"),
     .OnNewRecord = &D::CdsPlacasAbastecNewRecord},
    // Read only: the pending deliveries of the pick list; fields are the query's columns (LITROS is an
    // alias). A delivery the closing booked is sold: no longer pending (without a fiscal printer nothing
    // changes its status).
    {.Cds = &D::CdsAbastecimentos,
     .Qry = &D::QryAbastecimentos,
     .Dsp = &D::DspAbastecimentos,
     .Nome = "CdsAbastecimentos",
     .Base = D::TBase::Caixa,
     .Tabela = "ZELIMO",
     .Sql = "select p.id,p.data_zelimo,p.hora_zelimo,i.descricao,\ni.quantidade as "
            "litros,i.valor,i.valor_total\n"
            "from zelimo p, zelimo_itens i\nwhere p.id = i.idzelimo\nand p.abastecimento = 'S'\n"
            "and p.cancelado = 'N'\nand p.coo = 0\nand p.status_abastec = 1\n"
            "and p.id_caixa is null\nand not exists (select 1 from caixa_mov m where m.idzelimo = p.id)",
     .Campos = {}},
};

// The callers use the result without testing it, so the name must be a column of the dataset
// passed.
TField *F(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

// Null, closed and empty all count as no record. The tests run in that order, so a closed dataset
// is not asked whether it is empty.
bool TemRegistro(const TClientDataSet *cds) {
    return cds && cds->Active() && !cds->IsEmpty();
}

// Gives a quoted literal, month first, to be pasted into the SQL text: 5 March 2024 becomes
// '03/05/2024'. The time of day is dropped.
QString DataMMDDYYYY(TDateTime d) {
    return QLatin1Char('\'') + FormatDateTime(QStringLiteral("mm/dd/yyyy"), d) + QLatin1Char('\'');
}

} // namespace

// The span points at the table itself and copies nothing, so it stays valid after the call.
std::span<const D::TDeclaracao> TDmVarnel::DeclaracoesRegistros() {
    return kRegistros;
}

// ---- Fiscal registers -------------------------------------------------------------------------------------

void TDmVarnel::Cds60MNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("REGISTRO60M")));
    F(DataSet, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
    F(DataSet, "DATA_EMISSAO")->SetAsDateTime(DataAtual());
    // Both dates start as today. The period loader filters on DATA_MOVIMENTO, so a reduction of an
    // earlier day needs that column changed before the post.
    F(DataSet, "DATA_MOVIMENTO")->SetAsDateTime(DataAtual());
    F(DataSet, "CAIXA")->SetAsString(PAFECF->gCaixa);
    // Together with CONTADOR_REDUCAO, this serial is what the loader by printer looks a reduction
    // up with.
    F(DataSet, "SERIAECF")->SetAsString(PAFECF->gSerial);
    F(DataSet, "VENDA_BRUTA")->SetAsFloat(0);
    F(DataSet, "GRANDE_TOTAL")->SetAsFloat(0);
}

void TDmVarnel::Cds60MBeforePost(TDataSet *DataSet) {
    // Worked out at each post, edits included, so the digest follows the values about to be saved.
    F(DataSet, "MD5REGISTRO")->SetAsString(MD5Registro(*DataSet));
}

void TDmVarnel::Cds60ANewRecord(TDataSet *DataSet) {
    // With no summary row to belong to, the new row is left without its ID, link and defaults.
    if (!TemRegistro(Cds60M)) return;
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("REGISTRO60A")));
    // The link is the current row of Cds60M, not a parameter; moving that dataset before the
    // append would attach the totaliser to another reduction. Dados_60A selects by this column.
    F(DataSet, "ID_REG60M")->SetAsInteger(F(Cds60M, "ID")->AsInteger());
    F(DataSet, "CAIXA")->SetAsString(PAFECF->gCaixa);
    F(DataSet, "TOTALIZADOR")->SetAsFloat(0);
}

void TDmVarnel::Cds60ABeforePost(TDataSet *DataSet) {
    // The totaliser repeats the stamp of its reduction, read from the current row of Cds60M at
    // post time. That dataset must therefore still stand on the parent row, also when an old
    // totaliser is edited.
    for (const char *campo : {"DATA_EMISSAO", "HORA_EMISSAO", "DATA_MOVIMENTO", "SERIAECF",
                              "CONTADOR_REINICIO", "CONTADOR_REDUCAO"})
        F(DataSet, campo)->SetValue(F(Cds60M, campo)->Value());
    // Comes after the copies above; taken earlier, the digest would be worked out from the stamp
    // the row held before.
    F(DataSet, "MD5REGISTRO")->SetAsString(MD5Registro(*DataSet));
}

void TDmVarnel::CdsReg61NewRecord(TDataSet *DataSet) {
    // Kept in a variable because it serves twice, as the key and as the order number; a second
    // request could return another number.
    const int id = RetornaProximoID(QStringLiteral("REGISTRO61"));
    F(DataSet, "ID")->SetAsInteger(id);
    F(DataSet, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
    F(DataSet, "DATA_EMISSAO")->SetAsDateTime(DataAtual());
    // The key as text padded to six digits: 57 gives 000057.
    F(DataSet, "NUM_ORDEM")->SetAsString(StrZero(QString::number(id), 6));
    F(DataSet, "SERIE")->SetAsString(QStringLiteral("02"));
    F(DataSet, "CAIXA")->SetAsString(PAFECF->gCaixa);
}

// Brings its own select, because the declared one asks for id -1 and takes no parameter.
bool TDmVarnel::Dados_60M(int pID) {
    return Carrega(
        Cds60M, {QStringLiteral("select * from registro60m"), QStringLiteral("where registro60m.id = :pID")},
        {{"pID", pID}});
}

// Both days are included. The casts drop the time of day, so with a period ending on 31 March a
// reduction stamped 18:00 that day is still found.
bool TDmVarnel::Dados_60M(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa) {
    QStringList sql{
        QStringLiteral("select * from registro60m"),
        QStringLiteral("where cast(registro60m.data_movimento as date) >= ") + DataMMDDYYYY(pDatai),
        QStringLiteral("and cast(registro60m.data_movimento as date) <= ") + DataMMDDYYYY(pDataf)};
    TParametros parametros;
    // An empty till means the reductions of all tills. The clause and its parameter are added
    // together, so the text never names a parameter the list lacks.
    if (!pCaixa.isEmpty()) {
        sql << QStringLiteral("and registro60m.caixa = :pCaixa");
        parametros.emplace_back("pCaixa", pCaixa);
    }
    // The files list the reductions day by day, each printer's in the order it made them.
    sql << QStringLiteral(
        "order by registro60m.data_movimento, registro60m.seriaecf, registro60m.contador_reducao");
    return Carrega(Cds60M, sql, parametros);
}

// The counter is matched together with the serial, since two printers can each have a reduction
// with the same number, say 120.
bool TDmVarnel::Dados_60M(const QString &pNumSerie, int pCRZ) {
    return Carrega(Cds60M,
                   {QStringLiteral("select * from registro60m r"),
                    QStringLiteral("where r.contador_reducao = :pCRZ"),
                    QStringLiteral("and r.seriaecf = :pNumSerie")},
                   {{"pCRZ", pCRZ}, {"pNumSerie", pNumSerie}});
}

// Gives only the parameter, whose name must stay the one used in the select declared for Cds60A.
bool TDmVarnel::Dados_60A(int pID60m) {
    return Carrega(Cds60A, {{"pID60m", pID60m}});
}

// The three names are those of the select declared for CdsReg61. The bounds go as received, with
// their time of day, and both ends count. The till is the current one and cannot be left out,
// unlike in the reductions' period loader.
bool TDmVarnel::Dados_61(TDateTime pDatai, TDateTime pDataf) {
    return Carrega(CdsReg61, {{"pdatai", DateTimeToQDateTime(pDatai)},
                              {"pdataf", DateTimeToQDateTime(pDataf)},
                              {"pCaixa", PAFECF->gCaixa}});
}

// The columns selected here are the seven listed in the declaration of CdsDavPV; a change to one
// list needs the same change in the other. The fixed conditions come first, so each optional one
// can simply be appended with "and".
bool TDmVarnel::Dados_DavPrevendaAbertos(int pTipo, TDateTime DataDav) {
    QStringList sql{QStringLiteral("select p.id,p.data_zelimo,p.idcliente,"),
                    QStringLiteral("p.cliente,p.valor_total,p.zelimo_num,"),
                    QStringLiteral("p.numpv from zelimo p"),
                    QStringLiteral("where p.abastecimento = 'N'"),
                    QStringLiteral("and p.confirmada = 'S'"),
                    QStringLiteral("and p.cancelado = 'N'"),
                    QStringLiteral("and (p.numero_doc is null or p.numero_doc = '')"),
                    // A document the closing booked is no longer pending.
                    QStringLiteral("and p.id_caixa is null"),
                    QStringLiteral("and not exists (select 1 from caixa_mov m where m.idzelimo = p.id)")};
    TParametros parametros;
    // A zero date means no filter by day, and then no parameters are passed.
    if (DataDav > 0) {
        // By the day, whatever time of day the zelimo was stamped with (a copied server document has one).
        sql << QStringLiteral("and p.data_zelimo >= :pDia and p.data_zelimo < :pDiaSeguinte");
        // The upper end is left out: for 10 March 15:30 the range runs from 10 March 00:00 up to,
        // but not including, 11 March 00:00. Adding 1 moves a TDateTime one whole day on.
        parametros = {{"pDia", DateTimeToQDateTime(DateOf(DataDav))},
                      {"pDiaSeguinte", DateTimeToQDateTime(DateOf(DataDav) + 1)}};
    }
    // Types 1 and 2 split the list on NUMPV; any other value adds no condition.
    if (pTipo == 1)
        sql << QStringLiteral("and p.numpv = ''");
    else if (pTipo == 2)
        sql << QStringLiteral("and p.numpv <> ''");
    return Carrega(CdsDavPV, sql, parametros);
}

// ---- Fuel station -----------------------------------------------------------------------------------------

void TDmVarnel::CdsConfigPostoNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("CONFIG_POSTO")));
    F(DataSet, "PORTA_CBC")->SetAsInteger(0);
    F(DataSet, "IP_CBC")->SetAsString(QStringLiteral("localhost"));
    F(DataSet, "TIPO_CBC")->SetAsInteger(0);
    // This port goes with the host name in IP_CBC; PORTA_CBC is a separate setting and starts at
    // 0.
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
    // The select has only constant conditions, hence the empty list. Its type is written out so
    // that the call picks the overload taking parameters and not the one taking SQL lines.
    return Carrega(CdsAbastecimentos, TParametros{});
}

bool TDmVarnel::Dados_ConfigPosto() {
    return Carrega(CdsConfigPosto, TParametros{});
}

bool TDmVarnel::Dados_PlacaAbastec() {
    return Carrega(CdsPlacasAbastec, TParametros{});
}

bool TDmVarnel::Dados_Bicos() {
    // Gives the unfiltered select in full, because the overload below loads this same dataset with
    // a narrower one.
    return Carrega(CdsBicos, {QStringLiteral("select * from bicos_abastec")});
}

// Searches by the text code in BICO_CONCENTRADOR, not by the row's ID as the pump and tank loaders
// do.
bool TDmVarnel::Dados_Bicos(const QString &pNumBico) {
    return Carrega(CdsBicos,
                   {QStringLiteral("select * from bicos_abastec b"),
                    QStringLiteral("where b.bico_concentrador = :pBico")},
                   {{"pBico", pNumBico}});
}

bool TDmVarnel::Dados_Bomba() {
    return Carrega(CdsBombas, {QStringLiteral("select * from bombas_abastec")});
}

// Leaves at most the one pump in CdsBombas, replacing the list loaded by the overload without
// arguments.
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

// Loads into CdsProdutos, the dataset that also holds the single product read for a sale line.
// Whatever product stood there is replaced, so code relying on it must load it again.
bool TDmVarnel::Dados_ProdutoPosto() {
    return Carrega(CdsProdutos, {QStringLiteral("select * from produtos"),
                                 QStringLiteral("where produtos.combustivel = 'S'")});
}
