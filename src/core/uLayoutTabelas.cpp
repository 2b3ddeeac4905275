#include "uLayoutTabelas.h"

namespace {

// Widths beyond those of the original terminal: USUARIOS.SENHA and the CONFIG credential columns hold the
// protected forms (salted hash, sealed value), widened by the terminal's own upgrade block.

// Orders
const TCampoTabela cZELIMO[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"ZELIMO_NUM", tcTexto, 10, false, false, true},
    {"IDCLIENTE", tcInteiro, 0, true, false, true},
    {"ID_VENDEDOR", tcInteiro, 0, true, false, true},
    {"DATA_ZELIMO", tcTimeStamp, 0, false, false, true},
    {"HORA_ZELIMO", tcTimeStamp, 0, false, false, true},
    {"DATA_ENTREGA", tcTimeStamp, 0, false, false, true},
    {"HORA_ENTREGA", tcTimeStamp, 0, false, false, true},
    {"ID_CLASSIFICACAO", tcInteiro, 0, true, false, true},
    {"CONFIRMADA", tcTextoFixo, 1, false, false, true},
    {"ENTREGUE", tcTextoFixo, 1, false, false, true},
    {"VALOR", tcDouble, 0, false, false, true},
    {"DESCONTO", tcDouble, 0, false, false, true},
    {"ACRESCIMO", tcDouble, 0, false, false, true},
    {"OUTRAS_DESPESAS", tcDouble, 0, false, false, true},
    {"VALOR_TOTAL", tcDouble, 0, false, false, true},
    {"CANCELADO", tcTextoFixo, 1, false, false, true},
    {"ID_FORMAPAG", tcInteiro, 0, false, false, true},
    {"END_ENTREGA", tcTexto, 30, false, false, true},
    {"NUM_END_ENTREGA", tcTexto, 10, false, false, true},
    {"COMPL_END_ENTREGA", tcTexto, 20, false, false, true},
    {"BAIRRO_END_ENTREGA", tcTexto, 20, false, false, true},
    {"CID_END_ENTREGA", tcTexto, 20, false, false, true},
    {"UF_END_ENTREGA", tcTextoFixo, 2, false, false, true},
    {"CEP_END_ENTREGA", tcTexto, 10, false, false, true},
    {"CLIENTE", tcTexto, 50, false, false, true},
    {"TIPODOC", tcInteiro, 0, false, false, true},
    {"TIPO_ZELIMO", tcInteiro, 0, false, false, true},
    {"VALOR_REAL", tcDouble, 0, false, false, true},
    {"MARGEM_VENDA", tcDouble, 0, false, false, true},
    {"VALOR_COMISSAO", tcDouble, 0, false, false, true},
    {"TOTAL_GERAL", tcDouble, 0, false, false, true},
    {"COO", tcInteiro, 0, false, false, true},
    {"CCF", tcInteiro, 0, false, false, true},
    {"GNF", tcInteiro, 0, false, false, true},
    {"DAV", tcTexto, 1, false, false, true},
    {"CNPJCPF", tcTexto, 18, false, false, true},
    {"INSCEST", tcTexto, 18, false, false, true},
    {"VALOR_TROCO", tcDouble, 0, false, false, true},
    {"CAIXA", tcTexto, 3, false, false, true},
    {"IDEMPRESA", tcInteiro, 0, true, false, true},
    {"DAV_IMPRESSO", tcInteiro, 0, false, false, true},
    {"CST", tcTexto, 3, false, false, true},
    {"CFOP", tcTexto, 4, false, false, true},
    {"ALIQ_ICMS", tcDouble, 0, false, false, true},
    {"BASE_ICMS", tcDouble, 0, false, false, true},
    {"VALOR_ICMS", tcDouble, 0, false, false, true},
    {"ALIQ_ICMS_ST", tcDouble, 0, false, false, true},
    {"BASE_ICMS_ST", tcDouble, 0, false, false, true},
    {"VALOR_ICMS_ST", tcDouble, 0, false, false, true},
    {"VALOR_PIS", tcDouble, 0, false, false, true},
    {"VALOR_COFINS", tcDouble, 0, false, false, true},
    {"VALOR_IPI", tcDouble, 0, false, false, true},
    {"MD5REGISTRO", tcTexto, 32, false, false, true},
    {"NUMPV", tcTexto, 10, false, false, true},
    {"CER", tcInteiro, 0, false, false, true},
    {"ID_MESA", tcInteiro, 0, false, false, true},
    {"ABASTECIMENTO", tcTextoFixo, 1, false, false, true},
    {"STATUS_ABASTEC", tcInteiro, 0, false, false, true},
    {"NUMSERIEECF", tcTexto, 30, false, false, true},
    {"PLACA_VEIC", tcTexto, 10, false, false, true},
    {"ODOMETRO", tcTexto, 10, false, false, true},
    {"CHAVE_NFE", tcTexto, 100, false, false, true},
    {"STATUS_NFE", tcTextoFixo, 3, false, false, true},
    {"PROTOCOLO_NFE", tcTexto, 100, false, false, true},
    {"RECIBO_NFE", tcTexto, 100, false, false, true},
    {"DEVOLUCAO", tcTextoFixo, 1, false, false, true},
    {"NUMERO_DOC", tcTexto, 10, false, false, true},
    {"SINCRONIZADO", tcTextoFixo, 1, false, false, true},
    {"IDUSUARIOCANC", tcInteiro, 0, false, false, true},
    {"MODELO_ECF", tcTexto, 20, false, false, true},
    {"VALOR_CARGA_TRIB", tcDouble, 0, false, false, true},
    {"NUMDAV", tcTexto, 10, false, false, true},
    {"TIPO_FRETE", tcInteiro, 0, false, false, true},
    {"VALOR_FRETE", tcDouble, 0, false, false, true},
    {"VALOR_SEGURO", tcDouble, 0, false, false, true},
    {"VALOR_OUTROS", tcDouble, 0, false, false, true},
    {"BASE_ISS", tcDouble, 0, false, false, true},
    {"VALOR_ISS", tcDouble, 0, false, false, true},
    {"BASE_PIS", tcDouble, 0, false, false, true},
    {"BASE_COFINS", tcDouble, 0, false, false, true},
    {"BASE_IPI", tcDouble, 0, false, false, true},
    {"IDPLANOCONTAS", tcInteiro, 0, false, false, true},
    {"IDCENTROCUSTO", tcInteiro, 0, false, false, true},
    {"NFE_TIPOEMISS", tcInteiro, 0, false, false, true},
    {"NAUTORIZA_VIDALINK", tcTexto, 20, false, false, true},
    {"NUM_LOTE", tcTexto, 20, false, false, true},
    {"NATOP", tcTexto, 250, false, false, true},
    {"VAL_CARGA_FED", tcDouble, 0, false, false, true},
    {"VAL_CARGA_EST", tcDouble, 0, false, false, true},
    {"VAL_CARGA_MUN", tcDouble, 0, false, false, true},
    {"DIGESTVALUE", tcTexto, 40, false, false, true},
    {"VER_APLICACAO", tcTexto, 15, false, false, true},
    {"DH_RECBTO", tcTimeStamp, 0, false, false, true},
    {"RET_SEFAZ", tcTexto, 512, false, false, true},
    {"DESCONTO_PROD", tcDouble, 0, false, false, true},
    {"NOME_ARQXML", tcTexto, 80, false, false, true},
    {"IDOPERADOR", tcInteiro, 0, false, false, true},
    {"ID_CAIXA", tcInteiro, 0, false, false, true},
    {"ID_CAIXA_MOV", tcInteiro, 0, false, false, true},
    {"STATUS_CONTING_SRV", tcTextoFixo, 1, true, false, true},
    {"CHAVE_NFE_CONT", tcTexto, 47, false, false, true},
    {"VALOR_FCP", tcDouble, 0, false, false, true},
    {"ACRESCIMO_PROD", tcDouble, 0, false, false, true},
    {"ID_PROMOCAO", tcInteiro64, 0, false, false, true},
    {"CONT_SINC", tcTextoFixo, 1, false, false, true},
    {"SINC_SCANTECH", tcTextoFixo, 1, false, false, true},
    {"ORIGEM", tcTexto, 10, false, false, true},
    {"AVALIACAO", tcInteiro, 0, false, false, false},
};

