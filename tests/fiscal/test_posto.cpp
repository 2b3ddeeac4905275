// Fuel-station records on a real till database: a delivery booked as a pending zelimo, the day's uncovered
// volume, the pending deliveries issued on the fiscal printer, the two reports and the two files.
#include "FiscalTest.h"

#include "Paths.h"
#include "TestClock.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QFile>

namespace {

// Accented letters occur in the expected dialog texts, so the literals are decoded as UTF-8.
QString S(const char *utf8) {
    return QString::fromUtf8(utf8);
}
// A run of n blanks, the right-hand padding of the fixed-width fields compared below; B(0) is an
// empty string.
QString B(int n) {
    return QString(n, QLatin1Char(' '));
}

// Fixture of a station with one product, one tank, one pump and one nozzle. The tank row has id 1
// but number 2, so a report that printed the id in place of the number would fail its comparison.
class Posto : public FiscalTest {
protected:
    void SetUp() override {
        FiscalTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this test
        // the inserts below would still run.
        if (HasFatalFailure()) return;
        Clock.Set(TestClock::At(2025, 1, 15, 9, 30, 0));
        // The product refers to this classification by id and the tank refers to the product,
        // hence the order of these inserts.
        Classificacao(1, 1, 0);
        Produto(20, "LT", 1, 6.0, "S"); // gasoline
        Exec(S("insert into empresa (id, cnpj_cpf, inscricao_rg, razao_social, crt, cod_assin) values (1, "
               "'12.345.678/0001-90', '110.042.490.114', 'POSTO ZELIMO LTDA', 0, 0)"));
        // Loaded only once the row exists: the heading lines of both files are expected to carry
        // this company's name and numbers.
        Dm->Dados_Empresa(1);
        Exec(S("insert into bombas_abastec (id, descricao, bomba_numero) values (1, 'BOMBA 1', 1)"));
        Exec(S("insert into tanques_abastec (id, tanque_numero, id_produto, descricao) values (1, 2, 20, 'TQ')"));
        Exec(S("insert into bicos_abastec (id, id_tanque, id_bomba, bico_concentrador, preco, encerrante) values "
               "(1, 1, 1, '03', 6, 0)"));
    }
    // A delivery of nozzle 03 on the day, with the status it reached.
    int Entrega(const char *data, double encerrante, double litros, double unitario, int status = 1) {
        Dm->RegistraAbastecimentos(S("03"), QString::fromLatin1(data), S("08:15:00"), encerrante, litros, unitario,
                                   litros * unitario);
        const int id = Dm->CdsZelimos->FieldByName(S("ID"))->AsInteger();
        if (status != 1) AtualizaStatusAbastecimento(id, status);
        return id;
    }
    // The column name is put into the statement as text, so it must be a literal of the test. A
    // delivery has a single item, which is why the zelimo id is enough to find it.
    double Item(int zelimo, const char *coluna) {
        return Scalar(S("select %1 from zelimo_itens where idzelimo = %2").arg(QLatin1String(coluna)).arg(zelimo))
            .toDouble();
    }
};

} // namespace

TEST_F(Posto, DeliveryBecomesAPendingZelimoOfOneItem) {
    // The total is 20.5 x 6.1 = 125.05 and the opening reading 1000 - 20.5 = 979.5; both are
    // checked in the stored rows.
    const int id = Entrega("14/01/2025", 1000, 20.5, 6.1);
    auto z = [&](const char *c) {
        return Scalar(S("select %1 from zelimo where id = %2").arg(QLatin1String(c)).arg(id));
    };
    EXPECT_EQ(z("abastecimento").toString(), S("S"));
    EXPECT_EQ(z("status_abastec").toInt(), 1);
    EXPECT_EQ(FormatDateTime(S("dd/mm/yyyy"), z("data_zelimo").toDouble()), S("14/01/2025"));
    EXPECT_EQ(FormatDateTime(S("hh:nn:ss"), z("hora_zelimo").toDouble()), S("08:15:00"));
    EXPECT_DOUBLE_EQ(z("valor_total").toDouble(), 125.05);
    EXPECT_DOUBLE_EQ(Item(id, "ei"), 979.5);
    EXPECT_DOUBLE_EQ(Item(id, "ef"), 1000);
    EXPECT_DOUBLE_EQ(Item(id, "quantidade"), 20.5);
    EXPECT_DOUBLE_EQ(Item(id, "valor"), 6.1);
    EXPECT_EQ(Item(id, "id_bico"), 1);
    EXPECT_EQ(Item(id, "id_tanque"), 1);
    // Looked up by product id, not by tank or nozzle: product 20 answers its last closing reading,
    // and a product without deliveries answers 0.
    EXPECT_DOUBLE_EQ(Dm->RetornaEnceranteFinal(20), 1000);
    EXPECT_DOUBLE_EQ(Dm->RetornaEnceranteFinal(99), 0);
    // The nozzle is found by its code 03, while the check reads it by row id 1. SetUp left its
    // reading at 0, so the 1000 can't be a leftover.
    Dm->GravaEncerranteBico(S("03"), 1000);
    EXPECT_DOUBLE_EQ(Scalar(S("select encerrante from bicos_abastec where id = 1")).toDouble(), 1000);

    // The pending list of the pick list.
    ASSERT_TRUE(Dm->Dados_Abastecimentos());
    EXPECT_DOUBLE_EQ(Dm->CdsAbastecimentos->FieldByName(S("LITROS"))->AsFloat(), 20.5);

    // A nozzle the station does not have is refused, and nothing is booked.
    const int antes = Scalar(S("select count(*) from zelimo")).toInt();
    EXPECT_THROW(Dm->RegistraAbastecimentos(S("09"), S("14/01/2025"), S("08:00:00"), 10, 1, 6, 6), Exception);
    EXPECT_EQ(Scalar(S("select count(*) from zelimo")).toInt(), antes);
}

