// Raw documents on the default printer, line by line: the stream gathers the bytes of one document and hands
// them to the printer as one raw job when it is closed.
#pragma once

#include "RawPrinter.h"

#include <memory>
#include <QByteArray>
#include <QString>

class TPrinterStream {
public:
    // Opens a document named aTitle on the printer (empty: the default destination). When the printer
    // cannot be found or takes no jobs the stream stays closed (Handle() 0) and writes do nothing.
    TPrinterStream(const QString &aPrinter, const QString &aTitle);
    virtual ~TPrinterStream();
    TPrinterStream(const TPrinterStream &) = delete;
    TPrinterStream &operator=(const TPrinterStream &) = delete;

    // Bytes taken (0 when closed).
    virtual qint64 Write(const QByteArray &buffer);
    // Ends the document: the gathered bytes go to the printer as one job. Whether the printer took them.
    bool Close();

    int Handle() const { return fHandle; }
    const QString &Erro() const { return fErro; }

private:
    void Open();

    QString fPrinter;
    int fHandle = 0;
    QString fTitle;
    QByteArray fDados;
    QString fErro;
};

class TCharPrinter {
public:
    TCharPrinter() = default;
    virtual ~TCharPrinter();
    TCharPrinter(const TCharPrinter &) = delete;
    TCharPrinter &operator=(const TCharPrinter &) = delete;

    virtual void OpenDoc(const QString &aTitle);
    // Ends the open document; whether the printer took it (the reason is in Erro()).
    virtual bool CloseDoc();
    void SendData(const QByteArray &aData);
    void SendData(const QString &aData); // Windows-1252
    const QString &Erro() const { return fErro; }

private:
    std::unique_ptr<TPrinterStream> fStream;
    QString fErro;
};
