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

// "ENC1:" + base64 of nonce | ciphertext | tag. An empty value stays empty.
QString Protege(const QString &value);
// The sealed value opened; a value without the marker (stored in clear) comes back as it is. A value that
// does not open under this installation's key raises Exception
// "Valor protegido inválido ou chave de instalação diferente.".
QString Desprotege(const QString &value);
bool EhProtegido(const QString &value);

// "PBKDF2$<iterations>$<salt>$<hash>", salt and hash in base64, a new random salt each time.
QString HashSenha(const QString &password);
// The typed password against the stored one, in constant time: a hash is derived again; a sealed value is
// opened; anything else is an older clear value compared as it is.
bool ConfereSenha(const QString &typed, const QString &stored);
bool EhHashSenha(const QString &value);