// In these cases the balance is the day's totaliser span, less the summed volume, less the litres
// issued, less the intervention volume. Only a balance above zero is booked as a new delivery.
TEST_F(Posto, RemainingBalanceOfTheDay) {
    struct TCaso {
        const char *Caso;
        double Span;   // totaliser span beyond the summed volume
        int Status;    // of the day's second delivery
        double Vespeb; // intervention volume of the day
        double Saldo;  // expected balance
        bool Booked;
    };
    const TCaso casos[] = {
        {"span equal to the volume", 0, 1, 0, 0, false},
        {"three litres uncovered", 3, 1, 0, 3, true},
        // The issued litres are already inside the summed volume and are subtracted again.
        {"ten litres issued on receipts", 0, 4, 0, -10, false},
        {"a negative intervention adds", 0, 1, -2, 2, true},
        {"a positive intervention subtracts", 3, 1, 1, 2, true},
    };
    // Each case gets a day of its own, 2 to 6 February, because rows of earlier cases, including
    // the booked balance, stay in the database and would enter the sums. The day number also
    // serves as the id of the intervention row and keeps the readings of the days apart.
    int dia = 1;
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Caso);
        ++dia;
        const QString data = S("%1/02/2025").arg(dia, 2, 10, QLatin1Char('0'));
        const TDateTime d = StrToDate(data);
        const double base = dia * 1000.0;
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid throughout the call.
        Entrega(data.toLatin1().constData(), base + 20, 20, 6.0);
        // With a span of 3 on day 3, the first delivery runs from 3000 to 3020 and this one from
        // 3023 to 3033. The readings cover 33 litres and the deliveries 30, which leaves three
        // uncovered.
        Entrega(data.toLatin1().constData(), base + 30 + c.Span, 10, 7.0, c.Status);
        // Cases with zero insert no row, so a day without an intervention is exercised too.
        if (c.Vespeb != 0)
            Exec(S("insert into placas_abastec (id, id_tanque, id_bomba, id_bico, data, hora, vespeb) values (%1, 1, "
                   "1, 1, '%2', '%2', %3)")
                     .arg(dia)
                     .arg(FormatDateTime(S("yyyy-mm-dd"), d))
                     .arg(c.Vespeb));
        const int antes = Scalar(S("select count(*) from zelimo")).toInt();
        // The balance is left in SALDO, where it can be read even when nothing is booked.
        Dm->GeraCupomSaldoRemanescente(d);
        EXPECT_DOUBLE_EQ(Dm->SALDO, c.Saldo);
        EXPECT_EQ(Scalar(S("select count(*) from zelimo")).toInt(), antes + (c.Booked ? 1 : 0));
        if (c.Booked) {
            // Booked on the day computed, at the day's average unit price, as a pending delivery.
            const int id = Scalar(S("select max(id) from zelimo")).toInt();
            EXPECT_EQ(FormatDateTime(S("dd/mm/yyyy"),
                                     Scalar(S("select data_zelimo from zelimo where id = %1").arg(id)).toDouble()),
                      data);
            EXPECT_DOUBLE_EQ(Item(id, "quantidade"), c.Saldo);
            // A plain mean of the two unit prices, (6 + 7) / 2 = 6.5. Weighting by the 20 and 10
            // litres would give about 6.33.
            EXPECT_DOUBLE_EQ(Item(id, "valor"), 6.5);
            EXPECT_EQ(Scalar(S("select status_abastec from zelimo where id = %1").arg(id)).toInt(), 1);
        }
    }
}

