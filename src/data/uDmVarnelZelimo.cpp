// Zelimos: opening an order with its number and defaults, the order's before-post, the customer copy, the
// product's fiscal check, adding an item at the right price within the discount and addition limits, the
// item's before-post with its total, margin and taxes, the default item note, payments, the loaders, the
// totals and the digest refresh.
#include "DBClient.h"
#include "Dialogs.h"
#include "FalhaDisco.h"
#include "FiscalPrinter.h"
#include "MD5.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uDmVarnelZelimoCalculo.h"
#include "uEntradaItem.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uLibraryLancamento.h"
#include "uMirrors.h"

#include <algorithm>
#include <memory>
#include <QHash>
#include <QSet>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using D = TDmVarnel;

const QString cAtencao = QStringLiteral("Atenção");

TField *F(TDataSet *ds, const char *campo) {
    return ds->FieldByName(QLatin1String(campo));
}

void Padroes(TDataSet *ds, std::initializer_list<std::pair<const char *, QVariant>> valores) {
    for (const auto &[campo, valor] : valores)
        F(ds, campo)->SetValue(valor);
}

QStringList Linhas(std::initializer_list<const char *> linhas) {
    QStringList l;
    for (const char *s : linhas)
        l << QString::fromUtf8(s);
    return l;
}

// A warning that refuses the post silently.
[[noreturn]] void Recusa(const QString &aviso) {
    Aviso(cAtencao, aviso);
    Abort();
}

[[noreturn]] void Recusa(const char *aviso) {
    Recusa(QString::fromUtf8(aviso));
}

bool Vazio(const TField *campo) {
    return campo->IsNull() || campo->AsString().trimmed().isEmpty();
}

bool TemRegistro(const TClientDataSet *cds) {
    return cds && cds->Active() && !cds->IsEmpty();
}

// An ad-hoc query on the main connection.
std::unique_ptr<TSQLQuery> Consulta(const QStringList &linhas) {
    auto q = std::make_unique<TSQLQuery>();
    q->SQLConnection = gConexaoPrincipal;
    for (const QString &s : linhas)
        q->SQL().Add(s);
    return q;
}

// One operation's transaction on the main connection (a savepoint of the caller's when one is open): undone
// unless confirmed. An operation whose refusal every caller answers by undoing its whole transaction takes
// no savepoint inside the caller's (aninha false): only a transaction of its own when none is open.
class TTransacaoZelimo {
public:
    explicit TTransacaoZelimo(bool aninha = true) {
        if (!aninha && gConexaoPrincipal->InTransaction()) return;
        IniciaTransacao();
        FAberta = true;
    }
    ~TTransacaoZelimo() { Desfaz(); }
    TTransacaoZelimo(const TTransacaoZelimo &) = delete;
    TTransacaoZelimo &operator=(const TTransacaoZelimo &) = delete;
    void Confirma() {
        if (!FAberta) return;
        FAberta = false;
        gConexaoPrincipal->Commit(gTransacaoDBX);
    }
    void Desfaz() noexcept {
        if (!FAberta) return;
        FAberta = false;
        try {
            gConexaoPrincipal->Rollback(gTransacaoDBX);
        } catch (...) {
            // The failure that brought us here is the one to report.
        }
    }

private:
    bool FAberta = false;
};

// The lines of one zelimo that count for its totals.
const char *const cFiltroLinhas[] = {"where zelimo_itens.idzelimo = :pID",
                                     "and zelimo_itens.cancelado = 'N'"};

QStringList LinhasTotal(const char *select) {
    QStringList l{QString::fromUtf8(select)};
    for (const char *s : cFiltroLinhas)
        l << QString::fromUtf8(s);
    return l;
}

double Arredonda(int decimais, double valor) {
    return ArredondaABNT(decimais, valor).ToDouble();
}

// A sum over the order's lines, the sum rounded.
double SomaArredondada(const char *select, int idZelimo, int decimais) {
    auto q = Consulta(LinhasTotal(select));
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(idZelimo);
    q->Open();
    return q->IsEmpty() ? 0 : Arredonda(decimais, q->Fields(0)->AsFloat());
}

// The lines' values added each rounded.
double SomaLinhasArredondadas(const char *select, int idZelimo, int decimais) {
    auto q = Consulta(LinhasTotal(select));
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(idZelimo);
    q->Open();
    Currency total;
    for (q->First(); !q->Eof(); q->Next())
        total += ArredondaABNT(decimais, q->Fields(0)->AsFloat());
    return total.ToDouble();
}

FiscalPrinter *ECF(const TFuncoesPAF *paf) {
    return paf ? paf->ACBrECF1 : nullptr;
}

bool ModoSemECF() {
    return gModoNFCe != 0;
}

// The zelimo datasets. Items come in line order, so the last row is the newest line.
const D::TDeclaracao kZelimos[] = {
    {.Cds = &D::CdsZelimos,
     .Qry = &D::QryZelimos,
     .Dsp = &D::DspZelimos,
     .Nome = "CdsZelimos",
     .Base = D::TBase::Caixa,
     .Tabela = "ZELIMO",
     .Sql = "select * from zelimo\nwhere zelimo.id = :pID",
     .Campos = D::Layout("ZELIMO"),
     .OnNewRecord = &D::CdsZelimosNewRecord,
     .BeforePost = &D::CdsZelimosBeforePost},
    {.Cds = &D::CdsZelimoItens,
     .Qry = &D::QryZelimoItens,
     .Dsp = &D::DspZelimoItens,
     .Nome = "CdsZelimoItens",
     .Base = D::TBase::Caixa,
     .Tabela = "ZELIMO_ITENS",
     .Sql = "select * from zelimo_itens\nwhere zelimo_itens.idzelimo = :pID\norder by zelimo_itens.num_item, "
            "zelimo_itens.id",
     .Campos = D::Layout("ZELIMO_ITENS"),
     .OnNewRecord = &D::CdsZelimoItensNewRecord,
     .BeforePost = &D::CdsZelimoItensBeforePost,
     .AfterApplyUpdates = &D::CdsZelimoItensAfterApplyUpdates},
    {.Cds = &D::CdsZelimoFP,
     .Qry = &D::QryZelimoFP,
     .Dsp = &D::DspZelimoFP,
     .Nome = "CdsZelimoFP",
     .Base = D::TBase::Caixa,
     .Tabela = "ZELIMO_FORMAPAG",
     .Sql = "select * from zelimo_formapag f\nwhere f.idzelimo = :pIDZelimo\norder by f.tipo_documento",
     .Campos = D::Layout("ZELIMO_FORMAPAG"),
     .OnNewRecord = &D::CdsZelimoFPNewRecord,
     .BeforePost = &D::CdsZelimoFPBeforePost},
    {.Cds = &D::cdsZelimoItemObs,
     .Qry = &D::qryZelimoItemObs,
     .Dsp = &D::dspZelimoItemObs,
     .Nome = "cdsZelimoItemObs",
     .Base = D::TBase::Caixa,
     .Tabela = "ZELIMO_ITEM_OBSERVACAO",
     .Sql = "select * from zelimo_item_observacao o\nwhere o.idzelimo = :ID\nand o.idzelimoitem = :IDITEM",
     .Campos = D::Layout("ZELIMO_ITEM_OBSERVACAO"),
     .OnNewRecord = &D::cdsZelimoItemObsNewRecord},
    // SENHA declares no key: its rows are only ever inserted.
    {.Cds = &D::cdsZelimoSenha,
     .Qry = &D::qryZelimoSenha,
     .Dsp = &D::dspZelimoSenha,
     .Nome = "cdsZelimoSenha",
     .Base = D::TBase::Caixa,
     .Tabela = "",
     .Sql = "select * from senha\nwhere senha.idzelimo = :pID",
     .Campos = D::Layout("SENHA"),
     .OnNewRecord = &D::cdsZelimoSenhaNewRecord},
    {.Cds = &D::CdsZelimoCompItem,
     .Qry = &D::QryZelimoCompItem,
     .Dsp = &D::DspZelimoCompItem,
     .Nome = "CdsZelimoCompItem",
     .Base = D::TBase::Caixa,
     .Tabela = "ZELIMO_COMPOSICAO_ITEM",
     .Sql = "select * from zelimo_composicao_item c\nwhere c.id_zelimo = :pIDZel\nand c.id_itemzelimo = "
            ":pIDItem",
     .Campos = D::Layout("ZELIMO_COMPOSICAO_ITEM"),
     .OnNewRecord = &D::CdsZelimoCompItemNewRecord},
};

} // namespace

