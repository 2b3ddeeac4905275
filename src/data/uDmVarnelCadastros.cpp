// Master data: customers and the address book, employees and users, groups, products with their
// composition, suppliers and commissions, classifications, payment forms, the accountant, states; their
// loaders, new-record defaults and before-post rules.
#include "DBClient.h"
#include "Dialogs.h"
#include "FalhaDisco.h"
#include "Instalacao.h"
#include "MD5.h"
#include "ProtectedStorage.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uMirrors.h"

#include <cmath>
#include <memory>

namespace {

const QString cAtencao = QStringLiteral("Atenção");

// Field assignments of a new record, as a table.
void Padroes(TDataSet *ds, std::initializer_list<std::pair<const char *, QVariant>> valores) {
    // Values are written in the order listed, into whatever record the dataset is currently
    // inserting or editing, so the caller must have it in one of those states.
    for (const auto &[campo, valor] : valores)
        ds->FieldByName(QLatin1String(campo))->SetValue(valor);
}

// The table name picks the id sequence and need not match the dataset's own name. The id is taken
// when the record is created, not when it is posted, so detail rows and callers can read it at
// once.
void NovoID(TDataSet *ds, const QString &tabela, const char *campo = "ID") {
    ds->FieldByName(QLatin1String(campo))->SetAsInteger(RetornaProximoID(tabela));
}

// Gives 0 when the dataset is closed or empty. The new-record handlers of detail tables use it as
// the parent key, so a detail created with no parent loaded gets parent 0 instead of raising an
// error.
int IDAtual(TClientDataSet *cds, const char *campo = "ID") {
    if (!cds->Active() || cds->IsEmpty()) return 0;
    return cds->FieldByName(QLatin1String(campo))->AsInteger();
}

// Each entry becomes one line of the SQL text, so words need no trailing space to stay apart.
QStringList Linhas(std::initializer_list<const char *> linhas) {
    QStringList l;
    for (const char *s : linhas)
        l << QString::fromUtf8(s);
    return l;
}

// An ad-hoc query on the main connection.
std::unique_ptr<TSQLQuery> Consulta(std::initializer_list<const char *> linhas) {
    // The query comes back closed: the caller binds its parameters and then calls Open or ExecSQL.
    // The unique_ptr frees it at the end of the caller's scope, so nothing read from it may be
    // kept by pointer.
    auto q = std::make_unique<TSQLQuery>();
    q->SQLConnection = gConexaoPrincipal;
    for (const char *s : linhas)
        q->SQL().Add(QString::fromUtf8(s));
    return q;
}

// Searched from top to bottom by retorna_Descricao, so the order carries no meaning. The names are
// converted with fromLatin1 and must stay plain ASCII: an accented letter in a UTF-8 source would
// come out as two wrong characters.
const std::pair<const char *, const char *> kEstados[] = {
    {"AM", "AMAZONAS"},
    {"AC", "ACRE"},
    {"RR", "RORAIMA"},
    {"RO", "RONDONIA"},
    {"RN", "RIO GRANDE DO NORTE"},
    {"RS", "RIO GRANDE DO SUL"},
    {"GO", "GOIAS"},
    {"MG", "MINAS GERAIS"},
    {"RJ", "RIO DE JANEIRO"},
    {"SP", "SAO PAULO"},
    {"ES", "ESPIRITO SANTO"},
    {"BA", "BAHIA"},
    {"CE", "CEARA"},
    {"MT", "MATO GROSSO"},
    {"AP", "AMAPA"},
    {"MS", "MATO GROSSO DO SUL"},
    {"TO", "TOCANTIS"},
    {"SE", "SERGIPE"},
    {"PE", "PERNAMBUCO"},
    {"MA", "MARANHAO"},
    {"PI", "PIAUI"},
    {"PR", "PARANA"},
    {"PA", "PARA"},
    {"DF", "DISTRITO FEDERAL"},
    {"AL", "ALAGOAS"},
    {"PB", "PARAIBA"},
    {"SC", "SANTA CATARINA"},
};

} // namespace

// ---- Loaders ---------------------------------------------------------------------------------------------

bool TDmVarnel::Dados_Contato(int fID) {
    // The load replaces whatever CdsContatos held, as the other loaders on the same dataset do.
    // IDAtual(CdsContatos) then gives the parent id for new CdsContatosADC rows.
    return Carrega(CdsContatos, Linhas({"select * from contato", "where contato.id = :pID"}), {{"pID", fID}});
}

