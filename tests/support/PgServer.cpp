/*
 * Gives a test case its own PostgreSQL database and takes it away at the end. Create reads the
 * server's address from the environment, makes the database while connected to the database
 * postgres, then loads the schema; CreateRole and GiveTable build on the names it leaves in the
 * fields, so they come later. Admin and Exec both pass through RunOn, which opens a connection for
 * one text and removes it again, so no session state carries over between calls. Connections made
 * by Open last until the destructor.
 */
#include "PgServer.h"

#include "IniFiles.h"
#include "ProtectedStorage.h"
#include "SqlExpr.h"

#include <atomic>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Atomic, so that names made at the same moment in two threads still differ.
std::atomic<int> Counter{0};

// The process id keeps parallel test programs apart, the counter the calls within one, and the
// random part a leftover of an earlier process with the same id. Prefix zelimo in process 4120,
// first call, random 0xab12: zelimo_4120_1_00ab12.
QString UniqueName(const QString &prefix) {
    return prefix + QStringLiteral("_%1_%2_%3")
                        .arg(QCoreApplication::applicationPid())
                        .arg(++Counter)
                        .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// Qt keeps the connection registered under this name even when opening fails, so the caller checks
// isOpen and has to remove the name in both cases.
QSqlDatabase Connect(const QString &name, const QString &host, int port, const QString &database) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(host);
    db.setPort(port);
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(database);
    db.open();
    return db;
}

