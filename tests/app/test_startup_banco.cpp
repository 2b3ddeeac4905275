// The built terminal over a till database it cannot trust or cannot have: a file a failing disk damaged, cut
// short, emptied or replaced by a folder, a file another program holds open, a server whose name no one
// knows. Each is told for what it is, in our words only; a damaged file never opens the first-run form; the
// error log keeps the engine's own text. And a program the terminal starts holds nothing of it: the next
// start opens its database while that program still runs.
#include "IniFiles.h"
#include "Paths.h"
#include "PgServer.h"
#include "Programas.h"
#include "SqlExpr.h"
#include "TillDatabase.h"
#include "uDmConexao.h"
#include "ZelimoTest.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString cPergunta = QStringLiteral(
    "Houve uma falha ao conectar ao Banco de Dados (Sessão Dados). Deseja configurar a conexão?");
const QString cSemServidor =
    QStringLiteral("Houve uma falha ao tentar conectar a base de dados. Favor informar a suporte: ") +
    cServidorNaoConfigurado;

QString Danificado(const QString &arquivo) {
    return QStringLiteral(
               "O arquivo do banco de dados do caixa%1 está danificado: o sistema não consegue ler "
               "parte dele, e nada foi gravado. Restaure a última cópia de segurança do banco de "
               "dados e chame o suporte.")
        .arg(arquivo.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(arquivo));
}

// What the engine and the client say in English: none of it may reach a box.
constexpr const char *cIngles[] = {
    "I/O error", "File size",       "directory",          "valid database", "page",      "encrypted",
    "corrupt",   "engine instance", "Unable to complete", "host machine",   "operation", "error",
};

// The terminal's boxes and forms as its box log gives them, one line each.
QStringList Caixas(const QByteArray &saida) {
    QStringList caixas;
    for (const QString &linha : QString::fromUtf8(saida).split(QLatin1Char('\n')))
        for (const char *tipo : {"caixa \"", "pergunta \"", "janela \""})
            if (const qsizetype i = linha.indexOf(QLatin1String(tipo)); i >= 0) caixas << linha.mid(i);
    return caixas;
}

