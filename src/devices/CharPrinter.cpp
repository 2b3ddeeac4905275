/*
 * Gathers the bytes of one document in memory and sends them as a single raw job when the document
 * is closed. TCharPrinter owns at most one stream, from OpenDoc to CloseDoc; data sent outside
 * that pair is dropped without an error.
 */
#include "CharPrinter.h"

#include "Win1252.h"

TPrinterStream::TPrinterStream(const QString &aPrinter, const QString &aTitle)
    : fPrinter(aPrinter), fTitle(aTitle) {
    Open();
}

TPrinterStream::~TPrinterStream() = default;

void TPrinterStream::Open() {
    fHandle = 0;
    fDados.clear();
    const QString fila = fPrinter.isEmpty() ? RawPrinter::FilaPadrao() : fPrinter;
    if (fila.isEmpty()) {
        fErro = QStringLiteral("Nenhuma impressora padrão definida.");
        return;
    }
    fPrinter = fila;
    fHandle = 1;
}

qint64 TPrinterStream::Write(const QByteArray &buffer) {
    if (fHandle == 0) return 0;
    fDados += buffer;
    return buffer.size();
}

bool TPrinterStream::Close() {
    if (fHandle == 0) return false;
    fHandle = 0;
    const TResultadoImpressao r = RawPrinter::EnviaFila(fPrinter, fDados, fTitle);
    fErro = r.Erro;
    fDados.clear();
    return r.Ok;
}

TCharPrinter::~TCharPrinter() = default;

void TCharPrinter::OpenDoc(const QString &aTitle) {
    // A second OpenDoc keeps the document under way, with its first title.
    if (fStream) return;
    fErro.clear();
    fStream = std::make_unique<TPrinterStream>(QString(), aTitle);
}

bool TCharPrinter::CloseDoc() {
    if (!fStream) return false;
    // Close runs only on an open stream, so when no queue was found the reason left by Open
    // survives to be copied below.
    const bool ok = fStream->Handle() != 0 && fStream->Close();
    fErro = fStream->Erro();
    fStream.reset();
    return ok;
}

void TCharPrinter::SendData(const QByteArray &aData) {
    if (fStream) fStream->Write(aData);
}

void TCharPrinter::SendData(const QString &aData) {
    SendData(ToAnsi(aData));
}
