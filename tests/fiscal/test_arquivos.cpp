// The Sintegra registers and the PAF-ECF movement file from a day of sales on a real till database.
#include "FiscalTest.h"

#include "TestClock.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <functional>
#include <QFile>
#include <QRegularExpression>
#include <utility>

namespace {

QString S(const char *utf8) {
    return QString::fromUtf8(utf8);
}
QString B(int n) {
    return QString(n, QLatin1Char(' '));
}

class Arquivos : public FiscalTest {
protected:
    void SetUp() override {
        FiscalTest::SetUp();
        if (HasFatalFailure()) return;
        Clock.Set(TestClock::At(2025, 1, 15, 10, 0, 0));
        Classificacao(1, 1, 0);
        Classificacao(2, 2, 18);
        Produto(11, "UN", 1, 1.5);
        Produto(12, "KG", 2, 2);
        Exec(
            S("insert into empresa (id, cnpj_cpf, inscricao_rg, razao_social, cidade, uf, telefax, endereco, "
              "numero, complemento, bairro, cep, contato, telefone, crt, cod_assin) values (1, "
              "'12.345.678/0001-90', '110042490114', 'MERCADO ZELIMO LTDA', 'SAO PAULO', 'SP', '1133334444', "
              "'RUA DAS FLORES', '12', 'LOJA 2', 'CENTRO', '01001-000', 'JOAO', '1133335555', 0, 0)"));
        Dm->Dados_Empresa(1);
        Dm->PAFECF->gSerial = S("BE0000000000001");
        Dm->PAFECF->gCaixa = S("001");
        Dm->PAFECF->pLetraMFAds = S(" ");
        Dm->PAFECF->pTipoECF = S("ECF-IF");
        Dm->PAFECF->pMarcaECF = S("BEMATECH");
        Dm->PAFECF->pModeloECF = S("MP-4000 TH FI");
    }
    int Reducao(int crz, int cooFinal, double vendaBruta) {
        Dm->Dados_60M(-1);
        Dm->Cds60M->Append();
        Dm->Cds60M->FieldByName(S("CONTADOR_REDUCAO"))->SetAsInteger(crz);
        Dm->Cds60M->FieldByName(S("CONTADOR_REINICIO"))->SetAsInteger(2);
        Dm->Cds60M->FieldByName(S("COO_INICIAL"))->SetAsInteger(100);
        Dm->Cds60M->FieldByName(S("COO_FINAL"))->SetAsInteger(cooFinal);
        Dm->Cds60M->FieldByName(S("VENDA_BRUTA"))->SetAsFloat(vendaBruta);
        Dm->Cds60M->FieldByName(S("GRANDE_TOTAL"))->SetAsFloat(5000.5);
        EXPECT_TRUE(GravaTransacao(Dm->Cds60M));
        return Dm->Cds60M->FieldByName(S("ID"))->AsInteger();
    }
    QStringList Linhas(const QString &arquivo) {
        QStringList l = QString::fromLatin1(LeArquivo(arquivo)).split(S("\r\n"));
        EXPECT_EQ(l.last(), QString()) << "every line ends with CR LF";
        l.removeLast();
        return l;
    }
    // Two days of till 001 and a day of till 002 sharing the database, each closed by its reduction: on the
    // 15th, COO 101 (4 UN of product 11 at 1.50, substitution; 1.5 KG of 12 at 2.00, taxed at 18 %), COO 102
    // (2 KG of 12 with 0.40 off the item, 1 LT of 13 at 4.25, exempt, and a cancelled item) and a cancelled
    // sale; till 002's COO 500 (2 UN of 11); on the 16th, COO 104 (1 KG of 12).
    void MesDeVendas() {
        Classificacao(3, 0, 0);
        Produto(13, "LT", 3, 4.25);
        Produto(14, "CX", 2, 10);
        Produto(15, "PC", 2, 1);
        const auto venda = [this](int coo, const QList<std::pair<int, double>> &itens) {
            Dm->PAFECF->gCOO = coo;
            return Venda(false, itens);
        };
        venda(101, {{11, 4}, {12, 1.5}});
        const int b = venda(102, {{12, 2}, {13, 1}, {11, 1}});
        Exec(S("update zelimo_itens set desconto = 0.40 where idzelimo = %1 and num_item = 1").arg(b));
        Exec(S("update zelimo_itens set cancelado = 'S' where idzelimo = %1 and num_item = 3").arg(b));
        Exec(S("update zelimo set cancelado = 'S' where id = %1").arg(venda(103, {{11, 10}})));
        Reducao(41, 102, 16.85);
        Dm->PAFECF->gCaixa = S("002");
        Dm->PAFECF->gSerial = S("BE0000000000002");
        venda(500, {{11, 2}});
        Reducao(7, 500, 3);
        Dm->PAFECF->gCaixa = S("001");
        Dm->PAFECF->gSerial = S("BE0000000000001");
        Clock.Set(TestClock::At(2025, 1, 16, 10, 0, 0));
        venda(104, {{12, 1}});
        Reducao(42, 104, 2);
    }
    // The model-2 slips of the month: three of till 001 on the 15th, one on the 16th, one of till 002 and one
    // of February.
    void NotasModelo2() {
        struct Nota {
            int Id;
            const char *Data, *Ordem;
            int Produto;
            double Quantidade, Valor, Aliquota;
            const char *Caixa;
        };
        for (const Nota &n : {Nota{1, "2025-01-15", "000001", 12, 2, 2, 18, "001"},
                              Nota{2, "2025-01-15", "000002", 11, 3, 1.5, 0, "001"},
                              Nota{3, "2025-01-15", "000003", 12, 0.5, 2, 18, "001"},
                              Nota{4, "2025-01-16", "000004", 14, 1, 10, 18, "001"},
                              Nota{5, "2025-01-15", "000009", 12, 7, 2, 18, "002"},
                              Nota{6, "2025-02-01", "000010", 15, 1, 1, 18, "001"}})
            Exec(S("insert into registro61 (id, data_emissao, num_ordem, serie, idproduto, descricao, "
                   "quantidade, "
                   "valor, total, aliquota, caixa, idempresa) values (%1, '%2', '%3', '02', %4, 'PRODUTO "
                   "%4', %5, "
                   "%6, %7, %8, '%9', 1)")
                     .arg(n.Id)
                     .arg(QLatin1String(n.Data), QLatin1String(n.Ordem))
                     .arg(n.Produto)
                     .arg(n.Quantidade)
                     .arg(n.Valor)
                     .arg(n.Quantidade * n.Valor)
                     .arg(n.Aliquota)
                     .arg(QLatin1String(n.Caixa)));
    }
    // The lines of January (up to its day `ultimo`) that the writers given write.
    QStringList Sintegra(const std::function<void(TDateTime, TDateTime)> &registros, int ultimo = 31) {
        const TDateTime i = TestClock::At(2025, 1, 1), f = TestClock::At(2025, 1, ultimo);
        const QString arquivo = Folder.Path(S("SINTEGRA.TXT"));
        Dm->sArquivo = std::make_unique<TArquivoTexto>(arquivo);
        Dm->sTotalReg = 0;
        registros(i, f);
        Dm->sArquivo->Conclui();
        Dm->sArquivo.reset();
        return Linhas(arquivo);
    }
    void DiaDeVendas() {
        const int reducao = Reducao(41, 102, 8.0);
        ASSERT_TRUE(Dm->CriaRegistro60A(S("1800"), 2));
        ASSERT_TRUE(Dm->CriaRegistro60A(S("1800"), 0)); // no 60A line for a zero total
        ASSERT_TRUE(Dm->CriaRegistro60A(S("F"), 6));
        Reducao(42, 0, 10); // no receipt: no line at all
        Q_UNUSED(reducao);
        Dm->PAFECF->gCOO = 101;
        Dm->PAFECF->gCCF = 7;
        Venda(false, {{11, 4}, {12, 1}});
        Dm->CdsReg61->Close();
        Dm->Dados_61(TestClock::At(2025, 1, 1), TestClock::At(2025, 1, 31));
        Dm->CdsReg61->Append();
        Dm->CdsReg61->FieldByName(S("IDPRODUTO"))->SetAsInteger(12);
        Dm->CdsReg61->FieldByName(S("DESCRICAO"))->SetAsString(S("PRODUTO 12"));
        Dm->CdsReg61->FieldByName(S("QUANTIDADE"))->SetAsFloat(1);
        Dm->CdsReg61->FieldByName(S("VALOR"))->SetAsFloat(2);
        Dm->CdsReg61->FieldByName(S("TOTAL"))->SetAsFloat(2);
        Dm->CdsReg61->FieldByName(S("ALIQUOTA"))->SetAsFloat(18);
        ASSERT_TRUE(GravaTransacao(Dm->CdsReg61)) << Dialogs.Texts().join(S("|")).toStdString();
    }
};

} // namespace

