// The client dataset and its provider on the real Firebird file: the behaviours the data module relies on.
#include "DBClient.h"
#include "QtPrinters.h"
#include "TillDatabase.h"

#include <gtest/gtest.h>

namespace {

// A dataset triple as the data module declares them: query, provider, client dataset.
struct Triple {
    // Wires the three parts through raw pointers to sibling members, so a Triple must stay at the
    // address where it was built; a copy would still point into the first one. The table name is
    // optional: with none, the provider has to take the table from the SQL text.
    Triple(TSQLConnection *conn, const QString &sql, TFieldDefs defs, const QString &table = QString()) {
        Qry.SQLConnection = conn;
        Qry.SQL().Add(sql);
        Dsp.DataSet = &Qry;
        Dsp.TableName = table;
        Cds.Provider = &Dsp;
        // The name is visible in results: dataset errors start with it, as in "CdsTeste: Campo
        // 'DESCRICAO' não encontrado", and several tests compare the full text.
        Cds.SetName(QStringLiteral("CdsTeste"));
        Cds.SetFieldDefs(std::move(defs));
    }
    // Members are destroyed in reverse order, the client dataset first and the query last, so
    // neither pointer set in the constructor outlives its target.
    TSQLQuery Qry;
    TDataSetProvider Dsp;
    TClientDataSet Cds;
};

// Declared in an order of its own: the declaration wins over the table's column order.
TFieldDefs ItemFields() {
    // Each entry gives name, kind, size and flags. DESCRICAO has the 10 characters of its column,
    // ID carries the key flag that locates rows on update, and DOBRO has no column at all: it is
    // filled by OnCalcFields, so the query need not return it.
    return {
        {"DESCRICAO", ftString, 10, fdRequired},
        {"ID", ftInteger, 0, fdRequired | fdKey},
        {"QTDE", ftFloat},
        {"SINC", ftString, 1},
        {"OBS", ftMemo},
        {"DATA", ftDate},
        {"DOBRO", ftFloat, 0, fdCalculated},
    };
}

// Builds a fresh ITENS table with three rows for each test, plus a dataset over it that is
// configured but still closed. Tests can therefore replace the SQL or the handlers before their
// first Open.
class ClientDataSetTest : public TillDatabaseTest {
protected:
    void SetUp() override {
        TillDatabaseTest::SetUp();
        // SINC has a default and DESCRICAO is NOT NULL; the insert tests lean on both. In the rows
        // below QTDE equals ID + 1 (1 has 2, 2 has 3, 3 has 4), which later tests use to tell
        // which row they got.
        Exec("CREATE TABLE ITENS (ID INTEGER NOT NULL PRIMARY KEY, QTDE DOUBLE PRECISION, DATA DATE,"
             " DESCRICAO VARCHAR(10) NOT NULL, SINC CHAR(1) DEFAULT 'N', OBS BLOB SUB_TYPE 1)");
        Exec("INSERT INTO ITENS (ID, QTDE, DESCRICAO, SINC, OBS) VALUES (1, 2, 'UM', 'S', 'observação')");
        // SINC is left out here and in the next row, so the table fills in 'N'; OBS and DATA stay
        // null.
        Exec("INSERT INTO ITENS (ID, QTDE, DESCRICAO) VALUES (2, 3, 'DOIS')");
        Exec("INSERT INTO ITENS (ID, QTDE, DESCRICAO) VALUES (3, 4, 'TRES')");
        Itens = std::make_unique<Triple>(&TillConnection, "select * from itens order by id", ItemFields(),
                                         "ITENS");
        // DOBRO depends on QTDE alone, so a stale value shows whenever it is not recalculated
        // after a load, a post, a refresh or a field change.
        Itens->Cds.OnCalcFields = [](TDataSet *ds) {
            ds->FieldByName("DOBRO")->SetAsFloat(ds->FieldByName("QTDE")->AsFloat() * 2);
        };
    }
    void TearDown() override {
        // The datasets hold a pointer to TillConnection, so they go before the base class tears
        // its part down.
        Itens.reset();
        TillDatabaseTest::TearDown();
    }
    TClientDataSet &Cds() { return Itens->Cds; }
    // Lists the keys from the table itself, not from the client dataset, so it shows what was
    // really written. The ordered subselect fixes the sequence; with no rows LIST gives NULL,
    // which reads as an empty string.
    QString Ids() {
        return Scalar("SELECT LIST(ID, ',') FROM (SELECT ID FROM ITENS ORDER BY ID)").toString();
    }

    std::unique_ptr<Triple> Itens;
};

TEST_F(ClientDataSetTest, DeclaredFieldListWinsOverTheQueryColumns) {
    Cds().Open();
    EXPECT_EQ(Cds().FieldNames(), QStringList({"DESCRICAO", "ID", "QTDE", "SINC", "OBS", "DATA", "DOBRO"}));
    EXPECT_EQ(Cds().Fields(2)->DataType(), ftFloat);
    EXPECT_EQ(Cds().State(), dsBrowse);
    EXPECT_EQ(Cds().RecordCount(), 3);
    // Field names are found whatever their case: this lower-case name reaches the field declared
    // as DESCRICAO.
    EXPECT_EQ(Cds().FieldByName("descricao")->AsString(), "UM");
    EXPECT_EQ(Cds().FieldByName("OBS")->AsString(), "observação");
    EXPECT_EQ(Cds().FieldByName("DOBRO")->AsFloat(), 4.0);
    EXPECT_TRUE(Cds().FieldByName("DATA")->IsNull());

    // This query returns ID alone. DESCRICAO is the first declared field without a column, so it
    // is the one the error names.
    Triple missing(&TillConnection, "select id from itens", ItemFields(), "ITENS");
    try {
        missing.Cds.Open();
        FAIL() << "opened without a declared column";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "CdsTeste: Campo 'DESCRICAO' não encontrado");
    }
    // A failed open has to leave the dataset closed, not half open with some of its fields bound.
    EXPECT_FALSE(missing.Cds.Active());
}

TEST_F(ClientDataSetTest, LoaderParametersReachTheQuery) {
    Itens->Qry.SQL().Clear();
    Itens->Qry.SQL().Add("select * from itens");
    Itens->Qry.SQL().Add("where itens.id = :pID");
    // FetchParams reads the parameters out of the SQL text, so it comes after the text is replaced
    // and before any ParamByName. Parameter names ignore case too: PID finds :pID.
    Cds().FetchParams();
    Cds().ParamByName("PID")->SetAsInteger(2);
    Cds().Open();
    ASSERT_EQ(Cds().RecordCount(), 1);
    EXPECT_EQ(Cds().FieldByName("DESCRICAO")->AsString(), "DOIS");
    EXPECT_FALSE(Itens->Qry.Active()); // the rows are the client dataset's snapshot

    // The close is needed for the new value to take effect, since Open on an open dataset keeps
    // the rows it has.
    Cds().Close();
    Cds().ParamByName("pID")->SetAsInteger(0);
    Cds().Open();
    EXPECT_TRUE(Cds().IsEmpty()); // an empty dataset, open and ready to append
    // With no current row a field can still be read and gives null; it does not raise.
    EXPECT_TRUE(Cds().FieldByName("ID")->IsNull());
}

