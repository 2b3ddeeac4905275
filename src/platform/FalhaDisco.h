// A till or tables database whose file the engine cannot read or write on its disk (the disk full, the file
// past the system's size limit, not readable or writable, gone, or damaged), or cannot open: the operator is
// told what failed (a read or a write, of which database), the cause and what to do in the system's words,
// never the engine's English ("I/O error during "write" operation for file ...").
#pragma once

#include "DB.h"

#include <QString>

// A database file the engine could not read or write on its disk, told in the operator's words: the cause and
// what to do. The engine's own text is kept in Detalhe for the error log.
class EFalhaDisco : public EDatabaseError {
public:
    explicit EFalhaDisco(const QString &mensagem, QString detalhe = {})
        : EDatabaseError(mensagem), Detalhe(std::move(detalhe)) {}
    QString Detalhe;
};

// A database file the engine finds damaged (pages of the wrong kind, a bad checksum): nothing can be trusted
// to it until its backup copy is restored.
class EBancoDanificado : public EFalhaDisco {
public:
    using EFalhaDisco::EFalhaDisco;
};

// A database that could not be opened, told in the operator's words with its file; the engine's own text is
// kept in Detalhe for the error log.
class EFalhaAbertura : public EDatabaseError {
public:
    EFalhaAbertura(const QString &mensagem, QString detalhe)
        : EDatabaseError(mensagem), Detalhe(std::move(detalhe)) {}
    QString Detalhe;
};

// The name the operator knows a database file by in these messages ("banco de dados do caixa"), and the disk
// it lies on ("disco do caixa"), handed down for each file by whoever opens it ("host:path" names the path on
// the server). A file not named, or a failure that names no file, is the till's.
void NomeiaBancoDados(const QString &caminho, const QString &nome, const QString &disco);

// The system's error number an engine's I/O failure carries (its status gives it, or its words name it);
// 0 when the text is no I/O failure of the database's file.
int ErroSistemaDoTexto(const QString &texto);

// The operator's message for an I/O failure of a database's file with that system error (0: unknown): the
// engine's text tells which file and whether it was a read or a write (none: a write of the till's file).
QString MensagemFalhaDisco(int erroSistema, const QString &texto = {});
// A write refused because the engine opened the database read-only.
QString MensagemSomenteLeitura(const QString &texto = {});

// Whether the engine's text tells a damaged database file, and the operator's message for it.
bool BancoDanificado(const QString &texto);
QString MensagemBancoDanificado(const QString &texto = {});

// Whether the engine's I/O failure is its opening of the database file (at connect): the start tells that
// failure with the file's path itself, and no write was under way.
bool FalhaAbertura(const QString &texto);

// The operator's message for the engine's failure to open the database `caminho` (a missing, unreadable,
// foreign or damaged file, a refused access); empty when the text is none of those.
QString MensagemFalhaAbertura(const QString &caminho, const QString &texto);

// Whether the engine's text tells a database file another program holds open (another engine instance, or a
// program that inherited the file open from one): in use, not a failed disk. The operator's message names
// the file `caminho`, or the one the text names when none is given.
bool EmUsoPorOutroPrograma(const QString &texto);
QString MensagemEmUso(const QString &caminho, const QString &texto);

// The operator's message for an engine's error text when it tells an I/O failure of the database's file, a
// read-only, a damaged or an in-use database; the text itself otherwise.
QString TraduzFalhaDisco(const QString &texto);

// The engine's or the client's own text a failure told in the operator's words keeps for the error log
// (EFalhaAbertura, EFalhaDisco); empty for any other failure, whose own text is the engine's.
QString DetalheMotor(const std::exception &e);
