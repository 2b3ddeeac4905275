// The room a database file has before it is written: the free space of its disk for the program's user and
// the system's file-size limit of the process (the terminal ignores SIGXFSZ, so a write past the limit fails
// instead of ending it, and the embedded engine does not always survive that failure).
#pragma once

#include <QString>

// Bytes the program's user may still write on the disk of `pasta`; -1 when it cannot be told.
qint64 EspacoLivre(const QString &pasta);

// The process's file-size limit in bytes (the soft one, which the system enforces); -1 when unlimited.
qint64 LimiteTamanhoArquivo();

// A size as the operator reads it: "512 KB", "4,8 MB", "1,2 GB".
QString TamanhoLegivel(qint64 bytes);

// The embedded engine maps its lock table from a file of this size (1 MiB) at its first attachment; under a
// smaller file-size limit the mapped file is short and the engine dies on a bus error.
inline constexpr qint64 cTamanhoTabelaTravasMotor = qint64(1) << 20;

// The operator's message when the file-size limit is too small for the engine's lock table (told before any
// database is opened); empty when it is large enough.
QString MensagemLimiteMotor();
