/*
 * Describes the database tables as constant arrays of columns, and answers lookups on them. Each
 * row gives a column's name, kind, width and marks; cLayouts ties each array to its table name.
 * LayoutTabela and CampoTabela search by name, while CamposDataset turns a layout into dataset
 * field definitions, using TipoDoCampo for the field kind. The data is never changed after
 * start-up, so there is no call order to respect. A column change made here reaches the dataset
 * definitions without further edits in these functions.
 */
#include "uLayoutTabelas.h"

namespace {

// Widths beyond those of the original terminal: USUARIOS.SENHA and the CONFIG credential columns hold the
// protected forms (salted hash, sealed value), widened by the terminal's own upgrade block.

// Orders
const TCampoTabela cZELIMO[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"ZELIMO_NUM", tcTexto, 10},
    {"IDCLIENTE", tcInteiro, 0, mcObrigatorio},
    {"ID_VENDEDOR", tcInteiro, 0, mcObrigatorio},
    {"DATA_ZELIMO", tcTimeStamp},
    {"HORA_ZELIMO", tcTimeStamp},
    {"DATA_ENTREGA", tcTimeStamp},
    {"HORA_ENTREGA", tcTimeStamp},
    {"ID_CLASSIFICACAO", tcInteiro, 0, mcObrigatorio},
    {"CONFIRMADA", tcTextoFixo, 1},
    {"ENTREGUE", tcTextoFixo, 1},
    {"VALOR", tcDouble},
    {"DESCONTO", tcDouble},
    {"ACRESCIMO", tcDouble},
    {"OUTRAS_DESPESAS", tcDouble},
    {"VALOR_TOTAL", tcDouble},
    {"CANCELADO", tcTextoFixo, 1},
    {"ID_FORMAPAG", tcInteiro},
    {"END_ENTREGA", tcTexto, 30},
    {"NUM_END_ENTREGA", tcTexto, 10},
    {"COMPL_END_ENTREGA", tcTexto, 20},
    {"BAIRRO_END_ENTREGA", tcTexto, 20},
    {"CID_END_ENTREGA", tcTexto, 20},
    {"UF_END_ENTREGA", tcTextoFixo, 2},
    {"CEP_END_ENTREGA", tcTexto, 10},
    {"CLIENTE", tcTexto, 50},
    {"TIPODOC", tcInteiro},
    {"TIPO_ZELIMO", tcInteiro},
    {"VALOR_REAL", tcDouble},
    {"MARGEM_VENDA", tcDouble},
    {"VALOR_COMISSAO", tcDouble},
    {"TOTAL_GERAL", tcDouble},
    {"COO", tcInteiro},
    {"CCF", tcInteiro},
    {"GNF", tcInteiro},
    {"DAV", tcTexto, 1},
    {"CNPJCPF", tcTexto, 18},
    {"INSCEST", tcTexto, 18},
    {"VALOR_TROCO", tcDouble},
    {"CAIXA", tcTexto, 3},
    {"IDEMPRESA", tcInteiro, 0, mcObrigatorio},
    {"DAV_IMPRESSO", tcInteiro},
    {"CST", tcTexto, 3},
    {"CFOP", tcTexto, 4},
    {"ALIQ_ICMS", tcDouble},
    {"BASE_ICMS", tcDouble},
    {"VALOR_ICMS", tcDouble},
    {"ALIQ_ICMS_ST", tcDouble},
    {"BASE_ICMS_ST", tcDouble},
    {"VALOR_ICMS_ST", tcDouble},
    {"VALOR_PIS", tcDouble},
    {"VALOR_COFINS", tcDouble},
    {"VALOR_IPI", tcDouble},
    {"MD5REGISTRO", tcTexto, 32},
    {"NUMPV", tcTexto, 10},
    {"CER", tcInteiro},
    {"ID_MESA", tcInteiro},
    {"ABASTECIMENTO", tcTextoFixo, 1},
    {"STATUS_ABASTEC", tcInteiro},
    {"NUMSERIEECF", tcTexto, 30},
    {"PLACA_VEIC", tcTexto, 10},
    {"ODOMETRO", tcTexto, 10},
    {"CHAVE_NFE", tcTexto, 100},
    {"STATUS_NFE", tcTextoFixo, 3},
    {"PROTOCOLO_NFE", tcTexto, 100},
    {"RECIBO_NFE", tcTexto, 100},
    {"DEVOLUCAO", tcTextoFixo, 1},
    {"NUMERO_DOC", tcTexto, 10},
    {"SINCRONIZADO", tcTextoFixo, 1},
    {"IDUSUARIOCANC", tcInteiro},
    {"MODELO_ECF", tcTexto, 20},
    {"VALOR_CARGA_TRIB", tcDouble},
    {"NUMDAV", tcTexto, 10},
    {"TIPO_FRETE", tcInteiro},
    {"VALOR_FRETE", tcDouble},
    {"VALOR_SEGURO", tcDouble},
    {"VALOR_OUTROS", tcDouble},
    {"BASE_ISS", tcDouble},
    {"VALOR_ISS", tcDouble},
    {"BASE_PIS", tcDouble},
    {"BASE_COFINS", tcDouble},
    {"BASE_IPI", tcDouble},
    {"IDPLANOCONTAS", tcInteiro},
    {"IDCENTROCUSTO", tcInteiro},
    {"NFE_TIPOEMISS", tcInteiro},
    {"NAUTORIZA_VIDALINK", tcTexto, 20},
    {"NUM_LOTE", tcTexto, 20},
    {"NATOP", tcTexto, 250},
    {"VAL_CARGA_FED", tcDouble},
    {"VAL_CARGA_EST", tcDouble},
    {"VAL_CARGA_MUN", tcDouble},
    {"DIGESTVALUE", tcTexto, 40},
    {"VER_APLICACAO", tcTexto, 15},
    {"DH_RECBTO", tcTimeStamp},
    {"RET_SEFAZ", tcTexto, 512},
    {"DESCONTO_PROD", tcDouble},
    {"NOME_ARQXML", tcTexto, 80},
    {"IDOPERADOR", tcInteiro},
    {"ID_CAIXA", tcInteiro},
    {"ID_CAIXA_MOV", tcInteiro},
    {"STATUS_CONTING_SRV", tcTextoFixo, 1, mcObrigatorio},
    {"CHAVE_NFE_CONT", tcTexto, 47},
    {"VALOR_FCP", tcDouble},
    {"ACRESCIMO_PROD", tcDouble},
    {"ID_PROMOCAO", tcInteiro64},
    {"CONT_SINC", tcTextoFixo, 1},
    {"SINC_SCANTECH", tcTextoFixo, 1},
    {"ORIGEM", tcTexto, 10},
    {"AVALIACAO", tcInteiro, 0, mcSoTabela},
    {"ESTOQUE_BAIXADO", tcTextoFixo, 1, mcSoTabela},
};

// ID_PROMOCAO is a 32-bit integer here but tcInteiro64 in ZELIMO, so the field definitions are
// ftInteger and ftLargeint. A value above 2,147,483,647 fits the order column and not this one.
const TCampoTabela cZELIMO_ITENS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"IDZELIMO", tcInteiro, 0, mcObrigatorio},
    {"IDPRODUTO", tcInteiro, 0, mcObrigatorio},
    {"DESCRICAO", tcTexto, 50},
    {"QUANTIDADE", tcDouble},
    {"VALOR", tcDouble},
    {"DESCONTO", tcDouble},
    {"ACRESCIMO", tcDouble},
    {"VALOR_TOTAL", tcDouble},
    {"MARGEM", tcDouble},
    {"VALOR_REAL", tcDouble},
    {"TIPOPROD", tcInteiro},
    {"CANCELADO", tcTextoFixo, 1},
    {"NUM_ITEM", tcInteiro},
    {"EAN13", tcTexto, 14},
    {"CST", tcTexto, 3},
    {"CFOP", tcTexto, 4},
    {"ALIQ_ICMS", tcDouble},
    {"BASE_ICMS", tcDouble},
    {"VALOR_ICMS", tcDouble},
    {"REDUCAO_BASE", tcDouble},
    {"ALIQ_ICMS_ST", tcDouble},
    {"BASE_ICMS_ST", tcDouble},
    {"VALOR_ICMS_ST", tcDouble},
    {"VALOR_PIS", tcDouble},
    {"VALOR_COFINS", tcDouble},
    {"VALOR_IPI", tcDouble},
    {"MD5REGISTRO", tcTexto, 32},
    {"ID_BICO", tcInteiro},
    {"ID_TANQUE", tcInteiro},
    {"ID_BOMBA", tcInteiro},
    {"EI", tcDouble},
    {"EF", tcDouble},
    {"MVA", tcDouble},
    {"ID_VENDEDOR", tcInteiro},
    {"COO", tcInteiro},
    {"CCF", tcInteiro},
    {"GNF", tcInteiro},
    {"NUMSERIEECF", tcTexto, 30},
    {"SINCRONIZADO", tcTextoFixo, 1},
    {"DESCONTO_TOTAL", tcDouble},
    {"CST_PIS", tcTextoFixo, 2},
    {"BASE_PIS", tcDouble},
    {"ALIQ_PIS", tcDouble},
    {"CST_COFINS", tcTextoFixo, 2},
    {"BASE_COFINS", tcDouble},
    {"ALIQ_COFINS", tcDouble},
    {"ID_USUARIO_CANC", tcInteiro},
    {"PERC_FCP", tcDouble},
    {"VALOR_FCP", tcDouble},
    {"DESC_PROMO", tcTextoFixo, 1},
    {"TIPO_DESCONTO", tcInteiro},
    {"DESC_APLICADO", tcTextoFixo, 1},
    {"ID_PROMOCAO", tcInteiro},
};

// SINCRONIZADO is marked mcSoTabela here, whereas in ZELIMO and ZELIMO_ITENS it is an ordinary
// column. Of the 18 columns listed, CamposDataset therefore returns 17, ending at NSU_DOC.
const TCampoTabela cZELIMO_FORMAPAG[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"IDZELIMO", tcInteiro, 0, mcObrigatorio},
    {"VALOR", tcDouble},
    {"TROCO", tcDouble},
    {"TIPO_DOCUMENTO", tcInteiro},
    {"DESCRICAO", tcTexto, 20},
    {"CONFIRMADO", tcTextoFixo, 1},
    {"MD5REGISTRO", tcTexto, 32},
    {"DESCONTO", tcDouble},
    {"COO", tcInteiro},
    {"CCF", tcInteiro},
    {"GNF", tcInteiro},
    {"NUMSERIEECF", tcTexto, 30},
    {"VINCULAR", tcTextoFixo, 1, mcObrigatorio},
    {"TIPO_TEF", tcTexto, 10},
    {"NOME_REDE", tcTexto, 20},
    {"NSU_DOC", tcTexto, 10},
    {"SINCRONIZADO", tcTextoFixo, 1, mcSoTabela},
};

