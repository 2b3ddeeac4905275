// Stock of a sold or cancelled zelimo: the product's stock, the company's stock row, the movement log and
// the components of composite products.
#include "DBClient.h"
#include "LeituraFirebird.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uLibrary.h"
#include "uLibraryLancamento.h"
#include "uMirrors.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

TField *Campo(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

// The movement ids one run of the stock walk drew at once from the generator, in the order its rows take
// them (what drawing them one at a time gives one till); none outside the walk.
struct TIdsMovimento {
    int Proximo = 0;
    int Ultimo = -1;
} gIdsMovimento;

int ProximoIdMovimento() {
    if (gIdsMovimento.Proximo <= gIdsMovimento.Ultimo) return gIdsMovimento.Proximo++;
    return RetornaProximoID(QStringLiteral("MOVIMENTO_EST"));
}

// Draws the ids of n movement rows in one statement, for the rows appended while the guard lives.
class TReservaIdsMovimento {
public:
    explicit TReservaIdsMovimento(int n) {
        if (n <= 0) return;
        TSQLQuery q;
        q.SQLConnection = gConexaoPrincipal;
        q.SetParamCheck(false);
        q.SQL().Add(QStringLiteral("SELECT GEN_ID(MOVIMENTO_EST_ID,%1) FROM RDB$DATABASE").arg(n));
        q.Open();
        const int ultimo = q.Fields(0)->AsInteger();
        gIdsMovimento = {ultimo - n + 1, ultimo};
    }
    ~TReservaIdsMovimento() { gIdsMovimento = {}; }
    TReservaIdsMovimento(const TReservaIdsMovimento &) = delete;
    TReservaIdsMovimento &operator=(const TReservaIdsMovimento &) = delete;
};

} // namespace

bool TDmVarnel::Dados_MovimentoEst(int fID) {
    return Carrega(CdsMovimentoEst, {{"pID", fID}});
}

void TDmVarnel::CdsMovimentoEstNewRecord(TDataSet *DataSet) {
    Campo(DataSet, "ID")->SetAsInteger(ProximoIdMovimento());
    Campo(DataSet, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
    Campo(DataSet, "DATA")->SetAsDateTime(DataAtual());
    Campo(DataSet, "HORA")->SetAsDateTime(HoraAtual());
}

void TDmVarnel::Grava_TabMovEst(int fTipoMov, int fIdProduto, double fQuant) {
    CdsMovimentoEst->Append();
    Campo(CdsMovimentoEst, "IDPRODUTO")->SetAsInteger(fIdProduto);
    Campo(CdsMovimentoEst, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
    Campo(CdsMovimentoEst, "QUANTIDADE")->SetAsFloat(fTipoMov != 0 ? fQuant : -fQuant);
    CdsMovimentoEst->Post();
    GravaNoLancamento(CdsMovimentoEst);
}

namespace {

// One stock change of the walk: a product (an item's own, or a component of a composite item) and the
// quantity it moves, in the walk's order.
struct TPassoEstoque {
    int Produto;
    double Quantidade;
};

// The product's flags the walk goes by; none for a product that is not there.
struct TProdutoEstoque {
    bool Controla = false;
    bool Composto = false;
};

using TFlagsEstoque = std::map<int, std::optional<TProdutoEstoque>>;

// The flags of the products a statement lists (ID, CONTROLAR_ESTOQUE, TIPOPROD) for its key pID, by product.
TFlagsEstoque LeFlagsEstoque(const char *sql, int id) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QString::fromLatin1(sql));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(id);
    q.Open();
    TFlagsEstoque flags;
    for (q.First(); !q.Eof(); q.Next())
        flags.emplace(q.Fields(0)->AsInteger(), TProdutoEstoque{q.Fields(1)->AsString() == QLatin1String("S"),
                                                                q.Fields(2)->AsInteger() == 1});
    return flags;
}

// One product's flags; none for a product that is not there.
std::optional<TProdutoEstoque> FlagsEstoque(int idProduto) {
    const TFlagsEstoque flags = LeFlagsEstoque(
        "select p.ID, p.CONTROLAR_ESTOQUE, p.TIPOPROD from PRODUTOS p where p.ID = :pID", idProduto);
    return flags.empty() ? std::nullopt : flags.begin()->second;
}

// The flags of every product a zelimo's stored items name, in one statement.
TFlagsEstoque FlagsEstoqueDoZelimo(int idZelimo) {
    return LeFlagsEstoque("select distinct p.ID, p.CONTROLAR_ESTOQUE, p.TIPOPROD from ZELIMO_ITENS i "
                          "join PRODUTOS p on p.ID = i.IDPRODUTO where i.IDZELIMO = :pID",
                          idZelimo);
}

// Takes the product's row and its company stock row for this booking, so no other till changes either
// until it ends, in one statement; answers the stock the locked row holds (none without a stock row).
std::optional<double> TravaEstoque(int idProduto) {
    static const QString cTrava = QStringLiteral(
        "execute block (pID integer = ?, pIDempresa integer = ?) "
        "returns (TEM smallint, QUANTIDADE type of column ESTOQUE.QUANTIDADE) as "
        "declare variable PRODUTO integer; declare variable Q type of column ESTOQUE.QUANTIDADE; "
        "begin "
        "  for select p.ID from PRODUTOS p where p.ID = :pID with lock into :PRODUTO do PRODUTO = null; "
        "  TEM = 0; "
        "  for select e.QUANTIDADE from ESTOQUE e where e.IDPRODUTO = :pID and e.IDEMPRESA = :pIDempresa "
        "      with lock into :Q do "
        "    if (TEM = 0) then begin TEM = 1; QUANTIDADE = Q; end "
        "  suspend; "
        "end");
    const auto linha = gConexaoPrincipal->Abre(cTrava, {idProduto, gIDEmpresa});
    if (!linha || !linha->Proxima() || linha->Valor(0).toInt() == 0) return std::nullopt;
    return linha->Nula(1) ? 0.0 : linha->Valor(1).toDouble();
}

// The technical-data row's stamp of the last stock movement, the last step of a booking.
void CarimbaDadosTecnicosEstoque(TDmVarnel &dm) {
    TClientDataSet *tecnicos = dm.CdsDadosTecnicos;
    // The technical-data row ships with the database: editing it never appends one.
    if (!dm.Dados_DadosTecnicos()) throw Exception(QStringLiteral("DADOS_TECNICOS sem registro"));
    tecnicos->Edit();
    Campo(tecnicos, "DATA_ESTOQUE")->SetAsDateTime(DataAtual());
    Campo(tecnicos, "HORA_ESTOQUE")->SetAsDateTime(HoraAtual());
    try {
        GravaNoLancamento(tecnicos);
    } catch (const EConflitoBloqueio &) {
        // Another till's booking stamped the row at this same moment and held it to its commit (the stamp is
        // every booking's last step, so that wait is the commit's): its stamp is the one the row keeps, and
        // this booking is not run again for it. The failed statement undid itself.
        tecnicos->CancelUpdates();
    }
}

} // namespace

