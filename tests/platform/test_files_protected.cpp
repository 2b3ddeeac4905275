/*
 * Covers the sealing of secrets, the key file behind it, password hashes, and the installation
 * settings that build on all of these. Protege seals a text with a key that the first sealing
 * creates, and Desprotege opens it again; a binding ties the sealed text to the place where it is
 * stored. The settings functions read and write one INI file in the program folder, which is
 * created, completed and sealed as it is read. Key and settings live in the case's temporary
 * folder and last until the case ends, so a value sealed early in a case must still open later
 * under the same key.
 */
#include "IniFiles.h"
#include "Instalacao.h"
#include "ProtectedStorage.h"
#include "test_files_support.h"

#include <QFileInfo>

class ProtectedStorageTest : public FilesTest {
protected:
    // The place expected when neither ZELIMO_KEYFILE nor the installation settings name another.
    // It lies under XDG_CONFIG_HOME, which the fixture points at config in the temporary folder.
    QString KeyFile() const { return FDir.filePath(QStringLiteral("config/EmissorDeZelimo/zelimo.key")); }
};

TEST_F(ProtectedStorageTest, SealedValuesRoundTripAndHideTheText) {
    // The samples hold letters outside ASCII, characters with a meaning in INI lines or quoted
    // text, and a text of 2000 characters, so that neither encoding nor length is taken for
    // granted.
    const QStringList values = {QStringLiteral("masterkey"), QStringLiteral("Senha com ç, ã e €"),
                                QStringLiteral("a=b;c\\d\"e'"), QString(2000, QLatin1Char('x'))};
    for (const QString &v : values) {
        const QString sealed = Protege(v);
        EXPECT_TRUE(EhProtegido(sealed));
        EXPECT_TRUE(sealed.startsWith(QStringLiteral("ENC1:")));
        // Five characters are enough to make a chance match in base64 text unlikely, about one in
        // 64^5, or a billion, at a given position.
        EXPECT_FALSE(sealed.contains(v.left(5)));
        EXPECT_NE(Protege(v), sealed) << "a fresh nonce each time";
        EXPECT_EQ(Desprotege(sealed), v);
    }
    // Empty text stays empty, so a secret that was never set can still be told from one that was.
    EXPECT_EQ(Protege(QString()), QString());
}

TEST_F(ProtectedStorageTest, BoundValuesOpenOnlyUnderTheirBinding) {
    // The binding is made of the file, the section and the key under which the value will be
    // stored.
    const QString dados = VinculoIni(QStringLiteral("ConfigZel.ini"), QStringLiteral("DADOS"), QStringLiteral("SENHA"));
    const QString sealed = Protege(QStringLiteral("masterkey"), dados);
    EXPECT_TRUE(sealed.startsWith(QStringLiteral("ENC2:")));
    EXPECT_TRUE(EhProtegido(sealed));
    EXPECT_TRUE(EhProtegidoVinculado(sealed));
    EXPECT_EQ(Desprotege(sealed, dados), QStringLiteral("masterkey"));
    // Names are found without regard to case, as the files are.
    EXPECT_EQ(Desprotege(sealed, VinculoIni(QStringLiteral("configzel.INI"), QStringLiteral("dados"),
                                            QStringLiteral("senha"))),
              QStringLiteral("masterkey"));
    // Another section, a binding from VinculoColuna and an empty binding all differ from dados, so
    // opening must throw and not hand out the text in the wrong place.
    for (const QString &outro :
         {VinculoIni(QStringLiteral("ConfigZel.ini"), QStringLiteral("RETAGUARDA"), QStringLiteral("SENHA")),
          VinculoColuna(QStringLiteral("CONFIG"), QStringLiteral("SENHA")), QString()})
        EXPECT_THROW(Desprotege(sealed, outro), Exception) << outro.toStdString();
    EXPECT_THROW(Desprotege(sealed), Exception) << "a bound value never opens unbound";
    // The first form still opens wherever it is read.
    const QString antigo = Protege(QStringLiteral("antiga"));
    EXPECT_FALSE(EhProtegidoVinculado(antigo));
    // A value of the ENC1 form carries no binding, so the one passed in does not matter. Clear
    // text comes back unchanged too, which lets one file hold a mixture of all the forms.
    EXPECT_EQ(Desprotege(antigo, dados), QStringLiteral("antiga"));
    EXPECT_EQ(Desprotege(QStringLiteral("em claro"), dados), QStringLiteral("em claro"));
}

