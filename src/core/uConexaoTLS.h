// The TLS of the connection to the integration server: the mode ConfigZel.ini [SERVIDOR] asks for (SSLMODE,
// the PostgreSQL client's sslmode) and the root certificate that verifies the server (SSLROOTCERT).
#pragma once

#include <QString>

class TIniFile;

// The mode when [SERVIDOR] SSLMODE is not set: TLS when the server offers it, unverified, as the client
// always did.
inline constexpr const char *cModoTLSPadrao = "prefer";

// The connect options of the mode and the root certificate ("sslmode=verify-full;sslrootcert='<file>'"),
// read as typed. An unknown mode, a root certificate file that is not there, or a mode that needs TLS on a
// server that is not PostgreSQL raise Exception with the setting to mend.
QString OpcoesTLSServidor(const TIniFile &ini, bool postgres);

// The connect options with their TLS part replaced by tls (the rest, such as connect_timeout, kept).
QString ComOpcoesTLS(const QString &opcoes, const QString &tls);