// Contacts of kind 'A' are returned for every kind asked for. As CdsContatosNewRecord starts
// records with 'A', a contact whose kind was never changed shows up in each of these lists.
bool TDmVarnel::Dados_Contato(const QString &fTipoContato) {
    return Carrega(CdsContatos,
                   Linhas({"select * from contato", "where (contato.tipo_contato = :pTipo",
                           "or contato.tipo_contato = 'A')"}),
                   {{"pTipo", fTipoContato}});
}

// The comparison is on the exact text, so the document must be passed with the same punctuation,
// or lack of it, as it was stored with.
bool TDmVarnel::Dados_ContatoCPF(const QString &fCNPJCPF) {
    return Carrega(CdsContatos, Linhas({"select * from contato", "where contato.cnpj_cpf = :pCNPJ"}),
                   {{"pCNPJ", fCNPJCPF}});
}

bool TDmVarnel::Dados_ContatoADC(int fID) {
    return Carrega(CdsContatosADC, TParametros{{"pID", fID}});
}
bool TDmVarnel::Dados_ContatoAux() {
    return Carrega(CdsContatoAux, TParametros{});
}
bool TDmVarnel::Dados_CliFor(const QString &fTipoContato) {
    return Carrega(CdsCliForAux, TParametros{{"pTipoContato", fTipoContato}});
}

// Finds all streets under one postal code, while the overload with fRua narrows it to one street.
// Both fill CdsEndereco, so a call to either discards the rows of the other.
bool TDmVarnel::Dados_Endereco(const QString &fCep) {
    return Carrega(CdsEndereco, Linhas({"select * from endereco", "where endereco.cep = :pCep"}),
                   {{"pCep", fCep}});
}

// Grava_Endereco uses this as its duplicate test, taking a true result to mean that the address is
// already stored.
bool TDmVarnel::Dados_Endereco(const QString &fCep, const QString &fRua) {
    return Carrega(
        CdsEndereco,
        Linhas({"select * from endereco", "where endereco.cep = :pCep", "and endereco.endereco = :pRua"}),
        {{"pCep", fCep}, {"pRua", fRua}});
}

bool TDmVarnel::Dados_UF() {
    return Carrega(CdsUF, TParametros{});
}

// Without ValidarCidade, pNome is a state abbreviation and all its municipalities are loaded. With
// it, mid(2) drops the two leading digits, so "3550308" is searched as "50308". The parameter is
// called pUF in both queries, whichever value it carries.
bool TDmVarnel::Dados_CodCidade(const QString &pNome, bool ValidarCidade) {
    // With ValidarCidade the text is a seven-digit code: its last five digits name the municipality.
    if (ValidarCidade)
        return Carrega(CdsCodCidade, Linhas({"select * from cod_mun_ibge c", "where c.cod_municipio = :pUF"}),
                       {{"pUF", pNome.mid(2)}});
    return Carrega(CdsCodCidade, Linhas({"select * from cod_mun_ibge c", "where c.uf_sigla = :pUF"}),
                   {{"pUF", pNome}});
}

// The SQL text and the parameter list grow together: a condition added to one needs its parameter
// in the other. Both ends of the period are included, and the employee filter applies only to a
// positive fIDFunc, so 0 brings the entries of all employees.
bool TDmVarnel::Dados_Agenda(int fIDFunc, TDateTime fDatai, TDateTime fDataf, const QString &fConcluido) {
    QStringList sql = Linhas({"select * from agenda", "where agenda.data between :pDatai and :pDataf"});
    TParametros parametros = {{"pDatai", DateTimeToQDateTime(fDatai)},
                              {"pDataf", DateTimeToQDateTime(fDataf)}};
    if (fIDFunc > 0) {
        sql << QStringLiteral("and agenda.IDFunc = :pIDFunc");
        parametros.push_back({"pIDFunc", fIDFunc});
    }
    sql << QStringLiteral("and agenda.concluido = :pConcluido");
    // Only the first letter counts, in upper case, so "sim" is searched as "S" and "n" as "N", the
    // value CdsAgendaNewRecord writes.
    parametros.push_back({"pConcluido", fConcluido.left(1).toUpper()});
    return Carrega(CdsAgenda, sql, parametros);
}

bool TDmVarnel::Dados_Funcionario(int fIDFunc) {
    return Carrega(CdsFuncionarios, Linhas({"select * from funcionario", "where funcionario.id = :pID"}),
                   {{"pID", fIDFunc}});
}

