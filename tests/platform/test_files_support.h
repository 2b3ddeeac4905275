// A fresh program folder per case for the file tests: ZELIMO_HOME, ZELIMO_ROOT and the user folders point
// into a temporary folder, and the environment comes back as it was.
#pragma once

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <ostream>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <utility>

class TScopedEnv {
public:
    void Set(const char *name, const QString &value) {
        FSaved.append({name, {qEnvironmentVariableIsSet(name), qgetenv(name)}});
        qputenv(name, value.toUtf8());
    }
    void Unset(const char *name) {
        FSaved.append({name, {qEnvironmentVariableIsSet(name), qgetenv(name)}});
        qunsetenv(name);
    }
    ~TScopedEnv() {
        for (auto it = FSaved.crbegin(); it != FSaved.crend(); ++it) {
            if (it->second.first)
                qputenv(it->first, it->second.second);
            else
                qunsetenv(it->first);
        }
    }

private:
    QList<std::pair<const char *, std::pair<bool, QByteArray>>> FSaved;
};

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FHome = FDir.filePath(QStringLiteral("home")) + QLatin1Char('/');
        FRoot = FDir.filePath(QStringLiteral("root")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(FHome));
        ASSERT_TRUE(QDir().mkpath(FRoot));
        FEnv.Set("ZELIMO_HOME", FHome);
        FEnv.Set("ZELIMO_ROOT", FRoot);
        FEnv.Set("XDG_CONFIG_HOME", FDir.filePath(QStringLiteral("config")));
        FEnv.Set("XDG_RUNTIME_DIR", FDir.filePath(QStringLiteral("runtime")));
        FEnv.Unset("ZELIMO_KEYFILE");
        QDir().mkpath(FDir.filePath(QStringLiteral("runtime")));
    }

    QByteArray Bytes(const QString &path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const QString &path, const QByteArray &bytes) const {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir FDir;
    QString FHome; // with trailing "/"
    QString FRoot; // with trailing "/"
    TScopedEnv FEnv;
};
