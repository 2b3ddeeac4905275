// The statements of a Firebird write transaction run on the connection's client, on the real till file: each
// text prepared once and reused by every later transaction, savepoints, blobs and every kind of value bound
// as the driver binds it, the lock-wait bound between two connections, schema texts and the engine's errors.
#include "EsperaBloqueio.h"
#include "LeituraFirebird.h"
#include "SqlExpr.h"
#include "TillDatabase.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Gives each test a table with one column per kind of value, and a second connection that stays
// closed until a test calls AbreOutro.
class ClienteFirebirdTest : public TillDatabaseTest {
protected:
    void SetUp() override {
        TillDatabaseTest::SetUp();
        Exec(
            "CREATE TABLE TC (ID INTEGER NOT NULL PRIMARY KEY, N2 NUMERIC(15,2), N4 NUMERIC(18,4), "
            "N3 NUMERIC(9,3), GRANDE BIGINT, D DOUBLE PRECISION, C CHAR(3), V VARCHAR(20), DT DATE, HR TIME, "
            "TS TIMESTAMP, B BOOLEAN, M BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE 0)");
    }
    // The second connection lets go of the database before the base class tears its own side down;
    // tests that never opened it pass through here too.
    void TearDown() override {
        Outro.Close();
        TillDatabaseTest::TearDown();
    }
    // Attaches to the same database with the same user as TillConnection. The bound, in
    // milliseconds, is set before Open along with the other settings.
    void AbreOutro(int esperaMs) {
        Outro.DriverName = QStringLiteral("Firebird");
        Outro.Database = TillConnection.Database;
        Outro.User_Name = TillConnection.User_Name;
        Outro.Password = TillConnection.Password;
        Outro.LockTimeout = esperaMs;
        Outro.Open();
    }
    // One row of TC read back by a query in whatever transaction runs.
    std::unique_ptr<TSQLQuery> Le(int id, const QString &colunas = QStringLiteral("*")) {
        auto q = std::make_unique<TSQLQuery>();
        q->SQLConnection = &TillConnection;
        // The column list is put into the text, while the id goes in as a parameter. The caller
        // owns the query, which is returned open but not checked for a row.
        q->SQL().Add(QStringLiteral("SELECT %1 FROM TC WHERE ID = :ID").arg(colunas));
        q->ParamByName(QStringLiteral("ID"))->SetAsInteger(id);
        q->Open();
        return q;
    }
    TSQLConnection Outro; // another till on the same file
};

} // namespace

// Both connections run on this one thread, so the holder of row 1 cannot commit while the other
// waits: the wait can end by its bound alone.
TEST_F(ClienteFirebirdTest, ALockWaitEndsAtItsBoundWithItsMessageAndTheTransactionGoesOn) {
    Exec("INSERT INTO TC (ID, V) VALUES (1, 'livre')");
    Exec("INSERT INTO TC (ID, V) VALUES (2, 'livre')");
    TillConnection.StartTransaction();
    // Left uncommitted until the end of the test, which keeps row 1 locked; row 2 stays free for
    // the other connection.
    TillConnection.Executa(QStringLiteral("UPDATE TC SET V = 'preso' WHERE ID = 1"));

    AbreOutro(1000);
    Outro.StartTransaction();
    QElapsedTimer relogio;
    relogio.start();
    try {
        Outro.Executa(QStringLiteral("UPDATE TC SET V = ? WHERE ID = 1"), {QStringLiteral("outro")});
        ADD_FAILURE() << "the held row was written";
    } catch (const EDatabaseError &e) {
        // The text is built from the same 1000 ms that AbreOutro was given, so the message has to
        // carry the bound in force.
        EXPECT_EQ(e.Message(), TEsperaBloqueio::Mensagem(1000));
    }
    const qint64 esperou = relogio.elapsed();
    EXPECT_GE(esperou, 1000); // it waited for the other till, up to its bound
    // The wide ceiling leaves room for a slow machine and still catches a wait that ignores the
    // bound by far.
    EXPECT_LT(esperou, 15000);
    // The failed statement is undone; the rest of the transaction stands and commits.
    EXPECT_EQ(Outro.Executa(QStringLiteral("UPDATE TC SET V = 'outro' WHERE ID = 2")), 1);
    Outro.Commit();
    TillConnection.Commit();
    // Row 1 has the holder's text and row 2 the waiter's: the timed-out update left nothing
    // behind, and the statement after it was committed.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT V FROM TC WHERE ID = 1")).toString(), QStringLiteral("preso"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT V FROM TC WHERE ID = 2")).toString(), QStringLiteral("outro"));
}

