// The protected form of stored credentials. Secrets (database and service passwords, tokens) are sealed with
// AES-256-GCM under the installation key; user passwords are kept as salted PBKDF2-HMAC-SHA256 hashes. Both
// forms carry a marker, so values stored in clear by earlier versions are still told apart and read.
//
// The installation key is 32 random bytes in a key file readable only by its owner, made on first use. Its
// path: ZELIMO_KEYFILE when set, else ARQUIVO_CHAVE of Instalacao.ini when set, else the user's configuration
// folder (EmissorDeZelimo/zelimo.key). Tills that share one database must be given a copy of the same file.
#pragma once

#include <QString>

// The path of the installation key file.
QString ArquivoChaveInstalacao();

// A sealed value is bound to the setting that holds it (the "binding": file, section and key, or table and
// column), so it opens only there: copied into another setting it is refused like a value of another key.
QString VinculoIni(const QString &arquivo, const QString &secao, const QString &chave);
QString VinculoColuna(const QString &tabela, const QString &coluna);

// "ENC2:" + base64 of nonce | ciphertext | tag, the binding as associated data. An empty value stays empty.
QString Protege(const QString &value, const QString &vinculo);
// The sealed value opened under its binding; a value of the first sealed form ("ENC1:", bound to nothing)
// still opens, and is sealed in the new form at its next write; a value without a marker (stored in clear)
// comes back as it is. A value that does not open raises Exception
// "Valor protegido inválido ou chave de instalação diferente.".
QString Desprotege(const QString &value, const QString &vinculo);
// The longest sealed form of a clear text of up to that many characters (UTF-16 units; a unit takes at most
// three bytes in UTF-8): what a column that keeps a sealed value must hold.
int TamanhoProtegido(int caracteres);
// The first sealed form, bound to nothing: for values that belong to no setting.
QString Protege(const QString &value);
QString Desprotege(const QString &value);
bool EhProtegido(const QString &value);
// Sealed in the current form (bound to its setting).
bool EhProtegidoVinculado(const QString &value);

// "PBKDF2$<iterations>$<salt>$<hash>", salt and hash in base64, a new random salt each time.
QString HashSenha(const QString &password);
// The typed password against the stored one, in constant time: a hash is derived again; a sealed value is
// opened; anything else is an older clear value compared as it is.
bool ConfereSenha(const QString &typed, const QString &stored);
// The same for a value that may be sealed under a binding.
bool ConfereSenha(const QString &typed, const QString &stored, const QString &vinculo);
bool EhHashSenha(const QString &value);