std::span<const D::TDeclaracao> TDmVarnel::DeclaracoesZelimos() {
    return kZelimos;
}

// ---- Opening a zelimo -------------------------------------------------------------------------------------

bool TDmVarnel::IncluirCupomExecute(QString &Mensagem, bool pDAV, bool pPV) {
    FiscalPrinter *ecf = ECF(PAFECF.get());
    // An ordinary zelimo in progress goes on.
    if (!pDAV && !pPV && TemRegistro(CdsZelimos) && F(CdsZelimos, "ID_MESA")->AsInteger() < 1 &&
        F(CdsZelimos, "ABASTECIMENTO")->AsString() != QLatin1String("S")) {
        if (ModoSemECF()) return true;
        if (ecf && ecf->Estado() == TACBrECFEstado::estVenda) {
            Aviso(cAtencao, QStringLiteral("Verifique a existencia de cupom fiscal em aberto!"));
            return false;
        }
        return true;
    }
    if (!ModoSemECF()) {
        if (!PAFECF->VerificacoesPAFECF(Mensagem)) {
            ShowMessage(Mensagem);
            return false;
        }
        TACBrECFEstado estado = TACBrECFEstado::estDesconhecido;
        try {
            if (!ecf) throw EACBrECFErro();
            estado = ecf->Estado();
        } catch (const std::exception &) {
            Mensagem = QStringLiteral("Erro ao comunicar com o ECF!");
            return false;
        }
        if (estado == TACBrECFEstado::estRelatorio) {
            PAFECF->FechaRelatorioGerencial();
        } else if (estado == TACBrECFEstado::estLivre) {
            if (!PAFECF->AbreCupomFiscal()) {
                Mensagem = QStringLiteral("Erro ao comunicar com o ECF!");
                return false;
            }
        } else {
            ShowMessage(QStringLiteral("Impressora já esta em estado de venda. Verifique!"));
            return true;
        }
    }
    // The receipt-opening control row (nothing is written without a fiscal printer).
    PAFECF->GravaDadosDocECF(QStringLiteral("RV"));

    try {
        Dados_ZelimoClassificacao(0, TemRegistro(CdsConfig) ? F(CdsConfig, "CLASSIFICA_PADRAO")->AsInteger()
                                                            : 0);
        if (!CdsZelimos->Active()) Dados_Zelimo(0, 0);
        if (!CdsZelimos->IsEmpty())
            CdsZelimos->Edit();
        else
            CdsZelimos->Append();

        Padroes(CdsZelimos, {{"COO", PAFECF->gCOO},
                             {"CCF", PAFECF->gCCF},
                             {"GNF", PAFECF->gGNF},
                             {"CAIXA", PAFECF->gCaixa},
                             {"NUMSERIEECF", ecf ? ecf->NumSerie() : QString()},
                             {"MODELO_ECF", ecf ? ecf->ModeloStr() + QStringLiteral("-") + ecf->SubModeloECF()
                                                : QStringLiteral("-")}});
        // Without a printer model the component's clock is the computer's.
        const TDateTime relogio = ecf ? ecf->DataHora() : Now();
        F(CdsZelimos, "DATA_ENTREGA")->SetAsDateTime(DateOf(relogio));
        F(CdsZelimos, "HORA_ENTREGA")->SetAsDateTime(TimeOf(relogio));
        F(CdsZelimos, "DAV")->SetAsString(QStringLiteral("S"));
        if (!pDAV) F(CdsZelimos, "DAV")->SetAsString(QStringLiteral("N"));

        if (Dados_Contato(F(CdsZelimos, "IDCLIENTE")->AsInteger())) PreencheDadosCliente(0);
    } catch (const EAbort &) {
        // A closed month refused the new zelimo; its warning was shown.
        if (CdsZelimos->IsEditing()) CdsZelimos->Cancel();
        return false;
    }

    if (!GravaTransacao(CdsZelimos)) {
        // The save showed why; no zelimo stays half made for the items to hang on. A commit that failed after
        // its row was written leaves the row in memory as saved: the zelimo is read again as the database
        // holds it (none, for a new one).
        const int id = F(CdsZelimos, "ID")->AsInteger();
        if (CdsZelimos->IsEditing()) CdsZelimos->Cancel();
        CdsZelimos->CancelUpdates();
        Dados_Zelimo(id, 0);
        Mensagem.clear();
        return false;
    }
    RegistraLogOperacao(F(CdsZelimos, "ID")->AsInteger(),
                        QStringLiteral("Inclusão de novo registro numero: ") +
                            F(CdsZelimos, "ZELIMO_NUM")->AsString());
    return true;
}

void TDmVarnel::CdsZelimosNewRecord(TDataSet *DataSet) {
    if (ExisteFechamentoEstoque(DataAtual()))
        Recusa("Não é permitido movimentação de zelimos para o mes fechado!!!");
    const int id = RetornaProximoID(QStringLiteral("ZELIMO"));
    F(DataSet, "ID")->SetAsInteger(id);
    if (gNumZelSeq == QLatin1String("S"))
        F(DataSet, "ZELIMO_NUM")->SetAsString(StrZero(QString::number(id), 10));
    else
        InformaNumzel();

    F(DataSet, "DATA_ZELIMO")->SetAsDateTime(DataAtual());
    F(DataSet, "HORA_ZELIMO")->SetAsDateTime(HoraAtual());
    F(DataSet, "IDEMPRESA")->SetAsInteger(gIDEmpresa);
    for (const char *campo : {"VALOR", "VALOR_REAL", "DESCONTO", "ACRESCIMO", "OUTRAS_DESPESAS",
                              "VALOR_TOTAL", "VALOR_TROCO", "MARGEM_VENDA"})
        F(DataSet, campo)->SetAsFloat(0);
    const std::pair<const char *, const char *> padroesConfig[] = {{"TIPODOC", "TIPODOC_PADRAO"},
                                                                   {"IDCLIENTE", "CLIENTE_PADRAO"},
                                                                   {"ID_VENDEDOR", "VENDEDOR_PADRAO"},
                                                                   {"ID_CLASSIFICACAO", "CLASSIFICA_PADRAO"},
                                                                   {"ID_FORMAPAG", "FORMAPAG_PADRAO"}};
    for (const auto &[campo, origem] : padroesConfig)
        F(DataSet, campo)->SetValue(TemRegistro(CdsConfig) ? F(CdsConfig, origem)->Value() : QVariant());
    for (const char *campo : {"CONFIRMADA", "ENTREGUE", "CANCELADO", "DAV", "ABASTECIMENTO", "DEVOLUCAO"})
        F(DataSet, campo)->SetAsString(QStringLiteral("N"));
    for (const char *campo : {"DAV_IMPRESSO", "ID_MESA", "CER", "STATUS_ABASTEC", "COO", "CCF", "GNF"})
        F(DataSet, campo)->SetAsInteger(0);
    F(DataSet, "ORIGEM")->SetAsString(QStringLiteral("ZELIMO"));
    F(DataSet, "STATUS_CONTING_SRV")->SetAsString(QStringLiteral("F"));
    if (PAFECF->gCaixa.isEmpty())
        ShowMessage(QStringLiteral("O sistema perdeu a informação do número do caixa!"));
    F(DataSet, "CAIXA")->SetAsString(PAFECF->gCaixa);
    sNumItem = 0;
}

