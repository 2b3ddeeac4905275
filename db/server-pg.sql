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
    valor NUMERIC(15, 4),
    saldo NUMERIC(15, 4),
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
    debito_credito CHAR(1),
    -- Read by the full push: a card whose sales create receivables, paid after dias days.
    parcela INTEGER,
    contas_pagar_receber BOOLEAN DEFAULT FALSE,
    taxa NUMERIC(15, 4),
    dias INTEGER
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
    sincronizado CHAR(1) DEFAULT 'N',
    -- Read by the pushes for the sale items: ICMS situation, PIS/COFINS nature and the product's CFOP.
    cod_cst VARCHAR(3),
    cod_natureza_pis_cofins VARCHAR(10),
    cod_cfop INTEGER
);

-- CFOP codes of the products (read by the pushes).
CREATE TABLE cfop (
    cod_cfop INTEGER PRIMARY KEY,
    cfop VARCHAR(4)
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

-- ---- Sales, cash sessions and accounts pushed by the terminal ------------------------------------------
-- Money columns hold four decimals, as the till's amounts do, so an amount read back compares equal to the
-- one sent. Keys the terminal sends as 0 are given by the server (the key triggers below).

-- The sale generator, answered in the form the terminal sends it: SELECT GEN_ID(gen_venda,1) as ID FROM
-- RDB$DATABASE. Sale items draw their keys from gen_item_venda, however they are inserted; the card
-- receivables the tills write (contas) from gen_contas.
CREATE SEQUENCE gen_venda;
CREATE SEQUENCE gen_item_venda;
CREATE SEQUENCE gen_contas;
CREATE TABLE rdb$database (
    gen_venda REGCLASS NOT NULL DEFAULT 'gen_venda',
    gen_item_venda REGCLASS NOT NULL DEFAULT 'gen_item_venda',
    gen_contas REGCLASS NOT NULL DEFAULT 'gen_contas'
);
INSERT INTO rdb$database DEFAULT VALUES;
CREATE FUNCTION gen_id(seq REGCLASS, step INTEGER) RETURNS BIGINT LANGUAGE sql AS
$$ SELECT CASE WHEN step = 0 THEN pg_sequence_last_value(seq) WHEN step = 1 THEN nextval(seq)
            ELSE setval(seq, nextval(seq) + step - 1) END $$;

-- Cash session of a till (the local session id in cod_fluxo_caixa_estacao).
CREATE TABLE fluxo_caixa (
    cod_fluxo_caixa SERIAL PRIMARY KEY,
    data DATE,
    operador INTEGER,
    caixa INTEGER,
    fechado BOOLEAN DEFAULT FALSE,
    ecf INTEGER,
    cod_fluxo_caixa_estacao INTEGER
);
CREATE INDEX fluxo_caixa_estacao ON fluxo_caixa (cod_fluxo_caixa_estacao, caixa, data);
CREATE FUNCTION fluxo_caixa_chave() RETURNS TRIGGER LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.cod_fluxo_caixa IS NULL OR NEW.cod_fluxo_caixa = 0 THEN
        NEW.cod_fluxo_caixa := nextval('fluxo_caixa_cod_fluxo_caixa_seq');
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER fluxo_caixa_chave BEFORE INSERT ON fluxo_caixa FOR EACH ROW EXECUTE FUNCTION fluxo_caixa_chave();

-- Supplies ('T') and withdrawals ('R') of a session (the local movement id in cod_troco_retirada_estacao).
CREATE TABLE troco_retirada (
    cod_troco_retirada SERIAL PRIMARY KEY,
    cod_fluxo_caixa INTEGER,
    valor NUMERIC(15, 4),
    troco_retirada CHAR(1),
    ecf INTEGER,
    cod_troco_retirada_estacao INTEGER
);
CREATE INDEX troco_retirada_estacao ON troco_retirada (cod_troco_retirada_estacao, ecf);
CREATE FUNCTION troco_retirada_chave() RETURNS TRIGGER LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.cod_troco_retirada IS NULL OR NEW.cod_troco_retirada = 0 THEN
        NEW.cod_troco_retirada := nextval('troco_retirada_cod_troco_retirada_seq');
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER troco_retirada_chave BEFORE INSERT ON troco_retirada
    FOR EACH ROW EXECUTE FUNCTION troco_retirada_chave();

-- Sale (the local zelimo id in cod_venda_estacao, the till in ecf).
CREATE TABLE venda (
    cod_venda INTEGER PRIMARY KEY,
    cod_venda_estacao INTEGER,
    data DATE,
    hora TIMESTAMP,
    coo INTEGER,
    ccf INTEGER,
    desconto NUMERIC(15, 4),
    cod_cliente INTEGER,
    fechado BOOLEAN,
    cod_funcionario INTEGER,
    ecf INTEGER,
    num_serie_ecf VARCHAR(30),
    cod_fluxo_caixa INTEGER,
    taxa_servico NUMERIC(15, 4),
    valor_produtos NUMERIC(15, 4),
    total_venda NUMERIC(15, 4),
    cancelado BOOLEAN,
    troco NUMERIC(15, 4),
    modelo_ecf VARCHAR(20),
    rec_dinheiro NUMERIC(15, 4),
    rec_credito NUMERIC(15, 4),
    rec_debito NUMERIC(15, 4),
    rec_ticket NUMERIC(15, 4),
    rec_cheque NUMERIC(15, 4),
    rec_picpay NUMERIC(15, 4),
    rec_outros NUMERIC(15, 4),
    chave_nfe VARCHAR(200),
    protocolo_nfe VARCHAR(100),
    recibo_nfe VARCHAR(100),
    numero_doc VARCHAR(10),
    valor_carga_trib NUMERIC(15, 4),
    num_lote VARCHAR(20),
    idconsumidor VARCHAR(18),
    nfe_tipoemiss INTEGER,
    base_fcp NUMERIC(15, 4),
    valor_fcp NUMERIC(15, 4),
    saida BOOLEAN DEFAULT FALSE,
    -- An open tab kept by the back office (read by the tab import).
    comanda VARCHAR(20),
    cod_operador_caixa INTEGER
);
CREATE INDEX venda_estacao ON venda (cod_venda_estacao, ecf, data);

-- Sale item. The key trigger is a user trigger: the full push switches the user triggers off around its
-- item writes, so its items take their keys from gen_item_venda itself.
CREATE TABLE item_venda (
    cod_item_venda INTEGER PRIMARY KEY,
    cod_venda INTEGER NOT NULL REFERENCES venda (cod_venda),
    contador INTEGER,
    valor_produto NUMERIC(15, 4),
    quantidade NUMERIC(15, 4),
    aliquota_icms NUMERIC(15, 4),
    valor_icms NUMERIC(15, 4),
    base_calculo_icms NUMERIC(15, 4),
    aliquota_icms_st NUMERIC(15, 4),
    valor_icms_st NUMERIC(15, 4),
    base_icms_st NUMERIC(15, 4),
    desconto NUMERIC(15, 4),
    valor_desconto NUMERIC(15, 4),
    valor_pis NUMERIC(15, 4),
    valor_cofins NUMERIC(15, 4),
    valor_bc_pis NUMERIC(15, 4),
    valor_bc_cofins NUMERIC(15, 4),
    aliquota_pis NUMERIC(15, 4),
    aliquota_cofins NUMERIC(15, 4),
    valor_total_produto NUMERIC(15, 4),
    cod_barra_item VARCHAR(20),
    cancelado BOOLEAN,
    item INTEGER,
    cst_icms VARCHAR(3),
    natureza_pis_cofins VARCHAR(10),
    cfop VARCHAR(4),
    devolucao BOOLEAN,
    codigo_ncm VARCHAR(10),
    usuario_canc VARCHAR(50),
    base_calculo_fcp NUMERIC(15, 4),
    aliquota_fcp NUMERIC(15, 4),
    valor_fcp NUMERIC(15, 4)
);
CREATE INDEX item_venda_venda ON item_venda (cod_venda);
CREATE FUNCTION item_venda_chave() RETURNS TRIGGER LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.cod_item_venda IS NULL OR NEW.cod_item_venda = 0 THEN
        NEW.cod_item_venda := nextval('gen_item_venda');
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER item_venda_chave BEFORE INSERT ON item_venda FOR EACH ROW EXECUTE FUNCTION item_venda_chave();

-- Change given on a ticket payment.
CREATE TABLE contra_vale (
    cod_contra_vale SERIAL PRIMARY KEY,
    cod_venda INTEGER,
    valor NUMERIC(15, 4),
    valor_ticket NUMERIC(15, 4)
);
CREATE INDEX contra_vale_venda ON contra_vale (cod_venda);

-- Sale-send failures.
CREATE TABLE log_sinc_vendas (
    cod_log_sinc_vendas SERIAL PRIMARY KEY,
    ecf INTEGER,
    id_venda INTEGER,
    data_venda DATE,
    mensagem TEXT
);

-- Copies of the tills' payment rows and the receivables their card payments create. A copy is told apart from
-- another till's by the till number in ecf beside the local id in id; a receivable by the same till number
-- in ecf beside the local payment id in cod_formapag_estacao. Rows written before the tills carried their
-- number have both empty and read as before. An existing server takes the columns and keys with:
--   ALTER TABLE zelimo_formapag ADD COLUMN IF NOT EXISTS ecf INTEGER;
--   CREATE UNIQUE INDEX IF NOT EXISTS zelimo_formapag_ecf_id ON zelimo_formapag (ecf, id);
--   ALTER TABLE contas ADD COLUMN IF NOT EXISTS ecf INTEGER;
--   ALTER TABLE contas ADD COLUMN IF NOT EXISTS cod_formapag_estacao INTEGER;
--   CREATE UNIQUE INDEX IF NOT EXISTS contas_ecf_formapag ON contas (ecf, cod_formapag_estacao);
-- The receivables' keys come from gen_contas (no two tills pushing at once take the same one), started above
-- the keys already there, and a receivable of a sale cancelled at the till is marked cancelled:
--   CREATE SEQUENCE IF NOT EXISTS gen_contas;
--   SELECT setval('gen_contas', COALESCE((SELECT max(cod_conta) FROM contas), 0) + 1, false);
--   ALTER TABLE rdb$database ADD COLUMN IF NOT EXISTS gen_contas REGCLASS NOT NULL DEFAULT 'gen_contas';
--   ALTER TABLE contas ADD COLUMN IF NOT EXISTS cancelado BOOLEAN DEFAULT FALSE;
CREATE TABLE zelimo_formapag (
    id INTEGER NOT NULL,
    ecf INTEGER,
    idzelimo INTEGER,
    valor NUMERIC(15, 4),
    troco NUMERIC(15, 4),
    tipo_documento INTEGER,
    descricao VARCHAR(20),
    confirmado CHAR(1),
    md5registro VARCHAR(32),
    desconto NUMERIC(15, 4),
    coo INTEGER,
    ccf INTEGER,
    gnf INTEGER,
    numserieecf VARCHAR(30),
    vincular CHAR(1),
    tipo_tef VARCHAR(10),
    nome_rede VARCHAR(20),
    nsu_doc VARCHAR(10),
    sequencial INTEGER
);
CREATE INDEX zelimo_formapag_id ON zelimo_formapag (id);
CREATE INDEX zelimo_formapag_zelimo ON zelimo_formapag (idzelimo);
CREATE UNIQUE INDEX zelimo_formapag_ecf_id ON zelimo_formapag (ecf, id);

CREATE TABLE contas (
    cod_conta INTEGER PRIMARY KEY,
    pagar_receber CHAR(1),
    data_vencimento DATE,
    data_inclusao DATE,
    data_emissao DATE,
    num_parcela VARCHAR(10),
    observacao TEXT,
    valor_total NUMERIC(15, 4),
    valor_parcela NUMERIC(15, 4),
    qtde_parcelas INTEGER,
    baixado BOOLEAN,
    documento VARCHAR(20),
    cod_cartao INTEGER,
    tipo CHAR(1),
    serie VARCHAR(10),
    subserie INTEGER,
    ecf INTEGER,
    cod_formapag_estacao INTEGER,
    cancelado BOOLEAN DEFAULT FALSE
);
CREATE UNIQUE INDEX contas_ecf_formapag ON contas (ecf, cod_formapag_estacao);

-- Pre-sale documents (DAV) closed at the back office: a till copies each into a local zelimo once and marks
-- it printed; dav_item.contador is the product's id, dav_fp holds the payments already agreed.
CREATE TABLE dav (
    cod_dav INTEGER PRIMARY KEY,
    data DATE,
    cod_cliente INTEGER,
    cliente VARCHAR(100),
    valor NUMERIC(15, 4),
    desconto NUMERIC(15, 4),
    valor_total NUMERIC(15, 4),
    fechado BOOLEAN DEFAULT FALSE,
    impresso BOOLEAN DEFAULT FALSE,
    endereco VARCHAR(100),
    numero VARCHAR(10),
    complemento VARCHAR(50),
    bairro VARCHAR(50),
    cidade VARCHAR(50),
    uf VARCHAR(2),
    cep VARCHAR(10),
    referencia VARCHAR(100),
    cod_funcionario INTEGER
);

CREATE TABLE dav_item (
    cod_dav_item SERIAL PRIMARY KEY,
    cod_dav INTEGER NOT NULL REFERENCES dav (cod_dav),
    contador INTEGER,
    quantidade NUMERIC(15, 4),
    valor NUMERIC(15, 4),
    desconto NUMERIC(15, 4),
    valor_total NUMERIC(15, 4)
);

CREATE TABLE dav_fp (
    cod_dav_fp SERIAL PRIMARY KEY,
    cod_dav INTEGER NOT NULL REFERENCES dav (cod_dav),
    valor NUMERIC(15, 4),
    troco NUMERIC(15, 4),
    tipo_documento INTEGER,
    descricao VARCHAR(50)
);


-- Zelimos issued in contingency, copied with their items (the payments go to zelimo_formapag), until the
-- back office has the invoice authorised; the key is the till's id with the till, sequencial the server's.
-- An item copy is told apart from another till's by the till number in ecf beside the local id in id, as the
-- payment copies are; copies written before the items carried it have ecf empty. An existing server takes the
-- column and key with:
--   ALTER TABLE zelimo_itens ADD COLUMN IF NOT EXISTS ecf INTEGER;
--   CREATE UNIQUE INDEX IF NOT EXISTS zelimo_itens_ecf_id ON zelimo_itens (ecf, id);
CREATE TABLE zelimo (
    sequencial SERIAL PRIMARY KEY,
    id INTEGER NOT NULL,
    zelimo_num VARCHAR(10),
    idcliente INTEGER,
    id_vendedor INTEGER,
    data_zelimo DATE,
    hora_zelimo TIME,
    data_entrega DATE,
    hora_entrega TIME,
    id_classificacao INTEGER,
    confirmada CHAR(1),
    entregue CHAR(1),
    valor NUMERIC(15, 4),
    desconto NUMERIC(15, 4),
    acrescimo NUMERIC(15, 4),
    outras_despesas NUMERIC(15, 4),
    valor_total NUMERIC(15, 4),
    cancelado CHAR(1),
    id_formapag INTEGER,
    cid_end_entrega VARCHAR(20),
    uf_end_entrega CHAR(2),
    cep_end_entrega VARCHAR(10),
    cliente VARCHAR(50),
    tipodoc INTEGER,
    tipo_zelimo INTEGER,
    valor_real NUMERIC(15, 4),
    margem_venda DOUBLE PRECISION,
    valor_comissao NUMERIC(15, 4),
    total_geral NUMERIC(15, 4),
    coo INTEGER,
    ccf INTEGER,
    gnf INTEGER,
    dav VARCHAR(1),
    cnpjcpf VARCHAR(18),
    inscest VARCHAR(18),
    valor_troco NUMERIC(15, 4),
    caixa VARCHAR(3) NOT NULL,
    idempresa INTEGER,
    dav_impresso INTEGER,
    cst VARCHAR(3),
    cfop VARCHAR(4),
    base_icms NUMERIC(15, 4),
    valor_icms NUMERIC(15, 4),
    aliq_icms_st DOUBLE PRECISION,
    base_icms_st NUMERIC(15, 4),
    valor_icms_st NUMERIC(15, 4),
    valor_pis NUMERIC(15, 4),
    valor_cofins NUMERIC(15, 4),
    valor_ipi NUMERIC(15, 4),
    md5registro VARCHAR(32),
    numpv VARCHAR(10),
    cer INTEGER,
    id_mesa INTEGER,
    chave_nfe VARCHAR(100),
    status_nfe CHAR(3),
    protocolo_nfe VARCHAR(100),
    recibo_nfe VARCHAR(100),
    devolucao CHAR(1),
    numero_doc VARCHAR(10),
    sincronizado CHAR(1),
    idusuariocanc INTEGER,
    modelo_ecf VARCHAR(20),
    valor_carga_trib NUMERIC(15, 4),
    numdav VARCHAR(10),
    tipo_frete INTEGER,
    valor_frete NUMERIC(15, 4),
    valor_seguro NUMERIC(15, 4),
    valor_outros NUMERIC(15, 4),
    base_iss NUMERIC(15, 4),
    valor_iss NUMERIC(15, 4),
    base_pis NUMERIC(15, 4),
    base_cofins NUMERIC(15, 4),
    base_ipi NUMERIC(15, 4),
    idplanocontas INTEGER,
    idcentrocusto INTEGER,
    nfe_tipoemiss INTEGER,
    nautoriza_vidalink VARCHAR(20),
    num_lote VARCHAR(20),
    natop VARCHAR(250),
    val_carga_fed NUMERIC(15, 4),
    val_carga_est NUMERIC(15, 4),
    val_carga_mun NUMERIC(15, 4),
    digestvalue VARCHAR(40),
    ver_aplicacao VARCHAR(15),
    ret_sefaz VARCHAR(512),
    desconto_prod NUMERIC(15, 4),
    nome_arqxml VARCHAR(80)
);
CREATE INDEX zelimo_caixa ON zelimo (id, caixa);

CREATE TABLE zelimo_itens (
    id INTEGER NOT NULL,
    ecf INTEGER,
    idzelimo INTEGER,
    idproduto INTEGER,
    descricao VARCHAR(50),
    quantidade DOUBLE PRECISION,
    valor NUMERIC(15, 4),
    desconto NUMERIC(15, 4),
    acrescimo NUMERIC(15, 4),
    valor_total NUMERIC(15, 4),
    margem DOUBLE PRECISION,
    valor_real NUMERIC(15, 4),
    tipoprod INTEGER,
    cancelado CHAR(1),
    num_item INTEGER,
    ean13 VARCHAR(14),
    cst VARCHAR(3),
    cfop VARCHAR(4),
    aliq_icms DOUBLE PRECISION,
    base_icms NUMERIC(15, 4),
    valor_icms NUMERIC(15, 4),
    reducao_base DOUBLE PRECISION,
    aliq_icms_st DOUBLE PRECISION,
    base_icms_st NUMERIC(15, 4),
    valor_icms_st NUMERIC(15, 4),
    valor_pis NUMERIC(15, 4),
    valor_cofins NUMERIC(15, 4),
    valor_ipi NUMERIC(15, 4),
    md5registro VARCHAR(32),
    id_bico INTEGER,
    id_tanque INTEGER,
    id_bomba INTEGER,
    ei DOUBLE PRECISION,
    ef DOUBLE PRECISION,
    mva DOUBLE PRECISION,
    id_vendedor INTEGER,
    coo INTEGER,
    ccf INTEGER,
    gnf INTEGER,
    numserieecf VARCHAR(30),
    sincronizado CHAR(1),
    desconto_total NUMERIC(15, 4),
    cst_pis CHAR(2),
    base_pis NUMERIC(15, 4),
    aliq_pis DOUBLE PRECISION,
    cst_cofins CHAR(2),
    base_cofins NUMERIC(15, 4),
    aliq_cofins DOUBLE PRECISION,
    sequencial INTEGER
);
CREATE INDEX zelimo_itens_id ON zelimo_itens (id);
CREATE INDEX zelimo_itens_zelimo ON zelimo_itens (idzelimo);
CREATE UNIQUE INDEX zelimo_itens_ecf_id ON zelimo_itens (ecf, id);

-- Invoice XML documents of the tills.
CREATE TABLE nfce_xml (
    chave_nfe VARCHAR(50) PRIMARY KEY,
    data_gravacao DATE,
    usuario VARCHAR(20),
    arquivo_xml TEXT
);
