// The bound of a connect to a database server. A server that takes the connection and never answers would
// hold the till's only thread for minutes (the Firebird client waits three; libpq without end): the
// PostgreSQL connect carries its own connect_timeout, and a Firebird server is first tried once by the
// client library with its ConnectionTimeout set for that attachment, since the Qt driver cannot pass it.
#pragma once

#include <QString>

// Whether a Firebird database text reaches a server ("host:path", "host/port:path") rather than naming a
// file the embedded engine opens; the server part ("host" or "host/port") in servidor when given.
bool EhBancoServidor(const QString &database, QString *servidor = nullptr);

// One attachment to a Firebird server database with the client bound to `segundos`, detached at once.
// True when the server answered, whatever it answered (a refused login is the driver's to report); False
// with the client's text in falha when it could not be reached or did not answer in time, and in recusou
// (when given) whether the connection itself was refused (nothing listening, no route to the machine) rather
// than left unanswered.
bool SondaServidorFirebird(const QString &database, const QString &usuario, const QString &senha,
                           int segundos, QString &falha, bool *recusou = nullptr);

// The message of a connect given up: the server and the wait. What the client said is for the error log
// (the connection keeps it as the failure's Detalhe), never for the operator.
QString MensagemServidorSemResposta(const QString &servidor, int segundos);

// Whether the Firebird client's text tells a server name it could not find (no such host, no name service),
// and the operator's message for it.
bool NomeServidorDesconhecido(const QString &texto);
QString MensagemServidorDesconhecido(const QString &servidor);

// A Firebird server found silent (a call it left unanswered at its bound, a connect it did not answer) is not
// waited for again for a moment: until cSilencioServidorMs after, every other call of the step on it (a
// reading again, the connection checked, a reconnect) fails at once, so the whole step ends within the bound
// plus the question to the server and the cancel. A connect it answers forgets it at once. Keyed by the
// server part of the database text ("host" or "host/port").
constexpr int cSilencioServidorMs = 3000;
void MarcaServidorCalado(const QString &database);
void EsqueceServidorCalado(const QString &database);
bool ServidorCalado(const QString &database);

// The message of a server that refused the connection: out of reach, not silent.
QString MensagemServidorRecusou(const QString &servidor);
