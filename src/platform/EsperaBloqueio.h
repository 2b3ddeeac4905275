// The bound of a Firebird statement's wait on a row another connection holds (tills that share a database
// through a Firebird server, or two connections of one till). The driver starts its transactions waiting
// without end; a watch of our own asks the engine to cancel the statement once the wait passes its bound,
// so the statement fails with a message instead of holding the till.
#pragma once

#include <QSqlDatabase>

class TEsperaBloqueio {
public:
    // Arms the watch for a statement about to run on the connection; nothing when ms <= 0 or the connection
    // is not a Firebird one.
    TEsperaBloqueio(const QSqlDatabase &db, int ms);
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
