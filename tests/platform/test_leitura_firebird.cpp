// Selects outside a transaction run on the connection's reader: the same rows, kinds and values as the driver
// gives, each text prepared once, every commit seen, and texts the reader does not run left to the driver.
#include "LeituraFirebird.h"
#include "SqlExpr.h"
#include "TillDatabase.h"

#include <gtest/gtest.h>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

class LeituraFirebirdTest : public TillDatabaseTest {
protected:
    void SetUp() override {
        TillDatabaseTest::SetUp();
        Exec("CREATE TABLE TL (ID INTEGER NOT NULL PRIMARY KEY, PEQ SMALLINT, GRANDE BIGINT, N2 "
             "NUMERIC(15,2), "
             "N4 NUMERIC(18,4), N9 NUMERIC(9,3), N4P NUMERIC(4,1), D DOUBLE PRECISION, F FLOAT, C CHAR(3), "
             "V VARCHAR(20), DT DATE, HR TIME, TS TIMESTAMP, B BOOLEAN, M BLOB SUB_TYPE TEXT, "
             "BIN BLOB SUB_TYPE 0)");
        Exec("INSERT INTO TL VALUES (1, -7, 9007199254740993, 1234.56, -0.0001, 123456.789, 99.9, 0.1, 1.5, "
             "'AB', 'ação ü', '2026-12-16', '13:45:07.1234', '2026-12-16 23:59:59.999', TRUE, "
             "'memória ' || lpad('', 7000, 'x'), x'00FF10')");
        Exec("UPDATE TL SET M = M || M || M WHERE ID = 1"); // more than one segment
        Exec("INSERT INTO TL (ID) VALUES (2)");
        Exec("INSERT INTO TL (ID, C, V, N2) VALUES (3, 'ÇÃO', '', -0.005)");
    }

    // Every row of a select as the driver reads it outside a transaction: kind and value of each column.
    static QList<QVariantList> PeloDriver(TSQLConnection &c, const QString &sql,
                                          const QVector<QVariant> &binds, QSqlRecord *registro = nullptr) {
        QSqlQuery q(c.Handle());
        c.Run(q, sql, binds);
        if (registro) *registro = q.record();
        QList<QVariantList> linhas;
        while (q.next()) {
            QVariantList l;
            for (int i = 0; i < q.record().count(); ++i)
                l << (q.isNull(i) ? QVariant() : q.value(i));
            linhas << l;
        }
        return linhas;
    }
    static QList<QVariantList> PeloLeitor(TSQLConnection &c, const QString &sql,
                                          const QVector<QVariant> &binds, QSqlRecord *registro = nullptr) {
        auto cursor = c.AbreLeitura(sql, binds);
        if (!cursor) {
            ADD_FAILURE() << "the reader did not run " << sql.toStdString();
            return {};
        }
        if (registro) *registro = cursor->Registro();
        QList<QVariantList> linhas;
        while (cursor->Proxima()) {
            QVariantList l;
            for (int i = 0; i < cursor->Registro().count(); ++i)
                l << (cursor->Nula(i) ? QVariant() : cursor->Valor(i));
            linhas << l;
        }
        return linhas;
    }
    void Compara(const QString &sql, const QVector<QVariant> &binds = {}) {
        SCOPED_TRACE(sql.toStdString());
        QSqlRecord rd, rl;
        const auto driver = PeloDriver(TillConnection, sql, binds, &rd);
        const auto leitor = PeloLeitor(TillConnection, sql, binds, &rl);
        ASSERT_EQ(driver.size(), leitor.size()) << sql.toStdString();
        ASSERT_EQ(rd.count(), rl.count());
        for (int i = 0; i < rd.count(); ++i) {
            const QSqlField a = rd.field(i), b = rl.field(i);
            EXPECT_EQ(a.name(), b.name());
            EXPECT_EQ(a.metaType(), b.metaType()) << a.name().toStdString();
            EXPECT_EQ(a.typeID(), b.typeID()) << a.name().toStdString();
            EXPECT_EQ(a.precision(), b.precision()) << a.name().toStdString();
            if (a.precision() == 0) {
                EXPECT_EQ(a.length(), b.length()) << a.name().toStdString();
            }
            // What the dataset layer makes of the column.
            const TFieldDef da = TSQLQuery::FieldDefFromDriver(a, true),
                            db = TSQLQuery::FieldDefFromDriver(b, true);
            EXPECT_EQ(da.DataType, db.DataType) << a.name().toStdString();
            EXPECT_EQ(da.Size, db.Size) << a.name().toStdString();
        }
        for (qsizetype r = 0; r < driver.size(); ++r)
            for (qsizetype c = 0; c < driver[r].size(); ++c) {
                EXPECT_EQ(driver[r][c].metaType(), leitor[r][c].metaType())
                    << sql.toStdString() << " row " << r << " column " << rd.fieldName(int(c)).toStdString();
                EXPECT_EQ(driver[r][c], leitor[r][c])
                    << sql.toStdString() << " row " << r << " column " << rd.fieldName(int(c)).toStdString();
            }
    }
};

} // namespace

