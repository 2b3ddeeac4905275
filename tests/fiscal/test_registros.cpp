// Fiscal registers on a real till database: the stored-digest check over saved and altered rows, the
// Z-reduction capture from the printer's data, the day closing, the issued-DAV file and the pending
// pre-sales issued on the fiscal printer.
#include "FiscalTest.h"

#include "MD5.h"
#include "Paths.h"
#include "TestClock.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QFile>

namespace {

// Decoded as UTF-8 because expected dialog texts hold accented letters.
QString S(const char *utf8) {
    return QString::fromUtf8(utf8);
}
// Right-hand padding of the fixed-width fields in the expected lines; zero gives an empty string.
QString B(int n) {
    return QString(n, QLatin1Char(' '));
}

// Fixture with four products, one for each tax classification, so that a single sale can bring out
// every tax code of the DAV file. Its helpers save reductions through the data module and read the
// totaliser rows back with plain queries.
class Registros : public FiscalTest {
protected:
    void SetUp() override {
        FiscalTest::SetUp();
        // A fatal failure in the base SetUp returns only from there; this stops the inserts from
        // running on a setup that failed.
        if (HasFatalFailure()) return;
        Classificacao(1, 1, 0);  // substitution
        Classificacao(2, 2, 18); // taxed 18 %
        Classificacao(3, 0, 0);  // exempt
        Classificacao(4, 2, 7);  // taxed 7 %
        // The arguments are code, unit, classification id and price, so the classifications must
        // exist first. The prices are the basis of the totals expected in the DAV test.
        Produto(11, "UN", 1, 1.5);
        Produto(12, "KG", 2, 2);
        Produto(13, "LT", 3, 3);
        Produto(14, "CX", 4, 4.25);
    }

    // A reduction row and one totaliser row saved through their datasets.
    int Reducao(const QString &serie, int crz, int cooFinal) {
        Dm->PAFECF->gSerial = serie;
        // No row has id -1, so the dataset opens empty and ready for the append.
        Dm->Dados_60M(-1);
        Dm->Cds60M->Append();
        Dm->Cds60M->FieldByName(S("CONTADOR_REDUCAO"))->SetAsInteger(crz);
        Dm->Cds60M->FieldByName(S("COO_INICIAL"))->SetAsInteger(1);
        Dm->Cds60M->FieldByName(S("COO_FINAL"))->SetAsInteger(cooFinal);
        // ASSERT_TRUE can't be used in a function that returns a value; a failed save is recorded
        // and the test goes on.
        EXPECT_TRUE(GravaTransacao(Dm->Cds60M));
        return Dm->Cds60M->FieldByName(S("ID"))->AsInteger();
    }

    // The reduction data of the printer, as INI text.
    static QString TextoReducao(const char *coo, const char *crz) {
        return S("[ECF]\r\nDataMovimento=14/01/2025\r\nDataHoraEmissao=15/01/2025 00:05:07\r\nNumCOO=") +
               QLatin1String(coo) + S("\r\nNumCRZ=") + QLatin1String(crz) +
               S("\r\nNumCRO=2\r\n[Totalizadores]\r\nVendaBruta=1500,25\r\nGrandeTotal=98765,43\r\n"
                 "TotalDescontos=1\r\nTotalDescontosISSQN=0,5\r\nTotalDescontosOPNF=0,25\r\n"
                 "TotalCancelamentos=3\r\nTotalCancelamentosISSQN=0\r\nTotalCancelamentosOPNF=1\r\n"
                 "[OutrasICMS]\r\nTotalSubstituicaoTributaria=100\r\nTotalNaoTributado=20\r\nTotalIsencao=10\r\n"
                 "[Aliquotas]\r\n01T1800=800,1\r\n03T1200=30\r\n");
    }

    // The rows of one reduction as "rate=amount", ordered by id and therefore by creation, which
    // lets the tests check the order of writing too. The rate is trimmed because the stored text
    // may be padded, and the amount comes out with a decimal comma.
    QStringList Totalizadores(int id60m) {
        QStringList r;
        TSQLQuery q;
        q.SQLConnection = &Conexao;
        q.SQL().Add(QStringLiteral("select aliquota_trib, totalizador from registro60a where id_reg60m = %1 "
                                   "order by id")
                        .arg(id60m));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r << Trim(q.Fields(0)->AsString()) + S("=") + FloatToStr(q.Fields(1)->AsFloat());
        return r;
    }
};

} // namespace