const TCampoTabela cZELIMO_ITENS[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"IDZELIMO", tcInteiro, 0, true, false, true},
    {"IDPRODUTO", tcInteiro, 0, true, false, true},
    {"DESCRICAO", tcTexto, 50, false, false, true},
    {"QUANTIDADE", tcDouble, 0, false, false, true},
    {"VALOR", tcDouble, 0, false, false, true},
    {"DESCONTO", tcDouble, 0, false, false, true},
    {"ACRESCIMO", tcDouble, 0, false, false, true},
    {"VALOR_TOTAL", tcDouble, 0, false, false, true},
    {"MARGEM", tcDouble, 0, false, false, true},
    {"VALOR_REAL", tcDouble, 0, false, false, true},
    {"TIPOPROD", tcInteiro, 0, false, false, true},
    {"CANCELADO", tcTextoFixo, 1, false, false, true},
    {"NUM_ITEM", tcInteiro, 0, false, false, true},
    {"EAN13", tcTexto, 14, false, false, true},
    {"CST", tcTexto, 3, false, false, true},
    {"CFOP", tcTexto, 4, false, false, true},
    {"ALIQ_ICMS", tcDouble, 0, false, false, true},
    {"BASE_ICMS", tcDouble, 0, false, false, true},
    {"VALOR_ICMS", tcDouble, 0, false, false, true},
    {"REDUCAO_BASE", tcDouble, 0, false, false, true},
    {"ALIQ_ICMS_ST", tcDouble, 0, false, false, true},
    {"BASE_ICMS_ST", tcDouble, 0, false, false, true},
    {"VALOR_ICMS_ST", tcDouble, 0, false, false, true},
    {"VALOR_PIS", tcDouble, 0, false, false, true},
    {"VALOR_COFINS", tcDouble, 0, false, false, true},
    {"VALOR_IPI", tcDouble, 0, false, false, true},
    {"MD5REGISTRO", tcTexto, 32, false, false, true},
    {"ID_BICO", tcInteiro, 0, false, false, true},
    {"ID_TANQUE", tcInteiro, 0, false, false, true},
    {"ID_BOMBA", tcInteiro, 0, false, false, true},
    {"EI", tcDouble, 0, false, false, true},
    {"EF", tcDouble, 0, false, false, true},
    {"MVA", tcDouble, 0, false, false, true},
    {"ID_VENDEDOR", tcInteiro, 0, false, false, true},
    {"COO", tcInteiro, 0, false, false, true},
    {"CCF", tcInteiro, 0, false, false, true},
    {"GNF", tcInteiro, 0, false, false, true},
    {"NUMSERIEECF", tcTexto, 30, false, false, true},
    {"SINCRONIZADO", tcTextoFixo, 1, false, false, true},
    {"DESCONTO_TOTAL", tcDouble, 0, false, false, true},
    {"CST_PIS", tcTextoFixo, 2, false, false, true},
    {"BASE_PIS", tcDouble, 0, false, false, true},
    {"ALIQ_PIS", tcDouble, 0, false, false, true},
    {"CST_COFINS", tcTextoFixo, 2, false, false, true},
    {"BASE_COFINS", tcDouble, 0, false, false, true},
    {"ALIQ_COFINS", tcDouble, 0, false, false, true},
    {"ID_USUARIO_CANC", tcInteiro, 0, false, false, true},
    {"PERC_FCP", tcDouble, 0, false, false, true},
    {"VALOR_FCP", tcDouble, 0, false, false, true},
    {"DESC_PROMO", tcTextoFixo, 1, false, false, true},
    {"TIPO_DESCONTO", tcInteiro, 0, false, false, true},
    {"DESC_APLICADO", tcTextoFixo, 1, false, false, true},
    {"ID_PROMOCAO", tcInteiro, 0, false, false, true},
};

const TCampoTabela cZELIMO_FORMAPAG[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"IDZELIMO", tcInteiro, 0, true, false, true},
    {"VALOR", tcDouble, 0, false, false, true},
    {"TROCO", tcDouble, 0, false, false, true},
    {"TIPO_DOCUMENTO", tcInteiro, 0, false, false, true},
    {"DESCRICAO", tcTexto, 20, false, false, true},
    {"CONFIRMADO", tcTextoFixo, 1, false, false, true},
    {"MD5REGISTRO", tcTexto, 32, false, false, true},
    {"DESCONTO", tcDouble, 0, false, false, true},
    {"COO", tcInteiro, 0, false, false, true},
    {"CCF", tcInteiro, 0, false, false, true},
    {"GNF", tcInteiro, 0, false, false, true},
    {"NUMSERIEECF", tcTexto, 30, false, false, true},
    {"VINCULAR", tcTextoFixo, 1, true, false, true},
    {"TIPO_TEF", tcTexto, 10, false, false, true},
    {"NOME_REDE", tcTexto, 20, false, false, true},
    {"NSU_DOC", tcTexto, 10, false, false, true},
};

const TCampoTabela cZELIMO_ITEM_OBSERVACAO[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"IDZELIMO", tcInteiro, 0, false, false, true},
    {"IDZELIMOITEM", tcInteiro, 0, true, false, true},
    {"OBSERVACAO", tcTexto, 255, false, false, true},
};

const TCampoTabela cSENHA[] = {
    {"ID", tcInteiro, 0, true, false, true},
    {"IDZELIMO", tcInteiro, 0, true, false, true},
    {"SENHA", tcInteiro, 0, true, false, true},
    {"DATA", tcTimeStamp, 0, true, false, true},
};

const TCampoTabela cZELIMO_COMPOSICAO_ITEM[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"ID_ZELIMO", tcInteiro, 0, true, false, true},
    {"ID_ITEMZELIMO", tcInteiro, 0, true, false, true},
    {"QUANT_VIGAS", tcDouble, 0, false, false, true},
    {"COMPRIMENTO_VIGA", tcDouble, 0, false, false, true},
    {"TOTAL_M2", tcDouble, 0, false, false, true},
    {"VALOR_M2", tcDouble, 0, false, false, true},
};

// Master data
const TCampoTabela cCONTATO[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"NOME", tcTexto, 50, false, false, true},
    {"ENDERECO", tcTexto, 30, false, false, true},
    {"NUM_END", tcTexto, 10, false, false, true},
    {"BAIRRO_END", tcTexto, 20, false, false, true},
    {"CIDADE_END", tcTexto, 20, false, false, true},
    {"CEP_END", tcTexto, 10, false, false, true},
    {"TELEFONE", tcTexto, 12, false, false, true},
    {"TELEFAX", tcTexto, 12, false, false, true},
    {"CELULAR", tcTexto, 12, false, false, true},
    {"CNPJ_CPF", tcTexto, 20, false, false, true},
    {"INSC_RG", tcTexto, 20, false, false, true},
    {"END_ENTREGA", tcTexto, 30, false, false, true},
    {"NUM_END_ENTREGA", tcTexto, 10, false, false, true},
    {"BAIRRO_END_ENTREGA", tcTexto, 20, false, false, true},
    {"CID_END_ENTREGA", tcTexto, 20, false, false, true},
    {"CEP_END_ENTREGA", tcTexto, 10, false, false, true},
    {"LOCAL_TRAB", tcTexto, 50, false, false, true},
    {"END_LOCAL_TRAB", tcTexto, 50, false, false, true},
    {"TELEFONE_TRAB", tcTexto, 12, false, false, true},
    {"FILIACAO_PAI", tcTexto, 50, false, false, true},
    {"FILIACAO_MAE", tcTexto, 50, false, false, true},
    {"DATA_CAD", tcTimeStamp, 0, false, false, true},
    {"DATA_NASC", tcTimeStamp, 0, false, false, true},
    {"LIMITE_CRED", tcDouble, 0, false, false, true},
    {"CONTATO", tcTexto, 50, false, false, true},
    {"TIPO_CONTATO", tcTexto, 1, false, false, true},
    {"ATIVO", tcTextoFixo, 1, true, false, true},
    {"OBSERVACOES", tcMemo, 0, false, false, true},
    {"COMPLEMENTO", tcTexto, 20, false, false, true},
    {"COMPL_ENT", tcTexto, 20, false, false, true},
    {"UF_END", tcTextoFixo, 2, false, false, true},
    {"UF_END_ENT", tcTextoFixo, 2, false, false, true},
    {"SITE", tcTexto, 200, false, false, true},
    {"EMAIL", tcTexto, 200, false, false, true},
    {"CODCIDADE", tcTexto, 7, false, false, true},
    {"SINCRONIZADO", tcTextoFixo, 1, false, false, true},
    {"DATA_ATUALIZADO", tcData, 0, false, false, true},
    {"COD_BARRA", tcTexto, 30, false, false, true},
};

const TCampoTabela cCONTATO_ADC[] = {
    {"ID", tcInteiro, 0, false, true, true},      {"ID_CONTATO", tcInteiro, 0, true, false, true},
    {"NOME", tcTexto, 50, false, false, true},    {"TELEFONE", tcTexto, 12, false, false, true},
    {"RAMAL", tcTexto, 10, false, false, true},   {"EMAIL1", tcTexto, 200, false, false, true},
    {"EMAIL2", tcTexto, 200, false, false, true}, {"SITE", tcTexto, 200, false, false, true},
};

const TCampoTabela cENDERECO[] = {
    {"ID", tcInteiro, 0, false, true, true},     {"ENDERECO", tcTexto, 30, false, false, true},
    {"BAIRRO", tcTexto, 20, false, false, true}, {"CIDADE", tcTexto, 20, false, false, true},
    {"UF", tcTextoFixo, 2, false, false, true},  {"CEP", tcTexto, 10, false, false, true},
};

const TCampoTabela cTIPOENDERECO[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"DESCRICAO", tcTexto, 20, false, false, true},
    {"SIGLA", tcTexto, 3, false, false, true},
};

const TCampoTabela cUF[] = {
    {"UF", tcTextoFixo, 2, false, true, true},
    {"DESCRICAO", tcTexto, 20, false, false, true},
};

const TCampoTabela cCOD_MUN_IBGE[] = {
    {"COD_UF", tcTextoFixo, 2, true, false, true},    {"COD_MUNICIPIO", tcTextoFixo, 5, true, false, true},
    {"UF", tcTexto, 20, true, false, true},           {"MUNICIPIO", tcTexto, 50, true, false, true},
    {"UF_SIGLA", tcTextoFixo, 2, false, false, true},
};

const TCampoTabela cAGENDA[] = {
    {"ID", tcInteiro, 0, false, true, true},           {"DATA", tcTimeStamp, 0, false, false, true},
    {"HORA", tcTimeStamp, 0, false, false, true},      {"COMPROMISSO", tcTexto, 50, false, false, true},
    {"DETALHE", tcTexto, 50, false, false, true},      {"IDFUNC", tcInteiro, 0, false, false, true},
    {"EXECUTOR", tcTexto, 20, false, false, true},     {"OBSERVACAO", tcMemo, 0, false, false, true},
    {"CONCLUIDO", tcTextoFixo, 1, false, false, true},
};

