// Zelimos on a real till database: opening with its number and defaults, items priced and taxed through the
// before-post, the limits, wholesale prices, refused lines, the default note, payments, totals and digests.
#include "DmVarnelTest.h"

#include "FiscalPrinter.h"
#include "MD5.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uMirrors.h"

#include <limits>

namespace {

// The literals here hold accented Portuguese in UTF-8, and the expected messages are compared
// letter by letter, so they are decoded explicitly instead of relying on a default conversion.
QString S(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// One product of the cases.
struct TProdutoCaso {
    // The field order is part of the contract: the pricing cases fill this struct by position, as
    // in {13, 5, 1} for Id, PrecoVenda and PrecoCompra. The Id should have two digits, because
    // Produto appends it to eleven fixed digits to make a 13-digit ean13.
    int Id = 10;
    // The defaults keep the other rules out of the way: the purchase price lies below the sale
    // price, a box quantity of 0 switches wholesale off, and the stock is far above the usual
    // quantities. A case overrides just what it is about.
    double PrecoVenda = 10, PrecoCompra = 1, PrecoAtacado = 0, QuantCaixa = 0, Estoque = 1000;
    double ReducaoBase = 0, MVA = 0, AliqICMS = 18;
    const char *CstPis = "", *CstCofins = "";
    double AliqPis = 0, AliqCofins = 0;
    // Points at one of the produtos_classificacao rows made in SetUp: 1 is taxed, 2 is the
    // substitution row and 3 has an empty CFOP. Another number, such as 99, gives a product whose
    // classification can't be found.
    int Classificacao = 1;
};

// A fiscal printer that answers: its state, counters, identification and clock are the case's, and it
// records what it was asked to do.
class ECFDeTeste : public NullFiscalPrinter {
public:
    // VendeItem fills this by position, so the fields must stay in the order of that brace list.
    // Two neighbouring strings swapped here would still compile and would mix up the recorded
    // values.
    struct TVenda {
        QString Codigo, Descricao, Aliquota;
        double Qtd = 0, Valor = 0, Desconto = 0;
        QString Unidade, TipoDescAcre, DescontoAcrescimo;
        int Departamento = 0;
    };
    // Set by the cases and also moved by the commands: a receipt opened leads to estVenda, a
    // report closed leads to estLivre. A case that opens twice must therefore put the state back
    // itself.
    TACBrECFEstado EstadoAtual = TACBrECFEstado::estLivre;
    bool Recusa = false; // its commands fail
    int CuponsAbertos = 0, RelatoriosFechados = 0;
    QList<TVenda> Vendas;
    TDateTime Relogio = 0;

    TACBrECFEstado Estado() override { return EstadoAtual; }
    void AbreCupom() override {
        // The refusal comes before the counter and the state change, so CuponsAbertos counts
        // receipts really opened and a refused command leaves the state as it was.
        if (Recusa) throw EACBrECFErro();
        ++CuponsAbertos;
        EstadoAtual = TACBrECFEstado::estVenda;
    }
    void FechaRelatorio() override {
        // As in AbreCupom, a refused close is not counted and the printer stays in estRelatorio.
        if (Recusa) throw EACBrECFErro();
        ++RelatoriosFechados;
        EstadoAtual = TACBrECFEstado::estLivre;
    }
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquota, double qtd,
                   double valorUnitario, double valorDesconto, const QString &unidade,
                   const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override {
        // A refused item throws before it is recorded, so Vendas holds accepted items alone.
        if (Recusa) throw EACBrECFErro();
        Vendas.append({codigo, descricao, aliquota, qtd, valorUnitario, valorDesconto, unidade,
                       tipoDescontoAcrescimo, descontoAcrescimo, codDepartamento});
    }
    TDateTime DataHora() override { return Relogio; }
    QString NumSerie() override { return QStringLiteral("BE0123"); }
    // The counters are texts with leading zeros, as in "000457", while the tests look for the
    // number 457 in the tables. Changing a value here means changing the expected rows of the
    // receipt-opening test too.
    QString NumCupom() override { return QStringLiteral("000457"); }
    QString NumCDC() override { return QStringLiteral("3"); }
    QString NumGNF() override { return QStringLiteral("12"); }
    QString NumGRG() override { return QStringLiteral("4"); }
    QString NumCCF() override { return QStringLiteral("000321"); }
    QString NumCRZ() override { return QStringLiteral("7"); }
    QString NumCRO() override { return QStringLiteral("1"); }
    // The zelimo is expected to carry model and submodel joined by a hyphen: "ecfBematech-MP4000".
    QString ModeloStr() override { return QStringLiteral("ecfBematech"); }
    QString SubModeloECF() override { return QStringLiteral("MP4000"); }
};

} // namespace

class ZelimoPedidoTest : public DmVarnelTest {
protected:
    void SetUp() override {
        DmVarnelTest::SetUp();
        // A fatal assertion inside the base SetUp only returns from that function, so without this
        // test the inserts below would run on a database that was not prepared.
        if (HasFatalFailure()) return;
        // The document number has 20 digits on purpose: the opening test expects the zelimo to
        // keep its first 18, while the service-order copy is expected to keep all 20. The "update
        // or insert" form works whether or not contact 1 is already there.
        Exec(S("update or insert into contato (id, nome, ativo, cnpj_cpf, uf_end) values "
               "(1, 'CONSUMIDOR FINAL', 'T', '12345678901234567890', 'SP')"));
        Exec(S("update or insert into zelimo_classificacao (id, descricao, tipo, tipo_movimento, cst, cfop) "
               "values (1, 'VENDA', 1, 0, '000', '5102')"));
        Exec(S("insert into produtos_classificacao (id, descricao, cst_interno, cfop_interno) values "
               "(1, 'TRIBUTADO', '000', '5102')"));
        Exec(S("insert into produtos_classificacao (id, descricao, cst_interno, cfop_interno) values "
               "(2, 'SUBSTITUICAO', '060', '5405')"));
        Exec(S("insert into produtos_classificacao (id, descricao, cst_interno, cfop_interno) values "
               "(3, 'SEM CFOP', '000', '')"));
        ConfigVenda();
        AjustesVenda();
    }

    // Inserts the product by text substitution. The marker %1 appears three times, so the Id also
    // forms the description and the ean13. Doubles go through arg() without a precision, which
    // writes six significant digits: 12345.67 would be stored as 12345.7, so larger exact prices
    // need their own update statement.
    void Produto(const TProdutoCaso &p) {
        Exec(QStringLiteral(
                 "insert into produtos (id, descricao, ean13, ativo, edita_desc_zel, bens_consumo, "
                 "prod_componente, produto_pai, preco_venda, preco_compra, preco_atacado, quant_caixa, "
                 "estoque, reducao_base, mva, aliquota_icms, cst_pis, cst_cofins, aliquota_pis, "
                 "aliquota_cofins, clasificacao_fiscal, margem_lucro, codigo_ncm, tributacao) values "
                 "(%1, 'PRODUTO %1', '78900000000%1', 'T', 'F', 'N', 'N', 'N', %2, %3, %4, %5, %6, %7, %8, "
                 "%9, '%10', '%11', %12, %13, %14, 30, '22021000', 2)")
                 .arg(p.Id)
                 .arg(p.PrecoVenda)
                 .arg(p.PrecoCompra)
                 .arg(p.PrecoAtacado)
                 .arg(p.QuantCaixa)
                 .arg(p.Estoque)
                 .arg(p.ReducaoBase)
                 .arg(p.MVA)
                 .arg(p.AliqICMS)
                 .arg(QLatin1String(p.CstPis))
                 .arg(QLatin1String(p.CstCofins))
                 .arg(p.AliqPis)
                 .arg(p.AliqCofins)
                 .arg(p.Classificacao));
    }