class StartupBanco : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Folder.Path(QStringLiteral("Dados"))));
        TDmConexao::CriaArquivoINIConexao();
    }
    void GravaDados(const QString &chave, const QString &valor) {
        TIniFile(Folder.Path(QStringLiteral("ConfigZel.ini")))
            .WriteString(QStringLiteral("DADOS"), chave, valor);
    }
    // The integration server of the case, so that no box of its own stands before the start's later steps.
    void ConfiguraServidor() {
        ASSERT_TRUE(Pg.Create());
        Pg.WriteSettings(Folder.Path(QStringLiteral("ConfigZel.ini")));
    }
    // A till in use: the upgraded database with its company.
    void BancoComEmpresa() {
        ASSERT_TRUE(CopiaModeloCaixa(TillDatabasePath()));
        // The start tops up the invoice-number pool one commit a number: without forced writes it takes a
        // second, not a quarter of a minute.
        ASSERT_EQ(QProcess::execute(QStringLiteral("gfix"),
                                    {QStringLiteral("-write"), QStringLiteral("async"),
                                     QStringLiteral("-user"), QStringLiteral("SYSDBA"), TillDatabasePath()}),
                  0);
        TSQLConnection c;
        AbreBancoCaixa(c, TillDatabasePath());
        c.ExecuteDirect(
            QStringLiteral("insert into empresa (id, razao_social, crt, cod_assin, uf) values (1, "
                           "'LOJA DEMO LTDA', 1, 0, 'SP')"));
    }
    // Starts the terminal (behind `antes`, a command the terminal runs under, when given), waits until one
    // of its boxes holds `espera`, then ends it as the system does (SIGTERM) and waits for its end. Answers
    // the boxes and forms it showed.
    QStringList Executa(const QString &espera, const QStringList &antes = {}) {
        QProcess terminal;
        terminal.setProcessChannelMode(QProcess::MergedChannels);
        terminal.setProcessEnvironment(AmbienteTerminal());
        QStringList argumentos = antes;
        argumentos << QStringLiteral(ZELIMO_EXE);
        terminal.start(argumentos.takeFirst(), argumentos);
        EXPECT_TRUE(terminal.waitForStarted(10000));
        QByteArray saida;
        QElapsedTimer relogio;
        relogio.start();
        while (!Caixas(saida).join(QLatin1Char('\n')).contains(espera) &&
               terminal.state() == QProcess::Running && relogio.elapsed() < 120000) {
            terminal.waitForReadyRead(500);
            saida += terminal.readAll();
        }
        EXPECT_EQ(terminal.state(), QProcess::Running) << saida.toStdString();
        ::kill(static_cast<pid_t>(terminal.processId()), SIGTERM);
        if (!terminal.waitForFinished(20000)) {
            ADD_FAILURE() << "did not end on SIGTERM";
            terminal.kill();
            terminal.waitForFinished(5000);
        }
        saida += terminal.readAll();
        EXPECT_EQ(terminal.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(terminal.exitCode(), 0) << saida.toStdString();
        const QStringList caixas = Caixas(saida);
        EXPECT_TRUE(caixas.join(QLatin1Char('\n')).contains(espera)) << saida.toStdString();
        return caixas;
    }
    // The error logs' folder of the terminal (its day folders below it, by the terminal's own clock).
    static QString PastaLogs() { return NativePath(QStringLiteral("C:\\nfce\\exec\\log\\")); }
    // The start's error log of the till database, whatever day folder it went to.
    static QString LogConexao() {
        QString texto;
        for (const QString &dia : QDir(PastaLogs()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile log(QDir(PastaLogs()).filePath(dia + QStringLiteral("/ConexaoDados.log")));
            if (log.open(QIODevice::ReadOnly)) texto += QString::fromLatin1(log.readAll());
        }
        return texto;
    }

    PgServer Pg;
};

// Every box in our words only, and none of them the first-run form.
void VerificaPortugues(const QStringList &caixas) {
    for (const QString &caixa : caixas) {
        for (const char *ingles : cIngles)
            EXPECT_FALSE(caixa.contains(QLatin1String(ingles), Qt::CaseInsensitive)) << caixa.toStdString();
        EXPECT_FALSE(caixa.startsWith(QLatin1String("janela")) && caixa.contains(QLatin1String("GeraUF")))
            << caixa.toStdString();
    }
}

} // namespace

