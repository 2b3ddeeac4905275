// The built terminal under the system's file-size limit: its till database at the limit and with no free page
// left, the start's writes (the pool top-up with the test PostgreSQL as its integration server, the main
// window's steps) soon need a page the file cannot take. The terminal is not killed by the system (exit 153):
// a box tells the cashier why in our words, and the terminal ends in order when asked.
#include "FalhaDisco.h"
#include "IniFiles.h"
#include "PgServer.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uConstantes.h"
#include "uDmConexao.h"
#include "ZelimoTest.h"

#include <csignal>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace {

const QString cTamanhoMaximo = QString::fromUtf8(
    "O arquivo do banco de dados do caixa chegou ao maior tamanho que o sistema permite: a gravação não foi "
    "feita. Chame o suporte para verificar o limite de tamanho de arquivo do sistema.");

class StartupLimite : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Folder.Path(QStringLiteral("Dados"))));
        ASSERT_TRUE(CopiaModeloCaixa(TillDatabasePath()));
        ASSERT_TRUE(Pg.Create());
        TDmConexao::CriaArquivoINIConexao();
        Pg.WriteSettings(Folder.Path(QStringLiteral("ConfigZel.ini")));
    }
    // Takes every free page of the file under a limit at its size, as a till that has run for years would
    // have: the next page the terminal needs grows the file.
    void EnchePaginasLivres() {
        void (*antes)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite{};
        getrlimit(RLIMIT_FSIZE, &limite);
        const rlimit original = limite;
        limite.rlim_cur = rlim_t(QFileInfo(TillDatabasePath()).size());
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
        {
            TSQLConnection c;
            AbreBancoCaixa(c, TillDatabasePath());
            c.ExecuteDirect(QStringLiteral("create table enche (id integer, texto varchar(3000))"));
            bool cheio = false;
            for (int i = 1; i <= 20000 && !cheio; ++i) {
                try {
                    c.ExecuteDirect(QStringLiteral("insert into enche values (%1, (select list(u, '') from "
                                                   "(select uuid_to_char(gen_uuid()) u from rdb$types rows "
                                                   "80)))")
                                        .arg(i));
                } catch (const EFalhaDisco &) {
                    cheio = true;
                }
            }
            EXPECT_TRUE(cheio);
        }
        setrlimit(RLIMIT_FSIZE, &original);
        std::signal(SIGXFSZ, antes);
    }

    // The terminal started on the case's folder under a file-size limit (0: none), run until `pronto` holds
    // for what it wrote (or it ends by itself), then asked to end by SIGTERM. Answers what it wrote and how
    // it ended.
    struct TExecucao {
        QByteArray Saida;
        bool Mostrou = false;
        bool Terminou = false;
        QProcess::ExitStatus Status = QProcess::CrashExit;
        int Codigo = -1;
    };
    TExecucao ExecutaAte(qint64 limiteArquivo, const std::function<bool(const QByteArray &)> &pronto) {
        TExecucao r;
        QProcess terminal;
        terminal.setProcessChannelMode(QProcess::MergedChannels);
        terminal.setProcessEnvironment(AmbienteTerminal());
        if (limiteArquivo > 0)
            terminal.setChildProcessModifier([limiteArquivo] {
                rlimit limite{};
                getrlimit(RLIMIT_FSIZE, &limite);
                limite.rlim_cur = rlim_t(limiteArquivo);
                setrlimit(RLIMIT_FSIZE, &limite);
            });
        terminal.start(QStringLiteral(ZELIMO_EXE), {});
        if (!terminal.waitForStarted(10000)) return r;
        QElapsedTimer relogio;
        relogio.start();
        while (!(r.Mostrou = pronto(r.Saida)) && terminal.state() == QProcess::Running &&
               relogio.elapsed() < 180000) {
            terminal.waitForReadyRead(50);
            r.Saida += terminal.readAll();
        }
        r.Saida += terminal.readAll();
        r.Mostrou = r.Mostrou || pronto(r.Saida);
        r.Saida += "--- SIGTERM\n";
        if (terminal.state() == QProcess::Running) ::kill(static_cast<pid_t>(terminal.processId()), SIGTERM);
        // The terminal's own bound (15 s) runs from the request's serving, after the statement under way.
        r.Terminou = terminal.state() != QProcess::Running || terminal.waitForFinished(60000);
        if (!r.Terminou) {
            terminal.kill();
            terminal.waitForFinished(5000);
        }
        r.Saida += terminal.readAll();
        r.Status = terminal.exitStatus();
        r.Codigo = terminal.exitCode();
        return r;
    }
    // The same until a box holds the text `caixa`.
    TExecucao ExecutaAteCaixa(qint64 limiteArquivo, const QString &caixa) {
        return ExecutaAte(limiteArquivo, [caixa](const QByteArray &saida) {
            for (const QString &linha : Caixas(saida))
                if (linha.contains(caixa)) return true;
            return false;
        });
    }
    // A new till's database at `arquivo` (at version 4, still to be upgraded), with the pool's table the
    // start makes before the upgrade; answers its objects.
    QStringList BaseDoCaixa(const QString &arquivo) {
        QFile::remove(arquivo);
        if (!CopiaBaseCaixa(arquivo)) return {};
        TSQLConnection c;
        AbreBancoCaixa(c, arquivo);
        c.ExecuteDirect(
            QStringLiteral("Create table sequencia (codigo integer not null, codigo_zelimo integer, "
                           "sequencia integer not null, sequencia_temp integer not null, data "
                           "timestamp, primary key (codigo) );"));
        return ObjetosCaixa(c);
    }
    // The schema's objects and version of the till database file, as the engine reads it afresh.
    QStringList Objetos(const QString &arquivo) {
        TSQLConnection c;
        AbreBancoCaixa(c, arquivo);
        return ObjetosCaixa(c);
    }
    // The boxes the terminal showed, one a line.
    static QStringList Caixas(const QByteArray &saida) {
        QStringList caixas;
        for (const QByteArray &linha : saida.split('\n'))
            if (linha.contains("zelimo.caixas: caixa ")) caixas << QString::fromUtf8(linha);
        return caixas;
    }

    PgServer Pg;
};

