/*
 * Rows a till needs before any integration server is reached, so that a fresh database can sell:
 * the default seller, customer, sale classification and payment forms, the company settings' defaults
 * pointing at them, and the code tables CST, CFOP and CST_PIS_COFINS.
 * Loaded by scripts/mkdb after till-base.sql. The generators are moved past the shipped keys, so the
 * till's own new rows never meet them; a pull from the server replaces a shipped row of the same key.
 */

/* The default seller: the default user ADMIN is given this employee at the first start. */
INSERT INTO FUNCIONARIO (ID, NOME, COMISSAO, PERC_COMISSAO, ATIVO, TIPO, TIPO_COM)
VALUES (1, 'ADMINISTRADOR', 'N', 0, 'T', 0, 0);
SET GENERATOR FUNCIONARIO_ID TO 1;

/* The default customer of every new zelimo. */
INSERT INTO CONTATO (ID, NOME, CONTATO, TIPO_CONTATO, ATIVO, LIMITE_CRED)
VALUES (1, 'CONSUMIDOR FINAL', 'CONSUMIDOR FINAL', 'A', 'T', 0);

/* The default classification: a sale of goods (movement type 1), stock booked out. */
INSERT INTO ZELIMO_CLASSIFICACAO (ID, DESCRICAO, TIPO, TIPO_MOVIMENTO, BAIXAR_ESTOQUE, GERAR_MOVIMENTO,
    MODELO, SERIE, DEVOLUCAO, CFOP, CST)
VALUES (1, 'VENDA DE MERCADORIA', 1, 1, 'S', 'S', '65', '1', 'N', '5102', '000');
SET GENERATOR ZELIMO_CLASSIFICACAO_ID TO 1;

/* One payment form for each kind the closing screen offers (TIPO_DOCUMENTO): all paid at once, none
 * opens receivables; cash is the default form. */
INSERT INTO FORMA_PAGTO (ID, DESCRICAO, TIPO_PAGTO, TIPO_DOCUMENTO, GERAR_CONTA, MOVIMENO_CAIXA, ATIVO,
    FORMA_PAGTO, QUANT_PAGTOS) VALUES (1, 'DINHEIRO', 0, 0, 'N', 'S', 'T', 'A VISTA', 1);
INSERT INTO FORMA_PAGTO (ID, DESCRICAO, TIPO_PAGTO, TIPO_DOCUMENTO, GERAR_CONTA, MOVIMENO_CAIXA, ATIVO,
    FORMA_PAGTO, QUANT_PAGTOS) VALUES (2, 'PICPAY', 0, 1, 'N', 'S', 'T', 'A VISTA', 1);
INSERT INTO FORMA_PAGTO (ID, DESCRICAO, TIPO_PAGTO, TIPO_DOCUMENTO, GERAR_CONTA, MOVIMENO_CAIXA, ATIVO,
    FORMA_PAGTO, QUANT_PAGTOS) VALUES (3, 'CARTAO', 0, 2, 'N', 'S', 'T', 'A VISTA', 1);
INSERT INTO FORMA_PAGTO (ID, DESCRICAO, TIPO_PAGTO, TIPO_DOCUMENTO, GERAR_CONTA, MOVIMENO_CAIXA, ATIVO,
    FORMA_PAGTO, QUANT_PAGTOS) VALUES (4, 'TICKET', 0, 4, 'N', 'S', 'T', 'A VISTA', 1);
INSERT INTO FORMA_PAGTO (ID, DESCRICAO, TIPO_PAGTO, TIPO_DOCUMENTO, GERAR_CONTA, MOVIMENO_CAIXA, ATIVO,
    FORMA_PAGTO, QUANT_PAGTOS) VALUES (5, 'OUTROS', 0, 6, 'N', 'S', 'T', 'A VISTA', 1);
INSERT INTO FORMA_PAGTO (ID, DESCRICAO, TIPO_PAGTO, TIPO_DOCUMENTO, GERAR_CONTA, MOVIMENO_CAIXA, ATIVO,
    FORMA_PAGTO, QUANT_PAGTOS) VALUES (6, 'PIX', 0, 8, 'N', 'S', 'T', 'A VISTA', 1);
SET GENERATOR FORMA_PAGTO_ID TO 6;

/* The company settings row written at the first start takes these defaults: new zelimos then carry
 * the shipped customer, seller, classification and cash, and are numbered in sequence (without it
 * every new zelimo asks for its number). */
ALTER TABLE CONFIG ALTER CLIENTE_PADRAO SET DEFAULT 1;
ALTER TABLE CONFIG ALTER VENDEDOR_PADRAO SET DEFAULT 1;
ALTER TABLE CONFIG ALTER CLASSIFICA_PADRAO SET DEFAULT 1;
ALTER TABLE CONFIG ALTER FORMAPAG_PADRAO SET DEFAULT 1;
ALTER TABLE CONFIG ALTER TIPODOC_PADRAO SET DEFAULT 0;
ALTER TABLE CONFIG ALTER NUMZEL_SEQ SET DEFAULT 'S';