TEST_F(Arquivos, SintegraFileOfADay) {
    DiaDeVendas();
    const TDateTime i = TestClock::At(2025, 1, 1), f = TestClock::At(2025, 1, 31);
    const QString arquivo = Folder.Path(S("SINTEGRA.TXT"));
    Dm->sArquivo = std::make_unique<TArquivoTexto>(arquivo);
    Dm->sTotalReg = 0;
    Dm->ProcessaRegistro10(i, f, S("3"), S("3"), S("1"));
    Dm->ProcessaRegistro11();
    Dm->ProcessaRegistro60m(i, f, true, true, true);
    Dm->ProcessaRegistro61(i, f);
    Dm->ProcessaRegistro61r(i, f);
    Dm->ProcessaRegistro70();
    Dm->ProcessaRegistro75(i, f);
    Dm->ProcessaRegistro90();
    EXPECT_FALSE(QFile::exists(arquivo)) << "nothing in place before the file is complete";
    Dm->sArquivo->Conclui();
    Dm->sArquivo.reset();

    // Only registers of the layout: register 70, with no data of the till, writes no line.
    const QStringList linhas = Linhas(arquivo);
    ASSERT_NO_FATAL_FAILURE(ConfereSintegra(linhas));
    QStringList tipos;
    for (const QString &l : linhas)
        tipos << (l.startsWith(S("6")) && l.size() > 2 && l[2].isLetter() ? l.left(3) : l.left(2));
    EXPECT_EQ(tipos, QStringList({"10", "11", "60M", "60A", "60A", "60D", "60D", "60I", "60I", "60R", "60R",
                                  "61", "61R", "75", "75", "90", "90", "90"}));
    EXPECT_EQ(linhas[0], S("10") + S("12345678000190") + S("110042490114  ") + S("MERCADO ZELIMO LTDA") +
                             B(16) + S("SAO PAULO") + B(21) + S("SP") + S("1133334444") + S("20250101") +
                             S("20250131") + S("331"));
    EXPECT_EQ(linhas[2], S("60M") + S("20250115") + S("BE0000000000001") + B(5) + S("001") + S("2D") +
                             S("000100") + S("000102") + S("000041") + S("002") + S("0000000000000800") +
                             S("0000000000500050") + B(37));
    EXPECT_EQ(linhas[3],
              S("60A") + S("20250115") + S("BE0000000000001") + B(5) + S("1800") + S("000000000200") + B(79));
    // Register 90: one line per counted type, the last with the file's line count, each ending with the
    // number of register-90 lines.
    const QString cabeca90 = S("90") + S("12345678000190") + S("110042490114  ");
    EXPECT_EQ(linhas[15], cabeca90 + S("60") + S("00000009") + B(85) + S("3"));
    EXPECT_EQ(linhas[16], cabeca90 + S("61") + S("00000002") + B(85) + S("3"));
    EXPECT_EQ(linhas[17], cabeca90 + S("75") + S("00000002") + S("99") +
                              StrZero(QString::number(linhas.size()), 8) + B(75) + S("3"));
}