const TCampoTabela cFUNCIONARIO[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"NOME", tcTexto, 50, false, false, true},
    {"ENDERECO", tcTexto, 30, false, false, true},
    {"NUMERO", tcTexto, 10, false, false, true},
    {"BAIRRO", tcTexto, 20, false, false, true},
    {"CIDADE", tcTexto, 20, false, false, true},
    {"CEP", tcTexto, 10, false, false, true},
    {"UF", tcTextoFixo, 2, false, false, true},
    {"TELEFONE", tcTexto, 12, false, false, true},
    {"TELEFAX", tcTexto, 12, false, false, true},
    {"CELULAR", tcTexto, 12, false, false, true},
    {"CNPJ_CPF", tcTexto, 20, false, false, true},
    {"INSC_RG", tcTexto, 20, false, false, true},
    {"FILIACAO_PAI", tcTexto, 50, false, false, true},
    {"FILIACAO_MAE", tcTexto, 50, false, false, true},
    {"DATA_NASC", tcTimeStamp, 0, false, false, true},
    {"DATA_ADMISSAO", tcTimeStamp, 0, false, false, true},
    {"DATA_DEMISSAO", tcTimeStamp, 0, false, false, true},
    {"SALARIO", tcDouble, 0, false, false, true},
    {"COMISSAO", tcTextoFixo, 1, false, false, true},
    {"PERC_COMISSAO", tcDouble, 0, false, false, true},
    {"ATIVO", tcTextoFixo, 1, true, false, true},
    {"OBSERVACOES", tcMemo, 0, false, false, true},
    {"EMAIL", tcTexto, 200, false, false, true},
    {"TIPO", tcInteiro, 0, false, false, true},
    {"TIPO_COM", tcInteiro, 0, false, false, true},
    {"SINCRONIZADO", tcTextoFixo, 1, false, false, true},
};

const TCampoTabela cUSUARIOS[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"USUARIO", tcTexto, 20, true, false, true},
    {"SENHA", tcTexto, 256, false, false, true},
    {"ATIVO", tcTextoFixo, 1, true, false, true},
    {"TIPO_USUARIO", tcInteiro, 0, true, false, true},
    {"NOME_USUARIO", tcTexto, 30, false, false, true},
    {"ID_FUNCIONARIO", tcInteiro, 0, true, false, true},
};

const TCampoTabela cGRUPO[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"DESCRICAO", tcTexto, 20, false, false, true},
    {"ATIVO", tcTextoFixo, 1, true, false, true},
    {"ATIVO_VENDA", tcTextoFixo, 1, true, false, true},
};

const TCampoTabela cSUBGRUPO[] = {
    {"ID", tcInteiro, 0, false, true, true},        {"IDGRUPO", tcInteiro, 0, true, false, true},
    {"DESCRICAO", tcTexto, 20, false, false, true}, {"ATIVO", tcTextoFixo, 1, true, false, true},
    {"TIPO", tcInteiro, 0, false, false, true},
};

const TCampoTabela cPRODUTOS[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"DESCRICAO", tcTexto, 50, true, false, true},
    {"REFERENCIA", tcTexto, 20, false, false, true},
    {"EAN13", tcTexto, 14, false, false, true},
    {"DUN14", tcTexto, 14, false, false, true},
    {"GRUPO", tcInteiro, 0, false, false, true},
    {"UNIDADE", tcTexto, 3, false, false, true},
    {"QUANT_CAIXA", tcDouble, 0, false, false, true},
    {"ALIQUOTA_ICMS", tcDouble, 0, false, false, true},
    {"ALIQUOTA_IPI", tcDouble, 0, false, false, true},
    {"CLASIFICACAO_FISCAL", tcInteiro, 0, false, false, true},
    {"ESTOQUE", tcDouble, 0, false, false, true},
    {"PRECO_COMPRA", tcDouble, 0, false, false, true},
    {"PRECO_VENDA", tcDouble, 0, false, false, true},
    {"TIPOPROD", tcInteiro, 0, false, false, true},
    {"PERC_DESC", tcDouble, 0, false, false, true},
    {"PERC_COM", tcDouble, 0, false, false, true},
    {"ATIVO", tcTextoFixo, 1, true, false, true},
    {"TIPO_PRODUTO", tcInteiro, 0, false, false, true},
    {"MARGEM_LUCRO", tcDouble, 0, false, false, true},
    {"CONTROLAR_ESTOQUE", tcTextoFixo, 1, false, false, true},
    {"TRIBUTACAO", tcInteiro, 0, false, false, true},
    {"FRACIONADO", tcTextoFixo, 1, false, false, true},
    {"CODIGO_NCM", tcTexto, 8, false, false, true},
    {"REDUCAO_BASE", tcDouble, 0, false, false, true},
    {"BASE_ST", tcDouble, 0, false, false, true},
    {"EDITA_DESC_ZEL", tcTextoFixo, 1, true, false, true},
    {"MD5REGISTRO", tcTexto, 32, false, false, true},
    {"GARANTIA", tcTextoFixo, 1, false, false, true},
    {"GARANTIA_MESES", tcInteiro, 0, false, false, true},
    {"DATA_ESTOQUE", tcTimeStamp, 0, false, false, true},
    {"HORA_ESTOQUE", tcTimeStamp, 0, false, false, true},
    {"COMBUSTIVEL", tcTextoFixo, 1, false, false, true},
    {"IPPT", tcTextoFixo, 1, false, false, true},
    {"IAT", tcTextoFixo, 1, false, false, true},
    {"MVA", tcDouble, 0, false, false, true},
    {"ALIQUOTA_PIS", tcDouble, 0, false, false, true},
    {"ALIQUOTA_COFINS", tcDouble, 0, false, false, true},
    {"SUBSTANCIA", tcTexto, 255, false, false, true},
    {"SINCRONIZADO", tcTextoFixo, 1, false, false, true},
    {"EXCECAO_NCM", tcInteiro, 0, false, false, true},
    {"INDICEA", tcTexto, 4, false, false, true},
    {"CST_INTERNO", tcTexto, 3, false, false, true},
    {"CFOP_INTERNO", tcTexto, 4, false, false, true},
    {"BENS_CONSUMO", tcTextoFixo, 1, true, false, true},
    {"PROD_COMPONENTE", tcTextoFixo, 1, true, false, true},
    {"IDPRODPRINCIPAL", tcInteiro, 0, false, false, true},
    {"PROD_FINALIDADE", tcTexto, 250, false, false, true},
    {"VIDAUTIL_MESES", tcInteiro, 0, false, false, true},
    {"SUBGRUPO", tcInteiro, 0, false, false, true},
    {"COD_CEST", tcTexto, 7, false, false, true},
    {"CST_PIS", tcTextoFixo, 2, false, false, true},
    {"CST_COFINS", tcTextoFixo, 2, false, false, true},
    {"PRODUTO_PAI", tcTextoFixo, 1, true, false, true},
    {"COD_PRODUTO_PAI", tcInteiro, 0, false, false, true},
    {"PRECO_ATACADO", tcDouble, 0, false, false, true},
    {"COD_BENEF", tcTexto, 20, false, false, true},
    {"PERC_FCP", tcSingle, 0, false, false, true},
    {"LE_BALANCA", tcTextoFixo, 1, false, false, true},
};

const TCampoTabela cPRODUTOS_CLASSIFICACAO[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"DESCRICAO", tcTexto, 20, false, false, true},
    {"ALIQUOTA", tcDouble, 0, false, false, true},
    {"REDUCAO", tcDouble, 0, false, false, true},
    {"ALIQUOTA_EFETIVA", tcDouble, 0, false, false, true},
    {"TIPO_TRIBUTACAO", tcInteiro, 0, false, false, true},
    {"INDICEA", tcTexto, 4, false, false, true},
    {"INDICEB", tcTexto, 4, false, false, true},
    {"CST_INTERNO", tcTexto, 3, false, false, true},
    {"CFOP_INTERNO", tcTexto, 4, false, false, true},
    {"CST_EXTERNO", tcTexto, 3, false, false, true},
    {"CFOP_EXTERNO", tcTexto, 4, false, false, true},
};

const TCampoTabela cPRODUTO_COMPOSTO[] = {
    {"ID", tcInteiro, 0, false, true, true},         {"ID_PRODUTO", tcInteiro, 0, false, true, true},
    {"QUANTIDADE", tcDouble, 0, false, false, true}, {"DESCRICAO", tcTexto, 50, false, false, true},
    {"UNIDADE", tcTexto, 3, false, false, true},     {"VALOR", tcDouble, 0, false, false, true},
};

const TCampoTabela cPRODUTO_FORNECEDOR[] = {
    {"ID", tcInteiro, 0, false, true, true},           {"IDPRODUTO", tcInteiro, 0, true, false, true},
    {"IDFORNECEDOR", tcInteiro, 0, true, false, true}, {"NOME_FORNECEDOR", tcTexto, 50, false, false, true},
    {"VALOR_COMPRA", tcDouble, 0, false, false, true}, {"DATA_ULTCOMPRA", tcTimeStamp, 0, false, false, true},
};

const TCampoTabela cTABELA_COMISSAO[] = {
    {"ID", tcInteiro, 0, false, true, true},        {"FAIXA_INI", tcDouble, 0, false, false, true},
    {"FAIXA_FIM", tcDouble, 0, false, false, true}, {"COMISSAO", tcDouble, 0, false, false, true},
    {"IDPRODUTO", tcInteiro, 0, true, false, true},
};

const TCampoTabela cZELIMO_CLASSIFICACAO[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"DESCRICAO", tcTexto, 50, false, false, true},
    {"TIPO", tcInteiro, 0, false, false, true},
    {"TIPO_MOVIMENTO", tcInteiro, 0, false, false, true},
    {"BAIXAR_ESTOQUE", tcTextoFixo, 1, false, false, true},
    {"GERAR_MOVIMENTO", tcTextoFixo, 1, false, false, true},
    {"MODELO", tcTexto, 2, false, false, true},
    {"SERIE", tcTextoFixo, 1, false, false, true},
    {"DEVOLUCAO", tcTextoFixo, 1, false, false, true},
    {"CFOP", tcTexto, 4, false, false, true},
    {"CST", tcTexto, 3, false, false, true},
};

