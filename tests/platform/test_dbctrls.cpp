// The field-bound edit controls on client datasets of a real till database: what they show as the cursor
// moves, how a change puts the dataset into Edit and reaches the field, and the save of what was typed.
#include "DBClient.h"
#include "DBCtrls.h"
#include "QtPrinters.h"
#include "TillDatabase.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// Types the text into the widget as key presses, as an operator does.
void Digita(QWidget *w, const QString &texto) {
    // The key code is 0 and the character travels in the event's text, which is what the edits
    // insert. sendEvent delivers at once and straight to the widget, so neither focus nor a
    // running event loop is needed, and the text is in place on return.
    for (const QChar c : texto) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The chain behind an editable dataset: the query reads, the provider stands between, and the
// client dataset holds the rows and sends changes back to the named table. The links are pointers
// between members, so an object must stay where it was built. Members are destroyed in reverse
// order, so the client dataset goes before the provider and the provider before the query.
struct Triple {
    Triple(TSQLConnection *conn, const QString &sql, TFieldDefs defs, const QString &table) {
        Qry.SQLConnection = conn;
        Qry.SQL().Add(sql);
        Dsp.DataSet = &Qry;
        Dsp.TableName = table;
        Cds.Provider = &Dsp;
        Cds.SetName(QStringLiteral("Cds") + table);
        Cds.SetFieldDefs(std::move(defs));
    }
    TSQLQuery Qry;
    TDataSetProvider Dsp;
    TClientDataSet Cds;
};

// Two chains, one for the records being edited and one for the list of states, each with a data
// source for the controls to bind to. Tests either keep controls as locals, gone before TearDown,
// or hand them to the window, which then owns them.
class DBCtrlsTest : public TillDatabaseTest {
protected:
    void SetUp() override {
        TillDatabaseTest::SetUp();
        Exec("CREATE TABLE FICHAS (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10), VALOR DOUBLE PRECISION,"
             " ATIVO CHAR(1), TIPO INTEGER, OBS VARCHAR(12), UF CHAR(2), SENHA VARCHAR(40))");
        // The values are picked to show the format: 1234.5 needs a group separator and 0.25 a
        // leading zero. OBS and SENHA stay NULL in both rows.
        Exec("INSERT INTO FICHAS (ID, NOME, VALOR, ATIVO, TIPO, UF) VALUES (1, 'ANA', 1234.5, 'S', 2, 'SP')");
        Exec("INSERT INTO FICHAS (ID, NOME, VALOR, ATIVO, TIPO, UF) VALUES (2, 'BETO', 0.25, 'N', 0, 'RJ')");
        Exec("INSERT INTO UF (UF, DESCRICAO) VALUES ('SP', 'SAO PAULO')");
        Exec("INSERT INTO UF (UF, DESCRICAO) VALUES ('RJ', 'RIO DE JANEIRO')");
        Exec("INSERT INTO UF (UF, DESCRICAO) VALUES ('MG', 'MINAS GERAIS')");
        Fichas = std::make_unique<Triple>(&TillConnection, "select * from fichas order by id",
                                          TFieldDefs{{"ID", ftInteger, 0, fdKey | fdRequired},
                                                     {"NOME", ftString, 10},
                                                     {"VALOR", ftFloat, 0, 0, "##,##0.00"},
                                                     {"ATIVO", ftString, 1},
                                                     {"TIPO", ftInteger},
                                                     {"OBS", ftString, 12},
                                                     {"UF", ftString, 2},
                                                     {"SENHA", ftString, 40}},
                                          "FICHAS");
        Estados = std::make_unique<Triple>(
            &TillConnection, "select uf, descricao from uf order by uf",
            TFieldDefs{{"UF", ftString, 2, fdKey}, {"DESCRICAO", ftString, 50}}, "UF");
        // Both are open before the sources get them, so a control shows record 1 as soon as it is
        // bound.
        Fichas->Cds.Open();
        Estados->Cds.Open();
        Ds.SetDataSet(&Fichas->Cds);
        ListaUF.SetDataSet(&Estados->Cds);
    }
    // The order matters: the window deletes its controls while the datasets they are bound to
    // still exist, and the datasets go before the base class takes down the database they use.
    void TearDown() override {
        Janela.reset();
        Fichas.reset();
        Estados.reset();
        TillDatabaseTest::TearDown();
    }
    TClientDataSet &Cds() { return Fichas->Cds; }
    // Reads the table itself, past the client dataset, so it shows whether ApplyUpdates really
    // reached the database. Both arguments are placed into the text as they are.
    QVariant Coluna(const char *campo, int id) {
        return Scalar(
            QStringLiteral("SELECT %1 FROM FICHAS WHERE ID = %2").arg(QLatin1String(campo)).arg(id));
    }
    // A shown, active window holding the controls, so that focus changes reach them.
    template <class T> T *NaJanela(T *controle) {
        if (!Janela) {
            Janela = std::make_unique<QWidget>();
            new QVBoxLayout(Janela.get());
        }
        // Adding to the layout makes the window the parent, so a control passed here must come
        // from new and must not be deleted by the test.
        Janela->layout()->addWidget(controle);
        return controle;
    }
    // Call it once the controls are added and before setFocus: a widget reports focus only in an
    // active window. NaJanela must have run, as it creates the window.
    void MostraJanela() {
        Janela->show();
        QApplication::setActiveWindow(Janela.get());
        Janela->activateWindow();
    }

    std::unique_ptr<Triple> Fichas, Estados;
    TDataSource Ds, ListaUF;
    std::unique_ptr<QWidget> Janela;
};

TEST_F(DBCtrlsTest, EditShowsTheDisplayTextAndFollowsTheCursor) {
    TDBEdit nome, valor;
    nome.SetDataSource(&Ds);
    nome.SetDataField("NOME");
    valor.SetDataSource(&Ds);
    valor.SetDataField("VALOR");
    EXPECT_EQ(nome.text(), "ANA");
    // The limit comes from the field definition, not from a setting on the control.
    EXPECT_EQ(nome.maxLength(), 10);
    // The mask "##,##0.00" uses a comma for groups and a point for decimals; the text shows them
    // the other way round, so 1234.5 gives "1.234,50".
    EXPECT_EQ(valor.text(), "1.234,50");
    Cds().Next();
    EXPECT_EQ(nome.text(), "BETO");
    EXPECT_EQ(valor.text(), "0,25");
    Cds().Close();
    EXPECT_EQ(nome.text(), "");
    Cds().Open();
    EXPECT_EQ(nome.text(), "ANA");
    TDataSource outra;
    // The new source has no dataset, so the control must drop the text of the old one instead of
    // keeping it on screen.
    nome.SetDataSource(&outra);
    EXPECT_EQ(nome.text(), "");
}

TEST_F(DBCtrlsTest, TypingEditsTheRecordAndThePostWritesTheText) {
    TDBEdit nome;
    nome.SetDataSource(&Ds);
    nome.SetDataField("NOME");
    // The first key press puts the dataset into Edit, and the character goes in after the text
    // already shown.
    Digita(&nome, "X");
    EXPECT_EQ(Cds().State(), dsEdit);
    EXPECT_EQ(nome.text(), "ANAX");
    EXPECT_EQ(Cds().FieldByName("NOME")->AsString(), "ANA"); // not yet written: the control keeps it
    Cds().Post(); // the edit still has the focus: the post takes its text first
    EXPECT_EQ(Cds().FieldByName("NOME")->AsString(), "ANAX");
    // Post changes only the client's copy. The table is written here, and the result is the number
    // of records that failed.
    EXPECT_EQ(Cds().ApplyUpdates(0), 0);
    EXPECT_EQ(Coluna("NOME", 1).toString(), "ANAX");
}

TEST_F(DBCtrlsTest, LeavingTheEditWritesTheFieldAndRunsItsExitHandler) {
    auto *nome = NaJanela(new TDBEdit);
    auto *obs = NaJanela(new TDBEdit);
    nome->SetDataSource(&Ds);
    nome->SetDataField("NOME");
    obs->SetDataSource(&Ds);
    obs->SetDataField("OBS");
    int saidas = 0;
    nome->OnExit = [&] { ++saidas; };
    MostraJanela();
    nome->setFocus();
    ASSERT_TRUE(nome->hasFocus());
    nome->selectAll();
    Digita(nome, "CARLA");
    // Moving the focus is what writes the field, with no Post. The record stays in Edit, so Cancel
    // can still bring "ANA" back.
    obs->setFocus();
    EXPECT_EQ(saidas, 1);
    EXPECT_EQ(Cds().FieldByName("NOME")->AsString(), "CARLA");
    EXPECT_EQ(Cds().State(), dsEdit);
    Cds().Cancel();
    EXPECT_EQ(nome->text(), "ANA");
}

TEST_F(DBCtrlsTest, NumberEditedInItsPlainFormAndABadNumberRefusesThePost) {
    auto *valor = NaJanela(new TDBEdit);
    auto *nome = NaJanela(new TDBEdit);
    valor->SetDataSource(&Ds);
    valor->SetDataField("VALOR");
    nome->SetDataSource(&Ds);
    nome->SetDataField("NOME");
    MostraJanela();
    valor->setFocus();
    // On gaining focus the text changes from "1.234,50" to "1234,5", the form in which a number
    // can also be typed back.
    EXPECT_EQ(valor->text(), "1234,5"); // the edit text has no group separator
    valor->selectAll();
    Digita(valor, "7,75");
    Cds().Post();
    EXPECT_DOUBLE_EQ(Cds().FieldByName("VALOR")->AsFloat(), 7.75);

    valor->selectAll();
    Digita(valor, "1.000,00"); // group separators are refused
    // The refused text stops the Post before anything changes: the record stays in Edit and the
    // field keeps 7.75, so the operator can correct the number and post again.
    EXPECT_THROW(Cds().Post(), Exception);
    EXPECT_EQ(Cds().State(), dsEdit);
    EXPECT_DOUBLE_EQ(Cds().FieldByName("VALOR")->AsFloat(), 7.75);
    valor->selectAll();
    Digita(valor, "1000");
    Cds().Post();
    EXPECT_DOUBLE_EQ(Cds().FieldByName("VALOR")->AsFloat(), 1000.0);
}

TEST_F(DBCtrlsTest, ReadOnlyOrClosedDataKeepsTheTypedTextOut) {
    TDBEdit nome;
    nome.SetDataSource(&Ds);
    nome.SetDataField("NOME");
    // With AutoEdit off a key press may not start an edit, so the character is dropped rather than
    // shown without a record to take it.
    Ds.AutoEdit = false;
    Digita(&nome, "Z");
    EXPECT_EQ(nome.text(), "ANA");
    EXPECT_EQ(Cds().State(), dsBrowse);
    // Turned on again so that only the control's own read-only setting can be what stops the next
    // key.
    Ds.AutoEdit = true;
    nome.SetReadOnly(true);
    Digita(&nome, "Z");
    EXPECT_EQ(nome.text(), "ANA");
    EXPECT_EQ(Cds().State(), dsBrowse);
}

TEST_F(DBCtrlsTest, PasswordEditMasksAndTranslatesItsText) {
    TDBEdit senha;
    senha.SetDataSource(&Ds);
    senha.SetDataField("SENHA");
    senha.SetPasswordChar(true);
    // The two handlers must stay inverse: one puts the four characters "SEL:" in front and the
    // other cuts four off. The control shows "abc" while the field holds "SEL:abc".
    senha.OnGetText = [](TField *f) { return f->AsString().mid(4); };
    senha.OnSetText = [](TField *f, const QString &t) { f->SetAsString("SEL:" + t); };
    EXPECT_EQ(senha.echoMode(), QLineEdit::Password);
    EXPECT_TRUE(senha.styleSheet().contains("lineedit-password-character: 35"));
    Digita(&senha, "abc");
    Cds().Post();
    EXPECT_EQ(Cds().FieldByName("SENHA")->AsString(), "SEL:abc");
    EXPECT_EQ(senha.text(), "abc");
    Cds().Next();
    // Going to the next record and back makes the control read the field again, so the text now
    // comes through OnGetText and not from what was typed.
    Cds().Prior();
    EXPECT_EQ(senha.text(), "abc");
}

TEST_F(DBCtrlsTest, CheckBoxWritesItsValuesOnClick) {
    struct Caso {
        QString Marcado, Desmarcado, Inicial;
        bool Checked;
        QString Depois;
    };
    const Caso casos[] = {
        {"S", "N", "S", true, "N"},
        {"T", "F", "S", false, "T"},          // neither value: unchecked
        {"True", "False", "", false, "True"}, // the platform's defaults, a null field
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Marcado.toStdString());
        Cds().First();
        Cds().Edit();
        // ATIVO holds one character, so the longer values are cut to fit. The last case is then
        // cleared to make a true null.
        Cds().FieldByName("ATIVO")->SetAsString(c.Inicial.left(1));
        if (c.Inicial.isEmpty()) Cds().FieldByName("ATIVO")->Clear();
        Cds().Post();
        // Built after the Post, so its first state comes from the stored record.
        TDBCheckBox ativo("Ativo");
        ativo.SetDataSource(&Ds);
        ativo.SetDataField("ATIVO");
        ativo.SetValues(c.Marcado, c.Desmarcado);
        EXPECT_EQ(ativo.isChecked(), c.Checked);
        int cliques = 0;
        ativo.OnClick = [&] { ++cliques; };
        ativo.click();
        EXPECT_EQ(Cds().State(), dsEdit);
        // The one-character field keeps only the start of the value written: "True" is stored as
        // "T".
        EXPECT_EQ(Cds().FieldByName("ATIVO")->AsString(), c.Depois.left(1));
        EXPECT_EQ(cliques, 1);
        // Drops the click's change, so the next case starts from a record in Browse.
        Cds().Cancel();
    }
    TDBCheckBox ativo;
    ativo.SetValues("S", "N");
    ativo.SetDataSource(&Ds);
    ativo.SetDataField("ATIVO");
    Cds().Close();
    // With the dataset closed there is no field to take the value, so the click must not leave the
    // box checked.
    ativo.click();
    EXPECT_FALSE(ativo.isChecked());
}