TEST_F(Arquivos, MovementFileOfATill) {
    DiaDeVendas();
    const TDateTime i = TestClock::At(2025, 1, 1), f = TestClock::At(2025, 1, 31);
    const QString arquivo = Folder.Path(S("MOVIMENTO.TXT"));

    // Without the printer's data the file is not begun.
    SemModelo();
    Dialogs
        .ExpectBox(
            S("Não foi possível ler os dados do ECF para o arquivo de movimento: Modelo de ECF não definido. "
              "Comando não executado."))
        .WithIcon(mtError);
    EXPECT_FALSE(Dm->MovimentacaoECF(arquivo, S("001"), i, f));
    EXPECT_FALSE(QFile::exists(arquivo));

    ComImpressora();
    Exec(S("delete from dados_tecnicos"));
    Dm->Dados_DadosTecnicos();
    Dm->CdsDadosTecnicos->Append();
    for (const char *c : {"EMPRESA", "NR_LAUDO_TECNICO", "CNPJ", "INSCEST", "INSCMUN", "DENOMINACAO",
                          "PAFECF", "VERSAO", "MD5", "VERSAO_ERPAFECF", "CONTATO", "ENDERECO", "TELEFONE"})
        Dm->CdsDadosTecnicos->FieldByName(QLatin1String(c))->SetAsString(S("1"));
    ASSERT_TRUE(GravaTransacao(Dm->CdsDadosTecnicos)) << Dialogs.Texts().join(S("|")).toStdString();
    ASSERT_TRUE(Dm->MovimentacaoECF(arquivo, S("001"), i, f));
    QStringList linhas = Linhas(arquivo);
    QStringList tipos;
    for (const QString &l : linhas)
        tipos << l.left(3);
    EXPECT_EQ(tipos, QStringList({"R01", "R02", "R02", "R03", "R03", "R03", "R04", "R05", "R05"}));
    const QString cabeca = S("BE0000000000001") + B(5) + S(" ") + S("MP-4000 TH FI") + B(7) + S("01");
    EXPECT_TRUE(linhas[0].startsWith(S("R01BE0000000000001      ECF-IF BEMATECH") + B(12) +
                                     S("MP-4000 TH FI") + B(7) + S("01.00.02  ")))
        << linhas[0].toStdString();
    EXPECT_EQ(linhas[4], S("R03") + cabeca + S("000041") + S("02T1800") + S("0000000000000"));
    EXPECT_EQ(linhas[5], S("R03") + cabeca + S("000041") + S("F03    ") + S("0000000000600"));
    // R04: the gross value and the net one as stored (no discount applied twice).
    const QString r04 = linhas[6];
    EXPECT_EQ(r04.mid(3 + cabeca.size(), 12), S("000007000101"));
    EXPECT_EQ(r04.mid(3 + cabeca.size() + 20, 14), S("00000000000800"));
    EXPECT_EQ(r04.mid(3 + cabeca.size() + 20 + 14 + 13 + 1 + 13 + 1, 14), S("00000000000800"));
    // R05: quantity with three decimals, the unit padded to three.
    const QString r05 = linhas[7];
    const int q = 3 + cabeca.size() + 12 + 3 + 14 + 100;
    EXPECT_EQ(r05.mid(q, 7 + 3), S("0004000UN "));
    EXPECT_EQ(r05.mid(q + 10 + 8 + 8 + 8 + 14, 7), S("F01    "));
    EXPECT_TRUE(r05.endsWith(S("TT32")));

    // Technical data altered behind the data module's back: "?" in R01 only.
    Exec(S("update dados_tecnicos set empresa = '2'"));
    ASSERT_TRUE(Dm->MovimentacaoECF(arquivo, S("001"), i, f));
    linhas = Linhas(arquivo);
    EXPECT_EQ(linhas[0].mid(3 + 20 + 1 + 7 + 20, 20), S("?") + B(19));
    EXPECT_EQ(linhas[1].mid(3 + 20 + 1, 20), S("MP-4000 TH FI") + B(7));
}

