-- Integration server (PostgreSQL): the tables the terminal reads and writes, as far as it needs them.
-- Loaded by the tests into a fresh database; a real server already has these tables with more columns.

-- Customers: pulled into the till's CONTATO; the credit limit bounds on-account payments with what the
-- customer's current account already owes.
CREATE TABLE cliente (
    cod_cliente INTEGER PRIMARY KEY,
    nome VARCHAR(100),
    rua_res VARCHAR(100),
    numero_res VARCHAR(20),
    bairro_res VARCHAR(60),
    cidade_res VARCHAR(60),
    cep_res VARCHAR(10),
    estado_res VARCHAR(2),
    comp_res VARCHAR(60),
    cod_municipio_res VARCHAR(10),
    tel_res VARCHAR(20),
    tel_com VARCHAR(20),
    tel_celular VARCHAR(20),
    cpf_cnpj VARCHAR(20),
    ie VARCHAR(20),
    rg VARCHAR(20),
    entrega_rua VARCHAR(100),
    entrega_numero VARCHAR(20),
    entrega_bairro VARCHAR(60),
    entrega_cidade VARCHAR(60),
    entrega_cep VARCHAR(10),
    entrega_complemento VARCHAR(60),
    entrega_uf VARCHAR(2),
    data DATE,
    data_nascimento DATE,
    limite_credito NUMERIC(15, 2),
    observacao VARCHAR(500),
    email VARCHAR(100),
    inativo BOOLEAN NOT NULL DEFAULT false,
    data_alterado DATE,
    sincronizado CHAR(1) DEFAULT 'N'
);

-- Customer current account: on-account debits of sales and credits paid in at the till.
CREATE TABLE conta_corrente (
    cod_conta_corrente SERIAL PRIMARY KEY,
    cod_cliente INTEGER,
    debito_credito CHAR(1),
    valor NUMERIC(15, 2),
    saldo NUMERIC(15, 2),
    data DATE,
    obs VARCHAR(200),
    cod_fluxo_caixa INTEGER,
    cod_venda INTEGER
);
CREATE INDEX conta_corrente_cliente ON conta_corrente (cod_cliente);

-- ---- Master data the tills pull (cliente above; employees, card brands, products, rates, promotions) ------
-- The pull reads these and sets their sincronizado flags; it never creates or deletes their rows.

-- Employees; each becomes an employee and a user of the till, with the server's code as both ids.
CREATE TABLE funcionario (
    cod_funcionario SERIAL PRIMARY KEY,
    nome VARCHAR(100),
    login VARCHAR(40),
    senha VARCHAR(40),
    cod_tipo_funcionario INTEGER,
    inativo BOOLEAN NOT NULL DEFAULT FALSE,
    sincronizado CHAR(1) DEFAULT 'N'
);

-- Card brands, by debit ('D') or credit ('C').
CREATE TABLE cartao (
    cod_cartao SERIAL PRIMARY KEY,
    descricao VARCHAR(60),
    debito_credito CHAR(1)
);

-- Tax rates: conteudo is the rate code ("F", "FF", "F1" tax substitution, "I"… exempt, "N"… not taxed, any
-- other code taxed), porcentagem the rate in percent.
CREATE TABLE aliquota (
    cod_aliquota SERIAL PRIMARY KEY,
    conteudo VARCHAR(10),
    porcentagem NUMERIC(7, 2)
);

