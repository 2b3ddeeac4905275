// Detached Ed25519 signatures of downloaded files (the update package and the updater programs). A file
// "<name>" is trusted only when "<name>.sig" beside it holds a valid signature of its exact bytes under the
// public key the terminal ships; nothing that comes over the same download decides what is trusted.
#pragma once

#include <QByteArray>
#include <QString>

// The extension of the signature file beside a signed file.
inline const QString cExtensaoAssinatura = QStringLiteral(".sig");

// The 32 raw bytes of an Ed25519 public key given as base64 of the raw key, base64 of its DER
// SubjectPublicKeyInfo, or a PEM "PUBLIC KEY" block; empty when the text is none of these.
QByteArray ChavePublicaEd25519(const QString &texto);
// The 64 raw bytes of a signature file: the file itself when it is exactly 64 bytes, else its text read as
// base64 (blanks and line ends ignored); empty when neither.
QByteArray LeAssinatura(const QByteArray &conteudo);

// True when the signature (64 raw bytes) of the data is valid under the public key (any form above).
bool VerificaAssinaturaEd25519(const QByteArray &dados, const QByteArray &assinatura,
                               const QString &chavePublica);
// The file against "<file>.sig"; False when either is missing or unreadable, or the signature fails.
bool VerificaAssinaturaArquivo(const QString &arquivo, const QString &chavePublica);

// Signing, for the release of an update (and the tests): the signature of the data under a PEM private key;
// empty when the key is not an Ed25519 private key.
QByteArray AssinaEd25519(const QByteArray &dados, const QByteArray &chavePrivadaPem);
// A new key pair: the private key as PEM, the public key as base64 of its 32 raw bytes.
void GeraChavesEd25519(QByteArray &chavePrivadaPem, QString &chavePublica);

// RSA signatures (PKCS#1 v1.5 over the MD5 of the data) of the terminal's authenticated-data files. A key is
// given as a PEM block, or as base64 of its DER form (PKCS#8 or PKCS#1 private key, SubjectPublicKeyInfo
// public key), so it fits one INI value.
// The signature's raw bytes; empty when the key is not an RSA private key.
QByteArray AssinaRSA(const QByteArray &dados, const QString &chavePrivada);
bool VerificaAssinaturaRSA(const QByteArray &dados, const QByteArray &assinatura, const QString &chavePublica);
// A new key pair of the given size, both as base64 of their DER forms (one line each).
void GeraChavesRSA(int bits, QString &chavePrivada, QString &chavePublica);
