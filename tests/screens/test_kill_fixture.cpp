/*
 * Starts this same test program as a child process on a copied database, waits for PRONTO on its
 * standard output, then kills it after a delay taken from a measured duration. CorreInteiro or
 * UsaModelo has to run first, since they set the model file that the copies are made from, and the
 * spread used by Mata is the time that CorreInteiro measures. In the child, the case opens its
 * copy with AbreModuloDoFilho and reports through AvisaPronto and AvisaFeito, whose two words are
 * the whole protocol between the processes.
 */
#include "test_kill_fixture.h"

#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <sys/types.h>

namespace {

const char *const cBancoFilho = "ZELIMO_TESTE_BANCO_FILHO";

// Standard output is block-buffered when it is a pipe. Without the flush the word would stay in
// the child until it exits, or be lost with SIGKILL, and the parent would time its wait wrongly.
void Avisa(const char *texto) {
    fputs(texto, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

} // namespace

// Users go before what they use: the screen, then the data module, then the connection. Each
// global pointer is cleared before the object behind it is destroyed or closed, so nothing can
// reach a dead one through it.
void KillTest::Solta() {
    Tela.reset();
    DmVarnel = nullptr;
    Dm.reset();
    gConexaoPrincipal = nullptr;
    Conexao.Close();
}

void KillTest::AbreModuloDoFilho() {
    const QString banco = BancoDoFilho();
    // Empty when the case was not started by IniciaFilho; it then stops here, before letting go of
    // its own database.
    ASSERT_FALSE(banco.isEmpty());
    Solta();
    Conexao.Database = banco;
    ASSERT_NO_THROW(Conexao.Open());
    gConexaoPrincipal = &Conexao;
    Dm = std::make_unique<TDmVarnel>();
    DmVarnel = Dm.get();
    Dm->PAFECF->gCaixa = QStringLiteral("001");
    Dm->PAFECF->gDecimais = 2;
}

// Answers false when the child does not start within 10 s, ends before its PRONTO, or has not
// written it after 60 s.
bool KillTest::IniciaFilho(QProcess &filho, const QString &banco, QByteArray *depois) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(cBancoFilho), banco);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The embedded engine's lock tables are shared memory: a child killed while it held one of their locks
    // would leave it held for the parent that reads the copy back, which would then wait for ever. Each
    // child keeps its lock tables in a folder of its own; it is alone on its copy while it runs.
    const QString travas = FPasta.filePath(QStringLiteral("firebird%1").arg(FFilhos++));
    QDir().mkpath(travas);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), travas);
    filho.setProcessEnvironment(env);
    filho.setProcessChannelMode(QProcess::SeparateChannels);
    // gtest skips DISABLED_ cases unless told otherwise, and the filter keeps the child to that
    // single case instead of the whole suite.
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                          QStringLiteral("--gtest_filter=") + CasoFilho()});
    if (!filho.waitForStarted(10000)) return false;
    QByteArray saida;
    QElapsedTimer t;
    t.start();
    while (!saida.contains("PRONTO") && t.elapsed() < 60000) {
        // A wait of one second without output is no failure by itself; only a child that is no
        // longer running ends the loop early.
        if (!filho.waitForReadyRead(1000) && filho.state() != QProcess::Running) return false;
        saida += filho.readAllStandardOutput();
    }
    const qsizetype pronto = saida.indexOf("PRONTO");
    if (pronto < 0) return false;
    // 6 is the length of PRONTO. A quick child may have its next word in the same read:
    // "PRONTO\nFEITO\n" leaves "\nFEITO\n", without which CorreInteiro would wait for a word
    // already consumed.
    if (depois) *depois = saida.mid(pronto + 6);
    return true;
}