// The item id is obligatory and the order id is not, so code that reads these rows should reach
// them through IDZELIMOITEM. OBSERVACAO is sized text, not a memo, and is limited to 255
// characters.
const TCampoTabela cZELIMO_ITEM_OBSERVACAO[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"IDZELIMO", tcInteiro},
    {"IDZELIMOITEM", tcInteiro, 0, mcObrigatorio},
    {"OBSERVACAO", tcTexto, 255},
};

// No column is marked as key, so none of the definitions built from this layout carries fdKey; ID
// is merely required, like the other three. SENHA is an integer here, unlike the text column of
// the same name in USUARIOS.
const TCampoTabela cSENHA[] = {
    {"ID", tcInteiro, 0, mcObrigatorio},
    {"IDZELIMO", tcInteiro, 0, mcObrigatorio},
    {"SENHA", tcInteiro, 0, mcObrigatorio},
    {"DATA", tcTimeStamp, 0, mcObrigatorio},
};

// The link columns are spelled ID_ZELIMO and ID_ITEMZELIMO, while ZELIMO_ITEM_OBSERVACAO has
// IDZELIMO and IDZELIMOITEM. CampoTabela compares whole names, so the spelling of one table finds
// nothing in the other.
const TCampoTabela cZELIMO_COMPOSICAO_ITEM[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"ID_ZELIMO", tcInteiro, 0, mcObrigatorio},
    {"ID_ITEMZELIMO", tcInteiro, 0, mcObrigatorio},
    {"QUANT_VIGAS", tcDouble},
    {"COMPRIMENTO_VIGA", tcDouble},
    {"TOTAL_M2", tcDouble},
    {"VALOR_M2", tcDouble},
};

// Master data
const TCampoTabela cCONTATO[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"NOME", tcTexto, 50},
    {"ENDERECO", tcTexto, 30},
    {"NUM_END", tcTexto, 10},
    {"BAIRRO_END", tcTexto, 20},
    {"CIDADE_END", tcTexto, 20},
    {"CEP_END", tcTexto, 10},
    {"TELEFONE", tcTexto, 12},
    {"TELEFAX", tcTexto, 12},
    {"CELULAR", tcTexto, 12},
    {"CNPJ_CPF", tcTexto, 20},
    {"INSC_RG", tcTexto, 20},
    {"END_ENTREGA", tcTexto, 30},
    {"NUM_END_ENTREGA", tcTexto, 10},
    {"BAIRRO_END_ENTREGA", tcTexto, 20},
    {"CID_END_ENTREGA", tcTexto, 20},
    {"CEP_END_ENTREGA", tcTexto, 10},
    {"LOCAL_TRAB", tcTexto, 50},
    {"END_LOCAL_TRAB", tcTexto, 50},
    {"TELEFONE_TRAB", tcTexto, 12},
    {"FILIACAO_PAI", tcTexto, 50},
    {"FILIACAO_MAE", tcTexto, 50},
    {"DATA_CAD", tcTimeStamp},
    {"DATA_NASC", tcTimeStamp},
    {"LIMITE_CRED", tcDouble},
    {"CONTATO", tcTexto, 50},
    {"TIPO_CONTATO", tcTexto, 1},
    {"ATIVO", tcTextoFixo, 1, mcObrigatorio},
    {"OBSERVACOES", tcMemo},
    {"COMPLEMENTO", tcTexto, 20},
    {"COMPL_ENT", tcTexto, 20},
    {"UF_END", tcTextoFixo, 2},
    {"UF_END_ENT", tcTextoFixo, 2},
    {"SITE", tcTexto, 200},
    {"EMAIL", tcTexto, 200},
    {"CODCIDADE", tcTexto, 7},
    {"SINCRONIZADO", tcTextoFixo, 1},
    {"DATA_ATUALIZADO", tcData},
    {"COD_BARRA", tcTexto, 30},
};

// ID_CONTATO is obligatory but not part of the key, so one contact can own several of these rows.
// The name, telephone and e-mail widths equal those in CONTATO.
const TCampoTabela cCONTATO_ADC[] = {
    {"ID", tcInteiro, 0, mcChave}, {"ID_CONTATO", tcInteiro, 0, mcObrigatorio},
    {"NOME", tcTexto, 50},         {"TELEFONE", tcTexto, 12},
    {"RAMAL", tcTexto, 10},        {"EMAIL1", tcTexto, 200},
    {"EMAIL2", tcTexto, 200},      {"SITE", tcTexto, 200},
};

// The widths 30, 20, 20, 2 and 10 are those of the main address columns in CONTATO. Keep them in
// step, or a value that fits in one table will be too long for the other.
const TCampoTabela cENDERECO[] = {
    {"ID", tcInteiro, 0, mcChave}, {"ENDERECO", tcTexto, 30}, {"BAIRRO", tcTexto, 20},
    {"CIDADE", tcTexto, 20},       {"UF", tcTextoFixo, 2},    {"CEP", tcTexto, 10},
};

// A short case to trace through CamposDataset: ID becomes ftInteger with size 0 and fdRequired
// plus fdKey, DESCRICAO becomes ftString of size 20 with no flags, and SIGLA becomes ftString of
// size 3 with no flags.
const TCampoTabela cTIPOENDERECO[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"DESCRICAO", tcTexto, 20},
    {"SIGLA", tcTexto, 3},
};

// The key is the two-character code itself, not a number, so the definition of UF carries a size
// of 2 as well as the key flag.
const TCampoTabela cUF[] = {
    {"UF", tcTextoFixo, 2, mcChave},
    {"DESCRICAO", tcTexto, 20},
};

// The IBGE municipality code is split in two: 2 characters of state and 5 of municipality, which
// joined give the 7 that CODCIDADE holds in CONTATO. UF is a 20-character text here; the
// two-character form is UF_SIGLA. No column is marked as key.
const TCampoTabela cCOD_MUN_IBGE[] = {
    {"COD_UF", tcTextoFixo, 2, mcObrigatorio},
    {"COD_MUNICIPIO", tcTextoFixo, 5, mcObrigatorio},
    {"UF", tcTexto, 20, mcObrigatorio},
    {"MUNICIPIO", tcTexto, 50, mcObrigatorio},
    {"UF_SIGLA", tcTextoFixo, 2},
};

// DATA and HORA are both full timestamps, so each has a date part and a time part. Code that
// compares one of them must allow for the part it does not care about.
const TCampoTabela cAGENDA[] = {
    {"ID", tcInteiro, 0, mcChave}, {"DATA", tcTimeStamp},    {"HORA", tcTimeStamp},
    {"COMPROMISSO", tcTexto, 50},  {"DETALHE", tcTexto, 50}, {"IDFUNC", tcInteiro},
    {"EXECUTOR", tcTexto, 20},     {"OBSERVACAO", tcMemo},   {"CONCLUIDO", tcTextoFixo, 1},
};

// ID and ATIVO are the two columns a dataset insert has to fill. COMISSAO is a one-character
// column here and the rate is in PERC_COMISSAO, whereas in TABELA_COMISSAO a column named COMISSAO
// is a double.
const TCampoTabela cFUNCIONARIO[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"NOME", tcTexto, 50},
    {"ENDERECO", tcTexto, 30},
    {"NUMERO", tcTexto, 10},
    {"BAIRRO", tcTexto, 20},
    {"CIDADE", tcTexto, 20},
    {"CEP", tcTexto, 10},
    {"UF", tcTextoFixo, 2},
    {"TELEFONE", tcTexto, 12},
    {"TELEFAX", tcTexto, 12},
    {"CELULAR", tcTexto, 12},
    {"CNPJ_CPF", tcTexto, 20},
    {"INSC_RG", tcTexto, 20},
    {"FILIACAO_PAI", tcTexto, 50},
    {"FILIACAO_MAE", tcTexto, 50},
    {"DATA_NASC", tcTimeStamp},
    {"DATA_ADMISSAO", tcTimeStamp},
    {"DATA_DEMISSAO", tcTimeStamp},
    {"SALARIO", tcDouble},
    {"COMISSAO", tcTextoFixo, 1},
    {"PERC_COMISSAO", tcDouble},
    {"ATIVO", tcTextoFixo, 1, mcObrigatorio},
    {"OBSERVACOES", tcMemo},
    {"EMAIL", tcTexto, 200},
    {"TIPO", tcInteiro},
    {"TIPO_COM", tcInteiro},
    {"SINCRONIZADO", tcTextoFixo, 1},
};

// SENHA must stay wide enough for the whole hash with its salt: a value cut short could no longer
// be matched against a typed password. ID_FUNCIONARIO is obligatory, so a user cannot be stored
// without an employee id.
const TCampoTabela cUSUARIOS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"USUARIO", tcTexto, 20, mcObrigatorio},
    {"SENHA", tcTexto, 256},
    {"ATIVO", tcTextoFixo, 1, mcObrigatorio},
    {"TIPO_USUARIO", tcInteiro, 0, mcObrigatorio},
    {"NOME_USUARIO", tcTexto, 30},
    {"ID_FUNCIONARIO", tcInteiro, 0, mcObrigatorio},
};

// ATIVO and ATIVO_VENDA are separate obligatory columns, so both come out as fdRequired and an
// insert has to set each one; one does not stand in for the other.
const TCampoTabela cGRUPO[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"DESCRICAO", tcTexto, 20},
    {"ATIVO", tcTextoFixo, 1, mcObrigatorio},
    {"ATIVO_VENDA", tcTextoFixo, 1, mcObrigatorio},
};

// IDGRUPO is obligatory, so a subgroup cannot be stored without a group id. PRODUTOS has GRUPO and
// SUBGRUPO as two unmarked integers, and nothing in these layouts makes the pair agree.
const TCampoTabela cSUBGRUPO[] = {
    {"ID", tcInteiro, 0, mcChave}, {"IDGRUPO", tcInteiro, 0, mcObrigatorio},
    {"DESCRICAO", tcTexto, 20},    {"ATIVO", tcTextoFixo, 1, mcObrigatorio},
    {"TIPO", tcInteiro},
};

