// The customer search and the city-code search on the case's upgraded till database: every kind of search
// against contacts of the three types, the conversion error of a code that is no number, the keys that
// choose and close; the cities of a state, one with an apostrophe in its name; the company settings reaching
// both screens.
#include "DialogosTest.h"
#include "uFrmClientes.h"
#include "uFrmConfiguracoes.h"
#include "uFrmMunicipio.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Contacts 1, 2 and 3 have names that start with SIL, while contact 4 has it only further in, so a
// name search that matched anywhere would show up as an extra id. Contact 3 has type 'A' and is
// expected under customers as well as suppliers.
const char *const kContatos[] = {
    "insert into contato (id, nome, tipo_contato, ativo, cnpj_cpf, telefone, cod_barra) values "
    "(1, 'SILVA MARIA', 'C', 'T', '11144477735', '1133334444', null)",
    "insert into contato (id, nome, tipo_contato, ativo, cnpj_cpf, telefone, cod_barra) values "
    "(2, 'SILVANO DISTRIBUIDORA', 'F', 'T', '11222333000181', '1144445555', null)",
    "insert into contato (id, nome, tipo_contato, ativo, cnpj_cpf, telefone, cod_barra) values "
    "(3, 'SILVIA COMERCIO', 'A', 'T', null, null, 'ABC')",
    "insert into contato (id, nome, tipo_contato, ativo, cnpj_cpf, telefone, cod_barra) values "
    "(4, 'JOSE SILVA', 'C', 'T', null, null, null)",
    // A customer card whose bar code is another contact's id.
    "insert into contato (id, nome, tipo_contato, ativo, cnpj_cpf, telefone, cod_barra) values "
    "(5, 'PEDRO CARTAO', 'C', 'T', null, null, '2')",
};

