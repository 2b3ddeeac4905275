// The invoice builder on a real till database: zelimos paid in cash, by card, PIX and the other kinds, with
// order discounts and surcharges, ICMS-ST lines and NF-e billing, filled into the component's document and
// checked field by field and against the sums the tax authority applies.
#include "NFeTest.h"

#include "uLibrary.h"
#include "uMirrors.h"

namespace {

// Each test stores an order with Zelimo, builds its document with GerarNFe and compares the
// result, field by field and through ConfereSomas. Numbers 1 to 3 are free at the start of each
// test.
class NFeDocumento : public NFeTest {
protected:
    void SetUp() override {
        NFeTest::SetUp();
        if (HasFatalFailure()) return;
        Dm->sFormas = 1;
        Dm->sAmbiente = 1;
        Pool(1, 3);
    }
    // After each successful GerarNFe in these tests this is the document just built. Call it again
    // after a new build and do not hold on to a reference from the previous one.
    const TNFe &Nota() const { return Acbr.NotasFiscais.at(0); }

    // The tax authority's sum rules: every total is the sum of its lines, the document's value follows
    // from the totals, and the payments cover it.
    void ConfereSomas(const TNFe &n) {
        double vProd = 0, vDesc = 0, vOutro = 0, vFrete = 0, vSeg = 0, vST = 0, vBC = 0;
        for (const TNFeDet &d : n.Det) {
            vProd += d.Prod.vProd;
            vDesc += d.Prod.vDesc;
            vOutro += d.Prod.vOutro;
            vFrete += d.Prod.vFrete;
            vSeg += d.Prod.vSeg;
            vST += d.ICMS.vICMSST;
            vBC += d.ICMS.vBC;
        }
        const TNFeICMSTot &t = n.Total.ICMSTot;
        // The tolerance absorbs the binary rounding of added doubles but is far below one cent, so
        // a cent that went missing in a split still fails.
        EXPECT_NEAR(t.vProd, vProd, 0.001);
        EXPECT_NEAR(t.vDesc, vDesc, 0.001);
        EXPECT_NEAR(t.vOutro, vOutro, 0.001);
        EXPECT_NEAR(t.vFrete, vFrete, 0.001);
        EXPECT_NEAR(t.vSeg, vSeg, 0.001);
        // The line sums of ICMS base and ICMS-ST are compared only for CRT 3, the normal regime.
        if (n.Emit.CRT == 3) {
            EXPECT_NEAR(t.vST, vST, 0.001);
            EXPECT_NEAR(t.vBC, vBC, 0.001);
        }
        // With the substitution order below: 150.00 of goods, no discount, plus 7.20 of ICMS-ST
        // gives 157.20. The import tax of a line is not part of the sum.
        EXPECT_NEAR(t.vNF, t.vProd - t.vDesc + t.vOutro + t.vST + t.vFrete + t.vSeg + t.vIPI, 0.001);
        // Payments are checked for NFC-e only; the NF-e built below has no payment entries. They
        // must equal the document's value, so change has to be taken off first.
        if (n.Ide.mod == 65) {
            double pago = 0;
            for (const TNFeDetPag &p : n.Pag.detPag)
                pago += p.vPag;
            EXPECT_NEAR(pago, t.vNF, 0.001);
        }
    }
};

TEST_F(NFeDocumento, CashNFCeFieldByField) {
    TItem arroz;
    arroz.Descricao = QStringLiteral("ARROZ TIPO 1 PACOTE 5KG LONGO FINO");
    arroz.Quantidade = 2;
    arroz.Valor = 12.51;
    arroz.Desconto = 1.00;
    arroz.EAN = QStringLiteral("7891000315507");
    TItem cafe;
    cafe.Produto = 11;
    cafe.Descricao = QStringLiteral("CAFE 500GR");
    cafe.Quantidade = 1.5;
    cafe.Valor = 12.32;
    // Situation 060 has to come out as CSOSN 500, because the company is in the Simples Nacional
    // regime.
    cafe.CST = QStringLiteral("060");
    cafe.EAN = QStringLiteral("7890000000010"); // wrong check digit
    TItem cancelado;
    cancelado.Cancelado = QStringLiteral("S");
    // 2 x 12.51 = 25.02 and 1.5 x 12.32 = 18.48 make 43.50, less 1.00 of discount 42.50, which is
    // the 50.00 handed over less 7.50 of change. The cancelled third line counts nowhere.
    const int id = Zelimo({arroz, cafe, cancelado}, {{.Tipo = 0, .Valor = 50.00, .Troco = 7.50}});

    ASSERT_TRUE(Dm->GerarNFe(id, false, true, false)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(Acbr.NotasFiscais.size(), 1u);
    const TNFe &n = Nota();
    // The number taken from the pool is written back to the order with ten digits, and the pool
    // row is tied to the order in turn, so that no other order gets it.
    EXPECT_EQ(Scalar(QStringLiteral("select numero_doc from zelimo where id = %1").arg(id)).toString(),
              QStringLiteral("0000000001"));
    EXPECT_EQ(Scalar(QStringLiteral("select codigo_zelimo from sequencia where sequencia = 1")).toInt(), id);

    // The document's code is the order's id, while its number comes from the pool.
    EXPECT_EQ(n.Ide.cNF, id);
    EXPECT_EQ(n.Ide.nNF, 1);
    EXPECT_EQ(n.Ide.mod, 65);
    EXPECT_EQ(n.Ide.serie, 1);
    EXPECT_EQ(n.Ide.natOp, QStringLiteral("VENDA DE MERCADORIA"));
    EXPECT_EQ(n.Ide.tpEmis, 1);
    EXPECT_EQ(n.Ide.tpAmb, 2);
    EXPECT_EQ(n.Ide.cUF, 35);
    EXPECT_EQ(n.Ide.cMunFG, 3550308);
    EXPECT_EQ(n.Ide.idDest, 1);
    EXPECT_EQ(n.Ide.tpImp, 4);
    EXPECT_EQ(n.Ide.indFinal, 1);
    EXPECT_EQ(n.Ide.indPres, 1);
    EXPECT_EQ(n.Ide.verProc, VersaoExecutavel());
    // The test clock is fixed, so the time of issue can be compared exactly.
    EXPECT_DOUBLE_EQ(n.Ide.dhEmi, TestClock::At(2025, 3, 10, 14, 5, 0));
    EXPECT_TRUE(n.Ide.xJust.isEmpty());

    EXPECT_EQ(n.Emit.CRT, 1);
    EXPECT_EQ(n.Emit.CNPJCPF, QStringLiteral("12345678000195"));
    EXPECT_EQ(n.Emit.xNome, QStringLiteral("MERCADO ZELIMO LTDA"));
    EXPECT_EQ(n.Emit.CNAE, QStringLiteral("4711302"));
    EXPECT_EQ(n.Emit.EnderEmit.CEP, 1310100);
    EXPECT_EQ(n.Emit.EnderEmit.cMun, 3550308);
    EXPECT_EQ(n.Emit.EnderEmit.UF, QStringLiteral("SP"));
    EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058);

    // The eleven digits are a CPF. A consumer without state registration gets indicator 9 and an
    // empty IE.
    EXPECT_EQ(n.Dest.CNPJCPF, QStringLiteral("12345678901"));
    EXPECT_EQ(n.Dest.indIEDest, 9);
    EXPECT_TRUE(n.Dest.IE.isEmpty());
    EXPECT_EQ(n.Dest.xNome, QStringLiteral("CONSUMIDOR FINAL"));
    EXPECT_EQ(n.Dest.EnderDest.xLgr, QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(n.Dest.EnderDest.cMun, 3550308);
    EXPECT_EQ(n.Dest.EnderDest.CEP, 1310100);
    EXPECT_EQ(n.Entrega.xBairro, QStringLiteral("CENTRO"));
    EXPECT_EQ(n.Entrega.CNPJCPF, QStringLiteral("12345678901"));

    ASSERT_EQ(n.Det.size(), 2u);
    const TNFeProd &p1 = n.Det[0].Prod, &p2 = n.Det[1].Prod;
    EXPECT_EQ(n.Det[1].nItem, 2);
    EXPECT_EQ(p1.cProd, QStringLiteral("000010"));
    EXPECT_EQ(p1.cEAN, QStringLiteral("7891000315507"));
    // On an NFC-e the product name is brought to 22 characters: the 33 of this one are cut, and
    // the shorter name of the second line is filled with underscores.
    EXPECT_EQ(p1.xProd, QStringLiteral("ARROZ TIPO 1 PACOTE 5K"));
    EXPECT_EQ(p1.NCM, QStringLiteral("22021000"));
    EXPECT_EQ(p1.CEST, QStringLiteral("0301900"));
    EXPECT_EQ(p1.uCom, QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(p1.qCom, 2);
    EXPECT_DOUBLE_EQ(p1.vUnCom, 12.51);
    EXPECT_DOUBLE_EQ(p1.vProd, 25.02);
    EXPECT_DOUBLE_EQ(p1.vDesc, 1.00);
    EXPECT_EQ(n.Det[0].ICMS.CSOSN, 102);
    // A barcode whose check digit does not match is left out of the document, and the line itself
    // stays.
    EXPECT_TRUE(p2.cEAN.isEmpty());
    EXPECT_EQ(p2.xProd, QStringLiteral("CAFE 500GR____________"));
    EXPECT_TRUE(p2.CEST.isEmpty());
    EXPECT_EQ(p2.uCom, QStringLiteral("KG"));
    EXPECT_EQ(n.Det[1].ICMS.CSOSN, 500);

    const TNFeICMSTot &t = n.Total.ICMSTot;
    EXPECT_DOUBLE_EQ(t.vProd, 43.50);
    EXPECT_DOUBLE_EQ(t.vDesc, 1.00);
    EXPECT_DOUBLE_EQ(t.vNF, 42.50);
    EXPECT_DOUBLE_EQ(t.vBC, 0);
    EXPECT_EQ(n.Transp.modFrete, 9);
    EXPECT_TRUE(n.Cobr.dup.empty());
    ASSERT_EQ(n.Pag.detPag.size(), 1u);
    EXPECT_EQ(n.Pag.detPag[0].tPag, QStringLiteral("01"));
    // The entry holds the cash kept, 50.00 - 7.50, while the additional information below shows
    // the amount handed over and the change apart.
    EXPECT_DOUBLE_EQ(n.Pag.detPag[0].vPag, 42.50);
    EXPECT_EQ(n.InfAdic.infCpl,
              QStringLiteral("* * * PAGTO DINHEIRO: R$50,00 * * * \r\n"
                             "* * * PAGTO TICKET..: R$0,00 * * * \r\n"
                             "* * * VALOR DO TROCO: R$7,50 * * * \r\n"
                             "Val Aprox trib. Fed. R$1,50 Est. R$2,25 Mun. R$0,00 Fonte IBPT\r\n"
                             "Operador: ANA - Caixa: 001"));
    ConfereSomas(n);
}

TEST_F(NFeDocumento, EveryPaymentKindHasItsEntryAndTheyAddUpToTheDocument) {
    // This global supplies the CNPJ of the card entries. It is cleared right after the build so
    // that it does not reach other tests.
    gTefCnpjOperadora = QStringLiteral("01027058000191");
    TItem item;
    item.Valor = 100;
    // DEBITO becomes code 04 and CREDITO 03. Vincular "S" gives tpIntegra 1, and without it the
    // result is 2. The card brand has to be recognised inside "cielo/visa" too.
    const int id = Zelimo({item}, {{.Tipo = 2,
                                    .Valor = 20,
                                    .TipoTEF = QStringLiteral("DEBITO"),
                                    .Rede = QStringLiteral("cielo/visa"),
                                    .NSU = QStringLiteral("111")},
                                   {.Tipo = 2,
                                    .Valor = 30,
                                    .TipoTEF = QStringLiteral("CREDITO"),
                                    .Vincular = QStringLiteral("S"),
                                    .Rede = QStringLiteral("MASTERCARD"),
                                    .NSU = QStringLiteral("222")},
                                   {.Tipo = 8, .Valor = 25},
                                   {.Tipo = 1, .Valor = 10},
                                   {.Tipo = 3, .Valor = 5},
                                   {.Tipo = 4, .Valor = 12, .Troco = 2},
                                   {.Tipo = 7, .Valor = 0}});
    ASSERT_TRUE(Dm->GerarNFe(id, false, true, false)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    gTefCnpjOperadora.clear();
    const TNFe &n = Nota();
    struct Esperado {
        const char *tPag;
        double vPag;
        bool Cartao;
        int tpIntegra;
        const char *tBand, *cAut;
    };
    // Seven payments give six entries, since the one of 0 is left out. They come in the order of
    // Tipo, not in the order they were entered, and the 12 less 2 of change appears as 10: 10 + 20
    // + 30 + 5 + 10 + 25 = 100.
    const Esperado esperados[] = {{"02", 10, false, 2, "", ""},     {"04", 20, true, 2, "01", "111"},
                                  {"03", 30, true, 1, "02", "222"}, {"05", 5, false, 2, "", ""},
                                  {"05", 10, false, 2, "", ""},     {"17", 25, false, 2, "", ""}};
    ASSERT_EQ(n.Pag.detPag.size(), std::size(esperados));
    for (std::size_t i = 0; i < std::size(esperados); ++i) {
        SCOPED_TRACE(i);
        const TNFeDetPag &p = n.Pag.detPag[i];
        EXPECT_EQ(p.tPag, QLatin1String(esperados[i].tPag));
        EXPECT_DOUBLE_EQ(p.vPag, esperados[i].vPag);
        EXPECT_EQ(p.Cartao, esperados[i].Cartao);
        // The last three columns of the table count only for cards; for the other kinds they are
        // fillers and are not compared.
        if (p.Cartao) {
            EXPECT_EQ(p.tpIntegra, esperados[i].tpIntegra);
            EXPECT_EQ(p.tBand, QLatin1String(esperados[i].tBand));
            EXPECT_EQ(p.cAut, QLatin1String(esperados[i].cAut));
            EXPECT_EQ(p.CNPJ, QStringLiteral("01027058000191"));
        }
    }
    // The text shows the ticket as handed over, 12.00, although its payment entry is 10.00.
    EXPECT_TRUE(n.InfAdic.infCpl.contains(QStringLiteral("PAGTO TICKET..: R$12,00")));
    EXPECT_TRUE(n.InfAdic.infCpl.contains(QStringLiteral("VALOR DO TROCO: R$2,00")));
    ConfereSomas(n);
}

// An order discount the closing did not spread onto the lines, and an order surcharge, go onto the lines; a
// discount the lines already carry is not counted twice.
TEST_F(NFeDocumento, OrderDiscountAndSurchargeAreSpreadSoTotalsAreTheLinesSums) {
    TItem a, b;
    a.Valor = 10;
    b.Produto = 11;
    b.Valor = 20;
    // The last two arguments are the order's discount and surcharge. Split by line value, 10
    // against 20, the 3.00 becomes 1.00 and 2.00 and the 1.50 becomes 0.50 and 1.00: 30.00 - 3.00
    // + 1.50 = 28.50.
    const int naoRateado = Zelimo({a, b}, {{.Tipo = 0, .Valor = 28.50}}, 3.00, 1.50);
    ASSERT_TRUE(Dm->GerarNFe(naoRateado, false, true, false))
        << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    {
        // The block ends this reference before the next build replaces the document.
        const TNFe &n = Nota();
        ASSERT_EQ(n.Det.size(), 2u);
        EXPECT_DOUBLE_EQ(n.Det[0].Prod.vDesc, 1.00);
        EXPECT_DOUBLE_EQ(n.Det[1].Prod.vDesc, 2.00);
        EXPECT_DOUBLE_EQ(n.Det[0].Prod.vOutro, 0.50);
        EXPECT_DOUBLE_EQ(n.Det[1].Prod.vOutro, 1.00);
        EXPECT_DOUBLE_EQ(n.Total.ICMSTot.vDesc, 3.00);
        EXPECT_DOUBLE_EQ(n.Total.ICMSTot.vOutro, 1.50);
        EXPECT_DOUBLE_EQ(n.Total.ICMSTot.vNF, 28.50);
        ConfereSomas(n);
    }

    // Spread already: each line carries its share of the order discount.
    a.DescontoTotal = 1.00;
    b.DescontoTotal = 2.00;
    const int rateado = Zelimo({a, b}, {{.Tipo = 0, .Valor = 27.00}}, 3.00);
    // Gives the order the totals before and after the discount, 30 and 27, to agree with lines
    // that already carry their shares.
    Exec(QStringLiteral("update zelimo set valor = 30, valor_total = 27 where id = %1").arg(rateado));
    ASSERT_TRUE(Dm->GerarNFe(rateado, false, true, false))
        << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    const TNFe &n = Nota();
    EXPECT_DOUBLE_EQ(n.Det[0].Prod.vProd, 10.00);
    EXPECT_DOUBLE_EQ(n.Det[1].Prod.vDesc, 2.00);
    // 3.00 and not 6.00: the order's discount was recognised as the same one the lines carry.
    EXPECT_DOUBLE_EQ(n.Total.ICMSTot.vDesc, 3.00);
    EXPECT_DOUBLE_EQ(n.Total.ICMSTot.vNF, 27.00);
    ConfereSomas(n);

    // Three lines of an uneven split: the cents rounding left over goes to the last one.
    TItem c = a;
    // c was copied while a still had a share, so it is cleared separately. With b back at 10 the
    // three lines have equal value and none has a share yet.
    c.DescontoTotal = 0;
    a.DescontoTotal = b.DescontoTotal = 0;
    b.Valor = 10;
    const int terco = Zelimo({a, b, c}, {{.Tipo = 0, .Valor = 29.00}}, 1.00);
    ASSERT_TRUE(Dm->GerarNFe(terco, false, true, false));
    EXPECT_DOUBLE_EQ(Nota().Det[0].Prod.vDesc, 0.33);
    EXPECT_DOUBLE_EQ(Nota().Det[2].Prod.vDesc, 0.34);
    EXPECT_DOUBLE_EQ(Nota().Total.ICMSTot.vNF, 29.00);
    ConfereSomas(Nota());
}

// A normal-regime company's NF-e to a taxpayer in another state: ICMS and ICMS-ST of the lines, the import
// group of an exempt line, PIS and COFINS, the billing and the transport.
TEST_F(NFeDocumento, NormalRegimeNFeWithSubstitutionLines) {
    // This setting of the company has to reach the document as CRT 3, so the lines carry CST codes
    // and no CSOSN.
    Empresa(2);
    // The figures belong together: 100 with a margin of 40% gives the base of 140, and 18% of it
    // is 25.20, which less the 18.00 of the line's own ICMS leaves 7.20 of ICMS-ST.
    TItem st;
    st.Valor = 100;
    st.CST = QStringLiteral("010");
    st.BaseICMS = 100;
    st.AliqICMS = 18;
    st.ValorICMS = 18;
    st.BaseST = 140;
    st.AliqST = 18;
    st.ValorST = 7.20;
    st.MVA = 40;
    st.CSTPis = st.CSTCofins = QStringLiteral("01");
    st.BasePis = st.BaseCofins = 100;
    st.AliqPis = 1.65;
    st.ValorPis = 1.65;
    st.AliqCofins = 7.6;
    st.ValorCofins = 7.6;
    TItem isento;
    isento.Produto = 11;
    isento.Valor = 50;
    isento.CST = QStringLiteral("040");
    // The customer's document has 14 digits, with punctuation, which marks a company; there are no
    // payments.
    const int id = Zelimo({st, isento}, {}, 0, 0, QString(), QStringLiteral("12.345.678/0001-95"));
    // Goods delivered in RJ by a company in SP make this an interstate operation, idDest 2.
    Exec(QStringLiteral("update zelimo set uf_end_entrega = 'RJ' where id = %1").arg(id));
    ASSERT_TRUE(Dm->GerarNFe(id, false, false, false))
        << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    const TNFe &n = Nota();
    EXPECT_EQ(n.Ide.mod, 55);
    EXPECT_EQ(n.Ide.idDest, 2);
    EXPECT_EQ(n.Ide.tpImp, 1);
    EXPECT_EQ(n.Ide.indFinal, 0);
    EXPECT_EQ(n.Emit.CRT, 3);
    EXPECT_EQ(n.Dest.indIEDest, 1);
    EXPECT_EQ(n.Dest.IE, QStringLiteral("123456789"));
    // On an NF-e the name is not filled up with underscores as it is on the NFC-e.
    EXPECT_EQ(n.Det[0].Prod.xProd, QStringLiteral("ARROZ"));
    const TNFeICMS &icms = n.Det[0].ICMS;
    // The first of the three digits in "010" is the origin of the goods; the situation code is the
    // other two.
    EXPECT_EQ(icms.CST, QStringLiteral("10"));
    EXPECT_EQ(icms.CSOSN, 0);
    EXPECT_DOUBLE_EQ(icms.vBC, 100);
    EXPECT_DOUBLE_EQ(icms.pICMS, 18);
    EXPECT_DOUBLE_EQ(icms.vBCST, 140);
    EXPECT_DOUBLE_EQ(icms.vICMSST, 7.20);
    EXPECT_DOUBLE_EQ(icms.pMVAST, 40);
    EXPECT_FALSE(n.Det[0].II.Informado);
    EXPECT_TRUE(n.Det[0].PIS.Informado);
    EXPECT_EQ(n.Det[0].PIS.CST, QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(n.Det[0].COFINS.vCOFINS, 7.6);
    EXPECT_EQ(n.Det[1].ICMS.CST, QStringLiteral("40"));
    // Of the two lines only the exempt one has the import group, with the line's value in it. The
    // document's value does not include it.
    EXPECT_TRUE(n.Det[1].II.Informado);
    EXPECT_DOUBLE_EQ(n.Det[1].II.vII, 50);
    // This line was given no PIS code, so the group is absent instead of being sent with zeros.
    EXPECT_FALSE(n.Det[1].PIS.Informado);
    const TNFeICMSTot &t = n.Total.ICMSTot;
    EXPECT_DOUBLE_EQ(t.vBC, 100);
    EXPECT_DOUBLE_EQ(t.vICMS, 18);
    EXPECT_DOUBLE_EQ(t.vBCST, 140);
    EXPECT_DOUBLE_EQ(t.vST, 7.20);
    EXPECT_DOUBLE_EQ(t.vPIS, 1.65);
    // 100 + 50 of goods plus 7.20 of ICMS-ST. ICMS and PIS are already inside the price and are
    // not added.
    EXPECT_DOUBLE_EQ(t.vNF, 157.20);
    EXPECT_EQ(n.Transp.modFrete, 0);
    EXPECT_TRUE(n.Pag.detPag.empty());
    EXPECT_EQ(n.Cobr.fat.nFat, QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0')));
    EXPECT_DOUBLE_EQ(n.Cobr.fat.vLiq, 150);
    ASSERT_EQ(n.Cobr.dup.size(), 1u);
    // The single instalment falls due 30 days after the fixed date of issue, 10 March.
    EXPECT_DOUBLE_EQ(n.Cobr.dup[0].dVenc, TestClock::At(2025, 4, 9));
    EXPECT_TRUE(n.InfAdic.infCpl.startsWith(QStringLiteral("* * * PAGTO DINHEIRO: R$0,00 * * * ")));
    ConfereSomas(n);

    // A customer with a personal tax number is exempt from the state registration.
    const int cpf = Zelimo({isento}, {}, 0, 0, QString(), QStringLiteral("123.456.789-01"));
    ASSERT_TRUE(Dm->GerarNFe(cpf, false, false, false));
    EXPECT_EQ(Nota().Dest.indIEDest, 2);
    EXPECT_TRUE(Nota().Dest.IE.isEmpty());
    // No delivery state was changed for this order, so the operation stays inside the state.
    EXPECT_EQ(Nota().Ide.idDest, 1);
}

TEST_F(NFeDocumento, SimplesNacionalSituationCodesByModelAndCreditAppropriation) {
    // Esperados holds the CSOSN expected for each of the four lines, in the order of csts.
    struct Caso {
        bool NFCe, Apropria;
        int Esperados[4]; // CST 000, 010, 030, 099
    };
    TItem linhas[4];
    const char *csts[] = {"000", "010", "030", "099"};
    for (int i = 0; i < 4; ++i)
        linhas[i].CST = QLatin1String(csts[i]);
    const int id = Zelimo({linhas[0], linhas[1], linhas[2], linhas[3]}, {{.Tipo = 0, .Valor = 40}});
    // Appropriation changes the codes on an NF-e, for example 101 in place of 102 for CST 000. On
    // an NFC-e it has no effect: the third row asks for it and gets the codes of the second. CST
    // 099 has no counterpart and stays 0.
    for (const Caso &c : {Caso{false, true, {101, 203, 900, 0}}, Caso{false, false, {102, 202, 203, 0}},
                          Caso{true, true, {102, 202, 203, 0}}}) {
        SCOPED_TRACE(testing::Message() << "NFCe " << c.NFCe << " Apropria " << c.Apropria);
        // The same order is built three times, so each build starts from what the one before
        // stored.
        ASSERT_TRUE(Dm->GerarNFe(id, c.Apropria, c.NFCe, false));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Nota().Det[i].ICMS.CSOSN, c.Esperados[i]) << csts[i];
    }
    // The number was taken once: the later builds kept it.
    EXPECT_EQ(
        Scalar(QStringLiteral("select count(*) from sequencia where codigo_zelimo is not null")).toInt(), 1);
}

TEST_F(NFeDocumento, NumberKeptTakenOrRefused) {
    TItem item;
    const QList<TPagamento> pago{{.Tipo = 0, .Valor = 10}};
    // A number set elsewhere stays, and the pool is not touched.
    const int comNumero = Zelimo({item}, pago, 0, 0, QStringLiteral("0000000045"));
    ASSERT_TRUE(Dm->GerarNFe(comNumero, false, true, false));
    // The stored text "0000000045" is used as number 45 without its leading zeros.
    EXPECT_EQ(Nota().Ide.nNF, 45);
    EXPECT_EQ(
        Scalar(QStringLiteral("select count(*) from sequencia where codigo_zelimo is not null")).toInt(), 0);
    // Ten zeros and the text NULL mean no number yet.
    const int zeros = Zelimo({item}, pago, 0, 0, QStringLiteral("0000000000"));
    // Written in lower case here, so the comparison with NULL must not depend on case.
    const int nulo = Zelimo({item}, pago, 0, 0, QStringLiteral("null"));
    ASSERT_TRUE(Dm->GerarNFe(zeros, false, true, false));
    EXPECT_EQ(Nota().Ide.nNF, 1);
    ASSERT_TRUE(Dm->GerarNFe(nulo, false, true, false));
    EXPECT_EQ(Nota().Ide.nNF, 2);
    EXPECT_EQ(Scalar(QStringLiteral("select numero_doc from zelimo where id = %1").arg(nulo)).toString(),
              QStringLiteral("0000000002"));

    // With the contingency flag the document is an offline NFC-e with its reason.
    ASSERT_TRUE(Dm->GerarNFe(comNumero, false, true, true));
    // The flag outweighs the normal emission set by sFormas: the form becomes 9 instead of 1.
    EXPECT_EQ(Nota().Ide.tpEmis, 9);
    EXPECT_EQ(Nota().Ide.xJust, QStringLiteral("FALHA TECNICA - FALTA DE CONEXÃO INTERNET"));
    EXPECT_GT(Nota().Ide.dhCont, 0);

    // An empty pool stops the build: no document goes out numbered 0.
    Pool(3, 0);
    // Marks whatever number is still free as taken, so that the next order finds none.
    Exec(QStringLiteral("update sequencia set codigo_zelimo = 1 where codigo_zelimo is null"));
    const int semNumero = Zelimo({item}, pago);
    Dialogs.ExpectBox(QStringLiteral("Não há número de documento fiscal livre")).Containing();
    EXPECT_FALSE(Dm->GerarNFe(semNumero, false, true, false));
    // After the refusal the order still has no number, so it can be built again once the pool is
    // filled.
    EXPECT_TRUE(Scalar(QStringLiteral("select numero_doc from zelimo where id = %1").arg(semNumero))
                    .toString()
                    .isEmpty());

    // A zelimo that does not exist, and a document code that is not a number.
    Dialogs.ExpectBox(QStringLiteral("Zelimo não encontrado: 999"));
    EXPECT_FALSE(Dm->GerarNFe(999, false, true, false));
    // This order was built twice above, so the letter in zelimo_num is the only thing that can
    // stop it now.
    Exec(QStringLiteral("update zelimo set zelimo_num = 'A1' where id = %1").arg(comNumero));
    Dialogs.ExpectAnyBox();
    EXPECT_FALSE(Dm->GerarNFe(comNumero, false, true, false));
}

} // namespace