// Every kind of row is first saved through the data module, which stamps its digest. Then a table
// of cases checks the rows as saved and after direct SQL updates, which leave the old digest in
// place.
TEST_F(Registros, DigestCheckOfSavedRowsAndOfRowsAlteredBehindTheirBack) {
    const int zelimo = Venda(false, {{11, 2}, {12, 1}});
    // The highest id is the last item sold, the one of product 12.
    const int item = Scalar(S("select max(id) from zelimo_itens where idzelimo = %1").arg(zelimo)).toInt();
    // The payment dataset has to be opened for this zelimo before the append. The value of 5
    // matches the sale: 2 x 1.5 + 1 x 2.
    Dm->Dados_ZelimoFP(zelimo);
    Dm->CdsZelimoFP->Append();
    Dm->CdsZelimoFP->FieldByName(S("TIPO_DOCUMENTO"))->SetAsInteger(0);
    Dm->CdsZelimoFP->FieldByName(S("DESCRICAO"))->SetAsString(S("Dinheiro"));
    Dm->CdsZelimoFP->FieldByName(S("VALOR"))->SetAsFloat(5);
    ASSERT_TRUE(GravaTransacao(Dm->CdsZelimoFP)) << Dialogs.Texts().join(S("|")).toStdString();
    const int pagamento = Dm->CdsZelimoFP->FieldByName(S("ID"))->AsInteger();
    // The product's digest is stamped when the data module saves it.
    Dm->Dados_Produto(11);
    // No field is changed: entering edit mode is enough for the save to stamp the row.
    Dm->CdsProdutos->Edit();
    ASSERT_TRUE(GravaTransacao(Dm->CdsProdutos)) << Dialogs.Texts().join(S("|")).toStdString();
    const int reducao = Reducao(S("BE01"), 7, 30);
    // The call takes no reduction id, so it has to follow Reducao, which leaves its new row
    // current in Cds60M.
    ASSERT_TRUE(Dm->CriaRegistro60A(S("1800"), 12.5));
    const int totalizador = Dm->Cds60A->FieldByName(S("ID"))->AsInteger();
    // Different from the 32 that a later case writes into the control row.
    Dm->PAFECF->gCOO = 31;
    Dm->Dados_DocECF(0);
    Dm->CdsControleDoc->Append();
    Dm->CdsControleDoc->FieldByName(S("SIGLA"))->SetAsString(S("RV"));
    ASSERT_TRUE(GravaTransacao(Dm->CdsControleDoc));
    const int controle = Dm->CdsControleDoc->FieldByName(S("ID"))->AsInteger();

    // ID is the row itself or, for items, payments and totalisers, the parent row, with ID1 then
    // naming the row. ID also fills %1 in the altering statement, so for those three kinds the
    // update goes by the parent.
    struct TCaso {
        const char *Caso;
        int Tipo, ID, ID1;
        const char *Altera; // a statement run before the check, or none
        bool Esperado;
    };
    // Alterations are not undone, so the order matters: first the rows as saved, then the changes
    // that the digest ignores, and last those that break it. Once a row's digest is broken, no
    // later case on that row can expect true.
    const TCaso casos[] = {
        {"zelimo as saved", 0, zelimo, 0, nullptr, true},
        {"item as saved", 1, zelimo, item, nullptr, true},
        {"product as saved", 2, 11, 0, nullptr, true},
        {"reduction as saved", 5, reducao, 0, nullptr, true},
        {"totaliser as saved", 6, reducao, totalizador, nullptr, true},
        {"control row as saved", 7, controle, 0, nullptr, true},
        {"payment as saved", 8, zelimo, pagamento, nullptr, true},
        {"kind outside 0 to 8", 99, 0, 0, nullptr, true},
        {"zelimo not found", 0, 999, 0, nullptr, false},
        {"item not found", 1, zelimo, 999, nullptr, false},
        {"movement date is a time stamp", 5, reducao, 0,
         "update registro60m set data_movimento = '2020-01-01' where id = %1", true},
        {"time stamp of the zelimo", 0, zelimo, 0, "update zelimo set data_zelimo = '2020-01-01' where id = %1", true},
        // The digest takes the first half of a short record's text: the counted columns are the leading ones.
        {"serial of the reduction (text)", 5, reducao, 0, "update registro60m set seriaecf = 'BE02' where id = %1",
         false},
        {"counter of the reduction (integer)", 5, reducao, 0,
         "update registro60m set contador_reducao = 8 where id = %1", false},
        {"gross sales (float)", 5, reducao, 0, "update registro60m set venda_bruta = 1 where id = %1", false},
        {"till of the zelimo", 0, zelimo, 0, "update zelimo set caixa = '002' where id = %1", false},
        {"quantity of the item", 1, zelimo, item, "update zelimo_itens set quantidade = 9 where idzelimo = %1", false},
        {"value of the payment", 8, zelimo, pagamento, "update zelimo_formapag set valor = 1 where idzelimo = %1",
         false},
        {"receipt of the control row", 7, controle, 0, "update controledocecf set coo = 32 where id = %1", false},
        {"totaliser amount", 6, reducao, totalizador, "update registro60a set totalizador = 1 where id_reg60m = %1",
         false},
        {"product price", 2, 11, 0, "update produtos set preco_venda = 99 where id = %1", false},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Caso);
        // Direct SQL goes past the data module, so the stored digest isn't recalculated.
        if (c.Altera) Exec(QString::fromLatin1(c.Altera).arg(c.ID));
        EXPECT_EQ(Dm->VerificaMD5Registro(c.Tipo, c.ID, c.ID1), c.Esperado);
    }
    // The technical data: no row is no match.
    EXPECT_FALSE(Dm->VerificaMD5Registro(4, 0, 0));
}