bool TDmVarnel::InformaNumzel() {
    bool primeira = true;
    try {
        for (;;) {
            QString numero;
            if (!InputQuery(QStringLiteral("Número do Zelimo"), QStringLiteral("Informe o Numero do Zelimo"),
                            numero)) {
                if (Vazio(F(CdsZelimos, "ZELIMO_NUM")))
                    Aviso(cAtencao, QStringLiteral(
                                        "Será necessário informar o número do zelimo para inserir dados!!!"));
                return false;
            }
            numero = StrZero(numero, 6);
            if (ExisteNumeroZelimo(numero)) {
                Aviso(cAtencao, QStringLiteral("Zelimo já cadastrado no aplicativo. verifique!!!"));
                primeira = false;
                continue;
            }
            F(CdsZelimos, "ZELIMO_NUM")->SetAsString(numero);
            return primeira;
        }
    } catch (const Exception &) {
        MessageDlg(QStringLiteral("Erro ao informar o número do zelimo"), mtError, mbOK);
        return false;
    }
}

void TDmVarnel::CdsZelimosBeforePost(TDataSet *DataSet) {
    // The classification of the order: the one loaded by the opening, else the order's own.
    if (!TemRegistro(CdsZelimoClass))
        Dados_ZelimoClassificacao(0, F(DataSet, "ID_CLASSIFICACAO")->AsInteger());
    int tipo = 0;
    if (TemRegistro(CdsZelimoClass)) {
        F(DataSet, "CST")->SetAsString(F(CdsZelimoClass, "CST")->AsString());
        F(DataSet, "CFOP")->SetAsString(F(CdsZelimoClass, "CFOP")->AsString());
        if (!Vazio(F(CdsZelimoClass, "DEVOLUCAO")))
            F(DataSet, "DEVOLUCAO")->SetAsString(F(CdsZelimoClass, "DEVOLUCAO")->AsString());
        tipo = F(CdsZelimoClass, "TIPO")->AsInteger();
    }
    F(DataSet, "NATOP")->SetAsString(QStringLiteral("VENDA DE MERCADORIA"));

    if (F(DataSet, "DESCONTO")->AsFloat() < 0 || F(DataSet, "ACRESCIMO")->AsFloat() < 0)
        Recusa("Não é permitido valores negativos!!!");
    if (F(DataSet, "IDCLIENTE")->IsNull() || F(DataSet, "IDCLIENTE")->AsInteger() < 0)
        Recusa("É necessário informar o cliente!!!");

    const bool aberto =
        F(DataSet, "CONFIRMADA")->AsString() == QLatin1String("N") && F(DataSet, "COO")->AsInteger() == 0;
    if (aberto) {
        TField *numpv = F(DataSet, "NUMPV");
        if (tipo != 2 && !Vazio(numpv))
            numpv->Clear();
        else if (tipo == 2 && Vazio(numpv))
            numpv->SetAsString(StrZero(QString::number(RetornaProximoID(QStringLiteral("NUMPV"))), 10));
        TField *dav = F(DataSet, "DAV");
        if (tipo != 3 && dav->AsString() == QLatin1String("S"))
            dav->SetAsString(QStringLiteral("N"));
        else if (tipo == 3 && dav->AsString() == QLatin1String("N"))
            dav->SetAsString(QStringLiteral("S"));
    }
    F(DataSet, "MD5REGISTRO")->SetAsString(MD5Registro(*DataSet));
}

void TDmVarnel::PreencheDadosCliente(int pTipo) {
    // The customer's columns and where each goes in the zelimo (pTipo 0) and in the service order (pTipo 1).
    struct TCopia {
        const char *Origem, *Zelimo, *OrdemServico;
    };
    static const TCopia cCopia[] = {
        {"NOME", "CLIENTE", "CONTATO"},
        {"ENDERECO", "END_ENTREGA", "ENDERECO"},
        {"NUM_END", "NUM_END_ENTREGA", "NUMERO"},
        {"COMPLEMENTO", "COMPL_END_ENTREGA", "COMPLEMENTO"},
        {"BAIRRO_END", "BAIRRO_END_ENTREGA", "BAIRRO"},
        {"CIDADE_END", "CID_END_ENTREGA", "CIDADE"},
        {"UF_END", "UF_END_ENTREGA", "UF"},
        {"CEP_END", "CEP_END_ENTREGA", "CEP"},
        {"CNPJ_CPF", "CNPJCPF", "CNPJCPF"},
        {"INSC_RG", "INSCEST", "INSCRICAORG"},
    };
    if (pTipo != 0 && pTipo != 1) return;
    TClientDataSet *destino = pTipo == 0 ? CdsZelimos : CdsOS;
    // Longer texts are cut to the destination's columns, as the fields do.
    for (const TCopia &c : cCopia)
        F(destino, pTipo == 0 ? c.Zelimo : c.OrdemServico)->SetValue(F(CdsContatos, c.Origem)->Value());
}

// ---- Products and items -----------------------------------------------------------------------------------

bool TDmVarnel::VerificaDadosProduto() {
    if (!TemRegistro(CdsProdutos)) return true;
    bool ok = true;
    auto falha = [&ok](const char *aviso) {
        Aviso(cAtencao, QString::fromUtf8(aviso));
        ok = false;
    };
    if (Vazio(F(CdsProdutos, "CODIGO_NCM"))) falha("Produto sem código NCM. Verifique!!!");
    if (SomenteNumeros(F(CdsProdutos, "CODIGO_NCM")->AsString()).trimmed().length() <= 7)
        falha("Código NCM menor que o tamanho exigido!!!");
    TField *tributacao = F(CdsProdutos, "TRIBUTACAO");
    if (tributacao->IsNull()) falha("Produto sem classificação. Verifique!!!");
    const int trib = tributacao->AsInteger();
    if (!tributacao->IsNull() && (trib == 2 || trib == 4) &&
        !(F(CdsProdutos, "ALIQUOTA_ICMS")->AsFloat() > 0))
        falha("É necessário cadastrar a aliquota do produto!!!");
    return ok;
}

double TDmVarnel::RetornaQtdeProdCupom(int IDZelimo, int IDProduto) {
    auto q = Consulta(
        Linhas({"select coalesce(sum(i.quantidade),0) as quant", "from zelimo_itens i ",
                "where i.idzelimo = :pIDZelimo", "and i.idproduto = :pIDProduto", "and i.cancelado <> 'S'"}));
    q->ParamByName(QStringLiteral("pIDZelimo"))->SetAsInteger(IDZelimo);
    q->ParamByName(QStringLiteral("pIDProduto"))->SetAsInteger(IDProduto);
    q->Open();
    return q->IsEmpty() ? 0 : q->Fields(0)->AsFloat();
}

void TDmVarnel::AtualizaPrecoItem(int IDZelimo, int IDProduto, double Preco) {
    try {
        auto q = Consulta(Linhas({"update zelimo_itens i set", "i.valor = :valor",
                                  "where i.idzelimo = :pIDZelimo", "and i.idproduto = :pIDProduto"}));
        q->ParamByName(QStringLiteral("valor"))->SetAsFloat(Preco);
        q->ParamByName(QStringLiteral("pIDZelimo"))->SetAsInteger(IDZelimo);
        q->ParamByName(QStringLiteral("pIDProduto"))->SetAsInteger(IDProduto);
        q->ExecSQL();
    } catch (...) {
        Dados_ZelimoItens(IDZelimo);
        throw;
    }
    Dados_ZelimoItens(IDZelimo);
}

// What a line's before-post reads of its product: its tax data and stock, and its tax classification.
struct TProdutoItem {
    bool Existe = false;
    double Estoque = 0;
    TProdutoTributos Tributos;
    bool TemClassificacao = false;
    QString CstInterno, CfopInterno;
    bool SemCstOuCfop = false;
};

struct TDmVarnel::TProdutosRecalculo {
    QHash<int, TProdutoItem> Produtos;
    // What the last entry's re-post left agreeing with a fresh before-post: the lines as the dataset then
    // held them (its rows stamp, 0: none), under that stamp of the order and those two sale rules; the lines
    // whose re-post was refused stay to be tried again. While these hold, a line can only differ through its
    // product, and only the entry's own product is read anew.
    quint64 LinhasConferidas = 0;
    std::vector<QVariant> Carimbo;
    bool SemEstoque = false, SemValorNegativo = false;
    QSet<int> Recusadas;
};