// The longest value each column can hold, in every field the Sintegra file takes from the database: each
// line keeps the layout's 126 characters and the register-90 counts stand in their columns.
TEST_F(Arquivos, SintegraFieldsKeepTheirWidthsWithTheLongestValues) {
    DiaDeVendas();
    const auto x = [](int n, char c) { return QString(n, QLatin1Char(c)); };
    Exec(S("update empresa set cnpj_cpf = '12.345.678/0001-90 ', inscricao_rg = '110.042.490.114/ABC', "
           "razao_social = '") +
         x(50, 'R') +
         S("', cidade = 'SAO JOSE DOS PINHAIS', telefax = '011987654321', "
           "endereco = 'AVENIDA DOS BANDEIRANTES NORTE', numero = '1234567890', complemento = 'BLOCO B SALA "
           "1234 AN', bairro = 'JARDIM DAS ACACIAS', cep = '01001-0009', contato = '") +
         x(50, 'C') + S("', telefone = '011987654321' where id = 1"));
    Exec(S("update produtos set descricao = '") + x(50, 'D') +
         S("', codigo_ncm = '2202.10.', unidade = 'LTS', aliquota_ipi = 999.99, aliquota_icms = 100, "
           "reducao_base = 999.99, base_st = 99999999999.99"));
    Exec(S("update registro60m set seriaecf = '") + x(30, 'S') +
         S("', caixa = '999', coo_inicial = 9999999, coo_final = 9999999, contador_reducao = 9999999, "
           "contador_reinicio = 9999, venda_bruta = 12345678901234.5, grande_total = 123456789012345 "
           "where coo_final > 0"));
    Exec(S("update zelimo set caixa = '999'")); // the reduction's items are its own printer's
    Exec(S("update registro60a set aliquota_trib = '") + x(20, 'A') + S("'"));
    Exec(S("update registro61 set num_ordem = '1234567890', total = 99999999999.99, valor = 99999999999.99, "
           "quantidade = 9999999.999"));
    Dm->Dados_Empresa(1);
    Dm->PAFECF->gSerial = x(30, 'E');
    const TDateTime i = TestClock::At(2025, 1, 1), f = TestClock::At(2025, 1, 31);
    const QString arquivo = Folder.Path(S("SINTEGRA.TXT"));
    Dm->sArquivo = std::make_unique<TArquivoTexto>(arquivo);
    Dm->sTotalReg = 0;
    Dm->ProcessaRegistro10(i, f, S("33"), S("3"), S("1"));
    Dm->ProcessaRegistro11();
    Dm->ProcessaRegistro60m(i, f, true, true, true);
    Dm->ProcessaRegistro61(i, f);
    Dm->ProcessaRegistro61r(i, f);
    Dm->ProcessaRegistro75(i, f);
    Dm->ProcessaRegistro90();
    Dm->sArquivo->Conclui();
    Dm->sArquivo.reset();

    const QStringList linhas = Linhas(arquivo);
    ASSERT_EQ(linhas.size(), 18);
    ASSERT_NO_FATAL_FAILURE(ConfereSintegra(linhas));
    // Register 10: digits of the CNPJ, the state registration without its punctuation, the name's first 35,
    // the fax's last ten digits, the dates and the three codes in their places.
    EXPECT_EQ(linhas[0], S("10") + S("12345678000190") + S("110042490114AB") + x(35, 'R') +
                             S("SAO JOSE DOS PINHAIS") + B(10) + S("SP") + S("1987654321") + S("20250101") +
                             S("20250131") + S("331"));
    EXPECT_EQ(linhas[1], S("11") + S("AVENIDA DOS BANDEIRANTES NORTE") + B(4) + S("67890") +
                             S("BLOCO B SALA 1234 AN") + B(2) + S("JARDIM DAS ACAC") + S("10010009") +
                             x(28, 'C') + S("011987654321"));
    // 60M: the serial's first 20, counters wrapped to their widths, values in their 16 places.
    EXPECT_EQ(linhas[2], S("60M") + S("20250115") + x(20, 'S') + S("999") + S("2D") + S("999999") +
                             S("999999") + S("999999") + S("999") + S("1234567890123450") +
                             S("2345678901234500") + B(37));
    // Register 90: the type at 31-32, its count at 33-40; on the last line "99" and the file's lines.
    const QString cabeca90 = S("90") + S("12345678000190") + S("110042490114AB");
    EXPECT_EQ(linhas[15], cabeca90 + S("60") + S("00000009") + B(85) + S("3"));
    EXPECT_EQ(linhas[16], cabeca90 + S("61") + S("00000002") + B(85) + S("3"));
    EXPECT_EQ(linhas[17], cabeca90 + S("75") + S("00000002") + S("99") + S("00000018") + B(75) + S("3"));
}