// Null fields are left out of the INSERT. Were SINC sent as NULL, the column default would not
// apply and the table would hold NULL instead of 'N'.
TEST_F(ClientDataSetTest, InsertLeavesOutNullFieldsSoDefaultsApply) {
    Cds().Open();
    Cds().Append();
    Cds().FieldByName("ID")->SetAsInteger(9);
    Cds().FieldByName("DESCRICAO")->SetAsString("NOVE");
    Cds().Post();
    EXPECT_EQ(Cds().ChangeCount(), 1);
    // The argument is the number of errors tolerated and the result the number met, so 0 in and 0
    // out means the whole log was written.
    EXPECT_EQ(Cds().ApplyUpdates(0), 0);
    EXPECT_EQ(Cds().ChangeCount(), 0);
    EXPECT_EQ(Scalar("SELECT SINC FROM ITENS WHERE ID = 9").toString(), "N");
    EXPECT_TRUE(Cds().FieldByName("SINC")->IsNull());   // nothing is read back
    EXPECT_EQ(Cds().FieldByName("ID")->AsInteger(), 9); // the cursor stays on the applied row

    // Read again on request: the table's default arrives as loaded, no change logged, the other rows kept.
    TillConnection.StartTransaction();
    Exec("UPDATE ITENS SET QTDE = 7 WHERE ID = 9"); // read inside the transaction that wrote it
    // Replaces the current row's values with those of the table. QTDE becomes 7 and DOBRO is
    // worked out again as 14, while the change log stays empty and the count stays at four rows.
    Cds().RefreshRecord();
    TillConnection.Commit();
    EXPECT_EQ(Cds().FieldByName("SINC")->AsString(), "N");
    EXPECT_EQ(Cds().FieldByName("QTDE")->AsFloat(), 7.0);
    EXPECT_EQ(Cds().FieldByName("DOBRO")->AsFloat(), 14.0);
    EXPECT_EQ(Cds().ChangeCount(), 0);
    EXPECT_EQ(Cds().RecordCount(), 4);
    Cds().Edit();
    Cds().FieldByName("QTDE")->SetAsFloat(8);
    Cds().Post();
    EXPECT_THROW(Cds().RefreshRecord(), EDatabaseError); // a pending change is never overwritten
    // Clears the pending change first, so that the throw below comes from the missing row and not
    // from the edit still in the log.
    Cds().ApplyUpdates(0);
    Exec("DELETE FROM ITENS WHERE ID = 9");
    EXPECT_THROW(Cds().RefreshRecord(), EDatabaseError);
}

TEST_F(ClientDataSetTest, PostRunsBeforePostThenTheRequiredCheck) {
    Cds().Open();
    QStringList order;
    // Records each run, then refuses negative quantities. On the first post QTDE is null and
    // passes this test, so that the required check is what stops the post.
    Cds().BeforePost = [&](TDataSet *ds) {
        order << "before-post";
        if (ds->FieldByName("QTDE")->AsFloat() < 0) throw Exception("Quantidade inválida");
    };
    Cds().Append();
    Cds().FieldByName("ID")->SetAsInteger(7);
    try {
        Cds().Post();
        FAIL() << "posted without DESCRICAO";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "O campo 'DESCRICAO' deve ter um valor");
    }
    // The handler ran although the post was refused, which proves the order: the event first, the
    // required check after it. A handler may therefore fill in a required field.
    EXPECT_EQ(order, QStringList{"before-post"});
    EXPECT_EQ(Cds().State(), dsInsert);
    EXPECT_EQ(Cds().ChangeCount(), 0);

    Cds().FieldByName("DESCRICAO")->SetAsString("SETE");
    // DESCRICAO is now present, so this post can fail only in the handler. The record stays in
    // insert and is not counted until a post succeeds.
    Cds().FieldByName("QTDE")->SetAsFloat(-1);
    EXPECT_THROW(Cds().Post(), Exception);
    EXPECT_EQ(Cds().State(), dsInsert);
    EXPECT_EQ(Cds().RecordCount(), 3);

    Cds().FieldByName("QTDE")->SetAsFloat(1);
    Cds().Post();
    EXPECT_EQ(Cds().State(), dsBrowse);
    EXPECT_EQ(Cds().RecordCount(), 4);
    EXPECT_EQ(Cds().FieldByName("DOBRO")->AsFloat(), 2.0); // calculated after the post
}

// The UPDATE sets the changed columns and finds the row by its original key, without comparing the
// other columns. That is how changes made by two tills to different columns of one row both
// survive.
TEST_F(ClientDataSetTest, UpdateWritesOnlyChangedFieldsByTheOriginalKey) {
    Cds().Open();
    Exec("UPDATE ITENS SET QTDE = 50 WHERE ID = 1"); // another till's change, not in the snapshot
    Cds().Edit();
    Cds().FieldByName("DESCRICAO")->SetAsString("UM MUDADO");
    Cds().Post();
    Cds().ApplyUpdates(0);
    EXPECT_EQ(Scalar("SELECT DESCRICAO FROM ITENS WHERE ID = 1").toString(), "UM MUDADO");
    // The snapshot still holds 2 for QTDE. Had the save written the full row, 50 would have gone
    // back to 2.
    EXPECT_EQ(Scalar("SELECT QTDE FROM ITENS WHERE ID = 1").toDouble(), 50.0);

    // A key change goes out as an UPDATE located by the key the row had.
    Cds().Edit();
    // The statement amounts to setting ID to 10 where ID is 1. Locating by the new value would
    // find no row.
    Cds().FieldByName("ID")->SetAsInteger(10);
    Cds().Post();
    Cds().ApplyUpdates(0);
    EXPECT_EQ(Ids(), "2,3,10");
    // The applied values are the new originals: a second change is located by the new key.
    Cds().Edit();
    Cds().FieldByName("QTDE")->SetAsFloat(7);
    Cds().Post();
    Cds().ApplyUpdates(0);
    EXPECT_EQ(Scalar("SELECT QTDE FROM ITENS WHERE ID = 10").toDouble(), 7.0);
}

// Both rows have ID 1 and differ in UF alone, so an update or delete that used part of the key
// would hit the two of them.
TEST_F(ClientDataSetTest, CompositeAndTextKeysLocateTheRow) {
    Exec("CREATE TABLE COMPOSTO (ID INTEGER NOT NULL, UF CHAR(2) NOT NULL, VALOR INTEGER, PRIMARY KEY (ID, "
         "UF))");
    Exec("INSERT INTO COMPOSTO VALUES (1, 'SP', 10)");
    Exec("INSERT INTO COMPOSTO VALUES (1, 'RJ', 20)");
    // Ordering by UF puts RJ first and SP second; the First call below counts on this to land on
    // RJ.
    Triple comp(&TillConnection, "select * from composto order by uf",
                {{"ID", ftInteger, 0, fdRequired | fdKey},
                 {"UF", ftString, 2, fdRequired | fdKey},
                 {"VALOR", ftInteger}},
                "COMPOSTO");
    comp.Cds.Open();
    ASSERT_TRUE(comp.Cds.Locate("UF", "SP"));
    comp.Cds.Edit();
    comp.Cds.FieldByName("VALOR")->SetAsInteger(11);
    comp.Cds.Post();
    comp.Cds.First();
    comp.Cds.Delete(); // RJ
    comp.Cds.ApplyUpdates(0);
    // One row is left with its new value: SP went from 10 to 11 and RJ was deleted, both in the
    // same apply.
    EXPECT_EQ(Scalar("SELECT LIST(UF || VALOR) FROM COMPOSTO").toString(), "SP11");

    // No field flagged as key: the table's primary key locates the row; a table without one cannot.
    Triple unflagged(&TillConnection, "select * from composto",
                     {{"ID", ftInteger}, {"UF", ftString, 2}, {"VALOR", ftInteger}}, "COMPOSTO");
    unflagged.Cds.Open();
    unflagged.Cds.Edit();
    unflagged.Cds.FieldByName("VALOR")->SetAsInteger(12);
    // The edit was not posted: ApplyUpdates posts it before it sends the log.
    unflagged.Cds.ApplyUpdates(0);
    EXPECT_EQ(Scalar("SELECT LIST(UF || VALOR) FROM COMPOSTO").toString(), "SP12");

    Exec("CREATE TABLE SEMCHAVE (ID INTEGER, UF CHAR(2))");
    Exec("INSERT INTO SEMCHAVE VALUES (1, 'SP')");
    // No table name is given, so SEMCHAVE is taken from the SQL. Having neither flagged fields nor
    // a primary key, it offers nothing to locate a row by.
    Triple keyless(&TillConnection, "select * from semchave", {{"ID", ftInteger}, {"UF", ftString, 2}});
    keyless.Cds.Open();
    keyless.Cds.Delete();
    try {
        keyless.Cds.ApplyUpdates(0);
        FAIL() << "deleted without a key";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "Não é possível localizar o registro. Nenhuma chave especificada");
    }
    // The failed delete remains in the log, so the caller can retry or give it up. CancelUpdates
    // does the latter: it puts the deleted row back and empties the log.
    EXPECT_EQ(keyless.Cds.ChangeCount(), 1);
    keyless.Cds.CancelUpdates();
    EXPECT_EQ(keyless.Cds.RecordCount(), 1);
    EXPECT_EQ(keyless.Cds.ChangeCount(), 0);
}