const TCampoTabela cFORMA_PAGTO[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"DESCRICAO", tcTexto, 50, false, false, true},
    {"TIPO_PAGTO", tcInteiro, 0, false, false, true},
    {"TIPO_DOCUMENTO", tcInteiro, 0, false, false, true},
    {"GERAR_CONTA", tcTextoFixo, 1, false, false, true},
    {"MOVIMENO_CAIXA", tcTextoFixo, 1, false, false, true},
    {"ATIVO", tcTextoFixo, 1, true, false, true},
    {"FORMA_PAGTO", tcTexto, 200, true, false, true},
    {"QUANT_PAGTOS", tcInteiro, 0, false, false, true},
};

const TCampoTabela cCONTADOR[] = {
    {"ID", tcInteiro, 0, false, true, true},           {"CONTABILIDADE", tcTexto, 50, false, false, true},
    {"ENDERECO", tcTexto, 30, false, false, true},     {"END_NUM", tcTexto, 10, false, false, true},
    {"END_COMPL", tcTexto, 20, false, false, true},    {"BAIRRO", tcTexto, 20, false, false, true},
    {"CIDADE", tcTexto, 20, false, false, true},       {"UF", tcTexto, 2, false, false, true},
    {"CEP", tcTexto, 10, false, false, true},          {"COD_MUNICIPIO", tcTexto, 7, false, false, true},
    {"CNPJ", tcTexto, 20, false, false, true},         {"REGISTRO", tcTexto, 4, false, false, true},
    {"CONTADOR", tcTexto, 50, false, false, true},     {"FONE", tcTexto, 12, false, false, true},
    {"FAX", tcTexto, 12, false, false, true},          {"CPF_CONTADOR", tcTexto, 20, false, false, true},
    {"CRC_CONTADOR", tcTexto, 15, false, false, true}, {"EMAIL", tcTexto, 200, false, false, true},
    {"SITE", tcTexto, 200, false, false, true},
};

const TCampoTabela cEMPRESA[] = {
    {"ID", tcInteiro, 0, false, true, true},           {"RAZAO_SOCIAL", tcTexto, 50, false, false, true},
    {"ENDERECO", tcTexto, 30, false, false, true},     {"NUMERO", tcTexto, 10, false, false, true},
    {"COMPLEMENTO", tcTexto, 20, false, false, true},  {"BAIRRO", tcTexto, 20, false, false, true},
    {"CIDADE", tcTexto, 20, false, false, true},       {"UF", tcTextoFixo, 2, false, false, true},
    {"CEP", tcTexto, 10, false, false, true},          {"CNPJ_CPF", tcTexto, 20, false, false, true},
    {"INSCRICAO_RG", tcTexto, 20, false, false, true}, {"TELEFONE", tcTexto, 12, false, false, true},
    {"TELEFAX", tcTexto, 12, false, false, true},      {"CONTATO", tcTexto, 50, false, false, true},
    {"EMAIL", tcTexto, 200, false, false, true},       {"SITE", tcTexto, 200, false, false, true},
    {"INSC_MUNIC", tcTexto, 20, false, false, true},   {"FANTASIA", tcTexto, 50, false, false, true},
    {"COD_MUNICIPIO", tcTexto, 8, false, false, true}, {"IDCONTADOR", tcInteiro, 0, false, false, true},
    {"CRT", tcInteiro, 0, true, false, true},          {"COD_SUFRAMA", tcTexto, 9, false, false, true},
    {"CNAE", tcTextoFixo, 9, false, false, true},      {"NIRE", tcTexto, 20, false, false, true},
    {"NOME_RESP", tcTexto, 40, false, false, true},    {"COD_ASSIN", tcInteiro, 0, true, false, true},
    {"CPF_RESP", tcTexto, 18, false, false, true},     {"CEP_RESP", tcTexto, 10, false, false, true},
    {"END_RESP", tcTexto, 40, false, false, true},     {"NUM_RESP", tcTexto, 10, false, false, true},
    {"COMPL_RESP", tcTexto, 20, false, false, true},   {"BAIRRO_RESP", tcTexto, 20, false, false, true},
    {"FONE_RESP", tcTexto, 14, false, false, true},    {"FAX_RESP", tcTexto, 14, false, false, true},
    {"EMAIL_RESP", tcTexto, 100, false, false, true},
};