// Registers 60 of the month, field by field as the layout sets them: per reduction its printer's items (60D a
// line per product of the day, 60I a line per item in COO and item order with the net unit value), the tax
// status "F", "I" or the rate, an ICMS base and ICMS only for an item taxed at its rate; then 60R once per
// product of the month with the days and printers added up.
TEST_F(Arquivos, SintegraRegisters60OfAMonthOfSales) {
    MesDeVendas();
    const QStringList linhas =
        Sintegra([this](TDateTime i, TDateTime f) { Dm->ProcessaRegistro60m(i, f, true, true, true); });
    const QString s1 = S("BE0000000000001") + B(5), s2 = S("BE0000000000002") + B(5);
    const QString e11 = S("7890000000011 "), e12 = S("7890000000012 "), e13 = S("7890000000013 ");
    const QString z12 = S("000000000000"), z13 = z12 + S("0"), z16 = z13 + S("000");
    const QStringList esperadas = {
        // 60M: day, serial, till, model, first and last COO, CRZ, CRO, gross sale, grand total.
        S("60M20250115") + s1 + S("001") + S("2D") + S("000100") + S("000102") + S("000041") + S("002") +
            S("0000000000001685") + S("0000000000500050") + B(37),
        // 60D: day, serial, code, quantity (3 decimals), value, ICMS base, status, ICMS.
        S("60D20250115") + s1 + e11 + S("0000000004000") + S("0000000000000600") + z16 + S("F   ") + z13 +
            B(19),
        S("60D20250115") + s1 + e12 + S("0000000003500") + S("0000000000000660") + S("0000000000000660") +
            S("1800") + S("0000000000119") + B(19),
        S("60D20250115") + s1 + e13 + S("0000000001000") + S("0000000000000425") + z16 + S("I   ") + z13 +
            B(19),
        // 60I: day, serial, model, COO, item, code, quantity, net unit value, ICMS base, status, ICMS.
        S("60I20250115") + s1 + S("2D") + S("000101") + S("001") + e11 + S("0000000004000") +
            S("0000000000150") + z12 + S("F   ") + z12 + B(16),
        S("60I20250115") + s1 + S("2D") + S("000101") + S("002") + e12 + S("0000000001500") +
            S("0000000000200") + S("000000000200") + S("1800") + S("000000000036") + B(16),
        S("60I20250115") + s1 + S("2D") + S("000102") + S("001") + e12 + S("0000000002000") +
            S("0000000000180") + S("000000000180") + S("1800") + S("000000000032") + B(16),
        S("60I20250115") + s1 + S("2D") + S("000102") + S("002") + e13 + S("0000000001000") +
            S("0000000000425") + z12 + S("I   ") + z12 + B(16),
        S("60M20250115") + s2 + S("002") + S("2D") + S("000100") + S("000500") + S("000007") + S("002") +
            S("0000000000000300") + S("0000000000500050") + B(37),
        S("60D20250115") + s2 + e11 + S("0000000002000") + S("0000000000000300") + z16 + S("F   ") + z13 +
            B(19),
        S("60I20250115") + s2 + S("2D") + S("000500") + S("001") + e11 + S("0000000002000") +
            S("0000000000150") + z12 + S("F   ") + z12 + B(16),
        S("60M20250116") + s1 + S("001") + S("2D") + S("000100") + S("000104") + S("000042") + S("002") +
            S("0000000000000200") + S("0000000000500050") + B(37),
        S("60D20250116") + s1 + e12 + S("0000000001000") + S("0000000000000200") + S("0000000000000200") +
            S("1800") + S("0000000000036") + B(19),
        S("60I20250116") + s1 + S("2D") + S("000104") + S("001") + e12 + S("0000000001000") +
            S("0000000000200") + S("000000000200") + S("1800") + S("000000000036") + B(16),
        // 60R: month and year, code, the month's quantity, value and ICMS base, status.
        S("60R012025") + e11 + S("0000000006000") + S("0000000000000900") + z16 + S("F   ") + B(54),
        S("60R012025") + e12 + S("0000000004500") + S("0000000000000860") + S("0000000000000860") +
            S("1800") + B(54),
        S("60R012025") + e13 + S("0000000001000") + S("0000000000000425") + z16 + S("I   ") + B(54)};
    ASSERT_EQ(linhas.size(), esperadas.size()) << linhas.join(S("\n")).toStdString();
    for (qsizetype n = 0; n < esperadas.size(); ++n) {
        EXPECT_EQ(esperadas[n].size(), 126) << n;
        EXPECT_EQ(linhas[n], esperadas[n]) << n;
    }
    EXPECT_EQ(Dm->sTotalReg, esperadas.size());
}