// Runs a text on a fresh connection to the given database, closed afterwards.
bool RunOn(const QString &host, int port, const QString &database, const QString &sql, QString &error) {
    const QString name = UniqueName(QStringLiteral("pgadmin"));
    bool ok = false;
    {
        // The handle and the query live in this inner block because Qt requires them gone before
        // removeDatabase; otherwise it warns that the connection is still in use.
        QSqlDatabase db = Connect(name, host, port, database);
        if (!db.isOpen()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            ok = query.exec(sql);
            if (!ok) error = query.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The name goes in unescaped, so it must hold no double quote; those passed here are made of
// letters, digits and underscores.
QString QuotedIdentifier(const QString &name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

QString PgServer::SchemaFile() {
    return QDir(QStringLiteral(ZELIMO_SOURCE_DIR)).filePath(QStringLiteral("db/server-pg.sql"));
}

QString PgServer::Address() const {
    return FHost + QLatin1Char(':') + QString::number(FPort);
}

// Leaves FHost untouched unless the whole address is accepted.
bool PgServer::ReadAddress() {
    const QString address = qEnvironmentVariable("ZELIMO_TEST_PG");
    if (address.isEmpty()) {
        ADD_FAILURE() << "ZELIMO_TEST_PG is not set: this test needs the PostgreSQL that scripts/test starts "
                         "(run the tests with scripts/test)";
        return false;
    }
    // The last colon splits the text, so a host may hold colons itself: "::1:5433" gives host
    // "::1" and port 5433. With no colon, or nothing before it, toInt is not called and portOk
    // stays False, which the next test refuses.
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    FPort = colon > 0 ? address.mid(colon + 1).toInt(&portOk) : 0;
    if (!portOk || FPort <= 0) {
        ADD_FAILURE() << "ZELIMO_TEST_PG must read \"host:port\", it reads \"" << address.toStdString()
                      << "\"";
        return false;
    }
    FHost = address.left(colon);
    return true;
}

// Connects to the database postgres because the case's own may not exist yet, or is about to be
// dropped. CREATE DATABASE and DROP DATABASE cannot run inside a transaction block, so each is
// sent as a text of its own.
bool PgServer::Admin(const QString &sql) {
    QString error;
    if (RunOn(FHost, FPort, QStringLiteral("postgres"), sql, error)) return true;
    ADD_FAILURE() << "PostgreSQL at " << Address().toStdString() << ": " << sql.toStdString() << ": "
                  << error.toStdString();
    return false;
}

bool PgServer::Create() {
    if (!FDatabase.isEmpty()) {
        ADD_FAILURE() << "the case's PostgreSQL database was already created";
        return false;
    }
    if (!ReadAddress()) return false;
    const QString name = UniqueName(QStringLiteral("zelimo"));
    // template0 accepts an encoding other than that of template1 and carries none of the local
    // additions template1 may have.
    if (!Admin(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                   .arg(QuotedIdentifier(name))))
        return false;
    // Set only once the database exists, and before the schema runs: Exec needs the name, and a
    // schema that fails to load still leaves a database for the destructor to drop.
    FDatabase = name;
    QFile schema(SchemaFile());
    // A missing schema file counts as success with an empty database; one that exists but cannot
    // be read is a failure.
    if (!schema.exists()) return true;
    if (!schema.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << SchemaFile().toStdString();
        return false;
    }
    return Exec(QString::fromUtf8(schema.readAll()));
}

QSqlDatabase PgServer::Open(const QString &connectionName) {
    if (FDatabase.isEmpty()) ADD_FAILURE() << "PgServer::Open before Create";
    QSqlDatabase db = Connect(connectionName, FHost, FPort, FDatabase);
    if (!db.isOpen())
        ADD_FAILURE() << "cannot connect to " << FDatabase.toStdString() << ": "
                      << db.lastError().text().toStdString();
    // Recorded even when the connection failed, since the name is registered with Qt all the same.
    // The caller's copies of the handle must be gone before the server is destroyed.
    FConnections.append(connectionName);
    return db;
}

bool PgServer::Exec(const QString &sql) {
    QString error;
    if (RunOn(FHost, FPort, FDatabase, sql, error)) return true;
    ADD_FAILURE() << "PostgreSQL database " << FDatabase.toStdString() << ": " << error.toStdString();
    return false;
}

bool PgServer::CreateRole(const QString &dateStyle) {
    if (FDatabase.isEmpty()) {
        ADD_FAILURE() << "PgServer::CreateRole before Create";
        return false;
    }
    // Roles belong to the whole PostgreSQL server, not to one database, so the name is built from
    // the unique database name: zelimo_4120_1_00ab12_pdv.
    const QString role = FDatabase + QStringLiteral("_pdv");
    const QString r = QuotedIdentifier(role), db = QuotedIdentifier(FDatabase);
    QString style = dateStyle;
    // The style ends up inside a quoted SQL literal, where a single quote is written twice.
    style.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!Admin(QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE").arg(r)))
        return false;
    // Kept before the grants, so that the destructor drops the role even if one of them fails.
    FRole = role;
    // Stops at the first failure. The schema grants go through Exec because they act on the
    // database they are run in, and they cover only the tables and sequences that exist now: what
    // a test creates later needs its own grant. DateStyle takes effect in sessions the role opens
    // afterwards.
    return Admin(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(db, r)) &&
           Admin(QStringLiteral("ALTER ROLE %1 IN DATABASE %2 SET DateStyle = '%3'").arg(r, db, style)) &&
           Exec(QStringLiteral("GRANT USAGE ON SCHEMA public TO %1; "
                               "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1; "
                               "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1")
                    .arg(r));
}

bool PgServer::GiveTable(const QString &table) {
    if (FRole.isEmpty()) {
        ADD_FAILURE() << "PgServer::GiveTable before CreateRole";
        return false;
    }
    // The table name is not quoted, so PostgreSQL folds it to lower case and it may carry a schema
    // prefix.
    return Exec(QStringLiteral("ALTER TABLE %1 OWNER TO %2").arg(table, QuotedIdentifier(FRole)));
}

PgServer::~PgServer() {
    // Closed before the name is removed; False keeps the lookup from opening a closed connection
    // again.
    for (const QString &name : std::as_const(FConnections)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    // The database goes before the role, because PostgreSQL refuses to drop a role that still owns
    // tables or holds grants. FORCE ends the sessions still open on it, which would otherwise
    // block the drop.
    if (!FDatabase.isEmpty())
        Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QuotedIdentifier(FDatabase)));
    if (!FRole.isEmpty()) Admin(QStringLiteral("DROP ROLE IF EXISTS %1").arg(QuotedIdentifier(FRole)));
}

void PgServer::ConfigureConnection(TSQLConnection &connection, bool asRole) const {
    connection.DriverName = QStringLiteral("PostgreSql");
    connection.HostName = FHost;
    connection.Port = FPort;
    connection.Database = FDatabase;
    connection.User_Name = asRole ? FRole : User();
}

void PgServer::WriteSettings(const QString &iniFile) const {
    TIniFile ini(iniFile);
    // HOSTNAME carries host and port in one text here, while ConfigureConnection sets them apart.
    const std::pair<const char *, QString> servidor[] = {{"DRIVERNAME", QStringLiteral("PostgreSql")},
                                                         {"HOSTNAME", Address()},
                                                         {"DATABASE", DatabaseName()},
                                                         {"USER_NAME", User()},
                                                         {"PASSWORD", Protege(QString())}};
    for (const auto &[chave, valor] : servidor)
        ini.WriteString(QStringLiteral("SERVIDOR"), QString::fromLatin1(chave), valor);
}