TEST_F(Registros, ReductionCaptureWritesTheSummaryAndOneRowPerTotaliser) {
    // Shortly after midnight: the reduction is issued on the 15th at 00:05:07 but belongs to the
    // movement of the 14th.
    Clock.Set(TestClock::At(2025, 1, 15, 0, 10, 0));
    Dm->PAFECF->gSerial = ECF->Serie;
    // An earlier reduction of another printer does not give this one its first receipt.
    Reducao(S("OUTRA"), 3, 900);
    Reducao(ECF->Serie, 40, 41);
    Dm->PAFECF->gSerial = ECF->Serie;
    ECF->TextoUltimaReducaoZ = TextoReducao("000077", "000041");
    // Position matters: 18 is first, 7 second and 12 third, which pairs them with the 01 and 03
    // keys of the text. The 7 % rate has no key there and must still get a row, with zero.
    ECF->AliquotasProgramadas = {{18, "T", 0}, {7, "T", 0}, {12, "T", 0}};
    ASSERT_TRUE(Dm->GravaDadosUltimaReducaoZ(true)) << Dialogs.Texts().join(S("|")).toStdString();
    // The text of the printer is also kept on disk, byte for byte.
    EXPECT_EQ(LeArquivo(Folder.Path(S("DadosUltimaReducaoZ.ini"))), ECF->TextoUltimaReducaoZ.toLatin1());

    const int id = Scalar(S("select id from registro60m where contador_reducao = 41")).toInt();
    // The lookups below all go by this id, so there is no point in going on without the row.
    ASSERT_GT(id, 0);
    auto coluna = [&](const char *c) {
        return Scalar(S("select %1 from registro60m where id = %2").arg(QLatin1String(c)).arg(id)).toString();
    };
    // This printer's previous reduction ended at 41, so the new one starts at 42.
    EXPECT_EQ(coluna("coo_inicial"), S("42"));
    EXPECT_EQ(coluna("coo_final"), S("77"));
    EXPECT_EQ(coluna("contador_reinicio"), S("2"));
    EXPECT_EQ(coluna("venda_bruta"), S("1500.25"));
    EXPECT_EQ(coluna("grande_total"), S("98765.43"));
    EXPECT_EQ(coluna("seriaecf"), ECF->Serie);
    auto momento = [&](const char *c) {
        return FormatDateTime(S("dd/mm/yyyy hh:nn:ss"),
                              Scalar(S("select %1 from registro60m where id = %2").arg(QLatin1String(c)).arg(id)).toDouble());
    };
    EXPECT_EQ(momento("data_movimento"), S("14/01/2025 00:00:00"));
    // The moment of issue is split: this column keeps the day at midnight, and the time goes to
    // hora_emissao.
    EXPECT_EQ(momento("data_emissao"), S("15/01/2025 00:00:00"));
    EXPECT_EQ(momento("hora_emissao").right(8), S("00:05:07"));
    // The order is part of the check: the programmed rates as the printer lists them, then
    // cancellations, discounts, substitution (F), not taxed (N) and exempt (I).
    EXPECT_EQ(Totalizadores(id), QStringList({"1800=800,1", "0700=0", "1200=30", "CANC=4", "DESC=1,75", "F=100",
                                              "N=20", "I=10"}));
    EXPECT_TRUE(Dm->VerificaMD5Registro(5, id, 0));

    // Captured again: the same row is edited, its first receipt kept.
    ECF->TextoUltimaReducaoZ = TextoReducao("000080", "000041");
    ASSERT_TRUE(Dm->GravaDadosUltimaReducaoZ(true));
    // Two rows are counters 40 and 41; a third would mean that the capture had inserted again.
    EXPECT_EQ(Scalar(S("select count(*) from registro60m where seriaecf = '%1'").arg(ECF->Serie)).toInt(), 2);
    EXPECT_EQ(coluna("coo_inicial"), S("42"));
    EXPECT_EQ(coluna("coo_final"), S("80"));
    // A stored reduction is identified by counter and serial together: the other printer has only
    // counter 3.
    EXPECT_TRUE(Dm->VerificaJornadaGravada(41, ECF->Serie));
    EXPECT_FALSE(Dm->VerificaJornadaGravada(41, S("OUTRA")));

    // The day's own data: the reduction to come is the printer's counter plus one.
    ECF->TextoReducaoZ = TextoReducao("", "");
    ECF->CRZ = S("000041");
    ECF->Cupom = S("000099");
    ASSERT_TRUE(Dm->GravaDadosUltimaReducaoZ(false));
    EXPECT_EQ(Scalar(S("select coo_final from registro60m where contador_reducao = 42")).toInt(), 99);
    EXPECT_EQ(Scalar(S("select coo_inicial from registro60m where contador_reducao = 42")).toInt(), 81);

    // Without a printer model the capture answers False and writes nothing.
    SemModelo();
    // Counted after the successful captures, so the check is for no further totaliser rows, not
    // for an empty table.
    const int antes = Scalar(S("select count(*) from registro60a")).toInt();
    EXPECT_FALSE(Dm->GravaDadosUltimaReducaoZ(true));
    EXPECT_EQ(Scalar(S("select count(*) from registro60a")).toInt(), antes);
}