-- Products; contador is the till's product id.
CREATE TABLE produto (
    contador SERIAL PRIMARY KEY,
    nome VARCHAR(120),
    referencia VARCHAR(40),
    cod_barra VARCHAR(20),
    cod_setor INTEGER,
    unidade VARCHAR(6),
    peso_unidade VARCHAR(1),
    qtd_atacado NUMERIC(15, 3),
    valor_custo NUMERIC(15, 4),
    comissao NUMERIC(7, 2),
    margem_lucro NUMERIC(9, 4),
    codigo_ncm VARCHAR(12),
    base_calculo_st NUMERIC(15, 4),
    preco_venda NUMERIC(15, 4),
    preco_atacado NUMERIC(15, 4),
    cod_benef VARCHAR(20),
    perc_fcp NUMERIC(7, 2),
    cod_cest VARCHAR(9),
    cod_cst_pis_cofins_saida VARCHAR(2),
    produto_pai BOOLEAN DEFAULT FALSE,
    cod_produto_pai INTEGER,
    cod_aliquota INTEGER REFERENCES aliquota (cod_aliquota),
    cod_aliquota_pis INTEGER REFERENCES aliquota (cod_aliquota),
    cod_aliquota_cofins INTEGER REFERENCES aliquota (cod_aliquota),
    inativo BOOLEAN NOT NULL DEFAULT FALSE,
    data_alterado DATE DEFAULT CURRENT_DATE,
    sincronizado CHAR(1) DEFAULT 'N'
);

-- Take-N-pay-M rules (contador: the product, or none).
CREATE TABLE leva_paga (
    cod_leva_paga SERIAL PRIMARY KEY,
    qtde_levada NUMERIC(10, 2),
    qtde_paga NUMERIC(10, 2),
    descricao VARCHAR(20),
    contador INTEGER
);

-- Promotion prices of a product in a date window.
CREATE TABLE promocao (
    cod_promocao SERIAL PRIMARY KEY,
    contador INTEGER,
    data_inicial DATE,
    data_final DATE,
    preco_promocao NUMERIC(15, 4),
    cod_leva_paga INTEGER,
    usa_qtde_minima BOOLEAN DEFAULT FALSE,
    qtde_minima NUMERIC(15, 3),
    valor_promocao NUMERIC(15, 4)
);
CREATE INDEX promocao_contador ON promocao (contador);

-- Promotions of the promotions service; their benefit and condition items name them by cod_promocao.
CREATE TABLE sca_promocoes (
    cod_promocao INTEGER PRIMARY KEY,
    titulo VARCHAR(50),
    descricao VARCHAR(150),
    tipo INTEGER,
    autor VARCHAR(100),
    vigencia_desde DATE,
    vigencia_ate DATE,
    limite_promo INTEGER,
    preco NUMERIC(15, 2),
    desconto NUMERIC(15, 2),
    paga INTEGER,
    situacao INTEGER
);

CREATE TABLE sca_det_bene_itens (
    id SERIAL PRIMARY KEY,
    cod_promocao INTEGER NOT NULL REFERENCES sca_promocoes (cod_promocao) ON DELETE CASCADE,
    cod_barra VARCHAR(14) NOT NULL,
    descricao VARCHAR(50)
);

CREATE TABLE sca_det_cond_itens (
    id SERIAL PRIMARY KEY,
    cod_promocao INTEGER NOT NULL REFERENCES sca_promocoes (cod_promocao) ON DELETE CASCADE,
    cod_barra VARCHAR(14) NOT NULL,
    descricao VARCHAR(50),
    quantidade INTEGER NOT NULL
);

-- Static PIX key of the company: merchant name and city of the BR Code (read after login; the first row).
CREATE TABLE configuracao (
    id SERIAL PRIMARY KEY,
    pix_chave VARCHAR(100),
    pix_estabece VARCHAR(100),
    pix_cidade VARCHAR(100)
);

