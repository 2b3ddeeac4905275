// The tables this till took (status 3) and has not yet turned into a zelimo: noted beside the program from
// the claim on the tables database until the copy commits in the till database, and given back when a stop
// left one without its zelimo.
#include "IniFiles.h"
#include "Paths.h"
#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uDmVarnelPendencias.h"
#include "uLibrary.h"

namespace {

const QString kSecao = QStringLiteral("MESAS");

QString ArquivoMesasReservadas() {
    return ProgramFolder() + QStringLiteral("MesasReservadas.ini");
}

// A zelimo of the till database carries the table: the copy committed.
bool MesaVirouZelimo(int idMesa) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select first 1 p.id from zelimo p where p.id_mesa = :pID"));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(idMesa);
    q.Open();
    return !q.IsEmpty();
}

} // namespace

void AnotaMesaReservada(int pIDMesa, bool pReservada) {
    TIniFile ini(ArquivoMesasReservadas());
    if (pReservada)
        ini.WriteString(kSecao, IntToStr(pIDMesa), QStringLiteral("3"));
    else
        ini.DeleteKey(kSecao, IntToStr(pIDMesa));
}

void DevolveMesasReservadas() {
    if (!gConexaoPrincipal || !gConexaoRetaguarda) return;
    const QString arquivo = ArquivoMesasReservadas();
    if (!FileExists(arquivo)) return;
    TIniFile ini(arquivo);
    for (const QString &chave : ini.ReadSection(kSecao)) {
        const int id = chave.toInt();
        try {
            if (id > 0 && !MesaVirouZelimo(id)) {
                // Only this till's claim goes back: a table whose status another program changed since
                // stays as it is.
                TSQLQuery volta;
                volta.SQLConnection = gConexaoRetaguarda;
                volta.SQL().Add(QStringLiteral("update mesas_abertas set mesas_abertas.status = 0"));
                volta.SQL().Add(QStringLiteral("where mesas_abertas.id = :pID and mesas_abertas.status = 3"));
                volta.ParamByName(QStringLiteral("pID"))->SetAsInteger(id);
                volta.ExecSQL();
            }
            ini.DeleteKey(kSecao, chave);
        } catch (const std::exception &e) {
            GravaLogErro(QStringLiteral("DmVarnel"), QStringLiteral("DevolveMesasReservadas"),
                         QStringLiteral("Mesa %1; ").arg(chave) + TextoErro(e));
        }
    }
}