// The next first receipt is the last one stored plus one, or 1 when nothing is stored. Without a
// serial all printers count, so the 25 of B gives 26; with A it is 10 + 1 = 11, and the unknown C
// begins at 1.
TEST_F(Registros, FirstReceiptAndTotalsText) {
    EXPECT_EQ(Dm->RetornaCOOInicialRegistro(), S("1"));
    Reducao(S("A"), 1, 10);
    Reducao(S("B"), 1, 25);
    EXPECT_EQ(Dm->RetornaCOOInicialRegistro(), S("26"));
    EXPECT_EQ(Dm->RetornaCOOInicialRegistro(S("A")), S("11"));
    EXPECT_EQ(Dm->RetornaCOOInicialRegistro(S("C")), S("1"));
    // Each totaliser takes fourteen digits, the last two being decimals: 00000000123456 reads as
    // 1234.56 and 00000000000100 as 1. Position 3 lies past the end of the text, leaves nothing to
    // convert and throws.
    Dm->PAFECF->gTotalizadores = S("0000000012345600000000000100");
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalAliquota(1), 1234.56);
    EXPECT_DOUBLE_EQ(Dm->RetornaTotalAliquota(2), 1);
    EXPECT_THROW(Dm->RetornaTotalAliquota(3), EConvertError);
}

TEST_F(Registros, PrinterIdentificationFromTheTillsRow) {
    Exec(S("insert into dados_pdv (caixa, descricao, serial_ecf, ativo, sincronizado, letra_add, modelo_ecf, "
           "tipo_ecf, marca_ecf, versao_ecf, data_sb, hora_sb) values ('001', 'CAIXA 1', 'BE0000000000001', "
           "'S', "
           "'S', 'A', 'MP-4000 TH FI', 'ECF-IF', 'BEMATECH', '01.00.02', '2024-03-05', '14:07:09')"));
    // This row has a time but no date and a blank letter. Both date and time are expected as
    // blanks, eight and six, so a time without its date isn't used.
    Exec(S("insert into dados_pdv (caixa, descricao, serial_ecf, ativo, letra_add, modelo_ecf, tipo_ecf, "
           "marca_ecf, versao_ecf, hora_sb) values ('002', 'CAIXA 2', 'SW0000000000002', 'S', ' ', 'ST200', "
           "'ECF-IF', 'SWEDA', '01.00.05', '10:00:00')"));
    // The cases run in order and depend on each other: 003 has no row and must still show what 002
    // left in the fields.
    const struct {
        const char *Caixa;
        bool Encontrado;
        QStringList Campos; // letter, make, model, type, serial, version, date, time
    } casos[] = {
        {"001",
         true,
         {S("A"), S("BEMATECH"), S("MP-4000 TH FI"), S("ECF-IF"), S("BE0000000000001"), S("01.00.02"),
          S("20240305"), S("140709")}},
        {"002",
         true,
         {S(" "), S("SWEDA"), S("ST200"), S("ECF-IF"), S("SW0000000000002"), S("01.00.05"), S("        "),
          S("      ")}},
        // No row: the fields keep what the previous till left.
        {"003",
         false,
         {S(" "), S("SWEDA"), S("ST200"), S("ECF-IF"), S("SW0000000000002"), S("01.00.05"), S("        "),
          S("      ")}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Caixa);
        // The result alone tells whether the fields belong to this till, since a failed lookup
        // doesn't clear them.
        EXPECT_EQ(Dm->RetornaDadosImpressora(S(c.Caixa)), c.Encontrado);
        const TFuncoesPAF &p = *Dm->PAFECF;
        EXPECT_EQ(QStringList({p.pLetraMFAds, p.pMarcaECF, p.pModeloECF, p.pTipoECF, p.pSerial, p.pVersao,
                               p.pDataSP, p.pHoraSP}),
                  c.Campos);
    }
}