TEST_F(ProtectedStorageTest, ClearValuesOfEarlierVersionsReadAsTheyAre) {
    // Only the exact prefix with its colon marks a sealed value. ENC1 lacks the colon and enc1:abc
    // is in lower case, so both count as clear text.
    for (const QString &v :
         {QStringLiteral("masterkey"), QString(), QStringLiteral("ENC1"), QStringLiteral("enc1:abc")}) {
        EXPECT_FALSE(EhProtegido(v));
        EXPECT_EQ(Desprotege(v), v);
    }
    EXPECT_FALSE(QFileInfo::exists(KeyFile())) << "reading clear values makes no key";
}

TEST_F(ProtectedStorageTest, TamperedOrForeignValuesAreRefused) {
    const QString sealed = Protege(QStringLiteral("segredo"));
    // Skips the five characters of ENC1: and decodes the rest, so that the damage is done to the
    // bytes themselves. Encoded again they are still valid base64, and the refusal has to come
    // from the check of the content.
    QByteArray raw = QByteArray::fromBase64(sealed.mid(5).toLatin1());
    QList<QString> bad;
    // A single flipped bit in any of the three parts must be enough for a refusal.
    for (int at : {0, 13, static_cast<int>(raw.size()) - 1}) { // nonce, text, tag
        QByteArray t = raw;
        t[at] = static_cast<char>(t[at] ^ 0x01);
        bad << QStringLiteral("ENC1:") + QString::fromLatin1(t.toBase64());
    }
    // These are malformed in other ways: nothing after the prefix, characters that are not base64,
    // too few bytes, and the last four characters missing, which costs up to three bytes of the
    // tag.
    bad << QStringLiteral("ENC1:") << QStringLiteral("ENC1:***")
        << QStringLiteral("ENC1:") + QString::fromLatin1(raw.left(20).toBase64())
        << sealed.left(sealed.size() - 4);
    for (const QString &b : bad) {
        // Caught by hand and not with EXPECT_THROW, because the message counts as well: it must be
        // the same for every kind of damage.
        try {
            Desprotege(b);
            ADD_FAILURE() << "accepted " << b.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Valor protegido inválido ou chave de instalação diferente."));
        }
    }
    // Another installation's key does not open it either.
    FEnv.Set("ZELIMO_KEYFILE", FDir.filePath(QStringLiteral("outra.key")));
    EXPECT_THROW(Desprotege(sealed), Exception) << "no key file there";
    // Sealing makes a key at the new path, so the next refusal comes from a different key and no
    // longer from a missing one.
    Protege(QStringLiteral("faz a chave"));
    EXPECT_THROW(Desprotege(sealed), Exception);
}

TEST_F(ProtectedStorageTest, KeyFileIsMadeOnceReadableOnlyByItsOwner) {
    // The path can be asked for before anything is sealed; the file itself appears with the first
    // Protege below.
    EXPECT_EQ(ArquivoChaveInstalacao(), KeyFile());
    const QString sealed = Protege(QStringLiteral("x"));
    ASSERT_TRUE(QFileInfo::exists(KeyFile()));
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    // The mask keeps the group and other bits alone, so an empty result means that nobody but the
    // owner has any right. The folder is held to the same rule on the next line.
    EXPECT_EQ(QFileInfo(KeyFile()).permissions() & others, QFile::Permissions()) << "only the owner's bits";
    EXPECT_EQ(QFileInfo(QFileInfo(KeyFile()).path()).permissions() & others, QFile::Permissions());
    // The key is stored as base64 text and must decode to 32 bytes, that is 256 bits.
    EXPECT_EQ(QByteArray::fromBase64(Bytes(KeyFile()).trimmed()).size(), 32);
    const QByteArray key = Bytes(KeyFile());
    // A second sealing must reuse the key. A new one would make all values sealed before
    // unreadable.
    Protege(QStringLiteral("y"));
    EXPECT_EQ(Bytes(KeyFile()), key) << "made once";

    // A copy given to another till opens the same values, and gets its rights narrowed.
    const QString copy = FDir.filePath(QStringLiteral("copia.key"));
    Write(copy, key);
    // The rights are widened on purpose, so that the narrowing done when the key is used can be
    // seen.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    FEnv.Set("ZELIMO_KEYFILE", copy);
    EXPECT_EQ(ArquivoChaveInstalacao(), copy);
    EXPECT_EQ(Desprotege(sealed), QStringLiteral("x"));
    EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // The file exists but holds no key, so sealing must throw and not go on with whatever is
    // there.
    Write(copy, "não é chave");
    EXPECT_THROW(Protege(QStringLiteral("z")), Exception);
}

