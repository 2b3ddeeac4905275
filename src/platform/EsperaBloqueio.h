// The bound of a Firebird statement's wait on a row another connection holds (tills that share a database
// through a Firebird server, or two connections of one till). The driver starts its transactions waiting
// without end; a watch of our own asks the engine to cancel the statement once the wait passes its bound,
// so the statement fails with a message instead of holding the till.
#pragma once

#include "DB.h"

#include <QSqlDatabase>

// A statement that lost to another connection's transaction: a row that one changed meanwhile (an update
// conflict), or a deadlock the engine broke. The work of the transaction may be undone and run again whole.
class EConflitoBloqueio : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The client library's attachment handle of a Firebird connection; 0 when the connection is not one.
unsigned int AnexoFirebird(const QSqlDatabase &db);

class TEsperaBloqueio {
public:
    // Arms the watch for a statement about to run on the connection; nothing when ms <= 0 or the connection
    // is not a Firebird one.
    TEsperaBloqueio(const QSqlDatabase &db, int ms);
    // For a statement the client library runs on the attachment itself.
    TEsperaBloqueio(unsigned int attachment, int ms);
    ~TEsperaBloqueio();
    TEsperaBloqueio(const TEsperaBloqueio &) = delete;
    TEsperaBloqueio &operator=(const TEsperaBloqueio &) = delete;

    // Disarms; True when the bound was reached and the statement was cancelled.
    bool Encerra();
    // The message of a statement cancelled at its bound.
    static QString Mensagem(int ms);

private:
    quint64 FId = 0;
    bool FEncerrada = false;
    bool FDisparou = false;
};