bool TDmVarnel::Dados_Funcionario() {
    return Carrega(CdsFuncionarios, Linhas({"select * from funcionario"}));
}

// Only the column is upper-cased, not the argument, so the caller must pass the name in capitals:
// "ADMIN" finds a user stored as "Admin", but "admin" does not.
bool TDmVarnel::Dados_Usuarios(const QString &fUsuario) {
    return Carrega(CdsUsuarios,
                   Linhas({"select * from usuarios", "where upper(usuarios.usuario) = :pUsuario"}),
                   {{"pUsuario", fUsuario}});
}

bool TDmVarnel::Dados_Usuarios() {
    return Carrega(CdsUsuarios, Linhas({"select * from usuarios"}));
}
bool TDmVarnel::Dados_Grupo() {
    return Carrega(CdsGrupo, TParametros{});
}
bool TDmVarnel::Dados_SubGrupo(int fIDGrupo) {
    return Carrega(CdsSubGrupo, TParametros{{"pID", fIDGrupo}});
}

bool TDmVarnel::Dados_Produto(int fID) {
    return Carrega(CdsProdutos, Linhas({"select * from produtos", "where produtos.id = :pID"}),
                   {{"pID", fID}});
}

bool TDmVarnel::Dados_Produto(const QString &fEAN13) {
    return Carrega(CdsProdutos, Linhas({"select * from produtos", "where produtos.EAN13 = :pEAN13"}),
                   {{"pEAN13", fEAN13}});
}

bool TDmVarnel::Dados_Produto() {
    return Carrega(CdsProdutos, Linhas({"select * from produtos"}));
}
bool TDmVarnel::Dados_Produto2() {
    return Carrega(CdsProdutos2, Linhas({"select * from produtos"}));
}
bool TDmVarnel::Dados_ProdutoAux() {
    return Carrega(CdsProdutoAux, TParametros{});
}

bool TDmVarnel::Dados_ProdClassificacao() {
    return Carrega(CdsProdutoClassificacao, Linhas({"select * from produtos_classificacao"}));
}

bool TDmVarnel::Dados_ProdClassificacao(int pID) {
    return Carrega(CdsProdutoClassificacao,
                   Linhas({"select * from produtos_classificacao", "where produtos_classificacao.id = :pID"}),
                   {{"pID", pID}});
}

bool TDmVarnel::Dados_ProdComposto(int fID) {
    return Carrega(CdsProdutoComposto, TParametros{{"pID", fID}});
}
bool TDmVarnel::Dados_ProdFornecedor(int fIDProduto) {
    return Carrega(CdsProdutoFornecedor, TParametros{{"pIDProd", fIDProduto}});
}
bool TDmVarnel::Dados_TabelaComissao(int fIDProduto) {
    return Carrega(CdsTabelaComissao, TParametros{{"pIDProd", fIDProduto}});
}

// The single parameter pTipo carries either value, matched to the chosen condition. With fTipo 2
// and fID 7 the query asks for id 7 and the 2 is ignored; with fID 0 it asks for movement kind 2.
bool TDmVarnel::Dados_ZelimoClassificacao(int fTipo, int fID) {
    // A classification id, when given, wins over the movement kind.
    return Carrega(CdsZelimoClass,
                   {QStringLiteral("select * from zelimo_classificacao"),
                    fID != 0 ? QStringLiteral("where zelimo_classificacao.id = :pTipo")
                             : QStringLiteral("where zelimo_classificacao.tipo_movimento = :pTipo"),
                    QStringLiteral("order by zelimo_classificacao.descricao")},
                   {{"pTipo", fID != 0 ? fID : fTipo}});
}

bool TDmVarnel::Dados_FormaPagto() {
    return Carrega(CdsFormaPag, TParametros{});
}
bool TDmVarnel::Dados_Contador() {
    return Carrega(CdsContador, Linhas({"select * from contador"}));
}
bool TDmVarnel::Dados_Contador(int pID) {
    return Carrega(CdsContador, Linhas({"select * from contador", "where contador.id = :pID"}),
                   {{"pID", pID}});
}