TEST_F(Posto, TotaliserAndInterventionFiles) {
    const QString arquivo = Folder.Path(S("ENCERRANTES.TXT"));
    EXPECT_FALSE(Dm->Encerrantes(StrToDate(S("01/01/2025")), StrToDate(S("31/01/2025")), arquivo));
    EXPECT_FALSE(QFile::exists(arquivo)) << "no delivery, no file";

    // The opening reading is chosen as 1234.5, so the closing one is 1255.
    const int id = Entrega("14/01/2025", 1234.5 + 20.5, 20.5, 6.0);
    const QString numero = Scalar(S("select zelimo_num from zelimo where id = %1").arg(id)).toString();
    // The item row is left untouched here, so its description still prints in full below. Status 3
    // is what makes the line say EMITIDO NF.
    Exec(S("update zelimo set data_entrega = '2025-01-14', hora_entrega = '2025-01-14 08:20:01', "
           "numserieecf = 'BE01', status_abastec = 3 where id = %1")
             .arg(id));
    ASSERT_TRUE(Dm->Encerrantes(StrToDate(S("01/01/2025")), StrToDate(S("31/01/2025")), arquivo));
    const QString cnpj = S("12345678000190"), ie = S("110042490114") + B(2);
    // One C1 heading, a C2 line per delivery and a C9 trailer with their count. Punctuation is
    // dropped from the company numbers, text is padded with blanks on the right, and readings have
    // fifteen digits with three implied decimals: 1234.5 becomes 000000001234500. The quantity has
    // ten digits, so 20.5 becomes 0000020500.
    const QString esperado =
        S("C1") + cnpj + ie + B(14) + S("POSTO ZELIMO LTDA") + B(33) + S("\r\n") + S("C2") + cnpj + S("20") + B(13) +
        S("2  1  03 PRODUTO 20") + B(10) + S("20250114081500") + S("000000001234500") + S("000000001255000") +
        S("EMITIDO NF") + S("BE01") + B(6) + S("20250114082001") + S("0") + B(5) + numero.right(6) +
        B(6 - qMin(6, int(numero.size()))) + S("0000020500") + S("\r\n") + S("C9") + cnpj + ie +
        S("000001") + S("\r\n");
    EXPECT_EQ(QString::fromLatin1(LeArquivo(arquivo)), esperado);
    // An item altered behind the data module's back shows "?" as its description.
    Exec(S("update zelimo_itens set valor = 1 where idzelimo = %1").arg(id));
    ASSERT_TRUE(Dm->Encerrantes(StrToDate(S("01/01/2025")), StrToDate(S("31/01/2025")), arquivo));
    // Index 1 is the C2 line. The description starts after the record type (2), company number
    // (14), product code (15) and tank, pump and nozzle (3 each). Finding the new text there also
    // shows that the file was replaced, not appended to.
    EXPECT_EQ(QString::fromLatin1(LeArquivo(arquivo)).split(S("\r\n"))[1].mid(2 + 14 + 15 + 9, 20), S("?") + B(19));
    // A folder that cannot be written: False.
    EXPECT_FALSE(Dm->Encerrantes(StrToDate(S("01/01/2025")), StrToDate(S("31/01/2025")),
                                 Folder.Path(S("nao/existe/ENC.TXT"))));

    const QString bombas = Folder.Path(S("BOMBAS.TXT"));
    // The delivery booked above doesn't count here: this file needs an intervention row in the
    // period.
    EXPECT_FALSE(Dm->ManutencaoBombas(StrToDate(S("01/01/2025")), StrToDate(S("31/01/2025")), bombas));
    Exec(S("insert into placas_abastec (id, id_tanque, id_bomba, id_bico, data, hora, motivo, cnpj, cpf, "
           "num_lacre_out, num_lacre_in, encerrante_out, encerrante_in, vespeb) values (1, 1, 1, 1, '2025-01-10', "
           "'2025-01-10 14:03:59', 'TROCA DE PLACA', '98.765.432/0001-10', '123.456.789-01', 'L1', 'L2', 500.25, "
           "500.25, 0)"));
    ASSERT_TRUE(Dm->ManutencaoBombas(StrToDate(S("01/01/2025")), StrToDate(S("31/01/2025")), bombas));
    // Same scheme as the other file, with B1, B2 and B9 lines. The reason fills 50 characters and
    // each seal 15; 500.25 becomes 000000000500250.
    EXPECT_EQ(QString::fromLatin1(LeArquivo(bombas)),
              S("B1") + cnpj + ie + B(14) + S("POSTO ZELIMO LTDA") + B(33) + S("\r\n") + S("B2") + cnpj + S("1  03 ") +
                  S("20250110140359") + S("TROCA DE PLACA") + B(36) + S("98765432000110") + S("12345678901") + S("L1") +
                  B(13) + S("L2") + B(13) + S("000000000500250") + S("000000000500250") + S("\r\n") + S("B9") + cnpj +
                  ie + S("000001") + S("\r\n"));
}