    // Opens a zelimo and returns its id, or the id of the one in progress if the opening goes on
    // with it. The check is an EXPECT because gtest's fatal ASSERT can't be used in a function
    // that returns a value; after a failure the returned id means nothing and the dialogs shown
    // are printed with it.
    int Abre() {
        QString mensagem;
        EXPECT_TRUE(Dm->IncluirCupomExecute(mensagem, false, false))
            << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
        return Dm->CdsZelimos->FieldByName(S("ID"))->AsInteger();
    }

    bool Insere(int produto, double quant, double acres = 0, double desc = 0, double preco = 0) {
        // InsereItemCupom takes no product, it works on the product loaded last, so this load must
        // come first. It also reads the product row anew, which lets a test change the product by
        // SQL between two entries.
        Dm->Dados_Produto(produto);
        // The surcharge comes before the discount in the argument order. A price of 0 means that
        // none was typed, and the product's own price is used.
        return Dm->InsereItemCupom(quant, acres, desc, preco);
    }

    // Reads the saved row from the database, not the dataset in memory. The column text is pasted
    // into the query as it is, so an expression such as "coalesce(base_pis, 0)" works too.
    QVariant Item(int idZelimo, int numItem, const char *coluna) {
        return Scalar(QStringLiteral("select %1 from zelimo_itens where idzelimo = %2 and num_item = %3")
                          .arg(QLatin1String(coluna))
                          .arg(idZelimo)
                          .arg(numItem));
    }

    // Every update of an item row is noted in ESCRITAS_ITENS with the row's id.
    void ContaEscritas() {
        Exec(S("create table escritas_itens (idzelimoitem integer)"));
        // The trigger fires on updates and not on inserts, so a new line does not note itself and
        // the notes show just the earlier lines that were rewritten. The notes belong to the same
        // transaction as the update: if that is rolled back, they vanish with it.
        Exec(S("create trigger zelimo_itens_conta for zelimo_itens after update as begin "
               "insert into escritas_itens values (new.id); end"));
    }

    int Contagem(const QString &tabela) {
        // The text is pasted after "from", so callers may add a join or a where clause to the
        // table name.
        return Scalar(QStringLiteral("select count(*) from ") + tabela).toInt();
    }
};

TEST_F(ZelimoPedidoTest, OpeningGivesTheSequentialNumberTheDefaultsAndTheLogLine) {
    Clock.Set(TestClock::At(2025, 1, 15, 10, 30, 0));
    const int id = Abre();
    ASSERT_GT(id, 0);
    const QString numero =
        Scalar(QStringLiteral("select zelimo_num from zelimo where id = %1").arg(id)).toString();
    // With sequential numbering the number is the row's own id padded to ten digits, so id 7 gives
    // 0000000007.
    EXPECT_EQ(numero, StrZero(QString::number(id), 10));
    const struct {
        const char *Coluna;
        QVariant Esperado;
    } colunas[] = {
        {"caixa", S("001")},
        {"confirmada", S("N")},
        {"cancelado", S("N")},
        {"dav", S("N")},
        {"origem", S("ZELIMO")},
        {"status_conting_srv", S("F")},
        {"modelo_ecf", S("-")},
        {"idcliente", 1},
        {"id_classificacao", 1},
        {"cliente", S("CONSUMIDOR FINAL")},
        {"uf_end_entrega", S("SP")},
        {"cst", S("000")},
        {"cfop", S("5102")},
        {"natop", S("VENDA DE MERCADORIA")},
        {"cnpjcpf", S("123456789012345678")},
    };
    // Both sides are compared as text, which lets one table hold strings and integers: the id 1
    // matches the column value through "1".
    for (const auto &c : colunas)
        EXPECT_EQ(
            Scalar(QStringLiteral("select %1 from zelimo where id = %2").arg(QLatin1String(c.Coluna)).arg(id))
                .toString(),
            c.Esperado.toString())
            << c.Coluna;
    EXPECT_EQ(Dm->sNumItem, 0);
    // The digest is worked out again over the dataset's current fields, so a field changed after
    // the stamping would show up here as a mismatch.
    EXPECT_EQ(Dm->CdsZelimos->FieldByName(S("MD5REGISTRO"))->AsString(), DigestoEsperado(Dm->CdsZelimos));
    EXPECT_EQ(Scalar(QStringLiteral("select registro_log from log_operacao where id_zelimo = %1").arg(id))
                  .toString(),
              S("Inclusão de novo registro numero: ") + numero);

    // An ordinary zelimo in progress goes on.
    EXPECT_EQ(Abre(), id);
    EXPECT_EQ(Contagem(S("zelimo")), 1);
}

TEST_F(ZelimoPedidoTest, TypedNumbers) {
    gNumZelSeq = S("N");
    // The stored number is already padded, so the typed "45" collides with it only after it has
    // been padded to 000045.
    Exec(S("insert into zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, idempresa, "
           "status_conting_srv) values (900, '000045', 1, 1, 1, 1, 'F')"));
    // A number already used asks again; the next one is padded to six digits.
    Dialogs.ExpectInput(S("Número do Zelimo"), S("45"));
    Dialogs.ExpectBox(S("Zelimo já cadastrado no aplicativo. verifique!!!"));
    Dialogs.ExpectInput(S("Número do Zelimo"), S("46"));
    const int id = Abre();
    EXPECT_EQ(Scalar(QStringLiteral("select zelimo_num from zelimo where id = %1").arg(id)).toString(),
              S("000046"));
    Dialogs.VerifyAllShown();

    // Cancelling leaves the zelimo without a number.
    Dm->CdsZelimos->Close();
    Dialogs.ExpectInputCancel(S("Número do Zelimo"));
    Dialogs.ExpectBox(S("Será necessário informar o número do zelimo para inserir dados!!!"));
    // The opening still succeeds here: the row is saved with a null number after the warning, and
    // Abre itself checks that the call answered true.
    const int semNumero = Abre();
    EXPECT_TRUE(
        Scalar(QStringLiteral("select zelimo_num from zelimo where id = %1").arg(semNumero)).isNull());
}

TEST_F(ZelimoPedidoTest, AClosedMonthRefusesTheNewZelimo) {
    Clock.Set(TestClock::At(2025, 1, 15, 10, 30, 0));
    // Month and year are stored as texts, with the month in two digits. The clock at 15 January
    // falls in this closed month, so the opening is refused before a row is written; 3 February
    // does not, and the same call then goes through.
    Exec(
        S("insert into fechamento_est (id, mes, ano, id_produto, idempresa) values (1, '01', '2025', 1, 1)"));
    Dialogs.ExpectBox(S("Não é permitido movimentação de zelimos para o mes fechado!!!"));
    QString mensagem;
    EXPECT_FALSE(Dm->IncluirCupomExecute(mensagem, false, false));
    EXPECT_EQ(Contagem(S("zelimo")), 0);
    // Another month opens.
    Clock.Set(TestClock::At(2025, 2, 3, 9, 0, 0));
    EXPECT_GT(Abre(), 0);
}

TEST_F(ZelimoPedidoTest, ARefusedSaveAnswersFalseAndNoItemHangsOnIt) {
    // With -1 configured as the customer, the new zelimo fails the required-customer check when it
    // is saved.
    ConfigVenda(-1);
    Produto({});
    Dialogs.ExpectBox(S("É necessário informar o cliente!!!"));
    Dialogs.ExpectAnyBox(); // the save's own report of the refused post
    QString mensagem;
    EXPECT_FALSE(Dm->IncluirCupomExecute(mensagem, false, false));
    // The refused zelimo has no saved row, so an item entered after it must be refused as well, or
    // it would become a line without a parent.
    EXPECT_FALSE(Insere(10, 1));
    EXPECT_EQ(Contagem(S("zelimo")), 0);
    EXPECT_EQ(Contagem(S("zelimo_itens")), 0);
    // The prefix stops before the accented letter of "Inclusão", which keeps the search within
    // plain ASCII. No log line may remain for an opening that failed.
    EXPECT_EQ(Contagem(S("log_operacao where registro_log starting with 'Inclus'")), 0);
}

TEST_F(ZelimoPedidoTest, ItemsArePricedAndTaxedByTheirProduct) {
    // The second column of numbers is what must be stored. First case: 3 x 1,99 - 0,10 = 5,87 and
    // 18% of it is 1,0566, stored as 1,06. With a reduction of 33,33% the base is 3,91, the tax
    // 0,70 and the PIS at 1,65% is 0,06. In the substitution case 100 plus an MVA of 40% gives the
    // base 140 and the tax 25,20, with no ordinary ICMS. A typed 7,123 becomes 7,12, so 2 x 7,12 +
    // 1,50 = 15,74.
    struct {
        const char *Nome;
        TProdutoCaso Produto;
        double Quant, Acres, Desc, Preco;
        double Valor, Total, BaseICMS, ValorICMS, BaseST, ValorST, BasePis, ValorPis;
        const char *Cst;
    } const casos[] = {
        {"3 x 1,99 - 0,10", {10, 1.99, 1}, 3, 0, 0.10, 0, 1.99, 5.87, 5.87, 1.06, 0, 0, 0, 0, "000"},
        {"base reduzida",
         {11, 1.99, 1, 0, 0, 1000, 33.33, 0, 18, "1", "01", 1.65, 7.6},
         3,
         0,
         0.10,
         0, //
         1.99,
         5.87,
         3.91,
         0.70,
         0,
         0,
         3.91,
         0.06,
         "000"},
        {"substituicao",
         {12, 100, 1, 0, 0, 1000, 0, 40, 18, "", "", 0, 0, 2},
         1,
         0,
         0,
         0, //
         100,
         100,
         0,
         0,
         140,
         25.20,
         0,
         0,
         "060"},
        {"preco digitado com acrescimo",
         {13, 5, 1},
         2,
         1.5,
         0,
         7.123,
         7.12,
         15.74,
         15.74,
         2.83,
         0,
         0,
         0,
         0,
         "000"},
    };
    // All the cases go into one zelimo, so the line numbers follow the case order and the totals
    // after the loop cover the four lines together.
    const int id = Abre();
    int num = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        Produto(c.Produto);
        ASSERT_TRUE(Insere(c.Produto.Id, c.Quant, c.Acres, c.Desc, c.Preco))
            << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
        ++num;
        EXPECT_DOUBLE_EQ(Item(id, num, "valor").toDouble(), c.Valor);
        EXPECT_DOUBLE_EQ(Item(id, num, "valor_total").toDouble(), c.Total);
        EXPECT_DOUBLE_EQ(Item(id, num, "base_icms").toDouble(), c.BaseICMS);
        EXPECT_DOUBLE_EQ(Item(id, num, "valor_icms").toDouble(), c.ValorICMS);
        EXPECT_NEAR(Item(id, num, "base_icms_st").toDouble(), c.BaseST, 1e-9);
        EXPECT_DOUBLE_EQ(Item(id, num, "valor_icms_st").toDouble(), c.ValorST);
        // A line without PIS may hold null here, which coalesce turns into the expected 0.
        EXPECT_DOUBLE_EQ(Item(id, num, "coalesce(base_pis, 0)").toDouble(), c.BasePis);
        EXPECT_DOUBLE_EQ(Item(id, num, "coalesce(valor_pis, 0)").toDouble(), c.ValorPis);
        EXPECT_TRUE(Item(id, num, "base_cofins").isNull()); // "01" carries no COFINS
        EXPECT_EQ(Item(id, num, "cst").toString(), QLatin1String(c.Cst));
        // The newest line is the last row, stamped over its declared fields.
        TClientDataSet *itens = Dm->CdsZelimoItens;
        itens->Last();
        EXPECT_EQ(itens->FieldByName(S("NUM_ITEM"))->AsInteger(), num);
        EXPECT_EQ(itens->FieldByName(S("MD5REGISTRO"))->AsString(), DigestoEsperado(itens));
    }
    EXPECT_EQ(Dm->sNumItem, num);
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalCupom(id), 5.87 + 5.87 + 100 + 15.74);
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalDescItensCupom(id), 0.20);
    // The substitution line adds nothing to this sum because its ordinary ICMS base is 0, although
    // its 100 is part of the total above.
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalBaseICMS(id), 5.87 + 3.91 + 15.74);
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalValICMS(id), 1.06 + 0.70 + 2.83);
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalValPIS(id), 0.06);
}