TEST_F(ClientDataSetTest, ChangeLogFoldsEditsAndDeletesOfNewRows) {
    Cds().Open();
    Cds().Append();
    Cds().FieldByName("ID")->SetAsInteger(20);
    Cds().FieldByName("DESCRICAO")->SetAsString("VINTE");
    Cds().Post();
    // Editing a row whose insert is still pending changes that insert and adds no update, because
    // the table has no such row yet.
    Cds().Edit();
    Cds().FieldByName("QTDE")->SetAsFloat(5);
    Cds().Post();
    EXPECT_EQ(Cds().ChangeCount(), 1); // still one insert
    // A pending insert and its delete cancel out, so nothing about row 20 is sent to the database.
    Cds().Delete();
    EXPECT_EQ(Cds().ChangeCount(), 0); // gone from the log altogether
    Cds().First();
    Cds().Edit();
    Cds().FieldByName("QTDE")->SetAsFloat(9);
    Cds().Post();
    Cds().Delete(); // a modified row deleted: one delete by the original key
    EXPECT_EQ(Cds().ChangeCount(), 1);
    Cds().ApplyUpdates(0);
    EXPECT_EQ(Ids(), "2,3");
}

TEST_F(ClientDataSetTest, ApplyErrorRaisesAndKeepsEveryEntryPending) {
    Cds().Open();
    // The good row goes first on purpose: 30 is inserted, then 2 breaks the primary key, and the
    // apply has to undo the insert that had already worked.
    for (int id : {30, 2}) { // 2 exists already
        Cds().Append();
        Cds().FieldByName("ID")->SetAsInteger(id);
        Cds().FieldByName("DESCRICAO")->SetAsString("X");
        Cds().Post();
    }
    int afterApply = 0;
    Cds().AfterApplyUpdates = [&](TDataSet *) { ++afterApply; };
    EXPECT_THROW(Cds().ApplyUpdates(0), EDatabaseError);
    // Both entries stay in the log, the one for 30 included. Dropping it would lose the row, since
    // its insert was rolled back.
    EXPECT_EQ(Cds().ChangeCount(), 2);
    EXPECT_EQ(afterApply, 0);
    EXPECT_EQ(Ids(), "1,2,3"); // the first insert was undone with the failed one
    // The apply opened its own transaction, so it must also end it when it fails.
    EXPECT_FALSE(TillConnection.InTransaction());

    // The cursor is still on the second appended row, the one with ID 2. The new key folds into
    // its pending insert, so the retry sends 30 and 31.
    Cds().Edit();
    Cds().FieldByName("ID")->SetAsInteger(31);
    Cds().Post();
    Cds().ApplyUpdates(0);
    EXPECT_EQ(afterApply, 1);
    EXPECT_EQ(Ids(), "1,2,3,30,31");

    // An UPDATE that finds no row is an error too.
    Exec("DELETE FROM ITENS WHERE ID = 30");
    // The row was deleted in the table alone, so the snapshot still finds it. The UPDATE then
    // matches no row, which has to be reported and not counted as saved.
    ASSERT_TRUE(Cds().Locate("ID", 30));
    Cds().Edit();
    Cds().FieldByName("QTDE")->SetAsFloat(1);
    Cds().Post();
    try {
        Cds().ApplyUpdates(0);
        FAIL() << "updated a missing row";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "Registro não encontrado ou alterado por outro usuário");
    }
    EXPECT_EQ(Cds().ChangeCount(), 1);
}

// A text a WIN1252 column cannot hold is refused in the terminal's words before anything is written; a
// column in UTF8 takes it, and every letter of the code page is taken.
TEST_F(ClientDataSetTest, ATextTheColumnsCharacterSetLacksIsRefusedBeforeAnythingIsWritten) {
    // A four-byte UTF-8 character takes two UTF-16 units in a QString, so the refusal has to show
    // the pair as one character and not half of it.
    const QString queijo = QString::fromUtf8("SEM CEBOLA \xF0\x9F\xA7\x80");
    // Each case saves one text to row 2. A null recusado means the save must succeed; otherwise it
    // is the character that the error has to name.
    const struct {
        const char *campo;
        QString valor;
        const char *recusado; // the character told; none: taken
    } casos[] = {{"DESCRICAO", QString::fromUtf8("\xF0\x9F\xA7\x80"), "\xF0\x9F\xA7\x80"},
                 {"OBS", queijo, "\xF0\x9F\xA7\x80"},
                 {"OBS", QString::fromUtf8("SETA \xE2\x86\x92 AQUI"), "\xE2\x86\x92"},
                 {"DESCRICAO", QString::fromUtf8("PÃO € “X”"), nullptr}};
    Cds().Open();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo);
        // The value in the table before the save, compared after a refusal to show that nothing
        // was written.
        const QString antes =
            Scalar(QStringLiteral("SELECT %1 FROM ITENS WHERE ID = 2").arg(c.campo)).toString();
        ASSERT_TRUE(Cds().Locate("ID", 2));
        Cds().Edit();
        Cds().FieldByName(c.campo)->SetAsString(c.valor);
        Cds().Post();
        // Adds a second, valid entry to the same save. When the text of row 2 is refused, this row
        // must stay out of the table as well.
        Cds().Append();
        Cds().FieldByName("ID")->SetAsInteger(9);
        Cds().FieldByName("DESCRICAO")->SetAsString(QStringLiteral("NOVO"));
        Cds().Post();
        try {
            Cds().ApplyUpdates(0);
            // Reached when the apply did not raise, so a case with a character to refuse fails
            // here.
            EXPECT_EQ(c.recusado, nullptr) << "taken";
            EXPECT_EQ(Scalar(QStringLiteral("SELECT %1 FROM ITENS WHERE ID = 2").arg(c.campo)).toString(),
                      c.valor);
            // Takes row 9 out again, so the table is back to its three keys after a save that went
            // through.
            Exec("DELETE FROM ITENS WHERE ID = 9");
        } catch (const EDatabaseError &e) {
            EXPECT_NE(c.recusado, nullptr) << e.Message().toStdString();
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Não foi possível gravar \"%1\": o caractere \"%2\" não existe no "
                                     "conjunto de caracteres do banco de dados (WIN1252). Corrija o texto.")
                          .arg(c.valor, QString::fromUtf8(c.recusado)));
            EXPECT_EQ(Scalar(QStringLiteral("SELECT %1 FROM ITENS WHERE ID = 2").arg(c.campo)).toString(),
                      antes);
            EXPECT_EQ(Ids(), "1,2,3") << "the other row of the save is not written either";
        }
        // After a refusal two entries are pending; dropping them lets the next case start from the
        // loaded rows. After a successful save the log is already empty.
        Cds().CancelUpdates();
    }

    // The column's own character set decides, not the database's: the text refused above for OBS
    // is stored and read back whole here.
    Exec("CREATE TABLE T8 (ID INTEGER NOT NULL PRIMARY KEY, U VARCHAR(20) CHARACTER SET UTF8)");
    Triple t8(&TillConnection, "select * from t8",
              {{"ID", ftInteger, 0, fdRequired | fdKey}, {"U", ftString, 20}}, "T8");
    t8.Cds.Open();
    t8.Cds.Append();
    t8.Cds.FieldByName("ID")->SetAsInteger(1);
    t8.Cds.FieldByName("U")->SetAsString(queijo);
    t8.Cds.Post();
    EXPECT_EQ(t8.Cds.ApplyUpdates(0), 0);
    EXPECT_EQ(Scalar("SELECT U FROM T8 WHERE ID = 1").toString(), queijo);
}

