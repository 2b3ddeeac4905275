-- A small demo back office for the first run of a till (scripts/run loads it after server-pg.sql when
-- it starts the demo server): customers, employees with their logins, card brands, products with their
-- tax rates and barcodes, a promotion and the shop's static PIX key. The terminal's "Atualizar dados caixa"
-- pulls them into the till.
-- Made-up data: no real person, company or document.

-- ICMS rates of the products.
INSERT INTO aliquota (cod_aliquota, conteudo, porcentagem) VALUES
    (1, 'T18', 18.00),
    (2, 'T12', 12.00),
    (3, 'T07', 7.00);
SELECT setval('aliquota_cod_aliquota_seq', 3);

-- Customer 1 is the till's own default customer; the others may buy on account up to their limit.
INSERT INTO cliente (cod_cliente, nome, rua_res, numero_res, bairro_res, cidade_res, cep_res, estado_res,
    cod_municipio_res, tel_celular, cpf_cnpj, rg, data, limite_credito, email, data_alterado) VALUES
    (1, 'CONSUMIDOR FINAL', NULL, NULL, NULL, NULL, NULL, 'SP', '3550308', NULL, NULL, NULL,
        CURRENT_DATE, 0, NULL, CURRENT_DATE),
    (2, 'ANA PAULA FERREIRA', 'RUA DAS ACACIAS', '120', 'JARDIM DAS FLORES', 'SAO PAULO', '04567-010', 'SP',
        '3550308', '11987650001', '52998224725', '123456789', CURRENT_DATE, 500.00, 'ana@exemplo.com.br',
        CURRENT_DATE),
    (3, 'CARLOS EDUARDO LIMA', 'AV. BRASIL', '1500', 'CENTRO', 'CAMPINAS', '13010-100', 'SP', '3509502',
        '19987650002', '11144477735', '987654321', CURRENT_DATE, 300.00, NULL, CURRENT_DATE),
    (4, 'MERCEARIA BOA VISTA LTDA', 'RUA XV DE NOVEMBRO', '45', 'CENTRO', 'CURITIBA', '80020-310', 'PR',
        '4106902', '41987650003', '11222333000181', NULL, CURRENT_DATE, 2000.00, 'compras@exemplo.com.br',
        CURRENT_DATE),
    (5, 'JULIANA SOUZA SANTOS', 'RUA SETE DE SETEMBRO', '8', 'VILA NOVA', 'BELO HORIZONTE', '30140-110', 'MG',
        '3106200', '31987650004', '39053344705', NULL, CURRENT_DATE, 0, NULL, CURRENT_DATE);

-- Employees: each becomes a user of the till with its login and password (the till keeps its own hash).
-- Type 2 is a manager, who may authorise at the till.
INSERT INTO funcionario (cod_funcionario, nome, login, senha, cod_tipo_funcionario) VALUES
    (101, 'MARIA OLIVEIRA', 'MARIA', '1111', 2),
    (102, 'JOAO PEREIRA', 'JOAO', '2222', 1),
    (103, 'PAULA COSTA', 'PAULA', '3333', 1);
SELECT setval('funcionario_cod_funcionario_seq', 103);

-- Card brands, credit and debit.
INSERT INTO cartao (cod_cartao, descricao, debito_credito, parcela, contas_pagar_receber, taxa, dias) VALUES
    (1, 'VISA CREDITO', 'C', 1, false, 2.50, 30),
    (2, 'MASTERCARD CREDITO', 'C', 1, false, 2.50, 30),
    (3, 'ELO CREDITO', 'C', 1, false, 2.70, 30),
    (4, 'VISA ELECTRON', 'D', 1, false, 1.20, 1),
    (5, 'MAESTRO', 'D', 1, false, 1.20, 1);
SELECT setval('cartao_cod_cartao_seq', 5);

-- Operation code of the products' sales (read by the pushes).
INSERT INTO cfop (cod_cfop, cfop) VALUES (1, '5102');