// PERC_FCP is the one tcSingle column in these layouts, while ZELIMO_ITENS keeps PERC_FCP as a
// double. A single widened to double shows its rounding, so 2.1 stored here reads as about
// 2.0999999; compare such values with a tolerance.
const TCampoTabela cPRODUTOS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"DESCRICAO", tcTexto, 50, mcObrigatorio},
    {"REFERENCIA", tcTexto, 20},
    {"EAN13", tcTexto, 14},
    {"DUN14", tcTexto, 14},
    {"GRUPO", tcInteiro},
    {"UNIDADE", tcTexto, 3},
    {"QUANT_CAIXA", tcDouble},
    {"ALIQUOTA_ICMS", tcDouble},
    {"ALIQUOTA_IPI", tcDouble},
    {"CLASIFICACAO_FISCAL", tcInteiro},
    {"ESTOQUE", tcDouble},
    {"PRECO_COMPRA", tcDouble},
    {"PRECO_VENDA", tcDouble},
    {"TIPOPROD", tcInteiro},
    {"PERC_DESC", tcDouble},
    {"PERC_COM", tcDouble},
    {"ATIVO", tcTextoFixo, 1, mcObrigatorio},
    {"TIPO_PRODUTO", tcInteiro},
    {"MARGEM_LUCRO", tcDouble},
    {"CONTROLAR_ESTOQUE", tcTextoFixo, 1},
    {"TRIBUTACAO", tcInteiro},
    {"FRACIONADO", tcTextoFixo, 1},
    {"CODIGO_NCM", tcTexto, 8},
    {"REDUCAO_BASE", tcDouble},
    {"BASE_ST", tcDouble},
    {"EDITA_DESC_ZEL", tcTextoFixo, 1, mcObrigatorio},
    {"MD5REGISTRO", tcTexto, 32},
    {"GARANTIA", tcTextoFixo, 1},
    {"GARANTIA_MESES", tcInteiro},
    {"DATA_ESTOQUE", tcTimeStamp},
    {"HORA_ESTOQUE", tcTimeStamp},
    {"COMBUSTIVEL", tcTextoFixo, 1},
    {"IPPT", tcTextoFixo, 1},
    {"IAT", tcTextoFixo, 1},
    {"MVA", tcDouble},
    {"ALIQUOTA_PIS", tcDouble},
    {"ALIQUOTA_COFINS", tcDouble},
    {"SUBSTANCIA", tcTexto, 255},
    {"SINCRONIZADO", tcTextoFixo, 1},
    {"EXCECAO_NCM", tcInteiro},
    {"INDICEA", tcTexto, 4},
    {"CST_INTERNO", tcTexto, 3},
    {"CFOP_INTERNO", tcTexto, 4},
    {"BENS_CONSUMO", tcTextoFixo, 1, mcObrigatorio},
    {"PROD_COMPONENTE", tcTextoFixo, 1, mcObrigatorio},
    {"IDPRODPRINCIPAL", tcInteiro},
    {"PROD_FINALIDADE", tcTexto, 250},
    {"VIDAUTIL_MESES", tcInteiro},
    {"SUBGRUPO", tcInteiro},
    {"COD_CEST", tcTexto, 7},
    {"CST_PIS", tcTextoFixo, 2},
    {"CST_COFINS", tcTextoFixo, 2},
    {"PRODUTO_PAI", tcTextoFixo, 1, mcObrigatorio},
    {"COD_PRODUTO_PAI", tcInteiro},
    {"PRECO_ATACADO", tcDouble},
    {"COD_BENEF", tcTexto, 20},
    {"PERC_FCP", tcSingle},
    {"LE_BALANCA", tcTextoFixo, 1},
};

// The CST and CFOP codes come in an internal and an external pair. The internal pair and INDICEA
// have the widths of the columns of the same names in PRODUTOS, so they can be copied there
// without being cut.
const TCampoTabela cPRODUTOS_CLASSIFICACAO[] = {
    {"ID", tcInteiro, 0, mcChave}, {"DESCRICAO", tcTexto, 20},     {"ALIQUOTA", tcDouble},
    {"REDUCAO", tcDouble},         {"ALIQUOTA_EFETIVA", tcDouble}, {"TIPO_TRIBUTACAO", tcInteiro},
    {"INDICEA", tcTexto, 4},       {"INDICEB", tcTexto, 4},        {"CST_INTERNO", tcTexto, 3},
    {"CFOP_INTERNO", tcTexto, 4},  {"CST_EXTERNO", tcTexto, 3},    {"CFOP_EXTERNO", tcTexto, 4},
};

// The key is made of two columns, and CamposDataset flags both with fdKey. The same ID may repeat
// with different products, such as (1, 10) and (1, 11), so a search on ID alone can return several
// rows.
const TCampoTabela cPRODUTO_COMPOSTO[] = {
    {"ID", tcInteiro, 0, mcChave}, {"ID_PRODUTO", tcInteiro, 0, mcChave},
    {"QUANTIDADE", tcDouble},      {"DESCRICAO", tcTexto, 50},
    {"UNIDADE", tcTexto, 3},       {"VALOR", tcDouble},
};

// ID alone is the key. The product and supplier ids are obligatory, but the layout does not make
// the pair unique, so a lookup on it must be ready for more than one row.
const TCampoTabela cPRODUTO_FORNECEDOR[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"IDPRODUTO", tcInteiro, 0, mcObrigatorio},
    {"IDFORNECEDOR", tcInteiro, 0, mcObrigatorio},
    {"NOME_FORNECEDOR", tcTexto, 50},
    {"VALOR_COMPRA", tcDouble},
    {"DATA_ULTCOMPRA", tcTimeStamp},
};

// A rate applies to a product over a range held as two doubles. The layout says nothing about gaps
// or overlaps between ranges, nor whether the limits are inclusive; the code that reads them has
// to settle that.
const TCampoTabela cTABELA_COMISSAO[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"FAIXA_INI", tcDouble},
    {"FAIXA_FIM", tcDouble},
    {"COMISSAO", tcDouble},
    {"IDPRODUTO", tcInteiro, 0, mcObrigatorio},
};

// ZELIMO and COMPRAS each have an obligatory ID_CLASSIFICACAO, so a classification has to exist
// before either kind of record can name one. CST and CFOP have the same widths as in those tables.
const TCampoTabela cZELIMO_CLASSIFICACAO[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"DESCRICAO", tcTexto, 50},
    {"TIPO", tcInteiro},
    {"TIPO_MOVIMENTO", tcInteiro},
    {"BAIXAR_ESTOQUE", tcTextoFixo, 1},
    {"GERAR_MOVIMENTO", tcTextoFixo, 1},
    {"MODELO", tcTexto, 2},
    {"SERIE", tcTextoFixo, 1},
    {"DEVOLUCAO", tcTextoFixo, 1},
    {"CFOP", tcTexto, 4},
    {"CST", tcTexto, 3},
};

// FORMA_PAGTO is both the table and one of its columns. The names do not clash, because
// LayoutTabela searches tables and CampoTabela searches the columns of one layout. The column is
// obligatory, and DESCRICAO is not.
const TCampoTabela cFORMA_PAGTO[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"DESCRICAO", tcTexto, 50},
    {"TIPO_PAGTO", tcInteiro},
    {"TIPO_DOCUMENTO", tcInteiro},
    {"GERAR_CONTA", tcTextoFixo, 1},
    {"MOVIMENO_CAIXA", tcTextoFixo, 1},
    {"ATIVO", tcTextoFixo, 1, mcObrigatorio},
    {"FORMA_PAGTO", tcTexto, 200, mcObrigatorio},
    {"QUANT_PAGTOS", tcInteiro},
};

// UF is variable text here and fixed text in EMPRESA. TipoDoCampo maps both kinds to ftString, so
// the dataset definitions are equal: size 2, no flags.
const TCampoTabela cCONTADOR[] = {
    {"ID", tcInteiro, 0, mcChave}, {"CONTABILIDADE", tcTexto, 50},
    {"ENDERECO", tcTexto, 30},     {"END_NUM", tcTexto, 10},
    {"END_COMPL", tcTexto, 20},    {"BAIRRO", tcTexto, 20},
    {"CIDADE", tcTexto, 20},       {"UF", tcTexto, 2},
    {"CEP", tcTexto, 10},          {"COD_MUNICIPIO", tcTexto, 7},
    {"CNPJ", tcTexto, 20},         {"REGISTRO", tcTexto, 4},
    {"CONTADOR", tcTexto, 50},     {"FONE", tcTexto, 12},
    {"FAX", tcTexto, 12},          {"CPF_CONTADOR", tcTexto, 20},
    {"CRC_CONTADOR", tcTexto, 15}, {"EMAIL", tcTexto, 200},
    {"SITE", tcTexto, 200},
};

// CRT and COD_ASSIN are obligatory, so a company row needs both from the first insert, while
// IDCONTADOR may be left out. COD_MUNICIPIO is 8 wide here and 7 in CONTADOR, so a copy in that
// direction has to watch the length.
const TCampoTabela cEMPRESA[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"RAZAO_SOCIAL", tcTexto, 50},
    {"ENDERECO", tcTexto, 30},
    {"NUMERO", tcTexto, 10},
    {"COMPLEMENTO", tcTexto, 20},
    {"BAIRRO", tcTexto, 20},
    {"CIDADE", tcTexto, 20},
    {"UF", tcTextoFixo, 2},
    {"CEP", tcTexto, 10},
    {"CNPJ_CPF", tcTexto, 20},
    {"INSCRICAO_RG", tcTexto, 20},
    {"TELEFONE", tcTexto, 12},
    {"TELEFAX", tcTexto, 12},
    {"CONTATO", tcTexto, 50},
    {"EMAIL", tcTexto, 200},
    {"SITE", tcTexto, 200},
    {"INSC_MUNIC", tcTexto, 20},
    {"FANTASIA", tcTexto, 50},
    {"COD_MUNICIPIO", tcTexto, 8},
    {"IDCONTADOR", tcInteiro},
    {"CRT", tcInteiro, 0, mcObrigatorio},
    {"COD_SUFRAMA", tcTexto, 9},
    {"CNAE", tcTextoFixo, 9},
    {"NIRE", tcTexto, 20},
    {"NOME_RESP", tcTexto, 40},
    {"COD_ASSIN", tcInteiro, 0, mcObrigatorio},
    {"CPF_RESP", tcTexto, 18},
    {"CEP_RESP", tcTexto, 10},
    {"END_RESP", tcTexto, 40},
    {"NUM_RESP", tcTexto, 10},
    {"COMPL_RESP", tcTexto, 20},
    {"BAIRRO_RESP", tcTexto, 20},
    {"FONE_RESP", tcTexto, 14},
    {"FAX_RESP", tcTexto, 14},
    {"EMAIL_RESP", tcTexto, 100},
};

