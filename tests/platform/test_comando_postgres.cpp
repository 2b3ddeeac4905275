// Kept statements run through the PostgreSQL client library store what the Qt driver stores for the same
// values, and a cursor read ahead through it reads what the driver reads, on the real PostgreSQL of the test
// run.
#include "ComandoPostgres.h"
#include "DB.h"
#include "PgServer.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

namespace {

// Keeps the server helper and one open Qt connection, which the code under test and the plain
// driver share.
class ComandoPostgres : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Pg.Create());
        ASSERT_TRUE(Pg.Exec(QStringLiteral(
            "create table valores (via text, inteiro integer, grande bigint, dinheiro numeric(15,4), "
            "real double precision, texto varchar(40), letra char(1), ligado boolean, dia date, hora time, "
            "momento timestamp)")));
        Banco = Pg.Open(QStringLiteral("comando_postgres"));
        ASSERT_TRUE(Banco.isOpen());
    }
    // The server itself turns the row into one text, so nothing is lost in how the driver reads
    // values. NULL becomes '-', and texto stands in brackets: an empty one gives '[]', while NULL
    // makes the whole bracketed part NULL and so '-'. A missing row fails the test at once, so two
    // empty answers cannot pass as equal.
    QString Linha(const QString &via) {
        QSqlQuery q(Banco);
        if (!q.exec(
                QStringLiteral("select coalesce(inteiro::text, '-') || '|' || coalesce(grande::text, '-') || "
                               "'|' || coalesce(dinheiro::text, '-') || '|' || coalesce(real::text, '-') "
                               "|| '|' || coalesce('[' || texto || ']', '-') || '|' || coalesce(letra, "
                               "'-') || '|' || coalesce(ligado::text, '-') || '|' || coalesce(dia::text, "
                               "'-') || '|' || coalesce(hora::text, '-') || '|' || coalesce(momento::text, "
                               "'-') from valores where via = '") +
                via + u'\'') ||
            !q.next()) {
            ADD_FAILURE() << q.lastError().text().toStdString();
            return {};
        }
        return q.value(0).toString();
    }
    PgServer Pg;
    QSqlDatabase Banco;
};

// Eleven values, with via first to tell the rows apart. The text ends in a semicolon and a space,
// which the command has to accept.
const QString cInsere =
    QStringLiteral("INSERT INTO valores (via, inteiro, grande, dinheiro, real, texto, letra, "
                   "ligado, dia, hora, momento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?); ");

TEST_F(ComandoPostgres, StoresWhatTheDriverStoresForEachKindOfValue) {
    const QVariant nulo = QVariant(QMetaType::fromType<QString>());
    // Chosen where a conversion can go wrong: 9000000000 needs more than 32 bits, 0.1 + 0.2 needs
    // 17 digits, 0.00005 is a tie at four decimals, and 2.5 goes into whole-number columns. The
    // invalid QTime() stands for a null time.
    const struct {
        const char *Caso;
        QVector<QVariant> Valores; // inteiro .. momento
    } casos[] = {
        {"numbers",
         {42, qlonglong(9000000000), 25.129, 0.1 + 0.2, QStringLiteral("a"), QStringLiteral("S"), true,
          QDate(2025, 3, 5), QTime(10, 15, 30, 250), QStringLiteral("2025-03-15 08:00:00.000")}},
        {"ties and tiny amounts",
         {0, 0, 0.00005, 1e-05, QStringLiteral(""), QStringLiteral(""), false, QDate(2025, 12, 31),
          QTime(0, 0), QStringLiteral("1899-12-30 10:00:00.000")}},
        {"a fraction into whole numbers",
         {2.5, -2.5, 0.125, -0.125, QStringLiteral("it's \\ \"q\""), QStringLiteral("N"), false,
          QDate(2025, 1, 13), QTime(23, 59, 59, 999), QStringLiteral("2025-01-13 23:59:59.999")}},
        {"texts beyond latin",
         {-7, 0, 13.2, 1e20, QStringLiteral("ação €"), QStringLiteral("ç"), true, QDate(2000, 2, 29),
          QTime(12, 0), QStringLiteral("2000-02-29 12:00:00.000")}},
        {"nulls",
         {QVariant(QMetaType::fromType<int>()), QVariant(), QVariant(QMetaType::fromType<double>()), nulo,
          nulo, nulo, QVariant(QMetaType::fromType<bool>()), QVariant(QMetaType::fromType<QDate>()), QTime(),
          nulo}},
    };
    // Prepared once for all the cases, so the same place receives an int, then a double, then a
    // null, and the kept statement may not depend on the type seen first.
    TComandoPostgres direto(Banco, cInsere);
    QSqlQuery driver(Banco);
    ASSERT_TRUE(driver.prepare(cInsere)) << driver.lastError().text().toStdString();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Caso);
        QVector<QVariant> pelaBiblioteca{QStringLiteral("direto")}, peloDriver{QStringLiteral("driver")};
        pelaBiblioteca += c.Valores;
        peloDriver += c.Valores;
        // Asked anew in each turn, because the driver has used the connection since the last
        // direct run.
        ASSERT_TRUE(TComandoPostgres::Disponivel(Banco));
        EXPECT_EQ(direto.Executa(pelaBiblioteca), 1);
        for (int i = 0; i < peloDriver.size(); ++i)
            driver.bindValue(i, peloDriver.at(i));
        ASSERT_TRUE(driver.exec()) << driver.lastError().text().toStdString();
        EXPECT_EQ(Linha(QStringLiteral("direto")), Linha(QStringLiteral("driver")));
        // Linha reads the first row it finds for a via, so the rows of this case must be gone
        // before the next one.
        QSqlQuery(Banco).exec(QStringLiteral("delete from valores"));
    }
}