TEST_F(ZelimoPedidoTest, DiscountAndAdditionLimits) {
    // The default price is 10 and the quantity below is 2, so the limits are measured against 20:
    // a discount must stay under it, while a surcharge may reach it exactly.
    Produto({});
    const int id = Abre();
    const struct {
        double Acres, Desc;
        const char *Recusa;
    } casos[] = {
        {0, 20, "O desconto deve ser menor que o preço total!"},
        {0, 19.99, nullptr},
        {20, 0, nullptr},
        {20.01, 0, "O acrescimo não pode exceder à 100% do total!"},
    };
    // Counts the accepted lines, so each refusal is also checked to have left the table as it was.
    int linhas = 0;
    for (const auto &c : casos) {
        if (c.Recusa) Dialogs.ExpectBox(S(c.Recusa)).WithIcon(mtCustom);
        EXPECT_EQ(Insere(10, 2, c.Acres, c.Desc), c.Recusa == nullptr) << c.Acres << " " << c.Desc;
        if (!c.Recusa) ++linhas;
        EXPECT_EQ(Contagem(QStringLiteral("zelimo_itens where idzelimo = %1").arg(id)), linhas);
    }
    // The two accepted lines are 20 - 19,99 = 0,01 and 20 + 20 = 40.
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalCupom(id), 0.01 + 40);
}

