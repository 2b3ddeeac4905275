// The integration server of a test case: a fresh database on the PostgreSQL that scripts/test starts (its
// address in ZELIMO_TEST_PG, "127.0.0.1:PORT", user postgres, trust), loaded with db/server-pg.sql when the
// file exists and dropped when the object goes. Without ZELIMO_TEST_PG the case fails with a clear message;
// it never skips.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TSQLConnection;

class PgServer {
public:
    PgServer() = default;
    ~PgServer();
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    // Creates the case's database and loads the server schema. Reports a test failure and returns False when
    // it cannot: use ASSERT_TRUE(pg.Create()).
    bool Create();

    QString Host() const { return FHost; }
    int Port() const { return FPort; }
    QString User() const { return QStringLiteral("postgres"); }
    QString Address() const; // "127.0.0.1:PORT"
    QString DatabaseName() const { return FDatabase; }

    // The terminal's connection to the case's database, set as the [SERVIDOR] settings give it (the
    // PostgreSql driver, this host and port; the superuser, or the case's login role); not opened.
    void ConfigureConnection(TSQLConnection &connection, bool asRole = false) const;
    // Writes [SERVIDOR] of the terminal's settings file (ConfigZel.ini) to reach the case's database as the
    // superuser, typed as a support technician types it (the PostgreSql driver, the password sealed).
    void WriteSettings(const QString &iniFile) const;
    // A QPSQL connection of this name to the case's database, opened (closed and removed with the server).
    QSqlDatabase Open(const QString &connectionName);
    // Runs one SQL text (one or more statements) on the case's database; reports a failure and returns False
    // on an error.
    bool Exec(const QString &sql);

    // A login role of the case that is not a superuser, with what a back office grants its tills: connect to
    // the case's database, read and write every table, draw from every sequence; the role's DateStyle on this
    // database as given ("ISO, MDY", "ISO, DMY"). Dropped with the server. Call after Create.
    bool CreateRole(const QString &dateStyle);
    // Hands a table to the role (a till that switches the table's triggers must own it).
    bool GiveTable(const QString &table);
    QString Role() const { return FRole; }

    // The server schema of the integration server: db/server-pg.sql of the source tree.
    static QString SchemaFile();

private:
    bool ReadAddress();
    bool Admin(const QString &sql);

    QString FHost;
    int FPort = 0;
    QString FDatabase;
    QString FRole;
    QStringList FConnections;
};