// Four transactions run the same three texts, the even ones committed and the odd ones rolled
// back, so the kept statements have to outlive both kinds of ending.
TEST_F(ClienteFirebirdTest, EachTextIsPreparedOnceAndRunsInEveryLaterTransaction) {
    const QString insere = QStringLiteral("INSERT INTO TC (ID, V) VALUES (?, ?)");
    const QString muda = QStringLiteral("UPDATE TC SET V = ? WHERE ID = ?");
    TSQLQuery conta; // a select in the transaction, through a query
    conta.SQLConnection = &TillConnection;
    conta.SQL().Add(QStringLiteral("SELECT COUNT(*) FROM TC WHERE V = :V"));
    int preparacoes = -1;
    for (int t = 0; t < 4; ++t) {
        TillConnection.StartTransaction();
        EXPECT_EQ(TillConnection.Executa(insere, {10 + t, QStringLiteral("novo")}), 1);
        EXPECT_EQ(TillConnection.Executa(muda, {QStringLiteral("visto"), 10 + t}), 1);
        // The kept update runs a second time in the same transaction with other values; no row has
        // id 99, so it answers 0 and not an error.
        EXPECT_EQ(TillConnection.Executa(muda, {QStringLiteral("nada"), 99}), 0);
        conta.Close();
        conta.ParamByName(QStringLiteral("V"))->SetAsString(QStringLiteral("visto"));
        conta.Open();
        // Committed rows come from even turns. At t = 2 that is id 10 plus its own 12, and (2 + 1)
        // / 2 + 1 = 2; at t = 3 it is 10, 12 and its own 13, and 4 / 2 + 1 = 3.
        EXPECT_EQ(conta.Fields(0)->AsInteger(), (t + 1) / 2 + 1); // the committed ones and its own
        if (t % 2)
            TillConnection.Rollback();
        else
            TillConnection.Commit();
        ASSERT_NE(TillConnection.Leitura(), nullptr);
        // The first transaction sets the count after the insert, the update and the select have
        // all run; a later rise would mean that one of them was prepared again.
        if (t == 0) preparacoes = TillConnection.Leitura()->Preparacoes();
        EXPECT_EQ(TillConnection.Leitura()->Preparacoes(), preparacoes) << "transaction " << t;
    }
    // The inner select sorts the ids before LIST joins them. 11 and 13 went with the rollbacks of
    // turns 1 and 3.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LIST(ID) FROM (SELECT ID FROM TC ORDER BY ID)")).toString(),
              QStringLiteral("10,12"));
    // Outside a transaction the same texts still commit one by one.
    EXPECT_EQ(TillConnection.Executa(muda, {QStringLiteral("fora"), 12}), 1);
    TillConnection.Close(); // everything the client held goes with the attachment
    EXPECT_EQ(TillConnection.Leitura(), nullptr);
    // The update made outside a transaction needed no Commit call: its text is still there after
    // the connection was closed.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT V FROM TC WHERE ID = 12")).toString(), QStringLiteral("fora"));
}