TEST_F(DBCtrlsTest, MemoKeepsLineBreaksAsCrLfAndItsLength) {
    TDBMemo obs;
    obs.SetDataSource(&Ds);
    obs.SetDataField("OBS");
    EXPECT_EQ(obs.EffectiveMaxLength(), 12);
    // A line break is stored as two characters: "linha1" and its break take 8 of the 12, which
    // leaves 4 for "linh". The rest is cut as the text is set.
    obs.setPlainText("linha1\nlinha2\nlinha3");
    EXPECT_EQ(Cds().State(), dsEdit);
    EXPECT_EQ(obs.toPlainText(), "linha1\nlinh"); // CR LF counts two
    Cds().Post();
    EXPECT_EQ(Cds().FieldByName("OBS")->AsString(), "linha1\r\nlinh");
    // The control's own MaxLength takes over from the field's 12, so eight letters are cut to
    // five.
    obs.MaxLength = 5;
    obs.setPlainText("abcdefgh");
    EXPECT_EQ(obs.toPlainText(), "abcde");
    Cds().Cancel();
    // The restored text is longer than the MaxLength of 5 and still comes back whole: the limit
    // applies to what is entered, not to what is loaded.
    EXPECT_EQ(obs.toPlainText(), "linha1\nlinh");
}