const TCampoTabela cCONFIG[] = {
    {"ID_EMPRESA", tcInteiro, 0, false, true, true},
    {"TIPO_EMPRESA", tcInteiro, 0, false, false, true},
    {"TIPO_BUSCA_CLIENTE", tcInteiro, 0, false, false, true},
    {"CONF_LANC_CAIXA", tcTextoFixo, 1, false, false, true},
    {"TIPODOC_PADRAO", tcInteiro, 0, false, false, true},
    {"EXIBIR", tcInteiro, 0, false, false, true},
    {"CADASTRAR_CHEQUES", tcTextoFixo, 1, true, false, true},
    {"PATHLOGOMARCA", tcTexto, 200, false, false, true},
    {"TELAVENDAPADRAO", tcInteiro, 0, false, false, true},
    {"CLIENTE_PADRAO", tcInteiro, 0, false, false, true},
    {"VENDEDOR_PADRAO", tcInteiro, 0, false, false, true},
    {"CLASSIFICA_PADRAO", tcInteiro, 0, false, false, true},
    {"FORMAPAG_PADRAO", tcInteiro, 0, false, false, true},
    {"INDICE_TIJOLO", tcDouble, 0, false, false, true},
    {"INDICE_ISOPOR", tcDouble, 0, false, false, true},
    {"GRUPO_PADRAO", tcInteiro, 0, false, false, true},
    {"TIPO_COMISSAO", tcInteiro, 0, false, false, true},
    {"INDICE_OUTROS", tcDouble, 0, false, false, true},
    {"MARGEM_LUCRO", tcDouble, 0, false, false, true},
    {"TIPO_CALC_PERC", tcInteiro, 0, false, false, true},
    {"ESTOQUE_NEGATICO", tcTextoFixo, 1, false, false, true},
    {"PERMITIRVALORNEGATIVO", tcTextoFixo, 1, false, false, true},
    {"NUMZEL_SEQ", tcTextoFixo, 1, false, false, true},
    {"COMISSAO_INTEGRAL_SEG", tcTextoFixo, 1, true, false, true},
    {"COMISSAO_INTEGRAL_TER", tcTextoFixo, 1, true, false, true},
    {"COMISSAO_INTEGRAL_QUA", tcTextoFixo, 1, true, false, true},
    {"COMISSAO_INTEGRAL_QUI", tcTextoFixo, 1, true, false, true},
    {"COMISSAO_INTEGRAL_SEX", tcTextoFixo, 1, true, false, true},
    {"COMISSAO_INTEGRAL_SAB", tcTextoFixo, 1, true, false, true},
    {"COMISSAO_INTEGRAL_DOM", tcTextoFixo, 1, true, false, true},
    {"ATUALIZAR_PRECO", tcTextoFixo, 1, false, false, true},
    {"CONTROLAR_ESTCOMP", tcTextoFixo, 1, true, false, true},
    {"VERSAO_LAYOUT", tcTexto, 3, false, false, true},
    {"COD_SUFRAMA", tcTexto, 9, false, false, true},
    {"PERFIL_APRESENTA", tcTexto, 1, false, false, true},
    {"INDICADOR_ATV", tcInteiro, 0, false, false, true},
    {"COD_PAIS", tcTexto, 5, false, false, true},
    {"DIAS_AGENDA", tcInteiro, 0, false, false, true},
    {"MODELO_ZELIMO", tcInteiro, 0, false, false, true},
    {"ZEL_EDITAR_CLI", tcTextoFixo, 1, true, false, true},
    {"NFE_FORMA_EMISS", tcInteiro, 0, false, false, true},
    {"NFE_PATH_LOGOMARCA", tcTexto, 256, false, false, true},
    {"NFE_SALVAR_ARQ", tcTextoFixo, 1, false, false, true},
    {"NFE_PATH_ARQUIVO", tcTexto, 256, false, false, true},
    {"NFE_PATH_CERTF", tcTexto, 256, false, false, true},
    {"NFE_SERIE_CERTF", tcTexto, 50, false, false, true},
    {"NFE_SENHA_CERTF", tcTexto, 512, false, false, true},
    {"NFE_WS_UF", tcTextoFixo, 2, false, false, true},
    {"NFE_WS_AMBIENTE", tcInteiro, 0, false, false, true},
    {"NFE_WS_HOST", tcTexto, 50, false, false, true},
    {"NFE_WS_PORTA", tcTexto, 20, false, false, true},
    {"NFE_WS_USUARIO", tcTexto, 30, false, false, true},
    {"NFE_WS_SENHA", tcTexto, 512, false, false, true},
    {"NFE_EMAIL_HOST", tcTexto, 50, false, false, true},
    {"NFE_EMAIL_PORTA", tcTexto, 20, false, false, true},
    {"NFE_EMAIL_USUARIO", tcTexto, 30, false, false, true},
    {"NFE_EMAIL_SENHA", tcTexto, 512, false, false, true},
    {"NFE_VERSAODF", tcInteiro, 0, true, false, true},
    {"NFE_TOKEN", tcTexto, 100, false, false, true},
    {"RATEAR_DESC_ITENS", tcTextoFixo, 1, false, false, true},
    {"TEF_CNPJ_OPERADORA", tcTexto, 14, false, false, true},
    {"NFE_IDTOKEN", tcTexto, 10, false, false, true},
    {"ZEL_INC_OBSERVACAO", tcTextoFixo, 1, false, false, true},
    {"TIPO_IMPRESSAO", tcInteiro, 0, false, false, true},
    {"ZEL_TRAZ_NOTA_PENDENTE", tcTextoFixo, 1, true, false, true},
    {"ZEL_SEQ_SEGUNDA_VIA", tcTextoFixo, 1, true, false, true},
    {"ZEL_SENHA_CANCELA_ITEM", tcTextoFixo, 1, true, false, true},
    {"ZEL_SENHA_SANGRIA", tcTextoFixo, 1, true, false, true},
    {"ZEL_SENHA_SUPRIMENTO", tcTextoFixo, 1, true, false, true},
    {"ZEL_SANGRIA_1_VIA", tcTextoFixo, 1, true, false, true},
    {"ZEL_VENDEDO_NOVA_VENDA", tcTextoFixo, 1, true, false, true},
    {"NFE_SERIE", tcInteiro, 0, false, false, true},
    {"ZEL_SENHA_SANGRIA_SUPRIMENTO", tcTextoFixo, 1, true, false, true},
    {"ZEL_UMA_VIA_SANGRIA_SUPRIMENTO", tcTextoFixo, 1, true, false, true},
    {"ZEL_ZERA_PIS_COFINS_SIMPLES", tcTextoFixo, 1, true, false, true},
    {"ZEL_LIBERA_ENVIO_CONTIGENCIA", tcTextoFixo, 1, true, false, true},
    {"ZEL_SENHA_GERENTE_MULTIPLICADO", tcTextoFixo, 1, true, false, true},
    {"ZEL_CPF_NOVA_VENDA", tcTextoFixo, 1, true, false, true},
    {"GERA_SEQUENCIA_PROPRIA", tcTextoFixo, 1, true, false, true},
    {"SEQUENCIA_INTELIGENTE", tcTextoFixo, 1, true, false, true},
    {"NFE_SSL", tcInteiro, 0, false, false, true},
    {"LIMITE_SANGRIA", tcDouble, 0, false, false, true},
    {"IMP_GERENCIAL_POS", tcTextoFixo, 1, false, false, true},
    {"NFE_ADD_DADOS_TEC", tcTextoFixo, 1, false, false, true},
    {"RESPTEC_CNPJ", tcTexto, 14, false, false, true},
    {"RESPTEC_CONTATO", tcTexto, 45, false, false, true},
    {"RESPTEC_EMAIL", tcTexto, 80, false, false, true},
    {"RESPTEC_FONE", tcTexto, 15, false, false, true},
    {"RESPTEC_IDCSRT", tcInteiro, 0, false, false, true},
    {"RESPTEC_HASHCSRT", tcTexto, 512, false, false, true},
    {"FORCARGERARTAGREJ38", tcInteiro, 0, false, false, true},
    {"VERIFICAR_LIMITECH", tcTextoFixo, 1, false, false, true},
    {"AGENDA_COM_VALOR", tcTextoFixo, 1, false, false, true},
    {"CUPOM_DUAS_VIAS", tcTextoFixo, 1, false, false, true},
    {"IMPRESSORA_PADRAO", tcTexto, 100, false, false, true},
    {"USA_PIANPAD_CPF", tcTextoFixo, 1, false, false, true},
    {"IDENT_USER_PINPAD", tcTexto, 20, false, false, true},
    {"CHAVE_USER_PINPAD", tcTexto, 20, false, false, true},
    {"SCA_COD_EMP", tcInteiro, 0, false, false, true},
    {"SCA_COD_LOCAL", tcInteiro, 0, false, false, true},
    {"SCA_USUARIO", tcTexto, 100, false, false, true},
    {"SCA_SENHA", tcTexto, 512, false, false, true},
    {"SCA_URL_1", tcTexto, 200, false, false, true},
    {"SCA_URL_2", tcTexto, 200, false, false, true},
    {"SCA_URL_3", tcTexto, 200, false, false, true},
    {"SCA_INTERVALO", tcInteiro, 0, false, false, true},
    {"SCA_DATA_INICIO", tcData, 0, false, false, true},
    {"TIPO_CUPOM_NFCE", tcInteiro, 0, false, false, true},
    {"SSLTYPE", tcInteiro, 0, false, false, true},
    {"FTP_HOST", tcTexto, 256, false, false, true},
    {"FTP_PORTA", tcInteiro, 0, false, false, true},
    {"FTP_USER", tcTexto, 50, false, false, true},
    {"FTP_PASSWORD", tcTexto, 512, false, false, true},
    {"FTP_PASTA", tcTexto, 256, false, false, true},
    {"TEF_DLL", tcTextoFixo, 1, false, false, true},
    {"TIPOPIX", tcInteiro, 0, false, false, true},
    {"TOKENPIX", tcTexto, 1024, false, false, true},
    {"SECRETPIX", tcTexto, 1024, false, false, true},
    {"USAR_PIX_ONLINE", tcTextoFixo, 1, false, false, true},
    {"ENVIA_NFCE_CLIENTE", tcTextoFixo, 1, false, false, true},
    {"ENVIA_NFCE_CONTADOR", tcTextoFixo, 1, false, false, true},
    {"EMAIL_CONTADOR", tcTexto, 200, false, false, true},
    {"SINC_ONLINE", tcTextoFixo, 1, false, false, true},
    {"PINPAD_PORT", tcTexto, 50, false, false, true},
    {"PINPAD_PARAMSSTRING", tcTexto, 512, false, false, true},
    {"PINPAD_FILE", tcTexto, 256, false, false, true},
    {"PINPAD_LEVEL", tcInteiro, 0, false, false, true},
    {"PINPAD_MSGALIGN", tcInteiro, 0, false, false, true},
    {"PINPAD_MSGWORDWRAP", tcTextoFixo, 1, false, false, true},
    {"PESQ_SATISFACAO", tcTextoFixo, 1, false, false, true},
    {"PINPAD_MSG_DISPLAY1", tcTexto, 25, false, false, true},
    {"PINPAD_MSG_DISPLAY2", tcTexto, 25, false, false, true},
    {"USAR_REFERENCIA", tcTextoFixo, 1, false, false, true},
    {"TELA_TOUCH", tcTextoFixo, 1, false, false, true},
};

const TCampoTabela cDADOS_TECNICOS[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"EMPRESA", tcTexto, 100, true, false, true},
    {"NR_LAUDO_TECNICO", tcTexto, 50, true, false, true},
    {"CNPJ", tcTexto, 36, true, false, true},
    {"INSCEST", tcTexto, 40, true, false, true},
    {"INSCMUN", tcTexto, 40, true, false, true},
    {"DENOMINACAO", tcTexto, 100, true, false, true},
    {"PAFECF", tcTexto, 40, true, false, true},
    {"VERSAO", tcTexto, 10, true, false, true},
    {"MD5", tcTexto, 64, true, false, true},
    {"VERSAO_ERPAFECF", tcTexto, 10, true, false, true},
    {"CONTATO", tcTexto, 40, true, false, true},
    {"ENDERECO", tcTexto, 200, true, false, true},
    {"TELEFONE", tcTexto, 30, true, false, true},
    {"MD5REGISTRO", tcTexto, 32, false, false, true},
    {"NUMSERFAB", tcTexto, 20, false, false, true},
    {"DATA_ESTOQUE", tcTimeStamp, 0, false, false, true},
    {"HORA_ESTOQUE", tcTimeStamp, 0, false, false, true},
    {"CIDADE", tcTexto, 20, false, false, true},
    {"UF", tcTextoFixo, 2, false, false, true},
    {"CEP", tcTexto, 10, false, false, true},
};

const TCampoTabela cBANDEIRAS_TEF[] = {
    {"CODIGO", tcInteiro, 0, false, true, true},
    {"ADMINISTRADORA", tcTexto, 30, false, false, true},
    {"DESCRICAO", tcTexto, 30, false, false, true},
    {"DEBITO_CREDITO", tcTextoFixo, 1, false, false, true},
};

// Tax reference
const TCampoTabela cNCM[] = {
    {"CODIGO", tcTexto, 10, false, true, true},         {"EXCECAO", tcInteiro, 0, false, true, true},
    {"TABELA", tcInteiro, 0, false, false, true},       {"DESCRICAO", tcTexto, 512, false, false, true},
    {"ALIQ_NACIONAL", tcDouble, 0, false, false, true}, {"ALIQ_IMPORTACAO", tcDouble, 0, false, false, true},
    {"ALIQ_ESTADUAL", tcDouble, 0, false, false, true}, {"ALIQ_MUNICIPAL", tcDouble, 0, false, false, true},
};

const TCampoTabela cPRODUTO_ALIQUOTA[] = {
    {"ID", tcInteiro, 0, false, true, true},           {"IDPRODUTO", tcInteiro, 0, true, false, true},
    {"UF", tcTextoFixo, 2, false, false, true},        {"CST", tcTexto, 3, false, false, true},
    {"CFOP", tcTexto, 4, false, false, true},          {"ALIQUOTA", tcDouble, 0, false, false, true},
    {"REDUCAO_BASE", tcDouble, 0, false, false, true},
};

const TCampoTabela cCST[] = {
    {"CODIGO", tcTexto, 3, false, true, true},
    {"DESCRICAO", tcTexto, 100, false, false, true},
};

const TCampoTabela cCFOP[] = {
    {"CFCOD", tcTexto, 4, true, false, true},
    {"CFNOME", tcTexto, 250, false, false, true},
    {"CFNOTA", tcMemo, 0, false, false, true},
};

const TCampoTabela cTAB_CEST[] = {
    {"CEST", tcTexto, 7, false, true, true},
    {"NCM", tcTexto, 8, false, true, true},
    {"DESCRICAO", tcTexto, 200, false, false, true},
};

const TCampoTabela cCST_PIS_COFINS[] = {
    {"COD_CST_PIS_COFINS", tcTextoFixo, 2, true, false, true},
    {"DESCRICAO", tcTexto, 150, true, false, true},
};