TEST_F(ComandoPostgres, AnswersTheRowsAffectedAndRaisesTheServersWords) {
    TComandoPostgres insere(Banco, cInsere);
    for (int i = 0; i < 3; ++i)
        insere.Executa({QStringLiteral("x"), i, 0, 1.5, 0.0, QStringLiteral(""), QStringLiteral(""), false,
                        QDate(2025, 1, 1), QTime(1, 0), QStringLiteral("2025-01-01 01:00:00")});
    TComandoPostgres atualiza(
        Banco, QStringLiteral("UPDATE valores SET texto = ? WHERE inteiro >= ? AND via = 'x'"));
    // The rows have inteiro 0, 1 and 2, all with via 'x'; two of them are at least 1.
    EXPECT_EQ(atualiza.Executa({QStringLiteral("y"), 1}), 2);
    try {
        insere.Executa({QStringLiteral("x"), QStringLiteral("não é número")});
        ADD_FAILURE() << "a value the column refuses went through";
    } catch (const EDatabaseError &e) {
        // The exception carries the server's own sentence and ends with its error code in
        // parentheses.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("invalid input syntax for type integer")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("(22P02)"))) << e.Message().toStdString();
    }
    // The missing table is found while the statement is prepared, so the constructor throws before
    // any value is given.
    EXPECT_THROW(TComandoPostgres(Banco, QStringLiteral("INSERT INTO sem_tabela VALUES (?)")),
                 EDatabaseError);
    // A question mark inside a quoted text is no value.
    TComandoPostgres marca(Banco, QStringLiteral("UPDATE valores SET texto = '?' || ? WHERE via = 'x'"));
    // One value is enough for two question marks. All three rows match, which also shows that the
    // refused insert added none; '?' joined to '!' gives the '?!' counted below.
    EXPECT_EQ(marca.Executa({QStringLiteral("!")}), 3);
    QSqlQuery q(Banco);
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from valores where texto = '?!'")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
}

// A prepared statement lives in its server session, so whoever keeps one across uses has to ask
// Vale first.
TEST_F(ComandoPostgres, AStatementOfAClosedConnectionIsNoLongerValid) {
    TComandoPostgres insere(Banco, cInsere);
    EXPECT_TRUE(insere.Vale());
    Banco.close();
    EXPECT_FALSE(insere.Vale());
    EXPECT_FALSE(TComandoPostgres::Disponivel(Banco));
}