// The key is ID_EMPRESA, so there is one settings row per company and a new setting is a new
// column, not a new row. The 512 and 1100 widths leave room for stored forms longer than the text
// they protect; narrowing such a column could cut a value so that it can no longer be recovered.
// Most one-character switches marked mcObrigatorio must be filled on insert, so adding another one
// also affects the code that creates the row.
const TCampoTabela cCONFIG[] = {
    {"ID_EMPRESA", tcInteiro, 0, mcChave},
    {"TIPO_EMPRESA", tcInteiro},
    {"TIPO_BUSCA_CLIENTE", tcInteiro},
    {"CONF_LANC_CAIXA", tcTextoFixo, 1},
    {"TIPODOC_PADRAO", tcInteiro},
    {"EXIBIR", tcInteiro},
    {"CADASTRAR_CHEQUES", tcTextoFixo, 1, mcObrigatorio},
    {"PATHLOGOMARCA", tcTexto, 200},
    {"TELAVENDAPADRAO", tcInteiro},
    {"CLIENTE_PADRAO", tcInteiro},
    {"VENDEDOR_PADRAO", tcInteiro},
    {"CLASSIFICA_PADRAO", tcInteiro},
    {"FORMAPAG_PADRAO", tcInteiro},
    {"INDICE_TIJOLO", tcDouble},
    {"INDICE_ISOPOR", tcDouble},
    {"GRUPO_PADRAO", tcInteiro},
    {"TIPO_COMISSAO", tcInteiro},
    {"INDICE_OUTROS", tcDouble},
    {"MARGEM_LUCRO", tcDouble},
    {"TIPO_CALC_PERC", tcInteiro},
    {"ESTOQUE_NEGATICO", tcTextoFixo, 1},
    {"PERMITIRVALORNEGATIVO", tcTextoFixo, 1},
    {"NUMZEL_SEQ", tcTextoFixo, 1},
    {"COMISSAO_INTEGRAL_SEG", tcTextoFixo, 1, mcObrigatorio},
    {"COMISSAO_INTEGRAL_TER", tcTextoFixo, 1, mcObrigatorio},
    {"COMISSAO_INTEGRAL_QUA", tcTextoFixo, 1, mcObrigatorio},
    {"COMISSAO_INTEGRAL_QUI", tcTextoFixo, 1, mcObrigatorio},
    {"COMISSAO_INTEGRAL_SEX", tcTextoFixo, 1, mcObrigatorio},
    {"COMISSAO_INTEGRAL_SAB", tcTextoFixo, 1, mcObrigatorio},
    {"COMISSAO_INTEGRAL_DOM", tcTextoFixo, 1, mcObrigatorio},
    {"ATUALIZAR_PRECO", tcTextoFixo, 1},
    {"CONTROLAR_ESTCOMP", tcTextoFixo, 1, mcObrigatorio},
    {"VERSAO_LAYOUT", tcTexto, 3},
    {"COD_SUFRAMA", tcTexto, 9},
    {"PERFIL_APRESENTA", tcTexto, 1},
    {"INDICADOR_ATV", tcInteiro},
    {"COD_PAIS", tcTexto, 5},
    {"DIAS_AGENDA", tcInteiro},
    {"MODELO_ZELIMO", tcInteiro},
    {"ZEL_EDITAR_CLI", tcTextoFixo, 1, mcObrigatorio},
    {"NFE_FORMA_EMISS", tcInteiro},
    {"NFE_PATH_LOGOMARCA", tcTexto, 256},
    {"NFE_SALVAR_ARQ", tcTextoFixo, 1},
    {"NFE_PATH_ARQUIVO", tcTexto, 256},
    {"NFE_PATH_CERTF", tcTexto, 256},
    {"NFE_SERIE_CERTF", tcTexto, 50},
    {"NFE_SENHA_CERTF", tcTexto, 512},
    {"NFE_WS_UF", tcTextoFixo, 2},
    {"NFE_WS_AMBIENTE", tcInteiro},
    {"NFE_WS_HOST", tcTexto, 50},
    {"NFE_WS_PORTA", tcTexto, 20},
    {"NFE_WS_USUARIO", tcTexto, 30},
    {"NFE_WS_SENHA", tcTexto, 512},
    {"NFE_EMAIL_HOST", tcTexto, 50},
    {"NFE_EMAIL_PORTA", tcTexto, 20},
    {"NFE_EMAIL_USUARIO", tcTexto, 30},
    {"NFE_EMAIL_SENHA", tcTexto, 512},
    {"NFE_VERSAODF", tcInteiro, 0, mcObrigatorio},
    {"NFE_TOKEN", tcTexto, 512},
    {"RATEAR_DESC_ITENS", tcTextoFixo, 1},
    {"TEF_CNPJ_OPERADORA", tcTexto, 14},
    {"NFE_IDTOKEN", tcTexto, 10},
    {"ZEL_INC_OBSERVACAO", tcTextoFixo, 1},
    {"TIPO_IMPRESSAO", tcInteiro},
    {"ZEL_TRAZ_NOTA_PENDENTE", tcTextoFixo, 1, mcObrigatorio},
    {"ZEL_SEQ_SEGUNDA_VIA", tcTextoFixo, 1, mcObrigatorio},
    {"ZEL_SENHA_CANCELA_ITEM", tcTextoFixo, 1, mcObrigatorio},
    {"ZEL_SENHA_SANGRIA", tcTextoFixo, 1, mcObrigatorio},
    {"ZEL_SENHA_SUPRIMENTO", tcTextoFixo, 1, mcObrigatorio},
    {"ZEL_SANGRIA_1_VIA", tcTextoFixo, 1, mcObrigatorio},
    {"ZEL_VENDEDO_NOVA_VENDA", tcTextoFixo, 1, mcObrigatorio},
    {"NFE_SERIE", tcInteiro},
    {"ZEL_SENHA_SANGRIA_SUPRIMENTO", tcTextoFixo, 1, mcObrigatorio},
    {"ZEL_UMA_VIA_SANGRIA_SUPRIMENTO", tcTextoFixo, 1, mcObrigatorio},
    {"ZEL_ZERA_PIS_COFINS_SIMPLES", tcTextoFixo, 1, mcObrigatorio},
    {"ZEL_LIBERA_ENVIO_CONTIGENCIA", tcTextoFixo, 1, mcObrigatorio},
    {"ZEL_SENHA_GERENTE_MULTIPLICADO", tcTextoFixo, 1, mcObrigatorio},
    {"ZEL_CPF_NOVA_VENDA", tcTextoFixo, 1, mcObrigatorio},
    {"GERA_SEQUENCIA_PROPRIA", tcTextoFixo, 1, mcObrigatorio},
    {"SEQUENCIA_INTELIGENTE", tcTextoFixo, 1, mcObrigatorio},
    {"NFE_SSL", tcInteiro},
    {"LIMITE_SANGRIA", tcDouble},
    {"IMP_GERENCIAL_POS", tcTextoFixo, 1},
    {"NFE_ADD_DADOS_TEC", tcTextoFixo, 1},
    {"RESPTEC_CNPJ", tcTexto, 14},
    {"RESPTEC_CONTATO", tcTexto, 45},
    {"RESPTEC_EMAIL", tcTexto, 80},
    {"RESPTEC_FONE", tcTexto, 15},
    {"RESPTEC_IDCSRT", tcInteiro},
    {"RESPTEC_HASHCSRT", tcTexto, 512},
    {"FORCARGERARTAGREJ38", tcInteiro},
    {"VERIFICAR_LIMITECH", tcTextoFixo, 1},
    {"AGENDA_COM_VALOR", tcTextoFixo, 1},
    {"CUPOM_DUAS_VIAS", tcTextoFixo, 1},
    {"IMPRESSORA_PADRAO", tcTexto, 100},
    {"USA_PIANPAD_CPF", tcTextoFixo, 1},
    {"IDENT_USER_PINPAD", tcTexto, 20},
    {"CHAVE_USER_PINPAD", tcTexto, 20},
    {"SCA_COD_EMP", tcInteiro},
    {"SCA_COD_LOCAL", tcInteiro},
    {"SCA_USUARIO", tcTexto, 100},
    {"SCA_SENHA", tcTexto, 512},
    {"SCA_URL_1", tcTexto, 200},
    {"SCA_URL_2", tcTexto, 200},
    {"SCA_URL_3", tcTexto, 200},
    {"SCA_INTERVALO", tcInteiro},
    {"SCA_DATA_INICIO", tcData},
    {"TIPO_CUPOM_NFCE", tcInteiro},
    {"SSLTYPE", tcInteiro},
    {"FTP_HOST", tcTexto, 256},
    {"FTP_PORTA", tcInteiro},
    {"FTP_USER", tcTexto, 50},
    {"FTP_PASSWORD", tcTexto, 512},
    {"FTP_PASTA", tcTexto, 256},
    {"TEF_DLL", tcTextoFixo, 1},
    {"TIPOPIX", tcInteiro},
    {"TOKENPIX", tcTexto, 1100},
    {"SECRETPIX", tcTexto, 1100},
    {"USAR_PIX_ONLINE", tcTextoFixo, 1},
    {"ENVIA_NFCE_CLIENTE", tcTextoFixo, 1},
    {"ENVIA_NFCE_CONTADOR", tcTextoFixo, 1},
    {"EMAIL_CONTADOR", tcTexto, 200},
    {"SINC_ONLINE", tcTextoFixo, 1},
    {"PINPAD_PORT", tcTexto, 50},
    {"PINPAD_PARAMSSTRING", tcTexto, 512},
    {"PINPAD_FILE", tcTexto, 256},
    {"PINPAD_LEVEL", tcInteiro},
    {"PINPAD_MSGALIGN", tcInteiro},
    {"PINPAD_MSGWORDWRAP", tcTextoFixo, 1},
    {"PESQ_SATISFACAO", tcTextoFixo, 1},
    {"PINPAD_MSG_DISPLAY1", tcTexto, 25},
    {"PINPAD_MSG_DISPLAY2", tcTexto, 25},
    {"USAR_REFERENCIA", tcTextoFixo, 1},
    {"TELA_TOUCH", tcTextoFixo, 1},
};