TEST_F(Registros, DayClosingEditsThisTillsRowOfThisPrinter) {
    // Set before the rows are saved, because the closing looks for a row of the current day.
    Clock.Set(TestClock::At(2025, 1, 15, 22, 0, 0));
    // Each row is saved under the till set here. Both rows share day, serial and counter, so only
    // the till can tell them apart.
    Dm->PAFECF->gCaixa = S("002");
    const int outra = Reducao(S("BE0000000000001"), 5, 10); // another till, same day
    Dm->PAFECF->gCaixa = S("001");
    const int minha = Reducao(S("BE0000000000001"), 5, 10);
    Dm->PAFECF->gSerial = S("BE0000000000001");
    // Edits the existing row instead of adding one: the counter goes from 5 to the printer's 41
    // and the grand total is filled in, while the last receipt still reads 10.
    ASSERT_TRUE(Dm->GravaFechamentoReg60M());
    EXPECT_EQ(Scalar(S("select coo_final from registro60m where id = %1").arg(minha)).toInt(), 10);
    EXPECT_EQ(Scalar(S("select grande_total from registro60m where id = %1").arg(minha)).toDouble(),
              12345.67);
    EXPECT_EQ(Scalar(S("select contador_reducao from registro60m where id = %1").arg(minha)).toInt(), 41);
    // The other till's row must keep its empty grand total, which reads as 0.
    EXPECT_EQ(Scalar(S("select grande_total from registro60m where id = %1").arg(outra)).toDouble(), 0);
    // The closing goes through the data module, so the digest has to match the new values.
    EXPECT_TRUE(Dm->VerificaMD5Registro(5, minha, 0));

    // The day's per-rate totals become totaliser rows of the current reduction.
    Dm->CdsReg60A->Append();
    Dm->CdsReg60A->FieldByName(S("ALIQUOTA_TRIB"))->SetAsString(S("1800"));
    Dm->CdsReg60A->FieldByName(S("TOTALIZADOR"))->SetAsFloat(50);
    Dm->CdsReg60A->Post();
    // Closed beforehand so that the call can't lean on a dataset left open by an earlier step.
    Dm->Cds60A->Close();
    ASSERT_TRUE(Dm->GravaFechamentoReg60A());
    EXPECT_EQ(Totalizadores(minha), QStringList({"1800=50"}));
}