TEST_F(LeituraFirebirdTest, RowsKindsAndValuesAreTheDriversForEveryColumnKind) {
    Compara(QStringLiteral("SELECT * FROM TL ORDER BY ID"));
    Compara(
        QStringLiteral("SELECT ID, N2 * 3 AS TRIPLO, SUM(N4) OVER () AS S, CAST(NULL AS INTEGER) AS NADA, "
                       "'x' AS LIT FROM TL ORDER BY ID"));
    Compara(QStringLiteral("SELECT COUNT(*), MAX(TS), MIN(DT), AVG(N2) FROM TL"));
    // Bound values of each kind, as the dataset layer binds them.
    const QString porValores = QStringLiteral("SELECT ID FROM TL WHERE ID = ? OR PEQ = ? OR GRANDE = ? OR N2 "
                                              "= ? OR N4 = ? OR D = ? OR C = ? OR V = ? "
                                              "OR DT = ? OR HR = ? OR TS = ? OR B = ? ORDER BY ID");
    Compara(porValores, {QVariant(2), QVariant(-7), QVariant(qlonglong(9007199254740993LL)),
                         QVariant(1234.56), QVariant(-0.0001), QVariant(0.1), QVariant(QStringLiteral("AB")),
                         QVariant(QStringLiteral("ação ü")), QVariant(QDate(2026, 12, 16)),
                         QVariant(QTime(13, 45, 7, 123)),
                         QVariant(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 999))), QVariant(true)});
    Compara(porValores, QVector<QVariant>(12, QVariant(QMetaType::fromType<QString>())));
    // A text longer than its VARCHAR parameter finds nothing (trailing blanks do not count); one longer than
    // its CHAR parameter is refused by the engine, as through the driver.
    Compara(QStringLiteral("SELECT ID FROM TL WHERE V = ?"), {QVariant(QString(40, QLatin1Char('a')))});
    Compara(QStringLiteral("SELECT ID FROM TL WHERE V = ?"),
            {QVariant(QStringLiteral("ação ü") + QString(30, QLatin1Char(' ')))});
    const QString porChar = QStringLiteral("SELECT ID FROM TL WHERE C = ?");
    EXPECT_THROW(PeloDriver(TillConnection, porChar, {QVariant(QStringLiteral("0' or '1'='1"))}),
                 EDatabaseError);
    EXPECT_THROW(TillConnection.AbreLeitura(porChar, {QVariant(QStringLiteral("0' or '1'='1"))}),
                 EDatabaseError);
    Compara(QStringLiteral("SELECT ID FROM TL WHERE C = ?"), {QVariant(QStringLiteral("ÇÃO"))});
    Compara(QStringLiteral("SELECT ID FROM TL WHERE N2 = ?"), {QVariant(QStringLiteral("1234,56"))});
}