class ClientesTest : public DialogosTest {
protected:
    void SetUp() override {
        DialogosTest::SetUp();
        // The case's own contacts in place of the shipped "CONSUMIDOR FINAL".
        Exec(QStringLiteral("delete from contato"));
        for (const char *sql : kContatos)
            Exec(QString::fromUtf8(sql));
    }
    // Walks the shared result dataset to its end, so the cursor is left past the last row. The ids
    // are sorted to keep the expected lists independent of the order in which the search returns
    // its rows.
    QList<int> Ids() {
        QList<int> ids;
        TClientDataSet *cds = Dm->CdsConsulta;
        for (cds->First(); !cds->Eof(); cds->Next())
            ids << cds->FieldByName(QStringLiteral("ID"))->AsInteger();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(ClientesTest, EveryKindOfSearchOverEveryType) {
    struct Caso {
        int Opcao, Tipo;
        const char *Texto;
        QList<int> Ids;
    };
    using C = TFrmClientes;
    // The "2" cases show both ways a code matches: contact 2 by its id and contact 5 by its bar
    // code '2'. Narrowed to customers, supplier 2 drops out and 5 remains. The blanks around " 4 "
    // must be ignored, and a supplier's number searched among customers gives an empty result, not
    // an error.
    const Caso casos[] = {
        {C::opNome, C::tpAmbos, "SIL", {1, 2, 3}},
        {C::opNome, C::tpCliente, "SIL", {1, 3}},
        {C::opNome, C::tpFornecedor, "SIL", {2, 3}},
        {C::opNome, C::tpAmbos, "NINGUEM", {}},
        {C::opCodigo, C::tpAmbos, "2", {2, 5}},
        {C::opCodigo, C::tpCliente, "2", {5}}, // the kind narrows the id and the bar code alike
        {C::opCodigo, C::tpAmbos, " 4 ", {4}},
        {C::opCNPJCPF, C::tpAmbos, "11144477735", {1}},
        {C::opCNPJCPF, C::tpCliente, "11222333000181", {}},
        {C::opTelefone, C::tpAmbos, "1144445555", {2}},
    };
    for (const Caso &c : casos) {
        TFrmClientes::MontaConsulta(c.Opcao, c.Tipo, QString::fromUtf8(c.Texto));
        EXPECT_EQ(Ids(), c.Ids) << c.Opcao << " " << c.Tipo << " " << c.Texto;
    }
    // The code fails to convert before the open result is touched. The {2} expected below is what
    // the telephone case, the last in the table, left behind, so a case added after it changes
    // that value too.
    EXPECT_THROW(TFrmClientes::MontaConsulta(C::opCodigo, C::tpAmbos, QStringLiteral("ABC")), EConvertError);
    EXPECT_EQ(Ids(), QList<int>{2}) << "the last result stays";
}

TEST_F(ClientesTest, TheScreenSearchesChoosesAndCloses) {
    // The setting has to be in place before the screen is built and activated, because the
    // preselected kind of search is checked against it.
    Dm->PAFECF->gConsultaCli = TFrmClientes::opCodigo;
    TFrmClientes tela;
    Ativa(tela);
    EXPECT_EQ(tela.RgPesquisar->checkedId(), int(TFrmClientes::opCodigo)) << "the till's setting";
    EXPECT_EQ(tela.RgTipo->checkedId(), int(TFrmClientes::tpAmbos));
    EXPECT_FALSE(Dm->CdsConsulta->Active());

    // A code that is no number: the conversion error, the dialog stays.
    QTest::keyClicks(tela.EdtDado, QStringLiteral("x"));
    EXPECT_EQ(tela.EdtDado->text(), QStringLiteral("X")) << "typed in upper case";
    // The box is announced before the key is sent: the search runs inside the key event, so the
    // error appears before keyClick returns.
    Dialogs.ExpectError(QStringLiteral("'X' não é um valor inteiro válido")).Containing();
    QTest::keyClick(tela.EdtDado, Qt::Key_Return);
    EXPECT_TRUE(tela.isVisible());
    Dialogs.VerifyAllShown();

    tela.RgPesquisar->button(TFrmClientes::opNome)->setChecked(true);
    tela.EdtDado->setFocus();
    // Replaces the X left over from the failed code search; keys typed here would have been added
    // to it.
    tela.EdtDado->setText(QStringLiteral("SIL"));
    QTest::keyClick(tela.EdtDado, Qt::Key_F2);
    EXPECT_EQ(tela.focusWidget(), tela.GrdClientes);
    EXPECT_EQ(tela.GrdClientes->model()->rowCount(), 3);
    // The second row is made current so that a choice that fell back on the first one would be
    // noticed.
    tela.GrdClientes->setCurrentIndex(tela.GrdClientes->model()->index(1, 0));
    // Read before the key is sent, because choosing a row closes the dataset behind the model.
    // Column 0 holds the contact's id.
    const int escolhido = tela.GrdClientes->model()->index(1, 0).data().toInt();
    QTest::keyClicks(tela.GrdClientes, QStringLiteral("a")); // any character takes the row
    EXPECT_EQ(tela.sCodCli, escolhido);
    EXPECT_FALSE(tela.isVisible());
    EXPECT_FALSE(Dm->CdsConsulta->Active()) << "closing closes the result";
}

// The search has rows to offer when Esc is pressed, so the 0 in sCodCli comes from leaving without
// a choice and not from an empty result.
TEST_F(ClientesTest, EscInTheEditClosesWithoutCustomer) {
    TFrmClientes tela;
    Ativa(tela);
    tela.RgPesquisar->button(TFrmClientes::opNome)->setChecked(true);
    tela.EdtDado->setText(QStringLiteral("SIL"));
    tela.ActPesquisarExecute();
    tela.EdtDado->setFocus();
    QTest::keyClick(tela.EdtDado, Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(tela.sCodCli, 0);
    tela.ActTransfereClienteExecute(); // nothing to take once closed
    EXPECT_EQ(tela.sCodCli, 0);
}

class MunicipioTest : public DialogosTest {
protected:
    void SetUp() override {
        DialogosTest::SetUp();
        // The statement updates a state that is already in the table and inserts one that is not,
        // so the setup works with either content.
        for (const char *uf : {"MG", "SP"})
            Exec(QStringLiteral("update or insert into uf (uf, descricao) values (:p0, :p1) matching (uf)"),
                 {QString::fromLatin1(uf), QString::fromLatin1(uf)});
        // The case's own short list in place of the shipped one.
        Exec(QStringLiteral("delete from cod_mun_ibge"));
        // The doubled apostrophe is how SQL writes one inside a literal; the stored name has a
        // single one. The code the screen returns is cod_uf followed by cod_municipio, here 31 and
        // 45604, giving 3145604.
        Exec(
            QStringLiteral("insert into cod_mun_ibge (cod_uf, cod_municipio, uf, municipio, uf_sigla) values "
                           "('31', '45604', 'MINAS GERAIS', 'OLHOS-D''ÁGUA', 'MG')"));
        Exec(
            QStringLiteral("insert into cod_mun_ibge (cod_uf, cod_municipio, uf, municipio, uf_sigla) values "
                           "('31', '06200', 'MINAS GERAIS', 'BELO HORIZONTE', 'MG')"));
        Exec(
            QStringLiteral("insert into cod_mun_ibge (cod_uf, cod_municipio, uf, municipio, uf_sigla) values "
                           "('35', '50308', 'SAO PAULO', 'SÃO PAULO', 'SP')"));
    }
};

TEST_F(MunicipioTest, CityWithAnApostropheIsFoundAndItsCodeReturned) {
    TFrmMunicipio tela;
    Ativa(tela);
    EXPECT_GE(tela.ComboUF->findText(QStringLiteral("MG")), 0);
    tela.ComboUF->setCurrentIndex(tela.ComboUF->findText(QStringLiteral("MG")));
    tela.EdtCidade->setFocus();
    // The text has outer blanks, lower case, an accented letter and an apostrophe, and is found
    // inside the name, so the search must trim, ignore case for "á" too, and carry the quote into
    // its query intact.
    tela.EdtCidade->setText(QStringLiteral(" d'água "));
    QTest::keyClick(tela.EdtCidade, Qt::Key_Return); // leaving the city searches
    ASSERT_EQ(tela.GrdCidades->model()->rowCount(), 1);
    EXPECT_EQ(tela.GrdCidades->model()->index(0, 3).data().toString(), QStringLiteral("OLHOS-D'ÁGUA"));
    EXPECT_EQ(tela.focusWidget(), tela.GrdCidades);
    QTest::keyClick(tela.GrdCidades, Qt::Key_Return);
    EXPECT_EQ(tela.sCodCidade, QStringLiteral("3145604"));
    EXPECT_FALSE(tela.isVisible());
}

TEST_F(MunicipioTest, OnlyTheChosenStateAndEscGivesNoCode) {
    TFrmMunicipio tela;
    Ativa(tela);
    tela.ComboUF->setCurrentIndex(tela.ComboUF->findText(QStringLiteral("SP")));
    // The names of all three cities contain an O, so the single row can come only from the filter
    // on the state.
    tela.EdtCidade->setText(QStringLiteral("o"));
    tela.EdtCidadeExit();
    ASSERT_EQ(tela.GrdCidades->model()->rowCount(), 1);
    EXPECT_EQ(tela.GrdCidades->model()->index(0, 3).data().toString(), QStringLiteral("SÃO PAULO"));
    tela.GrdCidades->setFocus();
    QTest::keyClick(tela.GrdCidades, Qt::Key_Escape);
    EXPECT_TRUE(tela.sCodCidade.isEmpty());
    EXPECT_FALSE(tela.isVisible());
}

TEST_F(MunicipioTest, CompanySettingsOpenBothSearches) {
    TFrmConfiguracoes f;
    // The function stands in for the user: it gets the opened screen, works it and returns the
    // modal result. It is registered before the call that opens the screen.
    Dialogs.ExpectForm<TFrmMunicipio>([](TFrmMunicipio &tela) {
        tela.ComboUF->setCurrentIndex(tela.ComboUF->findText(QStringLiteral("MG")));
        tela.EdtCidade->setText(QStringLiteral("HORIZONTE"));
        tela.EdtCidadeExit();
        tela.Seleciona();
        return int(mrOk);
    });
    EXPECT_EQ(f.ConsultaMunicipio(), QStringLiteral("3106200"));
    // This fixture does not empty the contact table, so the new name is one whose first letters
    // the shipped contact does not share.
    Exec(QStringLiteral("insert into contato (id, nome, tipo_contato, ativo) values (7, 'ANA', 'C', 'T')"));
    Dialogs.ExpectForm<TFrmClientes>([](TFrmClientes &tela) {
        tela.RgPesquisar->button(TFrmClientes::opNome)->setChecked(true);
        tela.EdtDado->setText(QStringLiteral("AN"));
        tela.ActPesquisarExecute();
        // No row is selected first: the search leaves its single match current, and that is the
        // one taken.
        tela.ActTransfereClienteExecute();
        return int(mrOk);
    });
    EXPECT_EQ(f.ConsultaCliente(), 7);
}

} // namespace
