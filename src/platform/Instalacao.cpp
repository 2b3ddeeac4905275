#include "Instalacao.h"

#include "IniFiles.h"
#include "Paths.h"
#include "ProtectedStorage.h"

#include <array>
#include <mutex>
#include <QHash>
#include <QList>
#include <utility>

namespace {

const QString kSecao = QStringLiteral("INSTALACAO");

// Defaults the system leaves to the installation. Nothing points outside the machine: no update address,
// the server on this machine; the contact values are filled in by whoever installs the terminal. The update
// public key is the one the releases are signed with.
constexpr std::array<TChaveInstalacao, 20> kChaves = {{
    {Instalacao::SENHA_ADMIN_BANCO, "masterkey", true},
    {Instalacao::SENHA_INICIAL_USUARIO, "1234", true},
    {Instalacao::SENHA_SUPERVISOR, "ZELIMO01", true},
    {Instalacao::SENHA_ADMINISTRADOR, "ADMIN", true},
    {Instalacao::CONTATO_TECNICO, "Software Orvalis", false},
    {Instalacao::CONTATO_TECNICO_CNPJ, "", false},
    {Instalacao::CONTATO_TECNICO_EMAIL, "", false},
    {Instalacao::CONTATO_TECNICO_FONE, "", false},
    {Instalacao::CODIGO_SEGURANCA, "", true},
    {Instalacao::TELEFONE_SUPORTE, "", false},
    {Instalacao::URL_ATUALIZACAO, "", false},
    {Instalacao::CHAVE_PUBLICA_ATUALIZACAO, "NitsQ/TODnVZfya6n8Moz7voEEDgEfo2cUKIQvVPeqQ=", false},
    {Instalacao::IP_SERVIDOR, "127.0.0.1", false},
    {Instalacao::ARQUIVO_CHAVE, "", false},
    {Instalacao::TECLADO_VIRTUAL, "onboard", false},
    {Instalacao::DOWNLOAD_TEMPO_MAXIMO, "600", false},
    {Instalacao::DOWNLOAD_TAMANHO_MAXIMO, "512", false},
    {Instalacao::CEP_SERVICO_CEPWSDL, "", false},
    {Instalacao::CEP_SERVICO_ICEP, "", false},
    {Instalacao::CEP_TEMPO_MAXIMO, "15", false},
}};

const TChaveInstalacao *Procura(const QString &key) {
    for (const TChaveInstalacao &c : kChaves)
        if (key.compare(QLatin1String(c.Chave), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QString Vinculo(const QString &key) {
    return VinculoIni(QStringLiteral("Instalacao.ini"), kSecao, key);
}

QString Armazenado(const TChaveInstalacao *chave, const QString &value) {
    return chave && chave->Secreta ? Protege(value, Vinculo(QLatin1String(chave->Chave))) : value;
}

} // namespace

std::span<const TChaveInstalacao> ChavesInstalacao() {
    return kChaves;
}

QString ArquivoInstalacao() {
    return FindFile(ProgramFolder() + QStringLiteral("Instalacao.ini"));
}

namespace {

// The file's state right after it was last made complete in this process, by path: while it stays so, a read
// takes its keys as they are (from the settings files' memory) and the file is neither checked nor written
// again. An edit from outside is a new state, checked at the next read.
std::mutex gGarantidasMutex;
QHash<QString, TCarimboArquivo> &Garantidas() {
    static QHash<QString, TCarimboArquivo> garantidas;
    return garantidas;
}

void Garantida(const QString &path) {
    const TCarimboArquivo carimbo = CarimboArquivo(path);
    std::lock_guard lock(gGarantidasMutex);
    Garantidas().insert(path, carimbo);
}

bool JaGarantida(const QString &path) {
    const TCarimboArquivo carimbo = CarimboArquivo(path);
    std::lock_guard lock(gGarantidasMutex);
    const auto it = Garantidas().constFind(path);
    return it != Garantidas().cend() && *it == carimbo;
}

// The file as read now, made complete first when it changed since it last was.
TIniFile Completa() {
    const QString path = ArquivoInstalacao();
    if (!JaGarantida(path)) {
        try {
            GaranteInstalacao();
        } catch (const EIniFileException &) {
            // A program folder the terminal may not write: the settings still read, with their defaults; the
            // write is tried again at the next start or when the file changes.
            Garantida(path);
        }
    }
    return TIniFile(path);
}

QString Padrao(const QString &key) {
    const TChaveInstalacao *chave = Procura(key);
    return chave ? QString::fromUtf8(chave->Padrao) : QString();
}

} // namespace

void GaranteInstalacao() {
    const QString path = ArquivoInstalacao();
    TIniFile ini(path);
    QHash<QString, QString> atuais;
    for (const QString &line : ini.ReadSectionValues(kSecao)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        atuais.insert(line.left(eq).toUpper(), line.mid(eq + 1));
    }
    QList<std::pair<QString, QString>> mudancas;
    for (const TChaveInstalacao &c : kChaves) {
        const QString key = QLatin1String(c.Chave);
        const auto it = atuais.constFind(key);
        if (it == atuais.cend())
            mudancas.append({key, Armazenado(&c, QString::fromUtf8(c.Padrao))});
        else if (c.Secreta && !it->isEmpty() && !EhProtegidoVinculado(*it) && !EhHashSenha(*it))
            // Clear values and values of the first sealed form are sealed again, bound to their key.
            mudancas.append({key, Protege(Desprotege(*it), Vinculo(key))});
    }
    // One write for all the changes; a complete file is not written at all.
    ini.WriteStrings(kSecao, mudancas);
    Garantida(path);
}

QString LeInstalacao(const QString &key) {
    return Desprotege(Completa().ReadString(kSecao, key, Padrao(key)), Vinculo(key));
}

void GravaInstalacao(const QString &key, const QString &value) {
    TIniFile(ArquivoInstalacao()).WriteString(kSecao, key, Armazenado(Procura(key), value));
}

bool ConfereSenhaInstalacao(const QString &key, const QString &typed) {
    return ConfereSenha(typed, Completa().ReadString(kSecao, key, Padrao(key)), Vinculo(key));
}
