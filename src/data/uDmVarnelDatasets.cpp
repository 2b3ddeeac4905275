// Declaration of the data module's datasets, one row per dataset: members, connection, provider table name,
// design-time SQL, declared fields (from the till column layouts) and events. The module's creation walks
// these tables in order; later topics add their own table to Declaracoes().
#include "uDmVarnel.h"

namespace {

using D = TDmVarnel;

// Fields from the column layout of a till table: all its dataset columns, or those listed in order.
constexpr D::TCampos Layout(const char *tabela, const char *colunas = nullptr) {
    // Without a column list the dataset gets the table's whole set of dataset columns; with one,
    // such as "ID,NOME" for CdsContatoAux, only those, in that order. A list has to agree with the
    // columns its select returns, so a change to one needs the same change in the other. The third
    // member stays empty here because it is for fields declared by hand, as the in-memory datasets
    // do with the arrays below.
    return {tabela, colunas, {}};
}

// ---- In-memory layouts ----------------------------------------------------------------------------------

const TDmVarnel::TDefCampo kCamposCdsRegistros[] = {
    {"Registro", ftString, 2},
    {"Total", ftInteger, 0},
};
// The third value is the text length. Eighteen characters hold a CNPJ with its punctuation, the
// longer of the two documents, and a punctuated CPF needs 14. ID is text here, unlike the integer
// IDPRODUTO of kCamposCdsListaEstoque, so code that fills both must not treat the two keys alike.
const TDmVarnel::TDefCampo kCamposCdsClienteAux[] = {
    {"ID", ftString, 10},
    {"DESCRICAO", ftString, 50},
    {"CNPJCPF", ftString, 18},
};
// One row pairs a block code of up to four characters with an integer count. Length matters only
// for text, so the integer field gives 0.
const TDmVarnel::TDefCampo kCamposControleLinhaBloco[] = {
    {"BLOCO", ftString, 4},
    {"QUANT", ftInteger, 0},
};
// The lengths bound what a row can hold: 50 characters of description and 3 of unit. They are
// fixed here and do not follow the PRODUTOS layout, so a wider column there needs a matching
// change in this array.
const TDmVarnel::TDefCampo kCamposCdsListaEstoque[] = {
    {"IDPRODUTO", ftInteger, 0},
    {"DESCRICAO", ftString, 50},
    {"UNIDADE", ftString, 3},
};
// The rate is text, so a code keeps its leading zeros, and it can serve as the key under which a
// total is gathered. The total is floating point and can be added to directly.
const TDmVarnel::TDefCampo kCamposCdsReg60A[] = {
    {"ALIQUOTA_TRIB", ftString, 4},
    {"TOTALIZADOR", ftFloat, 0},
};

// ---- The datasets ----------------------------------------------------------------------------------------

const D::TDeclaracao kCadastros[] = {
    {&D::CdsContatos, &D::QryContatos, &D::DspContatos, "CdsContatos", D::TBase::Caixa, "CONTATO",
     "select * from contato\nwhere contato.id = :pID", Layout("CONTATO"), &D::CdsContatosNewRecord,
     &D::CdsContatosBeforePost},
    {&D::CdsContatosADC, &D::QryContatosADC, &D::DspContatosADC, "CdsContatosADC", D::TBase::Caixa,
     "CONTATO_ADC", "select * from contato_adc\nwhere contato_adc.ID_CONTATO = :pID", Layout("CONTATO_ADC"),
     &D::CdsContatosADCNewRecord},
    {&D::CdsContatoAux, &D::QryContatoAux, &D::DspContatoAux, "CdsContatoAux", D::TBase::Caixa, "CONTATO",
     "select contato.id, contato.nome from contato", Layout("CONTATO", "ID,NOME")},
    {&D::CdsCliForAux, &D::QryCliForAux, &D::DspCliForAux, "CdsCliForAux", D::TBase::Caixa, "CONTATO",
     "select contato.id, contato.nome from contato\n"
     "where (contato.tipo_contato = :pTipoContato or contato.tipo_contato = 'A')",
     Layout("CONTATO", "ID,NOME")},
    {&D::CdsEndereco, &D::QryEndereco, &D::DspEndereco, "CdsEndereco", D::TBase::Caixa, "ENDERECO",
     "select * from endereco\nwhere endereco.cep = :pCep", Layout("ENDERECO"), &D::CdsEnderecoNewRecord},
    {&D::CdsTipoEnd, &D::QryTipoEnd, &D::DspTipoEnd, "CdsTipoEnd", D::TBase::Caixa, "TIPOENDERECO",
     "select * from tipoendereco", Layout("TIPOENDERECO")},
    {&D::CdsUF, &D::QryUF, &D::DspUF, "CdsUF", D::TBase::Caixa, "UF", "select * from uf\norder by uf.uf",
     Layout("UF")},
    {&D::CdsCodCidade, &D::QryCodCidade, &D::DspCodCidade, "CdsCodCidade", D::TBase::Caixa, "COD_MUN_IBGE",
     "select * from cod_mun_ibge c\nwhere c.uf_sigla = :pUF", Layout("COD_MUN_IBGE")},
    {&D::CdsAgenda, &D::QryAgenda, &D::DspAgenda, "CdsAgenda", D::TBase::Caixa, "AGENDA",
     "select * from agenda\nwhere agenda.data between :pDatai and :pDataf", Layout("AGENDA"),
     &D::CdsAgendaNewRecord},
    {&D::CdsFuncionarios, &D::QryFuncionarios, &D::DspFuncionarios, "CdsFuncionarios", D::TBase::Caixa,
     "FUNCIONARIO", "select * from funcionario\nwhere funcionario.id = :pID", Layout("FUNCIONARIO"),
     &D::CdsFuncionariosNewRecord},
    {&D::CdsUsuarios, &D::QryUsuarios, &D::DspUsuarios, "CdsUsuarios", D::TBase::Caixa, "USUARIOS",
     "select * from usuarios\nwhere upper(usuarios.usuario) = :pUsuario", Layout("USUARIOS"),
     &D::CdsUsuariosNewRecord, &D::CdsUsuariosBeforePost},
    {&D::CdsGrupo, &D::QryGrupo, &D::DspGrupo, "CdsGrupo", D::TBase::Caixa, "GRUPO",
     "select * from grupo\norder by grupo.descricao", Layout("GRUPO"), &D::CdsGrupoNewRecord, nullptr,
     &D::CdsGrupoAfterScroll},
    {&D::CdsSubGrupo, &D::QrySubGrupo, &D::DspSubGrupo, "CdsSubGrupo", D::TBase::Caixa, "SUBGRUPO",
     "select * from subgrupo\nwhere subgrupo.idgrupo = :pID", Layout("SUBGRUPO"), &D::CdsSubGrupoNewRecord},
    {&D::CdsProdutos, &D::QryProdutos, &D::DspProdutos, "CdsProdutos", D::TBase::Caixa, "PRODUTOS",
     "select * from produtos\nwhere produtos.id = :pID", Layout("PRODUTOS"), &D::CdsProdutosNewRecord,
     &D::CdsProdutosBeforePost, &D::CdsProdutosAfterScroll, &D::CdsProdutosAfterApplyUpdates},
    {&D::CdsEstoque, &D::QryEstoque, &D::DspEstoque, "CdsEstoque", D::TBase::Caixa, "ESTOQUE",
     "select * from estoque\nwhere estoque.idproduto = :pIDProd\nand estoque.idempresa = :pIDEmpresa",
     Layout("ESTOQUE"), &D::CdsEstoqueNewRecord},
    {&D::CdsProdutos2, &D::QryProdutos2, &D::DspProdutos2, "CdsProdutos2", D::TBase::Caixa, "PRODUTOS",
     "select * from produtos", Layout("PRODUTOS")},
    {&D::CdsTabela, &D::QryTabela, &D::DspTabela, "CdsTabela", D::TBase::Caixa, "PRODUTOS",
     "select * from produtos\nwhere produtos.id = :pID", Layout("PRODUTOS")},
    {&D::CdsProdutoAux, &D::QryProdutoAux, &D::DspProdutoAux, "CdsProdutoAux", D::TBase::Caixa, "PRODUTOS",
     "select p.id, p.descricao, p.unidade, p.grupo, p.aliquota_icms, p.preco_venda, p.margem_lucro,\n"
     "p.tipoprod, p.tipo_produto, p.preco_compra, p.ippt, p.iat\nfrom produtos p\norder by p.descricao",
     Layout("PRODUTOS", "ID,DESCRICAO,UNIDADE,GRUPO,ALIQUOTA_ICMS,PRECO_VENDA,MARGEM_LUCRO,TIPOPROD,TIPO_"
                        "PRODUTO,PRECO_COMPRA,IPPT,IAT")},
    {&D::CdsProdutoClassificacao, &D::QryProdutoClassificacao, &D::DspProdutoClassificacao,
     "ProdutoClassificacao", D::TBase::Caixa, "PRODUTOS_CLASSIFICACAO",
     "select * from produtos_classificacao", Layout("PRODUTOS_CLASSIFICACAO"),
     &D::CdsProdutoClassificacaoNewRecord},
    {&D::CdsProdutoComposto, &D::QryProdutoComposto, &D::DspProdutoComposto, "CdsProdutoComposto",
     D::TBase::Caixa, "PRODUTO_COMPOSTO", "select * from produto_composto\nwhere produto_composto.id = :pID",
     Layout("PRODUTO_COMPOSTO"), &D::CdsProdutoCompostoNewRecord, &D::CdsProdutoCompostoBeforePost},
    {&D::CdsProdutoFornecedor, &D::QryProdutoFornecedor, &D::DspProdutoFornecedor, "CdsProdutoFornecedor",
     D::TBase::Caixa, "PRODUTO_FORNECEDOR", "select * from produto_fornecedor\nwhere idProduto = :pIDProd",
     Layout("PRODUTO_FORNECEDOR"), &D::CdsProdutoFornecedorNewRecord, &D::CdsProdutoFornecedorBeforePost},
    {&D::CdsTabelaComissao, &D::QryTabelaComissao, &D::DspTabelaComissao, "CdsTabelaComissao",
     D::TBase::Caixa, "TABELA_COMISSAO", "select * from tabela_comissao\nwhere idproduto = :pIDProd",
     Layout("TABELA_COMISSAO"), &D::CdsTabelaComissaoNewRecord},
    {&D::CdsZelimoClass, &D::QryZelimoClass, &D::DspZelimoClass, "CdsZelimoClass", D::TBase::Caixa,
     "ZELIMO_CLASSIFICACAO",
     "select * from zelimo_classificacao\nwhere zelimo_classificacao.tipo_movimento = :pTipo\n"
     "order by zelimo_classificacao.descricao",
     Layout("ZELIMO_CLASSIFICACAO"), &D::CdsZelimoClassNewRecord},
    {&D::CdsFormaPag, &D::QryFormaPag, &D::DspFormaPag, "CdsFormaPag", D::TBase::Caixa, "FORMA_PAGTO",
     "select * from forma_pagto\norder by forma_pagto.descricao", Layout("FORMA_PAGTO"),
     &D::CdsFormaPagNewRecord},
    {&D::CdsContador, &D::QryContador, &D::DspContador, "CdsContador", D::TBase::Caixa, "CONTADOR",
     "select * from contador\nwhere contador.id = :pID", Layout("CONTADOR"), &D::CdsContadorNewRecord},
    {&D::CdsEmpresa, &D::QryEmpresa, &D::DspEmpresa, "CdsEmpresa", D::TBase::Caixa, "EMPRESA",
     "select * from empresa", Layout("EMPRESA"), &D::CdsEmpresaNewRecord, nullptr, &D::CdsEmpresaAfterScroll},
    // The CONFIG provider takes the table name its query's SQL gives.
    {&D::CdsConfig, &D::QryConfig, &D::DspConfig, "CdsConfig", D::TBase::Caixa, "",
     "select * from config\nwhere config.ID_EMPRESA = :pID", Layout("CONFIG"), &D::CdsConfigNewRecord,
     &D::CdsConfigBeforePost},
    {&D::CdsDadosTecnicos, &D::QryDadosTecnicos, &D::DspDadosTecnicos, "CdsDadosTecnicos", D::TBase::Caixa,
     "DADOS_TECNICOS", "select * from dados_tecnicos", Layout("DADOS_TECNICOS"),
     &D::CdsDadosTecnicosNewRecord, &D::CdsDadosTecnicosBeforePost},
    {&D::CdsBandeiras, &D::QryBandeiras, &D::DspBandeiras, "CdsBandeiras", D::TBase::Caixa, "BANDEIRAS_TEF",
     "select * from bandeiras_tef b\nwhere b.debito_credito = :pTipo", Layout("BANDEIRAS_TEF")},
    // Generic pairs: SQL and fields from their users.
    {&D::CdsConsulta, &D::QryConsulta, &D::DspConsulta, "CdsConsulta", D::TBase::Caixa, "", "", {}},
    {&D::CdsRelatorios, &D::QryRelatorios, &D::DspRelatorios, "CdsRelatorios", D::TBase::Caixa, "", "", {}},
};

// Values are matched by position: dataset, query, provider, name, connection, provider table, SQL,
// fields, then the events in the order new record, before post, after scroll, after apply updates.
// Events left off the end are null, but one skipped in the middle needs an explicit nullptr, as
// CdsGrupo in kCadastros shows. Here only CdsProduto_Aliquota has an event, to fill in new rows.
// Parameter names such as pCodigo and pID are a contract with the code that opens the dataset, so
// renaming one here means renaming it there too.
const D::TDeclaracao kTributos[] = {
    {&D::CdsNCM, &D::QryNCM, &D::DspNCM, "CdsNCM", D::TBase::Caixa, "NCM",
     "select * from NCM\nwhere NCM.Codigo = :pCodigo", Layout("NCM")},
    {&D::CdsProduto_Aliquota, &D::QryProduto_Aliquota, &D::DspProduto_Aliquota, "CdsProduto_Aliquota",
     D::TBase::Caixa, "PRODUTO_ALIQUOTA",
     "select * from produto_aliquota\nwhere produto_aliquota.idproduto = :pID", Layout("PRODUTO_ALIQUOTA"),
     &D::CdsProduto_AliquotaNewRecord},
    {&D::CdsCST, &D::QryCST, &D::DspCST, "CdsCST", D::TBase::Caixa, "CST",
     "select * from cst\norder by cst.codigo", Layout("CST")},
    {&D::CdsCFOP, &D::QryCFOP, &D::DspCFOP, "CdsCFOP", D::TBase::Caixa, "CFOP",
     "select * from cfop\norder by cfop.cfcod", Layout("CFOP")},
    {&D::CdsCest, &D::QryCest, &D::DspCest, "CdsCest", D::TBase::Caixa, "TAB_CEST",
     "select * from tab_cest c", Layout("TAB_CEST")},
    {&D::CdsCSTPISCOFINS, &D::QryCSTPISCOFINS, &D::DspCSTPISCOFINS, "CdsCSTPISCOFINS", D::TBase::Caixa,
     "CST_PIS_COFINS", "select * from cst_pis_cofins", Layout("CST_PIS_COFINS")},
};

// This SQL includes both ends of the period, as does the >= and <= pair in the Dados_DocECF
// overload for dates, and both use the parameters pDatai, pDataf and pCaixa. The loaders pass
// their own SQL text, so a change to the filter has to be made in both places. The two events work
// in sequence on a new row: the first fills its defaults, the second stores the digest over them
// when it is posted.
const D::TDeclaracao kFiscais[] = {
    {&D::CdsControleDoc, &D::QryControleDoc, &D::DspControleDoc, "CdsControleDoc", D::TBase::Caixa,
     "CONTROLEDOCECF",
     "select * from controledocecf\nwhere controledocecf.data between :pDatai and :pDataf\n"
     "and controledocecf.caixa = :pCaixa",
     Layout("CONTROLEDOCECF"), &D::CdsControleDocNewRecord, &D::CdsControleDocBeforePost},
};

// Created empty at start, never saved.
const D::TDeclaracao kMemoria[] = {
    {&D::CdsRegistros, nullptr, nullptr, "CdsRegistros", D::TBase::Memoria, "", "", kCamposCdsRegistros},
    {&D::CdsClienteAux, nullptr, nullptr, "CdsClienteAux", D::TBase::Memoria, "", "", kCamposCdsClienteAux},
    {&D::ControleLinhaBloco, nullptr, nullptr, "ControleLinhaBloco", D::TBase::Memoria, "", "",
     kCamposControleLinhaBloco},
    {&D::CdsListaEstoque, nullptr, nullptr, "CdsListaEstoque", D::TBase::Memoria, "", "",
     kCamposCdsListaEstoque},
    {&D::CdsReg60A, nullptr, nullptr, "CdsReg60A", D::TBase::Memoria, "", "", kCamposCdsReg60A},
};

} // namespace