TEST_F(DBCtrlsTest, RadioGroupChoosesByValueAndWritesTheClickedOne) {
    // Captions and stored values are parallel lists: the item at an index writes the value at the
    // same index.
    TDBRadioGroup tipo(" Tipo ", {"0 - Zero", "1 - Um", "2 - Dois"}, {"0", "1", "2"});
    int mudancas = 0;
    tipo.OnChange = [&] { ++mudancas; };
    tipo.SetDataSource(&Ds);
    tipo.SetDataField("TIPO");
    EXPECT_EQ(tipo.ItemIndex(), 2);
    Cds().Next();
    EXPECT_EQ(tipo.ItemIndex(), 0);
    // Only a lower bound, because loading a record may also count as a change.
    EXPECT_GE(mudancas, 1);
    // A click writes to the field at once, without waiting for the focus to leave as a text edit
    // does.
    tipo.Button(1)->click();
    EXPECT_EQ(Cds().FieldByName("TIPO")->AsInteger(), 1);
    EXPECT_EQ(tipo.ItemIndex(), 1);
    EXPECT_EQ(tipo.Value(), "1");
    Cds().Post();
    EXPECT_EQ(Cds().ApplyUpdates(0), 0);
    EXPECT_EQ(Coluna("TIPO", 2).toInt(), 1);
    Cds().Edit();
    Cds().FieldByName("TIPO")->SetAsInteger(7); // a value outside the list: no item
    EXPECT_EQ(tipo.ItemIndex(), -1);
    Cds().Cancel();

    // With no value list the captions serve as the values, so choosing item 1 writes "B".
    TDBRadioGroup sem(" Sem valores ", {"A", "B"});
    sem.SetDataSource(&Ds);
    sem.SetDataField("NOME");
    sem.SetItemIndex(1);
    EXPECT_EQ(Cds().FieldByName("NOME")->AsString(), "B");
    Cds().Cancel();
}

