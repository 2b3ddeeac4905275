// The fiscal-document control rows (CONTROLEDOCECF): loaders, defaults and the record digest.
#include "DBClient.h"
#include "MD5.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

// Loads control rows by id or by till and period, each loader handing Carrega its own SQL and
// parameters. A new row takes its id, company, date, time and till, plus the counters PAFECF holds
// at that moment. Just before a row is posted, a digest of its fields is stored in it, so the
// counters must be current before a row is appended.
bool TDmVarnel::Dados_DocECF(int pID) {
    return Carrega(
        CdsControleDoc,
        {QStringLiteral("select * from controledocecf"), QStringLiteral("where controledocecf.id = :pID")},
        {{"pID", pID}});
}

// DateOf drops the time from both limits, so the period is given in whole days and includes its
// first and last day.
bool TDmVarnel::Dados_DocECF(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa) {
    return Carrega(CdsControleDoc,
                   {QStringLiteral("select * from controledocecf"),
                    QStringLiteral("where controledocecf.data >= :pDatai"),
                    QStringLiteral("and controledocecf.data <= :pDataf"),
                    QStringLiteral("and controledocecf.caixa = :pCaixa")},
                   {{"pDatai", DateTimeToQDateTime(DateOf(pDatai))},
                    {"pDataf", DateTimeToQDateTime(DateOf(pDataf))},
                    {"pCaixa", pCaixa}});
}

void TDmVarnel::CdsControleDocNewRecord(TDataSet *DataSet) {
    DataSet->FieldByName(QStringLiteral("ID"))
        ->SetAsInteger(RetornaProximoID(QStringLiteral("CONTROLEDOCECF")));
    DataSet->FieldByName(QStringLiteral("IDEMPRESA"))->SetAsInteger(gIDEmpresa);
    DataSet->FieldByName(QStringLiteral("COO"))->SetAsInteger(PAFECF->gCOO);
    DataSet->FieldByName(QStringLiteral("GNF"))->SetAsInteger(PAFECF->gGNF);
    DataSet->FieldByName(QStringLiteral("GRG"))->SetAsInteger(PAFECF->gGRG);
    DataSet->FieldByName(QStringLiteral("CDC"))->SetAsInteger(PAFECF->gCDC);
    DataSet->FieldByName(QStringLiteral("DATA"))->SetAsDateTime(DataAtual());
    DataSet->FieldByName(QStringLiteral("HORA"))->SetAsDateTime(HoraAtual());
    DataSet->FieldByName(QStringLiteral("CAIXA"))->SetAsString(PAFECF->gCaixa);
}

void TDmVarnel::CdsControleDocBeforePost(TDataSet *DataSet) {
    // The digest is taken from the row as it stands here, so a field changed after this assignment
    // would no longer agree with it. Further changes to the row belong above this line.
    DataSet->FieldByName(QStringLiteral("MD5REGISTRO"))->SetAsString(MD5Registro(*DataSet));
}
