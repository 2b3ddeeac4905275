-- Integration server (PostgreSQL): the tables the terminal reads and writes, as far as it needs them.
-- Loaded by the tests into a fresh database; a real server already has these tables with more columns.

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
