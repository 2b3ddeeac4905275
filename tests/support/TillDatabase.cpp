#include "TillDatabase.h"

#include <algorithm>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>

namespace {

QString SourceDir() {
    return QStringLiteral(ZELIMO_SOURCE_DIR);
}

// The template is keyed by everything that shapes the file: the schema texts and the builder.
QString TemplateKey() {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QDir db(SourceDir() + QStringLiteral("/db"));
    QStringList files = db.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile f(db.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            hash.addData(name.toUtf8());
            hash.addData(f.readAll());
        }
    }
    QFile mkdb(SourceDir() + QStringLiteral("/scripts/mkdb"));
    if (mkdb.open(QIODevice::ReadOnly)) hash.addData(mkdb.readAll());
    return QString::fromLatin1(hash.result().toHex().left(16));
}

} // namespace

QString TillDatabase::TemplatePath() {
    static QString path;
    if (!path.isEmpty() && QFile::exists(path)) return path;
    const QString folder = QDir::tempPath() + QStringLiteral("/zelimo-tilldb-") + TemplateKey();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/DADOS.FDB");
    QLockFile lock(folder + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) throw EDatabaseError(QStringLiteral("Cannot lock the till database template"));
    if (!QFile::exists(file)) {
        QProcess mkdb;
        mkdb.setProcessChannelMode(QProcess::MergedChannels);
        mkdb.start(SourceDir() + QStringLiteral("/scripts/mkdb"), {file});
        if (!mkdb.waitForFinished(300000) || mkdb.exitCode() != 0)
            throw EDatabaseError(QStringLiteral("mkdb failed: ") + QString::fromLocal8Bit(mkdb.readAll()));
    }
    path = file;
    return path;
}

TillDatabase::TillDatabase() {
    FPath = FDir.filePath(QStringLiteral("DADOS.FDB"));
    const QString source = TemplatePath();
    if (!QFile::copy(source, FPath))
        throw EDatabaseError(QStringLiteral("Cannot copy the till database template"));
    QFile::setPermissions(FPath, QFile::ReadOwner | QFile::WriteOwner);
}

void TillDatabaseTest::SetUp() {
    TillConnection.DriverName = QStringLiteral("Firebird");
    TillConnection.Database = Till.Path();
    TillConnection.User_Name = QStringLiteral("SYSDBA");
    ASSERT_NO_THROW(TillConnection.Open());
}

void TillDatabaseTest::TearDown() {
    TillConnection.Close();
}

QVariant TillDatabaseTest::Scalar(const QString &sql) {
    TSQLQuery q;
    q.SQLConnection = &TillConnection;
    q.SetParamCheck(false);
    q.SQL().Add(sql);
    q.Open();
    if (q.IsEmpty() || q.FieldCount() == 0) return {};
    return q.Fields(0)->Value();
}
