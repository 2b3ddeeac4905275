// One sale on the integration server: the VENDA row with its items, ticket change and on-account debit,
// written in one server transaction, so the server holds the whole sale or none of it. The per-sale push and
// the full push differ only where their rows differ (the full push cuts amounts to two decimals, sends the
// cancelled flag, rewrites the items of a sale already there with the server's item triggers off and marks
// the sale's exit).
#pragma once

#include "SysUtils.h"
#include "uSincServidor.h"

#include <cstddef>
#include <map>
#include <QString>
#include <set>
#include <utility>
#include <vector>

class TSQLConnection;
class TDataSet;

namespace Sincroniza {

enum class TEnvio { PorVenda, Completo };

// A step of a sale's push that failed, told in that step's own words. The sale's server transaction still
// goes back whole and the sale waits for the next push; the full push shows this text (as a warning titled
// "Atenção" when Aviso is set); the per-sale push shows it too, unless Registra is set (the refusal of the
// sale's own row or of its items, which it only logs).
class EFalhaEtapaVenda : public Exception {
public:
    explicit EFalhaEtapaVenda(const QString &texto, bool aviso = false, bool registra = false)
        : Exception(texto), Aviso(aviso), Registra(registra) {}
    bool Aviso;
    bool Registra;
};

struct TVendaEnviada {
    bool Enviada = false; // the server holds the sale whole; its local rows may be marked sent
    bool Itens = false;   // its items were written in this run
    int Chave = 0;        // the server sale key (taken or found; 0 when none)
    // When Itens: the local items written / left out because the server lacks their product (those stay
    // unsent, and so does the zelimo, so the next push writes its items again once the product is there).
    std::vector<int> ItensEnviados, ItensPendentes;
};

// The server products a run has looked up: their PIS/COFINS nature and NCM, read once per run, and those
// the server lacks, told to the operator once a run.
struct TProdutosServidor {
    struct TProduto {
        QString Natureza, NCM;
    };
    std::map<int, TProduto> Lidos;
    std::set<int> Faltando;
    // The operator's message on the products the server lacks; empty when there is none.
    QString Aviso() const;
};

// What the till holds of a sale besides its zelimo row, as it travels: its items (their server columns in
// insert order, the server product's and the keys still blank), the receipt amounts of its payments, and
// whether one of its payments is a ticket (change given then goes as a ticket change).
struct TVendaLocal {
    struct TItem {
        int Id = 0; // the local item
        int Produto = 0;
        int Numero = 0;
        TPosicionais Colunas;
    };
    std::vector<TItem> Itens;
    TRecebimentos Recebimentos{};
    bool PagaEmTicket = false;
    // Its card payments (the local ids the server's receivables carry).
    std::vector<int> PagamentosCartao;
    // Its booking closed it. A zelimo cancelled while it was still open is no sale: it goes only as the
    // cancellation of a copy the server holds, and otherwise has nothing to send.
    bool Baixada = true;
};

// The till rows of one sale, and of many sales in a few reads (a hundred sales a read).
TVendaLocal LeVendaLocal(TSQLConnection *caixa, int idZelimo, TEnvio modo);
std::map<int, TVendaLocal> LeVendasLocais(TSQLConnection *caixa, const std::vector<int> &idsZelimo,
                                          TEnvio modo);

// Keys from a server generator, taken for many rows in one round trip. Keys are never given back: one taken
// and not used is a gap, as with a key taken for a sale that then failed.
class TChavesGerador {
public:
    // restantes: how many rows may still want a key (no more are taken than that).
    TChavesGerador(const char *gerador, std::size_t restantes) : FGerador(gerador), FRestantes(restantes) {}
    int Toma(TSQLConnection *servidor);

private:
    const char *FGerador;
    std::vector<int> FChaves; // taken and not used yet, the next one last
    std::size_t FRestantes;
};

// Where the full push's keys come from: the sale generator for its sales, the item generator for their items
// (the item key trigger is off while the full push writes items).
struct TChavesEnvio {
    TChavesGerador Vendas, Itens;
};

// The sale of the zelimo row. local: its till rows; chaveFluxo: the server session key (0: no session
// copy); clientePadrao: the default customer, whose on-account payments make no debit; ecf: this till;
// produtos: the server products the run has looked up, and those it lacks; chaves: where the keys come from,
// which the full push gives (none, the per-sale push: the sale's straight from the generator, the items' from
// the server's key trigger). A failure raises after the server transaction was rolled back; chaveTomada then
// holds the key taken, when one was.
TVendaEnviada EnviaVenda(TSQLConnection *servidor, const TDataSet *zelimo, const TVendaLocal &local,
                         int chaveFluxo, int clientePadrao, int ecf, TEnvio modo, int &chaveTomada,
                         TProdutosServidor &produtos, TChavesEnvio *chaves = nullptr);

// An on-account entry unless an identical one exists (the balance the customer had, minus the amount).
void GravaContaCorrente(TSQLConnection *servidor, TDateTime data, int chaveFluxo, double valor,
                        int chaveVenda, const QString &dc, int cliente);

// The amount cut (not rounded) to two decimals, as the full push sends its totals.
double CortaDuasCasas(double valor);

// Local flags of a sale the server holds whole: its items (when written) and the zelimo; only the items
// written when some wait for their product.
void MarcaVendaEnviada(TSQLConnection *caixa, int idZelimo, const TVendaEnviada &venda);

// The same flags for several sales the server holds, set in one till transaction (each till transaction
// costs forced writes). A sale whose flags did not get set goes again with the next push, which finds it on
// the server and writes no second copy of it.
class TMarcasVendas {
public:
    explicit TMarcasVendas(TSQLConnection *caixa) : FCaixa(caixa) {}
    // Sets what is still waiting when the run ends by an error (a failure there is left for the next push).
    ~TMarcasVendas();
    TMarcasVendas(const TMarcasVendas &) = delete;
    TMarcasVendas &operator=(const TMarcasVendas &) = delete;

    void Adiciona(int idZelimo, const TVendaEnviada &venda, const QString &numeroDoc);
    // Enough sales wait to be flagged together.
    bool Cheio() const { return std::size_t(FDocumentos.size()) >= cLote; }
    // The document numbers of the sales waiting.
    QString Documentos() const;
    // Sets the flags of the waiting sales and forgets them, set or not: a failure raises with none set.
    void Grava();

    static constexpr std::size_t cLote = 100;

private:
    TSQLConnection *FCaixa;
    std::vector<int> FZelimos, FComItens, FItens;
    QStringList FDocumentos;
};

// The flags of rows of one table the server holds (payment copies), set a hundred rows at a time in one till
// transaction each. A row whose flag did not get set goes again with the next push, which finds it on the
// server.
class TMarcasEnviados {
public:
    TMarcasEnviados(TSQLConnection *caixa, QString tabela) : FCaixa(caixa), FTabela(std::move(tabela)) {}
    // Sets what is still waiting when the run ends by an error (a failure there is left for the next push).
    ~TMarcasEnviados();
    TMarcasEnviados(const TMarcasEnviados &) = delete;
    TMarcasEnviados &operator=(const TMarcasEnviados &) = delete;

    // A row to flag; a full lot is flagged at once (a failure raises).
    void Adiciona(int id);
    // Sets the flags of the waiting rows and forgets them, set or not: a failure raises with none set.
    void Grava();

private:
    TSQLConnection *FCaixa;
    QString FTabela;
    std::vector<int> FIds;
};

} // namespace Sincroniza