void KillTest::CorreInteiro(int prazoMs) {
    FModelo = TillDatabasePath();
    // Closed before the copy, so this process holds no open connection to the file while it is
    // being copied.
    Solta();
    Inteiro = FPasta.filePath(QStringLiteral("inteiro.fdb"));
    ASSERT_TRUE(QFile::copy(FModelo, Inteiro));
    QProcess filho;
    QByteArray saida;
    ASSERT_TRUE(IniciaFilho(filho, Inteiro, &saida));
    QElapsedTimer duracao;
    duracao.start();
    // The kills are spread over the work itself, up to its "done", not over the child's exit after it.
    while (!saida.contains("FEITO") && duracao.elapsed() < prazoMs) {
        if (!filho.waitForReadyRead(1000) && filho.state() != QProcess::Running) break;
        saida += filho.readAllStandardOutput();
    }
    // The floor keeps a range to spread the kills over: work done in 3 ms counts as 20.
    Tempo = std::max<qint64>(duracao.elapsed(), 20);
    ASSERT_TRUE(filho.waitForFinished(prazoMs));
    ASSERT_EQ(filho.exitCode(), 0) << filho.readAllStandardOutput().toStdString()
                                   << filho.readAllStandardError().toStdString();
}

void KillTest::UsaModelo() {
    FModelo = TillDatabasePath();
    Solta();
}

QString KillTest::CopiaModelo() {
    const QString banco = FPasta.filePath(QStringLiteral("morte%1.fdb").arg(FMortes++));
    // ASSERT_ macros return void and cannot be used in a function with a result, so the failure is
    // only recorded and the path is still returned.
    if (!QFile::copy(FModelo, banco)) ADD_FAILURE() << "cannot copy the model to " << banco.toStdString();
    return banco;
}

void KillTest::Mata(int mortes, const std::function<void(const QString &banco)> &confere,
                    const std::function<void()> &antes) {
    for (int k = 0; k < mortes; ++k) {
        SCOPED_TRACE(k);
        // FMortes is not reset between calls, because QFile::copy refuses to overwrite and a
        // repeated name would fail.
        const QString banco = FPasta.filePath(QStringLiteral("morte%1.fdb").arg(FMortes++));
        ASSERT_TRUE(QFile::copy(FModelo, banco));
        if (antes) antes();
        QProcess morto;
        ASSERT_TRUE(IniciaFilho(morto, banco));
        // Each kill falls at random inside its own slice of Tempo. With Tempo 1000 and 4 kills, k
        // = 2 waits 500 ms plus 0 to 250, and the last one 750 plus 0 to 250, so none waits longer
        // than Tempo.
        const qint64 espera =
            Tempo * k / mortes + QRandomGenerator::global()->bounded(qint64(Tempo / mortes + 1));
        QThread::msleep(static_cast<unsigned long>(espera));
        ::kill(static_cast<pid_t>(morto.processId()), SIGKILL);
        // The killed process has to be gone before confere opens the file it was using.
        morto.waitForFinished(10000);
        confere(banco);
        QFile::remove(banco);
    }
}

void KillTest::MataAte(int mortes, const std::function<void(const QString &banco)> &confere,
                       const std::function<bool()> &bastou, double escala,
                       const std::function<void()> &antes) {
    // Mata reads Tempo, so the rounds stretch the member itself and it is put back at the end.
    // From 400 with an escala of 1.5 the rounds spread over 400, 600 and 900 ms.
    const qint64 tempo = Tempo;
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        ASSERT_NO_FATAL_FAILURE(Mata(mortes, confere, antes));
        // Running out of rounds records no failure here; the case has to check for itself what it
        // needed to see.
        if (bastou()) break;
        Tempo = std::max<qint64>(static_cast<qint64>(Tempo * escala), 20);
    }
    Tempo = tempo;
}

QString KillTest::BancoDoFilho() {
    return qEnvironmentVariable(cBancoFilho);
}

void KillTest::AvisaPronto() {
    Avisa("PRONTO");
}

void KillTest::AvisaFeito() {
    Avisa("FEITO");
}
