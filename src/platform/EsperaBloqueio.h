// The bounds of a Firebird call's waits.
// - On a row another connection holds (tills that share a database through a Firebird server, or two
//   connections of one till): the driver starts its transactions waiting without end; a watch of our own asks
//   the engine to cancel the statement once the wait passes its bound, so the statement fails with a message
//   instead of holding the till.
// - On the answer of a Firebird server (TEsperaServidor): a server that stops answering (hung, or the machine
//   held still) would hold the till's only thread in the client library for as long as it stays silent.
//   Each call on a server's attachment is watched: at its bound the server is asked, on an attachment of its
//   own, whether it is there; one that answers is still at work (a wait on a row, a long read) and the call
//   waits on; one that does not has the call cancelled and, when even the cancel goes unanswered, the
//   attachment dropped under the client library (its socket shut), so the call fails and the connection
//   attaches again on its next use.
#pragma once

#include "DB.h"

#include <memory>
#include <QSqlDatabase>

// A statement that lost to another connection's transaction: a row that one changed meanwhile (an update
// conflict), or a deadlock the engine broke. The work of the transaction may be undone and run again whole.
class EConflitoBloqueio : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The client library's attachment handle of a Firebird connection; 0 when the connection is not one.
unsigned int AnexoFirebird(const QSqlDatabase &db);

// A Firebird server as its watch sees it: how to ask whether it is there, and how long a call may wait for
// its answer. None (nullptr) for a file the embedded engine opens, or when the wait has no bound.
struct TServidorFirebird {
    QString Database, Usuario, Senha; // the attachment's own; the password is never logged nor shown
    int RespostaMs = 0;
};
using TServidorFirebirdPtr = std::shared_ptr<const TServidorFirebird>;

// The step of the work a call on the server did, as the operator is told it did not complete.
enum class TEtapaServidor { Comando, Leitura, Inicio, Confirmacao, Desfazimento, Verificacao };

// A call whose server did not answer in time: the attachment was dropped (the connection attaches again on
// its next use), and the operator is told which step did not complete. A lost attachment, as any other.
class EServidorSemResposta : public EConexaoPerdida {
public:
    EServidorSemResposta(TEtapaServidor etapa, int ms);
    TEtapaServidor Etapa() const { return FEtapa; }

private:
    TEtapaServidor FEtapa;
};

class TEsperaBloqueio {
public:
    // Arms the watch for a statement about to run on the connection; nothing when ms <= 0 or the connection
    // is not a Firebird one. On a server's attachment (servidor given), a cancel the server does not answer
    // is followed by the attachment dropped.
    TEsperaBloqueio(const QSqlDatabase &db, int ms, const TServidorFirebirdPtr &servidor = nullptr);
    // For a statement the client library runs on the attachment itself.
    TEsperaBloqueio(unsigned int attachment, int ms, const TServidorFirebirdPtr &servidor = nullptr);
    ~TEsperaBloqueio();
    TEsperaBloqueio(const TEsperaBloqueio &) = delete;
    TEsperaBloqueio &operator=(const TEsperaBloqueio &) = delete;

    // Disarms; True when the bound was reached and the statement was cancelled.
    bool Encerra();
    // After Encerra: the cancel went unanswered and the attachment was dropped.
    bool Derrubada() const;
    // The message of a statement cancelled at its bound.
    static QString Mensagem(int ms);

private:
    struct TEstado;
    void Arma(unsigned int attachment, int ms, const TServidorFirebirdPtr &servidor);
    quint64 FId = 0;
    std::shared_ptr<TEstado> FEstado;
    bool FEncerrada = false;
    bool FDisparou = false;
};

class TEsperaServidor {
public:
    // Arms the watch of the server's answer for a call about to run on the attachment; nothing for none
    // (the embedded engine) or a null attachment.
    TEsperaServidor(unsigned int attachment, const TServidorFirebirdPtr &servidor, TEtapaServidor etapa);
    TEsperaServidor(const QSqlDatabase &db, const TServidorFirebirdPtr &servidor, TEtapaServidor etapa);
    ~TEsperaServidor();
    TEsperaServidor(const TEsperaServidor &) = delete;
    TEsperaServidor &operator=(const TEsperaServidor &) = delete;

    // Disarms; True when the server did not answer: the call was cancelled and the attachment is dropped
    // (here, when the cancel was answered after all), whatever the call returned.
    bool Encerra();
    // The error of a call its server did not answer.
    EServidorSemResposta Erro() const;

    // How long the server is given to answer whether it is there, and a cancel to be answered.
    static constexpr int cEsperaSondaMs = 2000;
    static constexpr int cEsperaCancelamentoMs = 2000;

    struct TEstado; // shared with the watch and the question to the server

private:
    void Arma(unsigned int attachment, const TServidorFirebirdPtr &servidor);
    quint64 FId = 0;
    unsigned int FAttachment = 0;
    std::shared_ptr<TEstado> FEstado;
    TEtapaServidor FEtapa;
    int FMs = 0;
    bool FEncerrada = false;
    bool FCortada = false;
};