// The run from EMPRESA to TELEFONE is obligatory throughout, so a partly filled row cannot be
// stored. MD5REGISTRO is 32 wide, the length of an MD5 digest in hexadecimal, and keeps that width
// in each table here that has it; the MD5 column is a separate one, 64 wide.
const TCampoTabela cDADOS_TECNICOS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"EMPRESA", tcTexto, 100, mcObrigatorio},
    {"NR_LAUDO_TECNICO", tcTexto, 50, mcObrigatorio},
    {"CNPJ", tcTexto, 36, mcObrigatorio},
    {"INSCEST", tcTexto, 40, mcObrigatorio},
    {"INSCMUN", tcTexto, 40, mcObrigatorio},
    {"DENOMINACAO", tcTexto, 100, mcObrigatorio},
    {"PAFECF", tcTexto, 40, mcObrigatorio},
    {"VERSAO", tcTexto, 10, mcObrigatorio},
    {"MD5", tcTexto, 64, mcObrigatorio},
    {"VERSAO_ERPAFECF", tcTexto, 10, mcObrigatorio},
    {"CONTATO", tcTexto, 40, mcObrigatorio},
    {"ENDERECO", tcTexto, 200, mcObrigatorio},
    {"TELEFONE", tcTexto, 30, mcObrigatorio},
    {"MD5REGISTRO", tcTexto, 32},
    {"NUMSERFAB", tcTexto, 20},
    {"DATA_ESTOQUE", tcTimeStamp},
    {"HORA_ESTOQUE", tcTimeStamp},
    {"CIDADE", tcTexto, 20},
    {"UF", tcTextoFixo, 2},
    {"CEP", tcTexto, 10},
};

// The key is CODIGO, not ID, so code that assumes an ID column in each table finds none here and
// CampoTabela returns nullptr.
const TCampoTabela cBANDEIRAS_TEF[] = {
    {"CODIGO", tcInteiro, 0, mcChave},
    {"ADMINISTRADORA", tcTexto, 30},
    {"DESCRICAO", tcTexto, 30},
    {"DEBITO_CREDITO", tcTextoFixo, 1},
};

// Tax reference
const TCampoTabela cNCM[] = {
    {"CODIGO", tcTexto, 10, mcChave}, {"EXCECAO", tcInteiro, 0, mcChave}, {"TABELA", tcInteiro},
    {"DESCRICAO", tcTexto, 512},      {"ALIQ_NACIONAL", tcDouble},        {"ALIQ_IMPORTACAO", tcDouble},
    {"ALIQ_ESTADUAL", tcDouble},      {"ALIQ_MUNICIPAL", tcDouble},
};

// The key is ID, so a product can have several rows, for instance one for each UF. UF itself is
// not obligatory, and a reader has to cope with a row that names no state.
const TCampoTabela cPRODUTO_ALIQUOTA[] = {
    {"ID", tcInteiro, 0, mcChave}, {"IDPRODUTO", tcInteiro, 0, mcObrigatorio},
    {"UF", tcTextoFixo, 2},        {"CST", tcTexto, 3},
    {"CFOP", tcTexto, 4},          {"ALIQUOTA", tcDouble},
    {"REDUCAO_BASE", tcDouble},
};

// The code is a text key, which keeps leading zeros: "060" and "60" are different keys. The width
// of 3 is that of the CST columns in the order and purchase tables.
const TCampoTabela cCST[] = {
    {"CODIGO", tcTexto, 3, mcChave},
    {"DESCRICAO", tcTexto, 100},
};

// CFCOD is obligatory but not marked as key, so the definitions carry no fdKey. Its width of 4
// equals that of the CFOP columns elsewhere. CFNOTA is a memo and therefore gets size 0.
const TCampoTabela cCFOP[] = {
    {"CFCOD", tcTexto, 4, mcObrigatorio},
    {"CFNOME", tcTexto, 250},
    {"CFNOTA", tcMemo},
};

// The key is the pair of codes, so one CEST can be listed with several NCMs and the other way
// round. The widths 7 and 8 are those of COD_CEST and CODIGO_NCM in PRODUTOS; the CODIGO column of
// NCM is wider, at 10.
const TCampoTabela cTAB_CEST[] = {
    {"CEST", tcTexto, 7, mcChave},
    {"NCM", tcTexto, 8, mcChave},
    {"DESCRICAO", tcTexto, 200},
};

// Both columns are required and neither is marked as key. The two-character code has the same kind
// and width as CST_PIS and CST_COFINS in PRODUTOS and ZELIMO_ITENS, so one list serves both
// columns.
const TCampoTabela cCST_PIS_COFINS[] = {
    {"COD_CST_PIS_COFINS", tcTextoFixo, 2, mcObrigatorio},
    {"DESCRICAO", tcTexto, 150, mcObrigatorio},
};

// Cash, stock, accounts
const TCampoTabela cCAIXA[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"DATA_ABERTURA", tcTimeStamp},
    {"HORA_ABERTURA", tcTimeStamp},
    {"VALOR_ABERTURA", tcDouble},
    {"IDFUNC", tcInteiro, 0, mcObrigatorio},
    {"DATA_FECHAMENTO", tcTimeStamp},
    {"HORA_FECHAMENTO", tcTimeStamp},
    {"VALOR_FECHAMENTO", tcDouble},
    {"FECHADO", tcTextoFixo, 1},
    {"IDEMPRESA", tcInteiro, 0, mcObrigatorio},
    {"CAIXA", tcTexto, 3},
    {"NUMSERIEFAB", tcTexto, 20},
    {"IDOPERADOR", tcInteiro, 0, mcObrigatorio},
    {"SINCRONIZADO", tcTextoFixo, 1, mcSoTabela},
};

// ID_CAIXA is obligatory but IDZELIMO is not, so a movement can exist without an order and an
// inner join on orders would drop it. SINCRONIZADO is part of the dataset here, unlike in CAIXA,
// where it is marked mcSoTabela.
const TCampoTabela cCAIXA_MOV[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"ID_CAIXA", tcInteiro, 0, mcObrigatorio},
    {"DATA_MOV", tcTimeStamp},
    {"HISTORICO", tcTexto, 50},
    {"ORIGEM", tcTexto, 20},
    {"DC", tcTextoFixo, 1},
    {"VALOR", tcDouble},
    {"IDFUNC", tcInteiro, 0, mcObrigatorio},
    {"IDZELIMO", tcInteiro},
    {"SINCRONIZADO", tcTextoFixo, 1},
    {"MOTIVO_SANGRIA", tcTexto, 200},
};

// IDZELIMO and IDOS are both unmarked, so an account may come from an order, a service order or
// neither. ORIGEM is an integer here, but text of 20 in CAIXA_MOV and of 10 in ZELIMO, so its
// values cannot be compared across these tables.
const TCampoTabela cCONTAS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"IDCONTATO", tcInteiro, 0, mcObrigatorio},
    {"DATA_LANC", tcTimeStamp},
    {"ORIGEM", tcInteiro},
    {"IDZELIMO", tcInteiro},
    {"TIPO", tcInteiro},
    {"NUMCONTA", tcTexto, 10},
    {"SERIE", tcInteiro},
    {"DATA_VENC", tcTimeStamp},
    {"DATA_QUIT", tcTimeStamp},
    {"VALOR_CONTA", tcDouble},
    {"VALOR_DESCONTO", tcDouble},
    {"VALOR_ACRESCIMO", tcDouble},
    {"VALOR_QUITATO", tcDouble},
    {"STATUS", tcInteiro},
    {"CONTATO", tcTexto, 50},
    {"DOC_CONTATO", tcTexto, 20},
    {"JUROS", tcDouble},
    {"MULTA", tcDouble},
    {"IDOS", tcInteiro},
    {"IDEMPRESA", tcInteiro, 0, mcObrigatorio},
};

// Nothing but the key is marked, so even ID_CLIENTE and VALOR may be null and readers have to
// allow for it. CLIENTE keeps a name next to the id, and the two can drift apart if the contact is
// renamed.
const TCampoTabela cCHEQUES[] = {
    {"ID", tcInteiro, 0, mcChave},      {"ID_CLIENTE", tcInteiro},   {"ID_ZELIMO", tcInteiro},
    {"COD_BANCO", tcTexto, 10},         {"NOME_BANCO", tcTexto, 50}, {"NUM_CONTA", tcTexto, 20},
    {"NUM_CHEQUE", tcTexto, 10},        {"AGENCIA", tcTexto, 10},    {"EMITENTE", tcTexto, 50},
    {"CNPJ_CPF_EMITENTE", tcTexto, 20}, {"VALOR", tcDouble},         {"DATA_EMISSAO", tcTimeStamp},
    {"BOM_PARA", tcTimeStamp},          {"STATUS", tcInteiro},       {"DATA_CAD", tcTimeStamp},
    {"CLIENTE", tcTexto, 50},
};

// Much of this follows ZELIMO, with a supplier in place of the client. STATUS_NFE is variable text
// here and fixed text there; both give an ftString of size 3, so code working on the datasets sees
// the same definition.
const TCampoTabela cCOMPRAS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"NOTA", tcTexto, 10},
    {"IDFORNECEDOR", tcInteiro, 0, mcObrigatorio},
    {"DATA_COMPRA", tcTimeStamp},
    {"HORA_COMPRA", tcTimeStamp},
    {"DATA_EMISSAO", tcTimeStamp},
    {"HORA_EMISSAO", tcTimeStamp},
    {"ID_CLASSIFICACAO", tcInteiro, 0, mcObrigatorio},
    {"VALOR", tcDouble},
    {"DESCONTO", tcDouble},
    {"ACRESCIMO", tcDouble},
    {"OUTRAS_DESPESAS", tcDouble},
    {"VALOR_TOTAL", tcDouble},
    {"CANCELADO", tcTextoFixo, 1},
    {"ID_FORMAPAG", tcInteiro},
    {"FORNECEDOR", tcTexto, 50},
    {"TIPODOC", tcInteiro},
    {"CONFIRMADA", tcTextoFixo, 1},
    {"IDEMPRESA", tcInteiro, 0, mcObrigatorio},
    {"CST", tcTexto, 3},
    {"CFOP", tcTexto, 4},
    {"ALIQ_ICMS", tcDouble},
    {"BASE_ICMS", tcDouble},
    {"VALOR_ICMS", tcDouble},
    {"ALIQ_ICMS_ST", tcDouble},
    {"BASE_ICMS_ST", tcDouble},
    {"VALOR_ICMS_ST", tcDouble},
    {"VALOR_PIS", tcDouble},
    {"VALOR_COFINS", tcDouble},
    {"VALOR_IPI", tcDouble},
    {"CHAVE_NFE", tcTexto, 100},
    {"STATUS_NFE", tcTexto, 3},
    {"PROTOCOLO_NFE", tcTexto, 100},
    {"RECIBO_NFE", tcTexto, 100},
    {"DEVOLUCAO", tcTextoFixo, 1},
    {"VALOR_FRETE", tcDouble},
    {"VALOR_OUTROS", tcDouble},
};

