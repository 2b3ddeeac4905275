// The printed documents of a closed zelimo, laid out for the 72 mm roll: the order document (normal
// layout), the pickup-number layout, the summary layout, the kitchen copy and the on-account slip page.
// Each template reads the current row of the datasets it is given; the queries here open their rows for one
// zelimo on the till connection.
#pragma once

#include "Relatorio.h"

#include <memory>
#include <QStringList>

class TClientDataSet;
class TDataSet;
class TSQLQuery;

// qrySenha: the zelimo with every item (cancelled ones too) and its pickup number.
std::unique_ptr<TSQLQuery> AbreQrySenha(int idZelimo);
// QryZelimo: the zelimo's number, date, customer and pickup number.
std::unique_ptr<TSQLQuery> AbreQryZelimo(int idZelimo);
// QryFP: the zelimo's payments (description and value).
std::unique_ptr<TSQLQuery> AbreQryFP(int idZelimo);
// QryZelItemObserva: description, quantity and note of every item that has a note.
std::unique_ptr<TSQLQuery> AbreQryZelItemObserva(int idZelimo);

// Normal layout (frxRepZelimo): company, customer, items, payments and change.
TRelatorio ModeloDocumentoZelimo(TDataSet *zelimo, TDataSet *itens, TDataSet *pagamentos, TDataSet *empresa);
// Pickup-number layout (frxReport2) over qrySenha.
TRelatorio ModeloSenhaZelimo(TDataSet *qrySenha);
// Summary layout (frxReport3).
TRelatorio ModeloResumoZelimo(TDataSet *qryZelimo, TDataSet *qrySenha, TDataSet *qryFP);
// Kitchen copy (frxRepCozinha): the pickup number and the noted items.
TRelatorio ModeloCozinha(TDataSet *qryZelItemObserva, int senha, TDataSet *zelimo);
// On-account slip page (frxRelFast): one memo with the slip lines.
TRelatorio ModeloVendaPrazo(const QStringList &cupomtef);
