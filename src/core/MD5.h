// The terminal's digest unit: the record digest stamped in MD5REGISTRO and the plain digest of files.
// MD5Texto is not a plain MD5 of the text: stored digests depend on its exact byte walk and padding.
#pragma once

#include <array>
#include <cstdint>
#include <QString>

using MD5Digest = std::array<std::uint8_t, 16>;

class TDataSet;

// The digest of a text as the system has always computed it (stored record digests depend on it).
MD5Digest MD5Texto(const QString &texto);
// 32 lowercase hexadecimal digits, two per byte in byte order.
QString MD5TextoHex(const MD5Digest &digest);
// Plain RFC 1321 digest of a file's bytes; a file that cannot be read gives the digest of no data.
MD5Digest MD5Arquivo(const QString &nomeArquivo);
// Digest text of the dataset's current record over its declared fields, MD5REGISTRO left out.
QString MD5Registro(TDataSet &dataset);
