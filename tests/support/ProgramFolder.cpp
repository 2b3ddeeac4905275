/*
 * Builds a temporary folder tree for one test case and points the program's environment variables
 * into it. The constructor makes the folders first, then sets the variables through SetVariable,
 * which saves each old value for the destructor to put back. Write, Read and Exists take paths
 * relative to the home folder. The environment belongs to the whole process, so objects that
 * overlap must go in the reverse order of their making.
 */
#include "ProgramFolder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TestProgramFolder::TestProgramFolder() : FDir(QDir::temp().filePath(QStringLiteral("zelimo-case-XXXXXX"))) {
    if (!FDir.isValid()) {
        ADD_FAILURE() << "cannot create a temporary program folder: " << FDir.errorString().toStdString();
        // Leaves the environment as it was and the paths empty.
        return;
    }
    const QDir top(FDir.path());
    FHome = top.filePath(QStringLiteral("home"));
    FRoot = top.filePath(QStringLiteral("root"));
    FRuntime = top.filePath(QStringLiteral("runtime"));
    FConfig = top.filePath(QStringLiteral("config"));
    // Only the path is set: neither the key file nor its zelimo folder is created here.
    FKeyFile = QDir(FConfig).filePath(QStringLiteral("zelimo/instalacao.key"));
    for (const QString &folder : {FHome, FRoot, FRuntime, FConfig})
        top.mkpath(folder);
    // The runtime folder must belong to the user alone.
    QFile::setPermissions(FRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SetVariable("ZELIMO_HOME", FHome);
    SetVariable("ZELIMO_ROOT", FRoot);
    SetVariable("XDG_RUNTIME_DIR", FRuntime);
    SetVariable("XDG_CONFIG_HOME", FConfig);
    SetVariable("ZELIMO_KEYFILE", FKeyFile);
}

TestProgramFolder::~TestProgramFolder() {
    // Goes backwards so that a variable set twice ends with the value it had before the first
    // change.
    for (auto it = FSaved.crbegin(); it != FSaved.crend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

void TestProgramFolder::SetVariable(const char *name, const QString &value) {
    // An unset variable is saved as nullopt, apart from one set to an empty text, so the
    // destructor knows whether to remove it.
    FSaved.append(
        {QByteArray(name), qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    qputenv(name, value.toUtf8());
}

QString TestProgramFolder::Path(const QString &relative) const {
    return QDir(FHome).filePath(relative);
}

// Makes the missing folders on the way and replaces an existing file.
bool TestProgramFolder::Write(const QString &relative, const QByteArray &content) const {
    const QString path = Path(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// A missing file and an empty one both give an empty result; Exists tells them apart.
QByteArray TestProgramFolder::Read(const QString &relative) const {
    QFile file(Path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestProgramFolder::Exists(const QString &relative) const {
    // A folder counts as existing too.
    return QFileInfo::exists(Path(relative));
}