namespace {

void LeTributos(TDataSet *ds, TProdutoTributos &t) {
    t.PrecoCompra = F(ds, "PRECO_COMPRA")->AsFloat();
    t.MargemLucro = F(ds, "MARGEM_LUCRO")->AsFloat();
    t.ReducaoBase = F(ds, "REDUCAO_BASE")->AsFloat();
    t.MVA = F(ds, "MVA")->AsFloat();
    t.AliquotaICMS = F(ds, "ALIQUOTA_ICMS")->AsFloat();
    t.CstPis = F(ds, "CST_PIS")->AsString();
    t.AliquotaPis = F(ds, "ALIQUOTA_PIS")->AsFloat();
    t.CstCofins = F(ds, "CST_COFINS")->AsString();
    t.AliquotaCofins = F(ds, "ALIQUOTA_COFINS")->AsFloat();
}

void LeClassificacao(TDataSet *ds, const char *cst, const char *cfop, TProdutoItem &p) {
    p.CstInterno = F(ds, cst)->AsString();
    p.CfopInterno = F(ds, cfop)->AsString();
    p.SemCstOuCfop = Vazio(F(ds, cst)) || Vazio(F(ds, cfop));
}

// The tax classification of the product in CdsProdutos, read through the data module's dataset.
void LeClassificacaoProduto(TDmVarnel &dm, TProdutoItem &p) {
    p.TemClassificacao = dm.Dados_ProdClassificacao(F(dm.CdsProdutos, "CLASIFICACAO_FISCAL")->AsInteger());
    if (p.TemClassificacao) LeClassificacao(dm.CdsProdutoClassificacao, "CST_INTERNO", "CFOP_INTERNO", p);
}

// The line's typed values its before-post works from (its CST as stored).
TLinhaZelimo LinhaDe(TDataSet *ds) {
    TLinhaZelimo linha;
    linha.Quantidade = F(ds, "QUANTIDADE")->AsFloat();
    linha.Valor = F(ds, "VALOR")->AsFloat();
    linha.Desconto = F(ds, "DESCONTO")->AsFloat();
    linha.Acrescimo = F(ds, "ACRESCIMO")->AsFloat();
    linha.ValorReal = F(ds, "VALOR_REAL")->AsFloat();
    linha.CST = F(ds, "CST")->AsString();
    return linha;
}

// What the before-post stores on a line beyond the stamp, column by column: the classification's codes, the
// product's base reduction and MVA, the margin, the total and the taxes (PIS and COFINS only where the
// product's code carries them; otherwise the line keeps what it held).
std::vector<std::pair<const char *, QVariant>>
ValoresPost(const TLinhaZelimo &linha, const TProdutoItem &classificacao, const TProdutoTributos &produto) {
    const TCalculoItemZelimo r = CalculaItemZelimo(linha, produto);
    std::vector<std::pair<const char *, QVariant>> v = {
        {"CST", classificacao.CstInterno},
        {"CFOP", classificacao.CfopInterno},
        {"REDUCAO_BASE", produto.ReducaoBase},
        {"MVA", produto.MVA},
        {"MARGEM", r.Margem},
        {"VALOR_TOTAL", r.ValorTotal},
    };
    const struct {
        const TContribuicaoItem *Item;
        const char *Cst, *Base, *Aliquota, *Valor;
    } contribuicoes[] = {
        {&r.PIS, "CST_PIS", "BASE_PIS", "ALIQ_PIS", "VALOR_PIS"},
        {&r.COFINS, "CST_COFINS", "BASE_COFINS", "ALIQ_COFINS", "VALOR_COFINS"},
    };
    for (const auto &c : contribuicoes)
        if (c.Item->Aplica)
            v.insert(v.end(), {{c.Cst, c.Item->CST},
                               {c.Base, c.Item->Base},
                               {c.Aliquota, c.Item->Aliquota},
                               {c.Valor, c.Item->Valor}});
    v.insert(v.end(), {{"BASE_ICMS", r.BaseICMS},
                       {"ALIQ_ICMS", r.AliqICMS},
                       {"VALOR_ICMS", r.ValorICMS},
                       {"BASE_ICMS_ST", r.BaseICMSST},
                       {"ALIQ_ICMS_ST", r.AliqICMSST},
                       {"VALOR_ICMS_ST", r.ValorICMSST}});
    return v;
}

// A stored value and the one a post would give it: texts compared without the padding of fixed-width
// columns, numbers as numbers, and two empties alike.
bool MesmoValor(const QVariant &guardado, const QVariant &novo) {
    if (guardado.isNull() || novo.isNull()) return guardado.isNull() == novo.isNull();
    if (novo.typeId() == QMetaType::QString || guardado.typeId() == QMetaType::QString)
        return guardado.toString().trimmed() == novo.toString().trimmed();
    return guardado.toDouble() == novo.toDouble();
}

// Restores a flag's pointer on every way out.
template <typename T> struct TRestaura {
    T &Alvo;
    T Antes;
    TRestaura(T &alvo, T valor) : Alvo(alvo), Antes(alvo) { Alvo = valor; }
    ~TRestaura() { Alvo = Antes; }
};

// The failures of an entry's writes that are no refused line nor save: the database's disk that took nothing
// and its server gone or silent. The caller tells them once, in the operator's words.
bool FalhaDoBanco(const Exception &erro) {
    return dynamic_cast<const EFalhaDisco *>(&erro) || dynamic_cast<const EConexaoPerdida *>(&erro);
}

} // namespace

