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