TEST_F(ProtectedStorageTest, KeyFilePathMayComeFromTheInstallationSettings) {
    // Written before the first sealing, so that no key has been made at the default place. The
    // Windows-form path is expected under FRoot, as NativePath would turn it.
    TIniFile(FHome + QStringLiteral("Instalacao.ini"))
        .WriteString(QStringLiteral("INSTALACAO"), QStringLiteral("ARQUIVO_CHAVE"),
                     QStringLiteral("C:\\chaves\\loja.key"));
    EXPECT_EQ(ArquivoChaveInstalacao(), FRoot + QStringLiteral("C/chaves/loja.key"));
    const QString sealed = Protege(QStringLiteral("v"));
    EXPECT_TRUE(QFileInfo::exists(FRoot + QStringLiteral("C/chaves/loja.key")));
    EXPECT_EQ(Desprotege(sealed), QStringLiteral("v"));
    FEnv.Set("ZELIMO_KEYFILE", FDir.filePath(QStringLiteral("env.key"))); // the environment wins
    EXPECT_EQ(ArquivoChaveInstalacao(), FDir.filePath(QStringLiteral("env.key")));
}

TEST_F(ProtectedStorageTest, PasswordHashes) {
    const QString hash = HashSenha(QStringLiteral("Senha1ç"));
    EXPECT_TRUE(EhHashSenha(hash));
    // The parts are scheme, iteration count, salt and derived key. A dollar sign does not occur in
    // base64, so the split cannot cut through the last two.
    const QStringList parts = hash.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("PBKDF2"));
    EXPECT_EQ(parts[1], QStringLiteral("100000"));
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    EXPECT_NE(HashSenha(QStringLiteral("Senha1ç")), hash) << "a fresh salt each time";

    EXPECT_TRUE(ConfereSenha(QStringLiteral("Senha1ç"), hash));
    // Another letter case, a plain c for ç, an empty text and a trailing space must all fail: the
    // typed text is neither folded nor trimmed before it is compared.
    for (const QString &wrong :
         {QStringLiteral("senha1ç"), QStringLiteral("Senha1c"), QString(), QStringLiteral("Senha1ç ")})
        EXPECT_FALSE(ConfereSenha(wrong, hash)) << wrong.toStdString();
    // The hash itself is no password. If it were compared as clear text, whoever can read the
    // stored value could type it in.
    EXPECT_FALSE(ConfereSenha(hash, hash));
}