// There are three outcomes: the load's own result, false after an error whose message was already
// shown, and an EFalhaDisco that leaves by exception. The disk handler has to stay ahead of the
// general one, so that a read failure does not turn into a plain false.
bool TDmVarnel::Dados_Empresa() {
    try {
        return Carrega(CdsEmpresa, Linhas({"select * from empresa"}));
    } catch (const EFalhaDisco &e) {
        // A database that cannot be read (damaged, its disk failing) is no till without a company: the start
        // must not offer to set one up over it. Told by the caller's guard; the engine's own text goes to
        // the error log for support (a log that cannot be written hides nothing).
        try {
            GravaLogErro(QStringLiteral("ConexaoDados"), QStringLiteral("Dados_Empresa"),
                         e.Message() + QStringLiteral(" - ") + e.Detalhe);
        } catch (const std::exception &) {
        }
        // The inner try has ended by now, so the bare throw passes on the original disk failure
        // even when writing the log raised an exception of its own.
        throw;
    } catch (const Exception &e) {
        ShowMessage(e.Message());
        return false;
    }
}

bool TDmVarnel::Dados_Empresa(int fID) {
    return Carrega(CdsEmpresa, Linhas({"select * from empresa", "where empresa.id = :pID"}), {{"pID", fID}});
}

bool TDmVarnel::Dados_Config(int fID) {
    return Carrega(CdsConfig, TParametros{{"pID", fID}});
}
bool TDmVarnel::Dados_DadosTecnicos() {
    return Carrega(CdsDadosTecnicos, TParametros{});
}
bool TDmVarnel::Dados_Bandeiras(const QString &fTipo) {
    return Carrega(CdsBandeiras, TParametros{{"pTipo", fTipo}});
}

// Stock is kept per product and company, so both keys are needed to reach one row.
// CdsProdutosAfterApplyUpdates takes a false result to mean that the row has yet to be created.
bool TDmVarnel::Dados_Estoque(int pIDProduto, int pIDEmpresa) {
    return Carrega(CdsEstoque,
                   Linhas({"select * from estoque", "where estoque.idproduto = :pIDProd",
                           "and estoque.idempresa = :pIDEmpresa"}),
                   {{"pIDProd", pIDProduto}, {"pIDEmpresa", pIDEmpresa}});
}

// ---- New-record defaults ---------------------------------------------------------------------------------

void TDmVarnel::CdsContatosNewRecord(TDataSet *DataSet) {
    // Customers take the highest id plus one; an empty table starts at 1.
    DataSet->FieldByName(QStringLiteral("ID"))
        ->SetAsInteger(std::max(1, RetornaMaxID(QStringLiteral("CONTATO"))));
    // Kind 'A' makes the new contact match any kind passed to Dados_Contato until the user picks a
    // narrower one.
    Padroes(DataSet, {{"ATIVO", QStringLiteral("T")}, {"TIPO_CONTATO", QStringLiteral("A")}});
    DataSet->FieldByName(QStringLiteral("DATA_CAD"))->SetAsDateTime(DataAtual());
}

// The contact must be the current record of CdsContatos when the row is added; with none loaded,
// ID_CONTATO becomes 0.
void TDmVarnel::CdsContatosADCNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("CONTATO_ADC"));
    DataSet->FieldByName(QStringLiteral("ID_CONTATO"))->SetAsInteger(IDAtual(CdsContatos));
}

void TDmVarnel::CdsEnderecoNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("ENDERECO"));
}

void TDmVarnel::CdsAgendaNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("AGENDA"));
    // An entry left with employee 0 appears only when Dados_Agenda is called without an employee,
    // because its filter is added for positive ids alone.
    Padroes(DataSet, {{"IDFUNC", 0}, {"CONCLUIDO", QStringLiteral("N")}});
    DataSet->FieldByName(QStringLiteral("DATA"))->SetAsDateTime(DataAtual());
    DataSet->FieldByName(QStringLiteral("HORA"))->SetAsDateTime(HoraAtual());
}

void TDmVarnel::CdsFuncionariosNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("FUNCIONARIO"));
    Padroes(DataSet, {{"ATIVO", QStringLiteral("T")}, {"COMISSAO", QStringLiteral("N")}, {"TIPO_COM", 0}});
}

void TDmVarnel::CdsUsuariosNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("USUARIOS"));
}

void TDmVarnel::CdsGrupoNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("GRUPO"));
    Padroes(DataSet, {{"ATIVO", QStringLiteral("T")}, {"ATIVO_VENDA", QStringLiteral("T")}});
}

