// Settings of the installation: what the system takes as given by whoever installs it (passwords, the
// software house's contact, the update address). They live in Instalacao.ini beside the program, section
// [INSTALACAO], written with the defaults below when missing (missing keys are added); secrets are kept
// sealed (Protege), and a secret typed into the file in clear is sealed the next time the file is read after
// that edit.
#pragma once

#include <QString>
#include <span>

struct TChaveInstalacao {
    const char *Chave;
    const char *Padrao;
    bool Secreta;
};

namespace Instalacao {
inline constexpr char SENHA_ADMIN_BANCO[] = "SENHA_ADMIN_BANCO"; // the Firebird administrator's password
inline constexpr char SENHA_INICIAL_USUARIO[] = "SENHA_INICIAL_USUARIO"; // of the default user ADMIN
inline constexpr char SENHA_SUPERVISOR[] = "SENHA_SUPERVISOR";           // guards the connection settings
inline constexpr char SENHA_ADMINISTRADOR[] = "SENHA_ADMINISTRADOR";     // the administrator-password dialog
inline constexpr char CONTATO_TECNICO[] = "CONTATO_TECNICO";             // technical contact: name
inline constexpr char CONTATO_TECNICO_CNPJ[] = "CONTATO_TECNICO_CNPJ";   // tax number, 14 digits
inline constexpr char CONTATO_TECNICO_EMAIL[] = "CONTATO_TECNICO_EMAIL";
inline constexpr char CONTATO_TECNICO_FONE[] = "CONTATO_TECNICO_FONE"; // phone digits
inline constexpr char CODIGO_SEGURANCA[] = "CODIGO_SEGURANCA";         // technical-responsible security code
inline constexpr char TELEFONE_SUPORTE[] = "TELEFONE_SUPORTE";         // footer of the cash reports
inline constexpr char URL_ATUALIZACAO[] = "URL_ATUALIZACAO";           // update base address; empty: none due
inline constexpr char CHAVE_PUBLICA_ATUALIZACAO[] = "CHAVE_PUBLICA_ATUALIZACAO"; // Ed25519, base64 or PEM
inline constexpr char IP_SERVIDOR[] = "IP_SERVIDOR";     // default update and support server
inline constexpr char ARQUIVO_CHAVE[] = "ARQUIVO_CHAVE"; // installation key file; empty: default
inline constexpr char TECLADO_VIRTUAL[] = "TECLADO_VIRTUAL"; // on-screen keyboard program and arguments
inline constexpr char DOWNLOAD_TEMPO_MAXIMO[] = "DOWNLOAD_TEMPO_MAXIMO";     // whole download, in seconds
inline constexpr char DOWNLOAD_TAMANHO_MAXIMO[] = "DOWNLOAD_TAMANHO_MAXIMO"; // one downloaded file, in MiB
// The postal-code web services of the customer registration: the endpoints of "urn:cepwsdl" (ConsultarCEP)
// and "urn:CEPIntf-ICEP" (LogradourosPorNome), empty until the shop sets them, and one call's deadline.
inline constexpr char CEP_SERVICO_CEPWSDL[] = "CEP_SERVICO_CEPWSDL";
inline constexpr char CEP_SERVICO_ICEP[] = "CEP_SERVICO_ICEP";
inline constexpr char CEP_TEMPO_MAXIMO[] = "CEP_TEMPO_MAXIMO"; // in seconds
} // namespace Instalacao

// The keys of [INSTALACAO] in file order, with their defaults.
std::span<const TChaveInstalacao> ChavesInstalacao();

// ProgramFolder() + "Instalacao.ini" (found case-insensitively).
QString ArquivoInstalacao();

// Writes the file with its defaults when missing, adds missing keys and seals clear secrets, all in one
// write; a complete file is read and not written. Run at the start, and again by a read that finds the file
// changed.
void GaranteInstalacao();

// The value, unsealed; a key missing from the file gives its default (an unknown key: empty). The file is
// read once and taken from memory while it does not change.
QString LeInstalacao(const QString &key);
// Stores the value, sealed when the key is a secret.
void GravaInstalacao(const QString &key, const QString &value);
// The typed password against the stored one (sealed, hashed or clear), in constant time.
bool ConfereSenhaInstalacao(const QString &key, const QString &typed);
