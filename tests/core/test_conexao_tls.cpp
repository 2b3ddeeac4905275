// The TLS of the integration server's connection: the mode and root certificate of ConfigZel.ini [SERVIDOR]
// read into the connect options, and the connect itself against the test PostgreSQL (no TLS) and against a
// PostgreSQL of the case's own that speaks TLS with the test CA's certificates.
#include "IniFiles.h"
#include "Paths.h"
#include "PgServer.h"
#include "ProtectedStorage.h"
#include "ServerProcess.h"
#include "SqlExpr.h"
#include "test_conexao_fixture.h"
#include "TestCertificates.h"
#include "TillDatabase.h"
#include "uConexaoTLS.h"
#include "uDmConexao.h"
#include "uLibrary.h"
#include "uTextoINI.h"
#include "ZelimoTest.h"

#include <pwd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A PostgreSQL of the case's own on 127.0.0.1 with ssl on, run as the postgres user when the tests run as
// root (the server refuses root), its certificate and key given by the case; stopped with the object.
class PgTls {
public:
    bool Inicia(const QString &certificado, const QString &chave) {
        const QStringList binarios = QDir(QStringLiteral("/usr/lib/postgresql"))
                                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (binarios.isEmpty() || !FPasta.isValid()) return false;
        FBin = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(binarios.last());
        ::chmod(QFile::encodeName(FPasta.path()).constData(), 0755);
        FDados = FPasta.filePath(QStringLiteral("dados"));
        if (Roda(QStringLiteral("initdb"),
                 {"-D", FDados, "-U", "postgres", "-A", "trust", "-E", "UTF8", "--no-locale"}) != 0)
            return false;
        Porta = ServerProcess::FreePort();
        if (!Certificados(certificado, chave)) return false;
        QFile conf(FDados + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append)) return false;
        conf.write(
            QStringLiteral("listen_addresses = '127.0.0.1'\nport = %1\nunix_socket_directories = '%2'\n"
                           "ssl = on\nssl_cert_file = 'server.crt'\nssl_key_file = 'server.key'\n")
                .arg(Porta)
                .arg(FPasta.path())
                .toUtf8());
        conf.close();
        FIniciado = Roda(QStringLiteral("pg_ctl"),
                         {"-D", FDados, "-l", FPasta.filePath("log"), "-w", "-t", "30", "start"}) == 0;
        return FIniciado;
    }
    // Another certificate, taken by the running server at its reload.
    bool Troca(const QString &certificado, const QString &chave) {
        return Certificados(certificado, chave) &&
               Roda(QStringLiteral("pg_ctl"), {"-D", FDados, "reload"}) == 0 && (QThread::msleep(500), true);
    }
    ~PgTls() {
        if (FIniciado) Roda(QStringLiteral("pg_ctl"), {"-D", FDados, "-m", "immediate", "stop"});
    }
    quint16 Porta = 0;

private:
    bool Certificados(const QString &certificado, const QString &chave) {
        for (const auto &[origem, destino] : {std::pair{certificado, QStringLiteral("server.crt")},
                                              std::pair{chave, QStringLiteral("server.key")}}) {
            const QString alvo = FDados + QLatin1Char('/') + destino;
            QFile::remove(alvo);
            if (!QFile::copy(origem, alvo)) return false;
            ::chmod(QFile::encodeName(alvo).constData(), 0600);
            if (const passwd *pg = ::geteuid() == 0 ? ::getpwnam("postgres") : nullptr)
                if (::chown(QFile::encodeName(alvo).constData(), pg->pw_uid, pg->pw_gid) != 0) return false;
        }
        return true;
    }
    int Roda(const QString &programa, const QStringList &argumentos) {
        QProcess p;
        QStringList tudo = argumentos;
        QString executavel = FBin + programa;
        if (::geteuid() == 0) {
            if (const passwd *pg = ::getpwnam("postgres"))
                ::chown(QFile::encodeName(FPasta.path()).constData(), pg->pw_uid, pg->pw_gid);
            tudo = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                               executavel} +
                   argumentos;
            executavel = QStringLiteral("runuser");
        }
        p.start(executavel, tudo);
        if (!p.waitForFinished(60000)) return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QTemporaryDir FPasta{QDir::temp().filePath(QStringLiteral("zelimo-pgtls-XXXXXX"))};
    QString FBin, FDados;
    bool FIniciado = false;
};