// Reloading on each move keeps CdsSubGrupo limited to the current group. CdsSubGrupoNewRecord
// relies on the same position when it takes IDGRUPO from CdsGrupo.
void TDmVarnel::CdsGrupoAfterScroll(TDataSet *DataSet) {
    Dados_SubGrupo(DataSet->FieldByName(QStringLiteral("ID"))->AsInteger());
}

void TDmVarnel::CdsSubGrupoNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("SUBGRUPO"));
    DataSet->FieldByName(QStringLiteral("IDGRUPO"))->SetAsInteger(IDAtual(CdsGrupo));
    DataSet->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("T"));
}

void TDmVarnel::CdsProdutosNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("PRODUTOS"));
    // The sale price of 0 doubles as "not filled in": CdsProdutosBeforePost replaces it with a
    // price worked out from PRECO_COMPRA and MARGEM_LUCRO. The margin starts from the global
    // gMargemLucro, so a user who types only the purchase price still gets a sale price.
    Padroes(DataSet, {{"ATIVO", QStringLiteral("T")},
                      {"CONTROLAR_ESTOQUE", QStringLiteral("S")},
                      {"PERC_DESC", 0.0},
                      {"PERC_COM", 0.0},
                      {"PRECO_COMPRA", 0.0},
                      {"PRECO_VENDA", 0.0},
                      {"ESTOQUE", 0.0},
                      {"ALIQUOTA_ICMS", 0.0},
                      {"ALIQUOTA_IPI", 0.0},
                      {"QUANT_CAIXA", 1.0},
                      {"TIPOPROD", 0},
                      {"TIPO_PRODUTO", 0},
                      {"MARGEM_LUCRO", gMargemLucro},
                      {"IPPT", QStringLiteral("T")},
                      {"IAT", QStringLiteral("T")},
                      {"EDITA_DESC_ZEL", QStringLiteral("F")},
                      // Not-null switches: the values the server pull gives its products.
                      {"BENS_CONSUMO", QStringLiteral("N")},
                      {"PROD_COMPONENTE", QStringLiteral("N")},
                      {"PRODUTO_PAI", QStringLiteral("F")}});
}

// Only the id and the company are set here. IDPRODUTO is left to whoever appends the row, as
// CdsProdutosAfterApplyUpdates does.
void TDmVarnel::CdsEstoqueNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("ESTOQUE"));
    DataSet->FieldByName(QStringLiteral("IDEMPRESA"))->SetAsInteger(gIDEmpresa);
}

void TDmVarnel::CdsProdutoClassificacaoNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("PRODUTOS_CLASSIFICACAO"));
    Padroes(DataSet, {{"ALIQUOTA", 0.0}, {"REDUCAO", 0.0}, {"ALIQUOTA_EFETIVA", 0.0}});
}

// No new id is drawn for this table: all component rows of one composite share its ID and differ
// by ID_PRODUTO.
void TDmVarnel::CdsProdutoCompostoNewRecord(TDataSet *DataSet) {
    // The composite product; the component goes in ID_PRODUTO.
    DataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(IDAtual(CdsProdutos));
}

// The product must be the current record of CdsProdutos; the supplier's name is filled in later,
// by CdsProdutoFornecedorBeforePost.
void TDmVarnel::CdsProdutoFornecedorNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("PRODUTO_FORNECEDOR"));
    DataSet->FieldByName(QStringLiteral("IDPRODUTO"))->SetAsInteger(IDAtual(CdsProdutos));
}

void TDmVarnel::CdsTabelaComissaoNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("TABELA_COMISSAO"));
    DataSet->FieldByName(QStringLiteral("IDPRODUTO"))->SetAsInteger(IDAtual(CdsProdutos));
}

void TDmVarnel::CdsZelimoClassNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("ZELIMO_CLASSIFICACAO"));
}

void TDmVarnel::CdsFormaPagNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("FORMA_PAGTO"));
    DataSet->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("T"));
}

void TDmVarnel::CdsContadorNewRecord(TDataSet *DataSet) {
    NovoID(DataSet, QStringLiteral("CONTADOR"));
}

// ---- Before-post rules -----------------------------------------------------------------------------------

void TDmVarnel::CdsContatosBeforePost(TDataSet *DataSet) {
    // Every customer address enters the address book once; the post goes on whatever that save did.
    auto campo = [DataSet](const char *nome) {
        return DataSet->FieldByName(QLatin1String(nome))->AsString();
    };
    Grava_Endereco(campo("CEP_END"), campo("ENDERECO"), campo("BAIRRO_END"), campo("CIDADE_END"),
                   campo("UF_END"));
}