// Amounts beyond what the lines, the zelimo's totals and the money type hold are refused with the field's
// own message before anything is written, on every road into the item entry.
TEST_F(ZelimoPedidoTest, AmountsBeyondWhatTheTillHoldsAreRefusedWithTheirFieldsMessage) {
    TProdutoCaso p;
    // Covers the largest quantity among the cases, 99.999,999, which the default stock of 1000
    // would not.
    p.Estoque = 200000;
    Produto(p);
    const int id = Abre();
    const QString quantidade =
        S("Quantidade inválida. A quantidade deve ser maior que zero e até 99.999,999!");
    const QString preco = S("Preço inválido. O preço deve ser maior que zero e até 99.999.999,99!");
    const QString desconto = S("Desconto inválido. O desconto deve ser de zero até 99.999.999,99!");
    const QString acrescimo = S("Acréscimo inválido. O acréscimo deve ser de zero até 99.999.999,99!");
    const QString total = S("Total do item inválido. A quantidade vezes o preço deve ser até 99.999.999,99!");
    const QString comAcrescimo =
        S("Total do item inválido. O total com o acréscimo deve ser até 99.999.999,99!");
    const double inf = std::numeric_limits<double>::infinity();
    // A NaN compares false with any bound, so a check written as "below the minimum or above the
    // maximum" would let it through. Its row in the table guards against that.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rows run from single fields to combined amounts. 99999.999 x 99999999.99 has both
    // factors in range but not the product; 2 x 50000000 passes the limit by one cent; 3 x
    // 33333333.33 is exactly the limit, so 0.03 more is refused. An empty text marks a case that
    // must be booked. Where several values are wrong, the message shows which check comes first: a
    // negative quantity is reported before the discount.
    const struct {
        double Quant, Acres, Desc, Preco;
        QString Recusa;
    } casos[] = {
        {-1, 0, 0, 0, quantidade},     // not the discount's message
        {-1, 0, 5, 0, quantidade},     //
        {0, 0, 0, 0, quantidade},      //
        {100000, 0, 0, 0, quantidade}, //
        {nan, 0, 0, 0, quantidade},    //
        {1, 0, 0, 1e12, preco},        // booked before
        {1, 0, 0, 922337203685477.0, preco},
        {1, 0, 0, 1e300, preco},     // refused without a word before
        {1, 0, 0, inf, preco},       //
        {1, 0, 0, 100000000, preco}, //
        {1, 0, -1, 0, desconto},     //
        {1, 0, 1e300, 0, desconto},  //
        {1, -1, 0, 0, acrescimo},    //
        {1, 1e20, 0, 0, acrescimo},  //
        {99999.999, 0, 0, 99999999.99, total},
        {2, 0, 0, 50000000, total},        //
        {1, 0, 0, 99999999.99, QString()}, // the largest price
        {99999.999, 0, 0, 1, QString()},   // the largest quantity
        // The line's total after its surcharge (199.999.999,98 was booked).
        {1, 99999999.99, 0, 99999999.99, comAcrescimo},
        {1, 0.01, 0, 99999999.99, comAcrescimo},
        {3, 0.03, 0, 33333333.33, comAcrescimo},
        {1, 0.01, 0, 99999999.98, QString()}, // 99.999.999,99
        {1, 10, 20, 99999999.99, QString()},  // the discount keeps it within
    };
    int linhas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << c.Quant << " " << c.Acres << " " << c.Desc << " " << c.Preco);
        if (!c.Recusa.isEmpty()) Dialogs.ExpectBox(c.Recusa).WithIcon(mtCustom);
        EXPECT_EQ(Insere(10, c.Quant, c.Acres, c.Desc, c.Preco), c.Recusa.isEmpty());
        if (c.Recusa.isEmpty()) ++linhas;
        EXPECT_EQ(Contagem(QStringLiteral("zelimo_itens where idzelimo = %1").arg(id)), linhas);
        // Neither a refusal nor a booking may leave a transaction open, because the next case
        // would then run inside it.
        EXPECT_FALSE(Conexao.InTransaction());
        // An expected box that was not shown is caught in its own case and can't be consumed by a
        // later one.
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    // The four accepted lines: the largest price, 99.999,999 x 1 stored as 100.000,00, then
    // 99.999.999,98 + 0,01, then 99.999.999,99 + 10 - 20. The tolerance of half a cent absorbs the
    // error of adding doubles of this size.
    EXPECT_NEAR(Dm->RetornaTotalCupom(id), 99999999.99 + 100000.00 + 99999999.99 + 99999989.99, 0.005);
}

// The wholesale price is bounded before it is written over the earlier lines.
TEST_F(ZelimoPedidoTest, AWholesalePriceBeyondTheBoundsLeavesTheEarlierLines) {
    TProdutoCaso p;
    p.PrecoVenda = 10;
    p.PrecoAtacado = 8;
    p.QuantCaixa = 6;
    Produto(p);
    Exec(S("update produtos set preco_atacado = 10000000000000 where id = 10"));
    const int id = Abre();
    // Four units stay below the box quantity of 6, so this line is booked at 10 and the huge
    // wholesale price is not looked at yet.
    ASSERT_TRUE(Insere(10, 4));
    Dialogs.ExpectBox(S("Preço inválido. O preço deve ser maior que zero e até 99.999.999,99!"));
    EXPECT_FALSE(Insere(10, 2));
    EXPECT_DOUBLE_EQ(Item(id, 1, "valor").toDouble(), 10);
    EXPECT_EQ(Contagem(QStringLiteral("zelimo_itens")), 1);
}

TEST_F(ZelimoPedidoTest, WholesalePriceFromTheBoxQuantity) {
    TProdutoCaso p;
    p.PrecoVenda = 10;
    p.PrecoAtacado = 8;
    p.QuantCaixa = 6;
    Produto(p);
    const int id = Abre();
    // Below the box quantity of 6 the normal price of 10 applies.
    ASSERT_TRUE(Insere(10, 4));
    EXPECT_DOUBLE_EQ(Item(id, 1, "valor").toDouble(), 10);
    // The quantities of the same product add up across lines: 4 + 2 reaches 6, so the new line
    // takes 8 and the earlier line is repriced as well, its total going from 40 to 4 x 8 = 32.
    ASSERT_TRUE(Insere(10, 2));
    EXPECT_DOUBLE_EQ(Item(id, 1, "valor").toDouble(), 8);
    EXPECT_DOUBLE_EQ(Item(id, 1, "valor_total").toDouble(), 32);
    EXPECT_DOUBLE_EQ(Item(id, 2, "valor").toDouble(), 8);

    TProdutoCaso semCaixa;
    semCaixa.Id = 11;
    // A wholesale price without a box quantity must not apply: 50 units still cost 10 each.
    semCaixa.PrecoAtacado = 1;
    Produto(semCaixa);
    Exec(S("update produtos set quant_caixa = 0 where id = 11"));
    ASSERT_TRUE(Insere(11, 50));
    EXPECT_DOUBLE_EQ(Item(id, 3, "valor").toDouble(), 10);
}

// An entry is one transaction: a line refused by its limits after it reached the box quantity leaves the
// earlier lines at the price they had.
TEST_F(ZelimoPedidoTest, ARefusedEntryKeepsTheEarlierLinesPrices) {
    TProdutoCaso p;
    p.PrecoVenda = 10;
    p.PrecoAtacado = 8;
    p.QuantCaixa = 6;
    Produto(p);
    const int id = Abre();
    ASSERT_TRUE(Insere(10, 4));
    Dialogs.ExpectBox(S("O desconto deve ser menor que o preço total!"));
    EXPECT_FALSE(Insere(10, 2, 0, 16));
    EXPECT_DOUBLE_EQ(Item(id, 1, "valor").toDouble(), 10);
    EXPECT_EQ(Contagem(QStringLiteral("zelimo_itens")), 1);
    // The dataset in memory must go back together with the database, or the screen and the next
    // save would carry the price of 8.
    EXPECT_DOUBLE_EQ(Dm->CdsZelimoItens->FieldByName(S("VALOR"))->AsFloat(), 10);
    EXPECT_FALSE(Conexao.InTransaction());
    ASSERT_TRUE(Insere(10, 2));
    EXPECT_EQ(Item(id, 2, "num_item").toInt(), 2);
    EXPECT_DOUBLE_EQ(Item(id, 1, "valor").toDouble(), 8);
}

// The recalculation re-posts every line but writes only the lines whose values changed.
TEST_F(ZelimoPedidoTest, TheRecalculationWritesOnlyTheChangedLines) {
    ContaEscritas();
    TProdutoCaso a;
    Produto(a);
    TProdutoCaso b;
    b.Id = 11;
    b.PrecoVenda = 4;
    Produto(b);
    const int id = Abre();
    ASSERT_TRUE(Insere(10, 1));
    ASSERT_TRUE(Insere(11, 2));
    ASSERT_TRUE(Insere(10, 3));
    // Entering the lines may already have rewritten earlier ones, so the notes are cleared to
    // count the recalculation alone.
    Exec(S("delete from escritas_itens"));
    Dm->RecalculaTotalTributoItens(id);
    EXPECT_EQ(Contagem(QStringLiteral("escritas_itens")), 0);

    Exec(S("update produtos set aliquota_icms = 12 where id = 10"));
    Dm->RecalculaTotalTributoItens(id);
    // Both lists are ordered inside a subquery before they are joined, so that the comparison does
    // not depend on the order in which rows are read.
    EXPECT_EQ(Scalar(S("select list(idzelimoitem) from (select idzelimoitem from escritas_itens order by 1)"))
                  .toString(),
              Scalar(QStringLiteral("select list(id) from (select id from zelimo_itens where idzelimo = %1 "
                                    "and idproduto = 10 order by 1)")
                         .arg(id))
                  .toString());
    EXPECT_DOUBLE_EQ(Item(id, 3, "valor_icms").toDouble(), 3.6);
    EXPECT_DOUBLE_EQ(Item(id, 2, "valor_icms").toDouble(), 1.44);
    EXPECT_FALSE(Conexao.InTransaction());
}