class ConexaoTLS : public ConexaoTest {
protected:
    void Grava(const QString &chave, const QString &valor) {
        TIniFile(ConfigZel()).WriteString(QStringLiteral("SERVIDOR"), chave, valor);
    }
    // The server block in clear, as a technician types it, with the given TLS settings.
    void Servidor(const QString &host, const QString &banco, const QString &modo, const QString &raiz = {}) {
        if (!QFile::exists(ConfigZel())) TDmConexao::CriaArquivoINIConexao();
        for (auto [chave, valor] :
             {std::pair{"DRIVERNAME", QStringLiteral("PostgreSql")}, std::pair{"HOSTNAME", host},
              std::pair{"DATABASE", banco}, std::pair{"USER_NAME", QStringLiteral("postgres")},
              std::pair{"PASSWORD", QString()}, std::pair{"SSLMODE", modo}, std::pair{"SSLROOTCERT", raiz}})
            Grava(QString::fromLatin1(chave), valor);
    }
    void Cria() {
        if (!Conexao) Conexao = std::make_unique<TDmConexao>(TLigacoesConexao{});
    }
    // The connect's failure as the till words it; empty when it connected.
    QString Conecta() {
        Cria();
        try {
            Conexao->ConectaServidor();
            return {};
        } catch (const std::exception &e) {
            return TextoErro(e);
        }
    }
    // Whether the session the till holds runs over TLS.
    bool SessaoCifrada() {
        QSqlQuery q(Conexao->FDConexaoServer->Handle());
        return q.exec(QStringLiteral("select ssl from pg_stat_ssl where pid = pg_backend_pid()")) &&
               q.next() && q.value(0).toBool();
    }
};

} // namespace

TEST_F(ConexaoTLS, ModeAndRootCertificateBecomeTheConnectOptions) {
    const QString raiz = Folder.Path(QStringLiteral("certificados/raiz d'a.pem"));
    QDir().mkpath(QFileInfo(raiz).absolutePath());
    QFile f(raiz);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Caso {
        QString Modo, Raiz;
        bool Postgres;
        QString Opcoes, Recusa;
    };
    const QString naoExiste =
        QStringLiteral("O modo de conexão segura \"%1\" de [SERVIDOR] SSLMODE em ConfigZel.ini "
                       "não existe. Use disable, allow, prefer, require, verify-ca ou "
                       "verify-full.");
    const QString soPostgres = QStringLiteral(
        "O modo de conexão segura \"%1\" de [SERVIDOR] SSLMODE em ConfigZel.ini vale só para um "
        "servidor PostgreSQL.");
    const Caso casos[] = {
        {QString(), QString(), true, QStringLiteral("sslmode=prefer"), QString()},
        {QStringLiteral(" Verify-Full "), QStringLiteral("certificados\\raiz d'a.pem"), true,
         QStringLiteral("sslmode=verify-full;sslrootcert='") +
             QFileInfo(raiz).absoluteFilePath().replace("'", "\\'") + QLatin1Char('\''),
         QString()},
        {QStringLiteral("require"), QString(), true, QStringLiteral("sslmode=require"), QString()},
        {QStringLiteral("disable"), QString(), true, QStringLiteral("sslmode=disable"), QString()},
        {QStringLiteral("verify_full"), QString(), true, QString(),
         naoExiste.arg(QStringLiteral("verify_full"))},
        {QStringLiteral("verify-ca"), QStringLiteral("nao/existe.pem"), true, QString(),
         QStringLiteral(
             "O certificado raiz \"nao/existe.pem\" de [SERVIDOR] SSLROOTCERT em ConfigZel.ini não foi "
             "encontrado.")},
        {QStringLiteral("prefer"), QString(), false, QString(), QString()},
        {QStringLiteral("verify-full"), QString(), false, QString(),
         soPostgres.arg(QStringLiteral("verify-full"))},
        {QStringLiteral("require"), QString(), false, QString(), soPostgres.arg(QStringLiteral("require"))},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE((c.Modo + QLatin1Char('|') + c.Raiz).toStdString());
        Grava(QStringLiteral("SSLMODE"), c.Modo);
        Grava(QStringLiteral("SSLROOTCERT"), c.Raiz);
        try {
            EXPECT_EQ(OpcoesTLSServidor(TIniFile(ConfigZel()), c.Postgres), c.Opcoes);
            EXPECT_TRUE(c.Recusa.isEmpty());
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.Recusa);
        }
    }
    // The rest of the options (the connect bound the pushes add) stays; an older TLS part goes.
    EXPECT_EQ(
        ComOpcoesTLS(QStringLiteral("connect_timeout=10;sslmode=disable"), QStringLiteral("sslmode=require")),
        QStringLiteral("connect_timeout=10;sslmode=require"));
    EXPECT_EQ(ComOpcoesTLS(QStringLiteral("sslrootcert='x';connect_timeout=10"), QString()),
              QStringLiteral("connect_timeout=10"));
}