// Cash, stock, accounts
const TCampoTabela cCAIXA[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"DATA_ABERTURA", tcTimeStamp, 0, false, false, true},
    {"HORA_ABERTURA", tcTimeStamp, 0, false, false, true},
    {"VALOR_ABERTURA", tcDouble, 0, false, false, true},
    {"IDFUNC", tcInteiro, 0, true, false, true},
    {"DATA_FECHAMENTO", tcTimeStamp, 0, false, false, true},
    {"HORA_FECHAMENTO", tcTimeStamp, 0, false, false, true},
    {"VALOR_FECHAMENTO", tcDouble, 0, false, false, true},
    {"FECHADO", tcTextoFixo, 1, false, false, true},
    {"IDEMPRESA", tcInteiro, 0, true, false, true},
    {"CAIXA", tcTexto, 3, false, false, true},
    {"NUMSERIEFAB", tcTexto, 20, false, false, true},
    {"IDOPERADOR", tcInteiro, 0, true, false, true},
    {"SINCRONIZADO", tcTextoFixo, 1, false, false, false},
};

const TCampoTabela cCAIXA_MOV[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"ID_CAIXA", tcInteiro, 0, true, false, true},
    {"DATA_MOV", tcTimeStamp, 0, false, false, true},
    {"HISTORICO", tcTexto, 50, false, false, true},
    {"ORIGEM", tcTexto, 20, false, false, true},
    {"DC", tcTextoFixo, 1, false, false, true},
    {"VALOR", tcDouble, 0, false, false, true},
    {"IDFUNC", tcInteiro, 0, true, false, true},
    {"IDZELIMO", tcInteiro, 0, false, false, true},
    {"SINCRONIZADO", tcTextoFixo, 1, false, false, true},
    {"MOTIVO_SANGRIA", tcTexto, 200, false, false, true},
};

const TCampoTabela cCONTAS[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"IDCONTATO", tcInteiro, 0, true, false, true},
    {"DATA_LANC", tcTimeStamp, 0, false, false, true},
    {"ORIGEM", tcInteiro, 0, false, false, true},
    {"IDZELIMO", tcInteiro, 0, false, false, true},
    {"TIPO", tcInteiro, 0, false, false, true},
    {"NUMCONTA", tcTexto, 10, false, false, true},
    {"SERIE", tcInteiro, 0, false, false, true},
    {"DATA_VENC", tcTimeStamp, 0, false, false, true},
    {"DATA_QUIT", tcTimeStamp, 0, false, false, true},
    {"VALOR_CONTA", tcDouble, 0, false, false, true},
    {"VALOR_DESCONTO", tcDouble, 0, false, false, true},
    {"VALOR_ACRESCIMO", tcDouble, 0, false, false, true},
    {"VALOR_QUITATO", tcDouble, 0, false, false, true},
    {"STATUS", tcInteiro, 0, false, false, true},
    {"CONTATO", tcTexto, 50, false, false, true},
    {"DOC_CONTATO", tcTexto, 20, false, false, true},
    {"JUROS", tcDouble, 0, false, false, true},
    {"MULTA", tcDouble, 0, false, false, true},
    {"IDOS", tcInteiro, 0, false, false, true},
    {"IDEMPRESA", tcInteiro, 0, true, false, true},
};

const TCampoTabela cCHEQUES[] = {
    {"ID", tcInteiro, 0, false, true, true},          {"ID_CLIENTE", tcInteiro, 0, false, false, true},
    {"ID_ZELIMO", tcInteiro, 0, false, false, true},  {"COD_BANCO", tcTexto, 10, false, false, true},
    {"NOME_BANCO", tcTexto, 50, false, false, true},  {"NUM_CONTA", tcTexto, 20, false, false, true},
    {"NUM_CHEQUE", tcTexto, 10, false, false, true},  {"AGENCIA", tcTexto, 10, false, false, true},
    {"EMITENTE", tcTexto, 50, false, false, true},    {"CNPJ_CPF_EMITENTE", tcTexto, 20, false, false, true},
    {"VALOR", tcDouble, 0, false, false, true},       {"DATA_EMISSAO", tcTimeStamp, 0, false, false, true},
    {"BOM_PARA", tcTimeStamp, 0, false, false, true}, {"STATUS", tcInteiro, 0, false, false, true},
    {"DATA_CAD", tcTimeStamp, 0, false, false, true}, {"CLIENTE", tcTexto, 50, false, false, true},
};

const TCampoTabela cCOMPRAS[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"NOTA", tcTexto, 10, false, false, true},
    {"IDFORNECEDOR", tcInteiro, 0, true, false, true},
    {"DATA_COMPRA", tcTimeStamp, 0, false, false, true},
    {"HORA_COMPRA", tcTimeStamp, 0, false, false, true},
    {"DATA_EMISSAO", tcTimeStamp, 0, false, false, true},
    {"HORA_EMISSAO", tcTimeStamp, 0, false, false, true},
    {"ID_CLASSIFICACAO", tcInteiro, 0, true, false, true},
    {"VALOR", tcDouble, 0, false, false, true},
    {"DESCONTO", tcDouble, 0, false, false, true},
    {"ACRESCIMO", tcDouble, 0, false, false, true},
    {"OUTRAS_DESPESAS", tcDouble, 0, false, false, true},
    {"VALOR_TOTAL", tcDouble, 0, false, false, true},
    {"CANCELADO", tcTextoFixo, 1, false, false, true},
    {"ID_FORMAPAG", tcInteiro, 0, false, false, true},
    {"FORNECEDOR", tcTexto, 50, false, false, true},
    {"TIPODOC", tcInteiro, 0, false, false, true},
    {"CONFIRMADA", tcTextoFixo, 1, false, false, true},
    {"IDEMPRESA", tcInteiro, 0, true, false, true},
    {"CST", tcTexto, 3, false, false, true},
    {"CFOP", tcTexto, 4, false, false, true},
    {"ALIQ_ICMS", tcDouble, 0, false, false, true},
    {"BASE_ICMS", tcDouble, 0, false, false, true},
    {"VALOR_ICMS", tcDouble, 0, false, false, true},
    {"ALIQ_ICMS_ST", tcDouble, 0, false, false, true},
    {"BASE_ICMS_ST", tcDouble, 0, false, false, true},
    {"VALOR_ICMS_ST", tcDouble, 0, false, false, true},
    {"VALOR_PIS", tcDouble, 0, false, false, true},
    {"VALOR_COFINS", tcDouble, 0, false, false, true},
    {"VALOR_IPI", tcDouble, 0, false, false, true},
    {"CHAVE_NFE", tcTexto, 100, false, false, true},
    {"STATUS_NFE", tcTexto, 3, false, false, true},
    {"PROTOCOLO_NFE", tcTexto, 100, false, false, true},
    {"RECIBO_NFE", tcTexto, 100, false, false, true},
    {"DEVOLUCAO", tcTextoFixo, 1, false, false, true},
    {"VALOR_FRETE", tcDouble, 0, false, false, true},
    {"VALOR_OUTROS", tcDouble, 0, false, false, true},
};

const TCampoTabela cCOMPRAS_ITENS[] = {
    {"ID", tcInteiro, 0, false, true, true},           {"IDCOMPRA", tcInteiro, 0, true, false, true},
    {"IDPRODUTO", tcInteiro, 0, true, false, true},    {"DESCRICAO", tcTexto, 50, false, false, true},
    {"QUANTIDADE", tcDouble, 0, false, false, true},   {"VALOR", tcDouble, 0, false, false, true},
    {"DESCONTO", tcDouble, 0, false, false, true},     {"ACRESCIMO", tcDouble, 0, false, false, true},
    {"VALOR_TOTAL", tcDouble, 0, false, false, true},  {"CST", tcTexto, 3, false, false, true},
    {"CFOP", tcTexto, 4, false, false, true},          {"ALIQ_ICMS", tcDouble, 0, false, false, true},
    {"BASE_ICMS", tcDouble, 0, false, false, true},    {"VALOR_ICMS", tcDouble, 0, false, false, true},
    {"REDUCAO_BASE", tcDouble, 0, false, false, true}, {"ALIQ_ICMS_ST", tcDouble, 0, false, false, true},
    {"BASE_ICMS_ST", tcDouble, 0, false, false, true}, {"VALOR_ICMS_ST", tcDouble, 0, false, false, true},
    {"VALOR_PIS", tcDouble, 0, false, false, true},    {"VALOR_COFINS", tcDouble, 0, false, false, true},
    {"VALOR_IPI", tcDouble, 0, false, false, true},    {"UNIDADE", tcTexto, 3, false, false, true},
    {"CANCELADO", tcTextoFixo, 1, false, false, true},
};

const TCampoTabela cESTOQUE[] = {
    {"ID", tcInteiro, 0, false, true, true},          {"IDEMPRESA", tcInteiro, 0, true, false, true},
    {"IDPRODUTO", tcInteiro, 0, true, false, true},   {"QUANTIDADE", tcDouble, 0, false, false, true},
    {"MD5REGISTRO", tcTexto, 32, false, false, true},
};

const TCampoTabela cMOVIMENTO_EST[] = {
    {"ID", tcInteiro, 0, false, true, true},         {"IDPRODUTO", tcInteiro, 0, true, false, true},
    {"QUANTIDADE", tcDouble, 0, false, false, true}, {"DATA", tcTimeStamp, 0, false, false, true},
    {"HORA", tcTimeStamp, 0, false, false, true},    {"IDEMPRESA", tcInteiro, 0, true, false, true},
};

const TCampoTabela cFECHAMENTO_EST[] = {
    {"ID", tcInteiro, 0, false, true, true},         {"MES", tcTexto, 2, false, false, true},
    {"ANO", tcTexto, 4, false, false, true},         {"ID_PRODUTO", tcInteiro, 0, true, false, true},
    {"QUANTIDADE", tcDouble, 0, false, false, true}, {"IDEMPRESA", tcInteiro, 0, true, false, true},
};