const QString cLimiteAtualizacao = QStringLiteral("não deixa o banco de dados do caixa");
const QString cSemEspacoAtualizacao =
    QStringLiteral("Não há espaço em disco para atualizar o banco de dados do caixa");

} // namespace

TEST_F(StartupLimite, ATillDatabaseAtTheFileSizeLimitIsToldAndTheTerminalGoesOn) {
    EnchePaginasLivres();
    if (HasFatalFailure()) return;
    const qint64 tamanho = QFileInfo(TillDatabasePath()).size();

    QProcess terminal;
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    terminal.setProcessEnvironment(AmbienteTerminal());
    // The limit of the terminal's process alone, at its database's size.
    terminal.setChildProcessModifier([tamanho] {
        rlimit limite{};
        getrlimit(RLIMIT_FSIZE, &limite);
        limite.rlim_cur = rlim_t(tamanho);
        setrlimit(RLIMIT_FSIZE, &limite);
    });
    terminal.start(QStringLiteral(ZELIMO_EXE), {});
    ASSERT_TRUE(terminal.waitForStarted(10000));
    QByteArray saida;
    QElapsedTimer relogio;
    relogio.start();
    while (!saida.contains(cTamanhoMaximo.toUtf8()) && terminal.state() == QProcess::Running &&
           relogio.elapsed() < 120000) {
        terminal.waitForReadyRead(500);
        saida += terminal.readAll();
    }
    saida += terminal.readAll();
    ASSERT_EQ(terminal.state(), QProcess::Running)
        << "exit " << terminal.exitCode() << ": " << saida.toStdString();
    // In a box of the start (the first write that needs a page the file cannot take), in our words.
    EXPECT_TRUE(saida.contains(cTamanhoMaximo.toUtf8())) << saida.toStdString();
    EXPECT_FALSE(saida.contains("File too large")) << saida.toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(terminal.processId()), SIGTERM), 0);
    const bool terminou = terminal.waitForFinished(20000);
    if (!terminou) {
        terminal.kill();
        terminal.waitForFinished(5000);
    }
    ASSERT_TRUE(terminou) << (saida + terminal.readAll()).toStdString();
    EXPECT_EQ(terminal.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(terminal.exitCode(), 0) << (saida + terminal.readAll()).toStdString();
    // The file did not grow past the limit, and it is whole for the next start.
    EXPECT_EQ(QFileInfo(TillDatabasePath()).size(), tamanho);
    TSQLConnection c;
    ASSERT_NO_THROW(AbreBancoCaixa(c, TillDatabasePath()));
    EXPECT_GT(Escalar(c, QStringLiteral("select count(*) from versao")).toInt(), 0);
}