// The test PostgreSQL speaks no TLS: a mode that asks for it is refused in the till's words, the others
// connect.
TEST_F(ConexaoTLS, AServerWithoutTlsIsRefusedWhenTheModeAsksForIt) {
    ASSERT_TRUE(Pg.Create());
    const QString recusa =
        QStringLiteral("O servidor de integração (127.0.0.1) não aceita conexão segura (TLS), e "
                       "[SERVIDOR] SSLMODE em ConfigZel.ini a exige.");
    for (const auto &[modo, falha] :
         {std::pair{QStringLiteral("disable"), QString()}, std::pair{QStringLiteral("prefer"), QString()},
          std::pair{QStringLiteral("require"), recusa}, std::pair{QStringLiteral("verify-full"), recusa}}) {
        SCOPED_TRACE(modo.toStdString());
        Servidor(Pg.Address(), Pg.DatabaseName(), modo,
                 modo == QLatin1String("verify-full") ? TestCertificates::Get().CaCert : QString());
        const QString texto = Conecta();
        if (falha.isEmpty()) {
            EXPECT_EQ(texto, QString());
            EXPECT_FALSE(SessaoCifrada());
        } else {
            EXPECT_TRUE(texto.endsWith(falha)) << texto.toStdString();
            EXPECT_FALSE(texto.contains(QLatin1String("server does not support"))) << texto.toStdString();
        }
    }
}

// verify-full against a server of the test CA: the session is encrypted; a server the root does not vouch
// for, or whose certificate names another host, is refused before anything is sent.
TEST_F(ConexaoTLS, VerifyFullConnectsOnlyToTheServerTheRootCertificateVouchesFor) {
    const TestCertificates &certificados = TestCertificates::Get();
    PgTls servidor;
    ASSERT_TRUE(servidor.Inicia(certificados.ServerCert, certificados.ServerKey));
    const QString endereco = QStringLiteral("127.0.0.1:%1").arg(servidor.Porta);
    Servidor(endereco, QStringLiteral("postgres"), QStringLiteral("verify-full"), certificados.CaCert);
    ASSERT_EQ(Conecta(), QString());
    EXPECT_TRUE(SessaoCifrada());
    Servidor(endereco, QStringLiteral("postgres"), QStringLiteral("require"));
    ASSERT_EQ(Conecta(), QString());
    EXPECT_TRUE(SessaoCifrada());

    // The root of another CA does not vouch for this server.
    Servidor(endereco, QStringLiteral("postgres"), QStringLiteral("verify-full"),
             certificados.OtherCaServerCert);
    QString texto = Conecta();
    EXPECT_TRUE(texto.endsWith(QStringLiteral("O certificado do servidor de integração (127.0.0.1) não foi "
                                              "confirmado pelo certificado raiz de [SERVIDOR] SSLROOTCERT em "
                                              "ConfigZel.ini: a conexão foi recusada.")))
        << texto.toStdString();

    // A certificate of the test CA for another host.
    ASSERT_TRUE(servidor.Troca(certificados.WrongHostCert, certificados.WrongHostKey));
    Servidor(endereco, QStringLiteral("postgres"), QStringLiteral("verify-full"), certificados.CaCert);
    texto = Conecta();
    EXPECT_TRUE(
        texto.endsWith(QStringLiteral("O certificado do servidor de integração (127.0.0.1) não é do "
                                      "endereço de [SERVIDOR] HOSTNAME em ConfigZel.ini: a conexão foi "
                                      "recusada.")))
        << texto.toStdString();
    // verify-ca asks only for the CA: the same server is taken.
    Servidor(endereco, QStringLiteral("postgres"), QStringLiteral("verify-ca"), certificados.CaCert);
    EXPECT_EQ(Conecta(), QString());
}