void TDmVarnel::CdsUsuariosBeforePost(TDataSet *DataSet) {
    TField *funcionario = DataSet->FieldByName(QStringLiteral("ID_FUNCIONARIO"));
    // Both null and 0 count as no employee chosen. Abort raises a silent exception that stops the
    // post, so the warning is the only message shown and the record stays open for correction.
    if (funcionario->IsNull() || funcionario->AsInteger() == 0) {
        Aviso(cAtencao, QStringLiteral("É necessário selecionar o funcionario!"));
        Abort();
    }
    // Only a password typed or changed in this edit is hashed; a stored hash is never hashed again.
    TField *senha = DataSet->FieldByName(QStringLiteral("SENHA"));
    const QString valor = senha->AsString();
    // A record being inserted has no earlier value to compare with, so its password always counts
    // as changed. When an existing user is edited and only the name changes, Value equals OldValue
    // and the stored hash is left as it is.
    const bool alterada = DataSet->State() == dsInsert || senha->Value() != senha->OldValue();
    // An empty password is stored empty rather than as the hash of an empty text.
    if (alterada && !valor.isEmpty() && !EhHashSenha(valor)) senha->SetAsString(HashSenha(valor));
}

// tipoCalcPerc chooses what the margin is a percentage of. Kind 0 puts it on the cost: 80 with a
// factor of 1.20 gives 96. Kind 1 puts it on the sale price: 80 divided by a factor of 0.80 gives
// 100, of which 20 is the margin. Any other kind gives 0.
double TDmVarnel::PrecoPelaMargem(double precoCompra, double margem, int tipoCalcPerc, int decimais) {
    double preco = 0;
    if (tipoCalcPerc == 0) {
        preco = precoCompra * FatorPercentual(QStringLiteral("P"), margem);
    } else if (tipoCalcPerc == 1) {
        // A margin of 100 or more on the price has no finite or positive price: the price stays 0.
        const double fator = FatorPercentual(QStringLiteral("N"), margem);
        if (fator > 0) preco = precoCompra / fator;
    }
    return ArredondaABNT(decimais, preco).ToDouble();
}

void TDmVarnel::CdsProdutosBeforePost(TDataSet *DataSet) {
    // A price other than 0 is kept as typed, even if the cost or the margin changed in the same
    // edit. To have it worked out again, the field must be set back to 0 before the post.
    TField *venda = DataSet->FieldByName(QStringLiteral("PRECO_VENDA"));
    // A save of the stock walk changes only the stock: a typed-price product keeps asking for its price.
    if (venda->AsFloat() == 0 && !xMovEstoque)
        venda->SetAsFloat(PrecoPelaMargem(DataSet->FieldByName(QStringLiteral("PRECO_COMPRA"))->AsFloat(),
                                          DataSet->FieldByName(QStringLiteral("MARGEM_LUCRO"))->AsFloat(),
                                          gTipoCalcPerc, PAFECF->gDecimais));
    // A product without a barcode gets its own id padded with zeros to 13 positions, so id 42
    // becomes "0000000000042" and can be found through Dados_Produto by EAN13. A code containing
    // only spaces counts as missing.
    TField *ean = DataSet->FieldByName(QStringLiteral("EAN13"));
    if (ean->AsString().trimmed().isEmpty())
        ean->SetAsString(StrZero(DataSet->FieldByName(QStringLiteral("ID"))->AsString(), 13));
    // This has to come after the price and the barcode are filled in, so that the hash is computed
    // on the record as it will be stored. A rule that changes another field belongs above this
    // line.
    DataSet->FieldByName(QStringLiteral("MD5REGISTRO"))->SetAsString(MD5Registro(*DataSet));
    // A product first saved here gets its stock row for the session's company once it is applied.
    if (DataSet->State() == dsInsert) {
        const int id = DataSet->FieldByName(QStringLiteral("ID"))->AsInteger();
        const double estoque = DataSet->FieldByName(QStringLiteral("ESTOQUE"))->AsFloat();
        // An earlier entry with the same id is dropped first, so each product is listed once with
        // its latest quantity. If product 42 is posted as new with 5 and later again with 8, only
        // the 8 remains.
        FProdutosNovos.removeIf([id](const auto &p) { return p.first == id; });
        FProdutosNovos.append({id, estoque});
    }
}