/* ICMS situation codes: the origin of the goods (first digit, 0 to 8) followed by the tax situation. */
CREATE TABLE TMP_ORIGEM_CST (CODIGO CHAR(1), DESCRICAO VARCHAR(44));
CREATE TABLE TMP_SITUACAO_CST (CODIGO CHAR(2), DESCRICAO VARCHAR(60));
COMMIT;
INSERT INTO TMP_ORIGEM_CST VALUES ('0', 'nacional');
INSERT INTO TMP_ORIGEM_CST VALUES ('1', 'estrangeira, importação direta');
INSERT INTO TMP_ORIGEM_CST VALUES ('2', 'estrangeira, do mercado interno');
INSERT INTO TMP_ORIGEM_CST VALUES ('3', 'nacional, importação acima de 40% até 70%');
INSERT INTO TMP_ORIGEM_CST VALUES ('4', 'nacional, processos produtivos básicos');
INSERT INTO TMP_ORIGEM_CST VALUES ('5', 'nacional, importação até 40%');
INSERT INTO TMP_ORIGEM_CST VALUES ('6', 'estrangeira, importação direta, sem similar');
INSERT INTO TMP_ORIGEM_CST VALUES ('7', 'estrangeira, do mercado interno, sem similar');
INSERT INTO TMP_ORIGEM_CST VALUES ('8', 'nacional, importação acima de 70%');
INSERT INTO TMP_SITUACAO_CST VALUES ('00', 'Tributada integralmente');
INSERT INTO TMP_SITUACAO_CST VALUES ('02', 'Monofásica própria sobre combustíveis');
INSERT INTO TMP_SITUACAO_CST VALUES ('10', 'Tributada e com cobrança do ICMS por ST');
INSERT INTO TMP_SITUACAO_CST VALUES ('15', 'Monofásica própria e com retenção sobre combustíveis');
INSERT INTO TMP_SITUACAO_CST VALUES ('20', 'Com redução de base de cálculo');
INSERT INTO TMP_SITUACAO_CST VALUES ('30', 'Isenta ou não tributada e com cobrança do ICMS por ST');
INSERT INTO TMP_SITUACAO_CST VALUES ('40', 'Isenta');
INSERT INTO TMP_SITUACAO_CST VALUES ('41', 'Não tributada');
INSERT INTO TMP_SITUACAO_CST VALUES ('50', 'Suspensão');
INSERT INTO TMP_SITUACAO_CST VALUES ('51', 'Diferimento');
INSERT INTO TMP_SITUACAO_CST VALUES ('53', 'Monofásica sobre combustíveis, recolhimento diferido');
INSERT INTO TMP_SITUACAO_CST VALUES ('60', 'ICMS cobrado anteriormente por ST');
INSERT INTO TMP_SITUACAO_CST VALUES ('61', 'Monofásica sobre combustíveis cobrada anteriormente');
INSERT INTO TMP_SITUACAO_CST VALUES ('70', 'Com redução de base e cobrança do ICMS por ST');
INSERT INTO TMP_SITUACAO_CST VALUES ('90', 'Outras');
INSERT INTO CST (CODIGO, DESCRICAO)
SELECT O.CODIGO || S.CODIGO, S.DESCRICAO || ' (' || O.DESCRICAO || ')'
FROM TMP_ORIGEM_CST O CROSS JOIN TMP_SITUACAO_CST S;
COMMIT;
DROP TABLE TMP_ORIGEM_CST;
DROP TABLE TMP_SITUACAO_CST;

