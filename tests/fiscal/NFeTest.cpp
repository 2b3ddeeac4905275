/*
 * Prepares a company, customer and products for the invoice cases and writes finished zelimos
 * straight into the tables. Unlike Venda, which sells through the data module, Zelimo computes the
 * totals itself and stores items, payments and head with Insere, so a case controls every tax
 * value. The row ids come from two counters in the fixture and do not repeat within a case. SetUp
 * adds no pool numbers; a case that needs them calls Pool.
 */
#include "NFeTest.h"

#include "uLibrary.h"

#include <cmath>

void NFeTest::SetUp() {
    FiscalTest::SetUp();
    if (HasFatalFailure()) return;
    // The global points at a member of this fixture, so TearDown has to clear it before the
    // fixture is destroyed.
    DmAcBr = &Acbr;
    // The same day that Zelimo writes in data_zelimo, there at midnight.
    Clock.Set(TestClock::At(2025, 3, 10, 14, 5, 0));
    // Comes before the products, which both name classification 1.
    Classificacao(1, 2, 18);
    Produto(10, "UN", 1, 10);
    Produto(11, "KG", 1, 5);
    // Only product 10 gets a CEST, so cases have one product with the code and one without.
    Exec(QStringLiteral("update produtos set cod_cest = '301900' where id = 10"));
    // Completes the customer row that FiscalTest::SetUp wrote; an update would change nothing if
    // that row were absent.
    Exec(QStringLiteral(
        "update contato set endereco = 'RUA DAS FLORES', num_end = '12', bairro_end = 'CENTRO', "
        "cidade_end = 'SAO PAULO', cep_end = '01310-100', codcidade = '3550308', "
        "telefone = '1133334444' where id = 1"));
    Dm->PAFECF->gMascaraDec = QStringLiteral("0.00");
    Dm->PAFECF->gOperador = QStringLiteral("ANA");
    Empresa(0);
}

// GoogleTest runs this even when SetUp stopped early, which does no harm to plain assignments of
// null. The globals are cleared before the base takes down the rest of the case.
void NFeTest::TearDown() {
    DmAcBr = nullptr;
    gConexaoSequencia = gConexaoSequenciaSVR = nullptr;
    FiscalTest::TearDown();
}

// Builds the statement from the column names and binds the values by those same names: id and uf
// give "(id,uf) values (:id,:uf)". Table and column names go into the text as they are, so they
// must be valid SQL names, and the list must hold at least one column.
void NFeTest::Insere(const QString &tabela, const TColunas &colunas) {
    QStringList nomes, marcas;
    for (const auto &c : colunas) {
        nomes << c.first;
        marcas << QLatin1Char(':') + c.first;
    }
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SQL().Add(QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(tabela, nomes.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))));
    // The parameters are looked up by name, so the SQL text has to be in place before this loop.
    for (const auto &c : colunas)
        q.ParamByName(c.first)->SetValue(c.second);
    q.ExecSQL();
}

// Deletes every company first, so a case can call this again with another crt and still have a
// single row, with the id 1 that Zelimo refers to.
void NFeTest::Empresa(int crt) {
    Exec(QStringLiteral("delete from empresa"));
    Insere(QStringLiteral("empresa"),
           {{QStringLiteral("id"), 1},
            {QStringLiteral("razao_social"), QStringLiteral("MERCADO ZELIMO LTDA")},
            {QStringLiteral("fantasia"), QStringLiteral("MERCADO ZELIMO")},
            {QStringLiteral("cnpj_cpf"), QStringLiteral("12.345.678/0001-95")},
            {QStringLiteral("inscricao_rg"), QStringLiteral("110042490114")},
            {QStringLiteral("insc_munic"), QStringLiteral("12345")},
            {QStringLiteral("cnae"), QStringLiteral("4711-3/02")},
            {QStringLiteral("endereco"), QStringLiteral("AV PAULISTA")},
            {QStringLiteral("numero"), QStringLiteral("1000")},
            {QStringLiteral("bairro"), QStringLiteral("BELA VISTA")},
            {QStringLiteral("cidade"), QStringLiteral("SAO PAULO")},
            {QStringLiteral("uf"), QStringLiteral("SP")},
            {QStringLiteral("cep"), QStringLiteral("01310-100")},
            {QStringLiteral("cod_municipio"), QStringLiteral("3550308")},
            {QStringLiteral("telefone"), QStringLiteral("1130000000")},
            {QStringLiteral("crt"), crt},
            {QStringLiteral("cod_assin"), 0}});
}

// Pool(5, 3) adds 5, 6 and 7, each number standing in all three columns; a count of zero adds
// nothing. Ranges given in separate calls should not overlap, or a codigo would repeat.
void NFeTest::Pool(int primeiro, int quantos) {
    for (int n = primeiro; n < primeiro + quantos; ++n)
        Exec(QStringLiteral("insert into sequencia (codigo, sequencia, sequencia_temp) values (%1, %1, %1)")
                 .arg(n));
}

