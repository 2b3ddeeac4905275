#include "test_emizelimo.h"

#include "uFrmLiberacao.h"
#include "uFrmListaItensNFCe.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uMirrors.h"

#include <QTimer>

namespace {

const TProdutoTela kProdutos[] = {
    {1, "7896054409988", 5.00, "N", "N"},  // quantity before an "x"
    {2, "0000000000077", 2.00, "S", "N"},  // fractions allowed
    {3, "0000000045678", 19.00, "S", "N"}, // sold by a price-embedded code
    {4, "2456780009504", 3.00, "S", "N"},  // the embedded code read as a plain barcode
    {5, "0789605440998", 4.00, "N", "N"},  // twelve digits padded to thirteen
    {6, "0000000000066", 10.00, "S", "S"}, // weighed on the scale
    {7, "0000000055555", 0.00, "S", "N"},  // no price
    {8, "0000000000088", 2.00, "N", "N"},  // no fractions
};

} // namespace

void EmiZelimoTest::SetUp() {
    DmVarnelTest::SetUp();
    if (HasFatalFailure()) return;

    Exec(U("update or insert into contato (id, nome, ativo, cnpj_cpf, uf_end) values "
           "(1, 'CONSUMIDOR FINAL', 'T', '12345678901234567890', 'SP')"));
    Exec(U(
        "update or insert into zelimo_classificacao (id, descricao, tipo, tipo_movimento, cst, cfop) values "
        "(1, 'VENDA', 1, 0, '000', '5102')"));
    Exec(U("insert into produtos_classificacao (id, descricao, cst_interno, cfop_interno) values "
           "(1, 'TRIBUTADO', '000', '5102')"));
    Exec(U("insert into ncm (codigo, excecao, tabela, descricao, aliq_nacional, aliq_importacao, "
           "aliq_estadual, aliq_municipal) values ('22021000', 0, 0, 'AGUAS', 10, 12, 5, 2)"));
    for (const TProdutoTela &p : kProdutos)
        Produto(p);

    ASSERT_NO_FATAL_FAILURE(ConfigVenda());

    AjustesVenda();
    TFuncoesPAF *paf = Dm->PAFECF.get();
    paf->gOperador = U("MARIA ");
    paf->gFormatoDec = U("0.00");
    paf->gNumDigito = 0;
    paf->gDigito.clear();
    paf->gModeloBal = 0;

    Tela = std::make_unique<TFrmEmiZelimo>();
    Tela->TimerItens->stop(); // the cases tick the queue themselves
    Tela->FormShow();
    Tela->TimerItens->stop();
}

void EmiZelimoTest::TearDown() {
    Tela.reset();
    DmVarnelTest::TearDown();
}

void EmiZelimoTest::Produto(const TProdutoTela &p) {
    Exec(QStringLiteral("insert into produtos (id, descricao, ean13, ativo, edita_desc_zel, bens_consumo, "
                        "prod_componente, produto_pai, preco_venda, preco_compra, estoque, aliquota_icms, "
                        "clasificacao_fiscal, margem_lucro, codigo_ncm, excecao_ncm, tributacao, fracionado, "
                        "le_balanca) values (%1, 'PRODUTO %1', '%2', 'T', 'F', 'N', 'N', 'N', %3, 0.5, 1000, "
                        "18, 1, 30, '22021000', 0, 2, '%4', '%5')")
             .arg(p.Id)
             .arg(QLatin1String(p.EAN13))
             .arg(p.Preco)
             .arg(QLatin1String(p.Fracionado))
             .arg(QLatin1String(p.LeBalanca)));
}

void EmiZelimoTest::SessaoAberta() {
    Exec(QStringLiteral("insert into caixa (id, data_abertura, hora_abertura, valor_abertura, idfunc, fechado, "
                        "idempresa, caixa, idoperador) values (7, '%1', '%1 08:00:00', 0, 1, 'N', 1, '001', 1)")
             .arg(FormatDateTime(U("yyyy-mm-dd"), DataAtual())));
}

void EmiZelimoTest::Digita(const QString &codigo) {
    Tela->EdtProduto->setText(codigo);
    Tela->EdtProdutoExit();
    Tela->TimerItens->stop();
}

bool EmiZelimoTest::Entrada(QString &mensagem) {
    const bool ok = Tela->IncluiItemFila(mensagem);
    Tela->EsvaziaFila();
    return ok;
}

void EmiZelimoTest::Zelimo(int quantidade) {
    Digita(QStringLiteral("%1x7896054409988").arg(quantidade));
    Tela->TimerItensTimer();
    ASSERT_GT(IDZelimo(), 0);
}

int EmiZelimoTest::IDZelimo() const {
    TClientDataSet *z = Dm->CdsZelimos;
    return z->Active() && !z->IsEmpty() ? z->FieldByName(U("ID"))->AsInteger() : 0;
}

QStringList EmiZelimoTest::ItensGravados() {
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SetParamCheck(false);
    q.SQL().Add(QStringLiteral("select idproduto, quantidade from zelimo_itens where idzelimo = %1 order by "
                               "num_item")
                    .arg(IDZelimo()));
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas << QStringLiteral("%1:%2")
                      .arg(q.Fields(0)->AsInteger())
                      .arg(FormatFloat(U("0.000"), q.Fields(1)->AsFloat()));
    return linhas;
}

void EmiZelimoTest::RemoveItem(int numItem) {
    Dialogs.ExpectForm<TFrmLiberacao>([](TFrmLiberacao &f) {
        f.sOk = true;
        return int(mrOk);
    });
    Dialogs.ExpectForm<TFrmListaItensNFCe>([numItem](TFrmListaItensNFCe &f) {
        f.sNumIem = numItem;
        return int(mrOk);
    });
    Tela->ActCancelarItemExecute();
}