bool TDmVarnel::InsereItemCupom(double pQuant, double pAcres, double pDesc, double pPreco) {
    // A failed entry gives its number back: the next line takes it, and the numbers keep no gap.
    const int numItem = sNumItem;
    int idZelimo = 0;
    // Undone with the entry's transaction: the number, and the lines as the database holds them.
    const auto desfeita = [&] {
        sNumItem = numItem;
        try {
            if (CdsZelimoItens->IsEditing()) CdsZelimoItens->Cancel();
            if (idZelimo > 0) Dados_ZelimoItens(idZelimo);
        } catch (...) {
        }
    };
    try {
        // Items hang only on a zelimo already in the database.
        if (!TemRegistro(CdsZelimos) || CdsZelimos->IsEditing() || CdsZelimos->ChangeCount() > 0)
            return false;
        if (!TemRegistro(CdsProdutos)) return false;
        idZelimo = F(CdsZelimos, "ID")->AsInteger();
        const int idProduto = F(CdsProdutos, "ID")->AsInteger();

        // The product as the caller has just read it into CdsProdutos (its tax data and stock), with its tax
        // classification read once, after the refusals below: the new line's before-post reads none of them
        // again.
        TProdutosRecalculo lidos;
        TProdutoItem &lido = lidos.Produtos[idProduto];
        lido.Existe = true;
        lido.Estoque = F(CdsProdutos, "ESTOQUE")->AsFloat();
        LeTributos(CdsProdutos, lido.Tributos);

        // The wholesale prices, the new line and the re-posted lines commit together or not at all. Inside a
        // caller's transaction (the sales screen's entry with the tax burden, the table and pre-sale copies)
        // a refused entry undoes the caller's whole transaction: no savepoint of its own.
        TTransacaoZelimo transacao(false);
        bool atacado = false;
        const auto recusa = [&] {
            transacao.Desfaz();
            sNumItem = numItem;
            if (atacado || CdsZelimoItens->ChangeCount() > 0) Dados_ZelimoItens(idZelimo);
            return false;
        };

        double preco = pPreco > 0 ? pPreco : F(CdsProdutos, "PRECO_VENDA")->AsFloat();
        const double quantCaixa = F(CdsProdutos, "QUANT_CAIXA")->AsFloat();
        const bool precoAtacado =
            quantCaixa > 0 && quantCaixa <= RetornaQtdeProdCupom(idZelimo, idProduto) + pQuant;
        if (precoAtacado) preco = F(CdsProdutos, "PRECO_ATACADO")->AsFloat();
        // Amounts the lines, the zelimo's totals and the money type cannot hold are refused with their own
        // message before anything is written (a negative quantity too, whatever the discount).
        if (const QString recusado = RecusaValoresItem(pQuant, preco, pDesc, pAcres); !recusado.isEmpty()) {
            ShowMessage(recusado);
            return recusa();
        }
        if (precoAtacado) {
            atacado = true;
            AtualizaPrecoItem(idZelimo, idProduto, preco);
        }
        if (pDesc >= pQuant * preco) {
            ShowMessage(QStringLiteral("O desconto deve ser menor que o preço total!"));
            return recusa();
        }
        if (pAcres > pQuant * preco) {
            ShowMessage(QStringLiteral("O acrescimo não pode exceder à 100% do total!"));
            return recusa();
        }
        LeClassificacaoProduto(*this, lido);

        if (!CdsZelimoItens->Active()) Dados_ZelimoItens(idZelimo);
        // The lines as they stand before the new one: the earlier check holds only while they are unchanged.
        const quint64 linhasAntes = CdsZelimoItens->RowsStamp();
        CdsZelimoItens->Append();
        F(CdsZelimoItens, "IDPRODUTO")->SetAsInteger(idProduto);
        F(CdsZelimoItens, "QUANTIDADE")->SetAsFloat(pQuant);
        F(CdsZelimoItens, "VALOR")->SetAsFloat(Arredonda(PAFECF->gDecimais, preco));
        F(CdsZelimoItens, "DESCONTO")->SetAsFloat(Arredonda(PAFECF->gDecimais, pDesc));
        F(CdsZelimoItens, "ACRESCIMO")->SetAsFloat(Arredonda(PAFECF->gDecimais, pAcres));
        F(CdsZelimoItens, "EAN13")->SetAsString(F(CdsProdutos, "EAN13")->AsString());
        F(CdsZelimoItens, "DESCRICAO")->SetAsString(F(CdsProdutos, "DESCRICAO")->AsString());
        try {
            const TRestaura<TProdutosRecalculo *> emUso(FProdutosRecalculo, &lidos);
            CdsZelimoItens->Post();
            CdsZelimoItens->ApplyUpdates(0);
        } catch (const Exception &erro) {
            if (FalhaDoBanco(erro)) throw; // no refused line (below)
            // The save routine's report of a refused line; the zelimo stays as it was.
            ShowMessage(erro.Message());
            if (CdsZelimoItens->IsEditing()) CdsZelimoItens->Cancel();
            recusa();
            Dados_Produto(idProduto);
            return false;
        }
        // Every earlier line re-posted (a wholesale price, this product read anew), worked out from the
        // products held for the zelimo: only the lines whose stored values change are written, and while the
        // lines stand as the last entry left them only those of this product are worked out, so an entry
        // costs about the same for the first line and the sixtieth.
        const int idNovaLinha = F(CdsZelimoItens, "ID")->AsInteger();
        TProdutosRecalculo &doZelimo = ProdutosDoZelimo(idZelimo);
        const bool conferidas = doZelimo.LinhasConferidas != 0 && doZelimo.LinhasConferidas == linhasAntes;
        doZelimo.LinhasConferidas = 0;
        doZelimo.Produtos.insert(idProduto, lido);
        RepostaItensAlterados(doZelimo, idNovaLinha, conferidas ? idProduto : 0);
        if (CdsZelimoItens->ChangeCount() > 0) CdsZelimoItens->ApplyUpdates(0);
        if (!CdsZelimoItens->Locate(QStringLiteral("ID"), idNovaLinha)) CdsZelimoItens->Last();
        doZelimo.LinhasConferidas = CdsZelimoItens->RowsStamp();
        transacao.Confirma();
        return true;
    } catch (const Exception &erro) {
        desfeita();
        // The database's disk or server failing: the caller tells why, once, and undoes its own steps.
        if (FalhaDoBanco(erro)) throw;
        return false;
    } catch (...) {
        desfeita();
        return false;
    }
}

void TDmVarnel::RecalculaTotalTributoItens(int pIDZelimo) {
    TTransacaoZelimo transacao;
    Dados_ZelimoItens(pIDZelimo);
    RepostaItens(pIDZelimo);
    try {
        CdsZelimoItens->ApplyUpdates(0);
        transacao.Confirma();
    } catch (const Exception &erro) {
        // As the save routine reports it; the lines stay as they were saved.
        transacao.Desfaz();
        ShowMessage(erro.Message());
        Dados_ZelimoItens(pIDZelimo);
    }
}

bool TDmVarnel::SomaCargaTributariaItem() {
    TClientDataSet *itens = CdsZelimoItens;
    const double total = ArredondaABNT(PAFECF->gDecimais,
                                       F(itens, "QUANTIDADE")->AsFloat() * F(itens, "VALOR")->AsFloat() -
                                           F(itens, "DESCONTO")->AsFloat() + F(itens, "ACRESCIMO")->AsFloat())
                             .ToDouble();
    const auto aliquota = [this](const char *nome) {
        return TemRegistro(CdsNCM) ? F(CdsNCM, nome)->AsFloat() : 0.0;
    };
    const struct {
        const char *Campo, *Aliquota;
    } cargas[] = {{"VALOR_CARGA_TRIB", "ALIQ_NACIONAL"},
                  {"VAL_CARGA_FED", "ALIQ_NACIONAL"},
                  {"VAL_CARGA_EST", "ALIQ_ESTADUAL"},
                  {"VAL_CARGA_MUN", "ALIQ_MUNICIPAL"}};
    CdsZelimos->Edit();
    for (const auto &c : cargas) {
        TField *carga = F(CdsZelimos, c.Campo);
        carga->SetAsFloat(carga->AsFloat() + total * aliquota(c.Aliquota) / 100);
    }
    // A step of the entry's transaction, which a failure undoes whole. The database's disk or server failing
    // is no refused save: the zelimo goes back to what the database holds, and the caller tells why, once.
    try {
        CdsZelimos->Post();
        if (CdsZelimos->ChangeCount() > 0) CdsZelimos->ApplyUpdates(0);
        return true;
    } catch (const Exception &erro) {
        if (FalhaDoBanco(erro)) {
            if (CdsZelimos->IsEditing()) CdsZelimos->Cancel();
            CdsZelimos->CancelUpdates();
            throw;
        }
        ShowMessage(erro.Message());
        return false;
    }
}

namespace {

// The products of the zelimo's lines with their classifications, in one statement (a product sold on
// several lines comes once for each); a product already held stays as it is.
void LeProdutosZelimo(int pIDZelimo, QHash<int, TProdutoItem> &produtos) {
    auto q =
        Consulta(Linhas({"select p.id, p.estoque, p.preco_compra, p.margem_lucro, p.reducao_base, p.mva,",
                         "p.aliquota_icms, p.cst_pis, p.aliquota_pis, p.cst_cofins, p.aliquota_cofins,",
                         "c.id as id_classificacao, c.cst_interno, c.cfop_interno", "from zelimo_itens i",
                         "join produtos p on p.id = i.idproduto",
                         "left join produtos_classificacao c on c.id = coalesce(p.clasificacao_fiscal, 0)",
                         "where i.idzelimo = :pID"}));
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        const int id = F(q.get(), "ID")->AsInteger();
        if (produtos.contains(id)) continue;
        TProdutoItem &p = produtos[id];
        p.Existe = true;
        p.Estoque = F(q.get(), "ESTOQUE")->AsFloat();
        LeTributos(q.get(), p.Tributos);
        p.TemClassificacao = !F(q.get(), "ID_CLASSIFICACAO")->IsNull();
        if (p.TemClassificacao) LeClassificacao(q.get(), "CST_INTERNO", "CFOP_INTERNO", p);
    }
}

// Re-posts the current line in memory; a line refused again is left as saved before, with the save
// routine's report (false).
bool RepostaLinha(TClientDataSet *itens) {
    itens->Edit();
    try {
        itens->Post();
        return true;
    } catch (const Exception &erro) {
        if (itens->IsEditing()) itens->Cancel();
        ShowMessage(erro.Message());
        return false;
    }
}

} // namespace