/* PIS and COFINS situation codes. */
INSERT INTO CST_PIS_COFINS VALUES ('01', 'Operação Tributável com Alíquota Básica');
INSERT INTO CST_PIS_COFINS VALUES ('02', 'Operação Tributável com Alíquota Diferenciada');
INSERT INTO CST_PIS_COFINS VALUES ('03', 'Operação Tributável com Alíquota por Unidade de Medida de Produto');
INSERT INTO CST_PIS_COFINS VALUES ('04', 'Operação Tributável Monofásica - Revenda a Alíquota Zero');
INSERT INTO CST_PIS_COFINS VALUES ('05', 'Operação Tributável por Substituição Tributária');
INSERT INTO CST_PIS_COFINS VALUES ('06', 'Operação Tributável a Alíquota Zero');
INSERT INTO CST_PIS_COFINS VALUES ('07', 'Operação Isenta da Contribuição');
INSERT INTO CST_PIS_COFINS VALUES ('08', 'Operação sem Incidência da Contribuição');
INSERT INTO CST_PIS_COFINS VALUES ('09', 'Operação com Suspensão da Contribuição');
INSERT INTO CST_PIS_COFINS VALUES ('49', 'Outras Operações de Saída');
INSERT INTO CST_PIS_COFINS VALUES ('50', 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno');
INSERT INTO CST_PIS_COFINS VALUES ('51', 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Não Tributada no Mercado Interno');
INSERT INTO CST_PIS_COFINS VALUES ('52', 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação');
INSERT INTO CST_PIS_COFINS VALUES ('53', 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno');
INSERT INTO CST_PIS_COFINS VALUES ('54', 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de Exportação');
INSERT INTO CST_PIS_COFINS VALUES ('55', 'Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação');
INSERT INTO CST_PIS_COFINS VALUES ('56', 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno e de Exportação');
INSERT INTO CST_PIS_COFINS VALUES ('60', 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada no Mercado Interno');
INSERT INTO CST_PIS_COFINS VALUES ('61', 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Não-Tributada no Mercado Interno');
INSERT INTO CST_PIS_COFINS VALUES ('62', 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de Exportação');
INSERT INTO CST_PIS_COFINS VALUES ('63', 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno');
INSERT INTO CST_PIS_COFINS VALUES ('64', 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no Mercado Interno e de Exportação');
INSERT INTO CST_PIS_COFINS VALUES ('65', 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação');
INSERT INTO CST_PIS_COFINS VALUES ('66', 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno e de Exportação');
INSERT INTO CST_PIS_COFINS VALUES ('67', 'Crédito Presumido - Outras Operações');
INSERT INTO CST_PIS_COFINS VALUES ('70', 'Operação de Aquisição sem Direito a Crédito');
INSERT INTO CST_PIS_COFINS VALUES ('71', 'Operação de Aquisição com Isenção');
INSERT INTO CST_PIS_COFINS VALUES ('72', 'Operação de Aquisição com Suspensão');
INSERT INTO CST_PIS_COFINS VALUES ('73', 'Operação de Aquisição a Alíquota Zero');
INSERT INTO CST_PIS_COFINS VALUES ('74', 'Operação de Aquisição sem Incidência da Contribuição');
INSERT INTO CST_PIS_COFINS VALUES ('75', 'Operação de Aquisição por Substituição Tributária');
INSERT INTO CST_PIS_COFINS VALUES ('98', 'Outras Operações de Entrada');
INSERT INTO CST_PIS_COFINS VALUES ('99', 'Outras Operações');

/* Operation codes (CFOP) of a counter's own business: purchases for resale, sales, returns and fuel. */
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('1102', 'Compra para comercialização');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('1202', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('1403', 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('1411', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('1556', 'Compra de material para uso ou consumo');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('1652', 'Compra de combustível ou lubrificante para comercialização');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('1949', 'Outra entrada de mercadoria ou prestação de serviço não especificada');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('2102', 'Compra para comercialização');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('2202', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('2403', 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('2949', 'Outra entrada de mercadoria ou prestação de serviço não especificada');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5101', 'Venda de produção do estabelecimento');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5102', 'Venda de mercadoria adquirida ou recebida de terceiros');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5103', 'Venda de produção do estabelecimento, efetuada fora do estabelecimento');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5104', 'Venda de mercadoria adquirida ou recebida de terceiros, efetuada fora do estabelecimento');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5202', 'Devolução de compra para comercialização');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5401', 'Venda de produção do estabelecimento em operação com produto sujeito ao regime de substituição tributária, na condição de contribuinte substituto');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5403', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituto');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5405', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituído');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5411', 'Devolução de compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5656', 'Venda de combustível ou lubrificante adquirido ou recebido de terceiros destinado a consumidor ou usuário final');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5667', 'Venda de combustível ou lubrificante a consumidor ou usuário final estabelecido em outra unidade da Federação');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5929', 'Lançamento efetuado em decorrência de emissão de documento fiscal relativo a operação ou prestação também registrada em equipamento Emissor de Cupom Fiscal - ECF');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5933', 'Prestação de serviço tributado pelo ISSQN');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('5949', 'Outra saída de mercadoria ou prestação de serviço não especificado');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('6101', 'Venda de produção do estabelecimento');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('6102', 'Venda de mercadoria adquirida ou recebida de terceiros');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('6107', 'Venda de produção do estabelecimento, destinada a não contribuinte');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('6108', 'Venda de mercadoria adquirida ou recebida de terceiros, destinada a não contribuinte');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('6202', 'Devolução de compra para comercialização');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('6403', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituto');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('6404', 'Venda de mercadoria sujeita ao regime de substituição tributária, cujo imposto já tenha sido retido anteriormente');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('6411', 'Devolução de compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('6929', 'Lançamento efetuado em decorrência de emissão de documento fiscal relativo a operação ou prestação também registrada em equipamento Emissor de Cupom Fiscal - ECF');
INSERT INTO CFOP (CFCOD, CFNOME) VALUES ('6949', 'Outra saída de mercadoria ou prestação de serviço não especificado');