-- Dynamic-PIX settings: the payment provider, its credentials and certificate files (the first row);
-- proxypass holds the proxy password sealed.
CREATE TABLE config_pix (
    id SERIAL PRIMARY KEY,
    recebedornome VARCHAR(500),
    recebedorcep VARCHAR(500),
    recebedorcidade VARCHAR(500),
    recebedoruf VARCHAR(500),
    autmanual BOOLEAN,
    pixpsp INTEGER,
    pixambiente INTEGER,
    pixtimeout INTEGER,
    cobexpiracao INTEGER,
    proxyhost VARCHAR(500),
    proxyporta VARCHAR(500),
    proxyuser VARCHAR(500),
    proxypass VARCHAR(500),
    logarquivo VARCHAR(500),
    lognivel INTEGER,
    shipayclientid VARCHAR(500),
    shipaysecretkey VARCHAR(500),
    shipayaccesskey VARCHAR(500),
    bancobrasilchavepix VARCHAR(500),
    bancobrasilclientid VARCHAR(500),
    bancobrasilclientsecret VARCHAR(500),
    bancobrasildevappkey VARCHAR(500),
    bancobrasiltipochave VARCHAR(500),
    bancobrasilversaoapi VARCHAR(500),
    bancobrasiltpcert INTEGER,
    bancobrasilarqchavepriv VARCHAR(500),
    bancobrasilarqcertif VARCHAR(500),
    bancobrasilarqpfx VARCHAR(500),
    bancobrasilsenhapfx VARCHAR(500),
    itauchavepix VARCHAR(500),
    itauclientid VARCHAR(500),
    itauclientsecret VARCHAR(500),
    itauarqchaveprivada VARCHAR(500),
    itauarqcertificado VARCHAR(500),
    santanderchavepix VARCHAR(500),
    santanderconsumerkey VARCHAR(500),
    santanderconsumersecret VARCHAR(500),
    santanderarqcertificadopfx VARCHAR(500),
    santandersenhacertificadopfx VARCHAR(500),
    sicredichavepix VARCHAR(500),
    sicrediclientid VARCHAR(500),
    sicrediclientsecret VARCHAR(500),
    sicrediarqchaveprivada VARCHAR(500),
    sicrediarqcertificado VARCHAR(500),
    sicredicertificadocsr VARCHAR(500),
    sicoobchavepix VARCHAR(500),
    sicoobclientid VARCHAR(500),
    sicoobarqchaveprivada VARCHAR(500),
    sicoobarqcertificado VARCHAR(500),
    pagsegurochavepix VARCHAR(500),
    pagseguroclientid VARCHAR(500),
    pagseguroclientsecret VARCHAR(500),
    pagseguroarqchaveprivada VARCHAR(500),
    pagseguroarqcertificado VARCHAR(500),
    gerencianetchavepix VARCHAR(500),
    gerencianetclientid VARCHAR(500),
    gerencianetclientsecret VARCHAR(500),
    gerencianetarqpfx VARCHAR(500),
    bradescochavepix VARCHAR(500),
    bradescoclientid VARCHAR(500),
    bradescoclientsecret VARCHAR(500),
    bradescoarqpfx VARCHAR(500),
    bradescosenhapfx VARCHAR(500),
    interchavepix VARCHAR(500),
    interclientid VARCHAR(500),
    interclientsecret VARCHAR(500),
    interchaveprivada VARCHAR(500),
    intercertificado VARCHAR(500),
    pixpdvcnpj VARCHAR(500),
    pixpdvtoken VARCHAR(500),
    pixpdvsecretkey VARCHAR(500),
    ailoschavepix VARCHAR(500),
    ailosclientid VARCHAR(500),
    ailosclientsecret VARCHAR(500),
    ailoschaveprivada VARCHAR(500),
    ailoscertificado VARCHAR(500),
    ailoscertificadoroot VARCHAR(500),
    materaclientid VARCHAR(500),
    materasecretkey VARCHAR(500),
    materaclientsecret VARCHAR(500),
    materaarqcertificado VARCHAR(500),
    materaarqchaveprivada VARCHAR(500),
    materaaccountid VARCHAR(500),
    materachavepix VARCHAR(500),
    materamediatorfee DOUBLE PRECISION,
    cielochavepix VARCHAR(500),
    cieloclientid VARCHAR(500),
    cieloclientsecret VARCHAR(500)
);
