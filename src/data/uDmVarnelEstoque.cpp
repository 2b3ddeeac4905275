// Stock of a sold or cancelled zelimo: the product's stock, the company's stock row, the movement log and
// the components of composite products.
#include "DBClient.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uLibrary.h"
#include "uMirrors.h"

#include <utility>

namespace {

TField *Campo(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

} // namespace

bool TDmVarnel::Dados_MovimentoEst(int fID) {
    return Carrega(CdsMovimentoEst, {{"pID", fID}});
}

void TDmVarnel::CdsMovimentoEstNewRecord(TDataSet *DataSet) {
    Campo(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("MOVIMENTO_EST")));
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
    GravaNaTransacao(CdsMovimentoEst);
}

bool TDmVarnel::Movimenta_Estoque(int fTipoMov, TDataSet *fItens) {
    // Saves of the walk change only the stock columns; the products' prices stay as they are.
    struct Marca {
        bool &flag;
        explicit Marca(bool &f) : flag(f) { flag = true; }
        ~Marca() { flag = false; }
    } marca(xMovEstoque);

    const double sinal = fTipoMov == 0 ? -1.0 : 1.0;
    // The product's stock as the stock row Dados_Produto has just loaded with it holds it; read again when
    // that is not the one row of the product and company.
    const auto estoqueCarregado = [this](int id) {
        if (CdsEstoque->Active() && CdsEstoque->RecordCount() == 1 && CdsEstoque->ChangeCount() == 0 &&
            !CdsEstoque->IsEditing() && Campo(CdsEstoque, "IDPRODUTO")->AsInteger() == id &&
            Campo(CdsEstoque, "IDEMPRESA")->AsInteger() == gIDEmpresa)
            return Campo(CdsEstoque, "QUANTIDADE")->AsFloat();
        return RetornaEstoque(id);
    };
    // Loads a product into CdsProdutos (unless it is the one the walk just read there, in this transaction)
    // and saves its new stock: a missing product stops the walk, so that no empty product row is appended.
    // Each save of the walk is of one row: inside the caller's transaction (the closing's booking) it is a
    // step of that one, with no savepoint; a refused one undoes itself and the walk goes on, as it always
    // has.
    auto gravaProduto = [this](int id, double estoque) {
        const bool carregado = CdsProdutos->Active() && !CdsProdutos->IsEmpty() &&
                               !CdsProdutos->IsEditing() && CdsProdutos->ChangeCount() == 0 &&
                               Campo(CdsProdutos, "ID")->AsInteger() == id;
        if (!carregado && !Dados_Produto(id))
            throw Exception(QStringLiteral("Produto %1 não encontrado").arg(id));
        CdsProdutos->Edit();
        Campo(CdsProdutos, "ESTOQUE")->SetAsFloat(estoque);
        Campo(CdsProdutos, "DATA_ESTOQUE")->SetAsDateTime(DataAtual());
        Campo(CdsProdutos, "HORA_ESTOQUE")->SetAsDateTime(HoraAtual());
        GravaNaTransacao(CdsProdutos);
        AtualizaEstoque(id, estoque);
    };

    bool ok = true;
    try {
        Dados_MovimentoEst(0);
        for (fItens->First(); !fItens->Eof(); fItens->Next()) {
            const int idProduto = Campo(fItens, "IDPRODUTO")->AsInteger();
            const double quantidade = Campo(fItens, "QUANTIDADE")->AsFloat();
            if (!Dados_Produto(idProduto)) continue;
            if (Campo(CdsProdutos, "CONTROLAR_ESTOQUE")->AsString() != QLatin1String("S") ||
                Campo(fItens, "CANCELADO")->AsString() != QLatin1String("N"))
                continue;
            const bool composto = Campo(CdsProdutos, "TIPOPROD")->AsInteger() == 1; // as just read
            const bool proprio = !(composto && gControlarEstComp == QLatin1String("N"));
            const double novo = proprio ? estoqueCarregado(idProduto) + sinal * quantidade : 0;
            if (composto && Dados_ProdComposto(idProduto)) {
                // The component rows are read first: loading a component moves CdsProdutos, not this list.
                std::vector<std::pair<int, double>> componentes;
                for (CdsProdutoComposto->First(); !CdsProdutoComposto->Eof(); CdsProdutoComposto->Next())
                    componentes.emplace_back(Campo(CdsProdutoComposto, "ID_PRODUTO")->AsInteger(),
                                             Campo(CdsProdutoComposto, "QUANTIDADE")->AsFloat() * quantidade);
                for (const auto &[componente, q] : componentes) {
                    gravaProduto(componente, RetornaEstoque(componente) + sinal * q);
                    Grava_TabMovEst(fTipoMov, componente, q);
                }
            }
            if (proprio) {
                gravaProduto(idProduto, novo);
                Grava_TabMovEst(fTipoMov, idProduto, quantidade);
            }
        }
        // The technical-data row ships with the database: editing it never appends one.
        if (!Dados_DadosTecnicos()) throw Exception(QStringLiteral("DADOS_TECNICOS sem registro"));
        CdsDadosTecnicos->Edit();
        Campo(CdsDadosTecnicos, "DATA_ESTOQUE")->SetAsDateTime(DataAtual());
        Campo(CdsDadosTecnicos, "HORA_ESTOQUE")->SetAsDateTime(HoraAtual());
        GravaNaTransacao(CdsDadosTecnicos);
    } catch (const Exception &) {
        ok = false;
    }
    if (CdsMovimentoEst->Active()) CdsMovimentoEst->Close();
    return ok;
}