const TCampoTabela cORD_SERVICO[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"N_CONTROLE", tcTexto, 20, false, false, true},
    {"ID_CONTATO", tcInteiro, 0, true, false, true},
    {"CONTATO", tcTexto, 50, false, false, true},
    {"DATA_OS", tcTimeStamp, 0, false, false, true},
    {"HORA_OS", tcTimeStamp, 0, false, false, true},
    {"RECLAMADO", tcMemo, 0, false, false, true},
    {"CONSTATADO", tcMemo, 0, false, false, true},
    {"REALIZADO", tcMemo, 0, false, false, true},
    {"DATA_INICIO", tcTimeStamp, 0, false, false, true},
    {"HORA_INICIO", tcTimeStamp, 0, false, false, true},
    {"DATA_FIM", tcTimeStamp, 0, false, false, true},
    {"HORA_FIM", tcTimeStamp, 0, false, false, true},
    {"TEMPO_GASTO", tcTimeStamp, 0, false, false, true},
    {"VALOR_COBRADO", tcDouble, 0, false, false, true},
    {"DESCONTO", tcDouble, 0, false, false, true},
    {"ACRESCIMO", tcDouble, 0, false, false, true},
    {"OUTROS", tcDouble, 0, false, false, true},
    {"VALOR_PAGO", tcDouble, 0, false, false, true},
    {"FORMAPAGTO", tcInteiro, 0, false, false, true},
    {"DOCUMENTO", tcInteiro, 0, false, false, true},
    {"ENDERECO", tcTexto, 30, false, false, true},
    {"NUMERO", tcTexto, 10, false, false, true},
    {"COMPLEMENTO", tcTexto, 20, false, false, true},
    {"BAIRRO", tcTexto, 20, false, false, true},
    {"CIDADE", tcTexto, 20, false, false, true},
    {"UF", tcTexto, 2, false, false, true},
    {"CEP", tcTexto, 10, false, false, true},
    {"TELEFONE", tcTexto, 12, false, false, true},
    {"CELULAR", tcTexto, 12, false, false, true},
    {"CNPJCPF", tcTexto, 20, false, false, true},
    {"INSCRICAORG", tcTexto, 20, false, false, true},
    {"STATUS", tcInteiro, 0, false, false, true},
    {"IDEMPRESA", tcInteiro, 0, true, false, true},
};

const TCampoTabela cOS_HORAS[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"ID_OS", tcInteiro, 0, false, false, true},
    {"ID_FUNCIONARIO", tcInteiro, 0, true, false, true},
    {"DATA_OS", tcTimeStamp, 0, false, false, true},
    {"DATA_TRAB", tcTimeStamp, 0, false, false, true},
    {"HORA_INICIO", tcTimeStamp, 0, false, false, true},
    {"HORA_FIM", tcTimeStamp, 0, false, false, true},
    {"TEMPO_GASTO", tcTimeStamp, 0, false, false, true},
    {"REALIZADO", tcMemo, 0, false, false, true},
};

// Restaurant tables and top-ups
const TCampoTabela cMESAS[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"NUMERO_MESA", tcTexto, 20, false, false, true},
    {"DESCRICAO", tcTexto, 50, false, false, true},
    {"ID_VENDEDOR", tcInteiro, 0, false, false, false},
};

const TCampoTabela cMESAS_ABERTAS[] = {
    {"ID", tcInteiro, 0, false, true, true},          {"ID_MESA", tcInteiro, 0, true, false, true},
    {"DATA", tcTimeStamp, 0, false, false, true},     {"HORA", tcTimeStamp, 0, false, false, true},
    {"VALOR", tcDouble, 0, false, false, true},       {"CER_CONFERENCIA", tcInteiro, 0, false, false, true},
    {"STATUS", tcInteiro, 0, true, false, true},      {"ID_MESA_ORIGEM", tcInteiro, 0, false, false, true},
    {"NUMERO_MESA", tcTexto, 20, false, false, true}, {"ID_VENDEDOR", tcInteiro, 0, false, false, false},
};

const TCampoTabela cMESAS_ITENS[] = {
    {"ID", tcInteiro, 0, false, true, true},           {"ID_MESA", tcInteiro, 0, true, false, true},
    {"ID_PRODUTO", tcInteiro, 0, true, false, true},   {"QUANT", tcDouble, 0, false, false, true},
    {"PRECO_UNIT", tcDouble, 0, false, false, true},   {"PRECO_TOTAL", tcDouble, 0, false, false, true},
    {"CANCELADO", tcTextoFixo, 1, false, false, true}, {"ID_MESA_ORIGEM", tcInteiro, 0, false, false, true},
    {"DESCRICAO", tcTexto, 50, false, false, true},    {"NUMERO_MESA_ORIG", tcTexto, 20, false, false, true},
};

const TCampoTabela cRECARGAS[] = {
    {"ID", tcInteiro, 0, false, true, true},         {"DATA", tcData, 0, true, false, true},
    {"HORA", tcHora, 0, true, false, true},          {"DDD", tcTextoFixo, 2, true, false, true},
    {"CELULAR", tcTextoFixo, 10, true, false, true}, {"VALOR", tcDouble, 0, true, false, true},
    {"NSU", tcTexto, 10, true, false, true},         {"NOME_REDE", tcTexto, 20, true, false, true},
    {"CAIXA", tcTexto, 3, true, false, true},        {"TIPO_DOCUMENTO", tcInteiro, 0, true, false, true},
};

const TCampoTabela cNFE_XML[] = {
    {"CHAVE_NFE", tcTexto, 50, false, true, true},
    {"DATA_GRAVACAO", tcData, 0, false, false, true},
    {"USUARIO", tcTexto, 20, false, false, true},
    {"ARQUIVO_XML", tcMemo, 0, false, false, true},
    {"ARQUIVO_XML_EVENTO", tcBlob, 0, false, false, false},
    {"SINCRONIZADO", tcTextoFixo, 1, false, false, false},
};

// Fiscal-printer and fuel-station records
const TCampoTabela cREGISTRO60M[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"DATA_EMISSAO", tcTimeStamp, 0, false, false, true},
    {"HORA_EMISSAO", tcTimeStamp, 0, false, false, true},
    {"DATA_MOVIMENTO", tcTimeStamp, 0, false, false, true},
    {"SERIAECF", tcTexto, 30, false, false, true},
    {"CONTADOR_REINICIO", tcInteiro, 0, false, false, true},
    {"CONTADOR_REDUCAO", tcInteiro, 0, false, false, true},
    {"COO_INICIAL", tcInteiro, 0, false, false, true},
    {"COO_FINAL", tcInteiro, 0, false, false, true},
    {"VENDA_BRUTA", tcDouble, 0, false, false, true},
    {"GRANDE_TOTAL", tcDouble, 0, false, false, true},
    {"CAIXA", tcTexto, 3, false, false, true},
    {"IDEMPRESA", tcInteiro, 0, true, false, true},
    {"MD5REGISTRO", tcTexto, 32, false, false, true},
    {"SINCRONIZADO", tcTextoFixo, 1, false, false, true},
};

const TCampoTabela cREGISTRO60A[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"ID_REG60M", tcInteiro, 0, false, false, true},
    {"ALIQUOTA_TRIB", tcTexto, 20, false, false, true},
    {"TOTALIZADOR", tcDouble, 0, false, false, true},
    {"CAIXA", tcTexto, 3, false, false, true},
    {"MD5REGISTRO", tcTexto, 32, false, false, true},
    {"DATA_EMISSAO", tcTimeStamp, 0, false, false, true},
    {"HORA_EMISSAO", tcTimeStamp, 0, false, false, true},
    {"DATA_MOVIMENTO", tcTimeStamp, 0, false, false, true},
    {"SERIAECF", tcTexto, 30, false, false, true},
    {"CONTADOR_REINICIO", tcInteiro, 0, false, false, true},
    {"CONTADOR_REDUCAO", tcInteiro, 0, false, false, true},
};

const TCampoTabela cREGISTRO61[] = {
    {"ID", tcInteiro, 0, false, true, true},         {"DATA_EMISSAO", tcTimeStamp, 0, false, false, true},
    {"NUM_ORDEM", tcTexto, 10, false, false, true},  {"SERIE", tcTextoFixo, 2, false, false, true},
    {"IDPRODUTO", tcInteiro, 0, true, false, true},  {"DESCRICAO", tcTexto, 50, false, false, true},
    {"MARCA", tcTexto, 20, false, false, true},      {"TIPO", tcTexto, 20, false, false, true},
    {"MODELO", tcTexto, 20, false, false, true},     {"ESPECIE", tcTexto, 20, false, false, true},
    {"QUANTIDADE", tcDouble, 0, false, false, true}, {"VALOR", tcDouble, 0, false, false, true},
    {"TOTAL", tcDouble, 0, false, false, true},      {"ALIQUOTA", tcDouble, 0, false, false, true},
    {"CAIXA", tcTexto, 3, false, false, true},       {"IDEMPRESA", tcInteiro, 0, true, false, true},
};

const TCampoTabela cCONTROLEDOCECF[] = {
    {"ID", tcInteiro, 0, false, true, true},          {"COO", tcInteiro, 0, false, false, true},
    {"GNF", tcInteiro, 0, false, false, true},        {"GRG", tcInteiro, 0, false, false, true},
    {"CDC", tcInteiro, 0, false, false, true},        {"SIGLA", tcTexto, 2, false, false, true},
    {"DATA", tcTimeStamp, 0, false, false, true},     {"HORA", tcTimeStamp, 0, false, false, true},
    {"CAIXA", tcTexto, 4, false, false, true},        {"IDEMPRESA", tcInteiro, 0, true, false, true},
    {"MD5REGISTRO", tcTexto, 32, false, false, true},
};