// Each entry leaves the earlier lines as a fresh before-post gives them: the lines of its own product, read
// anew, and every line once the lines, the order's stamp or the sale rules are no longer as the last entry
// left them.
TEST_F(ZelimoPedidoTest, AnEntryWorksOutAgainTheEarlierLinesWhoseGroundsChanged) {
    ContaEscritas();
    // Returns the numbers of the lines rewritten since the last call, as in "1,3", and then
    // empties the notes. Reading is therefore also resetting: a bare call throws away what the
    // preparation caused. With no notes the list is null and compares equal to an empty string.
    const auto escritas = [&] {
        const QString lista =
            Scalar(S("select list(i.num_item) from (select distinct i.num_item from escritas_itens e "
                     "join zelimo_itens i on i.id = e.idzelimoitem order by 1) i"))
                .toString();
        Exec(S("delete from escritas_itens"));
        return lista;
    };
    TProdutoCaso a;
    Produto(a);
    TProdutoCaso b;
    b.Id = 11;
    b.PrecoVenda = 4;
    b.Estoque = 1;
    Produto(b);
    const int id = Abre();
    ASSERT_TRUE(Insere(10, 1));
    ASSERT_TRUE(Insere(11, 2));
    ASSERT_TRUE(Insere(10, 3));
    escritas();

    // Nothing changed: no earlier line is written.
    ASSERT_TRUE(Insere(11, 1));
    EXPECT_EQ(escritas(), QString());

    // The entry's product changed on the database: its earlier lines, and only they.
    Exec(S("update produtos set aliquota_icms = 12 where id = 10"));
    ASSERT_TRUE(Insere(10, 1));
    EXPECT_EQ(escritas(), S("1,3"));
    EXPECT_DOUBLE_EQ(Item(id, 3, "valor_icms").toDouble(), 3.6);

    // A line changed on the database and read again: the next entry, of another product, mends it.
    Exec(QStringLiteral("update zelimo_itens set valor_total = 99 where idzelimo = %1 and num_item = 2")
             .arg(id));
    // The lines are read again so that the dataset holds the altered total; this reload is what
    // tells the next entry that the lines are no longer as the last one left them.
    Dm->Dados_ZelimoItens(id);
    // The manual update above fired the trigger as well, so its note is dropped before the entry
    // is measured.
    escritas();
    ASSERT_TRUE(Insere(10, 1));
    EXPECT_EQ(escritas(), S("2"));
    EXPECT_DOUBLE_EQ(Item(id, 2, "valor_total").toDouble(), 8);

    // The order's stamp changed: every earlier line takes it.
    Dm->CdsZelimos->Edit();
    Dm->CdsZelimos->FieldByName(S("COO"))->SetAsInteger(457);
    ASSERT_TRUE(GravaTransacao(Dm->CdsZelimos));
    ASSERT_TRUE(Insere(10, 1));
    EXPECT_EQ(escritas(), S("1,2,3,4,5,6"));
    EXPECT_EQ(
        Scalar(QStringLiteral("select count(*) from zelimo_itens where idzelimo = %1 and coo = 457").arg(id))
            .toInt(),
        7);

    // The stock rule turned on: the line of product 11 beyond its stock is refused at this entry and at each
    // one after, with its message, and stays as saved.
    gEstoqueNegativo = S("N");
    for (int vez = 0; vez < 2; ++vez) {
        Dialogs.ExpectBox(S("O produto não pode fica com estoque negativo. Verifique!!!"));
        Dialogs.ExpectAnyBox(); // the save routine's report of the refused re-post
        ASSERT_TRUE(Insere(10, 1));
        Dialogs.VerifyAllShown();
        EXPECT_EQ(escritas(), QString());
        EXPECT_DOUBLE_EQ(Item(id, 2, "quantidade").toDouble(), 2);
    }
    EXPECT_FALSE(Conexao.InTransaction());
}

TEST_F(ZelimoPedidoTest, ARefusedLineLeavesTheZelimoUnchanged) {
    // Both rules are switched on here because the first two cases, a purchase price of 12 above
    // the sale price of 10 and 2 units from a stock of 1, are refused by them.
    gPermitirValorNegativo = S("N");
    gEstoqueNegativo = S("N");
    TProdutoCaso caro;
    caro.PrecoCompra = 12;
    Produto(caro);
    TProdutoCaso pouco;
    pouco.Id = 11;
    pouco.Estoque = 1;
    Produto(pouco);
    TProdutoCaso semCfop;
    semCfop.Id = 12;
    semCfop.Classificacao = 3;
    Produto(semCfop);
    TProdutoCaso semClassificacao;
    semClassificacao.Id = 13;
    semClassificacao.Classificacao = 99;
    Produto(semClassificacao);
    const int id = Abre();
    const struct {
        int Produto;
        double Quant;
        const char *Aviso;
    } casos[] = {
        {10, 1, "O Preco de Venda não pode ser menor que preço de compra!!!"},
        {11, 2, "O produto não pode fica com estoque negativo. Verifique!!!"},
        {12, 1, "Classificação sem CST ou CFOP. Verifique!!!"},
        {13, 1, "A classificação tributária do produto não foi localizada !!!"},
    };
    for (const auto &c : casos) {
        Dialogs.ExpectBox(S(c.Aviso));
        Dialogs.ExpectAnyBox();
        EXPECT_FALSE(Insere(c.Produto, c.Quant)) << c.Aviso;
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Contagem(S("zelimo_itens")), 0);
        // The counter must fall back after a refusal, or the next good line would leave a gap in
        // the numbering.
        EXPECT_EQ(Dm->sNumItem, 0);
    }
    // The next good line is line 1.
    ASSERT_TRUE(Insere(11, 1));
    EXPECT_DOUBLE_EQ(Item(id, 1, "quantidade").toDouble(), 1);
}

TEST_F(ZelimoPedidoTest, DefaultNoteOncePerSavedLine) {
    // Switches on the default note, which is then written once for a newly saved line.
    Dm->sZelIncObs = S("T");
    Produto({});
    const int id = Abre();
    ASSERT_TRUE(Insere(10, 1));
    ASSERT_TRUE(Insere(10, 2));
    EXPECT_EQ(Contagem(S("zelimo_item_observacao")), 2);
    // The join proves that the notes point at the ids of saved lines. A note written with a
    // provisional id would not be counted.
    EXPECT_EQ(Contagem(QStringLiteral("zelimo_item_observacao o join zelimo_itens i on i.id = o.idzelimoitem "
                                      "where o.idzelimo = %1 and o.observacao = 'SEM OBSERVACOES'")
                           .arg(id)),
              2);
    // Deleting every line leaves no current line to note.
    Dm->Dados_ZelimoItens(id);
    // Deleting moves the dataset to the next record, so the loop ends when none is left. The
    // deletions reach the database with the save that follows.
    while (!Dm->CdsZelimoItens->IsEmpty())
        Dm->CdsZelimoItens->Delete();
    EXPECT_TRUE(GravaTransacao(Dm->CdsZelimoItens)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contagem(S("zelimo_itens")), 0);
    // The two notes outlive their lines, and no third one appears: a save that leaves the dataset
    // empty has no line to attach a note to.
    EXPECT_EQ(Contagem(S("zelimo_item_observacao")), 2);
}

