// The bound of a statement on a PostgreSQL connection. The server-side statement_timeout cannot fire when the
// server or the network between is gone, and libpq then waits without end on the till's only thread: a watch
// of our own asks the server to cancel the statement once it passes its bound and, when no answer comes even
// then, drops the connection under the client library, so the statement fails with a message. The client
// library's keepalives and TCP user timeout (OpcoesRede) give up a network that is gone beside it.
#pragma once

#include <QString>

class QSqlDatabase;
class TSQLConnection;
struct pg_conn;

// The PostgreSQL bounds of a connection, kept beside it: a statement's wait for the server, in milliseconds
// (30000 unless set; 0: none), and how long its network may stay silent before the client library gives the
// connection up, in seconds (20 unless set; 0: the system's own).
void DefineEsperasPostgres(const TSQLConnection *conexao, int comandoMs, int redeSegundos);
int EsperaComandoMs(const TSQLConnection *conexao);
int EsperaRedeSegundos(const TSQLConnection *conexao);
void EsqueceEsperasPostgres(const TSQLConnection *conexao);

class TEsperaComando {
public:
    // Arms the watch for what is about to be asked of the connection; nothing when ms <= 0 or the connection
    // is not an open PostgreSQL one.
    TEsperaComando(const QSqlDatabase &db, int ms);
    TEsperaComando(pg_conn *conexao, int ms);
    ~TEsperaComando();
    TEsperaComando(const TEsperaComando &) = delete;
    TEsperaComando &operator=(const TEsperaComando &) = delete;

    // Disarms; True when the bound was reached (the statement cancelled or the connection dropped).
    bool Encerra();
    // The message of a statement given up at its bound, naming the server.
    QString Mensagem() const;

    // How long a cancel that got no answer is waited for before the connection is dropped.
    static constexpr int cEsperaCancelamentoMs = 2000;

private:
    void Arma(pg_conn *conexao, int ms);

    unsigned long long FId = 0;
    int FMs = 0;
    QString FServidor;
    bool FEncerrada = false;
    bool FDisparou = false;
};

// The PostgreSQL connection of a Qt driver connection; nullptr when it is not an open one.
pg_conn *ConexaoPostgres(const QSqlDatabase &db);

// Whether a Qt driver connection is an open PostgreSQL one whose connection the client library still holds
// (not lost, nor dropped by the watch).
bool PostgresViva(const QSqlDatabase &db);

// The message of a statement given up at its bound.
QString MensagemComandoSemResposta(const QString &servidor, int ms);

// The client library's connection options that give up a connection whose network stays silent for about
// `segundos` (keepalives, and a TCP user timeout for data sent and never acknowledged), as "key=value" pairs
// joined by ";" for the Qt driver; only the keys `opcoes` does not already give. Empty for 0.
QString OpcoesRede(int segundos, const QString &opcoes);