// Otherwise each move to another product leaves CdsEstoque holding that product's stock for the
// session's company, replacing the row loaded before.
void TDmVarnel::CdsProdutosAfterScroll(TDataSet *DataSet) {
    // The stock walk has the product's stock row, locked; it loads products only to save their stock.
    if (xMovEstoque) return;
    Dados_Estoque(DataSet->FieldByName(QStringLiteral("ID"))->AsInteger(), gIDEmpresa);
}

void TDmVarnel::CdsProdutosAfterApplyUpdates(TDataSet *DataSet) {
    // The list is emptied before the loop starts, so an apply that happens while the rows are
    // being saved finds nothing pending and no product is handled twice.
    const auto novos = std::exchange(FProdutosNovos, {});
    for (const auto &[id, quantidade] : novos) {
        // A stock row that already exists keeps its quantity; the one typed in the product is used
        // only to create a missing row.
        if (Dados_Estoque(id, gIDEmpresa)) continue;
        // The load just above found no row but left the dataset open, which Append needs.
        // CdsEstoqueNewRecord supplies the id and the company, leaving the product and the
        // quantity to be set here.
        CdsEstoque->Append();
        CdsEstoque->FieldByName(QStringLiteral("IDPRODUTO"))->SetAsInteger(id);
        CdsEstoque->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(quantidade);
        GravaTransacao(CdsEstoque);
    }
}

void TDmVarnel::CdsProdutoCompostoBeforePost(TDataSet *DataSet) {
    TField *produto = DataSet->FieldByName(QStringLiteral("ID_PRODUTO"));
    if (produto->IsNull() || produto->AsInteger() <= 0) {
        Aviso(cAtencao, QStringLiteral("É necessário informar o produto. verifique!!!"));
        Abort();
    }
    // The description is copied into the component row at each post, so renaming the product later
    // does not change it until that row is posted again.
    DataSet->FieldByName(QStringLiteral("DESCRICAO"))
        ->SetAsString(RetornaDescricaoProduto(produto->AsInteger()));
}

// CdsConsulta must still stand on the chosen supplier at the moment of the post. FindField returns
// null for a missing column where FieldByName would raise, so a different query left in
// CdsConsulta without a NOME column leaves the supplier's name untouched.
void TDmVarnel::CdsProdutoFornecedorBeforePost(TDataSet *DataSet) {
    // The supplier chosen in the search the screen ran on CdsConsulta.
    if (CdsConsulta->Active() && !CdsConsulta->IsEmpty() && CdsConsulta->FindField(QStringLiteral("NOME")))
        DataSet->FieldByName(QStringLiteral("NOME_FORNECEDOR"))
            ->SetAsString(CdsConsulta->FieldByName(QStringLiteral("NOME"))->AsString());
}

// ---- Operations ------------------------------------------------------------------------------------------

void TDmVarnel::Grava_Endereco(const QString &fCep, const QString &fEnd, const QString &fBairro,
                               const QString &fCidade, const QString &fUF) {
    // Only the postal code and the street decide whether an address is known. The same pair with
    // another district or city neither adds a row nor updates the stored one.
    if (Dados_Endereco(fCep, fEnd)) return;
    CdsEndereco->Append();
    CdsEndereco->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(fEnd);
    CdsEndereco->FieldByName(QStringLiteral("BAIRRO"))->SetAsString(fBairro);
    CdsEndereco->FieldByName(QStringLiteral("CIDADE"))->SetAsString(fCidade);
    CdsEndereco->FieldByName(QStringLiteral("CEP"))->SetAsString(fCep);
    CdsEndereco->FieldByName(QStringLiteral("UF"))->SetAsString(fUF);
    GravaTransacao(CdsEndereco);
}

// The match is exact and in capitals: "SP" gives "SAO PAULO", while "sp" or an unknown
// abbreviation gives an empty string.
QString TDmVarnel::retorna_Descricao(const QString &fUF) {
    for (const auto &[sigla, nome] : kEstados)
        if (fUF == QLatin1String(sigla)) return QString::fromLatin1(nome);
    return {};
}

// Each abbreviation in the list becomes one new row, with no lookup for a state already stored, so
// the list should hold only those still to be created. One that is absent from kEstados is saved
// with an empty description.
void TDmVarnel::Gera_UF(const QStringList &fUF) {
    if (!CdsUF->Active()) Dados_UF();
    for (const QString &uf : fUF) {
        CdsUF->Append();
        CdsUF->FieldByName(QStringLiteral("UF"))->SetAsString(uf);
        CdsUF->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(retorna_Descricao(uf));
        GravaTransacao(CdsUF);
    }
    GravaTransacao(CdsUF);
}

