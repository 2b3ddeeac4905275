// The self-update of the main window against an update server on 127.0.0.1: the automatic check, the manual
// update, the executable swap and the server address.
#include "test_principal_fixture.h"

#include "Assinatura.h"
#include "HttpServer.h"
#include "TestCertificates.h"
#include "IniFiles.h"
#include "Instalacao.h"
#include "Paths.h"
#include "uLibrary.h"

#include <QAction>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <QToolButton>
#include <quazip.h>
#include <quazipfile.h>

namespace {

// One build past the running one: the version an update server offers next.
QString VersaoSeguinte() {
    QStringList campos = VersaoExecutavel().split(QLatin1Char('.'));
    campos.last() = QString::number(campos.last().toInt() + 1);
    return campos.join(QLatin1Char('.'));
}

// Worked out during static initialisation, before main runs, so VersaoExecutavel() must not depend
// on anything a test or the application sets up later.
const QString kSeguinte = VersaoSeguinte();
// Has to stay below kSeguinte: constants of one file are initialised in the order they are
// written, and this text is built from that value.
const QString kPacoteDevido = QStringLiteral("O sistema será atualizado para a versão ") + kSeguinte + QStringLiteral("!");
const QString kErroDownload =
    QStringLiteral("Erro ao baixar o atualizador. Entre em contato com o suporte técnico!");

// Builds the archive in memory and returns an empty array when the archive or an entry cannot be
// opened, so a failure here shows up later as an empty package. Entry names are stored as given,
// which lets a test write one that begins with "../".
QByteArray Zip(const QList<QPair<QString, QByteArray>> &entradas) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate)) return {};
    for (const auto &[nome, conteudo] : entradas) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(nome))) return {};
        f.write(conteudo);
        // An archive takes one entry at a time, so this one is finished before the next is opened.
        f.close();
    }
    // Closing writes the archive's central directory. Bytes taken from the buffer before this
    // point would not form a readable zip.
    zip.close();
    return buffer.data();
}

class PrincipalAtualizacaoTest : public PrincipalZelimoTest {
protected:
    // The window is created last, once the public key and the update address are in the
    // installation settings. The key must be the partner of Privada, or no signature made by
    // Assina would pass.
    void SetUp() override {
        PrincipalZelimoTest::SetUp();
        GeraChavesEd25519(Privada, Publica);
        GravaInstalacao(QString::fromLatin1(Instalacao::CHAVE_PUBLICA_ATUALIZACAO), Publica);
        // Stored without a final slash, while the files are requested below /suporte/zelimo/, so
        // the code that builds the requests has to supply the separator.
        GravaInstalacao(QString::fromLatin1(Instalacao::URL_ATUALIZACAO),
                        Servidor.Url(QStringLiteral("/suporte/zelimo")));
        CriaJanela();
    }
    // Gives the raw signature bytes. Some tests send the same signature through toBase64(), so
    // both forms have to be accepted.
    QByteArray Assina(const QByteArray &dados) const { return AssinaEd25519(dados, Privada); }
    // A file and its signature on the server.
    void Publica_(const QString &caminho, const QByteArray &dados, const QByteArray &assinatura) {
        // Tests publish a path and then register it again to change one answer, so a later
        // registration must replace the earlier one for that path.
        Servidor.On("GET", caminho, HttpResponse::Text(dados, 200, "application/octet-stream"));
        Servidor.On("GET", caminho + QStringLiteral(".sig"),
                    HttpResponse::Text(assinatura, 200, "application/octet-stream"));
    }
    // The manifest's list of the files named so far (system name → bytes), each at the version given.
    QByteArray Arquivos(const QString &versao) const {
        QByteArray lista = "[ARQUIVOS]\r\n";
        for (auto it = Nomeados.cbegin(); it != Nomeados.cend(); ++it)
            lista += it.key() + "=" + versao.toLatin1() + ";" +
                     QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256).toHex() + "\r\n";
        return lista;
    }
    // UPDATE.INI with its signature (or with one over other bytes), naming the files named so far; cortado:
    // the server hands a whole HTTP answer of its first lines only, beside the whole file's signature.
    void Oferece(const QString &versao, bool assinado = true, bool cortado = false) {
        // The whole text is built first because the signature covers it even when cortado is set.
        // An empty versao gives an "ATUAL=" line with no value, which is how the empty offer is
        // made.
        const QByteArray ini =
            "[ZELIMO]\r\nATUAL=" + versao.toUtf8() + "\r\nDATA=10/12/2026\r\n" + Arquivos(versao);
        // Cutting at "DATA" leaves the [ZELIMO] header and the ATUAL line, so the shortened
        // manifest still announces the newer version and only its signature betrays it. A bad
        // signature is a real one over one extra byte, so it fails on content and not on format.
        Publica_(QStringLiteral("/suporte/zelimo/UPDATE.INI"), cortado ? ini.left(ini.indexOf("DATA")) : ini,
                 assinado ? Assina(ini) : Assina(ini + "x"));
    }
    // The package with its updater, each signed unless told otherwise, and both named for the manifest.
    QByteArray PublicaPacote(bool pacoteAssinado = true, bool atualizadorAssinado = true,
                             const QByteArray &atualizador = "#!/bin/sh\nexit 0\n") {
        // The updater's signature travels inside the zip as its own entry, while the package's
        // signature is a separate .sig on the server. The two flags can therefore spoil one check
        // without touching the other.
        const QByteArray assinaturaAtualizador = atualizadorAssinado ? Assina(atualizador) : Assina("outro");
        const QByteArray pacote = Zip({{QStringLiteral("VersaoAtual"), atualizador},
                                       {QStringLiteral("VersaoAtual.sig"), assinaturaAtualizador}});
        Publica_(QStringLiteral("/suporte/zelimo/VersaoAtual.zip"), pacote,
                 pacoteAssinado ? Assina(pacote) : Assina(pacote + "x"));
        // Both are named even when badly signed, so their digests match the manifest and the
        // signature is the one thing wrong. The updater goes under its system name with .exe,
        // although the zip entry is plain VersaoAtual. Call Oferece after this, or the manifest
        // will lack them.
        Nomeados["VersaoAtual.zip"] = pacote;
        Nomeados["VersaoAtual.exe"] = atualizador;
        return pacote;
    }
    // The manifest an update leaves beside the program, signed, naming one file at a version.
    void ManifestoLocal(const QByteArray &nome, const QString &versao, const QByteArray &conteudo) {
        // Drops whatever was named before, so the local manifest lists this one file. The conteudo
        // given need not be the bytes on disk: passing others is how a test makes the digest
        // disagree.
        Nomeados.clear();
        Nomeados[nome] = conteudo;
        const QByteArray ini = "[ZELIMO]\r\nATUAL=" + versao.toLatin1() + "\r\n" + Arquivos(versao);
        Folder.Write(QStringLiteral("UPDATE.INI"), ini);
        Folder.Write(QStringLiteral("UPDATE.INI.sig"), Assina(ini));
    }
    // An active Timer1 is how these tests see that the start went on towards the login. The timer
    // stays active between calls, so a test that checks it repeatedly must stop it first.
    bool CadeiaIniciada() const { return Janela->Timer1->isActive(); }

    // Belongs to the fixture object, which googletest creates anew for each test, so answers and
    // the request count do not pass from one test to the next. Within a test they accumulate.
    HttpServer Servidor;
    QByteArray Privada;
    QString Publica;
    QMap<QByteArray, QByteArray> Nomeados; // what the next manifest names
};

} // namespace