TEST_F(ProtectedStorageTest, PasswordCheckReadsEveryStoredForm) {
    struct Case {
        QString stored;
        QString typed;
        bool equal;
    };
    // A stored password may be clear, sealed or hashed, and the comparison is exact in each form.
    // The broken hashes must give false, not throw and not be compared as clear text. The count
    // 999999999 is about ten thousand times the 100000 that HashSenha writes, so running it would
    // hold up the check for very long.
    const Case cases[] = {
        {QStringLiteral("1234"), QStringLiteral("1234"), true}, // older clear value
        {QStringLiteral("1234"), QStringLiteral("12345"), false},
        {QString(), QString(), true},
        {Protege(QStringLiteral("ZELIMO01")), QStringLiteral("ZELIMO01"), true},
        {Protege(QStringLiteral("ZELIMO01")), QStringLiteral("zelimo01"), false},
        {QStringLiteral("PBKDF2$0$AAAA$AAAAAAAAAAAAAAAAAAAAAA=="), QString(), false}, // no iterations
        {QStringLiteral("PBKDF2$999999999$AAAA$AAAAAAAAAAAAAAAAAAAAAA=="), QString(),
         false}, // too many to run
        {QStringLiteral("PBKDF2$1000$***$AAAA"), QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConfereSenha(c.typed, c.stored), c.equal) << c.stored.toStdString();
}

using InstalacaoTest = ProtectedStorageTest;

TEST_F(InstalacaoTest, WrittenWithDefaultsSecretsSealed) {
    // This first read creates the settings file, which the checks below then look at directly, so
    // it has to come first.
    EXPECT_EQ(LeInstalacao(QStringLiteral("IP_SERVIDOR")), QStringLiteral("127.0.0.1"));
    TIniFile ini(FHome + QStringLiteral("Instalacao.ini"));
    QStringList keys;
    for (const TChaveInstalacao &c : ChavesInstalacao())
        keys << QString::fromLatin1(c.Chave);
    // Comparing the lists fixes the order of the keys in the file as well as their number.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("INSTALACAO")), keys);
    for (const TChaveInstalacao &c : ChavesInstalacao()) {
        const QString key = QString::fromLatin1(c.Chave);
        const QString stored = ini.ReadString(QStringLiteral("INSTALACAO"), key, {});
        const QString def = QString::fromUtf8(c.Padrao);
        // A secret with an empty default is stored empty, as Protege leaves empty text alone; one
        // with a default is sealed, and the other keys stay legible.
        EXPECT_EQ(EhProtegido(stored), c.Secreta && !def.isEmpty()) << c.Chave;
        EXPECT_EQ(LeInstalacao(key), def) << c.Chave;
    }
    EXPECT_EQ(LeInstalacao(Instalacao::SENHA_ADMIN_BANCO), QStringLiteral("masterkey"));
    EXPECT_EQ(LeInstalacao(Instalacao::URL_ATUALIZACAO), QString());
    // The key is given in lower case and must still be found. Only the length of the value is
    // checked here.
    EXPECT_EQ(LeInstalacao(QStringLiteral("senha_supervisor")).size(), 8);
    EXPECT_EQ(LeInstalacao(QStringLiteral("NAO_EXISTE")), QString());
    EXPECT_FALSE(Bytes(FHome + QStringLiteral("Instalacao.ini")).contains("masterkey"));
}

TEST_F(InstalacaoTest, MissingKeysAreAddedAndClearSecretsSealed) {
    // File name and section are spelled differently from the defaults, and there are a comment,
    // CRLF line ends and a foreign section, all of which must outlive the rewriting.
    Write(FHome + QStringLiteral("instalacao.INI"),
          "; instalado pela loja\r\n[Instalacao]\r\nSENHA_SUPERVISOR=LOJA2026\r\n"
          "TELEFONE_SUPORTE=(11) 5555-0000\r\n[OUTRA]\r\nx=1\r\n");
    EXPECT_EQ(LeInstalacao(Instalacao::SENHA_SUPERVISOR), QStringLiteral("LOJA2026"));
    EXPECT_EQ(LeInstalacao(Instalacao::TELEFONE_SUPORTE), QStringLiteral("(11) 5555-0000"));
    EXPECT_EQ(LeInstalacao(Instalacao::SENHA_ADMIN_BANCO), QStringLiteral("masterkey"));
    const QByteArray text = Bytes(FHome + QStringLiteral("instalacao.INI"));
    EXPECT_FALSE(text.contains("LOJA2026"));
    // The password is sealed in its own line, and the ENC2 form shows that it was bound on the
    // way.
    EXPECT_TRUE(text.startsWith("; instalado pela loja\r\n[Instalacao]\r\nSENHA_SUPERVISOR=ENC2:"));
    // The missing keys go into the existing section, not to the end of the file, so the section
    // after it stays last and unchanged.
    EXPECT_TRUE(text.endsWith("[OUTRA]\r\nx=1\r\n"));
    // The file is found under its own spelling; a second one named Instalacao.ini beside it would
    // split the settings.
    EXPECT_EQ(QDir(FHome).entryList(QDir::Files), QStringList{QStringLiteral("instalacao.INI")});
    EXPECT_TRUE(ConfereSenhaInstalacao(Instalacao::SENHA_SUPERVISOR, QStringLiteral("LOJA2026")));
    EXPECT_FALSE(ConfereSenhaInstalacao(Instalacao::SENHA_SUPERVISOR, QStringLiteral("loja2026")));
}

TEST_F(InstalacaoTest, SealedValuesAreBoundToTheirKey) {
    GravaInstalacao(Instalacao::SENHA_SUPERVISOR, QStringLiteral("SUPER1"));
    GravaInstalacao(Instalacao::SENHA_ADMINISTRADOR, QStringLiteral("ADMIN1"));
    TIniFile ini(ArquivoInstalacao());
    const QString sec = QStringLiteral("INSTALACAO");
    // Read through TIniFile to get the sealed text as stored, since LeInstalacao would open it.
    const QString supervisor = ini.ReadString(sec, QStringLiteral("SENHA_SUPERVISOR"), {});
    EXPECT_TRUE(EhProtegidoVinculado(supervisor));
    // The supervisor's sealed value copied over the administrator's is no administrator password.
    ini.WriteString(sec, QStringLiteral("SENHA_ADMINISTRADOR"), supervisor);
    // A throw, not false: the value cannot be opened under this key's binding, which is another
    // matter than a wrong password.
    EXPECT_THROW(ConfereSenhaInstalacao(Instalacao::SENHA_ADMINISTRADOR, QStringLiteral("SUPER1")), Exception);
    EXPECT_THROW(LeInstalacao(Instalacao::SENHA_ADMINISTRADOR), Exception);

    // A value of the first sealed form still reads and is sealed again, bound, when the file is next read.
    ini.WriteString(sec, QStringLiteral("SENHA_ADMINISTRADOR"), Protege(QStringLiteral("ANTIGA")));
    EXPECT_EQ(LeInstalacao(Instalacao::SENHA_ADMINISTRADOR), QStringLiteral("ANTIGA"));
    EXPECT_TRUE(EhProtegidoVinculado(ini.ReadString(sec, QStringLiteral("SENHA_ADMINISTRADOR"), {})));
    EXPECT_TRUE(ConfereSenhaInstalacao(Instalacao::SENHA_ADMINISTRADOR, QStringLiteral("ANTIGA")));
}

TEST_F(InstalacaoTest, WritesSealSecretsOnly) {
    GravaInstalacao(Instalacao::SENHA_ADMINISTRADOR, QStringLiteral("nova ç"));
    GravaInstalacao(Instalacao::URL_ATUALIZACAO, QStringLiteral("http://127.0.0.1:8080/suporte/zelimo/"));
    TIniFile ini(ArquivoInstalacao());
    EXPECT_TRUE(
        EhProtegido(ini.ReadString(QStringLiteral("INSTALACAO"), QStringLiteral("SENHA_ADMINISTRADOR"), {})));
    EXPECT_EQ(ini.ReadString(QStringLiteral("INSTALACAO"), QStringLiteral("URL_ATUALIZACAO"), {}),
              QStringLiteral("http://127.0.0.1:8080/suporte/zelimo/"));
    EXPECT_EQ(LeInstalacao(Instalacao::SENHA_ADMINISTRADOR), QStringLiteral("nova ç"));
    EXPECT_EQ(LeInstalacao(Instalacao::URL_ATUALIZACAO),
              QStringLiteral("http://127.0.0.1:8080/suporte/zelimo/"));
    EXPECT_TRUE(ConfereSenhaInstalacao(Instalacao::SENHA_ADMINISTRADOR, QStringLiteral("nova ç")));

    // A hash put in place of a comparison-only password is checked as a hash.
    GravaInstalacao(Instalacao::CONTATO_TECNICO, QStringLiteral("x"));
    // Written past GravaInstalacao, which would seal the hash like any other secret.
    TIniFile(ArquivoInstalacao())
        .WriteString(QStringLiteral("INSTALACAO"), QStringLiteral("SENHA_ADMINISTRADOR"),
                     HashSenha(QStringLiteral("h")));
    EXPECT_TRUE(ConfereSenhaInstalacao(Instalacao::SENHA_ADMINISTRADOR, QStringLiteral("h")));
}

TEST_F(InstalacaoTest, AProgramFolderThatCannotBeWrittenStillReadsDefaults) {
    // This folder is never made, so no settings file can be written into it. The reads must still
    // return the defaults and not throw.
    FEnv.Set("ZELIMO_HOME", FDir.filePath(QStringLiteral("naoexiste")));
    EXPECT_EQ(LeInstalacao(Instalacao::IP_SERVIDOR), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(LeInstalacao(Instalacao::SENHA_ADMIN_BANCO), QStringLiteral("masterkey"));
}

TEST_F(InstalacaoTest, AFileIsWrittenOnceForAllItsChangesAndAFileThatIsCompleteIsReadOnceAndNotWritten) {
    // A file the installer wrote by hand: one password in clear and a long note of his own, the rest missing.
    const QString path = FHome + QStringLiteral("Instalacao.ini");
    // With 4 MB in the file, one full read or write of it far outweighs the other input and output
    // of the process, so byte counts can tell one pass from two.
    const QByteArray nota(4 * 1024 * 1024, 'n');
    Write(path, "[INSTALACAO]\r\nSENHA_SUPERVISOR=LOJA2026\r\nNOTA=" + nota + "\r\n");
    Envelhece(path, time(nullptr) - 3600);
    // The counter covers the whole process since its start, so only the difference across the next
    // read means anything.
    const qint64 gravados = BytesDoProcesso("wchar");
    EXPECT_EQ(LeInstalacao(Instalacao::CEP_TEMPO_MAXIMO), QStringLiteral("15"));
    const qint64 tamanho = QFileInfo(path).size();
    // One write of the whole file costs about tamanho, a little over 4 MB, and two would reach the
    // limit of twice that. Writing once for each added key would go far beyond it.
    EXPECT_LT(BytesDoProcesso("wchar") - gravados, 2 * tamanho)
        << "the missing keys and the seal in one write";
    // The one extra key is the installer's own NOTA, which is kept among the known ones.
    EXPECT_EQ(TIniFile(path).ReadSection(QStringLiteral("INSTALACAO")).size(),
              qsizetype(ChavesInstalacao().size()) + 1);
    EXPECT_FALSE(Bytes(path).contains("LOJA2026"));
    EXPECT_TRUE(Bytes(path).contains("NOTA=" + nota + "\r\n"));

    // Complete now and left alone: every key read again and again, and the password checked, neither
    // writes the file nor reads it more than once.
    Envelhece(path, time(nullptr) - 3600);
    // Taken after the file was set back an hour, so that even a quick rewrite would leave a
    // clearly different time.
    const TCarimboArquivo completo = CarimboArquivo(path);
    // Twenty rounds over all the keys would cost tamanho each time if every call read the file.
    // The limit of twice tamanho leaves room for a single read.
    const qint64 lidos = BytesDoProcesso("rchar");
    for (int vez = 0; vez < 20; ++vez)
        for (const TChaveInstalacao &c : ChavesInstalacao())
            LeInstalacao(QString::fromLatin1(c.Chave));
    EXPECT_EQ(LeInstalacao(Instalacao::SENHA_SUPERVISOR), QStringLiteral("LOJA2026"));
    EXPECT_TRUE(ConfereSenhaInstalacao(Instalacao::SENHA_SUPERVISOR, QStringLiteral("LOJA2026")));
    EXPECT_TRUE(CarimboArquivo(path) == completo) << "not written again";
    EXPECT_LT(BytesDoProcesso("rchar") - lidos, 2 * tamanho) << "read once";

    // A changed value is written; a password typed in clear afterwards is sealed at the next read.
    GravaInstalacao(Instalacao::TELEFONE_SUPORTE, QStringLiteral("(11) 5555-0000"));
    EXPECT_FALSE(CarimboArquivo(path) == completo);
    EXPECT_EQ(LeInstalacao(Instalacao::TELEFONE_SUPORTE), QStringLiteral("(11) 5555-0000"));
    // Goes past GravaInstalacao, so the password lands in clear. The next LeInstalacao must notice
    // that the file changed although its content was read before.
    TIniFile(path).WriteString(QStringLiteral("INSTALACAO"), QStringLiteral("SENHA_ADMINISTRADOR"),
                               QStringLiteral("NOVA1"));
    EXPECT_EQ(LeInstalacao(Instalacao::SENHA_ADMINISTRADOR), QStringLiteral("NOVA1"));
    EXPECT_FALSE(Bytes(path).contains("NOVA1"));
    EXPECT_TRUE(Bytes(path).contains("NOTA=" + nota + "\r\n"));
}