// Only the outermost level is a real transaction. A Commit further in hands its rows to the level
// around it, so they can still be undone there.
TEST_F(ClienteFirebirdTest, NestedLevelsAreSavepointsUndoneAndKeptOnTheirOwn) {
    const QString insere = QStringLiteral("INSERT INTO TC (ID) VALUES (?)");
    TillConnection.StartTransaction();
    TillConnection.Executa(insere, {1});
    TillConnection.StartTransaction(); // undone alone
    TillConnection.Executa(insere, {2});
    TillConnection.StartTransaction();
    TillConnection.Executa(insere, {3});
    TillConnection.Commit(); // released into the level above
    EXPECT_EQ(TillConnection.TransactionDepth(), 2);
    // Undoes the level that inserted 2 and, with it, row 3, which the inner Commit had released
    // into that level.
    TillConnection.Rollback();
    TillConnection.StartTransaction(); // kept
    TillConnection.Executa(insere, {4});
    TillConnection.Commit();
    EXPECT_EQ(TillConnection.TransactionDepth(), 1);
    // The query runs on the same connection inside the open transaction, so it sees rows 1 and 4
    // before they are committed.
    auto q = std::make_unique<TSQLQuery>();
    q->SQLConnection = &TillConnection;
    q->SQL().Add(QStringLiteral("SELECT LIST(ID) FROM (SELECT ID FROM TC ORDER BY ID)"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsString(), QStringLiteral("1,4"));
    // Depth was 1, so this commits for real; the ids read afterwards must be the ones the query
    // saw inside.
    TillConnection.Commit();
    EXPECT_FALSE(TillConnection.InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LIST(ID) FROM (SELECT ID FROM TC ORDER BY ID)")).toString(),
              QStringLiteral("1,4"));

    // The outermost rollback undoes every level; the connection then writes again.
    TillConnection.StartTransaction();
    TillConnection.Executa(insere, {5});
    TillConnection.StartTransaction();
    TillConnection.Executa(insere, {6});
    TillConnection.Rollback();
    TillConnection.Rollback();
    // Rows 1 and 4 remain: the first Rollback took 6 and the second took 5.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TC")).toInt(), 2);
    EXPECT_THROW(TillConnection.Commit(), EDatabaseError); // none open
}

// The same values are written twice, by the client and by the driver, then read back through the
// driver alone, so a difference can come only from how they were written.
TEST_F(ClienteFirebirdTest, ValuesOfEveryKindAreBoundAndReadAsTheDriverDoes) {
    const QString insere =
        QStringLiteral("INSERT INTO TC (ID, N2, N4, N3, GRANDE, D, C, V, DT, HR, TS, B, M, BIN) VALUES "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Some 40000 characters are more than a Firebird VARCHAR can hold, so the text has to travel
    // as a blob; the marked start and end show a cut at either side.
    const QString texto =
        QStringLiteral("memória çãõ ") + QString(40000, QLatin1Char('x')) + QStringLiteral("fim");
    // At 70000 bytes this is larger than one blob segment, whose length is a 16-bit number, so it
    // must go in pieces. Steps of 7 run through all 256 byte values, zero included, so text
    // handling or a stop at a zero byte would show.
    QByteArray binario(70000, '\0');
    for (int i = 0; i < binario.size(); ++i)
        binario[i] = char(i * 7);
    // Each row has 13 values in the column order of the insert, N2 to BIN; the id is put in front
    // later. The first row aims at the edges: 1234.565 is a tie at two decimals, and
    // 9007199254740993 is 2^53 + 1, which a double would turn into ...992.
    const QVector<QVector<QVariant>> casos = {
        {QVariant(1234.565), QVariant(-0.00005), QVariant(QStringLiteral("12,5")),
         QVariant(qlonglong(9007199254740993LL)), QVariant(0.1), QVariant(QStringLiteral("ÇÃ")),
         QVariant(QStringLiteral("ação ü  ")), QVariant(QDate(2026, 12, 16)), QVariant(QTime(13, 45, 7, 123)),
         QVariant(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 999))), QVariant(true), QVariant(texto),
         QVariant(binario)},
        // A null of each kind, and the null text and bytes the dataset layer hands over.
        {QVariant(QMetaType::fromType<QString>()), QVariant(), QVariant(QString()),
         QVariant(QMetaType::fromType<qlonglong>()), QVariant(QMetaType::fromType<double>()),
         QVariant(QString()), QVariant(QString()), QVariant(QMetaType::fromType<QDate>()),
         QVariant(QMetaType::fromType<QTime>()), QVariant(QMetaType::fromType<QDateTime>()),
         QVariant(QMetaType::fromType<bool>()), QVariant(QString()), QVariant(QByteArray())},
        // Empty texts and bytes stay empty, not null; an integer into a scaled column; a date into a stamp.
        {QVariant(7), QVariant(-3), QVariant(0), QVariant(-1), QVariant(-2.5), QVariant(QStringLiteral("")),
         QVariant(QStringLiteral("")), QVariant(QDateTime(QDate(2000, 2, 29), QTime(10, 0))),
         QVariant(QTime(0, 0)), QVariant(QDate(1999, 12, 31)), QVariant(false), QVariant(QStringLiteral("")),
         QVariant(QByteArray(""))},
    };
    // Each case written in a transaction (the client) as id 10+, and through the driver outside one as 20+.
    TillConnection.StartTransaction();
    for (int i = 0; i < casos.size(); ++i)
        TillConnection.Executa(insere, QVector<QVariant>{10 + i} + casos[i]);
    // Read back in the transaction, blobs included.
    auto lido = Le(10, QStringLiteral("M, BIN, N2"));
    EXPECT_EQ(lido->FieldByName(QStringLiteral("M"))->AsString(), texto);
    EXPECT_EQ(lido->FieldByName(QStringLiteral("BIN"))->Value().toByteArray(), binario);
    // 1234.565 in a column of two decimals is rounded away from zero, not cut to 1234.56.
    EXPECT_DOUBLE_EQ(lido->FieldByName(QStringLiteral("N2"))->AsFloat(), 1234.57);
    // The transaction has to end first, so that the driver's inserts below run outside one.
    TillConnection.Commit();
    for (int i = 0; i < casos.size(); ++i) {
        QSqlQuery q(TillConnection.Handle());
        TillConnection.Run(q, insere, QVector<QVariant>{20 + i} + casos[i]);
    }

    // The two lengths compare the stored size of the blobs as well as the value read from them.
    const QString colunas = QStringLiteral(
        "N2, N4, N3, GRANDE, D, C, V, DT, HR, TS, B, M, BIN, OCTET_LENGTH(M), OCTET_LENGTH(BIN)");
    for (int i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(i);
        // Two result sets are walked side by side, the driver's row 20 + i against the client's
        // row 10 + i.
        QSqlQuery pelo(TillConnection.Handle()), cliente(TillConnection.Handle());
        TillConnection.Run(pelo, QStringLiteral("SELECT %1 FROM TC WHERE ID = ?").arg(colunas), {20 + i});
        TillConnection.Run(cliente, QStringLiteral("SELECT %1 FROM TC WHERE ID = ?").arg(colunas), {10 + i});
        ASSERT_TRUE(pelo.next());
        ASSERT_TRUE(cliente.next());
        for (int c = 0; c < pelo.record().count(); ++c) {
            // Checked apart from the value because a null QString and an empty one compare as
            // equal, which would hide a NULL stored as an empty text.
            EXPECT_EQ(pelo.isNull(c), cliente.isNull(c)) << pelo.record().fieldName(c).toStdString();
            EXPECT_EQ(pelo.value(c), cliente.value(c)) << pelo.record().fieldName(c).toStdString();
        }
    }
    // The comparison above would pass if both ways made the same mistake, so row 11 must hold real
    // NULLs, for a null QString and a null QByteArray too.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TC WHERE ID = 11 AND V IS NULL AND M IS NULL AND "
                                    "BIN IS NULL AND DT IS NULL AND N2 IS NULL"))
                  .toInt(),
              1);
    // Row 12 pins the opposite: empty texts are stored as empty, in the VARCHAR and in the blob.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TC WHERE ID = 12 AND V = '' AND M = ''")).toInt(),
              1);
}