// The span is a view of the static array, so nothing is copied and it stays valid for the whole
// run. Its length comes from the array, which means a new row needs no count to be updated. The
// arrays are private to this source file, and these functions are how other code reaches them.
std::span<const D::TDeclaracao> TDmVarnel::DeclaracoesCadastros() {
    return kCadastros;
}
// Kept apart from the general registers so that tax tables can grow on their own. Apart from NCM,
// looked up by code, and the rates of one product, these datasets read their whole table.
std::span<const D::TDeclaracao> TDmVarnel::DeclaracoesTributos() {
    return kTributos;
}
// Holds a single row today, yet is returned as a span like the others, so Declaracoes can treat it
// the same way and more rows can be added without touching the callers.
std::span<const D::TDeclaracao> TDmVarnel::DeclaracoesFiscais() {
    return kFiscais;
}
// These rows have null query and provider pointers and empty table and SQL texts. Code that walks
// the declarations has to check for TBase::Memoria, or for the null pointers, before it uses
// either. Their fields come from the arrays at the top because there is no till table to take a
// layout from.
std::span<const D::TDeclaracao> TDmVarnel::DeclaracoesMemoria() {
    return kMemoria;
}

// Orders, cash, tables, fiscal registers and fuel records add their tables here as their topics come.
std::vector<std::span<const D::TDeclaracao>> TDmVarnel::Declaracoes() {
    // Each call builds a new vector, but its seven spans still point at the static tables, so only
    // the small views are copied. The order of this list is the order in which datasets are
    // created, with the in-memory ones last. A new group has to be added here, or its datasets are
    // never declared to the module. A dataset belongs in just one group, since a second row would
    // declare the same member twice.
    return {DeclaracoesCadastros(), DeclaracoesTributos(), DeclaracoesFiscais(),
            DeclaracoesZelimos(),   DeclaracoesCaixa(),    DeclaracoesRegistros(), DeclaracoesMemoria()};
}
