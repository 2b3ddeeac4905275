#include "Instalacao.h"

#include "IniFiles.h"
#include "Paths.h"
#include "ProtectedStorage.h"

#include <array>
#include <QHash>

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

void GaranteInstalacao() {
    TIniFile ini(ArquivoInstalacao());
    QHash<QString, QString> atuais;
    for (const QString &line : ini.ReadSectionValues(kSecao)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        atuais.insert(line.left(eq).toUpper(), line.mid(eq + 1));
    }
    for (const TChaveInstalacao &c : kChaves) {
        const QString key = QLatin1String(c.Chave);
        const auto it = atuais.constFind(key);
        if (it == atuais.cend())
            ini.WriteString(kSecao, key, Armazenado(&c, QString::fromUtf8(c.Padrao)));
        else if (c.Secreta && !it->isEmpty() && !EhProtegidoVinculado(*it) && !EhHashSenha(*it))
            // Clear values and values of the first sealed form are sealed again, bound to their key.
            ini.WriteString(kSecao, key, Protege(Desprotege(*it), Vinculo(key)));
    }
}

QString LeInstalacao(const QString &key) {
    try {
        GaranteInstalacao();
    } catch (const EIniFileException &) {
        // A program folder the terminal may not write: the settings still read, with their defaults.
    }
    const TChaveInstalacao *chave = Procura(key);
    const QString def = chave ? QString::fromUtf8(chave->Padrao) : QString();
    return Desprotege(TIniFile(ArquivoInstalacao()).ReadString(kSecao, key, def), Vinculo(key));
}

void GravaInstalacao(const QString &key, const QString &value) {
    TIniFile(ArquivoInstalacao()).WriteString(kSecao, key, Armazenado(Procura(key), value));
}

bool ConfereSenhaInstalacao(const QString &key, const QString &typed) {
    try {
        GaranteInstalacao();
    } catch (const EIniFileException &) {
    }
    const TChaveInstalacao *chave = Procura(key);
    const QString def = chave ? QString::fromUtf8(chave->Padrao) : QString();
    return ConfereSenha(typed, TIniFile(ArquivoInstalacao()).ReadString(kSecao, key, def), Vinculo(key));
}
