// A fresh program folder per case for the file tests: ZELIMO_HOME, ZELIMO_ROOT and the user folders point
// into a temporary folder, and the environment comes back as it was.
#pragma once

#include "QtPrinters.h"

#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <sys/stat.h>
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

// Sets a file's modification time to the given seconds since the epoch, as a file left alone that long.
inline void Envelhece(const QString &path, time_t segundos) {
    const timespec times[2] = {{segundos, 0}, {segundos, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// What the process has read from or written to files so far ("rchar" or "wchar"), as the kernel counts it.
inline qint64 BytesDoProcesso(const QByteArray &contador) {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &linha : io.readAll().split('\n'))
        if (linha.startsWith(contador + ':')) return linha.mid(contador.size() + 1).trimmed().toLongLong();
    return -1;
}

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