// A till database still to be upgraded (a new till's, at version 4) under a file-size limit at its size: the
// upgrade cannot grow the file, so it is refused before its first statement and the operator is told why;
// the file is left as it was (it opens, at its old version, with every object it had), and no copy is left.
TEST_F(StartupLimite, AnUpgradeTheFileSizeLimitCannotTakeIsRefusedBeforeItsFirstStatement) {
    const QStringList antes = BaseDoCaixa(TillDatabasePath());
    ASSERT_TRUE(antes.contains(QStringLiteral("versao=4"))) << antes.join(QLatin1Char(' ')).toStdString();
    const qint64 tamanho = QFileInfo(TillDatabasePath()).size();

    const TExecucao r = ExecutaAteCaixa(tamanho, cLimiteAtualizacao);
    EXPECT_TRUE(r.Mostrou) << r.Saida.toStdString();
    ASSERT_TRUE(r.Terminou) << r.Saida.toStdString();
    EXPECT_EQ(r.Status, QProcess::NormalExit) << r.Saida.toStdString();
    EXPECT_EQ(r.Codigo, 0) << r.Saida.toStdString();
    // One box, the upgrade's, in our words; none during the end.
    EXPECT_EQ(Caixas(r.Saida).size(), 1) << r.Saida.toStdString();
    EXPECT_FALSE(r.Saida.contains("File too large")) << r.Saida.toStdString();
    EXPECT_EQ(QFileInfo(TillDatabasePath()).size(), tamanho);
    EXPECT_EQ(Objetos(TillDatabasePath()), antes);
    EXPECT_EQ(QDir(Folder.Path(QStringLiteral("Dados"))).entryList(QDir::Files),
              QStringList{QStringLiteral("DADOS.FDB")});
}

// A file-size limit smaller than the engine's lock table: told before any database is opened (the engine
// would end the process on a bus error), and the terminal ends.
TEST_F(StartupLimite, AFileSizeLimitTooSmallForTheEngineIsToldBeforeTheEngineIsTouched) {
    const TExecucao r =
        ExecutaAteCaixa(512 * 1024, QStringLiteral("limite de tamanho de arquivo do sistema"));
    EXPECT_TRUE(r.Mostrou) << r.Saida.toStdString();
    ASSERT_TRUE(r.Terminou) << r.Saida.toStdString();
    EXPECT_EQ(r.Status, QProcess::NormalExit) << r.Saida.toStdString();
    EXPECT_NE(r.Codigo, 128 + SIGBUS) << r.Saida.toStdString();
    EXPECT_EQ(Caixas(r.Saida).size(), 1) << r.Saida.toStdString();
    EXPECT_TRUE(r.Saida.contains(QStringLiteral("512 KB").toUtf8())) << r.Saida.toStdString();
    // The database was never opened: it is as the case made it.
    EXPECT_EQ(Objetos(TillDatabasePath()).filter(QStringLiteral("versao=")),
              QStringList{QStringLiteral("versao=%1").arg(UltimoBlocoAtualizacao())});
}