// These rows have fewer tax columns than ZELIMO_ITENS: the PIS and COFINS amounts are present, but
// not their bases, rates or CST codes. Code shared by both item tables must check with CampoTabela
// before it uses those names.
const TCampoTabela cCOMPRAS_ITENS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"IDCOMPRA", tcInteiro, 0, mcObrigatorio},
    {"IDPRODUTO", tcInteiro, 0, mcObrigatorio},
    {"DESCRICAO", tcTexto, 50},
    {"QUANTIDADE", tcDouble},
    {"VALOR", tcDouble},
    {"DESCONTO", tcDouble},
    {"ACRESCIMO", tcDouble},
    {"VALOR_TOTAL", tcDouble},
    {"CST", tcTexto, 3},
    {"CFOP", tcTexto, 4},
    {"ALIQ_ICMS", tcDouble},
    {"BASE_ICMS", tcDouble},
    {"VALOR_ICMS", tcDouble},
    {"REDUCAO_BASE", tcDouble},
    {"ALIQ_ICMS_ST", tcDouble},
    {"BASE_ICMS_ST", tcDouble},
    {"VALOR_ICMS_ST", tcDouble},
    {"VALOR_PIS", tcDouble},
    {"VALOR_COFINS", tcDouble},
    {"VALOR_IPI", tcDouble},
    {"UNIDADE", tcTexto, 3},
    {"CANCELADO", tcTextoFixo, 1},
};

// Quantities are held by company and product, both obligatory, yet the key is ID, so the layout
// itself does not stop two rows for the same pair. PRODUTOS has a column called ESTOQUE as well;
// that is a separate value.
const TCampoTabela cESTOQUE[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"IDEMPRESA", tcInteiro, 0, mcObrigatorio},
    {"IDPRODUTO", tcInteiro, 0, mcObrigatorio},
    {"QUANTIDADE", tcDouble},
    {"MD5REGISTRO", tcTexto, 32},
};

// The row names a product, a company, a quantity and a moment, but no column points to the order
// or purchase behind the movement, so it cannot be traced back from here by id.
const TCampoTabela cMOVIMENTO_EST[] = {
    {"ID", tcInteiro, 0, mcChave}, {"IDPRODUTO", tcInteiro, 0, mcObrigatorio},
    {"QUANTIDADE", tcDouble},      {"DATA", tcTimeStamp},
    {"HORA", tcTimeStamp},         {"IDEMPRESA", tcInteiro, 0, mcObrigatorio},
};

// MES and ANO are text, so they sort by character: "9" comes after "10", while "09" comes before
// it. Months must be written with two digits for ranges and ordering to work. The product column
// is ID_PRODUTO here and IDPRODUTO in MOVIMENTO_EST.
const TCampoTabela cFECHAMENTO_EST[] = {
    {"ID", tcInteiro, 0, mcChave}, {"MES", tcTexto, 2},
    {"ANO", tcTexto, 4},           {"ID_PRODUTO", tcInteiro, 0, mcObrigatorio},
    {"QUANTIDADE", tcDouble},      {"IDEMPRESA", tcInteiro, 0, mcObrigatorio},
};

// The row repeats the contact's name, address, telephones and documents beside the obligatory
// ID_CONTATO, with the widths of CONTATO, so a copy is not cut. A later change to the contact does
// not reach these columns by itself. TEMPO_GASTO is a timestamp, not a number of hours, so adding
// up times needs a conversion first.
const TCampoTabela cORD_SERVICO[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"N_CONTROLE", tcTexto, 20},
    {"ID_CONTATO", tcInteiro, 0, mcObrigatorio},
    {"CONTATO", tcTexto, 50},
    {"DATA_OS", tcTimeStamp},
    {"HORA_OS", tcTimeStamp},
    {"RECLAMADO", tcMemo},
    {"CONSTATADO", tcMemo},
    {"REALIZADO", tcMemo},
    {"DATA_INICIO", tcTimeStamp},
    {"HORA_INICIO", tcTimeStamp},
    {"DATA_FIM", tcTimeStamp},
    {"HORA_FIM", tcTimeStamp},
    {"TEMPO_GASTO", tcTimeStamp},
    {"VALOR_COBRADO", tcDouble},
    {"DESCONTO", tcDouble},
    {"ACRESCIMO", tcDouble},
    {"OUTROS", tcDouble},
    {"VALOR_PAGO", tcDouble},
    {"FORMAPAGTO", tcInteiro},
    {"DOCUMENTO", tcInteiro},
    {"ENDERECO", tcTexto, 30},
    {"NUMERO", tcTexto, 10},
    {"COMPLEMENTO", tcTexto, 20},
    {"BAIRRO", tcTexto, 20},
    {"CIDADE", tcTexto, 20},
    {"UF", tcTexto, 2},
    {"CEP", tcTexto, 10},
    {"TELEFONE", tcTexto, 12},
    {"CELULAR", tcTexto, 12},
    {"CNPJCPF", tcTexto, 20},
    {"INSCRICAORG", tcTexto, 20},
    {"STATUS", tcInteiro},
    {"IDEMPRESA", tcInteiro, 0, mcObrigatorio},
};

// ID_FUNCIONARIO is obligatory while ID_OS is not, so hours can be stored without a service order.
// Start, end and time spent are all timestamps, and nothing in the layout keeps TEMPO_GASTO equal
// to the difference of the other two.
const TCampoTabela cOS_HORAS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"ID_OS", tcInteiro},
    {"ID_FUNCIONARIO", tcInteiro, 0, mcObrigatorio},
    {"DATA_OS", tcTimeStamp},
    {"DATA_TRAB", tcTimeStamp},
    {"HORA_INICIO", tcTimeStamp},
    {"HORA_FIM", tcTimeStamp},
    {"TEMPO_GASTO", tcTimeStamp},
    {"REALIZADO", tcMemo},
};

// Restaurant tables and top-ups
const TCampoTabela cMESAS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"NUMERO_MESA", tcTexto, 20},
    {"DESCRICAO", tcTexto, 50},
    {"ID_VENDEDOR", tcInteiro, 0, mcSoTabela},
};

// ID_VENDEDOR is marked mcSoTabela here, as in MESAS, so it belongs to the table and is left out
// of what CamposDataset returns; code that needs it has to ask the database for it. STATUS is
// obligatory, so a table cannot be opened without one.
const TCampoTabela cMESAS_ABERTAS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"ID_MESA", tcInteiro, 0, mcObrigatorio},
    {"DATA", tcTimeStamp},
    {"HORA", tcTimeStamp},
    {"VALOR", tcDouble},
    {"CER_CONFERENCIA", tcInteiro},
    {"STATUS", tcInteiro, 0, mcObrigatorio},
    {"ID_MESA_ORIGEM", tcInteiro},
    {"NUMERO_MESA", tcTexto, 20},
    {"ID_VENDEDOR", tcInteiro, 0, mcSoTabela},
};

// ID_MESA is obligatory and ID_MESA_ORIGEM is not, so the origin columns can stay null. The unit
// price, total and description are kept in the row itself, beside the product id.
const TCampoTabela cMESAS_ITENS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"ID_MESA", tcInteiro, 0, mcObrigatorio},
    {"ID_PRODUTO", tcInteiro, 0, mcObrigatorio},
    {"QUANT", tcDouble},
    {"PRECO_UNIT", tcDouble},
    {"PRECO_TOTAL", tcDouble},
    {"CANCELADO", tcTextoFixo, 1},
    {"ID_MESA_ORIGEM", tcInteiro},
    {"DESCRICAO", tcTexto, 50},
    {"NUMERO_MESA_ORIG", tcTexto, 20},
};

// All columns are key or obligatory, so each definition carries fdRequired and a row cannot be
// saved half filled. DATA and HORA are a true date and a true time here, mapped to ftDate and
// ftTime, unlike the timestamp pairs in most other tables. DDD and CELULAR together take 12
// characters, the width of CELULAR in CONTATO.
const TCampoTabela cRECARGAS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"DATA", tcData, 0, mcObrigatorio},
    {"HORA", tcHora, 0, mcObrigatorio},
    {"DDD", tcTextoFixo, 2, mcObrigatorio},
    {"CELULAR", tcTextoFixo, 10, mcObrigatorio},
    {"VALOR", tcDouble, 0, mcObrigatorio},
    {"NSU", tcTexto, 10, mcObrigatorio},
    {"NOME_REDE", tcTexto, 20, mcObrigatorio},
    {"CAIXA", tcTexto, 3, mcObrigatorio},
    {"TIPO_DOCUMENTO", tcInteiro, 0, mcObrigatorio},
};

// The key is the access key itself. An NF-e access key has 44 digits and fits in 50, though ZELIMO
// and COMPRAS allow 100 characters in their CHAVE_NFE. ARQUIVO_XML_EVENTO is the one tcBlob column
// in these layouts and is marked mcSoTabela, so the dataset has four of the six columns and no
// ftBlob field.
const TCampoTabela cNFE_XML[] = {
    {"CHAVE_NFE", tcTexto, 50, mcChave},
    {"DATA_GRAVACAO", tcData},
    {"USUARIO", tcTexto, 20},
    {"ARQUIVO_XML", tcMemo},
    {"ARQUIVO_XML_EVENTO", tcBlob, 0, mcSoTabela},
    {"SINCRONIZADO", tcTextoFixo, 1, mcSoTabela},
};

// Fiscal-printer and fuel-station records
const TCampoTabela cREGISTRO60M[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"DATA_EMISSAO", tcTimeStamp},
    {"HORA_EMISSAO", tcTimeStamp},
    {"DATA_MOVIMENTO", tcTimeStamp},
    {"SERIAECF", tcTexto, 30},
    {"CONTADOR_REINICIO", tcInteiro},
    {"CONTADOR_REDUCAO", tcInteiro},
    {"COO_INICIAL", tcInteiro},
    {"COO_FINAL", tcInteiro},
    {"VENDA_BRUTA", tcDouble},
    {"GRANDE_TOTAL", tcDouble},
    {"CAIXA", tcTexto, 3},
    {"IDEMPRESA", tcInteiro, 0, mcObrigatorio},
    {"MD5REGISTRO", tcTexto, 32},
    {"SINCRONIZADO", tcTextoFixo, 1},
};

// Serial number, dates, till and counters repeat those of REGISTRO60M with the same kinds and
// widths. ID_REG60M is not obligatory, so a row without it can still be matched through those
// columns; they have to be written alike in both tables.
const TCampoTabela cREGISTRO60A[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"ID_REG60M", tcInteiro},
    {"ALIQUOTA_TRIB", tcTexto, 20},
    {"TOTALIZADOR", tcDouble},
    {"CAIXA", tcTexto, 3},
    {"MD5REGISTRO", tcTexto, 32},
    {"DATA_EMISSAO", tcTimeStamp},
    {"HORA_EMISSAO", tcTimeStamp},
    {"DATA_MOVIMENTO", tcTimeStamp},
    {"SERIAECF", tcTexto, 30},
    {"CONTADOR_REINICIO", tcInteiro},
    {"CONTADOR_REDUCAO", tcInteiro},
};

