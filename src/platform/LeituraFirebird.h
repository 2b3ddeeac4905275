// Selects run outside a transaction on a Firebird attachment, through the client library itself: one
// read-only, read-committed transaction of our own that lives with the connection, and each select prepared
// once in it and kept for the next run of the same text. The Qt driver ties a prepared statement to the
// transaction it was prepared in, so it prepares every statement again, and gives each select outside a
// transaction a transaction of its own (started and committed around it: two writes of the database header,
// each waited for with forced writes). A read-only read-committed transaction sees every commit, takes no
// locks and never holds back the engine's clean-up.
#pragma once

#include <memory>
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

// The rows of an executed select, one at a time, in the form the Qt driver gives them.
class TCursorLinhas {
public:
    virtual ~TCursorLinhas() = default;
    virtual const QSqlRecord &Registro() const = 0; // the columns as the driver describes them
    virtual bool Proxima() = 0;                     // to the next row; False after the last
    virtual bool Nula(int coluna) const = 0;
    virtual QVariant Valor(int coluna) = 0;
};

class TLeituraFirebird {
public:
    // attachment: the driver's attachment handle, which this shares.
    explicit TLeituraFirebird(unsigned int attachment);
    ~TLeituraFirebird();
    TLeituraFirebird(const TLeituraFirebird &) = delete;
    TLeituraFirebird &operator=(const TLeituraFirebird &) = delete;

    // The rows of a select. Nullptr for a text this does not run (anything but a plain select, one that
    // writes, or a value it does not bind): the caller runs it through the driver. An engine error raises
    // EDatabaseError with the engine's text, as the driver words it.
    std::unique_ptr<TCursorLinhas> Abre(const QString &sql, const QVector<QVariant> &binds);

    // Frees every prepared statement and ends the transaction (before schema texts, which may change what a
    // prepared statement reads, and before the attachment closes). The next select starts again.
    void Encerra();

    int Preparados() const { return int(FComandos.size()); } // statements kept
    int Preparacoes() const { return FPreparacoes; }         // statements prepared since made

    struct TComando;

private:
    TComando *Comando(const QString &sql, std::unique_ptr<TComando> &avulso);
    void Inicia();
    void Esquece(const QString &sql);

    unsigned int FAttachment;
    unsigned int FTransacao = 0;
    QHash<QString, std::shared_ptr<TComando>> FComandos;
    QHash<QString, quint64> FUso;    // last use of each kept statement, to let the oldest go
    QHash<QString, bool> FRecusados; // texts run through the driver instead
    quint64 FRelogio = 0;
    int FPreparacoes = 0;
};