// A joined column is never written, save after save; a column the table gains later is, at its first save.
TEST_F(ClientDataSetTest, AJoinedFieldIsNeverWrittenAndAColumnTheTableGainsIs) {
    Exec("CREATE TABLE OBS (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(20))");
    Exec("INSERT INTO OBS VALUES (1, 'DE OUTRA')");
    // Builds the usual field list plus EXTRA, and NOVA on request. EXTRA carries no flag that
    // marks it as joined, so the save has to learn from the table that ITENS has no such column.
    const auto campos = [](bool nova) {
        TFieldDefs defs = ItemFields();
        defs.push_back({"EXTRA", ftString, 20});
        if (nova) defs.push_back({"NOVA", ftInteger});
        return defs;
    };
    Triple junta(&TillConnection, "select i.*, o.texto as EXTRA from itens i left join obs o on o.id = i.id",
                 campos(false), "ITENS");
    // Edits one row and saves it. It sets EXTRA as well as DESCRICAO: if EXTRA reached the UPDATE,
    // the statement would name a column ITENS lacks and the apply would fail. The optional mais
    // runs before the post, while fields can still be written.
    const auto grava = [&](const char *descricao, std::function<void()> mais = {}) {
        junta.Cds.Edit();
        junta.Cds.FieldByName("DESCRICAO")->SetAsString(QString::fromUtf8(descricao));
        junta.Cds.FieldByName("EXTRA")->SetAsString(QStringLiteral("JUNTADO"));
        if (mais) mais();
        junta.Cds.Post();
        EXPECT_EQ(junta.Cds.ApplyUpdates(0), 0) << descricao;
    };
    junta.Cds.Open();
    ASSERT_TRUE(junta.Cds.Locate("ID", 1));
    for (const char *d : {"PRIMEIRA", "SEGUNDA", "TERCEIRA"}) {
        grava(d);
        EXPECT_EQ(Scalar("SELECT DESCRICAO FROM ITENS WHERE ID = 1").toString(), QString::fromUtf8(d));
    }
    // The joined text in the other table is untouched, so the value set in EXTRA went nowhere.
    EXPECT_EQ(Scalar("SELECT TEXTO FROM OBS WHERE ID = 1").toString(), "DE OUTRA");

    Exec("ALTER TABLE ITENS ADD NOVA INTEGER");
    // The field list is replaced while the dataset is closed; the next Open binds it, and i.* now
    // brings NOVA. The provider has already saved three times, so whatever it knows of the columns
    // of ITENS must not hide the new one.
    junta.Cds.Close();
    junta.Cds.SetFieldDefs(campos(true));
    junta.Cds.Open();
    ASSERT_TRUE(junta.Cds.Locate("ID", 1));
    grava("QUARTA", [&] { junta.Cds.FieldByName("NOVA")->SetAsInteger(7); });
    EXPECT_EQ(Scalar("SELECT NOVA FROM ITENS WHERE ID = 1").toInt(), 7);
}

// The save routine's pattern: an outer save whose after-apply saves another dataset; the inner save fails,
// rolls back to its savepoint, and the outer one still commits.
TEST_F(ClientDataSetTest, NestedSaveJoinsUnderASavepoint) {
    Exec("CREATE TABLE OBS (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(20))");
    Exec("INSERT INTO OBS VALUES (1, 'JA EXISTE')");
    // The condition matches no row, so this dataset starts empty and serves for appending.
    Triple obs(&TillConnection, "select * from obs where id = 0",
               {{"ID", ftInteger, 0, fdRequired | fdKey}, {"TEXTO", ftString, 20}}, "OBS");
    obs.Cds.Open();
    // Starts a transaction, applies, then commits, or rolls back and returns false. Called while
    // another save is running, the start becomes a savepoint, so this Rollback undoes the inner
    // work alone.
    auto save = [&](TClientDataSet &ds) {
        const TTransactionDesc desc;
        TillConnection.StartTransaction(desc);
        try {
            // Posts a record still being edited. This must come before ChangeCount: the outer row
            // below is never posted by hand, and without this step the count would be 0 and the
            // row would not be saved.
            ds.CheckBrowseMode();
            if (ds.ChangeCount() > 0) ds.ApplyUpdates(0);
            TillConnection.Commit(desc);
            return true;
        } catch (const Exception &) {
            TillConnection.Rollback(desc);
            return false;
        }
    };
    bool innerSaved = true;
    // Runs within the outer ApplyUpdates, before the outer commit. This is what nests the second
    // save inside the first.
    Cds().AfterApplyUpdates = [&](TDataSet *) {
        obs.Cds.Append();
        obs.Cds.FieldByName("ID")->SetAsInteger(1); // refused: the key exists
        obs.Cds.FieldByName("TEXTO")->SetAsString("NOVA");
        obs.Cds.Post();
        innerSaved = save(obs.Cds);
        // The failed inner save closed its own level and left the outer one open; at depth 0 the
        // outer commit would have nothing to end.
        EXPECT_EQ(TillConnection.TransactionDepth(), 1);
    };
    Cds().Open();
    Cds().Append();
    Cds().FieldByName("ID")->SetAsInteger(40);
    Cds().FieldByName("DESCRICAO")->SetAsString("QUARENTA");
    EXPECT_TRUE(save(Cds()));
    EXPECT_FALSE(innerSaved);
    // The refused row stays pending in the inner dataset, although the outer save went through.
    EXPECT_EQ(obs.Cds.ChangeCount(), 1);
    EXPECT_FALSE(TillConnection.InTransaction());
    EXPECT_EQ(Ids(), "1,2,3,40");
    EXPECT_EQ(Scalar("SELECT LIST(TEXTO) FROM OBS").toString(), "JA EXISTE");
}

// A dataset of another database (the tables database) applied with no transaction open commits on its own.
TEST_F(ClientDataSetTest, ApplyWithoutATransactionRunsItsOwn) {
    // A second connection to the same file. It is declared before the Triple that points to it, so
    // it is destroyed after it.
    TSQLConnection other;
    other.DriverName = "Firebird";
    other.Database = Till.Path();
    other.User_Name = "SYSDBA";
    Triple mesas(&other, "select * from itens", ItemFields(), "ITENS");
    mesas.Cds.Open();
    mesas.Cds.Edit();
    mesas.Cds.FieldByName("DESCRICAO")->SetAsString("MESA");
    mesas.Cds.ApplyUpdates(0); // posts the pending edit first
    EXPECT_FALSE(other.InTransaction());
    // Read by the fixture, which knows nothing of the local connection. Firebird does not show
    // uncommitted data to other transactions, so seeing MESA means the apply has committed.
    EXPECT_EQ(Scalar("SELECT DESCRICAO FROM ITENS WHERE ID = 1").toString(), "MESA");
}