TEST_F(ZelimoPedidoTest, PaymentsTotalsAndTheDigestRefresh) {
    Produto({});
    const int id = Abre();
    ASSERT_TRUE(Insere(10, 1));
    ASSERT_TRUE(Insere(10, 2));
    Exec(S("update zelimo_itens set cancelado = 'S' where num_item = 1"));
    Dm->Dados_ZelimoFP(id);
    for (const double valor : {15.005, 5.0}) {
        Dm->CdsZelimoFP->Append();
        // The new payment gets the zelimo's id on Append, before a value is entered.
        EXPECT_EQ(Dm->CdsZelimoFP->FieldByName(S("IDZELIMO"))->AsInteger(), id);
        Dm->CdsZelimoFP->FieldByName(S("VALOR"))->SetAsFloat(valor);
        Dm->CdsZelimoFP->FieldByName(S("TIPO_DOCUMENTO"))->SetAsInteger(0);
        ASSERT_TRUE(GravaTransacao(Dm->CdsZelimoFP));
        EXPECT_EQ(Dm->CdsZelimoFP->FieldByName(S("MD5REGISTRO"))->AsString(),
                  DigestoEsperado(Dm->CdsZelimoFP));
    }
    EXPECT_EQ(Scalar(S("select min(vincular) || min(confirmado) from zelimo_formapag")).toString(), S("NN"));
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalFormaPafCupom(id), 20.0); // the sum rounded: 20,005 to the even 20,00
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalCupom(id), 20);
    // An id without rows gives 0, not a null or a failure.
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalCupom(id + 1), 0);
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalFormaPafCupom(id + 1), 0);

    // Defaults the database filled after the first stamp enter the renewed digests.
    Dm->AjustarMD5Zelimo(id);
    ASSERT_TRUE(Dm->Dados_Zelimo(id, 0));
    EXPECT_EQ(Dm->CdsZelimos->FieldByName(S("SINCRONIZADO"))->AsString(), S("N"));
    EXPECT_EQ(Dm->CdsZelimos->FieldByName(S("MD5REGISTRO"))->AsString(), DigestoEsperado(Dm->CdsZelimos));
    ASSERT_TRUE(Dm->Dados_ZelimoItens(id));
    for (Dm->CdsZelimoItens->First(); !Dm->CdsZelimoItens->Eof(); Dm->CdsZelimoItens->Next())
        EXPECT_EQ(Dm->CdsZelimoItens->FieldByName(S("MD5REGISTRO"))->AsString(),
                  DigestoEsperado(Dm->CdsZelimoItens));
    // The cancelled line kept its values: only its digest was renewed.
    EXPECT_EQ(Item(id, 1, "cancelado").toString(), S("S"));
}

TEST_F(ZelimoPedidoTest, ProductFiscalCheck) {
    Produto({});
    // A null NCM gives two warnings, because a missing code is also too short; '2202.10' has seven
    // characters and gives just the second. A zero rate is reported for tributacao 4 but accepted
    // for 1.
    const struct {
        const char *Update;
        QStringList Avisos;
    } casos[] = {
        {"", {}},
        {"codigo_ncm = null",
         {S("Produto sem código NCM. Verifique!!!"), S("Código NCM menor que o tamanho exigido!!!")}},
        {"codigo_ncm = '2202.10'", {S("Código NCM menor que o tamanho exigido!!!")}},
        {"tributacao = null", {S("Produto sem classificação. Verifique!!!")}},
        {"tributacao = 4, aliquota_icms = 0", {S("É necessário cadastrar a aliquota do produto!!!")}},
        {"tributacao = 1, aliquota_icms = 0", {}},
    };
    for (const auto &c : casos) {
        // Puts the product back to good data first, so that each case differs from it by its own
        // update alone.
        Exec(S("update produtos set codigo_ncm = '22021000', tributacao = 2, aliquota_icms = 18"));
        if (*c.Update) Exec(S("update produtos set ") + QLatin1String(c.Update));
        for (const QString &aviso : c.Avisos)
            Dialogs.ExpectBox(aviso);
        // The check works on the loaded product row, so the row has to be read after the update.
        Dm->Dados_Produto(10);
        EXPECT_EQ(Dm->VerificaDadosProduto(), c.Avisos.isEmpty()) << c.Update;
        Dialogs.VerifyAllShown();
    }
}

// The tax burden of each new line adds up on the zelimo and is saved with it; a product without an NCM row
// adds nothing.
TEST_F(ZelimoPedidoTest, TaxBurdenOfEachNewLineAddsUpOnTheZelimo) {
    // The four rates differ, so a column that took the wrong one would show. The 20 is not
    // expected in any result: this product uses the national 10, the state 18 and the municipal
    // 2,5.
    Exec(S("insert into ncm (codigo, excecao, descricao, aliq_nacional, aliq_importacao, aliq_estadual, "
           "aliq_municipal) values ('22021000', 0, 'AGUAS', 10, 20, 18, 2.5)"));
    Produto({.Id = 10, .PrecoVenda = 3.33});
    Produto({.Id = 11, .PrecoVenda = 10});
    Exec(S("update produtos set codigo_ncm = '99999999' where id = 11"));
    const int id = Abre();
    // The burdens are running sums. The first line adds 9,49 x 10% = 0,949, x 18% = 1,7082 and x
    // 2,5% = 0,23725. The last adds 0,5, 0,9 and 0,125 on its 5,00. The total column is expected
    // to equal the federal one.
    const struct {
        int Produto;
        double Quant, Desconto;
        double Total, Federal, Estadual, Municipal; // the zelimo's burdens after the line
    } linhas[] = {
        // 3 x 3,33 - 0,50 = 9,49
        {10, 3, 0.5, 0.949, 0.949, 1.7082, 0.23725},
        // No NCM row of its own: nothing added, the zelimo still saved.
        {11, 1, 0, 0.949, 0.949, 1.7082, 0.23725},
        // 1,5 x 3,33 = 4,995 rounded to 5,00 by the money rule (a dropped 5 after an odd digit)
        {10, 1.5, 0, 1.449, 1.449, 2.6082, 0.36225},
    };
    for (const auto &l : linhas) {
        SCOPED_TRACE(l.Produto);
        ASSERT_TRUE(Insere(l.Produto, l.Quant, 0, l.Desconto))
            << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
        TClientDataSet *p = Dm->CdsProdutos;
        // SomaCargaTributariaItem takes no arguments and works on the current records, so the NCM
        // row of this product and the newest line must both be selected before it is called.
        Dm->Dados_NCM(p->FieldByName(S("CODIGO_NCM"))->AsString(),
                      p->FieldByName(S("EXCECAO_NCM"))->AsInteger());
        ASSERT_TRUE(Dm->CdsZelimoItens->Locate(S("NUM_ITEM"), Dm->sNumItem));
        ASSERT_TRUE(Dm->SomaCargaTributariaItem());
        const QString sql = S("select %1 from zelimo where id = %2");
        const auto coluna = [&](const char *c) {
            return Scalar(sql.arg(QLatin1String(c)).arg(id)).toDouble();
        };
        EXPECT_NEAR(coluna("valor_carga_trib"), l.Total, 1e-9);
        EXPECT_NEAR(coluna("val_carga_fed"), l.Federal, 1e-9);
        EXPECT_NEAR(coluna("val_carga_est"), l.Estadual, 1e-9);
        EXPECT_NEAR(coluna("val_carga_mun"), l.Municipal, 1e-9);
    }
}

TEST_F(ZelimoPedidoTest, NewItemValuesRoundToTheTillDecimalsAndTheLineToTwoPlaces) {
    // With three decimals, unit price, discount and surcharge keep three places while the line's
    // total is still rounded to two.
    Dm->PAFECF->gDecimais = 3;
    Produto({});
    const int id = Abre();
    ASSERT_TRUE(Insere(10, 3, 0.0015, 0.1235, 7.1234));
    EXPECT_DOUBLE_EQ(Item(id, 1, "valor").toDouble(), 7.123);
    EXPECT_DOUBLE_EQ(Item(id, 1, "desconto").toDouble(), 0.124); // a dropped 5 after an odd digit goes up
    EXPECT_DOUBLE_EQ(Item(id, 1, "acrescimo").toDouble(), 0.002);
    EXPECT_DOUBLE_EQ(Item(id, 1, "valor_total").toDouble(), 21.25); // 21,369 - 0,124 + 0,002 = 21,247
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalCupom(id), 21.25);
    // The discount sum keeps the third decimal, unlike the line total.
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalDescItensCupom(id), 0.124);
}