// A till database still to be upgraded on a small disk that is full: the upgrade has no room for its copy
// nor for the file to grow, so it is refused before its first statement, the operator told what to free,
// and the file left as it was. Needs a tmpfs of the case's own (skipped where the machine allows none).
TEST_F(StartupLimite, AnUpgradeOnAFullDiskIsRefusedAndTheDatabaseLeftAsItWas) {
    QTemporaryDir disco;
    ASSERT_TRUE(disco.isValid());
    QProcess monta;
    monta.setProcessChannelMode(QProcess::MergedChannels);
    monta.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=8m"), QStringLiteral("tmpfs"), disco.path()});
    if (!monta.waitForFinished(10000) || monta.exitStatus() != QProcess::NormalExit || monta.exitCode() != 0)
        GTEST_SKIP() << "no tmpfs can be mounted on this machine: " << monta.readAll().toStdString();
    struct TDesmonta {
        QString Pasta;
        ~TDesmonta() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), Pasta}); }
    } desmonta{disco.path()};

    const QString arquivo = disco.filePath(QStringLiteral("DADOS.FDB"));
    const QStringList antes = BaseDoCaixa(arquivo);
    ASSERT_TRUE(antes.contains(QStringLiteral("versao=4"))) << antes.join(QLatin1Char(' ')).toStdString();
    // The rest of the disk taken, as a till's disk full of other files.
    {
        QFile enche(disco.filePath(QStringLiteral("enche")));
        ASSERT_TRUE(enche.open(QIODevice::WriteOnly));
        const QByteArray bloco(64 * 1024, 'x');
        while (enche.write(bloco) == bloco.size() && enche.flush()) {
        }
    }
    const qint64 tamanho = QFileInfo(arquivo).size();
    TIniFile ini(Folder.Path(QStringLiteral("ConfigZel.ini")));
    for (const QString &secao : {QStringLiteral("DADOS"), QStringLiteral("RETAGUARDA")})
        ini.WriteString(secao, QStringLiteral("PATH"), arquivo);

    const TExecucao r = ExecutaAteCaixa(0, cSemEspacoAtualizacao);
    EXPECT_TRUE(r.Mostrou) << r.Saida.toStdString();
    ASSERT_TRUE(r.Terminou) << r.Saida.toStdString();
    EXPECT_EQ(r.Status, QProcess::NormalExit) << r.Saida.toStdString();
    EXPECT_EQ(r.Codigo, 0) << r.Saida.toStdString();
    EXPECT_EQ(Caixas(r.Saida).size(), 1) << r.Saida.toStdString();
    EXPECT_EQ(QFileInfo(arquivo).size(), tamanho);
    EXPECT_EQ(Objetos(arquivo), antes);
    EXPECT_EQ(QDir(disco.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("DADOS.FDB"), QStringLiteral("enche")}));
}

// SIGTERM while the upgrade runs (its copy beside the database): the upgrade runs on to its end without its
// pauses, whole, and the terminal ends in order without a box; the copy is gone.
TEST_F(StartupLimite, SigtermDuringTheUpgradeEndsItWholeWithoutABox) {
    const QStringList antes = BaseDoCaixa(TillDatabasePath());
    ASSERT_TRUE(antes.contains(QStringLiteral("versao=4"))) << antes.join(QLatin1Char(' ')).toStdString();
    const QString copia = Folder.Path(QStringLiteral("Dados/DADOS_ANTES_ATUALIZACAO.FDB"));

    const TExecucao r = ExecutaAte(0, [&copia](const QByteArray &) { return QFile::exists(copia); });
    EXPECT_TRUE(r.Mostrou) << r.Saida.toStdString();
    ASSERT_TRUE(r.Terminou) << r.Saida.toStdString();
    EXPECT_EQ(r.Status, QProcess::NormalExit) << r.Saida.toStdString();
    EXPECT_EQ(r.Codigo, 0) << r.Saida.toStdString();
    EXPECT_TRUE(Caixas(r.Saida).isEmpty()) << r.Saida.toStdString();
    EXPECT_FALSE(QFile::exists(copia));
    // Every object of the schema, as the upgrade makes it on a database of its own.
    const QString modelo = Folder.Path(QStringLiteral("MODELO.FDB"));
    ASSERT_TRUE(CopiaModeloCaixa(modelo));
    EXPECT_EQ(Objetos(TillDatabasePath()), Objetos(modelo));
}