namespace {

// The mark's stored letters.
constexpr struct {
    TEstoqueZelimo Marca;
    const char *Letra;
} cMarcasEstoque[] = {
    {TEstoqueZelimo::Nenhum, "N"}, {TEstoqueZelimo::Baixado, "S"}, {TEstoqueZelimo::Abastecimento, "A"}};

} // namespace

TEstoqueZelimo TDmVarnel::EstoqueZelimo(int pIDZelimo) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select z.ESTOQUE_BAIXADO from ZELIMO z where z.ID = :pID"));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
    q.Open();
    if (q.IsEmpty()) return TEstoqueZelimo::Nenhum;
    const QString letra = q.Fields(0)->AsString().trimmed();
    for (const auto &m : cMarcasEstoque)
        if (letra == QLatin1String(m.Letra)) return m.Marca;
    return TEstoqueZelimo::Nenhum;
}

void TDmVarnel::MarcaEstoqueZelimo(int pIDZelimo, TEstoqueZelimo pMarca) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("update ZELIMO z set z.ESTOQUE_BAIXADO = :pMarca where z.ID = :pID"));
    for (const auto &m : cMarcasEstoque)
        if (m.Marca == pMarca) q.ParamByName(QStringLiteral("pMarca"))->SetAsString(QLatin1String(m.Letra));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
    q.ExecSQL();
}

