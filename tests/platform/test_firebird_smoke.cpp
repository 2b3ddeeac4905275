#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The embedded engine opens a file built by scripts/mkdb, and CHAR values come back padded by the UTF-8 attachment.
TEST(FirebirdEmbedded, OpensDatabaseBuiltFromSchema) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("T.FDB"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(ZELIMO_SOURCE_DIR "/scripts/mkdb"), {file}), 0);
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("smoke"));
        db.setDatabaseName(file);
        db.setUserName(QStringLiteral("SYSDBA"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT ID FROM VERSAO")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 4);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("smoke"));
}
