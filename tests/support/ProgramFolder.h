// A fresh program folder for one test case: ZELIMO_HOME (the program folder), ZELIMO_ROOT (where the system's
// drive paths such as "C:\nfce\exec\log\" land), XDG_RUNTIME_DIR (single-instance lock), XDG_CONFIG_HOME and
// ZELIMO_KEYFILE (installation key) all point into one temporary folder, removed with it. The previous values
// of the variables come back when it goes.
#pragma once

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

class TestProgramFolder {
public:
    TestProgramFolder();
    ~TestProgramFolder();
    TestProgramFolder(const TestProgramFolder &) = delete;
    TestProgramFolder &operator=(const TestProgramFolder &) = delete;

    QString Home() const { return FHome; } // the program folder
    QString Root() const { return FRoot; } // root of drive paths
    QString RuntimeDir() const { return FRuntime; }
    QString ConfigHome() const { return FConfig; }
    QString KeyFile() const { return FKeyFile; } // not created

    // A path inside the program folder ("Dados/DADOS.FDB"); no file is made.
    QString Path(const QString &relative) const;
    // Writes a file inside the program folder, making its folders. False when it cannot.
    bool Write(const QString &relative, const QByteArray &content) const;
    // Reads a file of the program folder; an empty array when missing.
    QByteArray Read(const QString &relative) const;
    bool Exists(const QString &relative) const;

private:
    void SetVariable(const char *name, const QString &value);

    QTemporaryDir FDir;
    QString FHome, FRoot, FRuntime, FConfig, FKeyFile;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> FSaved;
};
