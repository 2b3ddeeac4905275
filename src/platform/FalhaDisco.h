// A till or tables database whose file the engine cannot read or write on its disk (the disk full, the file
// past the system's size limit, not writable, or gone): the operator is told the cause and what to do in the
// system's words, never the engine's English ("I/O error during "write" operation for file ...").
#pragma once

#include "DB.h"

#include <QString>

// A database file the engine could not read or write on its disk, told in the operator's words: the cause and
// what to do.
class EFalhaDisco : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The system's error number an engine's I/O failure carries (its status gives it, or its words name it);
// 0 when the text is no I/O failure of the database's file.
int ErroSistemaDoTexto(const QString &texto);

// The operator's message for an I/O failure of the database's file with that system error (0: unknown), or
// for a database the engine opened read-only.
QString MensagemFalhaDisco(int erroSistema);
QString MensagemSomenteLeitura();

// Whether the engine's I/O failure is its opening of the database file (at connect): the start tells that
// failure with the file's path itself, and no write was under way.
bool FalhaAbertura(const QString &texto);

// The operator's message for an engine's error text when it tells an I/O failure of the database's file or
// a read-only database; the text itself otherwise.
QString TraduzFalhaDisco(const QString &texto);