TEST_F(Posto, ReportsOnTheFiscalPrinter) {
    // Expected before the call that shows it. Having nothing pending still answers True, unlike a
    // printer failure.
    Dialogs.ExpectBox(S("Não há abastecimentos pendentes!!")).WithIcon(mtWarning);
    EXPECT_TRUE(Dm->AbastecimentosPendentes());
    Dm->EmiteControleEncerranteReducaoZ(StrToDate(S("14/01/2025")));
    EXPECT_TRUE(ECF->Chamadas.isEmpty()) << "a day without items prints nothing";

    Entrega("14/01/2025", 1000, 20.5, 6.0);
    EXPECT_TRUE(Dm->AbastecimentosPendentes());
    EXPECT_EQ(ECF->Relatorio, QStringList({"ABASTECIMENTOS PENDENTES",
                                           "Tanque 0002,000 Bomba 0001,000 Bico 0003,000 EI 979,5 EF 1000 VP 20,5 "
                                           "PRODUTO 20 08:15:00 Hrs"}));
    // The fake printer keeps adding to this list, so it is emptied to compare the second report
    // alone.
    ECF->Relatorio.clear();
    Dm->EmiteControleEncerranteReducaoZ(StrToDate(S("14/01/2025")));
    // The readings are padded with zeros to eight characters, the comma included: 979,5 becomes
    // 000979,5.
    EXPECT_EQ(ECF->Relatorio, QStringList({"Controle de Encerrantes",
                                           "Tanque: 2  Bomba: 1  Bico: 03  PRODUTO 20  EI: 000979,5EF: 00001000Vol.: "
                                           "20,500"}));
    // Falhas names the printer calls that are to fail; here the report can't even be opened.
    ECF->Falhas << S("AbreRelatorioGerencial");
    EXPECT_FALSE(Dm->AbastecimentosPendentes());
}

TEST_F(Posto, PendingDeliveriesIssuedOnThePrinter) {
    const int id = Entrega("14/01/2025", 1000, 20.5, 6.0);
    Dm->PAFECF->gDINHEIRO = S("01");
    // The printer refuses: the delivery stays pending.
    ECF->Falhas << S("FechaCupom");
    Dialogs.ExpectBox(S("Erro ao comunicar com a impressora!"));
    // The answer is False here and also after the successful issue below, so the outcome has to be
    // read from the database.
    EXPECT_FALSE(Dm->LocalizaEmiteAbastecPendente());
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Scalar(S("select status_abastec from zelimo where id = %1").arg(id)).toInt(), 1);
    // No payment row may remain, or the retry below would leave two.
    EXPECT_EQ(Scalar(S("select count(*) from zelimo_formapag where idzelimo = %1").arg(id)).toInt(), 0);

    // Both lists are emptied so that the checks on the closing text and on CancelaCupom see only
    // the second attempt.
    ECF->Falhas.clear();
    ECF->Chamadas.clear();
    EXPECT_FALSE(Dm->LocalizaEmiteAbastecPendente());
    EXPECT_EQ(Scalar(S("select status_abastec from zelimo where id = %1").arg(id)).toInt(), 4);
    EXPECT_EQ(Scalar(S("select count(*) from zelimo_formapag where idzelimo = %1").arg(id)).toInt(), 1);
    // The closing message carries the numbers of tank, pump and nozzle and the readings, here
    // without any padding.
    EXPECT_TRUE(ECF->Chamadas.contains(
        S("FechaCupom \r\nTanque: 2\r\nBomba: 1\r\nBico: 03\r\nEI: 979,5\r\nEF: 1000\r\nAUTO\r\n")))
        << ECF->Chamadas.join(S("|")).toStdString();
    EXPECT_EQ(ECF->Conta(S("CancelaCupom")), 0) << "the receipt stands";
}