// QUANTIDADE, VALOR and TOTAL are independent doubles, so nothing here keeps the total equal to
// the product of the other two. SERIE is 2 wide, against 1 in ZELIMO_CLASSIFICACAO.
const TCampoTabela cREGISTRO61[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"DATA_EMISSAO", tcTimeStamp},
    {"NUM_ORDEM", tcTexto, 10},
    {"SERIE", tcTextoFixo, 2},
    {"IDPRODUTO", tcInteiro, 0, mcObrigatorio},
    {"DESCRICAO", tcTexto, 50},
    {"MARCA", tcTexto, 20},
    {"TIPO", tcTexto, 20},
    {"MODELO", tcTexto, 20},
    {"ESPECIE", tcTexto, 20},
    {"QUANTIDADE", tcDouble},
    {"VALOR", tcDouble},
    {"TOTAL", tcDouble},
    {"ALIQUOTA", tcDouble},
    {"CAIXA", tcTexto, 3},
    {"IDEMPRESA", tcInteiro, 0, mcObrigatorio},
};

// CAIXA is 4 wide here but 3 in DADOS_PDV, CAIXA and ZELIMO. A till code of four characters would
// fit in this table and match no key in DADOS_PDV.
const TCampoTabela cCONTROLEDOCECF[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"COO", tcInteiro},
    {"GNF", tcInteiro},
    {"GRG", tcInteiro},
    {"CDC", tcInteiro},
    {"SIGLA", tcTexto, 2},
    {"DATA", tcTimeStamp},
    {"HORA", tcTimeStamp},
    {"CAIXA", tcTexto, 4},
    {"IDEMPRESA", tcInteiro, 0, mcObrigatorio},
    {"MD5REGISTRO", tcTexto, 32},
};

// The key is the till code as text, so "001" and "1" name different tills. The default that
// start-up gives to gCaixa, "001", uses the full width of 3.
const TCampoTabela cDADOS_PDV[] = {
    {"CAIXA", tcTexto, 3, mcChave},
    {"DESCRICAO", tcTexto, 50},
    {"SERIAL_ECF", tcTexto, 20},
    {"ATIVO", tcTextoFixo, 1, mcObrigatorio},
    {"SINCRONIZADO", tcTextoFixo, 1},
    {"LETRA_ADD", tcTextoFixo, 1},
    {"MODELO_ECF", tcTexto, 20},
    {"TIPO_ECF", tcTexto, 7},
    {"MARCA_ECF", tcTexto, 20},
    {"VERSAO_ECF", tcTexto, 10},
    {"DATA_SB", tcData},
    {"HORA_SB", tcHora},
};

// Both port columns and TIPO_CBC are obligatory even though IP_CBC is not, so a row without an
// address still has to bring a value for PORTA_IP_CBC.
const TCampoTabela cCONFIG_POSTO[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"PORTA_CBC", tcInteiro, 0, mcObrigatorio},
    {"IP_CBC", tcTexto, 30},
    {"TIPO_CBC", tcInteiro, 0, mcObrigatorio},
    {"PORTA_IP_CBC", tcInteiro, 0, mcObrigatorio},
    {"CBC_IDENTIFICADOR", tcTextoFixo, 1},
};

// The tank and pump ids are unmarked, so a nozzle can be stored before it is tied to either.
// BICO_CONCENTRADOR is required and is text of fixed width 2, so a code such as "01" keeps its
// zero.
const TCampoTabela cBICOS_ABASTEC[] = {
    {"ID", tcInteiro, 0, mcChave}, {"ID_TANQUE", tcInteiro},
    {"ID_BOMBA", tcInteiro},       {"BICO_CONCENTRADOR", tcTextoFixo, 2, mcObrigatorio},
    {"PRECO", tcDouble},           {"ENCERRANTE", tcDouble},
};

// BOMBA_NUMERO is a separate column from the key ID and need not equal it. Links such as ID_BOMBA
// in BICOS_ABASTEC go by the id, so the number can change without breaking them.
const TCampoTabela cBOMBAS_ABASTEC[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"DESCRICAO", tcTexto, 50},
    {"BOMBA_NUMERO", tcInteiro},
};

// ID_PRODUTO is unmarked, so a tank may exist with no product and a join on PRODUTOS has to allow
// for that. As with the pumps, TANQUE_NUMERO is not the key.
const TCampoTabela cTANQUES_ABASTEC[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"TANQUE_NUMERO", tcInteiro},
    {"ID_PRODUTO", tcInteiro},
    {"DESCRICAO", tcTexto, 50},
};

// Tank, pump and nozzle ids are all obligatory, so a row always names the full set even though
// BICOS_ABASTEC leaves two of them open. Seal numbers and meter readings come in OUT and IN pairs
// and may be null.
const TCampoTabela cPLACAS_ABASTEC[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"ID_TANQUE", tcInteiro, 0, mcObrigatorio},
    {"ID_BOMBA", tcInteiro, 0, mcObrigatorio},
    {"ID_BICO", tcInteiro, 0, mcObrigatorio},
    {"DATA", tcTimeStamp},
    {"HORA", tcTimeStamp},
    {"MOTIVO", tcTexto, 50},
    {"CNPJ", tcTexto, 20},
    {"CPF", tcTexto, 20},
    {"NUM_LACRE_OUT", tcTexto, 20},
    {"NUM_LACRE_IN", tcTexto, 20},
    {"ENCERRANTE_OUT", tcDouble},
    {"ENCERRANTE_IN", tcDouble},
    {"VESPEB", tcDouble},
};

// Tables of the upgrade blocks that no dataset above carries
const TCampoTabela cLEVA_PAGA[] = {
    {"COD_LEVA_PAGA", tcInteiro, 0, mcChave},
    {"QTDE_LEVADA", tcNumerico, 10},
    {"QTDE_PAGA", tcNumerico, 10},
    {"DESCRICAO", tcTexto, 20},
    {"CONTADOR", tcInteiro},
    {"VALOR_VENDA", tcNumerico, 10},
};

// The key is the timestamp, so two entries cannot share the same moment and a writer has to make
// sure each one differs. ID_ZELIMO is optional, which leaves room for entries that concern no
// order. Text beyond 512 characters does not fit in REGISTRO_LOG.
const TCampoTabela cLOG_OPERACAO[] = {
    {"DATAHORA", tcTimeStamp, 0, mcChave},
    {"ID_ZELIMO", tcInteiro},
    {"REGISTRO_LOG", tcTexto, 512, mcObrigatorio},
};

// COD_LEVA_PAGA has the name of the LEVA_PAGA key but is unmarked here, so a promotion can stand
// without such a rule. USA_QTDE_MINIMA is obligatory while QTDE_MINIMA is not: the switch may be
// on with no quantity, and readers have to handle that null.
const TCampoTabela cPROMOCAO[] = {
    {"COD_PROMOCAO", tcInteiro, 0, mcChave},
    {"CONTADOR", tcInteiro},
    {"DATA_INICIAL", tcData},
    {"DATA_FINAL", tcData},
    {"PRECO_PROMOCAO", tcDouble},
    {"COD_LEVA_PAGA", tcInteiro},
    {"USA_QTDE_MINIMA", tcTextoFixo, 1, mcObrigatorio},
    {"QTDE_MINIMA", tcDouble},
    {"VALOR_PROMOCAO", tcDouble},
};

// SEQUENCIA and SEQUENCIA_TEMP are both obligatory, so a new row needs a value for each from the
// start, even if one of them is not in use yet. CODIGO_ZELIMO may be null.
const TCampoTabela cSEQUENCIA[] = {
    {"CODIGO", tcInteiro, 0, mcChave},
    {"CODIGO_ZELIMO", tcInteiro},
    {"SEQUENCIA", tcInteiro, 0, mcObrigatorio},
    {"SEQUENCIA_TEMP", tcInteiro, 0, mcObrigatorio},
    {"DATA", tcTimeStamp},
    {"SERVIDOR", tcInteiro},
};

// DATA is a plain date here and a timestamp in SEQUENCIA. A value copied from there loses its time
// of day, so several log rows of one day can be told apart by ID_SEQ_LOG but not by DATA.
const TCampoTabela cSEQUENCIA_LOG[] = {
    {"ID_SEQ_LOG", tcInteiro, 0, mcChave},
    {"SEQUENCIA", tcInteiro, 0, mcObrigatorio},
    {"DATA", tcData},
};

// PRECO and DESCONTO are tcNumerico with 15 in the width column. CamposDataset passes a width on
// for text kinds alone, so both become ftFMTBcd with size 0 and the 15 is seen just by code that
// reads the layout directly.
const TCampoTabela cSCA_PROMOCOES[] = {
    {"ID", tcInteiro, 0, mcChave}, {"COD_PROMOCAO", tcInteiro},  {"TITULO", tcTexto, 50},
    {"DESCRICAO", tcTexto, 150},   {"TIPO", tcInteiro},          {"AUTOR", tcTexto, 100},
    {"VIGENCIA_DESDE", tcData},    {"VIGENCIA_ATE", tcData},     {"LIMITE_PROMO", tcInteiro},
    {"PRECO", tcNumerico, 15},     {"DESCONTO", tcNumerico, 15}, {"PAGA", tcInteiro},
    {"SITUACAO", tcInteiro},
};

// QUANTIDADE is an obligatory integer here, though most quantities in these layouts are doubles,
// so a fraction such as 0.5 cannot be held. The product is named by bar code and not by id;
// COD_BARRA has the width of EAN13 in PRODUTOS.
const TCampoTabela cSCA_DET_COND_ITENS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"ID_SCA_PROMOCOES", tcInteiro, 0, mcObrigatorio},
    {"COD_BARRA", tcTexto, 14, mcObrigatorio},
    {"DESCRICAO", tcTexto, 50},
    {"QUANTIDADE", tcInteiro, 0, mcObrigatorio},
};

// Built like SCA_DET_COND_ITENS but without QUANTIDADE, so code written for both tables must not
// count on that column. ID_SCA_PROMOCOES ties each row to a promotion.
const TCampoTabela cSCA_DET_BENE_ITENS[] = {
    {"ID", tcInteiro, 0, mcChave},
    {"ID_SCA_PROMOCOES", tcInteiro, 0, mcObrigatorio},
    {"COD_BARRA", tcTexto, 14, mcObrigatorio},
    {"DESCRICAO", tcTexto, 50},
};