TEST_F(Registros, IssuedDavFile) {
    Clock.Set(TestClock::At(2025, 1, 15, 10, 0, 0));
    // These four values aren't read from the sale: they must be set by hand, as the D2 lines print
    // them.
    Dm->PAFECF->gSerial = S("BE0000000000001");
    Dm->PAFECF->pTipoECF = S("ECF-IF");
    Dm->PAFECF->pMarcaECF = S("BEMATECH");
    Dm->PAFECF->pModeloECF = S("MP-4000 TH FI");
    // The company number has only thirteen digits here; the file is expected to fill it up to
    // fourteen with a leading zero.
    Exec(S("insert into empresa (id, cnpj_cpf, inscricao_rg, insc_munic, razao_social, crt, cod_assin) values (1, "
           "'1234567000190', '110042490114', '555', 'MERCADO ZELIMO LTDA', 0, 0)"));
    Dm->Dados_Empresa(1);
    const QString arquivo = Folder.Path(S("DAV.TXT"));

    // An empty period: the warning and no file.
    Dialogs.ExpectBox(S("Não foram encontrados dados para o período indicado!!!")).WithIcon(mtWarning);
    Dm->DavEmitidos(arquivo, TestClock::At(2025, 1, 15), TestClock::At(2025, 1, 15), true, Dm->CdsEmpresa);
    EXPECT_FALSE(QFile::exists(arquivo));

    // Totals: 2 x 1.5 + 1 x 2 + 1.5 x 3 + 4.25 = 13.75 for the first and 3 x 2 + 1.5 = 7.50 for
    // the second. The second sells the products in reverse order, which shows that the items
    // follow the sale and not the product code.
    const int dav1 = Venda(true, {{11, 2}, {12, 1}, {13, 1.5}, {14, 1}});
    const int dav2 = Venda(true, {{12, 3}, {11, 1}});
    Venda(false, {{11, 1}}); // not a DAV
    // The second DAV's last item was altered behind the data module's back.
    Exec(S("update zelimo_itens set descricao = 'ALTERADO' where idzelimo = %1 and num_item = 2").arg(dav2));
    Dm->DavEmitidos(arquivo, TestClock::At(2025, 1, 15), TestClock::At(2025, 1, 15), true, Dm->CdsEmpresa);

    // Ten digits with leading zeros; the lines put three more zeros in front.
    auto num = [](int id) { return StrZero(QString::number(id), 10); };
    auto valor = [](const char *digitos) { return QString::fromLatin1(digitos); };
    const QString cnpj = S("01234567000190"), ie = S("110042490114  ");
    // A D2 line, one per DAV. Serial, make and model are padded to 20 characters and the type to
    // 7, and the total has eight digits with two implied decimals: 13.75 becomes 00001375.
    auto d2 = [&](int id, const char *total) {
        return S("D2") + cnpj + S("BE0000000000001") + B(5) + S("0") + S("ECF-IF ") + S("BEMATECH") + B(12) +
               S("MP-4000 TH FI") + B(7) + S("000000") + S("000") + num(id) + S("20250115") + S("ZELIMO") + B(24) +
               valor(total) + S("000000");
    };
    // A D3 line, one per item. The description fills 100 characters. The quantity has seven digits
    // with three implied decimals, so 1.5 becomes 0001500, while the prices have eight digits with
    // two. The tax code is padded to 7.
    auto d3 = [&](int id, const char *item, int produto, const QString &descricao, const char *quant,
                  const char *unidade, const char *unitario, const char *total, const char *codigo) {
        return S("D3") + S("000") + num(id) + S("20250115") + QLatin1String(item) + S("0000") +
               QString::number(produto) + B(8) + descricao + B(100 - descricao.size()) + QLatin1String(quant) +
               QLatin1String(unidade) + B(3 - int(strlen(unidade))) + QLatin1String(unitario) + S("00000000") +
               S("00000000") + QLatin1String(total) + QLatin1String(codigo) + B(7 - int(strlen(codigo))) +
               S("N");
    };
    // All D2 lines come before the first D3 line, not each DAV followed by its items. The D9
    // trailer counts both kinds: 2 DAVs and 4 + 2 = 6 items.
    const QStringList linhas = {
        S("D1") + cnpj + ie + S("555") + B(11) + S("MERCADO ZELIMO LTDA") + B(31),
        d2(dav1, "00001375"),
        d2(dav2, "00000750"),
        d3(dav1, "001", 11, S("PRODUTO 11"), "0002000", "UN", "00000150", "00000300", "F1"),
        d3(dav1, "002", 12, S("PRODUTO 12"), "0001000", "KG", "00000200", "00000200", "01T1800"),
        d3(dav1, "003", 13, S("PRODUTO 13"), "0001500", "LT", "00000300", "00000450", "I2"),
        d3(dav1, "004", 14, S("PRODUTO 14"), "0001000", "CX", "00000425", "00000425", "02T0700"),
        d3(dav2, "001", 12, S("PRODUTO 12"), "0003000", "KG", "00000200", "00000600", "01T1800"),
        d3(dav2, "002", 11, S("?"), "0001000", "UN", "00000150", "00000150", "F1"),
        S("D9") + cnpj + ie + S("000002") + S("000006"),
    };
    // The last line ends with a line break too.
    EXPECT_EQ(QString::fromLatin1(LeArquivo(arquivo)), linhas.join(S("\r\n")) + S("\r\n"));

    // A zelimo altered behind its back shows "?" as its printer model.
    Exec(S("update zelimo set caixa = '777' where id = %1").arg(dav1));
    Dm->DavEmitidos(arquivo, TestClock::At(2025, 1, 15), TestClock::At(2025, 1, 15), true, Dm->CdsEmpresa);
    const QStringList lidas = QString::fromLatin1(LeArquivo(arquivo)).split(S("\r\n"));
    // The model starts after the record type (2), company number (14), serial (20), letter (1),
    // type (7) and make (20).
    EXPECT_EQ(lidas[1].mid(2 + 14 + 20 + 1 + 7 + 20, 20), S("?") + B(19));
    // The second DAV wasn't altered at this level, only in its item, so its D2 line stays as it
    // was.
    EXPECT_EQ(lidas[2], linhas[2]);

    // As a management report instead.
    Dm->DavEmitidos(arquivo, TestClock::At(2025, 1, 15), TestClock::At(2025, 1, 15), false, Dm->CdsEmpresa);
    EXPECT_EQ(ECF->Relatorio, QStringList({"DAV EMITIDOS\r\n", num(dav1) + " 0 15/01/25 ORCAMENTO   13,75\r\n",
                                           num(dav2) + " 0 15/01/25 ORCAMENTO   7,50\r\n"}));
}