TEST_F(ClientDataSetTest, ProviderTakesTheTableFromTheSqlWhenNotNamed) {
    // The name comes out in upper case whatever the SQL uses. The third text has FROM on a line of
    // its own, an alias and a join: the first table after FROM wins, not the joined one.
    const struct {
        const char *sql;
        const char *table;
    } cases[] = {
        {"select * from config where ID_EMPRESA = :pID", "CONFIG"},
        {"SELECT s.* FROM senha s WHERE s.idzelimo = :pID", "SENHA"},
        {"select a.x,\n b.y\nfrom\n  itens a join outra b on a.id = b.id", "ITENS"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        // The query has no connection, so the table has to be found from the text alone.
        TSQLQuery q;
        q.SQL().Add(c.sql);
        TDataSetProvider p;
        p.DataSet = &q;
        EXPECT_EQ(p.ResolveTableName(), c.table);
    }
}

TEST_F(ClientDataSetTest, AfterScrollFiresWithThePlatformTiming) {
    QStringList log;
    Cds().AfterScroll = [&](TDataSet *ds) { log << "scroll:" + ds->FieldByName("ID")->AsString(); };
    // Setting the key here makes the order visible: Append logs "new" and then "scroll:50", so the
    // scroll event already sees what the new-record event filled in.
    Cds().OnNewRecord = [&](TDataSet *ds) {
        log << "new";
        ds->FieldByName("ID")->SetAsInteger(50);
    };
    Cds().Open();
    EXPECT_EQ(log, QStringList{"scroll:1"});
    // The steps run in sequence, each from the row the previous one left. The cancelled insert
    // logs "scroll:1" because First had gone to row 1, and the delete then removes row 1 and lands
    // on 2. An empty list means that no event may fire.
    const struct {
        const char *step;
        std::function<void()> run;
        QStringList expected;
    } steps[] = {
        {"Next", [&] { Cds().Next(); }, {"scroll:2"}},
        {"Locate", [&] { Cds().Locate("ID", 3); }, {"scroll:3"}},
        {"Next at the end", [&] { Cds().Next(); }, {}},
        {"First", [&] { Cds().First(); }, {"scroll:1"}},
        {"Edit and Post",
         [&] {
             Cds().Edit();
             Cds().FieldByName("QTDE")->SetAsFloat(1);
             Cds().Post();
         },
         {}},
        {"Edit and Cancel",
         [&] {
             Cds().Edit();
             Cds().Cancel();
         },
         {}},
        {"Append", [&] { Cds().Append(); }, {"new", "scroll:50"}},
        {"Cancel of the insert", [&] { Cds().Cancel(); }, {"scroll:1"}},
        {"Delete", [&] { Cds().Delete(); }, {"scroll:2"}},
        {"Locate not found", [&] { EXPECT_FALSE(Cds().Locate("ID", 99)); }, {}},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        // Cleared before each step, so the comparison shows that step's events alone.
        log.clear();
        s.run();
        EXPECT_EQ(log, s.expected);
    }
    // An empty reload leaves the detail as it was: no scroll.
    log.clear();
    // The log was cleared just before, so closing must be as silent as the empty reload.
    Cds().Close();
    Itens->Qry.SQL().Clear();
    Itens->Qry.SQL().Add("select * from itens where id < 0");
    Cds().Open();
    EXPECT_EQ(log, QStringList{});
}

TEST_F(ClientDataSetTest, RefusedNewRecordCancelsTheInsertAndPropagates) {
    Cds().Open();
    // Moves to row 3, so that the later check can tell a return to the former row from a jump to
    // the first.
    Cds().Last();
    bool askedFirst = false;
    Cds().OnNewRecord = [&](TDataSet *ds) {
        // When the event runs, the dataset is already in insert and the new record is still blank.
        askedFirst = ds->State() == dsInsert && ds->FieldByName("ID")->IsNull();
        throw Exception("Mês fechado");
    };
    try {
        Cds().Append();
        FAIL() << "append went on";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Mês fechado");
    }
    EXPECT_TRUE(askedFirst);
    // The exception reaches the caller, but only after the half-made record is gone: browse state,
    // three rows, nothing logged and the cursor back on row 3.
    EXPECT_EQ(Cds().State(), dsBrowse);
    EXPECT_EQ(Cds().RecordCount(), 3);
    EXPECT_EQ(Cds().FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(Cds().ChangeCount(), 0);
}

TEST_F(ClientDataSetTest, AppendedRowGoesLastAndMovesPostOrCancel) {
    Cds().Open();
    Cds().Append();
    Cds().FieldByName("ID")->SetAsInteger(60);
    Cds().FieldByName("DESCRICAO")->SetAsString("NOVO");
    Cds().First(); // modified: posted by the move
    EXPECT_EQ(Cds().ChangeCount(), 1);
    Cds().Last();
    EXPECT_EQ(Cds().FieldByName("ID")->AsInteger(), 60);
    // RecNo counts from 1, so the appended row is number 4 after the three loaded ones.
    EXPECT_EQ(Cds().RecNo(), 4);

    Cds().Append(); // untouched: cancelled by the move
    // Posting this blank record would fail the required check on ID and DESCRICAO, so the move
    // must cancel it to get through.
    Cds().First();
    EXPECT_EQ(Cds().RecordCount(), 4);

    Cds().Edit();
    Cds().FieldByName("DESCRICAO")->Clear(); // refused post: the move raises
    EXPECT_THROW(Cds().Next(), EDatabaseError);
    // A refused move leaves the edit open on the same row, so the user can correct it or cancel.
    // Nothing typed is lost.
    EXPECT_EQ(Cds().State(), dsEdit);
    Cds().Cancel();
    EXPECT_EQ(Cds().FieldByName("DESCRICAO")->AsString(), "UM");
}

TEST_F(ClientDataSetTest, CancelRestoresAndDeleteMovesToTheNextRow) {
    Cds().Open();
    Cds().Edit();
    Cds().FieldByName("DESCRICAO")->SetAsString("ALTERADO");
    EXPECT_TRUE(Cds().Modified());
    Cds().Cancel();
    EXPECT_EQ(Cds().FieldByName("DESCRICAO")->AsString(), "UM");
    EXPECT_EQ(Cds().ChangeCount(), 0);

    Cds().Next();
    Cds().Delete(); // 2: the cursor goes to the next row
    EXPECT_EQ(Cds().FieldByName("ID")->AsInteger(), 3);
    Cds().Delete(); // 3 was the last: the cursor goes to the previous row
    EXPECT_EQ(Cds().FieldByName("ID")->AsInteger(), 1);
    Cds().Append();
    // The row count stays at 1: the delete removes the unposted record, not row 1 beneath it.
    Cds().Delete(); // in Insert: cancels the insert
    EXPECT_EQ(Cds().State(), dsBrowse);
    EXPECT_EQ(Cds().RecordCount(), 1);
    Cds().Delete();
    EXPECT_TRUE(Cds().IsEmpty());
    EXPECT_THROW(Cds().Delete(), EDatabaseError);
    // Three deletes, one for each loaded row. The cancelled insert and the refused delete on the
    // empty dataset add nothing.
    EXPECT_EQ(Cds().ChangeCount(), 3);
    Cds().ApplyUpdates(0);
    EXPECT_EQ(Ids(), "");
}

TEST_F(ClientDataSetTest, WritesNeedEditOrInsertAndTextsAreCutToSize) {
    Cds().Open();
    try {
        Cds().FieldByName("DESCRICAO")->SetAsString("X");
        FAIL() << "written in browse";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "CdsTeste: Dataset não está em modo de edição ou inserção");
    }
    Cds().Edit();
    Cds().Edit(); // no effect while editing
    // The text has 12 characters and the field holds 10, so it is cut to "DOZE LETRA" at once and
    // without an error. The old value stays available until the change is applied.
    Cds().FieldByName("DESCRICAO")->SetAsString("DOZE LETRAS!");
    EXPECT_EQ(Cds().FieldByName("DESCRICAO")->AsString(), "DOZE LETRA");
    EXPECT_EQ(Cds().FieldByName("DESCRICAO")->OldValue().toString(), "UM");
    // A calculated field cannot be written here even in edit state, although OnCalcFields writes
    // the same field.
    EXPECT_THROW(Cds().FieldByName("DOBRO")->SetAsFloat(1), EDatabaseError);
    // Text is read with the decimal comma: "2,5" is 2.5, and DOBRO follows with 5.0 before the
    // post.
    Cds().FieldByName("QTDE")->SetAsString("2,5");
    EXPECT_EQ(Cds().FieldByName("DOBRO")->AsFloat(), 5.0); // recalculated on the field change
    // The whole part counts days from 1899-12-30, so 45293 is 2024-01-02, the date expected from
    // the table below; .75 is six in the evening and is dropped.
    Cds().FieldByName("DATA")->SetAsDateTime(45293.75);
    EXPECT_EQ(Cds().FieldByName("DATA")->AsDateTime(), 45293.0); // a date field keeps the date
    Cds().FieldByName("OBS")->SetAsString("nova observação");
    Cds().Post();
    Cds().ApplyUpdates(0);
    EXPECT_EQ(Scalar("SELECT DESCRICAO || ' ' || DATA FROM ITENS WHERE ID = 1").toString(),
              "DOZE LETRA 2024-01-02");
    // Reopened so that the memo comes from the table and not from the value still held in memory.
    Cds().Close();
    Cds().Open();
    EXPECT_EQ(Cds().FieldByName("OBS")->AsString(), "nova observação");
}

TEST_F(ClientDataSetTest, EditOnAnEmptyDatasetStartsANewRecord) {
    Itens->Qry.SQL().Clear();
    Itens->Qry.SQL().Add("select * from itens where id < 0");
    int newRecords = 0;
    Cds().OnNewRecord = [&](TDataSet *) { ++newRecords; };
    Cds().Open();
    Cds().Edit();
    EXPECT_EQ(Cds().State(), dsInsert);
    EXPECT_EQ(newRecords, 1);
}

TEST_F(ClientDataSetTest, OpenOnAnOpenDatasetKeepsItsChangesAndCloseDropsThem) {
    Cds().Open();
    Cds().Edit();
    Cds().FieldByName("QTDE")->SetAsFloat(8);
    Cds().Post();
    // Without a Close in between this must not read the rows again, or the posted change would be
    // lost.
    Cds().Open();
    EXPECT_EQ(Cds().ChangeCount(), 1);
    EXPECT_EQ(Cds().FieldByName("QTDE")->AsFloat(), 8.0);
    Cds().Edit();
    // Closing in the middle of an edit drops both the edit and the log without asking; the value
    // read after the next Open is the table's 2.
    Cds().Close();
    EXPECT_EQ(Cds().State(), dsInactive);
    EXPECT_EQ(Cds().ChangeCount(), 0);
    EXPECT_THROW(Cds().FieldByName("QTDE")->AsFloat(), EDatabaseError);
    Cds().Open();
    EXPECT_EQ(Cds().FieldByName("QTDE")->AsFloat(), 2.0);
}

TEST_F(ClientDataSetTest, HandlersMayOpenAndSaveOtherDatasets) {
    Triple produtos(&TillConnection, "select * from itens where id = :pID", ItemFields(), "ITENS");
    produtos.Cds.FetchParams();
    // Reuses a second dataset inside the first one's event to copy the QTDE of the next ID into
    // the row being posted. Row 1 asks for ID 2 and gets 3. Row 3 asks for ID 4, which finds
    // nothing.
    Cds().BeforePost = [&](TDataSet *ds) {
        produtos.Cds.Close();
        produtos.Cds.ParamByName("pID")->SetAsInteger(ds->FieldByName("ID")->AsInteger() + 1);
        produtos.Cds.Open();
        ds->FieldByName("QTDE")->SetAsFloat(produtos.Cds.FieldByName("QTDE")->AsFloat());
    };
    Cds().AfterScroll = [&](TDataSet *) { produtos.Cds.Close(); };
    Cds().Open();
    // Edit and Post change nothing by themselves; the change comes from BeforePost. The apply
    // inside the loop must leave the cursor in place, or Next would skip or repeat rows.
    while (!Cds().Eof()) { // the save-each-row walk
        Cds().Edit();
        Cds().Post();
        Cds().ApplyUpdates(0);
        Cds().Next();
    }
    // LIST leaves nulls out, so two commas mean three values: every row still has a quantity, row
    // 3 included.
    EXPECT_EQ(
        Scalar("SELECT LIST(QTDE, ',') FROM (SELECT QTDE FROM ITENS ORDER BY ID)").toString().count(','), 2);
    EXPECT_EQ(Scalar("SELECT QTDE FROM ITENS WHERE ID = 1").toDouble(), 3.0);
}

TEST_F(ClientDataSetTest, ScreensAreToldOfStateAndDataChanges) {
    int state = 0, data = 0, layout = 0;
    QList<TField *> fields;
    QObject::connect(&Cds(), &TDataSet::StateChanged, [&] { ++state; });
    QObject::connect(&Cds(), &TDataSet::LayoutChanged, [&] { ++layout; });
    QObject::connect(&Cds(), &TDataSet::DataChanged, [&](TField *f) {
        ++data;
        fields << f;
    });
    Cds().Open();
    EXPECT_EQ(state, 1);
    EXPECT_GE(layout, 1);
    const int before = data;
    Cds().Edit();
    Cds().FieldByName("QTDE")->SetAsFloat(1);
    // Open and Edit are one change each; writing a field adds none.
    EXPECT_EQ(state, 2);
    EXPECT_GT(data, before);
    EXPECT_TRUE(fields.contains(Cds().FieldByName("QTDE")));
    const int layouts = layout;
    Cds().Post();
    Cds().Delete();
    EXPECT_GT(layout, layouts);
    // Post returns to browse and makes the third change. Delete runs in browse and ends in browse,
    // so it adds none.
    EXPECT_EQ(state, 3);
}

TEST_F(ClientDataSetTest, SilentAbortInTheNewRecordEventLeavesNoRecord) {
    Cds().Open();
    Cds().OnNewRecord = [](TDataSet *) { Abort(); };
    // The abort travels on as EAbort, so a caller can tell it from a real error and show no
    // message.
    EXPECT_THROW(Cds().Append(), EAbort);
    EXPECT_EQ(Cds().State(), dsBrowse);
    EXPECT_EQ(Cds().RecordCount(), 3);
}

TEST_F(ClientDataSetTest, InsertGoesBeforeTheCurrentRow) {
    Cds().Open();
    // Stands on row 2, so the new record takes position 2 and pushes that row down, unlike Append,
    // which puts it last.
    Cds().Next();
    Cds().Insert();
    Cds().FieldByName("ID")->SetAsInteger(15);
    Cds().FieldByName("DESCRICAO")->SetAsString("QUINZE");
    Cds().Post();
    EXPECT_EQ(Cds().RecNo(), 2);
    QStringList ids;
    for (Cds().First(); !Cds().Eof(); Cds().Next())
        ids << Cds().FieldByName("ID")->AsString();
    EXPECT_EQ(ids, QStringList({"1", "15", "2", "3"}));
}

// A generic dataset (no declared fields) takes the query's columns and kinds; reopened with the same
// columns its field objects stay the same.
TEST_F(ClientDataSetTest, UndeclaredDatasetTakesTheQueryFields) {
    // Neither fields nor a table name are given. The save below therefore takes the table from the
    // SQL and the key from the table's primary key.
    Triple consulta(&TillConnection, "select id, descricao, sinc, qtde from itens order by id", {});
    consulta.Cds.Open();
    EXPECT_EQ(consulta.Cds.FieldNames(), QStringList({"ID", "DESCRICAO", "SINC", "QTDE"}));
    TField *sinc = consulta.Cds.FieldByName("SINC");
    EXPECT_EQ(sinc->DataType(), ftString);
    EXPECT_EQ(sinc->Size(), 1);
    EXPECT_EQ(sinc->AsString(), "S");
    EXPECT_EQ(consulta.Cds.FieldByName("QTDE")->DataType(), ftFloat);
    consulta.Cds.Close();
    consulta.Cds.Open();
    EXPECT_EQ(consulta.Cds.FieldByName("SINC"), sinc);
    consulta.Cds.Edit();
    consulta.Cds.FieldByName("DESCRICAO")->SetAsString("CONSULTA");
    consulta.Cds.ApplyUpdates(0); // table from the SQL
    EXPECT_EQ(Scalar("SELECT DESCRICAO FROM ITENS WHERE ID = 1").toString(), "CONSULTA");
}

// Reopening the statement of a search: the same columns keep their field objects (pointers taken before
// stay good) and take the result's definitions again; other columns, or the same names in other kinds,
// give the new fields. A pointer taken before a reopen with other names is gone with its field.
TEST_F(ClientDataSetTest, ReopenKeepsTheFieldsOfTheSameColumnsAndMakesThemForOthers) {
    Triple consulta(&TillConnection, "select id, descricao, qtde from itens where id = :pID", {});
    TClientDataSet &cds = consulta.Cds;
    cds.FetchParams();
    cds.ParamByName("pID")->SetAsInteger(1);
    cds.Open();
    TField *id = cds.FieldByName("ID");
    TField *qtde = cds.FieldByName("QTDE");
    // Set on the field object itself, to see later whether a reopen clears it. The text uses the
    // decimal comma, so 2 shows as "2,000".
    qtde->SetDisplayFormat("0.000");
    EXPECT_EQ(qtde->DisplayText(), "2,000");

    // Ends on 1, the value it began with, so coming back to a row read earlier is covered too. The
    // quantity is the ID plus one: 3, 4 and 2.
    for (const int wanted : {2, 3, 1}) {
        SCOPED_TRACE(wanted);
        cds.Close();
        cds.ParamByName("pID")->SetAsInteger(wanted);
        cds.Open();
        ASSERT_EQ(cds.RecordCount(), 1);
        EXPECT_EQ(cds.FieldByName("ID"), id);
        EXPECT_EQ(cds.FieldByName("QTDE"), qtde);
        EXPECT_EQ(id->AsInteger(), wanted);
        EXPECT_EQ(qtde->AsFloat(), wanted + 1.0);
        EXPECT_EQ(qtde->DisplayFormat(), ""); // as the result gives it, the screen sets its own again
    }

    // Same names, other kinds: the objects stay, the kinds and values are the new result's.
    cds.Close();
    consulta.Qry.SQL().Clear();
    consulta.Qry.SQL().Add("select cast(id as varchar(5)) as id, descricao, cast(qtde as integer) as qtde");
    consulta.Qry.SQL().Add("from itens where id = :pID");
    // The SQL text was replaced, so the parameters are read from it again and the value is set
    // again before Open.
    cds.FetchParams();
    cds.ParamByName("pID")->SetAsInteger(3);
    cds.Open();
    EXPECT_EQ(cds.FieldByName("ID"), id);
    EXPECT_EQ(id->DataType(), ftString);
    EXPECT_EQ(id->Value(), QVariant(QStringLiteral("3")));
    EXPECT_EQ(qtde->DataType(), ftInteger);
    EXPECT_EQ(qtde->Value(), QVariant(4));

    // Other columns: the new list, in the result's order.
    cds.Close();
    consulta.Qry.SQL().Clear();
    consulta.Qry.SQL().Add("select descricao, sinc, id from itens order by id");
    cds.Open();
    EXPECT_EQ(cds.FieldNames(), QStringList({"DESCRICAO", "SINC", "ID"}));
    EXPECT_EQ(cds.FindField("QTDE"), nullptr);
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_EQ(cds.FieldByName("SINC")->AsString(), "S");
    EXPECT_EQ(cds.FieldByName("ID")->DataType(), ftInteger);
}

// A declared list reopened again and again: every value in the declared kind (a kind other than the
// column's is converted), the calculated field worked out on each open, and a text that loses a declared
// column still refused.
TEST_F(ClientDataSetTest, DeclaredFieldsReopenedTakeEveryValueInTheirKinds) {
    // The declared kinds differ from the columns on purpose: ID is an integer read as text, QTDE a
    // double read as an integer. ROTULO exists in the dataset alone.
    Triple texto(&TillConnection, "select id, qtde, descricao from itens order by id",
                 {{"ID", ftString, 5},
                  {"QTDE", ftInteger},
                  {"DESCRICAO", ftString, 10},
                  {"ROTULO", ftString, 20, fdCalculated}});
    TClientDataSet &cds = texto.Cds;
    int calculados = 0;
    cds.OnCalcFields = [&calculados](TDataSet *ds) {
        ++calculados;
        ds->FieldByName("ROTULO")->SetAsString(ds->FieldByName("ID")->AsString() + "-" +
                                               ds->FieldByName("DESCRICAO")->AsString());
    };
    for (const char *descricao : {"UM", "UNO", "ONE"}) {
        SCOPED_TRACE(descricao);
        Exec(QStringLiteral("UPDATE ITENS SET DESCRICAO = '%1' WHERE ID = 1").arg(descricao));
        // Reset before Close, so the three calls expected below are one for each row loaded, and
        // closing adds none.
        calculados = 0;
        cds.Close();
        cds.Open();
        ASSERT_EQ(cds.RecordCount(), 3);
        EXPECT_EQ(calculados, 3);
        EXPECT_EQ(cds.FieldByName("ID")->Value(), QVariant(QStringLiteral("1")));
        EXPECT_EQ(cds.FieldByName("QTDE")->Value(), QVariant(2));
        EXPECT_EQ(cds.FieldByName("ROTULO")->AsString(), QStringLiteral("1-") + descricao);
    }

    cds.Close();
    texto.Qry.SQL().Clear();
    texto.Qry.SQL().Add("select id, descricao from itens");
    try {
        cds.Open();
        FAIL() << "opened without a declared column";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "CdsTeste: Campo 'QTDE' não encontrado");
    }
    // The failed open must not spoil the dataset: it opens again with a good text. The columns now
    // come in another order and are matched by name, giving "2-DOIS" and 3.
    texto.Qry.SQL().Clear();
    texto.Qry.SQL().Add("select descricao, qtde, id from itens where id = 2");
    cds.Open();
    EXPECT_EQ(cds.FieldByName("ROTULO")->AsString(), "2-DOIS");
    EXPECT_EQ(cds.FieldByName("QTDE")->Value(), QVariant(3));
}