// A file the start cannot open for what it holds: told at the question with its path, never as a failing
// disk, and the first-run form never follows.
TEST_F(StartupBanco, AFileThatIsNoWholeDatabaseIsToldAsDamagedAtTheOpen) {
    const QString banco = TillDatabasePath();
    const QString naoEBanco =
        QStringLiteral(
            "O arquivo %1 não é um banco de dados do sistema, ou está danificado: o banco de dados do "
            "caixa não pode ser aberto. Verifique o caminho do banco de dados na configuração da "
            "conexão; se ele está certo, restaure a última cópia de segurança do banco de dados e "
            "chame o suporte.")
            .arg(banco);
    const struct {
        const char *Nome;
        std::function<bool()> Prepara;
        QString Mensagem, Motor; // the operator's words; the engine's, in the error log
    } casos[] = {
        {"cut short", [&] { return CopiaModeloCaixa(banco) && QFile::resize(banco, 8192); },
         Danificado(banco), QStringLiteral("File size is less than expected")},
        {"empty",
         [&] {
             QFile f(banco);
             return f.open(QIODevice::WriteOnly);
         },
         Danificado(banco), QStringLiteral("File size is less than expected")},
        {"a folder", [&] { return QDir().mkpath(banco); }, naoEBanco, QStringLiteral("Is a directory")},
        {"header page of random bytes",
         [&] {
             QFile f(banco);
             if (!CopiaModeloCaixa(banco) || !f.open(QIODevice::ReadWrite)) return false;
             QByteArray bytes(8192, '\0');
             QRandomGenerator acaso(7);
             for (char &b : bytes)
                 b = char(acaso.bounded(256));
             return f.write(bytes) == bytes.size();
         },
         naoEBanco, QStringLiteral("is not a valid database")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        QFile::remove(banco);
        QDir(banco).removeRecursively();
        QDir(PastaLogs()).removeRecursively();
        ASSERT_TRUE(c.Prepara());
        const QStringList caixas = Executa(c.Mensagem);
        ASSERT_FALSE(caixas.isEmpty());
        EXPECT_TRUE(caixas[0].contains(cPergunta + QStringLiteral(" /  / ") + c.Mensagem))
            << caixas[0].toStdString();
        VerificaPortugues(caixas);
        const QString log = LogConexao();
        EXPECT_TRUE(log.contains(c.Mensagem)) << log.toStdString();
        EXPECT_TRUE(log.contains(c.Motor)) << log.toStdString();
    }
}

// A till in use whose company's pages a failing disk overwrote, with zeros or with bytes at random: the file
// opens, the damage is found when the company is read, told as damaged, and the first-run form never opens
// over it; the engine's words go to the error log.
TEST_F(StartupBanco, DamageFoundAfterTheOpenIsToldAsDamagedAndLogged) {
    ConfiguraServidor();
    if (HasFatalFailure()) return;
    const struct {
        const char *Nome;
        int (*Danifica)(const QString &, const QString &);
    } casos[] = {
        {"pages of zeros", DanificaTabela},
        {"a page of random bytes", EmbaralhaDadosTabela},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        QFile::remove(TillDatabasePath());
        QDir(PastaLogs()).removeRecursively();
        BancoComEmpresa();
        if (HasFatalFailure()) return;
        ASSERT_GT(c.Danifica(TillDatabasePath(), QStringLiteral("EMPRESA")), 0);
        const QStringList caixas = Executa(Danificado({}));
        VerificaPortugues(caixas);
        // Told once; nothing else before the end.
        EXPECT_EQ(caixas.size(), 1) << caixas.join(QLatin1Char('\n')).toStdString();
        const QString log = LogConexao();
        EXPECT_TRUE(log.contains(QStringLiteral("Rotina: Dados_Empresa"))) << log.toStdString();
        EXPECT_TRUE(log.contains(Danificado({}))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("page"))) << log.toStdString();
    }
}