// Registers 61 and 61R of this till's model-2 slips: a line per day and rate with the day's first and last
// slip numbers and the values in the column of the item's tax kind, and a line per product and rate of the
// month with its quantity, value and ICMS base; another till's slips and February's stay out.
TEST_F(Arquivos, SintegraRegisters61And61ROfTheModel2Slips) {
    MesDeVendas();
    NotasModelo2();
    const QStringList linhas = Sintegra([this](TDateTime i, TDateTime f) {
        Dm->ProcessaRegistro61(i, f);
        Dm->ProcessaRegistro61r(i, f);
    });
    const QString cabeca = S("61") + B(14) + B(14);
    const QString z12 = S("000000000000"), z13 = z12 + S("0");
    const QStringList esperadas = {
        // date, model, series, subseries, first and last number, total, ICMS base, ICMS, exempt, others,
        // rate.
        cabeca + S("20250115") + S("02") + S("D  ") + B(2) + S("000001") + S("000003") + S("0000000000450") +
            z13 + z12 + z13 + S("0000000000450") + S("0000") + B(1),
        cabeca + S("20250115") + S("02") + S("D  ") + B(2) + S("000001") + S("000003") + S("0000000000500") +
            S("0000000000500") + S("000000000090") + z13 + z13 + S("1800") + B(1),
        cabeca + S("20250116") + S("02") + S("D  ") + B(2) + S("000004") + S("000004") + S("0000000001000") +
            S("0000000001000") + S("000000000180") + z13 + z13 + S("1800") + B(1),
        // month and year, code, quantity, value, ICMS base, rate.
        S("61R012025") + S("7890000000012 ") + S("0000000002500") + S("0000000000000500") +
            S("0000000000000500") + S("1800") + B(54),
        S("61R012025") + S("7890000000011 ") + S("0000000003000") + S("0000000000000450") +
            S("0000000000000000") + S("0000") + B(54),
        S("61R012025") + S("7890000000014 ") + S("0000000001000") + S("0000000000001000") +
            S("0000000000001000") + S("1800") + B(54)};
    ASSERT_EQ(linhas.size(), esperadas.size()) << linhas.join(S("\n")).toStdString();
    for (qsizetype n = 0; n < esperadas.size(); ++n) {
        EXPECT_EQ(esperadas[n].size(), 126) << n;
        EXPECT_EQ(linhas[n], esperadas[n]) << n;
    }
    EXPECT_EQ(Dm->sTotalReg, 6);
}