// The date and time of sending are separate ftDate and ftTime fields and neither is obligatory, so
// a row can be stored before it has been sent. RETORNO is limited to 100 characters; longer
// replies have to be cut before saving.
const TCampoTabela cSCA_FECHAMENTO[] = {
    {"ID", tcInteiro, 0, mcChave}, {"DATA_CAIXA", tcData},    {"DATA_ENVIADO", tcData},
    {"HORA_ENVIADO", tcHora},      {"RETORNO", tcTexto, 100},
};

// Nothing but ID is obligatory: the order, the amount and the payment moment may all be null,
// which lets a charge be stored before it is paid. DATA_HORA and DATA_HORA_PAG are distinct
// timestamps, so do not read one for the other.
const TCampoTabela cPIX_PAGAMENTO[] = {
    {"ID", tcInteiro, 0, mcChave},    {"IDZELIMO", tcInteiro},  {"DATA_HORA", tcTimeStamp},
    {"DATA_HORA_PAG", tcTimeStamp},   {"VALOR_PAGO", tcDouble}, {"TIPO_COBRANCA", tcTexto, 10},
    {"STATUS_COBRANCA", tcTexto, 10}, {"TXTID", tcTexto, 50},   {"SINCRONIZADO", tcTextoFixo, 1},
};

// An array that is not listed here cannot be found by LayoutTabela, and CamposDataset then returns
// an empty result for its table without an error. Campos brings its own length, so adding a column
// to an array needs no change here. The table name is typed apart from the array name, so a slip
// pairs a table with the wrong columns and the compiler does not notice, since all arrays have the
// same element type. Keep names unique: the search stops at the first match.
const TLayoutTabela cLayouts[] = {
    {"ZELIMO", cZELIMO},
    {"ZELIMO_ITENS", cZELIMO_ITENS},
    {"ZELIMO_FORMAPAG", cZELIMO_FORMAPAG},
    {"ZELIMO_ITEM_OBSERVACAO", cZELIMO_ITEM_OBSERVACAO},
    {"SENHA", cSENHA},
    {"ZELIMO_COMPOSICAO_ITEM", cZELIMO_COMPOSICAO_ITEM},
    {"CONTATO", cCONTATO},
    {"CONTATO_ADC", cCONTATO_ADC},
    {"ENDERECO", cENDERECO},
    {"TIPOENDERECO", cTIPOENDERECO},
    {"UF", cUF},
    {"COD_MUN_IBGE", cCOD_MUN_IBGE},
    {"AGENDA", cAGENDA},
    {"FUNCIONARIO", cFUNCIONARIO},
    {"USUARIOS", cUSUARIOS},
    {"GRUPO", cGRUPO},
    {"SUBGRUPO", cSUBGRUPO},
    {"PRODUTOS", cPRODUTOS},
    {"PRODUTOS_CLASSIFICACAO", cPRODUTOS_CLASSIFICACAO},
    {"PRODUTO_COMPOSTO", cPRODUTO_COMPOSTO},
    {"PRODUTO_FORNECEDOR", cPRODUTO_FORNECEDOR},
    {"TABELA_COMISSAO", cTABELA_COMISSAO},
    {"ZELIMO_CLASSIFICACAO", cZELIMO_CLASSIFICACAO},
    {"FORMA_PAGTO", cFORMA_PAGTO},
    {"CONTADOR", cCONTADOR},
    {"EMPRESA", cEMPRESA},
    {"CONFIG", cCONFIG},
    {"DADOS_TECNICOS", cDADOS_TECNICOS},
    {"BANDEIRAS_TEF", cBANDEIRAS_TEF},
    {"NCM", cNCM},
    {"PRODUTO_ALIQUOTA", cPRODUTO_ALIQUOTA},
    {"CST", cCST},
    {"CFOP", cCFOP},
    {"TAB_CEST", cTAB_CEST},
    {"CST_PIS_COFINS", cCST_PIS_COFINS},
    {"CAIXA", cCAIXA},
    {"CAIXA_MOV", cCAIXA_MOV},
    {"CONTAS", cCONTAS},
    {"CHEQUES", cCHEQUES},
    {"COMPRAS", cCOMPRAS},
    {"COMPRAS_ITENS", cCOMPRAS_ITENS},
    {"ESTOQUE", cESTOQUE},
    {"MOVIMENTO_EST", cMOVIMENTO_EST},
    {"FECHAMENTO_EST", cFECHAMENTO_EST},
    {"ORD_SERVICO", cORD_SERVICO},
    {"OS_HORAS", cOS_HORAS},
    {"MESAS", cMESAS},
    {"MESAS_ABERTAS", cMESAS_ABERTAS},
    {"MESAS_ITENS", cMESAS_ITENS},
    {"RECARGAS", cRECARGAS},
    {"NFE_XML", cNFE_XML},
    {"REGISTRO60M", cREGISTRO60M},
    {"REGISTRO60A", cREGISTRO60A},
    {"REGISTRO61", cREGISTRO61},
    {"CONTROLEDOCECF", cCONTROLEDOCECF},
    {"DADOS_PDV", cDADOS_PDV},
    {"CONFIG_POSTO", cCONFIG_POSTO},
    {"BICOS_ABASTEC", cBICOS_ABASTEC},
    {"BOMBAS_ABASTEC", cBOMBAS_ABASTEC},
    {"TANQUES_ABASTEC", cTANQUES_ABASTEC},
    {"PLACAS_ABASTEC", cPLACAS_ABASTEC},
    {"LEVA_PAGA", cLEVA_PAGA},
    {"LOG_OPERACAO", cLOG_OPERACAO},
    {"PROMOCAO", cPROMOCAO},
    {"SEQUENCIA", cSEQUENCIA},
    {"SEQUENCIA_LOG", cSEQUENCIA_LOG},
    {"SCA_PROMOCOES", cSCA_PROMOCOES},
    {"SCA_DET_COND_ITENS", cSCA_DET_COND_ITENS},
    {"SCA_DET_BENE_ITENS", cSCA_DET_BENE_ITENS},
    {"SCA_FECHAMENTO", cSCA_FECHAMENTO},
    {"PIX_PAGAMENTO", cPIX_PAGAMENTO},
};

} // namespace

// The span is a view of the static table, not a copy. It stays valid for the whole run, costs
// nothing to return, and goes through the tables in the order of cLayouts.
std::span<const TLayoutTabela> LayoutsTabelas() {
    return cLayouts;
}

// Compares the whole name without regard to case, so "zelimo_itens" finds ZELIMO_ITENS, while
// "ZELIMO" does not match it as a prefix. Spaces are not trimmed. The returned pointer leads into
// static data, so the caller must not free it and may keep it.
const TLayoutTabela *LayoutTabela(const QString &tabela) {
    for (const TLayoutTabela &layout : cLayouts)
        if (tabela.compare(QLatin1String(layout.Tabela), Qt::CaseInsensitive) == 0) return &layout;
    // An unknown or empty name ends up here, so callers have to test the pointer before using the
    // layout.
    return nullptr;
}

// Searches one layout by the same rules as LayoutTabela. The pointer belongs to the layout passed
// in and must not outlive it, which is no limit for layouts from cLayouts. Columns marked
// mcSoTabela are found too, so a result does not prove that the dataset has the field.
const TCampoTabela *CampoTabela(const TLayoutTabela &layout, const QString &campo) {
    for (const TCampoTabela &c : layout.Campos)
        if (campo.compare(QLatin1String(c.Nome), Qt::CaseInsensitive) == 0) return &c;
    // No column has that name; in a table with varying columns this is how a caller learns that
    // one is missing.
    return nullptr;
}

namespace {

// The data-access kind of each column kind, as the Firebird client reports them (CHAR kept apart, as the
// datasets pad it to its width).

} // namespace

// The switch has no default, so a compiler with that warning enabled can point out a column kind
// added to the enum and not mapped here.
TFieldType TipoDoCampo(TTipoCampo tipo) {
    switch (tipo) {
    case tcTexto:
    case tcTextoFixo: // CHAR reads as a text field, as the record digest counts it
        return ftString;
    case tcInteiro:
        return ftInteger;
    case tcInteiro64:
        return ftLargeint;
    case tcDouble:
        return ftFloat;
    case tcSingle:
        return ftSingle;
    // Timestamp, date and time stay three different field kinds. Code that reads HORA has to know
    // which it gets: ftTimeStamp in ZELIMO_ITENS-style order tables such as CAIXA_MOV does not
    // apply to RECARGAS, where HORA is ftTime.
    case tcTimeStamp:
        return ftTimeStamp;
    case tcData:
        return ftDate;
    case tcHora:
        return ftTime;
    case tcMemo:
        return ftMemo;
    case tcBlob:
        return ftBlob;
    // Exact decimals go to a BCD field and not to ftFloat, so amounts such as 0.10 are not rounded
    // to binary on the way.
    case tcNumerico:
        return ftFMTBcd;
    }
    // Reached only by a value outside the listed kinds; CamposDataset would still add the field,
    // with this kind.
    return ftUnknown;
}

// Builds the definitions in the order of the layout's array, so moving a row there moves the field
// in the dataset. Nothing filters by table: the upgrade tables near the end of cLayouts get
// definitions as well.
TFieldDefs CamposDataset(const QString &tabela) {
    TFieldDefs campos;
    const TLayoutTabela *layout = LayoutTabela(tabela);
    // An unknown table gives an empty list rather than an exception. A misspelled name therefore
    // shows up later, as a dataset without fields.
    if (!layout) return campos;
    for (const TCampoTabela &c : layout->Campos) {
        // Leaves out columns that exist in the table but do not belong to the dataset, so the
        // result can be shorter than the layout.
        if (!c.Dataset()) continue;
        // The || is evaluated before the ?:, so a key is required even when it is not marked
        // obligatory. In ZELIMO, ID gets fdRequired and fdKey, IDCLIENTE gets fdRequired alone,
        // and VALOR gets 0.
        const unsigned flags = (c.Obrigatorio() || c.Chave() ? fdRequired : 0u) | (c.Chave() ? fdKey : 0u);
        // Size means a character count for text alone. ZELIMO_NUM passes on its 10, while
        // QTDE_LEVADA in LEVA_PAGA, a tcNumerico that also says 10, gets 0.
        const bool comTamanho = c.Tipo == tcTexto || c.Tipo == tcTextoFixo;
        // Names are plain Latin-1 literals, converted here to QString; the definition receives its
        // own string and does not point back to the layout.
        campos.emplace_back(QString::fromLatin1(c.Nome), TipoDoCampo(c.Tipo), comTamanho ? c.Tamanho : 0,
                            flags);
    }
    return campos;
}