TEST_F(DBCtrlsTest, LookupListsTheOtherDatasetAndWritesTheKey) {
    TDBLookupComboBox uf;
    uf.SetDataSource(&Ds);
    uf.SetDataField("UF");
    // The first field named is the key that is stored, the second the text that is listed.
    uf.SetLookup(&ListaUF, "UF", "DESCRICAO");
    ASSERT_EQ(uf.count(), 3);
    EXPECT_EQ(uf.itemText(0), "MINAS GERAIS");
    EXPECT_EQ(uf.currentText(), "SAO PAULO");
    Cds().Next();
    EXPECT_EQ(uf.currentText(), "RIO DE JANEIRO");
    // Writes the key into the bound field, while the control goes on showing the description.
    uf.SelectKey("MG");
    EXPECT_EQ(Cds().FieldByName("UF")->AsString(), "MG");
    EXPECT_EQ(uf.KeyValue().toString(), "MG");
    Cds().Post();
    EXPECT_EQ(Cds().ApplyUpdates(0), 0);
    EXPECT_EQ(Coluna("UF", 2).toString(), "MG");
    // The list follows its dataset.
    Exec("INSERT INTO UF (UF, DESCRICAO) VALUES ('BA', 'BAHIA')");
    // The row was inserted behind the client dataset's back, so it appears only after a reopen. BA
    // sorts first and moves MG from place 0 to 1; the selection still holds because it follows the
    // key, not the position.
    Estados->Cds.Close();
    Estados->Cds.Open();
    EXPECT_EQ(uf.count(), 4);
    EXPECT_EQ(uf.currentText(), "MINAS GERAIS");
}

