// Connection and query over the real Firebird file: the client's traps, parameters, unprepared texts,
// transactions; and a PostgreSQL smoke run.
#include "QtPrinters.h"
#include "SqlExpr.h"
#include "TillDatabase.h"

#include <gtest/gtest.h>

namespace {

// Works on table QT, which holds one filled row and one row with nothing but its key. The base
// SetUp has to run first, because Exec and TillConnection are used right after it. Query gets its
// connection here but no text, so each test adds its own statement.
class QueryTest : public TillDatabaseTest {
protected:
    void SetUp() override {
        TillDatabaseTest::SetUp();
        // One column for each type to be mapped. N and N9 share the scale 2 and differ in
        // precision, and C3 is given two characters for its three places, so that the padding
        // shows.
        Exec("CREATE TABLE QT (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, B BIGINT, F FLOAT, D DOUBLE "
             "PRECISION,"
             " N NUMERIC(15,2), N9 NUMERIC(9,2), DT DATE, TM TIME, TS TIMESTAMP, C1 CHAR(1), C3 CHAR(3),"
             " V VARCHAR(10), M BLOB SUB_TYPE 1, BB BLOB SUB_TYPE 0)");
        Exec("INSERT INTO QT (ID, S, B, F, D, N, N9, DT, TM, TS, C1, C3, V, M, BB) VALUES (1, 2, 3, 1.5, "
             "2.5, 3.25,"
             " 5.5, '2024-01-02', '10:11:12', '2024-01-02 10:11:12', 'S', 'AB', 'ação', 'memo com ção', "
             "x'0102')");
        // The other fourteen columns stay NULL, which the null and parameter tests rely on.
        Exec("INSERT INTO QT (ID) VALUES (2)");
        Query.SQLConnection = &TillConnection;
    }
    TSQLQuery Query;
};

TEST_F(QueryTest, FieldKindsComeFromTheNativeTypeCodes) {
    Query.SQL().Add("SELECT * FROM QT ORDER BY ID");
    Query.Open();
    const struct {
        const char *name;
        TFieldType kind;
        int size;
    } cases[] = {
        {"ID", ftInteger, 0}, {"S", ftSmallint, 0},   {"B", ftLargeint, 0}, {"F", ftSingle, 0},
        {"D", ftFloat, 0},    {"N", ftFMTBcd, 2},     {"N9", ftFMTBcd, 2},  {"DT", ftDate, 0},
        {"TM", ftTime, 0},    {"TS", ftTimeStamp, 0}, {"C1", ftString, 1},  {"C3", ftString, 3},
        {"V", ftString, 10},  {"M", ftMemo, 0},       {"BB", ftBlob, 0},
    };
    // With the counts equal and each listed name found below, no column of the table can escape
    // the list.
    ASSERT_EQ(Query.FieldCount(), int(std::size(cases)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TField *f = Query.FieldByName(c.name);
        EXPECT_EQ(f->DataType(), c.kind) << FieldTypeName(f->DataType()).toStdString();
        // Size means different things by kind: the declared length for strings, the scale for
        // ftFMTBcd (2 for both numerics), and 0 for the rest.
        EXPECT_EQ(f->Size(), c.size);
    }
}

TEST_F(QueryTest, CharIsPaddedToItsSizeAndMemoIsDecoded) {
    Query.SQL().Add("SELECT * FROM QT WHERE ID = 1");
    Query.Open();
    EXPECT_EQ(Query.FieldByName("C1")->AsString(), "S");
    // CHAR(3) keeps its trailing blank on reading, so code that compares such a field must allow
    // for "AB " and not "AB".
    EXPECT_EQ(Query.FieldByName("C3")->AsString(), "AB ");
    EXPECT_EQ(Query.FieldByName("V")->AsString(), "ação");
    EXPECT_EQ(Query.FieldByName("M")->AsString(), "memo com ção");
    // The length is passed explicitly so that the expected value is exactly the two bytes stored.
    EXPECT_EQ(Query.FieldByName("BB")->AsBytes(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(Query.FieldByName("N")->AsFloat(), 3.25);
    // The raw currency value counts ten-thousandths: 3.25 * 10000 = 32500.
    EXPECT_EQ(Query.FieldByName("N")->AsCurrency(), Currency::FromRaw(32500));
    EXPECT_EQ(Query.FieldByName("DT")->AsDateTime(), 45293.0); // 2 January 2024
    // The time is a fraction of the day: 36000 + 660 + 12 = 36672 seconds over 86400. That has no
    // exact binary form, hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(Query.FieldByName("TS")->AsDateTime(), 45293.0 + (10 * 3600 + 11 * 60 + 12) / 86400.0);
}

TEST_F(QueryTest, NullsReadAsEmptyAndZeroButStayDistinguishable) {
    Query.SQL().Add("SELECT * FROM QT WHERE ID = 2");
    Query.Open();
    for (const char *name : {"S", "B", "D", "N", "DT", "C3", "V", "M"}) {
        SCOPED_TRACE(name);
        TField *f = Query.FieldByName(name);
        EXPECT_TRUE(f->IsNull());
        EXPECT_EQ(f->AsString(), "");
        EXPECT_EQ(f->AsInteger(), 0);
        EXPECT_EQ(f->AsFloat(), 0.0);
    }
    Query.Close();
    // A closed query is not treated like a null field: reading through it raises, where a null
    // gave 0.
    EXPECT_THROW(Query.FieldByName("ID")->AsInteger(), EDatabaseError);
}

TEST_F(QueryTest, NamedParametersAreCaseInsensitiveAndMayRepeat) {
    Query.SQL().Add("SELECT ID FROM QT");
    // :pID and :PID make one parameter, and the quoted ':nada' and ':pID' are plain text, so the
    // count is 1. With the value 2 the test is ID = 2 or ID = 102. Row 2 has a null V, and without
    // COALESCE its comparison would be unknown and the row would drop out.
    Query.SQL().Add("WHERE (ID = :pID OR ID = :PID + 100) AND COALESCE(V, ':nada') <> ':pID'");
    ASSERT_EQ(Query.Params().Count(), 1);
    Query.ParamByName("pid")->SetAsInteger(2);
    Query.Open();
    ASSERT_EQ(Query.RecordCount(), 1);
    EXPECT_EQ(Query.FieldByName("id")->AsInteger(), 2);
    // An unknown name raises instead of adding a parameter, so a misspelt name cannot pass
    // unnoticed.
    EXPECT_THROW(Query.ParamByName("pOutro"), EDatabaseError);
}

// A statement built again line by line from Clear starts with no parameter values (the new text binds
// NULL until given one); lines added to a text keep the values of the names it already had.
TEST_F(QueryTest, TextBuiltAgainStartsWithoutTheOldParameterValues) {
    const auto monta = [this] {
        Query.SQL().Clear();
        Query.SQL().Add("SELECT ID FROM QT");
        Query.SQL().Add("WHERE ID = :pID");
    };
    monta();
    Query.ParamByName("pID")->SetAsInteger(1);
    Query.Open();
    EXPECT_EQ(Query.RecordCount(), 1);
    Query.Close();
    monta();
    // The name is the same as before Clear, yet the 1 set earlier is gone. Bound as NULL, ID =
    // NULL is true for no row, which gives the empty result below.
    EXPECT_TRUE(Query.ParamByName("pID")->IsNull());
    Query.Open();
    EXPECT_TRUE(Query.IsEmpty());

    Query.ParamByName("pID")->SetAsInteger(2);
    // The value 2 is set before this line is added and must survive the text being parsed again.
    // With pOutro = 1 the condition then takes both rows.
    Query.SQL().Add("OR ID = :pOutro");
    ASSERT_EQ(Query.Params().Count(), 2);
    EXPECT_EQ(Query.ParamByName("pID")->AsInteger(), 2);
    Query.ParamByName("pOutro")->SetAsInteger(1);
    // No Close is called between this Open and the last one; the count of 2 shows that the longer
    // text was run.
    Query.Open();
    EXPECT_EQ(Query.RecordCount(), 2);
}

TEST_F(QueryTest, ParametersOfEachKindBind) {
    Query.SQL().Add("SELECT COUNT(*) FROM QT WHERE V = :pV AND DT = :pData AND TS = :pHora AND N = :pValor"
                    " AND D = :pD");
    Query.ParamByName("pV")->SetAsString("ação");
    // 45293.75 is 18:00 on 2 January 2024. The row matches only if the day alone is bound, as DT
    // carries no time.
    Query.ParamByName("pData")->SetAsDate(45293.75);
    Query.ParamByName("pHora")->SetAsDateTime(45293.0 + (10 * 3600 + 11 * 60 + 12) / 86400.0);
    Query.ParamByName("pValor")->SetAsCurrency(Currency::FromRaw(32500));
    Query.ParamByName("pD")->SetAsFloat(2.5);
    Query.Open();
    // The conditions are joined by AND, so one wrongly bound value would turn this 1 into 0.
    EXPECT_EQ(Query.Fields(0)->AsInteger(), 1);
}

TEST_F(QueryTest, ExecSQLReturnsRowsAffectedAndRefusesBadStatements) {
    Query.SQL().Add("UPDATE QT SET V = :pV WHERE ID > :pID");
    Query.ParamByName("pV")->SetAsString("x");
    Query.ParamByName("pID")->SetAsInteger(0);
    // ID > 0 takes both rows of the fixture.
    EXPECT_EQ(Query.ExecSQL(), 2);
    Query.SQL().Clear();
    Query.SQL().Add("INSERT INTO QT (ID) VALUES (1)");
    try {
        Query.ExecSQL();
        FAIL() << "duplicate key accepted";
    } catch (const EDatabaseError &e) {
        // The database's own wording has to reach the exception's message, since the kind of
        // failure is told from that text here.
        EXPECT_TRUE(e.Message().contains("PRIMARY or UNIQUE KEY")) << e.what();
    }
}

// A schema text run as a statement (the invoice-number pool's table, made at start) counts no rows and leaves
// standard error to the system: the driver is not asked what it cannot tell.
TEST_F(QueryTest, ASchemaStatementCountsNoRowsAndTheDriverStaysQuiet) {
    // Static because a message handler is a plain function pointer: the lambda cannot capture, and
    // so can only reach a static. The list outlives the test, hence the clear before use.
    static QStringList avisos;
    avisos.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &texto) { avisos << texto; });
    Query.SQL().Add("CREATE TABLE QT_SEQ (CODIGO INTEGER NOT NULL, PRIMARY KEY (CODIGO))");
    const int ddl = Query.ExecSQL();
    Query.SQL().Clear();
    Query.SQL().Add("INSERT INTO QT_SEQ (CODIGO) VALUES (1)");
    const int dml = Query.ExecSQL();
    // The former handler goes back before the checks, which is why the two results are kept in
    // locals: anything logged from here on no longer lands in the list.
    qInstallMessageHandler(anterior);
    // -1 says that there is no count at all, which callers can tell from 0, a statement that
    // touched no row.
    EXPECT_EQ(ddl, -1);
    EXPECT_EQ(dml, 1);
    EXPECT_EQ(avisos, QStringList{});
}

TEST_F(QueryTest, ProcedureTextWithColonVariablesRunsUnprepared) {
    // The colons in this body mark the procedure's own variables, not parameters of ours. SUSPEND
    // is what hands the row to the SELECT below, which gives 21 * 2 = 42.
    Exec("CREATE PROCEDURE DOBRO (A INTEGER) RETURNS (R INTEGER) AS DECLARE VARIABLE X INTEGER;"
         " BEGIN X = :A * 2; R = :X; SUSPEND; END");
    Query.SQL().Add("SELECT R FROM DOBRO(:pA)");
    Query.ParamByName("pA")->SetAsInteger(21);
    Query.Open();
    EXPECT_EQ(Query.FieldByName("R")->AsInteger(), 42);

    // ParamCheck off: the text runs as written, colons and all.
    TSQLQuery block;
    block.SQLConnection = &TillConnection;
    // Switched off before the text is added, so that :X is not collected as a parameter when the
    // line goes in.
    block.SetParamCheck(false);
    block.SQL().Add("EXECUTE BLOCK RETURNS (R INTEGER) AS DECLARE VARIABLE X INTEGER = 5; BEGIN R = :X + 1;"
                    " SUSPEND; END");
    EXPECT_EQ(block.Params().Count(), 0);
    block.Open();
    EXPECT_EQ(block.Fields(0)->AsInteger(), 6);
}

TEST_F(QueryTest, OpenNeedsARowSourceAndKeepsRowsUntilClosed) {
    Query.SQL().Add("UPDATE QT SET V = 'y'");
    // Open is for statements that give rows; an UPDATE has to go through ExecSQL.
    EXPECT_THROW(Query.Open(), EDatabaseError);
    Query.SQL().Clear();
    Query.SQL().Add("SELECT ID, V FROM QT ORDER BY ID");
    Query.Open();
    Exec("DELETE FROM QT");
    EXPECT_EQ(Query.RecordCount(), 2); // a snapshot: the database is not read again until the next Open
    // The rows of a query cannot be edited in place, even while it is open.
    EXPECT_THROW(Query.Edit(), EDatabaseError);
}

TEST_F(QueryTest, NestedTransactionsJoinUnderASavepoint) {
    TTransactionDesc desc;
    TillConnection.StartTransaction(desc);
    TillConnection.ExecuteDirect("INSERT INTO QT (ID) VALUES (10)");
    // The same descriptor is used for the inner level, so levels are told apart by depth and not
    // by descriptor.
    TillConnection.StartTransaction(desc);
    EXPECT_EQ(TillConnection.TransactionDepth(), 2);
    TillConnection.ExecuteDirect("INSERT INTO QT (ID) VALUES (11)");
    // The failed insert leaves both levels open; it is for the caller to roll back.
    EXPECT_THROW(TillConnection.ExecuteDirect("INSERT INTO QT (ID) VALUES (11)"), EDatabaseError);
    // Undoes 11 alone. Row 10 was written before the savepoint and stays, and the outer
    // transaction goes on.
    TillConnection.Rollback(desc); // the inner save failed: back to its savepoint
    TillConnection.StartTransaction(desc);
    TillConnection.ExecuteDirect("INSERT INTO QT (ID) VALUES (12)");
    TillConnection.Commit(desc);
    // The first Commit closes only the inner level. This one ends the outer transaction, and rows
    // 10 and 12 are kept.
    TillConnection.Commit(desc);
    EXPECT_FALSE(TillConnection.InTransaction());
    EXPECT_EQ(Scalar("SELECT LIST(ID, ',') FROM (SELECT ID FROM QT WHERE ID >= 10 ORDER BY ID)").toString(),
              "10,12");

    TillConnection.StartTransaction(desc);
    TillConnection.ExecuteDirect("INSERT INTO QT (ID) VALUES (13)");
    TillConnection.Rollback(desc);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QT WHERE ID = 13").toInt(), 0);
    // Commits must pair with starts: with no transaction open, a further one raises.
    EXPECT_THROW(TillConnection.Commit(desc), EDatabaseError);
}

TEST_F(QueryTest, ConnectionFailureRaisesTheDriverText) {
    TSQLConnection bad;
    bad.DriverName = "Firebird";
    bad.Database = Till.Path() + ".nao-existe";
    bad.User_Name = "SYSDBA";
    try {
        bad.Open();
        FAIL() << "opened a missing file";
    } catch (const EDatabaseError &e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_FALSE(bad.Connected());
    // Firebird's client library takes its lock and temporary folders from these two variables, so
    // they must be set by the time a connection is tried.
    EXPECT_FALSE(qEnvironmentVariable("FIREBIRD_LOCK").isEmpty());
    EXPECT_FALSE(qEnvironmentVariable("FIREBIRD_TMP").isEmpty());
}

TEST(SqlParams, PlaceholdersOutsideLiteralsCommentsAndCasts) {
    // Some cases worth tracing: in ":p-1" the name ends at the minus, leaving "?-1"; "x:" before a
    // space and the "::" of a cast are no placeholders; a doubled quote does not end the literal,
    // so ":no" in "it''s :no" stays text.
    const struct {
        const char *sql;
        const char *text;
        QStringList names;
    } cases[] = {
        {"a = :pID", "a = ?", {"pID"}},
        {"a = ':x' and b = :y", "a = ':x' and b = ?", {"y"}},
        {"\"C:x\" = :p1 -- :no\n/* :no */ x::int", "\"C:x\" = ? -- :no\n/* :no */ x::int", {"p1"}},
        {"a = :p and b = :P", "a = ? and b = ?", {"p", "P"}},
        {"time '10:11'", "time '10:11'", {}},
        {"a - b / c = :p-1 and d = x: and :q", "a - b / c = ?-1 and d = x: and ?", {"p", "q"}},
        {"'it''s :no' || :fim", "'it''s :no' || ?", {"fim"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const TParsedSQL parsed = ParseSQLParams(c.sql);
        EXPECT_EQ(parsed.Text, c.text);
        // The parser lists names as written and once per placeholder, so "p" and "P" both appear.
        // Joining them into one parameter is left to the query, as the case-insensitive test above
        // shows.
        EXPECT_EQ(parsed.Names, c.names);
    }
}

// The integration server: scripts/test starts it and gives its address; without it this fails.
TEST(PostgresConnection, ConnectsQueriesAndNests) {
    const QString address = qEnvironmentVariable("ZELIMO_TEST_PG");
    ASSERT_FALSE(address.isEmpty()) << "ZELIMO_TEST_PG is not set (run the tests with scripts/test)";
    TSQLConnection pg;
    pg.DriverName = "PostgreSql";
    // The address is host and port joined by a colon; the part before it is the host, the part
    // after it the port.
    pg.HostName = address.section(':', 0, 0);
    pg.Port = address.section(':', 1, 1).toInt();
    pg.Database = "postgres";
    pg.User_Name = "postgres";
    ASSERT_NO_THROW(pg.Open());
    // A temporary table belongs to this session and goes with it, so repeated runs do not meet
    // each other's rows.
    pg.ExecuteDirect(
        "CREATE TEMPORARY TABLE zelimo_pg (id integer primary key, nome varchar(20), quando timestamp)");
    TTransactionDesc desc;
    pg.StartTransaction(desc);
    TSQLQuery ins;
    ins.SQLConnection = &pg;
    ins.SQL().Add("insert into zelimo_pg (id, nome, quando) values (:pID, :pNome, :pQuando)");
    ins.ParamByName("pID")->SetAsInteger(1);
    ins.ParamByName("pNome")->SetAsString("ação");
    ins.ParamByName("pQuando")->SetAsDateTime(45293.5);
    EXPECT_EQ(ins.ExecSQL(), 1);
    // PostgreSQL refuses further work in a transaction after an error until it is rolled back. The
    // inner level confines the failure to a savepoint, so the first row can still be committed.
    pg.StartTransaction(desc);
    // The parameters still hold the values of the first run, so id 1 is inserted twice and the
    // primary key refuses it.
    EXPECT_THROW(ins.ExecSQL(), EDatabaseError);
    pg.Rollback(desc);
    pg.Commit(desc);
    TSQLQuery sel;
    sel.SQLConnection = &pg;
    // The "::" cast must pass through untouched while :pNome in the same text is replaced.
    sel.SQL().Add("select id, nome, quando, id::bigint as big from zelimo_pg where nome = :pNome");
    sel.ParamByName("pnome")->SetAsString("ação");
    sel.Open();
    ASSERT_EQ(sel.RecordCount(), 1);
    // PostgreSQL folds unquoted names to lower case, so finding "ID" depends on field lookup
    // ignoring case.
    EXPECT_EQ(sel.FieldByName("ID")->AsInteger(), 1);
    EXPECT_EQ(sel.FieldByName("nome")->AsString(), "ação");
    EXPECT_EQ(sel.FieldByName("quando")->AsDateTime(), 45293.5);
    EXPECT_EQ(sel.FieldByName("big")->DataType(), ftLargeint);
}

} // namespace

namespace {

// Every table of the till base schema reads through the layer with a known kind for each column.
TEST_F(QueryTest, EveryTillTableOpensWithKnownKinds) {
    TSQLQuery tables;
    tables.SQLConnection = &TillConnection;
    tables.SQL().Add("SELECT TRIM(RDB$RELATION_NAME) AS NOME FROM RDB$RELATIONS");
    // Leaves out system tables and views. The names are trimmed above because the catalogue pads
    // them with blanks, and they are joined into a statement below.
    tables.SQL().Add("WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1");
    tables.Open();
    // The fixture itself adds QT, so more than one table means that the base schema is there too
    // and the loop has real work.
    ASSERT_GT(tables.RecordCount(), 1);
    for (; !tables.Eof(); tables.Next()) {
        const QString name = tables.FieldByName("NOME")->AsString();
        SCOPED_TRACE(name.toStdString());
        TSQLQuery q;
        q.SQLConnection = &TillConnection;
        q.SetParamCheck(false);
        q.SQL().Add("SELECT * FROM " + name);
        ASSERT_NO_THROW(q.Open());
        for (int i = 0; i < q.FieldCount(); ++i) {
            EXPECT_NE(q.Fields(i)->DataType(), ftUnknown) << q.Fields(i)->FieldName().toStdString();
            if (IsStringType(q.Fields(i)->DataType())) {
                // Controls take their length limit from the field's size, so a string column
                // without one would give them nothing to go by.
                EXPECT_GT(q.Fields(i)->Size(), 0) << q.Fields(i)->FieldName().toStdString();
            }
        }
    }
}

} // namespace