// Tax bases, rates and amounts are stored just as the case gives them; only the line and order
// totals are computed. The payments are not compared with the total, so a case has to make them
// agree itself.
int NFeTest::Zelimo(const QList<TItem> &itens, const QList<TPagamento> &pagamentos, double desconto,
                    double acrescimo, const QString &numeroDoc, const QString &cnpjcpf) {
    const int id = FProximoZelimo++;
    double valor = 0;
    int numItem = 0;
    for (const TItem &i : itens) {
        // Each line is rounded to cents before it is summed: 2 x 10.00 less 1.00 and 0.50 gives
        // 18.50, and 0.333 x 7.99 = 2.66067 gives 2.66.
        const double total =
            std::round((i.Quantidade * i.Valor - i.Desconto - i.DescontoTotal + i.Acrescimo) * 100) / 100;
        // A cancelled line is still written with its own total and takes an item number, but adds
        // nothing to the order. Any mark other than "N" leaves the line out of the sum.
        if (i.Cancelado == QLatin1String("N")) valor += total;
        Insere(QStringLiteral("zelimo_itens"), {{QStringLiteral("id"), FProximaLinha++},
                                                {QStringLiteral("idzelimo"), id},
                                                {QStringLiteral("idproduto"), i.Produto},
                                                {QStringLiteral("num_item"), ++numItem},
                                                {QStringLiteral("descricao"), i.Descricao},
                                                {QStringLiteral("quantidade"), i.Quantidade},
                                                {QStringLiteral("valor"), i.Valor},
                                                {QStringLiteral("desconto"), i.Desconto},
                                                {QStringLiteral("acrescimo"), i.Acrescimo},
                                                {QStringLiteral("desconto_total"), i.DescontoTotal},
                                                {QStringLiteral("valor_total"), total},
                                                {QStringLiteral("cancelado"), i.Cancelado},
                                                {QStringLiteral("ean13"), i.EAN},
                                                {QStringLiteral("cst"), i.CST},
                                                {QStringLiteral("cfop"), QStringLiteral("5102")},
                                                {QStringLiteral("base_icms"), i.BaseICMS},
                                                {QStringLiteral("aliq_icms"), i.AliqICMS},
                                                {QStringLiteral("valor_icms"), i.ValorICMS},
                                                {QStringLiteral("base_icms_st"), i.BaseST},
                                                {QStringLiteral("aliq_icms_st"), i.AliqST},
                                                {QStringLiteral("valor_icms_st"), i.ValorST},
                                                {QStringLiteral("mva"), i.MVA},
                                                {QStringLiteral("reducao_base"), 0.0},
                                                {QStringLiteral("cst_pis"), i.CSTPis},
                                                {QStringLiteral("base_pis"), i.BasePis},
                                                {QStringLiteral("aliq_pis"), i.AliqPis},
                                                {QStringLiteral("valor_pis"), i.ValorPis},
                                                {QStringLiteral("cst_cofins"), i.CSTCofins},
                                                {QStringLiteral("base_cofins"), i.BaseCofins},
                                                {QStringLiteral("aliq_cofins"), i.AliqCofins},
                                                {QStringLiteral("valor_cofins"), i.ValorCofins}});
    }
    // Sums of doubles can drift in the last binary digits, so the sum is brought back to whole
    // cents.
    valor = std::round(valor * 100) / 100;
    int linha = 0;
    // The payment ids are the zelimo's id times ten plus a position from 0: zelimo 100 uses 1000,
    // 1001 and so on, and zelimo 101 starts at 1010. More than ten payments would run into the
    // next zelimo's ids.
    for (const TPagamento &p : pagamentos)
        Insere(QStringLiteral("zelimo_formapag"), {{QStringLiteral("id"), id * 10 + linha++},
                                                   {QStringLiteral("idzelimo"), id},
                                                   {QStringLiteral("tipo_documento"), p.Tipo},
                                                   {QStringLiteral("valor"), p.Valor},
                                                   {QStringLiteral("troco"), p.Troco},
                                                   {QStringLiteral("vincular"), p.Vincular},
                                                   {QStringLiteral("tipo_tef"), p.TipoTEF},
                                                   {QStringLiteral("nome_rede"), p.Rede},
                                                   {QStringLiteral("nsu_doc"), p.NSU}});
    // Written last because valor is known only after the lines. Lines of 18.50 with a surcharge of
    // 2.00 and a discount of 0.50 give a valor_total of 20.00. A line's DescontoTotal has already
    // lowered valor, so desconto comes off a sum that is net of it. The number is the id padded to
    // six digits, 100 becoming "000100".
    Insere(QStringLiteral("zelimo"),
           {{QStringLiteral("id"), id},
            {QStringLiteral("zelimo_num"), QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0'))},
            {QStringLiteral("idcliente"), 1},
            {QStringLiteral("id_vendedor"), 1},
            {QStringLiteral("id_classificacao"), 1},
            {QStringLiteral("idempresa"), 1},
            {QStringLiteral("confirmada"), QStringLiteral("S")},
            {QStringLiteral("cancelado"), QStringLiteral("N")},
            {QStringLiteral("coo"), 0},
            {QStringLiteral("valor"), valor},
            {QStringLiteral("desconto"), desconto},
            {QStringLiteral("acrescimo"), acrescimo},
            {QStringLiteral("valor_total"), std::round((valor + acrescimo - desconto) * 100) / 100},
            {QStringLiteral("numero_doc"), numeroDoc},
            {QStringLiteral("cnpjcpf"), cnpjcpf},
            {QStringLiteral("inscest"), QStringLiteral("123456789")},
            {QStringLiteral("natop"), QStringLiteral("VENDA DE MERCADORIA")},
            {QStringLiteral("data_zelimo"), QDateTime(QDate(2025, 3, 10), QTime(0, 0))},
            {QStringLiteral("val_carga_fed"), 1.5},
            {QStringLiteral("val_carga_est"), 2.25},
            {QStringLiteral("val_carga_mun"), 0.0},
            {QStringLiteral("valor_ipi"), 0.0}});
    return id;
}