TEST_F(DBCtrlsTest, ComboStoresTheChosenOrTypedText) {
    TDBComboBox porta;
    porta.SetDataSource(&Ds);
    porta.SetDataField("OBS");
    porta.SetItems({"RAW:Elgin", "LPT1", "COM1"});
    EXPECT_EQ(porta.currentText(), "");
    porta.setCurrentIndex(1);
    // Qt sends activated only when the user picks an item, not on setCurrentIndex, so the test
    // sends it itself. That signal is what writes the field.
    emit porta.activated(1);
    EXPECT_EQ(Cds().FieldByName("OBS")->AsString(), "LPT1");
    Cds().Post();
    porta.lineEdit()->selectAll();
    Digita(porta.lineEdit(), "USB:termica");
    // As with the plain edit, Post first collects text that was typed but not yet written.
    Cds().Post();
    EXPECT_EQ(Cds().FieldByName("OBS")->AsString(), "USB:termica");
    Cds().Next();
    // Record 2 has no OBS, so the text typed for record 1 must not linger in the control.
    EXPECT_EQ(porta.currentText(), "");
}

TEST_F(DBCtrlsTest, NavigatorMovesAndEnablesWhereTheCursorCanGo) {
    TDBNavigator nav;
    TDBText nome;
    nav.SetDataSource(&Ds);
    nome.SetDataSource(&Ds);
    nome.SetDataField("NOME");
    EXPECT_FALSE(nav.Button(TDBNavigator::nbPrior)->isEnabled());
    EXPECT_TRUE(nav.Button(TDBNavigator::nbNext)->isEnabled());
    // Last lands on the second of two records, so Next must go off and First and Prior come on.
    // TDBText shares the source and confirms that the cursor itself moved.
    nav.Button(TDBNavigator::nbLast)->click();
    EXPECT_EQ(nome.text(), "BETO");
    EXPECT_FALSE(nav.Button(TDBNavigator::nbNext)->isEnabled());
    EXPECT_TRUE(nav.Button(TDBNavigator::nbFirst)->isEnabled());
    nav.Button(TDBNavigator::nbPrior)->click();
    EXPECT_EQ(nome.text(), "ANA");
    Cds().Close();
    EXPECT_FALSE(nav.Button(TDBNavigator::nbLast)->isEnabled());
}

} // namespace
