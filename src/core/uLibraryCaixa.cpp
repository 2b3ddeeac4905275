// The SQL pieces that every reading of a session's cash shares: the payment groups by kind, the drawer's
// cash from a payment, which zelimos are a session's sales or cancels, and the drawer's own movements.
#include "uLibraryCaixa.h"

const char *const cOrigemCancelamento = "CANCELAMENTO";

namespace {

QString Tipo() {
    return QStringLiteral("coalesce(fp.TIPO_DOCUMENTO, -1)");
}

QString Cartao() {
    return QStringLiteral("(%1 = 2 or (fp.TIPO_DOCUMENTO is null and coalesce(trim(fp.TIPO_TEF), '') <> ''))")
        .arg(Tipo());
}

QString Credito() {
    return QStringLiteral("upper(trim(coalesce(fp.TIPO_TEF, ''))) = 'CREDITO'");
}

// A refund booked by another session than s for zelimo z.
QString CanceladoEmOutraSessao(const QString &z, const QString &sessao) {
    return QStringLiteral("exists (select 1 from CAIXA_MOV cc where cc.IDZELIMO = %1.ID and cc.ORIGEM = '%2' "
                          "and cc.ID_CAIXA <> %3)")
        .arg(z, QLatin1String(cOrigemCancelamento), sessao);
}

} // namespace

// Built from literals only: the tables of the report units call it while they are initialised.
QString CondicaoGrupoPagamento(TGrupoPagamento grupo) {
    switch (grupo) {
    case TGrupoPagamento::Dinheiro:
        return Tipo() + QStringLiteral(" = 0");
    case TGrupoPagamento::Credito:
        return QStringLiteral("(%1 and %2)").arg(Cartao(), Credito());
    case TGrupoPagamento::Debito:
        return QStringLiteral("(%1 and not %2)").arg(Cartao(), Credito());
    case TGrupoPagamento::Pix:
        return Tipo() + QStringLiteral(" = 8");
    case TGrupoPagamento::Ticket:
        return Tipo() + QStringLiteral(" in (3, 4, 5)");
    case TGrupoPagamento::PicPay:
        return Tipo() + QStringLiteral(" = 1");
    case TGrupoPagamento::Outros:
        break;
    }
    // Every kind no other group takes; each test above is true or false, never unknown, so none is lost.
    return QStringLiteral("not (%1 in (0, 1, 2, 3, 4, 5, 8) or %2)").arg(Tipo(), Cartao());
}

QString SQLDinheiroGaveta(const QString &fp) {
    return QStringLiteral("(case when %1.TIPO_DOCUMENTO = 0 then coalesce(%1.VALOR, 0) else 0 end - "
                          "coalesce(%1.TROCO, 0))")
        .arg(fp);
}

QString SQLZelimoAtivoNaSessao(const QString &z, const QString &sessao) {
    return QStringLiteral("(coalesce(%1.CANCELADO, 'N') <> 'S' or %2)")
        .arg(z, CanceladoEmOutraSessao(z, sessao));
}

QString SQLZelimoCanceladoNaSessao(const QString &z, const QString &sessao) {
    return QStringLiteral("(%1.CANCELADO = 'S' and not %2)").arg(z, CanceladoEmOutraSessao(z, sessao));
}

QString SQLMovimentoAvulso(const QString &m) {
    return QStringLiteral("(coalesce(%1.IDZELIMO, 0) = 0 or %1.ORIGEM = '%2')")
        .arg(m, QLatin1String(cOrigemCancelamento));
}