void TDmVarnel::RepostaItens(int pIDZelimo) {
    TProdutosRecalculo produtos;
    LeProdutosZelimo(pIDZelimo, produtos.Produtos);
    const TRestaura<TProdutosRecalculo *> emUso(FProdutosRecalculo, &produtos);
    for (CdsZelimoItens->First(); !CdsZelimoItens->Eof(); CdsZelimoItens->Next())
        RepostaLinha(CdsZelimoItens);
}

TDmVarnel::TProdutosRecalculo &TDmVarnel::ProdutosDoZelimo(int pIDZelimo) {
    if (!FProdutosZelimo || FIDProdutosZelimo != pIDZelimo) {
        FProdutosZelimo = std::make_shared<TProdutosRecalculo>();
        FIDProdutosZelimo = pIDZelimo;
    }
    return *FProdutosZelimo;
}

void TDmVarnel::RepostaItensAlterados(TProdutosRecalculo &pProdutos, int pIDNovaLinha, int pSoProduto) {
    TClientDataSet *itens = CdsZelimoItens;
    const auto indice = [itens](const char *nome) {
        return itens->FieldByName(QLatin1String(nome))->Index();
    };
    const int iID = indice("ID"), iProduto = indice("IDPRODUTO"), iZelimo = indice("IDZELIMO");
    const int linhas = itens->RecordCount();
    // The dataset may still hold the lines of the zelimo before, which this entry does not touch.
    const auto doZelimo = [&](int l) { return itens->RowValue(l, iZelimo).toInt() == FIDProdutosZelimo; };
    // The order's stamp, as the before-post copies it.
    std::vector<std::pair<int, QVariant>> carimbo;
    std::vector<QVariant> valoresCarimbo;
    for (const char *campo : {"COO", "CCF", "GNF", "NUMSERIEECF"}) {
        carimbo.emplace_back(indice(campo), F(CdsZelimos, campo)->Value());
        valoresCarimbo.push_back(carimbo.back().second);
    }
    const bool semEstoque = gEstoqueNegativo == QLatin1String("N");
    const bool semValorNegativo = gPermitirValorNegativo == QLatin1String("N");
    // Only the lines of the product read anew (and those refused before) can differ from what the last
    // entry left, unless the order's stamp or the sale rules changed since.
    const bool soProduto = pSoProduto > 0 && valoresCarimbo == pProdutos.Carimbo &&
                           semEstoque == pProdutos.SemEstoque &&
                           semValorNegativo == pProdutos.SemValorNegativo;
    const QSet<int> recusadasAntes = soProduto ? pProdutos.Recusadas : QSet<int>();
    pProdutos.Carimbo = std::move(valoresCarimbo);
    pProdutos.SemEstoque = semEstoque;
    pProdutos.SemValorNegativo = semValorNegativo;
    pProdutos.Recusadas.clear();

    // A line entered elsewhere (a zelimo recovered or copied) has its product read once, for all of them.
    if (!soProduto)
        for (int l = 0; l < linhas; ++l)
            if (doZelimo(l) && !pProdutos.Produtos.contains(itens->RowValue(l, iProduto).toInt())) {
                LeProdutosZelimo(FIDProdutosZelimo, pProdutos.Produtos);
                break;
            }
    std::unordered_map<std::string_view, int> indices;
    const auto valor = [&](int l, const char *nome) {
        auto it = indices.find(nome);
        if (it == indices.end()) it = indices.emplace(nome, indice(nome)).first;
        return itens->RowValue(l, it->second);
    };

    std::vector<int> alteradas;
    for (int l = 0; l < linhas; ++l) {
        const int idLinha = itens->RowValue(l, iID).toInt();
        if (idLinha == pIDNovaLinha || !doZelimo(l)) continue;
        const int idProduto = itens->RowValue(l, iProduto).toInt();
        if (soProduto && idProduto != pSoProduto && !recusadasAntes.contains(idLinha)) continue;
        const auto p = pProdutos.Produtos.constFind(idProduto);
        TLinhaZelimo linha;
        linha.Quantidade = valor(l, "QUANTIDADE").toDouble();
        linha.Valor = valor(l, "VALOR").toDouble();
        linha.Desconto = valor(l, "DESCONTO").toDouble();
        linha.Acrescimo = valor(l, "ACRESCIMO").toDouble();
        linha.ValorReal = valor(l, "VALOR_REAL").toDouble();
        linha.CST = valor(l, "CST").toString();
        // A line its rules would refuse goes through the post, which says why.
        const bool recusada = p == pProdutos.Produtos.constEnd() || !p->Existe || linha.Desconto < 0 ||
                              linha.Acrescimo < 0 || !(linha.Valor > 0) || !(linha.Quantidade > 0) ||
                              (semEstoque && p->Estoque < linha.Quantidade) ||
                              (semValorNegativo && p->Tributos.PrecoCompra > linha.Valor) ||
                              !p->TemClassificacao || p->SemCstOuCfop;
        bool muda = recusada || !MesmoValor(linha.CST, p->CstInterno);
        for (const auto &[i, v] : carimbo)
            muda = muda || !MesmoValor(itens->RowValue(l, i), v);
        if (!muda)
            for (const auto &[campo, v] : ValoresPost(linha, *p, p->Tributos))
                if (!MesmoValor(valor(l, campo), v)) {
                    muda = true;
                    break;
                }
        if (muda) alteradas.push_back(l);
    }

    const TRestaura<TProdutosRecalculo *> emUso(FProdutosRecalculo, &pProdutos);
    for (const int l : alteradas) {
        itens->SetRecNo(l + 1);
        if (!RepostaLinha(itens)) pProdutos.Recusadas.insert(F(itens, "ID")->AsInteger());
    }
}

void TDmVarnel::ContinuaNumeroItem() {
    TClientDataSet *itens = CdsZelimoItens;
    int maior = 0;
    if (itens->Active()) {
        for (itens->First(); !itens->Eof(); itens->Next())
            maior = std::max(maior, F(itens, "NUM_ITEM")->AsInteger());
        itens->First();
    }
    sNumItem = maior;
}

void TDmVarnel::CdsZelimoItensNewRecord(TDataSet *DataSet) {
    sNumItem = sNumItem + 1;
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("ZELIMO_ITENS")));
    F(DataSet, "IDZELIMO")->SetAsInteger(TemRegistro(CdsZelimos) ? F(CdsZelimos, "ID")->AsInteger() : 0);
    for (const char *campo : {"VALOR", "VALOR_REAL", "DESCONTO", "ACRESCIMO", "VALOR_TOTAL"})
        F(DataSet, campo)->SetAsFloat(0);
    F(DataSet, "CANCELADO")->SetAsString(QStringLiteral("N"));
    // The column's default, set here so the digest a new line is posted with is the one it is read back with.
    F(DataSet, "DESC_APLICADO")->SetAsString(QStringLiteral("N"));
    F(DataSet, "NUM_ITEM")->SetAsInteger(sNumItem);
}

void TDmVarnel::CdsZelimoItensBeforePost(TDataSet *DataSet) {
    if (!xAtMD5) CalculaItem(DataSet);
    CarimbaDocumento(DataSet);
}

