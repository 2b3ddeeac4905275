// Test entry: one application object for the whole run, headless, with the terminal's guarded event dispatch.
#include "CupsServer.h"
#include "Forms.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The embedded engine takes its lock and temp folders at its first attachment and keeps them for the
    // process, while each case's program folder (and its runtime folder) goes with the case: the run gets
    // folders of its own that live until it ends.
    QTemporaryDir firebird(QDir::temp().filePath(QStringLiteral("zelimo-firebird-XXXXXX")));
    for (const auto &[variavel, pasta] :
         {std::pair{"FIREBIRD_LOCK", "lock"}, std::pair{"FIREBIRD_TMP", "tmp"}}) {
        if (!qEnvironmentVariableIsEmpty(variavel) || !firebird.isValid()) continue;
        const QString caminho = firebird.filePath(QLatin1String(pasta));
        QDir().mkpath(caminho);
        qputenv(variavel, QFile::encodeName(caminho));
    }
    // Before anything prints or reads a printer list: the user's and the machine's printers stay out.
    ResguardaImpressorasDaMaquina();
    ::testing::InitGoogleTest(&argc, argv);
    TGuardedApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