TEST_F(Registros, PendingPreSaleListsAndTheirIssueOnThePrinter) {
    Clock.Set(TestClock::At(2025, 1, 15, 10, 0, 0));
    // Inserts a confirmed zelimo worth 5. An empty numpv makes it a DAV, any other a pre-sale. The
    // text of extra isn't stored: when it isn't empty it only adds numero_doc with the value 1.
    // The id is filled in first, in both of its places, and the remaining four markers in a single
    // call.
    auto zelimo = [this](int id, const char *data, const char *numpv, const char *extra = "") {
        Exec(S("insert into zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, idempresa, coo, "
               "confirmada, cancelado, abastecimento, data_zelimo, numpv, valor_total %4) values (%1, '%1', 1, 1, "
               "1, 1, 0, 'S', 'N', 'N', '%2', '%3', 5 %5)")
                 .arg(id)
                 .arg(QLatin1String(data), QLatin1String(numpv), QLatin1String(*extra ? ", numero_doc" : ""),
                      QLatin1String(*extra ? ", '1'" : "")));
    };
    zelimo(1, "2025-01-15", "0000000001");
    zelimo(2, "2025-01-14", "0000000002");
    zelimo(3, "2025-01-15", "");  // a DAV
    zelimo(4, "2025-01-15", "0000000004", "documented");
    // Written out in full because the helper always stores cancelado as N, and this one has to be
    // cancelled.
    Exec(S("insert into zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, idempresa, coo, "
           "confirmada, cancelado, abastecimento, data_zelimo, numpv) values (5, '5', 1, 1, 1, 1, 0, 'S', 'S', 'N', "
           "'2025-01-15', '0000000005')"));
    // Kind 0 lists both sorts, 1 the DAVs and 2 the pre-sales; a date of 0 means no limit by day.
    // The ids are sorted because the order of the list isn't under test.
    auto lista = [this](int tipo, TDateTime data) {
        QStringList ids;
        Dm->Dados_DavPrevendaAbertos(tipo, data);
        for (Dm->CdsDavPV->First(); !Dm->CdsDavPV->Eof(); Dm->CdsDavPV->Next())
            ids << Dm->CdsDavPV->FieldByName(S("ID"))->AsString();
        ids.sort();
        return ids;
    };
    // Number 4 is missing because it already has a document, and number 5 because it is cancelled.
    EXPECT_EQ(lista(0, 0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(lista(1, TestClock::At(2025, 1, 15)), QStringList({"3"}));
    EXPECT_EQ(lista(2, 0), QStringList({"1", "2"}));
    EXPECT_EQ(lista(2, TestClock::At(2025, 1, 14)), QStringList({"2"}));

    Exec(S("insert into zelimo_itens (id, idzelimo, idproduto, num_item, ean13, descricao, quantidade, valor, "
           "valor_total, cancelado) values (1, 1, 11, 1, '7890000000011', 'PRODUTO 11', 2, 1.5, 3, 'N')"));
    // A cancelled item isn't skipped on the receipt: it is sold and then cancelled there, so the
    // item numbers of receipt and sale stay in step.
    Exec(S("insert into zelimo_itens (id, idzelimo, idproduto, num_item, ean13, descricao, quantidade, valor, "
           "valor_total, cancelado) values (2, 1, 12, 2, '7890000000012', 'PRODUTO 12', 1, 2, 2, 'S')"));
    Dm->PAFECF->gDINHEIRO = S("01");

    // A printer that refuses: the pre-sale stays pending, no payment booked, the failure shown.
    SemModelo();
    // Two pre-sales fall within the date and each fails at a different step: number 1 at its first
    // item, and number 2, having none, only later.
    Dialogs.ExpectBox(S("Erro ao imprimir o registro no cupom!"));
    Dialogs.ExpectBox(S("Erro ao comunicar com a impressora!")); // the one of the day before has no items
    EXPECT_FALSE(Dm->LocalizaCancelaPrevendaPendente(TestClock::At(2025, 1, 15)));
    Dialogs.VerifyAllShown();
    // Read from the rows because the call answers False after a success as well.
    EXPECT_EQ(Scalar(S("select cancelado from zelimo where id = 1")).toString(), S("N"));
    EXPECT_EQ(Scalar(S("select count(*) from zelimo_formapag")).toInt(), 0);

    // The recording printer takes them: each is sold, paid in cash, closed with its numbers and cancelled.
    ComImpressora();
    // The date is an upper limit: the 14th takes number 2 and leaves number 1 for later.
    EXPECT_FALSE(Dm->LocalizaCancelaPrevendaPendente(TestClock::At(2025, 1, 14)));
    EXPECT_EQ(Scalar(S("select cancelado from zelimo where id = 2")).toString(), S("S"));
    EXPECT_EQ(Scalar(S("select cancelado from zelimo where id = 1")).toString(), S("N")) << "of a later day";
    // Number 2 has no items and still goes through to a closed receipt.
    EXPECT_EQ(ECF->Conta(S("FechaCupom")), 1);
    // Its receipt closed but not cancelled: the pre-sale stays pending with no payment, so the next issue
    // books one payment only.
    ECF->Falhas.insert(S("CancelaCupom"));
    Dialogs.ExpectAnyBox();
    EXPECT_FALSE(Dm->LocalizaCancelaPrevendaPendente(TestClock::At(2025, 1, 15)));
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Scalar(S("select cancelado from zelimo where id = 1")).toString(), S("N"));
    EXPECT_EQ(Scalar(S("select count(*) from zelimo_formapag where idzelimo = 1")).toInt(), 0);
    // Emptied so that the sequence checked below is that of the successful attempt alone.
    ECF->Falhas.clear();
    ECF->Chamadas.clear();
    EXPECT_FALSE(Dm->LocalizaCancelaPrevendaPendente(TestClock::At(2025, 1, 15)));
    // Three attempts have been made on this pre-sale, and only the last may leave a payment.
    EXPECT_EQ(Scalar(S("select count(*) from zelimo_formapag where idzelimo = 1")).toInt(), 1);
    EXPECT_EQ(Scalar(S("select cancelado from zelimo where id = 1")).toString(), S("S"));
    EXPECT_EQ(Scalar(S("select descricao || '=' || cast(valor as integer) from zelimo_formapag where idzelimo = 1")).toString(),
              S("Dinheiro=5"));
    QStringList passos;
    // Drops the calls that only ask the printer for its state or numbers, and keeps just the first
    // word of the others, so the sequence can be compared without arguments.
    for (const QString &c : ECF->Chamadas)
        if (!c.startsWith(S("Num")) && !c.startsWith(S("Modelo")) && !c.startsWith(S("SubModelo")) &&
            !c.startsWith(S("DataHora")) && !c.startsWith(S("Estado")))
            passos << c.section(QLatin1Char(' '), 0, 0);
    // The order counts: an item can be cancelled only after it was sold, and payment follows the
    // subtotal. The receipt is closed before it is cancelled.
    EXPECT_EQ(passos, QStringList({"VendeItem", "VendeItem", "CancelaItemVendido", "SubtotalizaCupom",
                                   "EfetuaPagamento", "FechaCupom", "CancelaCupom"}));
    // The cash code set above and the total of 5 stored in the zelimo.
    EXPECT_TRUE(ECF->Chamadas.contains(S("EfetuaPagamento 01|5")));
    EXPECT_TRUE(ECF->Chamadas.contains(S("CancelaItemVendido 2")));
    EXPECT_TRUE(ECF->Chamadas.contains(S("FechaCupom \r\nDAV No.: 1PV No.: 0000000001\r\n")));
}

// The parameters report: the printer's own identification when it holds the authenticated-data file, else the
// terminal's, from the technical-data row, with every yes/no parameter in the report's order.
TEST_F(Registros, ParametersReportFromThePrintersFileOrTheTechnicalData) {
    // An update only, so the row with id 1 has to be there already from the fixture.
    Exec(S("update dados_tecnicos set denominacao = 'EMISSOR DE ZELIMO', versao = '1.1' where id = 1"));
    // With the file in the printer the report must go by AAC, although the row above holds a
    // different name.
    Impressora.ComAAC = true;
    Dm->Imprime_ParametrosPAFECF();
    EXPECT_EQ(ECF->Chamadas.filter(S("PafMF_RelParametrosConfiguracao")),
              QStringList{S("PafMF_RelParametrosConfiguracao AAC|1")});

    // Emptied so that the filter below can't find the first report.
    ECF->Chamadas.clear();
    Impressora.ComAAC = false;
    Dm->Imprime_ParametrosPAFECF();
    EXPECT_EQ(ECF->Chamadas.filter(S("PafMF_RelParametrosConfiguracao")),
              QStringList{S("PafMF_RelParametrosConfiguracao EMISSOR DE ZELIMO|1")});
    // The data of the last report, therefore of the second one, built from the technical-data row.
    const TACBrECFInfoPaf &info = Impressora.UltimoInfoPaf;
    EXPECT_EQ(QStringList({info.Versao, info.BancoDados, info.TipoFuncionamento, info.TipoDesenvolvimento,
                           info.IntegracaoPAFECF}),
              QStringList({S("1.1"), S("Firebird"), S("tpfStandAlone"), S("tpdComercializavel"), S("tpiRetaguarda")}));
    QStringList sim, nao;
    // Splits the parameters by value while keeping their order within each list.
    for (const auto &[nome, valor] : info.Parametros) (valor ? sim : nao) << nome;
    EXPECT_EQ(sim, QStringList({S("RealizaPreVenda"), S("RealizaDAVECF"), S("RealizaDAVNaoFiscal"), S("DAVConfAnexoII"),
                                S("RealizaLancamentoMesa"), S("IndiceTecnicoProd"), S("BarSimilarECFComum"),
                                S("UsaImpressoraNaoFiscal"), S("ImpedeVendaVlrZero"), S("AcumulaVolumeDiario"),
                                S("ArmazenaEncerranteIniFinal"), S("EmiteContrEncerrAposREDZLEIX"),
                                S("IntegradoComBombas"), S("CadastroPlacaBomba"), S("MinasLegal")}));
    EXPECT_EQ(nao, QStringList({S("RealizaDAVOS"), S("BarSimilarECFRestaurante"), S("BarSimilarBalanca"),
                                S("DAVDiscrFormula"), S("CriaAbastDivergEncerrante"), S("TransportePassageiro"),
                                S("TotalizaValoresLista"), S("TransfPreVenda"), S("TransfDAV"), S("RecompoeGT"),
                                S("EmitePED"), S("CupomMania"), S("TrocoEmCartao")}));
    // 15 yes and 13 no make 28, so none is missing or doubled.
    EXPECT_EQ(info.Parametros.size(), 28);
    // The two lists don't show how yes and no entries are mixed; this pins at least the first and
    // the last place of the whole order.
    EXPECT_TRUE(info.Parametros.first().first == S("RealizaPreVenda") &&
                info.Parametros.last().first == S("TrocoEmCartao"));
}