TEST(PrincipalRegrasAtualizacao, AutomaticVersionTest) {
    struct Caso {
        const char *Atual, *Oferecida;
        bool Devida;
    };
    const Caso casos[] = {
        {"2.0.4.7", "2048", true},
        {"2.0.4.7", "2.0.4.7", false},
        {"2.0.4.7", "2.0.4.6", false},
        {"2.0.4.7", "", false},
        {"2.0.4.7", "versão nova", false},
        {"", "2.0.4.8", false},
        {"1.0.0.0", "1.0.0.1", true},
        {"9.9.9.9", "10.0.0.0", true},             // 9999 < 10000
        {"1.0.0.0", "99999999999999999999", true}, // past 64 bits
        {"99999999999999999999", "1.0.0.0", false},
        {"1.0.0.0", "0001.0.0.0", false},
        // Field by field: a lower version is never taken as newer.
        {"1.0.0.10", "2.0.0.0", true},
        {"2.0.0.0", "1.0.0.10", false},
        {"1.0.0.9", "1.0.0.10", true},
        {"1.0.0.10", "1.0.0.9", false},
        {"1.0", "1.0.0.1", true},
        {"1.0.0.0", "1.0", false},
        {"1.0.0.0", "1..0", false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(AtualizacaoDevida(QString::fromUtf8(c.Atual), QString::fromUtf8(c.Oferecida)), c.Devida)
            << c.Atual << " / " << c.Oferecida;
}

TEST(PrincipalRegrasAtualizacao, ManualVersionTestReadsBothAsNumbers) {
    EXPECT_TRUE(VersaoManualMenor(QStringLiteral("1.0.0.0"), QStringLiteral("1.0.0.1")));
    EXPECT_FALSE(VersaoManualMenor(QStringLiteral("1.0.0.1"), QStringLiteral("1.0.0.1")));
    // Unlike the automatic test, unreadable text raises EConvertError here, so a manual request
    // can report the problem to the user instead of passing it over.
    EXPECT_THROW(VersaoManualMenor(QStringLiteral("1.0.0.0"), QString()), EConvertError);
    EXPECT_THROW(VersaoManualMenor(QStringLiteral("1.0.0.0"), QStringLiteral("1.0b")), EConvertError);
    // Comparing the joined digits would give 2000 < 10010 and offer a downgrade. Field by field, 2
    // against 1 settles it at the first field.
    EXPECT_FALSE(VersaoManualMenor(QStringLiteral("2.0.0.0"), QStringLiteral("1.0.0.10")));
    EXPECT_TRUE(VersaoManualMenor(QStringLiteral("1.0.0.10"), QStringLiteral("2.0.0.0")));
}

TEST(PrincipalRegrasAtualizacao, ServerAddressIsAHostOrHostAndPort) {
    struct Caso {
        const char *Endereco;
        bool Valido;
    };
    const Caso casos[] = {
        {"127.0.0.1", true},
        {"192.168.0.10:8080", true},
        {"servidor", true},
        {"servidor.loja.com.br:80", true},
        {"[::1]:8080", true},
        {"[fe80::1]", true},
        {"", false},
        {"256.1.1.1", false},
        {"1.2.3", false},
        {"servidor:0", false},
        {"servidor:65536", false},
        {"servidor:", false},
        {"http://servidor", false},
        {"servidor/suporte", false},
        {"user@servidor", false},
        {"serv idor", false},
        {"-servidor", false},
        {"servidor..loja", false},
        {"servidor:80:81", false},
        {"[servidor]", false},
        {"servidor?x=1", false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(EnderecoServidorValido(QString::fromUtf8(c.Endereco)), c.Valido) << c.Endereco;
}

TEST(PrincipalRegrasAtualizacao, ExecutablesKeepTheirNamesWithoutExe) {
    struct Caso {
        const char *Sistema, *Local;
    };
    // The ending is matched in any case, and Zelimo.Exe also comes out in lower case as zelimo,
    // whereas VersaoAtual and Atualizador keep their capitals. Case matters on a case-sensitive
    // file system, where another spelling would be another file. Names without .exe pass
    // unchanged.
    const Caso casos[] = {{"zelimo.exe", "zelimo"},           {"Zelimo.Exe", "zelimo"},
                          {"zelimo_novo.exe", "zelimo_novo"}, {"zelimo_old.exe", "zelimo_old"},
                          {"VersaoAtual.exe", "VersaoAtual"}, {"Atualizador.exe", "Atualizador"},
                          {"_updates.exe", "_updates"},       {"updates.exe", "updates"},
                          {"UPDATE.INI", "UPDATE.INI"},       {"VersaoAtual.zip", "VersaoAtual.zip"}};
    for (const Caso &c : casos)
        EXPECT_EQ(TFrmPrincipalZelimo::NomeArquivo(QString::fromLatin1(c.Sistema)),
                  QString::fromLatin1(c.Local));
}

TEST_F(PrincipalAtualizacaoTest, NotDueStartsTheChain) {
    struct Caso {
        const char *Nome;
        std::optional<QString> Oferecida; // unset: UPDATE.INI not found
        bool Assinado = true;             // its signature is over its bytes
        bool ComAssinatura = true;        // a signature is on the server at all
        bool Cortado = false;             // the manifest served cut short
    };
    const Caso casos[] = {{"same version", VersaoExecutavel()},
                          {"older version", QStringLiteral("0.9")},
                          {"empty ATUAL", QString()},
                          {"download failure", std::nullopt},
                          {"newer version badly signed", QStringLiteral("9.0.0.0"), false},
                          {"newer version without signature", QStringLiteral("9.0.0.0"), true, false},
                          {"newer version cut short", QStringLiteral("9.0.0.0"), true, true, true}};
    for (const Caso &c : casos) {
        if (c.Oferecida)
            Oferece(*c.Oferecida, c.Assinado, c.Cortado);
        else
            Servidor.On("GET", QStringLiteral("/suporte/zelimo/UPDATE.INI"), HttpResponse::Text("não encontrado", 404));
        // Comes after Oferece, which publishes a signature of its own and would undo this 404. The
        // next case gets its signature back the same way.
        if (!c.ComAssinatura)
            Servidor.On("GET", QStringLiteral("/suporte/zelimo/UPDATE.INI.sig"), HttpResponse::Text("", 404));
        // The previous case left the timer active, and without this stop the check below would
        // pass even if the chain did not start again.
        Janela->Timer1->stop();
        Janela->timeAtualizacaoTimer();
        EXPECT_TRUE(CadeiaIniciada()) << c.Nome;
        EXPECT_TRUE(Executados.isEmpty()) << c.Nome;
        EXPECT_FALSE(Application->Terminated()) << c.Nome;
    }
    // Looks back over all the cases: a manifest that cannot be fetched or verified is passed over
    // in silence and the start goes on.
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
}

TEST_F(PrincipalAtualizacaoTest, NoUpdateAddressAsksNothing) {
    // The window already exists with the earlier address, so the setting has to be read when the
    // timer handler runs. With none set, the start continues without a single request.
    GravaInstalacao(QString::fromLatin1(Instalacao::URL_ATUALIZACAO), QString());
    Janela->timeAtualizacaoTimer();
    EXPECT_TRUE(CadeiaIniciada());
    EXPECT_EQ(Servidor.RequestCount(), 0);
}

TEST_F(PrincipalAtualizacaoTest, DueUpdateRunsTheVerifiedUpdaterAndEnds) {
    // A leftover under the download's own name. It must be replaced by the new package, since
    // these bytes are neither a zip nor signed.
    Folder.Write(QStringLiteral("VersaoAtual.zip"), "sobra de uma atualização");
    // The package goes first because Oferece copies the digests of what has been named so far.
    PublicaPacote();
    Oferece(kSeguinte);
    Dialogs.ExpectBox(kPacoteDevido);
    Janela->timeAtualizacaoTimer();
    const QString base = Servidor.Url(QStringLiteral("/suporte/zelimo/"));
    ASSERT_EQ(Executados.size(), 1);
    // The updater runs from the program folder under its local name and receives the address of
    // zelimo.zip and the program's name. The configured address has no final slash, so the
    // argument also shows that one was added.
    EXPECT_EQ(Executados[0], (QStringList{ProgramFolder() + QStringLiteral("VersaoAtual"),
                                          base + QStringLiteral("zelimo.zip"), QStringLiteral("zelimo")}));
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(CadeiaIniciada());
    // The last request is for the package's signature: the updater's own comes out of the zip and
    // is not asked of the server.
    EXPECT_EQ(Servidor.LastRequest().Path, QStringLiteral("/suporte/zelimo/VersaoAtual.zip.sig"));
    // Zip gives its entries no permissions, so the right to execute has to be set when the updater
    // is unpacked.
    EXPECT_TRUE(QFileInfo(ProgramFolder() + QStringLiteral("VersaoAtual")).isExecutable());
}

TEST_F(PrincipalAtualizacaoTest, UpdateThatCannotBeTrustedStopsWithoutLogin) {
    struct Caso {
        const char *Nome;
        std::function<void()> Prepara;
        // Set where a download fails and a second box follows the update notice. Unset, no further
        // box is expected after the refusal.
        std::optional<QString> Mensagem;
        const char *Apagado; // the file removed after the failed check
    };
    const Caso casos[] = {
        {"package missing",
         [this] {
             Servidor.On("GET", QStringLiteral("/suporte/zelimo/VersaoAtual.zip"),
                         HttpResponse::Text("", 404));
         },
         kErroDownload, "VersaoAtual.zip"},
        {"signature missing",
         [this] {
             // Publishes everything correctly first and then takes away the one signature. In the
             // other order, PublicaPacote would put it back.
             PublicaPacote();
             Servidor.On("GET", QStringLiteral("/suporte/zelimo/VersaoAtual.zip.sig"),
                         HttpResponse::Text("", 404));
         },
         kErroDownload, "VersaoAtual"},
        {"package badly signed", [this] { PublicaPacote(false, true); }, std::nullopt, "VersaoAtual.zip"},
        {"updater badly signed", [this] { PublicaPacote(true, false); }, std::nullopt, "VersaoAtual"},
        {"corrupt package",
         [this] {
             // Begins with the zip signature but has no archive behind it. It is correctly signed
             // and named in the manifest, so the refusal has to come from unpacking.
             const QByteArray lixo = "PK\x03\x04 isto não é um zip";
             Publica_(QStringLiteral("/suporte/zelimo/VersaoAtual.zip"), lixo, Assina(lixo));
             Nomeados["VersaoAtual.zip"] = lixo;
         },
         std::nullopt, "VersaoAtual"},
        {"entry leaving the folder",
         [this] {
             // Signed and named like a good package, so what must stop it is the entry's path.
             // Extracted as written, it would land one level above the program folder, which is
             // checked below.
             const QByteArray pacote = Zip({{QStringLiteral("../VersaoAtual"), "#!/bin/sh\n"}});
             Publica_(QStringLiteral("/suporte/zelimo/VersaoAtual.zip"), pacote, Assina(pacote));
             Nomeados["VersaoAtual.zip"] = pacote;
         },
         std::nullopt, "VersaoAtual"},
    };
    for (const Caso &c : casos) {
        c.Prepara();
        // Follows Prepara because the manifest must carry the digests of the files that case has
        // just named. Names stay from case to case here, each later case overwriting the package's
        // entry.
        Oferece(kSeguinte);
        Dialogs.ExpectBox(kPacoteDevido);
        if (c.Mensagem) Dialogs.ExpectBox(*c.Mensagem);
        Janela->timeAtualizacaoTimer();
        // Checked inside the loop so that a box that did not appear is noticed in its own case and
        // not satisfied by a later one.
        Dialogs.VerifyAllShown();
        EXPECT_TRUE(Executados.isEmpty()) << c.Nome;
        // The opposite of an update that is not due: once an update is announced and fails, the
        // login chain must not start, yet the program is not ended either.
        EXPECT_FALSE(CadeiaIniciada()) << c.Nome;
        EXPECT_FALSE(Application->Terminated()) << c.Nome;
        EXPECT_FALSE(Folder.Exists(QString::fromLatin1(c.Apagado))) << c.Nome;
        EXPECT_FALSE(QFile::exists(QDir(Folder.Home()).filePath(QStringLiteral("../VersaoAtual")))) << c.Nome;
        // The window must not stay locked after the failure.
        EXPECT_TRUE(Janela->dxRibbon1->isEnabled()) << c.Nome;
    }
}

// Updates cannot be replayed: every file is checked against the signed manifest before it is unpacked or
// run. An older signed package served beside a newer manifest, a signed updater swapped into the package, a
// manifest whose digest is not the file's, a file it does not name, and one it names at the running version
// are each refused: the file deleted, nothing run, no login.
TEST_F(PrincipalAtualizacaoTest, FilesTheManifestDoesNotNameAsTheyAreAreRefused) {
    // Must differ from the default updater of PublicaPacote, otherwise both would have the same
    // digest and the replay cases would prove nothing.
    const QByteArray antigo = "#!/bin/sh\necho versao antiga\n";
    const struct {
        const char *Nome;
        std::function<void()> Prepara;
        const char *Apagado;
    } casos[] = {
        {"replayed older package",
         [&] {
             // Keeps the older package, then publishes the current one so that the manifest names
             // the current digests, and finally puts the old one back with a valid signature. The
             // signature passes, and only the manifest's digest tells them apart.
             const QByteArray velho = PublicaPacote(true, true, antigo);
             PublicaPacote();
             Oferece(kSeguinte);
             Publica_(QStringLiteral("/suporte/zelimo/VersaoAtual.zip"), velho, Assina(velho));
         },
         "VersaoAtual.zip"},
        {"older signed updater swapped into the package",
         [&] {
             PublicaPacote();
             Oferece(kSeguinte);
             const QByteArray trocado = Zip({{QStringLiteral("VersaoAtual"), antigo},
                                             {QStringLiteral("VersaoAtual.sig"), Assina(antigo)}});
             // Only the package's entry is renewed, so the manifest agrees with the swapped zip
             // but still names the default updater. The package therefore passes, and the refusal
             // comes after unpacking, which is why VersaoAtual is the file expected to disappear.
             Nomeados["VersaoAtual.zip"] = trocado;
             Oferece(kSeguinte); // the manifest names the package, but another updater
             Publica_(QStringLiteral("/suporte/zelimo/VersaoAtual.zip"), trocado, Assina(trocado));
         },
         "VersaoAtual"},
        {"manifest digest not the package's",
         [&] {
             PublicaPacote();
             // Replaces only the digest source: the package on the server and its signature remain
             // good.
             Nomeados["VersaoAtual.zip"] = "outros bytes";
             Oferece(kSeguinte);
         },
         "VersaoAtual.zip"},
        {"package the manifest does not name",
         [&] {
             PublicaPacote();
             Nomeados.remove("VersaoAtual.zip");
             Oferece(kSeguinte);
         },
         "VersaoAtual.zip"},
        {"package at the running version",
         [&] {
             const QByteArray pacote = PublicaPacote();
             // Written by hand because Arquivos gives all files the same version. ATUAL is newer,
             // so the update is due, and the digest is right, leaving the file's own version as
             // the reason for refusal.
             const QByteArray ini =
                 "[ZELIMO]\r\nATUAL=" + kSeguinte.toLatin1() + "\r\n[ARQUIVOS]\r\nVersaoAtual.zip=" +
                 VersaoExecutavel().toLatin1() + ";" +
                 QCryptographicHash::hash(pacote, QCryptographicHash::Sha256).toHex() + "\r\n";
             Publica_(QStringLiteral("/suporte/zelimo/UPDATE.INI"), ini, Assina(ini));
         },
         "VersaoAtual.zip"},
    };
    for (const auto &c : casos) {
        // Names left by the previous case would enter the next manifest and could hide the fault
        // that case is meant to show.
        Nomeados.clear();
        c.Prepara();
        Dialogs.ExpectBox(kPacoteDevido);
        Janela->timeAtualizacaoTimer();
        Dialogs.VerifyAllShown();
        EXPECT_TRUE(Executados.isEmpty()) << c.Nome;
        EXPECT_FALSE(CadeiaIniciada()) << c.Nome;
        EXPECT_FALSE(Application->Terminated()) << c.Nome;
        EXPECT_FALSE(Folder.Exists(QString::fromLatin1(c.Apagado))) << c.Nome;
    }
}

// The new executable and the updater left at show are installed or run only as the signed manifest beside
// the program names them, newer than the running one.
TEST_F(PrincipalAtualizacaoTest, LocalFilesOfAnUpdateNeedTheManifest) {
    const QByteArray novo = "#!/bin/sh\necho novo\n";
    const struct {
        const char *Nome;
        std::function<void()> Prepara;
    } casos[] = {
        {"no manifest", [] {}},
        {"manifest names an older executable", [&] { ManifestoLocal("zelimo_novo.exe", kSeguinte, "velho"); }},
        {"manifest at the running version",
         [&] { ManifestoLocal("zelimo_novo.exe", VersaoExecutavel(), novo); }},
        {"manifest badly signed",
         [&] {
             // ManifestoLocal writes a correct signature, so the wrong one has to be written over
             // it afterwards.
             ManifestoLocal("zelimo_novo.exe", kSeguinte, novo);
             Folder.Write(QStringLiteral("UPDATE.INI.sig"), Assina("outro"));
         }},
    };
    for (const auto &c : casos) {
        // Takes away the manifest of the previous round, so "no manifest" holds wherever it stands
        // in the table.
        QFile::remove(Folder.Path(QStringLiteral("UPDATE.INI")));
        // All three files are written again in each round because a refused executable is deleted.
        // The new one carries a good signature, so the refusals must come from the manifest.
        Folder.Write(QStringLiteral("zelimo"), "antigo");
        Folder.Write(QStringLiteral("zelimo_novo"), novo);
        Folder.Write(QStringLiteral("zelimo_novo.sig"), Assina(novo));
        c.Prepara();
        Dialogs.ExpectAnyBox();
        Janela->VerificaNovaVersao();
        EXPECT_EQ(Folder.Read(QStringLiteral("zelimo")), QByteArray("antigo")) << c.Nome;
        EXPECT_FALSE(Folder.Exists(QStringLiteral("zelimo_novo"))) << c.Nome;
        EXPECT_TRUE(Executados.isEmpty()) << c.Nome;
        EXPECT_FALSE(Application->Terminated()) << c.Nome;
    }
    // The updater left at show, signed but not the one the manifest names.
    const QByteArray updates = "#!/bin/sh\n";
    Folder.Write(QStringLiteral("updates"), "");
    Folder.Write(QStringLiteral("_updates"), updates);
    Folder.Write(QStringLiteral("_updates.sig"), Assina(updates));
    // The digest is of other bytes than those in _updates, whose own signature is good.
    ManifestoLocal("_updates.exe", kSeguinte, "#!/bin/sh\necho outro\n");
    Janela->FormShow();
    // Keeps the automatic check from firing later in the test, where it could change what was run.
    Janela->timeAtualizacao->stop();
    EXPECT_TRUE(Executados.isEmpty());
    EXPECT_FALSE(Folder.Exists(QStringLiteral("_updates")));
}

TEST_F(PrincipalAtualizacaoTest, ManualUpdateAsksAndRunsTheUpdater) {
    // Points the downloads at the test server while gIPServidor holds another host. The address
    // handed to the updater must come from gIPServidor, which the different hosts make visible.
    gURLSuporte = Servidor.Url(QStringLiteral("/suporte/zelimo/"));
    gIPServidor = QStringLiteral("10.0.0.5:8080");
    // An older copy whose name differs only in case. On a case-sensitive file system it would
    // survive beside the downloaded UPDATE.INI, and its 9.9 could be read instead of the new
    // version.
    Folder.Write(QStringLiteral("update.ini"), "[ZELIMO]\r\nATUAL=9.9\r\n");
    // UPDATE.INI is text in the ANSI code page, as every INI file of the system.
    const QByteArray atualizador = "#!/bin/sh\nexit 0\n";
    Nomeados["Atualizador.exe"] = atualizador;
    // The bytes e7 and e3 are ç and ã in the ANSI code page and would be invalid as UTF-8 in this
    // place. The question expected below shows "Correção", so it fails if the file is decoded as
    // UTF-8.
    const QByteArray update = "[ZELIMO]\r\nATUAL=" + kSeguinte.toLatin1() +
                              "\r\nDATA=10/12/2026\r\nCORRECAO=Corre\xe7\xe3o do caixa\r\n" + Arquivos(kSeguinte);
    Publica_(QStringLiteral("/suporte/zelimo/UPDATE.INI"), update, Assina(update));
    // This signature is sent in base64 and the manifest's in raw bytes, so the one test covers
    // both forms. The path has no .exe, although the manifest names Atualizador.exe.
    Publica_(QStringLiteral("/suporte/zelimo/Atualizador"), atualizador, Assina(atualizador).toBase64());
    const QString pergunta = QStringLiteral(
        "Existe uma nova versão disponivel.\n\rDo dia: 10/12/2026 Alterações: Correção do caixa");
    // Cancelled first, to show that nothing runs without consent. The same question must come
    // again on the next click, so declining is not remembered.
    Dialogs.ExpectBox(pergunta, mrCancel);
    Janela->ProcurarAtualizacaoClick();
    EXPECT_TRUE(Executados.isEmpty());
    EXPECT_FALSE(Folder.Exists(QStringLiteral("update.ini"))) << "one file, whatever the case";

    Dialogs.ExpectBox(pergunta, mrOk);
    Janela->ProcurarAtualizacaoClick();
    ASSERT_EQ(Executados.size(), 1);
    // The updater is told to save under zelimo_novo, the name VerificaNovaVersao and
    // FormCloseQuery look for. The swap happens there, which is why the program may go on running
    // now.
    EXPECT_EQ(Executados[0],
              (QStringList{ProgramFolder() + QStringLiteral("Atualizador"), QStringLiteral("zelimo/"),
                           QStringLiteral("zelimo_novo"), QStringLiteral("http://10.0.0.5:8080/suporte/")}));
    EXPECT_FALSE(Application->Terminated()) << "the terminal keeps running";
    EXPECT_FALSE(Janela->timeAtualizacao->isActive());
}

// The manual update goes in the update address's scheme, as the automatic one: https when it gives it, for
// its downloads and for the support address handed to the updater (the start builds a plain-http one).
TEST_F(PrincipalAtualizacaoTest, ManualUpdateTakesTheUpdateAddressScheme) {
    const TestCertificates &certs = TestCertificates::Get();
    HttpServer seguro(certs.ServerTls());
    // Saves the process-wide TLS settings when created and restores them when destroyed. An ASSERT
    // that fails leaves the test function early, and the destructor still runs, so later tests do
    // not inherit the test authority.
    struct TConfianca {
        QSslConfiguration Anterior = QSslConfiguration::defaultConfiguration();
        ~TConfianca() { QSslConfiguration::setDefaultConfiguration(Anterior); }
    } confianca;
    QSslConfiguration confia = confianca.Anterior;
    // Adds the test authority to those already known instead of replacing them. It must become the
    // default before the window makes its first request, or the server's certificate would be
    // rejected.
    confia.setCaCertificates(confia.caCertificates() + QSslCertificate::fromPath(certs.CaCert));
    QSslConfiguration::setDefaultConfiguration(confia);
    const QString endereco = QStringLiteral("127.0.0.1:%1").arg(QUrl(seguro.Url()).port());
    GravaInstalacao(QString::fromLatin1(Instalacao::URL_ATUALIZACAO), seguro.Url(QStringLiteral("/suporte/zelimo")));
    ASSERT_TRUE(TFrmPrincipalZelimo::URLAtualizacao().startsWith(QStringLiteral("https://")));
    gIPServidor = endereco;
    // Plain http on purpose, at the port where the server speaks TLS. The downloads can succeed
    // only if the scheme is taken from the update address.
    gURLSuporte = QStringLiteral("http://") + endereco + QStringLiteral("/suporte/zelimo/");
    const QByteArray atualizador = "#!/bin/sh\nexit 0\n";
    Nomeados["Atualizador.exe"] = atualizador;
    const QByteArray ini = "[ZELIMO]\r\nATUAL=" + kSeguinte.toLatin1() + "\r\n" + Arquivos(kSeguinte);
    const std::pair<QString, QByteArray> arquivos[] = {{QStringLiteral("/suporte/zelimo/UPDATE.INI"), ini},
                                                       {QStringLiteral("/suporte/zelimo/Atualizador"), atualizador}};
    for (const auto &[caminho, dados] : arquivos) {
        seguro.On("GET", caminho, HttpResponse::Text(dados, 200, "application/octet-stream"));
        seguro.On("GET", caminho + QStringLiteral(".sig"),
                  HttpResponse::Text(Assina(dados), 200, "application/octet-stream"));
    }
    Dialogs.ExpectAnyBox(mrOk);
    Janela->ProcurarAtualizacaoClick();
    Dialogs.VerifyAllShown();
    ASSERT_EQ(Executados.size(), 1);
    EXPECT_EQ(Executados[0].last(), QStringLiteral("https://") + endereco + QStringLiteral("/suporte/"));
    // Only the scheme changes: another host, its port and the path come through as they were.
    EXPECT_EQ(TFrmPrincipalZelimo::EnderecoComEsquemaAtualizacao(QStringLiteral("http://srv:8080/suporte/")),
              QStringLiteral("https://srv:8080/suporte/"));
}

TEST_F(PrincipalAtualizacaoTest, ManualUpdateErrorsReachTheErrorBox) {
    gURLSuporte = Servidor.Url(QStringLiteral("/suporte/zelimo/"));
    // No UPDATE.INI on the server.
    Dialogs.ExpectError(QStringLiteral("Falha ao baixar o arquivo ") + gURLSuporte +
                        QStringLiteral("UPDATE.INI"));
    // Goes through the button's action, so the exception follows the route a user's click takes to
    // the error box.
    Janela->dxBarLargeButton27->defaultAction()->trigger();
    // An empty ATUAL cannot be read as a number.
    Publica_(QStringLiteral("/suporte/zelimo/UPDATE.INI"), "[ZELIMO]\r\nATUAL=\r\n", Assina("[ZELIMO]\r\nATUAL=\r\n"));
    const QByteArray atualizador = "#!/bin/sh\n";
    Publica_(QStringLiteral("/suporte/zelimo/Atualizador"), atualizador, Assina(atualizador));
    Dialogs.ExpectError(QStringLiteral("'' não é um valor inteiro válido"));
    Janela->dxBarLargeButton27->defaultAction()->trigger();
    // A badly signed updater is deleted and not run, though the manifest names its bytes.
    Nomeados["Atualizador.exe"] = "#!/bin/sh\necho outro\n";
    const QByteArray seguinte = "[ZELIMO]\r\nATUAL=" + kSeguinte.toLatin1() + "\r\n" + Arquivos(kSeguinte);
    Publica_(QStringLiteral("/suporte/zelimo/UPDATE.INI"), seguinte, Assina(seguinte));
    Folder.Write(QStringLiteral("Atualizador"), "#!/bin/sh\necho outro\n");
    Folder.Write(QStringLiteral("Atualizador.sig"), Assina("#!/bin/sh\n"));
    Dialogs.ExpectAnyBox(mrOk);
    Janela->ProcurarAtualizacaoClick();
    EXPECT_TRUE(Executados.isEmpty());
    EXPECT_FALSE(Folder.Exists(QStringLiteral("Atualizador")));
}

TEST_F(PrincipalAtualizacaoTest, NewExecutableIsSwappedInAndStarted) {
    const QByteArray novo = "#!/bin/sh\necho novo\n";
    Folder.Write(QStringLiteral("zelimo"), "antigo");
    // Three different contents make each move traceable: "anterior" is dropped, "antigo" moves
    // from zelimo to zelimo_old, and the new bytes end up in zelimo.
    Folder.Write(QStringLiteral("zelimo_old"), "anterior");
    Folder.Write(QStringLiteral("zelimo_novo"), novo);
    Folder.Write(QStringLiteral("zelimo_novo.sig"), Assina(novo));
    ManifestoLocal("zelimo_novo.exe", kSeguinte, novo);
    Dialogs.ExpectBox(QStringLiteral(
        "Existe uma nova versão do zelimo, esse sistema irá reiniciar para iniciar sua nova versão."));
    Janela->VerificaNovaVersao();
    EXPECT_EQ(Folder.Read(QStringLiteral("zelimo")), novo);
    EXPECT_EQ(Folder.Read(QStringLiteral("zelimo_old")), QByteArray("antigo"));
    EXPECT_FALSE(Folder.Exists(QStringLiteral("zelimo_novo")));
    ASSERT_EQ(Executados.size(), 1);
    // The restart runs the name now holding the new bytes, without arguments. The running process
    // then has to end, or two copies would stay open.
    EXPECT_EQ(Executados[0], QStringList{ProgramFolder() + QStringLiteral("zelimo")});
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(PrincipalAtualizacaoTest, UnsignedNewExecutableIsNotInstalled) {
    Folder.Write(QStringLiteral("zelimo"), "antigo");
    // Has neither a signature nor a manifest beside it. It must be deleted as well as refused, so
    // that it is not found again at the next check.
    Folder.Write(QStringLiteral("zelimo_novo"), "sem assinatura");
    Dialogs.ExpectAnyBox();
    Janela->VerificaNovaVersao();
    EXPECT_EQ(Folder.Read(QStringLiteral("zelimo")), QByteArray("antigo"));
    EXPECT_FALSE(Folder.Exists(QStringLiteral("zelimo_novo")));
    EXPECT_TRUE(Executados.isEmpty());
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(PrincipalAtualizacaoTest, ClosingInstallsTheNewExecutableWithoutRestart) {
    const QByteArray novo = "novo";
    Folder.Write(QStringLiteral("zelimo"), "antigo");
    Folder.Write(QStringLiteral("zelimo_old"), "anterior");
    // With no new executable waiting, closing just clears the old backup and does not mark the
    // application as terminated.
    EXPECT_TRUE(Janela->FormCloseQuery());
    EXPECT_FALSE(Folder.Exists(QStringLiteral("zelimo_old")));
    EXPECT_FALSE(Application->Terminated());
    Folder.Write(QStringLiteral("zelimo_novo"), novo);
    // The base64 form of the signature is used here, so the swap too has to accept it.
    Folder.Write(QStringLiteral("zelimo_novo.sig"), Assina(novo).toBase64());
    ManifestoLocal("zelimo_novo.exe", kSeguinte, novo);
    EXPECT_TRUE(Janela->FormCloseQuery());
    EXPECT_EQ(Folder.Read(QStringLiteral("zelimo")), novo);
    EXPECT_EQ(Folder.Read(QStringLiteral("zelimo_old")), QByteArray("antigo"));
    // The difference from VerificaNovaVersao: the files are swapped in the same way, but the user
    // is leaving, so the new program is not started.
    EXPECT_TRUE(Executados.isEmpty());
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(PrincipalAtualizacaoTest, UpdaterLeftByAnUpdateRunsAtShowWhenSigned) {
    const QByteArray updates = "#!/bin/sh\n";
    Folder.Write(QStringLiteral("updates"), "");
    Folder.Write(QStringLiteral("_updates"), updates);
    Folder.Write(QStringLiteral("_updates.sig"), Assina(updates));
    ManifestoLocal("_updates.exe", kSeguinte, updates);
    Janela->FormShow();
    Janela->timeAtualizacao->stop();
    ASSERT_EQ(Executados.size(), 1);
    EXPECT_EQ(Executados[0], QStringList{ProgramFolder() + QStringLiteral("_updates")});
    // Compares only the beginning, with the version following "Versão" without a space. The IP
    // below is also checked by its prefix, since the address depends on the machine.
    EXPECT_TRUE(Janela->PnDados->text().startsWith(
        QStringLiteral("Programa Aplicativo Fiscal para Emissão de Cupom - Versão") + VersaoExecutavel()));
    EXPECT_TRUE(Janela->PnIPMicro->text().startsWith(QStringLiteral("IP: ")));

    // Executados keeps growing, so it is emptied before the second show. The updater and manifest
    // from the first part are still in place, and only the signature is replaced, which makes it
    // the sole reason for the refusal.
    Executados.clear();
    Folder.Write(QStringLiteral("_updates.sig"), Assina("outro"));
    Janela->FormShow();
    Janela->timeAtualizacao->stop();
    EXPECT_TRUE(Executados.isEmpty());
    EXPECT_FALSE(Folder.Exists(QStringLiteral("_updates")));
}

TEST_F(PrincipalAtualizacaoTest, AltXKeepsOnlyValidServerAddresses) {
    struct Caso {
        const char *Digitado;
        bool Cancela;
        const char *Resultado;
        bool Avisa;
    };
    // The order matters because the address carries over: the second case stores "servidor" after
    // trimming the blanks, and the remaining ones expect to find it unchanged. An empty answer is
    // an invalid address and brings the warning, while a cancel says nothing.
    const Caso casos[] = {
        {"192.168.0.10:8080", false, "192.168.0.10:8080", false},
        {" servidor ", false, "servidor", false},
        {"http://outro/suporte", false, "servidor", true},
        {"", false, "servidor", true},
        {"", true, "servidor", false}, // cancelled: the old address stays
    };
    for (const Caso &c : casos) {
        if (c.Cancela)
            Dialogs.ExpectInputCancel(QStringLiteral("Alterar IP Servidor"));
        else
            Dialogs.ExpectInput(QStringLiteral("Alterar IP Servidor"), QString::fromUtf8(c.Digitado));
        if (c.Avisa) Dialogs.ExpectBox(QStringLiteral("Endereço do servidor inválido!")).Containing();
        Janela->ActAlteraIPServer->trigger();
        Dialogs.VerifyAllShown();
        EXPECT_EQ(gIPServidor, QString::fromUtf8(c.Resultado)) << c.Digitado;
        // The INI must agree with the address in memory after refusals and the cancel too,
        // otherwise the next start could use a different server.
        EXPECT_EQ(TIniFile(TFuncoesPAF::ArquivoINI())
                      .ReadString(QStringLiteral("GERAL"), QStringLiteral("IP_SERVIDOR"), {}),
                  gIPServidor)
            << c.Digitado;
    }
    // Looks at the first dialog of the whole loop, the one opened before any case had changed the
    // starting address.
    EXPECT_EQ(Dialogs.Shown().first().Value, QStringLiteral("127.0.0.1"))
        << "the current address is proposed";
    EXPECT_EQ(Dialogs.Shown().first().Text, QStringLiteral("Novo IP:"));
}