// In-memory datasets: declared, created, emptied, never applied.
class MemoryDataSetTest : public ::testing::Test {
protected:
    // Needs no connection or provider: the declared fields and CreateDataSet are enough to have an
    // open, empty dataset. The last item of VALOR is its display format.
    void SetUp() override {
        Lista.SetName("CdsLista");
        Lista.SetFieldDefs(
            {{"CODIGO", ftString, 20}, {"IDCLIENTE", ftInteger}, {"VALOR", ftFloat, 0, 0, "##,##0.00"}});
        Lista.CreateDataSet();
        const struct {
            const char *codigo;
            int cliente;
            // Entered as C, A, B so that entry order and sorted order differ. Sorting by VALOR (1,
            // 2, 3.5) gives A, B, C as well.
            double valor;
        } rows[] = {{"C", 1, 3.5}, {"A", 2, 1}, {"B", 1, 2}};
        for (const auto &r : rows) {
            Lista.Append();
            Lista.FieldByName("CODIGO")->SetAsString(r.codigo);
            Lista.FieldByName("IDCLIENTE")->SetAsInteger(r.cliente);
            Lista.FieldByName("VALOR")->SetAsFloat(r.valor);
            Lista.Post();
        }
    }
    // Joins the codes in the order the cursor meets them, which shows sorting and filtering
    // together. It leaves the cursor at the end, so a test that needs a position must move again.
    QString Walk() {
        QString codes;
        for (Lista.First(); !Lista.Eof(); Lista.Next())
            codes += Lista.FieldByName("CODIGO")->AsString();
        return codes;
    }
    TClientDataSet Lista;
};