// ---- The fiscal-printer roads (mode flag clear) and the service-order copy

class ZelimoECFTest : public ZelimoPedidoTest {
protected:
    void SetUp() override {
        ZelimoPedidoTest::SetUp();
        if (HasFatalFailure()) return;
        Ecf = &Impressora;
        // The module gets a pointer to the fixture's own printer, so a test can steer it and read
        // its records through Ecf, or swap it for SemModelo or for no printer at all.
        Dm->PAFECF->ACBrECF1 = Ecf;
        // Ten seconds behind the 10:30:00 that the tests set as the till's clock, so a time taken
        // from the printer can be told from one taken from the till.
        Ecf->Relogio = TestClock::At(2025, 1, 15, 10, 29, 50);
    }
    void TearDown() override {
        // This is global data: left filled in, it would pass the serial, total and clock of one
        // test on to the next.
        gDadosECF = {};
        ZelimoPedidoTest::TearDown();
    }
    // The settings file and the printer's data as the checks want them: the same serial and grand total, the
    // printer's clock on today.
    void ECFConfere() {
        // The saved grand total is text with a decimal comma and must match the number given to
        // gDadosECF.GT below.
        Dm->PAFECF->GravaArqINI(S("BE0123"), S("1234,56"), QString(), 2);
        gDadosECF.Serial = S("BE0123");
        gDadosECF.GT = 1234.56;
        gDadosECF.Data = TestClock::At(2025, 1, 15);
        gDadosECF.Hora = TimeOf(TestClock::At(2025, 1, 15, 10, 29, 50));
    }

    ECFDeTeste Impressora;
    // A printer with none of the overrides above, used as the one that can't sell an item.
    NullFiscalPrinter SemModelo;
    ECFDeTeste *Ecf = nullptr;
};

TEST_F(ZelimoECFTest, ModeFlagClearRunsTheTerminalChecksFirst) {
    Clock.Set(TestClock::At(2025, 1, 15, 10, 30, 0));
    // Clears the mode flag, which sends the opening through the printer's checks first. The other
    // fiscal-printer tests that open a receipt do the same.
    gModoNFCe = 0;
    const struct {
        const char *Nome;
        std::function<void()> Altera;
        const char *Mensagem;
    } casos[] = {
        {"serial", [] { gDadosECF.Serial = S("OUTRO"); }, "Serial do ECF não confere. Verifique!"},
        {"grande total", [] { gDadosECF.GT = 1234.58; }, "GT do ECF não confere. Verifique!"},
        {"data", [] { gDadosECF.Data = TestClock::At(2025, 1, 14); }, "A Data ECF não confere. Verifique!"},
        {"hora", [] { gDadosECF.Hora = TimeOf(TestClock::At(2025, 1, 15, 10, 14, 59)); },
         "A hora do ECF não confere. Verifique!"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        // Restores agreeing data for every case, so that exactly one value is wrong when the
        // checks run and the message can be tied to it.
        ECFConfere();
        c.Altera();
        Dialogs.ExpectBox(S(c.Mensagem));
        QString mensagem;
        EXPECT_FALSE(Dm->IncluirCupomExecute(mensagem, false, false));
        EXPECT_EQ(mensagem, S(c.Mensagem));
        Dialogs.VerifyAllShown();
    }
    // The checks run before anything else: after the four refusals no receipt was opened and
    // neither table got a row.
    EXPECT_EQ(Ecf->CuponsAbertos, 0);
    EXPECT_EQ(Contagem(S("zelimo")), 0);
    EXPECT_EQ(Contagem(S("controledocecf")), 0);
    // Within the tolerance the clocks agree.
    ECFConfere();
    // 14 minutes behind the till is accepted here, while the 10:14:59 of the case above, 15
    // minutes and 1 second behind, was refused.
    gDadosECF.Hora = TimeOf(TestClock::At(2025, 1, 15, 10, 16, 0));
    QString mensagem;
    EXPECT_TRUE(Dm->PAFECF->VerificacoesPAFECF(mensagem)) << mensagem.toStdString();
}

// A free printer opens its receipt, the receipt-opening control row is recorded with the printer's counters,
// and the zelimo carries the printer's counters, serial, model and clock.
TEST_F(ZelimoECFTest, AFreePrinterOpensTheReceiptAndRecordsTheControlRow) {
    Clock.Set(TestClock::At(2025, 1, 15, 10, 30, 0));
    gModoNFCe = 0;
    ECFConfere();
    Dm->Dados_DocECF(0);
    const int id = Abre();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Ecf->CuponsAbertos, 1);
    // The stored counters are numbers: "000457" from the printer is found as 457.
    EXPECT_EQ(Contagem(S("controledocecf where sigla = 'RV' and coo = 457 and gnf = 12 and cdc = 3 and "
                         "caixa = '001'")),
              1);
    const struct {
        const char *Coluna;
        QVariant Esperado;
    } colunas[] = {
        {"coo", 457},
        {"ccf", 321},
        {"gnf", 12},
        {"numserieecf", S("BE0123")},
        {"modelo_ecf", S("ecfBematech-MP4000")},
    };
    for (const auto &c : colunas)
        EXPECT_EQ(
            Scalar(QStringLiteral("select %1 from zelimo where id = %2").arg(QLatin1String(c.Coluna)).arg(id))
                .toString(),
            c.Esperado.toString())
            << c.Coluna;
    // The printer's clock: its date at midnight, its time on day zero.
    EXPECT_DOUBLE_EQ(
        Scalar(QStringLiteral("select data_entrega from zelimo where id = %1").arg(id)).toDouble(),
        TestClock::At(2025, 1, 15));
    // The tolerance is a part of a day, a little under a millisecond, which leaves room for the
    // resolution of a stored time but would not hide a wrong second.
    EXPECT_NEAR(Scalar(QStringLiteral("select hora_entrega from zelimo where id = %1").arg(id)).toDouble(),
                TimeOf(TestClock::At(2025, 1, 15, 10, 29, 50)), 1e-8);
    EXPECT_EQ(Dm->CdsZelimos->FieldByName(S("MD5REGISTRO"))->AsString(), DigestoEsperado(Dm->CdsZelimos));

    // The zelimo in progress goes on while the printer is not in a sale; in a sale it is refused.
    Ecf->EstadoAtual = TACBrECFEstado::estLivre;
    EXPECT_EQ(Abre(), id);
    Ecf->EstadoAtual = TACBrECFEstado::estVenda;
    Dialogs.ExpectBox(S("Verifique a existencia de cupom fiscal em aberto!"));
    QString mensagem;
    EXPECT_FALSE(Dm->IncluirCupomExecute(mensagem, false, false));
    EXPECT_EQ(Contagem(S("zelimo")), 1);
}

