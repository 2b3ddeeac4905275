// A small SOAP 1.1 client in the RPC style the postal-code services speak: one operation with text arguments
// in the given namespace and character set, the SOAPAction "<namespace>#<operation>", over the terminal's
// HTTP client with its deadline; the answer's parts as texts by name, a SOAP fault raised as an error with
// its fault text.
#pragma once

#include "SysUtils.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

struct TChamadaSoap {
    QString Url;       // the service's endpoint
    QString Namespace; // "urn:cepwsdl"
    QString Operacao;  // "ConsultarCEP"
    QString Codificacao =
        QStringLiteral("utf-8"); // "utf-8" or "ISO-8859-1": the body, its declaration and charset
    QList<QPair<QString, QString>> Argumentos; // in order
    int TempoMaximoMs = 15000;
};

// A call the service did not answer as it should (no answer, an error page, an answer cut short): the
// message in the operator's words; Detalhe, what came or what the network library said, is for the error log.
class EFalhaServicoWeb : public Exception {
public:
    EFalhaServicoWeb(const QString &mensagem, QString detalhe)
        : Exception(mensagem), FDetalhe(std::move(detalhe)) {}
    const QString &Detalhe() const { return FDetalhe; }

private:
    QString FDetalhe;
};

// The envelope of the call, encoded in its character set.
QByteArray EnvelopeSoap(const TChamadaSoap &chamada);
// Runs the call. Raises Exception with the fault text of a SOAP fault, and EFalhaServicoWeb with the reason
// when the service gives no answer, an HTTP error, or one that is no whole SOAP envelope.
QMap<QString, QString> ChamaSoap(const TChamadaSoap &chamada);