// The till database another program holds open (here this test, as a card manager that inherited the file
// would): in use, with its file, not a failing disk; the engine's words in the error log.
TEST_F(StartupBanco, ADatabaseAnotherProgramHoldsIsToldAsInUse) {
    ASSERT_TRUE(CopiaModeloCaixa(TillDatabasePath()));
    TSQLConnection aberta;
    AbreBancoCaixa(aberta, TillDatabasePath());
    const QString emUso =
        QStringLiteral(
            "O arquivo do banco de dados do caixa (%1) está em uso por outro programa e não pode ser "
            "aberto. Feche o programa que o está usando, ou reinicie o computador, e abra o sistema "
            "novamente; se continuar, chame o suporte.")
            .arg(TillDatabasePath());
    const QStringList caixas = Executa(emUso);
    ASSERT_FALSE(caixas.isEmpty());
    EXPECT_TRUE(caixas[0].contains(cPergunta + QStringLiteral(" /  / ") + emUso)) << caixas[0].toStdString();
    VerificaPortugues(caixas);
    const QString log = LogConexao();
    EXPECT_TRUE(log.contains(emUso)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Database already opened with engine instance")))
        << log.toStdString();
}

// A server name that cannot be found is told as such, without the client's English; the start runs in a
// network of its own with no way out, so the name is looked up nowhere.
TEST_F(StartupBanco, AnUnknownServerNameIsToldAsANameThatCannotBeFound) {
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "this machine does not let a process have a network of its own (unshare -n)";
    GravaDados(QStringLiteral("PATH"), QStringLiteral("naoexiste.invalid:/x.fdb"));
    const QString desconhecido = QStringLiteral("O nome do servidor de banco de dados naoexiste.invalid não "
                                                "foi encontrado na rede: a conexão não foi "
                                                "feita. Verifique o nome do servidor no caminho do banco de "
                                                "dados na configuração da conexão e a rede "
                                                "do computador, ou chame o suporte.");
    const QStringList caixas = Executa(desconhecido, {QStringLiteral("unshare"), QStringLiteral("-n")});
    ASSERT_FALSE(caixas.isEmpty());
    EXPECT_TRUE(caixas[0].contains(cPergunta + QStringLiteral(" /  / ") + desconhecido))
        << caixas[0].toStdString();
    VerificaPortugues(caixas);
    const QString log = LogConexao();
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to locate host machine"))) << log.toStdString();
}

// A program the terminal starts (the card manager, here a program that only waits) from a process that holds
// its till database open inherits none of its descriptors (the database file, the engine's lock files, a
// socket, any file left open for children) and not the ignored file-size limit signal; once the terminal let
// its database go, the next start opens it while that program still runs.
TEST_F(StartupBanco, AProgramTheTerminalStartsHoldsNothingOfIt) {
    ASSERT_TRUE(CopiaModeloCaixa(TillDatabasePath()));
    auto aberta = std::make_unique<TSQLConnection>();
    AbreBancoCaixa(*aberta, TillDatabasePath());
    // A file and a socket open for children too, as a library may leave them.
    const int arquivo =
        ::open(QFile::encodeName(Folder.Path(QStringLiteral("ConfigZel.ini"))).constData(), O_RDONLY);
    const int soquete = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(arquivo, 0);
    ASSERT_GE(soquete, 0);
    void (*antes)(int) = std::signal(SIGXFSZ, SIG_IGN);

    // The waiting program, told from every other by how long it waits.
    const QString marca = QStringLiteral("%1.5").arg(3000 + QRandomGenerator::global()->bounded(5000));
    ASSERT_TRUE(ExecutaPrograma(QStringLiteral("/bin/sleep"), {marca}));
    std::signal(SIGXFSZ, antes);
    ::close(arquivo);
    ::close(soquete);
    const QByteArray comando = QByteArray("/bin/sleep") + '\0' + marca.toUtf8() + '\0';
    qint64 pid = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const QString &p : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                QFile linha(QStringLiteral("/proc/%1/cmdline").arg(p));
                if (linha.open(QIODevice::ReadOnly) && linha.readAll() == comando) pid = p.toLongLong();
            }
            return pid > 0;
        },
        10000));
    struct TFim {
        qint64 Pid;
        ~TFim() { ::kill(static_cast<pid_t>(Pid), SIGKILL); }
    } fim{pid};

    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString alvo = QFile::symLinkTarget(fds.filePath(fd));
        EXPECT_LE(fd.toInt(), 2) << fd.toStdString() << " -> " << alvo.toStdString();
        EXPECT_FALSE(alvo.contains(QStringLiteral("DADOS.FDB")) || alvo.contains(QStringLiteral("fb_")) ||
                     alvo.contains(QStringLiteral("socket:")))
            << alvo.toStdString();
    }
    QFile estado(QStringLiteral("/proc/%1/status").arg(pid));
    ASSERT_TRUE(estado.open(QIODevice::ReadOnly));
    for (const QByteArray &linha : estado.readAll().split('\n'))
        if (linha.startsWith("SigIgn:")) {
            EXPECT_EQ(linha.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGXFSZ - 1)), 0U)
                << linha.toStdString();
        }

    // The terminal ends; the program it started goes on, and the next start opens the database.
    aberta.reset();
    const QStringList caixas = Executa(cSemServidor);
    ASSERT_FALSE(caixas.isEmpty());
    EXPECT_TRUE(caixas[0].contains(cSemServidor)) << caixas.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(caixas.join(QLatin1Char('\n')).contains(cPergunta))
        << caixas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0) << "the started program is still running";
}