// Register 75: one line per product the file refers to (sold in the month by any till, or on this till's
// slips), in code order, with the period, NCM, description, unit and the IPI, ICMS, base reduction and
// substitution base of the product; a product only on February's slip is not listed.
TEST_F(Arquivos, SintegraRegister75ListsEveryProductReferenced) {
    MesDeVendas();
    NotasModelo2();
    Exec(S("update produtos set aliquota_ipi = 5, reducao_base = 33.33, base_st = 12.34 where id = 12"));
    const QStringList linhas = Sintegra([this](TDateTime i, TDateTime f) { Dm->ProcessaRegistro75(i, f); });
    const auto linha = [](const char *codigo, const char *unidade, const char *resto) {
        return S("75") + S("20250101") + S("20250131") + S(codigo) + B(1) + S("22021000") + S("PRODUTO ") +
               S(codigo).right(2) + B(43) + S(unidade) + B(4) + S(resto);
    };
    const QStringList esperadas = {linha("7890000000011", "UN",
                                         "00000"
                                         "1800"
                                         "00000"
                                         "0000000000000"),
                                   linha("7890000000012", "KG",
                                         "00500"
                                         "1800"
                                         "03333"
                                         "0000000001234"),
                                   linha("7890000000013", "LT",
                                         "00000"
                                         "1800"
                                         "00000"
                                         "0000000000000"),
                                   linha("7890000000014", "CX",
                                         "00000"
                                         "1800"
                                         "00000"
                                         "0000000000000")};
    ASSERT_EQ(linhas.size(), esperadas.size()) << linhas.join(S("\n")).toStdString();
    for (qsizetype n = 0; n < esperadas.size(); ++n) {
        EXPECT_EQ(esperadas[n].size(), 126) << n;
        EXPECT_EQ(linhas[n], esperadas[n]) << n;
    }
}