void TDmVarnel::CalculaItem(TDataSet *DataSet) {
    if (F(DataSet, "DESCONTO")->AsFloat() < 0 || F(DataSet, "ACRESCIMO")->AsFloat() < 0 ||
        !(F(DataSet, "VALOR")->AsFloat() > 0) || !(F(DataSet, "QUANTIDADE")->AsFloat() > 0))
        Recusa("Não é permitido valores negativos!!!");
    // The entry roads refuse these before writing; a line edited in place is held to the same bounds.
    if (const QString recusa =
            RecusaValoresItem(F(DataSet, "QUANTIDADE")->AsFloat(), F(DataSet, "VALOR")->AsFloat(),
                              F(DataSet, "DESCONTO")->AsFloat(), F(DataSet, "ACRESCIMO")->AsFloat());
        !recusa.isEmpty())
        Recusa(recusa);
    const int idProduto = F(DataSet, "IDPRODUTO")->AsInteger();
    // In a recalculation the products were read once for every line; otherwise the line's product is
    // loaded into CdsProdutos, where it stays after the post.
    const TProdutoItem *lido = nullptr;
    if (FProdutosRecalculo) {
        const auto it = FProdutosRecalculo->Produtos.constFind(idProduto);
        static const TProdutoItem ausente;
        lido = it != FProdutosRecalculo->Produtos.constEnd() ? &*it : &ausente;
    }
    if (gEstoqueNegativo == QLatin1String("N") &&
        !(lido ? lido->Existe && lido->Estoque >= F(DataSet, "QUANTIDADE")->AsFloat()
               : EstoqueSuficiente(idProduto, F(DataSet, "QUANTIDADE")->AsFloat())))
        Recusa("O produto não pode fica com estoque negativo. Verifique!!!");
    if (idProduto == 0) Recusa("É necessário selecionar o produto!!!");

    TProdutoItem carregado;
    if (!lido) {
        Dados_Produto(idProduto);
        LeTributos(CdsProdutos, carregado.Tributos);
    }
    const TProdutoTributos &produto = lido ? lido->Tributos : carregado.Tributos;
    if (gPermitirValorNegativo == QLatin1String("N") && produto.PrecoCompra > F(DataSet, "VALOR")->AsFloat())
        Recusa("O Preco de Venda não pode ser menor que preço de compra!!!");

    if (!lido) LeClassificacaoProduto(*this, carregado);
    const TProdutoItem &classificacao = lido ? *lido : carregado;
    if (!classificacao.TemClassificacao)
        Recusa("A classificação tributária do produto não foi localizada !!!");
    if (classificacao.SemCstOuCfop) Recusa("Classificação sem CST ou CFOP. Verifique!!!");
    F(DataSet, "CST")->SetAsString(classificacao.CstInterno);
    // The line's CST as the column holds it (its situation is read from its characters).
    const TLinhaZelimo linha = LinhaDe(DataSet);
    for (const auto &[campo, valor] : ValoresPost(linha, classificacao, produto))
        F(DataSet, campo)->SetValue(valor);
}

// The order's fiscal-printer stamp and the record digest of an item or a payment.
void TDmVarnel::CarimbaDocumento(TDataSet *DataSet) {
    for (const char *campo : {"COO", "CCF", "GNF", "NUMSERIEECF"})
        F(DataSet, campo)->SetValue(TemRegistro(CdsZelimos) ? F(CdsZelimos, campo)->Value() : QVariant());
    F(DataSet, "MD5REGISTRO")->SetAsString(MD5Registro(*DataSet));
}

void TDmVarnel::CdsZelimoItensAfterApplyUpdates(TDataSet *DataSet) {
    if (sZelIncObs != QLatin1String("T")) return;
    // Only a saved line gets the default note: after the last line is deleted there is none.
    if (DataSet->IsEmpty() || DataSet->IsEditing() || F(DataSet, "ID")->IsNull()) return;
    const int idZelimo = F(DataSet, "IDZELIMO")->AsInteger();
    const int idItem = F(DataSet, "ID")->AsInteger();
    if (Dados_ZelimoItemObs(idZelimo, idItem)) return;
    cdsZelimoItemObs->Append();
    F(cdsZelimoItemObs, "IDZELIMO")->SetAsInteger(idZelimo);
    F(cdsZelimoItemObs, "IDZELIMOITEM")->SetAsInteger(idItem);
    F(cdsZelimoItemObs, "OBSERVACAO")->SetAsString(QStringLiteral("SEM OBSERVACOES"));
    GravaTransacao(cdsZelimoItemObs);
}

void TDmVarnel::cdsZelimoItemObsNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("ZELIMO_ITENS_OBS")));
}

void TDmVarnel::cdsZelimoSenhaNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("SENHA")));
}

// ---- Payments ---------------------------------------------------------------------------------------------

void TDmVarnel::CdsZelimoFPNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("ZELIMO_FORMAPAG")));
    F(DataSet, "IDZELIMO")->SetAsInteger(TemRegistro(CdsZelimos) ? F(CdsZelimos, "ID")->AsInteger() : 0);
    for (const char *campo : {"VALOR", "TROCO", "DESCONTO"})
        F(DataSet, campo)->SetAsFloat(0);
    F(DataSet, "CONFIRMADO")->SetAsString(QStringLiteral("N"));
    F(DataSet, "VINCULAR")->SetAsString(QStringLiteral("N"));
}

void TDmVarnel::CdsZelimoFPBeforePost(TDataSet *DataSet) {
    CarimbaDocumento(DataSet);
}

// ---- Loaders ---------------------------------------------------------------------------------------------

bool TDmVarnel::Dados_Zelimo(int fID, int pCOO) {
    return Carrega(CdsZelimos,
                   {QStringLiteral("select * from zelimo"), pCOO == 1
                                                                ? QStringLiteral("where zelimo.coo = :pID")
                                                                : QStringLiteral("where zelimo.id = :pID")},
                   {{"pID", fID}});
}

bool TDmVarnel::Dados_Zelimo(TDateTime pDatai, TDateTime pDataf, const QString &pCaixa, int pTipo) {
    const auto data = [](TDateTime d) {
        return QLatin1Char('\'') + FormatDateTime(QStringLiteral("mm/dd/yyyy"), d) + QLatin1Char('\'');
    };
    QStringList sql{QStringLiteral("select * from zelimo"),
                    QStringLiteral("where zelimo.data_zelimo >= ") + data(pDatai),
                    QStringLiteral("and zelimo.data_zelimo <= ") + data(pDataf)};
    if (pTipo == 0)
        sql << QStringLiteral("and zelimo.confirmada = 'S'") << QStringLiteral("and zelimo.coo > 0");
    TParametros parametros;
    // The till travels as a parameter, never pasted into the text.
    if (!pCaixa.isEmpty()) {
        sql << QStringLiteral("and zelimo.caixa = :pCaixa");
        parametros.emplace_back("pCaixa", pCaixa);
    }
    return Carrega(CdsZelimos, sql, parametros);
}

bool TDmVarnel::Dados_ZelimoItens(int fID) {
    return Carrega(CdsZelimoItens, TParametros{{"pID", fID}});
}

bool TDmVarnel::Dados_ZelimoItemObs(int fID, int fIDItem) {
    return Carrega(cdsZelimoItemObs, TParametros{{"ID", fID}, {"IDITEM", fIDItem}});
}

bool TDmVarnel::Dados_ZelimoFP(int fID) {
    return Carrega(CdsZelimoFP,
                   {QStringLiteral("select * from zelimo_formapag f"),
                    QStringLiteral("where f.idzelimo = :pIDZelimo"),
                    // The id breaks ties: two card rows come back in the order they were made.
                    PAFECF->sTipoTef != 0 ? QStringLiteral("order by f.tipo_documento desc, f.id")
                                          : QStringLiteral("order by f.tipo_documento, f.id")},
                   {{"pIDZelimo", fID}});
}

bool TDmVarnel::Dados_ZelimoCompItem(int fIDZel, int fIDItemZel) {
    return Carrega(CdsZelimoCompItem, TParametros{{"pIDZel", fIDZel}, {"pIDItem", fIDItemZel}});
}

void TDmVarnel::CdsZelimoCompItemNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("ZELIMO_COMPOSICAO_ITEM")));
    F(DataSet, "ID_ZELIMO")->SetAsInteger(TemRegistro(CdsZelimos) ? F(CdsZelimos, "ID")->AsInteger() : 0);
    F(DataSet, "ID_ITEMZELIMO")
        ->SetAsInteger(TemRegistro(CdsZelimoItens) ? F(CdsZelimoItens, "ID")->AsInteger() : 0);
    F(DataSet, "TOTAL_M2")->SetAsFloat(0);
    F(DataSet, "VALOR_M2")->SetAsFloat(0);
}

// ---- Totals ----------------------------------------------------------------------------------------------