const TCampoTabela cDADOS_PDV[] = {
    {"CAIXA", tcTexto, 3, false, true, true},
    {"DESCRICAO", tcTexto, 50, false, false, true},
    {"SERIAL_ECF", tcTexto, 20, false, false, true},
    {"ATIVO", tcTextoFixo, 1, true, false, true},
    {"SINCRONIZADO", tcTextoFixo, 1, false, false, true},
    {"LETRA_ADD", tcTextoFixo, 1, false, false, true},
    {"MODELO_ECF", tcTexto, 20, false, false, true},
    {"TIPO_ECF", tcTexto, 7, false, false, true},
    {"MARCA_ECF", tcTexto, 20, false, false, true},
    {"VERSAO_ECF", tcTexto, 10, false, false, true},
    {"DATA_SB", tcData, 0, false, false, true},
    {"HORA_SB", tcHora, 0, false, false, true},
};

const TCampoTabela cCONFIG_POSTO[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"PORTA_CBC", tcInteiro, 0, true, false, true},
    {"IP_CBC", tcTexto, 30, false, false, true},
    {"TIPO_CBC", tcInteiro, 0, true, false, true},
    {"PORTA_IP_CBC", tcInteiro, 0, true, false, true},
    {"CBC_IDENTIFICADOR", tcTextoFixo, 1, false, false, true},
};

const TCampoTabela cBICOS_ABASTEC[] = {
    {"ID", tcInteiro, 0, false, true, true},        {"ID_TANQUE", tcInteiro, 0, false, false, true},
    {"ID_BOMBA", tcInteiro, 0, false, false, true}, {"BICO_CONCENTRADOR", tcTextoFixo, 2, true, false, true},
    {"PRECO", tcDouble, 0, false, false, true},     {"ENCERRANTE", tcDouble, 0, false, false, true},
};

const TCampoTabela cBOMBAS_ABASTEC[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"DESCRICAO", tcTexto, 50, false, false, true},
    {"BOMBA_NUMERO", tcInteiro, 0, false, false, true},
};

const TCampoTabela cTANQUES_ABASTEC[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"TANQUE_NUMERO", tcInteiro, 0, false, false, true},
    {"ID_PRODUTO", tcInteiro, 0, false, false, true},
    {"DESCRICAO", tcTexto, 50, false, false, true},
};

const TCampoTabela cPLACAS_ABASTEC[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"ID_TANQUE", tcInteiro, 0, true, false, true},
    {"ID_BOMBA", tcInteiro, 0, true, false, true},
    {"ID_BICO", tcInteiro, 0, true, false, true},
    {"DATA", tcTimeStamp, 0, false, false, true},
    {"HORA", tcTimeStamp, 0, false, false, true},
    {"MOTIVO", tcTexto, 50, false, false, true},
    {"CNPJ", tcTexto, 20, false, false, true},
    {"CPF", tcTexto, 20, false, false, true},
    {"NUM_LACRE_OUT", tcTexto, 20, false, false, true},
    {"NUM_LACRE_IN", tcTexto, 20, false, false, true},
    {"ENCERRANTE_OUT", tcDouble, 0, false, false, true},
    {"ENCERRANTE_IN", tcDouble, 0, false, false, true},
    {"VESPEB", tcDouble, 0, false, false, true},
};

// Tables of the upgrade blocks that no dataset above carries
const TCampoTabela cLEVA_PAGA[] = {
    {"COD_LEVA_PAGA", tcInteiro, 0, false, true, true}, {"QTDE_LEVADA", tcNumerico, 10, false, false, true},
    {"QTDE_PAGA", tcNumerico, 10, false, false, true},  {"DESCRICAO", tcTexto, 20, false, false, true},
    {"CONTADOR", tcInteiro, 0, false, false, true},     {"VALOR_VENDA", tcNumerico, 10, false, false, true},
};

const TCampoTabela cLOG_OPERACAO[] = {
    {"DATAHORA", tcTimeStamp, 0, false, true, true},
    {"ID_ZELIMO", tcInteiro, 0, false, false, true},
    {"REGISTRO_LOG", tcTexto, 512, true, false, true},
};

const TCampoTabela cPROMOCAO[] = {
    {"COD_PROMOCAO", tcInteiro, 0, false, true, true},
    {"CONTADOR", tcInteiro, 0, false, false, true},
    {"DATA_INICIAL", tcData, 0, false, false, true},
    {"DATA_FINAL", tcData, 0, false, false, true},
    {"PRECO_PROMOCAO", tcDouble, 0, false, false, true},
    {"COD_LEVA_PAGA", tcInteiro, 0, false, false, true},
    {"USA_QTDE_MINIMA", tcTextoFixo, 1, true, false, true},
    {"QTDE_MINIMA", tcDouble, 0, false, false, true},
    {"VALOR_PROMOCAO", tcDouble, 0, false, false, true},
};

const TCampoTabela cSEQUENCIA[] = {
    {"CODIGO", tcInteiro, 0, false, true, true},    {"CODIGO_ZELIMO", tcInteiro, 0, false, false, true},
    {"SEQUENCIA", tcInteiro, 0, true, false, true}, {"SEQUENCIA_TEMP", tcInteiro, 0, true, false, true},
    {"DATA", tcTimeStamp, 0, false, false, true},   {"SERVIDOR", tcInteiro, 0, false, false, true},
};

const TCampoTabela cSEQUENCIA_LOG[] = {
    {"ID_SEQ_LOG", tcInteiro, 0, false, true, true},
    {"SEQUENCIA", tcInteiro, 0, true, false, true},
    {"DATA", tcData, 0, false, false, true},
};

const TCampoTabela cSCA_PROMOCOES[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"COD_PROMOCAO", tcInteiro, 0, false, false, true},
    {"TITULO", tcTexto, 50, false, false, true},
    {"DESCRICAO", tcTexto, 150, false, false, true},
    {"TIPO", tcInteiro, 0, false, false, true},
    {"AUTOR", tcTexto, 100, false, false, true},
    {"VIGENCIA_DESDE", tcData, 0, false, false, true},
    {"VIGENCIA_ATE", tcData, 0, false, false, true},
    {"LIMITE_PROMO", tcInteiro, 0, false, false, true},
    {"PRECO", tcNumerico, 15, false, false, true},
    {"DESCONTO", tcNumerico, 15, false, false, true},
    {"PAGA", tcInteiro, 0, false, false, true},
    {"SITUACAO", tcInteiro, 0, false, false, true},
};

const TCampoTabela cSCA_DET_COND_ITENS[] = {
    {"ID", tcInteiro, 0, false, true, true},         {"ID_SCA_PROMOCOES", tcInteiro, 0, true, false, true},
    {"COD_BARRA", tcTexto, 14, true, false, true},   {"DESCRICAO", tcTexto, 50, false, false, true},
    {"QUANTIDADE", tcInteiro, 0, true, false, true},
};

const TCampoTabela cSCA_DET_BENE_ITENS[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"ID_SCA_PROMOCOES", tcInteiro, 0, true, false, true},
    {"COD_BARRA", tcTexto, 14, true, false, true},
    {"DESCRICAO", tcTexto, 50, false, false, true},
};

const TCampoTabela cSCA_FECHAMENTO[] = {
    {"ID", tcInteiro, 0, false, true, true},         {"DATA_CAIXA", tcData, 0, false, false, true},
    {"DATA_ENVIADO", tcData, 0, false, false, true}, {"HORA_ENVIADO", tcHora, 0, false, false, true},
    {"RETORNO", tcTexto, 100, false, false, true},
};

const TCampoTabela cPIX_PAGAMENTO[] = {
    {"ID", tcInteiro, 0, false, true, true},
    {"IDZELIMO", tcInteiro, 0, false, false, true},
    {"DATA_HORA", tcTimeStamp, 0, false, false, true},
    {"DATA_HORA_PAG", tcTimeStamp, 0, false, false, true},
    {"VALOR_PAGO", tcDouble, 0, false, false, true},
    {"TIPO_COBRANCA", tcTexto, 10, false, false, true},
    {"STATUS_COBRANCA", tcTexto, 10, false, false, true},
    {"TXTID", tcTexto, 50, false, false, true},
    {"SINCRONIZADO", tcTextoFixo, 1, false, false, true},
};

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

std::span<const TLayoutTabela> LayoutsTabelas() {
    return cLayouts;
}

const TLayoutTabela *LayoutTabela(const QString &tabela) {
    for (const TLayoutTabela &layout : cLayouts)
        if (tabela.compare(QLatin1String(layout.Tabela), Qt::CaseInsensitive) == 0) return &layout;
    return nullptr;
}

const TCampoTabela *CampoTabela(const TLayoutTabela &layout, const QString &campo) {
    for (const TCampoTabela &c : layout.Campos)
        if (campo.compare(QLatin1String(c.Nome), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

namespace {

// The data-access kind of each column kind, as the Firebird client reports them (CHAR kept apart, as the
// datasets pad it to its width).

} // namespace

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
    case tcNumerico:
        return ftFMTBcd;
    }
    return ftUnknown;
}

TFieldDefs CamposDataset(const QString &tabela) {
    TFieldDefs campos;
    const TLayoutTabela *layout = LayoutTabela(tabela);
    if (!layout) return campos;
    for (const TCampoTabela &c : layout->Campos) {
        if (!c.Dataset) continue;
        const unsigned flags = (c.Obrigatorio || c.Chave ? fdRequired : 0u) | (c.Chave ? fdKey : 0u);
        const bool comTamanho = c.Tipo == tcTexto || c.Tipo == tcTextoFixo;
        campos.emplace_back(QString::fromLatin1(c.Nome), TipoDoCampo(c.Tipo), comTamanho ? c.Tamanho : 0,
                            flags);
    }
    return campos;
}