// A read in pieces of 4: each piece's texts and numbers as the driver reads the same rows (NULL as '' and
// 0), the last piece short, then nothing, with statements run between the pieces in its transaction; a
// cursor dropped with a piece on its way leaves the connection to the driver, and a refused select or
// statement raises the server's words.
TEST_F(ComandoPostgres, ACursorReadAheadReadsWhatTheDriverReadsAndFreesTheConnectionWhenDropped) {
    // Ten rows with gaps that do not line up: dinheiro is NULL at 3, 6 and 9, texto is NULL at 4
    // and 8 and empty at 1, 5 and 9. Row 2 has letters beyond ASCII.
    ASSERT_TRUE(Pg.Exec(QStringLiteral(
        "insert into valores (via, inteiro, dinheiro, real, texto) select 'c', g, case when g % 3 = 0 then "
        "null else g * 1.125 + 0.0001 end, 1.0 / g, case g % 4 when 0 then null when 1 then '' when 2 then "
        "'ação € ' || g else repeat('x', g) end from generate_series(1, 10) g")));
    const QString leitura =
        QStringLiteral("select inteiro, dinheiro, real, texto from valores where via = 'c' order by inteiro");
    // Run before the cursor opens, so these are the values from before the updates made between
    // the pieces.
    QSqlQuery driver(Banco);
    ASSERT_TRUE(driver.exec(leitura)) << driver.lastError().text().toStdString();
    ASSERT_TRUE(Banco.transaction());
    {
        TCursorPostgres cursor(Banco, "leitura_c", leitura, 4);
        QList<int> pedacos;
        while (const auto pedaco = cursor.Proximo()) {
            pedacos << pedaco->Linhas();
            // The two spellings show that a column is found whatever the case of its name.
            const int texto = pedaco->Coluna("TEXTO"), dinheiro = pedaco->Coluna("dinheiro");
            EXPECT_EQ(pedaco->Coluna("sem_coluna"), -1);
            for (int l = 0; l < pedaco->Linhas(); ++l) {
                ASSERT_TRUE(driver.next());
                SCOPED_TRACE(driver.value(0).toInt());
                EXPECT_EQ(pedaco->Inteiro(l, pedaco->Coluna("inteiro")), driver.value(0).toInt());
                EXPECT_EQ(pedaco->Numero(l, dinheiro), driver.value(1).toDouble());
                EXPECT_EQ(pedaco->Nulo(l, dinheiro), driver.value(1).isNull());
                EXPECT_EQ(pedaco->Numero(l, pedaco->Coluna("real")), driver.value(2).toDouble());
                EXPECT_EQ(pedaco->Texto(l, texto),
                          driver.value(3).isNull() ? QString() : driver.value(3).toString());
                // The comparison above takes a null QString and an empty one as equal, so this
                // pins that a NULL reads as an empty text and not a null one; Nulo is what tells
                // them apart.
                EXPECT_FALSE(pedaco->Texto(l, texto).isNull());
                // Called in the middle of a piece: the rows of that piece still to be read must
                // stay as they are.
                cursor.Recebe();
            }
            // The size of pedacos is the number of pieces so far, so rows 1, 2 and 3 are changed
            // after the first, second and third piece.
            cursor.Executa("update valores set real = $1 where via = 'c' and inteiro = $2",
                           {"-1", QByteArray::number(pedacos.size())});
        }
        // Ten rows in pieces of 4 leave 2 for the last, and the driver must have run out at the
        // same row.
        EXPECT_EQ(pedacos, (QList<int>{4, 4, 2}));
        EXPECT_FALSE(driver.next());
        cursor.Conclui();
    }
    QSqlQuery atualizados(Banco);
    ASSERT_TRUE(atualizados.exec(QStringLiteral(
                    "select string_agg(inteiro::text, ',' order by inteiro) from valores where real = -1")) &&
                atualizados.next());
    // One id for each statement sent between pieces: none was lost or run on another row.
    EXPECT_EQ(atualizados.value(0).toString(), QStringLiteral("1,2,3"));
    {
        // Dropped after its first piece, the second on its way.
        TCursorPostgres cursor(Banco, "leitura_d", leitura, 4);
        ASSERT_NE(cursor.Proximo(), nullptr);
    }
    EXPECT_TRUE(TComandoPostgres::Disponivel(Banco)) << "nothing of the dropped cursor is left to read";
    QSqlQuery depois(Banco);
    // Runs in the same transaction, so the dropped cursor must not have left it in error either.
    EXPECT_TRUE(depois.exec(QStringLiteral("select count(*) from valores")) && depois.next())
        << depois.lastError().text().toStdString();
    // Ends the transaction and takes the -1 updates back with it.
    EXPECT_TRUE(Banco.rollback());
    ASSERT_TRUE(Banco.transaction());
    try {
        TCursorPostgres cursor(Banco, "leitura_e", QStringLiteral("select * from sem_tabela"), 4);
        ADD_FAILURE() << "a select of a missing table was declared";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("(42P01)"))) << e.Message().toStdString();
    }
    // After an error PostgreSQL refuses further statements until the transaction is rolled back,
    // so the next part starts a new one.
    EXPECT_TRUE(Banco.rollback());
    ASSERT_TRUE(Banco.transaction());
    try {
        TCursorPostgres cursor(Banco, "leitura_f", leitura, 4);
        cursor.Executa("insert into sem_tabela values ($1)", {"1"});
        // Reads on to the end, since the refusal may come up in Executa itself, in a later Proximo
        // or at the latest in Conclui; the test accepts any of them.
        while (cursor.Proximo()) {
        }
        cursor.Conclui();
        ADD_FAILURE() << "a refused statement went unnoticed";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("sem_tabela"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("(42P01)"))) << e.Message().toStdString();
    }
    // The cursor was destroyed as the exception left the block, and the connection must be free
    // again even after an error.
    EXPECT_TRUE(TComandoPostgres::Disponivel(Banco));
    EXPECT_TRUE(Banco.rollback());
}

} // namespace