-- Products: contador is the till's product id, cod_barra its EAN-13 code; the ones sold by weight
-- (peso_unidade 'P') take a fractional quantity.
INSERT INTO produto (contador, nome, referencia, cod_barra, cod_setor, unidade, peso_unidade, valor_custo,
    margem_lucro, codigo_ncm, preco_venda, cod_cst_pis_cofins_saida, cod_aliquota, cod_cst, cod_cfop,
    data_alterado) VALUES
    (1, 'AGUA MINERAL SEM GAS 500ML', 'REF001', '7891234000019', 1, 'UN', 'U', 0.80, 212.50, '22011000', 2.50, '01', 1, '000', 1, CURRENT_DATE),
    (2, 'REFRIGERANTE COLA 2L', 'REF002', '7891234000026', 1, 'UN', 'U', 5.20, 90.38, '22021000', 9.90, '01', 1, '000', 1, CURRENT_DATE),
    (3, 'REFRIGERANTE GUARANA 2L', 'REF003', '7891234000033', 1, 'UN', 'U', 4.80, 85.42, '22021000', 8.90, '01', 1, '000', 1, CURRENT_DATE),
    (4, 'SUCO DE LARANJA 1L', 'REF004', '7891234000040', 1, 'UN', 'U', 4.10, 82.93, '20091200', 7.50, '01', 1, '000', 1, CURRENT_DATE),
    (5, 'CERVEJA LATA 350ML', 'REF005', '7891234000057', 1, 'UN', 'U', 2.60, 72.69, '22030000', 4.49, '01', 1, '000', 1, CURRENT_DATE),
    (6, 'CAFE TORRADO E MOIDO 500G', 'REF006', '7891234000064', 1, 'UN', 'U', 11.00, 71.82, '09012100', 18.90, '01', 2, '000', 1, CURRENT_DATE),
    (7, 'ARROZ BRANCO TIPO 1 5KG', 'REF007', '7891234000071', 1, 'UN', 'U', 19.50, 43.08, '10063021', 27.90, '01', 3, '000', 1, CURRENT_DATE),
    (8, 'FEIJAO CARIOCA 1KG', 'REF008', '7891234000088', 1, 'UN', 'U', 5.80, 55.00, '07133319', 8.99, '01', 3, '000', 1, CURRENT_DATE),
    (9, 'ACUCAR CRISTAL 5KG', 'REF009', '7891234000095', 1, 'UN', 'U', 14.00, 53.57, '17019900', 21.50, '01', 2, '000', 1, CURRENT_DATE),
    (10, 'OLEO DE SOJA 900ML', 'REF010', '7891234000101', 1, 'UN', 'U', 5.90, 43.90, '15079011', 8.49, '01', 2, '000', 1, CURRENT_DATE),
    (11, 'LEITE UHT INTEGRAL 1L', 'REF011', '7891234000118', 1, 'UN', 'U', 3.90, 48.46, '04012010', 5.79, '01', 3, '000', 1, CURRENT_DATE),
    (12, 'MACARRAO ESPAGUETE 500G', 'REF012', '7891234000125', 1, 'UN', 'U', 2.70, 62.59, '19021900', 4.39, '01', 2, '000', 1, CURRENT_DATE),
    (13, 'FARINHA DE TRIGO 1KG', 'REF013', '7891234000132', 1, 'UN', 'U', 3.20, 65.31, '11010010', 5.29, '01', 2, '000', 1, CURRENT_DATE),
    (14, 'SAL REFINADO 1KG', 'REF014', '7891234000149', 1, 'UN', 'U', 1.10, 108.18, '25010020', 2.29, '01', 3, '000', 1, CURRENT_DATE),
    (15, 'BISCOITO RECHEADO 130G', 'REF015', '7891234000156', 1, 'UN', 'U', 1.60, 86.88, '19053100', 2.99, '01', 1, '000', 1, CURRENT_DATE),
    (16, 'CHOCOLATE AO LEITE 90G', 'REF016', '7891234000163', 1, 'UN', 'U', 3.10, 77.10, '18063210', 5.49, '01', 1, '000', 1, CURRENT_DATE),
    (17, 'MARGARINA 500G', 'REF017', '7891234000170', 1, 'UN', 'U', 4.20, 66.43, '15171000', 6.99, '01', 2, '000', 1, CURRENT_DATE),
    (18, 'PAO DE FORMA 500G', 'REF018', '7891234000187', 1, 'UN', 'U', 4.60, 62.83, '19059090', 7.49, '01', 2, '000', 1, CURRENT_DATE),
    (19, 'SABAO EM PO 1KG', 'REF019', '7891234000194', 1, 'UN', 'U', 8.40, 65.48, '34022000', 13.90, '01', 1, '000', 1, CURRENT_DATE),
    (20, 'DETERGENTE LIQUIDO 500ML', 'REF020', '7891234000200', 1, 'UN', 'U', 1.40, 77.86, '34022000', 2.49, '01', 1, '000', 1, CURRENT_DATE),
    (21, 'PAPEL HIGIENICO 12 ROLOS', 'REF021', '7891234000217', 1, 'UN', 'U', 11.90, 58.82, '48181000', 18.90, '01', 1, '000', 1, CURRENT_DATE),
    (22, 'CREME DENTAL 90G', 'REF022', '7891234000224', 1, 'UN', 'U', 2.30, 73.48, '33061000', 3.99, '01', 1, '000', 1, CURRENT_DATE),
    (23, 'SHAMPOO 350ML', 'REF023', '7891234000231', 1, 'UN', 'U', 7.80, 65.38, '33051000', 12.90, '01', 1, '000', 1, CURRENT_DATE),
    (24, 'OVOS BRANCOS DUZIA', 'REF024', '7891234000248', 1, 'DZ', 'U', 7.50, 58.67, '04072100', 11.90, '01', 3, '000', 1, CURRENT_DATE),
    (25, 'QUEIJO MUSSARELA KG', 'REF025', '7891234000255', 1, 'KG', 'P', 29.00, 54.83, '04069090', 44.90, '01', 2, '000', 1, CURRENT_DATE),
    (26, 'PRESUNTO COZIDO KG', 'REF026', '7891234000262', 1, 'KG', 'P', 22.00, 58.64, '16024900', 34.90, '01', 2, '000', 1, CURRENT_DATE),
    (27, 'BANANA PRATA KG', 'REF027', '7891234000279', 1, 'KG', 'P', 3.10, 93.23, '08039000', 5.99, '01', 3, '000', 1, CURRENT_DATE),
    (28, 'TOMATE KG', 'REF028', '7891234000286', 1, 'KG', 'P', 4.20, 78.33, '07020000', 7.49, '01', 3, '000', 1, CURRENT_DATE),
    (29, 'BATATA KG', 'REF029', '7891234000293', 1, 'KG', 'P', 2.90, 89.31, '07019000', 5.49, '01', 3, '000', 1, CURRENT_DATE),
    (30, 'CEBOLA KG', 'REF030', '7891234000309', 1, 'KG', 'P', 2.70, 84.81, '07031019', 4.99, '01', 3, '000', 1, CURRENT_DATE);
SELECT setval('produto_contador_seq', 30);

-- A promotion: the cola at a lower price for the coming year.
INSERT INTO promocao (cod_promocao, contador, data_inicial, data_final, preco_promocao, usa_qtde_minima,
    qtde_minima, valor_promocao) VALUES
    (1, 2, CURRENT_DATE - 1, CURRENT_DATE + 365, 8.49, false, 0, 8.49);
SELECT setval('promocao_cod_promocao_seq', 1);

-- The shop's static PIX key, with the merchant name and city of its QR code: the till reads it after each
-- login, so the closing screen's PIX shows a QR code from the first day (a made-up key: no money arrives).
INSERT INTO configuracao (id, pix_chave, pix_estabece, pix_cidade) VALUES
    (1, 'pix@exemplo.com.br', 'MERCADO DEMO ZELIMO', 'SAO PAULO');
SELECT setval('configuracao_id_seq', 1);
