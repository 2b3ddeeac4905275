// The till's DADOS_PDV row: loaded by till number, nothing for a till without a row, and saved back through
// the module's dataset (the unsent mark the push relies on).
#include "DmVarnelTest.h"
#include "uLibrary.h"

namespace {

// This fixture makes the table hold exactly two tills: '001' with every column the tests read, and
// '002' with little more than its number. Both start with sincronizado 'S', so a test that changes
// one row can prove that the other was left alone.
class DadosPDVTest : public DmVarnelTest {
protected:
    void SetUp() override {
        DmVarnelTest::SetUp();
        // Emptying the table first makes the two inserts its whole content, whatever the base
        // SetUp left there. The row counts below depend on that.
        Exec(QStringLiteral("delete from dados_pdv"));
        Exec(QStringLiteral(
            "insert into dados_pdv (caixa, descricao, serial_ecf, ativo, sincronizado, letra_add, "
            "modelo_ecf, "
            "tipo_ecf, marca_ecf, versao_ecf, data_sb, hora_sb) values ('001', 'CAIXA DA FRENTE', "
            "'BE091010100011223344', 'S', 'S', 'A', 'MP-4200 TH FI', 'ECF-IF', 'BEMATECH', '01.00.02', "
            "'2024-03-05', '14:30:15')"));
        Exec(QStringLiteral("insert into dados_pdv (caixa, ativo, sincronizado) values ('002', 'S', 'S')"));
    }
};

} // namespace

TEST_F(DadosPDVTest, LoadsOnlyTheRowOfThatTill) {
    ASSERT_TRUE(Dm->Dados_PDV(QStringLiteral("001")));
    // The table holds two rows, so a count of 1 shows that the load filters by till number.
    EXPECT_EQ(Dm->CdsPDV->RecordCount(), 1);
    const struct {
        const char *Campo, *Valor;
    } campos[] = {
        {"CAIXA", "001"},          {"DESCRICAO", "CAIXA DA FRENTE"}, {"SERIAL_ECF", "BE091010100011223344"},
        {"LETRA_ADD", "A"},        {"MODELO_ECF", "MP-4200 TH FI"},  {"TIPO_ECF", "ECF-IF"},
        {"MARCA_ECF", "BEMATECH"}, {"VERSAO_ECF", "01.00.02"},
    };
    for (const auto &c : campos)
        EXPECT_EQ(Dm->CdsPDV->FieldByName(QLatin1String(c.Campo))->AsString(), QString::fromUtf8(c.Valor))
            << c.Campo;
    // Date and time live in separate columns, both read through AsDateTime. Only the half that the
    // column holds is compared.
    EXPECT_EQ(DateTimeToQDateTime(Dm->CdsPDV->FieldByName(QStringLiteral("DATA_SB"))->AsDateTime()).date(),
              QDate(2024, 3, 5));
    EXPECT_EQ(DateTimeToQDateTime(Dm->CdsPDV->FieldByName(QStringLiteral("HORA_SB"))->AsDateTime()).time(),
              QTime(14, 30, 15));

    // A till without a row: nothing loaded, and the dataset does not keep the previous till's row.
    EXPECT_FALSE(Dm->Dados_PDV(QStringLiteral("003")));
    EXPECT_TRUE(Dm->CdsPDV->IsEmpty());
}

TEST_F(DadosPDVTest, AnEditedRowIsSavedToItsTill) {
    ASSERT_TRUE(Dm->Dados_PDV(QStringLiteral("002")));
    Dm->CdsPDV->Edit();
    Dm->CdsPDV->FieldByName(QStringLiteral("SINCRONIZADO"))->SetAsString(QStringLiteral("N"));
    // A failed save is reported by the return value, so the dialog texts are streamed to show why
    // it failed.
    ASSERT_TRUE(GravaTransacao(Dm->CdsPDV)) << Dialogs.Texts().join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from dados_pdv where caixa = '002'")).toString(),
              QStringLiteral("N"));
    // An update that was not limited to till '002' would have turned this 'S' into 'N'.
    EXPECT_EQ(Scalar(QStringLiteral("select sincronizado from dados_pdv where caixa = '001'")).toString(),
              QStringLiteral("S"));
}