// True means that another contact holds the document. Passing 0 as pIDExcluir excludes nobody,
// since contact ids start at 1, which suits a customer not yet saved. Contacts whose document is
// null never match the comparison.
bool TDmVarnel::VerificaExisteCPFCad(const QString &pCPFCNPJ, int pIDExcluir) {
    // The customer being edited does not hold its document against itself.
    auto q = Consulta({"select c.id from contato c", "where c.cnpj_cpf = :pCNPJCPF", "and c.id <> :pID"});
    q->ParamByName(QStringLiteral("pCNPJCPF"))->SetAsString(pCPFCNPJ);
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDExcluir);
    q->Open();
    return !q->IsEmpty();
}

// The employee is settled before the user, because CdsUsuariosBeforePost refuses a user without
// one. False means that an exception was caught here, so true by itself does not prove that a user
// was saved.
bool TDmVarnel::Adciona_UsuarioPadrao() {
    try {
        // The users' rule asks for an employee: the default user takes the first active one (the till
        // ships "ADMINISTRADOR"), or a new "ADMINISTRADOR" employee when there is none. The employee's
        // name is the operator name the sales screen and the session questions show.
        int funcionario = 0;
        QString nome = QStringLiteral("ADMINISTRADOR");
        {
            auto q = Consulta(
                {"select first 1 f.id, f.nome from funcionario f", "where f.ativo = 'T'", "order by f.id"});
            q->Open();
            if (!q->IsEmpty()) {
                funcionario = q->FieldByName(QStringLiteral("ID"))->AsInteger();
                // An employee whose name is blank is still used, but the user then shows the
                // default "ADMINISTRADOR".
                const QString doFuncionario = Trim(q->FieldByName(QStringLiteral("NOME"))->AsString());
                if (!doFuncionario.isEmpty()) nome = doFuncionario;
            }
        }
        if (funcionario == 0) {
            // Loading id 0 serves to open the dataset, normally with no rows, so that Append can
            // work on it without fetching the whole table.
            Dados_Funcionario(0);
            CdsFuncionarios->Append();
            CdsFuncionarios->FieldByName(QStringLiteral("NOME"))->SetAsString(nome);
            // The id exists as soon as Append has run CdsFuncionariosNewRecord. It is kept here to
            // link the user created below.
            funcionario = CdsFuncionarios->FieldByName(QStringLiteral("ID"))->AsInteger();
            if (!GravaTransacao(CdsFuncionarios)) return true;
        }
        Dados_Usuarios(QStringLiteral("ADMIN"));
        CdsUsuarios->Append();
        // The initial password goes in as plain text and is hashed by CdsUsuariosBeforePost, which
        // treats the password of an inserted record as changed. The name is cut to 30 characters,
        // so a longer employee name is shortened only in the user record.
        Padroes(CdsUsuarios, {{"USUARIO", QStringLiteral("ADMIN")},
                              {"SENHA", LeInstalacao(QLatin1String(Instalacao::SENHA_INICIAL_USUARIO))},
                              {"ATIVO", QStringLiteral("T")},
                              {"TIPO_USUARIO", 0},
                              {"NOME_USUARIO", nome.left(30)},
                              {"ID_FUNCIONARIO", funcionario}});
        GravaTransacao(CdsUsuarios);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The argument is compared with the employee's id, so a caller holding a user must pass its
// ID_FUNCIONARIO and not the user's own id. An id that is not found gives an empty name.
QString TDmVarnel::RetornaNomeGerente(int IDOperador) {
    auto q = Consulta({"select f.nome from funcionario f", "where f.id = :pID"});
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(IDOperador);
    q->Open();
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("NOME"))->AsString();
}

// "CF" removes only the rows of zelimo marked as synchronized, while "PR" empties the whole
// product table; any other text, including lower case, does nothing. The deletes go straight to
// the database, so client datasets already loaded keep showing the old rows until they are loaded
// again.
void TDmVarnel::OtimizarBancoDados(const QString &Tipo) {
    // Each statement commits on its own outside a save.
    if (Tipo == QLatin1String("CF")) {
        auto q = Consulta({"delete from zelimo p", "where p.sincronizado = 'S'"});
        q->ExecSQL();
    } else if (Tipo == QLatin1String("PR")) {
        auto q = Consulta({"delete from produtos"});
        q->ExecSQL();
    }
}