// Both texts are prepared on the old table, the table is changed twice, and the same texts must
// then run with the new column width and the new column count.
TEST_F(ClienteFirebirdTest, SchemaTextsLetKeptStatementsGoAndTheSameTextRunsOnTheNewSchema) {
    const QString insere = QStringLiteral("INSERT INTO TC (ID, V) VALUES (?, ?)");
    const QString todas = QStringLiteral("SELECT * FROM TC WHERE ID = ?");
    TillConnection.StartTransaction();
    TillConnection.Executa(insere, {1, QStringLiteral("antes")});
    auto cursor = TillConnection.Abre(todas, {1});
    ASSERT_NE(cursor, nullptr);
    const int colunas = cursor->Registro().count();
    // The cursor is given up before its transaction ends, and before the table it reads is
    // altered.
    cursor.reset();
    TillConnection.Commit();

    // Outside a transaction, and inside one.
    Exec("ALTER TABLE TC ALTER V TYPE VARCHAR(60)");
    TillConnection.StartTransaction();
    TillConnection.ExecuteDirect(QStringLiteral("ALTER TABLE TC ADD EXTRA INTEGER DEFAULT 5"));
    TillConnection.Commit();

    TillConnection.StartTransaction();
    const QString longo(50, QLatin1Char('z')); // longer than the column the kept statement knew
    // 50 characters would not fit the old VARCHAR(20) and do fit the new 60. The text names only
    // ID and V, so EXTRA takes its default of 5.
    EXPECT_EQ(TillConnection.Executa(insere, {2, longo}), 1);
    cursor = TillConnection.Abre(todas, {2});
    ASSERT_NE(cursor, nullptr);
    // The star must be expanded again: 14 columns before, 15 with EXTRA.
    EXPECT_EQ(cursor->Registro().count(), colunas + 1);
    ASSERT_TRUE(cursor->Proxima());
    EXPECT_EQ(cursor->Valor(cursor->Registro().indexOf(QStringLiteral("V"))).toString(), longo);
    EXPECT_EQ(cursor->Valor(cursor->Registro().indexOf(QStringLiteral("EXTRA"))).toInt(), 5);
    cursor.reset();
    TillConnection.Commit();
}