double TDmVarnel::RetornaTotalCupom(int pIDCupom) {
    return SomaLinhasArredondadas("select zelimo_itens.valor_total as valor from zelimo_itens", pIDCupom,
                                  PAFECF->gDecimais);
}
double TDmVarnel::RetornaTotalDescItensCupom(int pIDCupom) {
    return SomaLinhasArredondadas("select zelimo_itens.desconto as desconto from zelimo_itens", pIDCupom,
                                  PAFECF->gDecimais);
}
double TDmVarnel::RetornaTotalBaseICMS(int pIDCupom) {
    return SomaArredondada("select sum(zelimo_itens.base_icms) as valor from zelimo_itens", pIDCupom,
                           PAFECF->gDecimais);
}
double TDmVarnel::RetornaTotalValICMS(int pIDCupom) {
    return SomaArredondada("select sum(zelimo_itens.valor_icms) as valor from zelimo_itens", pIDCupom,
                           PAFECF->gDecimais);
}
double TDmVarnel::RetornaTotalBasePIS(int pIDCupom) {
    return SomaArredondada("select sum(zelimo_itens.base_pis) as valor from zelimo_itens", pIDCupom,
                           PAFECF->gDecimais);
}
double TDmVarnel::RetornaTotalValPIS(int pIDCupom) {
    return SomaArredondada("select sum(zelimo_itens.valor_pis) as valor from zelimo_itens", pIDCupom,
                           PAFECF->gDecimais);
}
double TDmVarnel::RetornaTotalBaseCOFINS(int pIDCupom) {
    return SomaArredondada("select sum(zelimo_itens.base_cofins) as valor from zelimo_itens", pIDCupom,
                           PAFECF->gDecimais);
}
double TDmVarnel::RetornaTotalValCOFINS(int pIDCupom) {
    return SomaArredondada("select sum(zelimo_itens.valor_cofins) as valor from zelimo_itens", pIDCupom,
                           PAFECF->gDecimais);
}
double TDmVarnel::RetornaTotalCupomSemDesconto(int pIDCupom) {
    return SomaArredondada(
        "select sum(zelimo_itens.valor*zelimo_itens.quantidade) as valor from zelimo_itens", pIDCupom,
        PAFECF->gDecimais);
}

void TDmVarnel::RetornaTotaisTribZelimo(double &BaseICMS, double &ValorICMS, double &BasePIS,
                                        double &ValorPIS, double &BaseCOFINS, double &ValorCOFINS,
                                        int pIDCupom) {
    BaseICMS = ValorICMS = BasePIS = ValorPIS = BaseCOFINS = ValorCOFINS = 0;
    auto q = Consulta(LinhasTotal("select sum(zelimo_itens.base_icms), sum(zelimo_itens.valor_icms), "
                                  "sum(zelimo_itens.base_pis), sum(zelimo_itens.valor_pis), "
                                  "sum(zelimo_itens.base_cofins), sum(zelimo_itens.valor_cofins) "
                                  "from zelimo_itens"));
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDCupom);
    q->Open();
    if (q->IsEmpty()) return;
    double *const destinos[] = {&BaseICMS, &ValorICMS, &BasePIS, &ValorPIS, &BaseCOFINS, &ValorCOFINS};
    for (int i = 0; i < 6; ++i)
        *destinos[i] = Arredonda(PAFECF->gDecimais, q->Fields(i)->AsFloat());
}

double TDmVarnel::RetornaAMenorDiferencaDoPercDesconto(int pIDCupom) {
    auto q = Consulta(Linhas(
        {"select min(produtos.perc_desc - "
         "(zelimo_itens.desconto * 100 / (zelimo_itens.quantidade * zelimo_itens.valor))) "
         "as valor from zelimo_itens",
         "inner join produtos on produtos.id = zelimo_itens.idproduto", "where zelimo_itens.idzelimo = :pID",
         "and zelimo_itens.cancelado = 'N'", "and zelimo_itens.quantidade * zelimo_itens.valor <> 0"}));
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDCupom);
    q->Open();
    return q->IsEmpty() ? 0 : Arredonda(PAFECF->gDecimais, q->Fields(0)->AsFloat());
}

double TDmVarnel::RetornaTotalFormaPafCupom(int pID) {
    auto q = Consulta(
        Linhas({"select sum(fp.valor) as total", "from zelimo_formapag fp", "where fp.idzelimo = :pID"}));
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(pID);
    q->Open();
    return q->IsEmpty() ? 0 : Arredonda(PAFECF->gDecimais, q->Fields(0)->AsFloat());
}

// ---- Digest refresh --------------------------------------------------------------------------------------

void TDmVarnel::AjustarMD5Zelimo(int IDZelimo) {
    struct TRefresco {
        bool &Flag;
        explicit TRefresco(bool &f) : Flag(f) { Flag = true; }
        ~TRefresco() { Flag = false; }
    } refresco(xAtMD5);
    // Inside the caller's transaction (the closing's booking) each save is a step of it, and one that fails
    // undoes the booking; a row whose digest stands writes nothing.
    if (Dados_Zelimo(IDZelimo, 0)) {
        CdsZelimos->Edit();
        GravaNoLancamento(CdsZelimos);
    }
    Dados_ZelimoItens(IDZelimo);
    for (CdsZelimoItens->First(); !CdsZelimoItens->Eof(); CdsZelimoItens->Next()) {
        CdsZelimoItens->Edit();
        if (!GravaNoLancamento(CdsZelimoItens) && CdsZelimoItens->IsEditing()) CdsZelimoItens->Cancel();
    }
}

// ---- Operations nothing invokes ---------------------------------------------------------------------------

bool TDmVarnel::RegistraItemECF(QString &Mensagem, const QString &sQuant) {
    try {
        TProdutoECF produto;
        produto.Tributacao = F(CdsProdutos, "TRIBUTACAO")->AsInteger();
        produto.AliquotaICMS = F(CdsProdutos, "ALIQUOTA_ICMS")->AsFloat();
        produto.Fracionado = Trim(F(CdsProdutos, "FRACIONADO")->AsString()) == QLatin1String("S");
        produto.Unidade = F(CdsProdutos, "UNIDADE")->AsString();
        produto.EAN13 = F(CdsProdutos, "EAN13")->AsString();
        produto.Descricao = F(CdsProdutos, "DESCRICAO")->AsString();
        const auto item =
            MontaItemECF(produto, PAFECF->gModeloECF, StrToFloat(sQuant),
                         F(CdsZelimoItens, "VALOR")->AsFloat(), F(CdsZelimoItens, "DESCONTO")->AsFloat(),
                         F(CdsZelimoItens, "ACRESCIMO")->AsFloat(), PAFECF->gFormatoDec);
        if (!item) {
            Mensagem = QStringLiteral("Aliquota do produto não esta definida!!!");
            return false;
        }
        if (!PAFECF->ImprimeItemECF(item->Unidade, item->EAN, item->Descricao, item->Aliquota, item->Tipo,
                                    item->Quantidade, item->Valor, item->Desconto, item->TipoDescAcre)) {
            Mensagem = QStringLiteral("Erro ao imprimir o registro no cupom!");
            return false;
        }
        return true;
    } catch (const std::exception &) {
        Mensagem = QStringLiteral("Erro generico ao registrar o item!");
        return false;
    }
}

bool TDmVarnel::VerificaCampos() {
    const bool completo =
        F(CdsZelimos, "IDCLIENTE")->AsInteger() != 0 && F(CdsZelimos, "ID_VENDEDOR")->AsInteger() != 0 &&
        F(CdsZelimos, "ID_CLASSIFICACAO")->AsInteger() != 0 && F(CdsZelimos, "TIPODOC")->AsInteger() >= 0 &&
        !Vazio(F(CdsZelimos, "ZELIMO_NUM")) && F(CdsZelimos, "ID_FORMAPAG")->AsInteger() != 0;
    if (!completo) {
        Aviso(cAtencao, QStringLiteral("Os campos indicados com * são de preenchimento obrigatórios."));
        Abort();
    }
    return true;
}

void TDmVarnel::ApagaRegistroItem(int IDItem) {
    auto q = Consulta(Linhas({"delete from zelimo_itens i", "where i.id = :pID"}));
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(IDItem);
    q->ExecSQL();
}

void TDmVarnel::VerificaRateiaDescontoNota(int pID) {
    if (gRatearDescItens != QLatin1String("S")) return;
    auto q = Consulta(Linhas({"execute procedure proc_rateia_desconto_itens(:pID)"}));
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(pID);
    q->ExecSQL();
}
