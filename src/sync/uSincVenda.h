// One sale on the integration server: the VENDA row with its items, ticket change and on-account debit,
// written in one server transaction, so the server holds the whole sale or none of it. The per-sale push and
// the full push differ only where their rows differ (the full push cuts amounts to two decimals, sends the
// cancelled flag, rewrites the items of a sale already there with the server's item triggers off and marks
// the sale's exit).
#pragma once

#include "SysUtils.h"

#include <map>
#include <QString>

class TSQLConnection;
class TDataSet;

namespace Sincroniza {

enum class TEnvio { PorVenda, Completo };

struct TVendaEnviada {
    bool Enviada = false; // the server holds the sale whole; its local rows may be marked sent
    bool Itens = false;   // its items were written in this run
    int Chave = 0;        // the server sale key (taken or found; 0 when none)
};

// The server products a run has looked up: their PIS/COFINS nature and NCM, read once per run.
struct TProdutosServidor {
    struct TProduto {
        QString Natureza, NCM;
    };
    std::map<int, TProduto> Lidos;
};

// The sale of the zelimo row. chaveFluxo: the server session key (0: no session copy); clientePadrao: the
// default customer, whose on-account payments make no debit; ecf: this till. A failure raises after the
// server transaction was rolled back; Chave then holds the key taken, when one was.
TVendaEnviada EnviaVenda(TSQLConnection *servidor, TSQLConnection *caixa, const TDataSet *zelimo,
                         int chaveFluxo, int clientePadrao, int ecf, TEnvio modo, int &chaveTomada,
                         TProdutosServidor *produtos = nullptr);

// An on-account entry unless an identical one exists (the balance the customer had, minus the amount).
void GravaContaCorrente(TSQLConnection *servidor, TDateTime data, int chaveFluxo, double valor,
                        int chaveVenda, const QString &dc, int cliente);

// The amount cut (not rounded) to two decimals, as the full push sends its totals.
double CortaDuasCasas(double valor);

// Local flags of a sale the server holds whole: its items (when written) and the zelimo.
void MarcaVendaEnviada(TSQLConnection *caixa, int idZelimo, bool itens);

} // namespace Sincroniza