bool TDmVarnel::Movimenta_Estoque(int fTipoMov, TDataSet *fItens, bool fSemAbastecimento) {
    // Saves of the walk change only the stock columns; the products' prices stay as they are.
    struct Marca {
        bool &flag;
        explicit Marca(bool &f) : flag(f) { flag = true; }
        ~Marca() { flag = false; }
    } marca(xMovEstoque);
    const double sinal = fTipoMov == 0 ? -1.0 : 1.0;

    // What moves, from the items and the products' flags (rows no booking changes), in the walk's order:
    // for a composite item its components, then its own stock when that is tracked.
    std::vector<TPassoEstoque> passos;
    TFlagsEstoque flags;
    std::map<int, std::vector<std::pair<int, double>>> composicoes;
    const auto planeja = [&] {
        // The items of a stored zelimo: their products' flags in one statement.
        fItens->First();
        if (const TField *zelimo = fItens->FindField(QStringLiteral("IDZELIMO"));
            zelimo && !fItens->Eof() && zelimo->AsInteger() > 0)
            flags = FlagsEstoqueDoZelimo(zelimo->AsInteger());
        for (fItens->First(); !fItens->Eof(); fItens->Next()) {
            if (Campo(fItens, "CANCELADO")->AsString() != QLatin1String("N")) continue;
            if (fSemAbastecimento && Campo(fItens, "ID_BICO")->AsInteger() > 0) continue;
            const int idProduto = Campo(fItens, "IDPRODUTO")->AsInteger();
            const double quantidade = Campo(fItens, "QUANTIDADE")->AsFloat();
            // A line the zelimo's stored items did not name (or a product not there) is read on its own.
            auto f = flags.find(idProduto);
            if (f == flags.end()) f = flags.emplace(idProduto, FlagsEstoque(idProduto)).first;
            if (!f->second || !f->second->Controla) continue;
            const bool composto = f->second->Composto;
            if (composto) {
                auto c = composicoes.find(idProduto);
                if (c == composicoes.end()) {
                    c = composicoes.emplace(idProduto, std::vector<std::pair<int, double>>{}).first;
                    if (Dados_ProdComposto(idProduto))
                        for (CdsProdutoComposto->First(); !CdsProdutoComposto->Eof();
                             CdsProdutoComposto->Next())
                            c->second.emplace_back(Campo(CdsProdutoComposto, "ID_PRODUTO")->AsInteger(),
                                                   Campo(CdsProdutoComposto, "QUANTIDADE")->AsFloat());
                }
                for (const auto &[componente, porUnidade] : c->second)
                    passos.push_back({componente, porUnidade * quantidade});
            }
            if (!(composto && gControlarEstComp == QLatin1String("N")))
                passos.push_back({idProduto, quantidade});
        }
    };

    // Loads a product into CdsProdutos (unless the walk has it there, as read after its lock) and saves its
    // new stock: a missing product stops the walk, so that no empty product row is appended.
    const auto gravaProduto = [this](int id, double estoque) {
        const bool carregado = CdsProdutos->Active() && !CdsProdutos->IsEmpty() &&
                               !CdsProdutos->IsEditing() && CdsProdutos->ChangeCount() == 0 &&
                               Campo(CdsProdutos, "ID")->AsInteger() == id;
        if (!carregado && !Dados_Produto(id))
            throw Exception(QStringLiteral("Produto %1 não encontrado").arg(id));
        CdsProdutos->Edit();
        Campo(CdsProdutos, "ESTOQUE")->SetAsFloat(estoque);
        Campo(CdsProdutos, "DATA_ESTOQUE")->SetAsDateTime(DataAtual());
        Campo(CdsProdutos, "HORA_ESTOQUE")->SetAsDateTime(HoraAtual());
        if (!GravaNoLancamento(CdsProdutos))
            throw Exception(QStringLiteral("Produto %1 não gravado").arg(id));
        AtualizaEstoque(id, estoque);
    };

    // One run of the walk, in the booking's transaction. The movement rows, which only add, are written
    // before any lock; the rows other tills' sales share are then locked, by key, so that two tills selling
    // the same products in any order never hold one each and wait on the other, and held only for their own
    // saves. Every new stock is the locked row's plus the movement, and the product's digest is made from its
    // row as read after the lock.
    const auto caminha = [&](int) {
        Dados_MovimentoEst(0);
        {
            const TReservaIdsMovimento ids(int(passos.size()));
            for (const TPassoEstoque &p : passos)
                Grava_TabMovEst(fTipoMov, p.Produto, p.Quantidade);
        }
        std::map<int, std::optional<double>> estoques;
        for (const TPassoEstoque &p : passos)
            estoques.emplace(p.Produto, std::nullopt);
        for (auto &[id, estoque] : estoques)
            estoque = TravaEstoque(id);
        CdsProdutos->Close(); // read again after the locks
        for (const TPassoEstoque &p : passos) {
            std::optional<double> &estoque = estoques[p.Produto];
            // A product without a stock row reads 0 each time and keeps no row.
            const double novo = estoque.value_or(0) + sinal * p.Quantidade;
            gravaProduto(p.Produto, novo);
            if (estoque) estoque = novo;
        }
        CarimbaDadosTecnicosEstoque(*this);
    };

    bool ok = true;
    try {
        planeja();
        ExecutaLancamento(caminha);
    } catch (const Exception &) {
        ok = false;
        for (TClientDataSet *ds : {CdsProdutos, CdsMovimentoEst, CdsDadosTecnicos})
            if (ds->Active() && ds->IsEditing()) ds->Cancel();
        if (CdsMovimentoEst->Active()) CdsMovimentoEst->Close();
        // A step of a booking: the booking is undone (or run again) and its caller tells why.
        if (gConexaoPrincipal && gConexaoPrincipal->InTransaction()) throw;
    }
    if (CdsMovimentoEst->Active()) CdsMovimentoEst->Close();
    return ok;
}