// The expected words are not written down here: each failing statement runs first through the
// driver, and the client must give the same message.
TEST_F(ClienteFirebirdTest, AnEngineErrorHasTheDriversTextAndLeavesTheTransactionUsable) {
    Exec("INSERT INTO TC (ID, V) VALUES (1, 'um')");
    const QString insere = QStringLiteral("INSERT INTO TC (ID, V) VALUES (?, ?)");
    // Answers the message of the error, or a null text when the statement went through.
    const auto pelo = [&](const QString &sql, const QVector<QVariant> &binds) {
        try {
            QSqlQuery q(TillConnection.Handle());
            TillConnection.Run(q, sql, binds);
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QString();
    };
    const auto noCliente = [&](const QString &sql, const QVector<QVariant> &binds) {
        try {
            TillConnection.Executa(sql, binds);
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QString();
    };
    struct TCaso {
        QString Sql;
        QVector<QVariant> Binds;
    };
    // For the third case, 21 characters go into a VARCHAR(20), one too many.
    const TCaso casos[] = {
        {insere, {1, QStringLiteral("repetido")}},                 // primary key
        {QStringLiteral("INSERT INTO TC (ID) VALUES (NULL)"), {}}, // NOT NULL
        {insere, {2, QString(21, QLatin1Char('v'))}},              // longer than the column
        {QStringLiteral("UPDATE TC SET NADA = 1"), {}},            // unknown column
    };
    for (const TCaso &caso : casos) {
        const QString esperado = pelo(caso.Sql, caso.Binds);
        // An empty text would mean that the statement did not fail, and there would be nothing to
        // compare.
        ASSERT_FALSE(esperado.isEmpty()) << caso.Sql.toStdString();
        TillConnection.StartTransaction();
        TillConnection.Executa(insere, {3, QStringLiteral("fica")});
        EXPECT_EQ(noCliente(caso.Sql, caso.Binds), esperado);
        // One row affected shows two things: the insert made before the error is still there, and
        // the transaction takes further statements.
        EXPECT_EQ(TillConnection.Executa(QStringLiteral("UPDATE TC SET V = 'ficou' WHERE ID = 3")), 1);
        TillConnection.Commit();
        EXPECT_EQ(Scalar(QStringLiteral("SELECT V FROM TC WHERE ID = 3")).toString(),
                  QStringLiteral("ficou"));
        // The next case inserts id 3 again and would otherwise hit the primary key.
        Exec("DELETE FROM TC WHERE ID = 3");
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT V FROM TC WHERE ID = 1")).toString(), QStringLiteral("um"));
}