TEST_F(MemoryDataSetTest, LocateFilterAndSort) {
    EXPECT_EQ(Walk(), "CAB");
    EXPECT_TRUE(Lista.Locate("codigo", "A"));
    EXPECT_EQ(Lista.RecNo(), 2);
    EXPECT_FALSE(Lista.Locate("CODIGO", "Z"));
    EXPECT_EQ(Lista.RecNo(), 2); // moves only when found
    // The third argument makes the search ignore case in the value, so "b" finds B. The field name
    // ignores case without it.
    EXPECT_TRUE(Lista.Locate("CODIGO", "b", true));

    // The handler has no effect until SetFiltered(true). Rows C and B belong to client 1, so A
    // disappears from the count, from the walk and from Locate.
    Lista.SetOnFilterRecord([](TDataSet *ds) { return ds->FieldByName("IDCLIENTE")->AsInteger() == 1; });
    Lista.SetFiltered(true);
    EXPECT_EQ(Lista.RecordCount(), 2);
    EXPECT_EQ(Walk(), "CB");
    EXPECT_FALSE(Lista.Locate("CODIGO", "A"));
    Lista.SetFiltered(false);
    EXPECT_EQ(Lista.RecordCount(), 3);

    Lista.SetIndexFieldNames("CODIGO");
    EXPECT_EQ(Walk(), "ABC");
    Lista.SetIndexFieldNames("VALOR");
    EXPECT_EQ(Walk(), "ABC");
    // An unknown field is refused; an empty name then brings back the order of entry.
    EXPECT_THROW(Lista.SetIndexFieldNames("NADA"), EDatabaseError);
    Lista.SetIndexFieldNames("");
    EXPECT_EQ(Walk(), "CAB");
}