// A sale or slip stamped with its time of day (a zelimo copied from a pre-sale carries one) counts on its
// day: on a day of its own and on the period's last day, every register reads as for one stamped at midnight.
TEST_F(Arquivos, SintegraCountsASaleStampedWithItsTimeOnItsDay) {
    MesDeVendas();
    NotasModelo2();
    const auto registros = [this](TDateTime i, TDateTime f) {
        Dm->ProcessaRegistro60m(i, f, true, true, true);
        Dm->ProcessaRegistro61(i, f);
        Dm->ProcessaRegistro61r(i, f);
        Dm->ProcessaRegistro75(i, f);
    };
    for (const int ultimo : {31, 16}) {
        SCOPED_TRACE(ultimo);
        Exec(S("update zelimo set data_zelimo = cast(data_zelimo as date)"));
        Exec(S("update registro61 set data_emissao = cast(data_emissao as date)"));
        const QStringList meiaNoite = Sintegra(registros, ultimo);
        ASSERT_GT(meiaNoite.size(), 10);
        Exec(S("update zelimo set data_zelimo = cast(data_zelimo as date) + time '18:30:00'"));
        Exec(S("update registro61 set data_emissao = cast(data_emissao as date) + time '18:30:00'"));
        ASSERT_EQ(
            Scalar(S("select count(*) from zelimo where data_zelimo <> cast(data_zelimo as date)")).toInt(),
            Scalar(S("select count(*) from zelimo")).toInt());
        EXPECT_EQ(Sintegra(registros, ultimo), meiaNoite);
    }
}

// R06, one line per fiscal-document control row of the till in the period, and R07, one line per payment of
// each zelimo of R04; a row altered behind the data module's back shows "?" for the model on its own line.
TEST_F(Arquivos, MovementFileControlDocumentsAndPayments) {
    DiaDeVendas();
    ComImpressora();
    const int zelimo = Scalar(S("select max(id) from zelimo")).toInt();
    Exec(S("update zelimo set gnf = 12 where id = %1").arg(zelimo));
    Dm->AjustarMD5Zelimo(zelimo);
    for (const auto &[descricao, valor] :
         {std::pair{"DINHEIRO", 5.0}, std::pair{"CARTAO DE CREDITO MASTER", 3.0}}) {
        Dm->Dados_ZelimoFP(zelimo);
        Dm->CdsZelimoFP->Append();
        Dm->CdsZelimoFP->FieldByName(S("IDZELIMO"))->SetAsInteger(zelimo);
        Dm->CdsZelimoFP->FieldByName(S("DESCRICAO"))->SetAsString(S(descricao));
        Dm->CdsZelimoFP->FieldByName(S("VALOR"))->SetAsFloat(valor);
        ASSERT_TRUE(GravaTransacao(Dm->CdsZelimoFP)) << Dialogs.Texts().join(S("|")).toStdString();
    }
    for (const int coo : {150, 151})
        ASSERT_NO_FATAL_FAILURE(DocumentoECF(coo, "RG"));
    Exec(S("update controledocecf set grg = 9 where coo = 151")); // behind the module's back
    const QString arquivo = Folder.Path(S("MOVIMENTO.TXT"));
    ASSERT_TRUE(
        Dm->MovimentacaoECF(arquivo, S("001"), TestClock::At(2025, 1, 1), TestClock::At(2025, 1, 31)));
    const QStringList linhas = Linhas(arquivo);
    const QString cabeca = S("BE0000000000001") + B(5) + S(" ") + S("MP-4000 TH FI") + B(7) + S("01");
    const QString alterado = S("BE0000000000001") + B(5) + S(" ") + S("?") + B(19) + S("01");
    EXPECT_EQ(linhas.filter(QRegularExpression(S("^R06"))),
              QStringList({S("R06") + cabeca + S("000150000003000002") + S("0001") + S("RG") + S("20250115") +
                               S("140509"),
                           S("R06") + alterado + S("000151000003000009") + S("0001") + S("RG") +
                               S("20250115") + S("140509")}));
    const QString r07 = S("R07") + cabeca + S("000101") + S("000007") + S("000012");
    EXPECT_EQ(linhas.filter(QRegularExpression(S("^R07"))),
              QStringList({r07 + S("DINHEIRO       ") + S("0000000000500") + S("N") + S("0000000000000"),
                           r07 + S("CARTAO DE CREDI") + S("0000000000300") + S("N") + S("0000000000000")}));
    for (const QString &l : linhas.filter(QRegularExpression(S("^R0[67]"))))
        EXPECT_EQ(l.size(), l.startsWith(S("R06")) ? 3 + 43 + 6 + 6 + 6 + 4 + 2 + 8 + 6
                                                   : 3 + 43 + 18 + 15 + 13 + 1 + 13)
            << l.toStdString();
}
