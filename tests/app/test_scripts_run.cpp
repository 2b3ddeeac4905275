// What scripts/run builds before the first start: the terminal alone, not the test suite and the benchmark
// (scripts/test and scripts/bench build those). A cmake of the case's own, first on the PATH, writes down
// what it is asked and leaves a program that ends at once; the program folder already has its till database.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A stand-in cmake: each call's arguments on a line of its own; a build leaves a terminal that ends at once.
const char *const cCmake = R"(#!/bin/sh
echo "$*" >> "$ZELIMO_CMAKE_REGISTRO"
if [ "$1" = "--build" ]; then
  printf '#!/bin/sh\nexit 0\n' > "$2/zelimo"
  chmod +x "$2/zelimo"
else
  while [ $# -gt 0 ]; do [ "$1" = "-B" ] && mkdir -p "$2" && : > "$2/build.ninja"; shift; done
fi
)";

struct TRodada {
    int Saida = -1;
    QString Saidas;
    QStringList Chamadas;
};

TRodada Roda(const QString &script, const QStringList &argumentos, const QTemporaryDir &pasta) {
    QDir().mkpath(pasta.filePath(QStringLiteral("bin")));
    QDir().mkpath(pasta.filePath(QStringLiteral("casa/Dados")));
    QFile banco(pasta.filePath(QStringLiteral("casa/Dados/DADOS.FDB")));
    if (banco.open(QIODevice::WriteOnly)) banco.close();
    QFile cmake(pasta.filePath(QStringLiteral("bin/cmake")));
    if (cmake.open(QIODevice::WriteOnly)) {
        cmake.write(cCmake);
        cmake.close();
        cmake.setPermissions(cmake.permissions() | QFileDevice::ExeOwner);
    }
    const QString registro = pasta.filePath(QStringLiteral("cmake.txt"));
    QFile::remove(registro);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("PATH"), pasta.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                                                ambiente.value(QStringLiteral("PATH")));
    ambiente.insert(QStringLiteral("ZELIMO_CMAKE_REGISTRO"), registro);
    ambiente.insert(QStringLiteral("ZELIMO_BUILD"), pasta.filePath(QStringLiteral("build")));
    ambiente.insert(QStringLiteral("ZELIMO_HOME"), pasta.filePath(QStringLiteral("casa")));
    ambiente.insert(QStringLiteral("ZELIMO_DEMO"), QStringLiteral("0"));
    ambiente.insert(QStringLiteral("ZELIMO_JOBS"), QStringLiteral("2"));
    ambiente.remove(QStringLiteral("ZELIMO_PROGRAMA"));
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(ZELIMO_SOURCE_DIR "/scripts/") + script, argumentos);
    TRodada r;
    if (!p.waitForFinished(120000)) return r;
    r.Saida = p.exitCode();
    r.Saidas = QString::fromUtf8(p.readAll());
    QFile lido(registro);
    if (lido.open(QIODevice::ReadOnly))
        r.Chamadas = QString::fromUtf8(lido.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return r;
}

QStringList Builds(const TRodada &r) {
    QStringList builds;
    for (const QString &c : r.Chamadas)
        if (c.startsWith(QStringLiteral("--build"))) builds << c;
    return builds;
}

} // namespace

TEST(ScriptsRun, TheFirstStartBuildsOnlyTheTerminal) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const TRodada r = Roda(QStringLiteral("run"), {}, pasta);
    ASSERT_EQ(r.Saida, 0) << r.Saidas.toStdString();
    const QStringList builds = Builds(r);
    ASSERT_EQ(builds.size(), 1) << r.Chamadas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(builds[0].endsWith(QStringLiteral(" --target zelimo"))) << builds[0].toStdString();
}

TEST(ScriptsRun, AWholeBuildStillBuildsEverything) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const TRodada r = Roda(QStringLiteral("build"), {}, pasta);
    ASSERT_EQ(r.Saida, 0) << r.Saidas.toStdString();
    const QStringList builds = Builds(r);
    ASSERT_EQ(builds.size(), 1) << r.Chamadas.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(builds[0].contains(QStringLiteral("--target"))) << builds[0].toStdString();
}