// The printer's state decides the rest: an open report is closed, a refused receipt or an unreadable state
// ends with the printer's message, any other state is told and leaves the zelimo untouched.
TEST_F(ZelimoECFTest, ThePrinterStateDecidesTheOpening) {
    Clock.Set(TestClock::At(2025, 1, 15, 10, 30, 0));
    gModoNFCe = 0;
    // The answer and the outcome are separate: a printer already in a sale, or in an unknown
    // state, gives true with an empty message and yet no zelimo, so true alone does not prove that
    // one was opened. A report that can't be closed is told in a box but still leads to a saved
    // zelimo, whereas a refused receipt leads to none.
    const struct {
        const char *Nome;
        TACBrECFEstado Estado;
        bool Recusa, SemECF;
        bool Resultado;
        const char *Mensagem, *Caixa;
        int Zelimos, Cupons, Relatorios;
    } casos[] = {
        {"relatorio aberto", TACBrECFEstado::estRelatorio, false, false, true, "", nullptr, 1, 0, 1},
        {"relatorio que nao fecha", TACBrECFEstado::estRelatorio, true, false, true, "",
         "Erro ao comunicar com a impressora!!!", 1, 0, 0},
        {"cupom recusado", TACBrECFEstado::estLivre, true, false, false, "Erro ao comunicar com o ECF!",
         "Erro ao abrir cupom fiscal. Verifique o ECF!", 0, 0, 0},
        {"em venda", TACBrECFEstado::estVenda, false, false, true, "",
         "Impressora já esta em estado de venda. Verifique!", 0, 0, 0},
        {"sem modelo", TACBrECFEstado::estDesconhecido, false, false, true, "",
         "Impressora já esta em estado de venda. Verifique!", 0, 0, 0},
        {"sem impressora", TACBrECFEstado::estLivre, false, true, false, "Erro ao comunicar com o ECF!",
         nullptr, 0, 0, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        // The log rows refer to a zelimo by id_zelimo, so they are removed before the zelimos
        // themselves.
        Exec(S("delete from log_operacao"));
        Exec(S("delete from zelimo"));
        // The rows were deleted directly in the database; closing the dataset keeps the next case
        // from going on with a zelimo that no longer exists.
        Dm->CdsZelimos->Close();
        ECFConfere();
        Ecf->EstadoAtual = c.Estado;
        Ecf->Recusa = c.Recusa;
        Ecf->CuponsAbertos = Ecf->RelatoriosFechados = 0;
        Dm->PAFECF->ACBrECF1 = c.SemECF ? nullptr : Ecf;
        if (c.Caixa) Dialogs.ExpectBox(S(c.Caixa));
        QString mensagem;
        EXPECT_EQ(Dm->IncluirCupomExecute(mensagem, false, false), c.Resultado);
        EXPECT_EQ(mensagem, S(c.Mensagem));
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Contagem(S("zelimo")), c.Zelimos);
        EXPECT_EQ(Ecf->CuponsAbertos, c.Cupons);
        EXPECT_EQ(Ecf->RelatoriosFechados, c.Relatorios);
    }
}

// With the mode flag set the printer is never asked and no control row is written.
TEST_F(ZelimoECFTest, ModeFlagSetLeavesThePrinterAlone) {
    Dm->Dados_DocECF(0);
    // The printer is set to refuse its commands, so an opening that asked it for a receipt could
    // not pass unnoticed.
    Ecf->Recusa = true;
    EXPECT_GT(Abre(), 0);
    EXPECT_EQ(Ecf->CuponsAbertos, 0);
    EXPECT_EQ(Contagem(S("controledocecf")), 0);
}

TEST_F(ZelimoECFTest, ItemLineOnTheFiscalPrinter) {
    TProdutoCaso p;
    p.PrecoVenda = 12.5;
    p.AliqICMS = 7;
    Produto(p);
    // The description begins with two blanks and is too long for the printer. It is expected
    // without the blanks and cut to 26 characters, with no blank left at the end.
    Exec(S("update produtos set unidade = 'KG', fracionado = 'S', descricao = "
           "'  CAFE TORRADO E MOIDO EXTRA FORTE 500G' where id = 10"));
    Abre();
    ASSERT_TRUE(Insere(10, 1.5, 0, 0.75));
    Dm->Dados_Produto(10);
    QString mensagem;
    // The quantity is passed as text and has to be turned back into a number; the failure cases
    // below write it with a decimal comma.
    ASSERT_TRUE(Dm->RegistraItemECF(mensagem, FloatToStr(1.5))) << mensagem.toStdString();
    ASSERT_EQ(Ecf->Vendas.size(), 1);
    const ECFDeTeste::TVenda &v = Ecf->Vendas.first();
    EXPECT_EQ(v.Codigo, S("7890000000010"));
    EXPECT_EQ(v.Descricao, S("CAFE TORRADO E MOIDO EXTRA"));
    // The rate of 7 is sent as fixed-width text with two digits on each side of the comma.
    EXPECT_EQ(v.Aliquota, S("07,00"));
    EXPECT_DOUBLE_EQ(v.Qtd, 1.5);
    EXPECT_DOUBLE_EQ(v.Valor, 12.5);
    EXPECT_DOUBLE_EQ(v.Desconto, 0.75);
    EXPECT_EQ(v.Unidade, S("KG"));
    // The discount of 0,75 is sent as a positive amount; this mark and the next tell the printer
    // how to take it.
    EXPECT_EQ(v.TipoDescAcre, S("D"));
    EXPECT_EQ(v.DescontoAcrescimo, S("$"));
    EXPECT_EQ(v.Departamento, -1);

    // The cases build on each other, as nothing is reset between them. When the rate case runs,
    // the printer that can't sell is still connected, so its own message shows that the rate is
    // checked before the printer is asked. The bad quantity still meets the product without a
    // rate, so the generic message shows that the quantity is converted first.
    const struct {
        const char *Nome;
        std::function<void()> Prepara;
        const char *Quantidade, *Mensagem;
    } falhas[] = {
        {"impressora recusa", [this] { Ecf->Recusa = true; }, "1,5", "Erro ao imprimir o registro no cupom!"},
        {"sem modelo", [this] { Dm->PAFECF->ACBrECF1 = &SemModelo; }, "1,5",
         "Erro ao imprimir o registro no cupom!"},
        {"tributacao sem aliquota",
         [this] {
             Exec(S("update produtos set tributacao = 7 where id = 10"));
             Dm->Dados_Produto(10);
         },
         "1,5", "Aliquota do produto não esta definida!!!"},
        {"quantidade que nao e numero", [] {}, "um e meio", "Erro generico ao registrar o item!"},
    };
    for (const auto &f : falhas) {
        SCOPED_TRACE(f.Nome);
        f.Prepara();
        // Cleared so that a message left over from the previous case can't satisfy the comparison.
        mensagem.clear();
        EXPECT_FALSE(Dm->RegistraItemECF(mensagem, S(f.Quantidade)));
        EXPECT_EQ(mensagem, S(f.Mensagem));
    }
    // These failures are reported through the message argument alone; no box may appear.
    EXPECT_TRUE(Dialogs.Shown().isEmpty()) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ZelimoECFTest, CustomerCopyIntoTheServiceOrder) {
    Exec(S(
        "update contato set endereco = 'RUA DAS FLORES', num_end = '12', complemento = 'FUNDOS', bairro_end "
        "= 'CENTRO', cidade_end = 'CAMPINAS', cep_end = '13010-000', insc_rg = '123456789' where id = 1"));
    ASSERT_TRUE(Dm->Dados_Contato(1));
    Dm->Dados_OS(0);
    // The copy writes into the current service order, so a new record has to be open for editing
    // first.
    Dm->CdsOS->Append();
    Dm->PreencheDadosCliente(1);
    // The document number arrives with all 20 digits, where the zelimo keeps 18.
    const struct {
        const char *Campo, *Valor;
    } campos[] = {
        {"CONTATO", "CONSUMIDOR FINAL"},
        {"ENDERECO", "RUA DAS FLORES"},
        {"NUMERO", "12"},
        {"COMPLEMENTO", "FUNDOS"},
        {"BAIRRO", "CENTRO"},
        {"CIDADE", "CAMPINAS"},
        {"UF", "SP"},
        {"CEP", "13010-000"},
        {"CNPJCPF", "12345678901234567890"},
        {"INSCRICAORG", "123456789"},
    };
    for (const auto &c : campos)
        EXPECT_EQ(Dm->CdsOS->FieldByName(QLatin1String(c.Campo))->AsString(), S(c.Valor)) << c.Campo;
    // Drops the unsaved service order, so nothing from this test is written to its table.
    Dm->CdsOS->Cancel();
    // The zelimo is not touched by the service-order copy.
    EXPECT_FALSE(Dm->CdsZelimos->Active() && !Dm->CdsZelimos->IsEmpty());
}