TEST_F(LeituraFirebirdTest, EachTextIsPreparedOnceAndSeesEveryCommit) {
    TSQLQuery q;
    q.SQLConnection = &TillConnection;
    q.SQL().Add(QStringLiteral("SELECT V FROM TL WHERE ID = :pID"));
    const auto le = [&](int id) {
        q.Close();
        q.ParamByName(QStringLiteral("pID"))->SetAsInteger(id);
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<none>") : q.Fields(0)->AsString();
    };
    EXPECT_EQ(le(1), QStringLiteral("ação ü"));
    ASSERT_NE(TillConnection.Leitura(), nullptr);
    const int preparacoes = TillConnection.Leitura()->Preparacoes();
    EXPECT_EQ(le(3), QStringLiteral(""));
    EXPECT_EQ(le(9), QStringLiteral("<none>"));

    // A commit of this connection's transaction and a write outside one are both read at once.
    TillConnection.StartTransaction();
    TillConnection.ExecuteDirect(QStringLiteral("UPDATE TL SET V = 'na transação' WHERE ID = 1"));
    EXPECT_EQ(le(1), QStringLiteral("na transação")); // inside the transaction: in it
    TillConnection.Commit();
    EXPECT_EQ(le(1), QStringLiteral("na transação"));
    Exec("INSERT INTO TL (ID, V) VALUES (9, 'nova')");
    EXPECT_EQ(le(9), QStringLiteral("nova"));
    // Another connection's commit too.
    {
        TSQLConnection outra;
        outra.Database = TillConnection.Database;
        outra.User_Name = TillConnection.User_Name;
        outra.Password = TillConnection.Password;
        outra.StartTransaction();
        outra.ExecuteDirect(QStringLiteral("UPDATE TL SET V = 'de outra' WHERE ID = 9"));
        EXPECT_EQ(le(9), QStringLiteral("nova")); // not committed yet, and no wait for the held row
        outra.Commit();
    }
    EXPECT_EQ(le(9), QStringLiteral("de outra"));
    // The select kept its first preparation; the update run in the transaction was prepared once there.
    EXPECT_EQ(TillConnection.Leitura()->Preparacoes(), preparacoes + 1);

    // A schema text lets the kept statements go: the next read sees the new column.
    Exec("ALTER TABLE TL ADD EXTRA INTEGER");
    Exec("UPDATE TL SET EXTRA = 5");
    TSQLQuery todas;
    todas.SQLConnection = &TillConnection;
    todas.SQL().Add(QStringLiteral("SELECT * FROM TL WHERE ID = 9"));
    todas.Open();
    EXPECT_EQ(todas.FieldByName(QStringLiteral("EXTRA"))->AsInteger(), 5);
    EXPECT_EQ(le(9), QStringLiteral("de outra"));
    EXPECT_GT(TillConnection.Leitura()->Preparacoes(), preparacoes);

    // The connection closes with its reader and opens again.
    TillConnection.Close();
    EXPECT_EQ(TillConnection.Leitura(), nullptr);
    EXPECT_EQ(le(1), QStringLiteral("na transação"));
}

TEST_F(LeituraFirebirdTest, TextsThatWriteGoThroughTheDriverAndGeneratorsReadInAnyTransaction) {
    Exec("CREATE GENERATOR G_TL");
    Exec(
        "CREATE PROCEDURE P_TL RETURNS (N INTEGER) AS BEGIN INSERT INTO TL (ID) VALUES (50); N = 1; SUSPEND; "
        "END");
    EXPECT_EQ(TillConnection.AbreLeitura(QStringLiteral("UPDATE TL SET V = 'x' WHERE ID = 2"), {}), nullptr);
    EXPECT_EQ(TillConnection.AbreLeitura(QStringLiteral("SELECT N FROM P_TL"), {}), nullptr);
    // Through a query the procedure runs as before, writing once.
    TSQLQuery q;
    q.SQLConnection = &TillConnection;
    q.SQL().Add(QStringLiteral("SELECT N FROM P_TL"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
    q.Close();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TL WHERE ID = 50")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT V FROM TL WHERE ID = 2")).toString(), QString());

    // A generator's next value, outside a transaction and inside one, each read once; the one taken in a
    // transaction undone stays taken, as generators do.
    const QString proximo = QStringLiteral("SELECT GEN_ID(G_TL, 1) FROM RDB$DATABASE");
    const auto le = [&] {
        auto cursor = TillConnection.AbreLeitura(proximo, {});
        if (!cursor || !cursor->Proxima()) return -1;
        return cursor->Valor(0).toInt();
    };
    EXPECT_EQ(le(), 1);
    TillConnection.StartTransaction();
    EXPECT_EQ(le(), 2);
    EXPECT_EQ(TillConnection.AbreLeitura(QStringLiteral("SELECT COUNT(*) FROM TL"), {}), nullptr);
    TillConnection.Rollback();
    q.SQL().Clear();
    q.SQL().Add(proximo);
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 3);
}

TEST_F(LeituraFirebirdTest, TheReadersTransactionNeverHoldsBackTheEnginesCleanUp) {
    auto cursor =
        TillConnection.AbreLeitura(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"), {});
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(cursor->Proxima());
    const qlonglong leitura = cursor->Valor(0).toLongLong();
    cursor.reset();
    for (int i = 0; i < 5; ++i)
        Exec(QStringLiteral("UPDATE TL SET PEQ = %1 WHERE ID = 1").arg(i));
    TSQLQuery q; // the reader keeps its transaction meanwhile, and answers
    q.SQLConnection = &TillConnection;
    q.SQL().Add(QStringLiteral("SELECT PEQ FROM TL WHERE ID = 1"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 4);
    EXPECT_GT(Scalar(QStringLiteral("SELECT MON$OLDEST_ACTIVE FROM MON$DATABASE")).toLongLong(), leitura);
    EXPECT_GT(Scalar(QStringLiteral("SELECT MON$OLDEST_SNAPSHOT FROM MON$DATABASE")).toLongLong(), leitura);
}