TEST_F(MemoryDataSetTest, TypedReadsDisplayFormatsAndEmptying) {
    // Rows entered by hand are logged as inserts even though there is no provider to send them to.
    EXPECT_EQ(Lista.ChangeCount(), 3);
    EXPECT_THROW(Lista.ApplyUpdates(0), EDatabaseError) << "no provider";
    Lista.First();
    // Currency keeps four decimal places in an integer, so 3.5 is 35000 in raw form.
    EXPECT_EQ(Lista.FieldByName("VALOR")->AsCurrency(), Currency::FromRaw(35000));
    // AsString gives the plain value with a decimal comma; the field's display format plays no
    // part in it.
    EXPECT_EQ(Lista.FieldByName("VALOR")->AsString(), "3,5");
    EXPECT_EQ(Lista.FieldByName("IDCLIENTE")->AsString(), "1");
    EXPECT_EQ(Lista.FieldByName("VALOR")->DataTypeName(), "Float");
    // Removes the rows and the log but leaves the dataset open, with its fields in place, so rows
    // can be appended at once.
    Lista.EmptyDataSet();
    EXPECT_TRUE(Lista.IsEmpty());
    EXPECT_EQ(Lista.ChangeCount(), 0);
    EXPECT_TRUE(Lista.FieldByName("VALOR")->IsNull());
    Lista.Append();
    Lista.FieldByName("CODIGO")->SetAsString("X");
    Lista.Post();
    EXPECT_EQ(Lista.RecordCount(), 1);
}

} // namespace

// A re-post whose values come back as the table already holds them writes nothing: a null text is the NULL
// it was read as, a CHAR value without its padding is the padded one; a real change still writes.
TEST_F(ClientDataSetTest, AnUnchangedRepostWritesNothing) {
    Exec("CREATE TABLE CARIMBO (ID INTEGER NOT NULL PRIMARY KEY, SERIE VARCHAR(20), CST CHAR(3),"
         " ESCRITAS INTEGER DEFAULT 0)");
    // Counts the updates that reach the row. Even an UPDATE that sets the same values raises
    // ESCRITAS, so the counter shows whether a statement was sent at all.
    Exec("CREATE TRIGGER CARIMBO_BU FOR CARIMBO BEFORE UPDATE AS BEGIN NEW.ESCRITAS = OLD.ESCRITAS + 1; END");
    Exec("INSERT INTO CARIMBO (ID, CST) VALUES (1, '1')");
    Triple carimbo(&TillConnection, "select id, serie, cst from carimbo",
                   {{"ID", ftInteger, 0, fdRequired | fdKey}, {"SERIE", ftString, 20}, {"CST", ftString, 3}},
                   "CARIMBO");
    carimbo.Cds.Open();
    // CHAR(3) comes back padded, so '1' is read as "1  ". The cases below compare against this
    // form.
    ASSERT_EQ(carimbo.Cds.FieldByName("CST")->AsString(), "1  ");
    // The cases run in order on one row and the counter adds up. A null QString matches the NULL
    // in SERIE, and "1" matches its padded form, so the first two write nothing. An empty,
    // non-null text differs from NULL and makes the first write; the new CST makes the second.
    const struct {
        QString Serie, Cst;
        int Escritas;
    } casos[] = {
        {QString(), "1", 0},
        {QString(), "1  ", 0},
        {"", "1", 1},
        {"", "2", 2},
    };
    for (const auto &c : casos) {
        carimbo.Cds.Edit();
        carimbo.Cds.FieldByName("SERIE")->SetAsString(c.Serie);
        carimbo.Cds.FieldByName("CST")->SetAsString(c.Cst);
        carimbo.Cds.Post();
        carimbo.Cds.ApplyUpdates(0);
        EXPECT_EQ(Scalar("SELECT ESCRITAS FROM CARIMBO").toInt(), c.Escritas) << c.Cst.toStdString();
        // The log is emptied even when no statement was sent, so an unchanged post does not stay
        // pending.
        EXPECT_EQ(carimbo.Cds.ChangeCount(), 0);
    }
}
