/*
 * Builds an RPC-style SOAP 1.1 request, posts it over HTTP and turns the answer into a map from
 * part name to text. ChamaSoap checks the address, has EnvelopeSoap write the body, sends it and
 * hands the reply to LeResposta, which also reports a fault text and whether an envelope was seen.
 * Those two outputs, together with the HTTP status, decide between returning the parts and
 * throwing. No state is kept between calls.
 */
#include "Soap.h"

#include "HttpCliente.h"
#include "SysUtils.h"

#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kEnvelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEncoding = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");

bool Latin1(const QString &codificacao) {
    return codificacao.compare(QLatin1String("ISO-8859-1"), Qt::CaseInsensitive) == 0;
}

// The parts of the first element of the Body (the operation's answer), or the fault's text.
QMap<QString, QString> LeResposta(const QByteArray &corpo, QString &falha, bool &envelope) {
    QMap<QString, QString> partes;
    QXmlStreamReader xml(corpo);
    // Depth is counted from 1 at the root: Envelope 1, Body 2, the operation's answer 3, its parts
    // 4. Until Body is met nivelCorpo stays -1, so Header content is not taken for parts.
    int nivelCorpo = -1, nivel = 0;
    bool naFalha = false;
    QString parte;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++nivel;
            // The namespace is compared instead of the prefix, so the service may use any prefix
            // for the envelope.
            if (xml.namespaceUri() == kEnvelope && xml.name() == QLatin1String("Envelope")) envelope = true;
            if (xml.namespaceUri() == kEnvelope && xml.name() == QLatin1String("Body")) {
                nivelCorpo = nivel;
            } else if (nivelCorpo > 0 && nivel == nivelCorpo + 1) {
                naFalha = xml.name() == QLatin1String("Fault");
            } else if (nivelCorpo > 0 && nivel == nivelCorpo + 2) {
                parte = xml.name().toString();
                const QString texto = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText has already consumed the part's end tag, so the EndElement
                // branch will not see it; without this step the next part would count as level 5
                // and be skipped.
                --nivel;
                if (naFalha) {
                    if (parte == QLatin1String("faultstring")) falha = texto;
                } else {
                    partes.insert(parte, texto);
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --nivel;
        }
    }
    // Only a whole document is an answer: one that ends early (the answer was cut) or breaks off gives
    // nothing, not the parts read before the break.
    if (xml.hasError()) {
        envelope = false;
        falha.clear();
        return {};
    }
    // The caller recognises a fault by its non-empty text, so one without a faultstring still
    // needs some.
    if (naFalha && falha.isEmpty()) falha = QStringLiteral("Falha no serviço");
    return partes;
}

} // namespace

QByteArray EnvelopeSoap(const TChamadaSoap &chamada) {
    QString texto;
    QXmlStreamWriter xml(&texto);
    xml.writeNamespace(kEnvelope, QStringLiteral("SOAP-ENV"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    xml.writeNamespace(kEncoding, QStringLiteral("SOAP-ENC"));
    xml.writeStartElement(kEnvelope, QStringLiteral("Envelope"));
    xml.writeStartElement(kEnvelope, QStringLiteral("Body"));
    xml.writeAttribute(kEnvelope, QStringLiteral("encodingStyle"), kEncoding);
    // Body's start tag is still open here, so NS1 is declared on Body and the operation element
    // below takes that prefix.
    xml.writeNamespace(chamada.Namespace, QStringLiteral("NS1"));
    xml.writeStartElement(chamada.Namespace, chamada.Operacao);
    for (const auto &[nome, valor] : chamada.Argumentos) {
        xml.writeStartElement(nome);
        xml.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                           QStringLiteral("type"), QStringLiteral("xsd:string"));
        xml.writeCharacters(valor);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    const QString documento =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(chamada.Codificacao) + texto;
    if (!Latin1(chamada.Codificacao)) return documento.toUtf8();
    // Characters outside Latin-1 go as character references, so the text survives the encoding.
    QString escapado;
    for (const QChar c : documento)
        escapado += c.unicode() > 0xFF ? QStringLiteral("&#%1;").arg(c.unicode()) : QString(c);
    QStringEncoder latin1(QStringEncoder::Latin1);
    return latin1.encode(escapado);
}

QMap<QString, QString> ChamaSoap(const TChamadaSoap &chamada) {
    if (chamada.Url.trimmed().isEmpty())
        throw Exception(QStringLiteral("O endereço do serviço de consulta de CEP não foi configurado."));
    THttpPedido pedido;
    pedido.Metodo = "POST";
    pedido.Url = chamada.Url;
    pedido.Corpo = EnvelopeSoap(chamada);
    pedido.TipoConteudo = "text/xml; charset=" + chamada.Codificacao.toLatin1();
    // The SOAPAction value goes in double quotes: namespace urn:x and operation Busca give
    // "urn:x#Busca".
    pedido.Cabecalhos.append(
        {QByteArrayLiteral("SOAPAction"),
         '"' + (chamada.Namespace + QLatin1Char('#') + chamada.Operacao).toUtf8() + '"'});
    pedido.TempoMaximoMs = chamada.TempoMaximoMs;
    THttpCliente http;
    const THttpResposta resposta = http.Executa(pedido);
    const QString contexto = QStringLiteral("Falha ao consultar o serviço de CEP: ");
    if (!resposta.Respondeu()) throw EFalhaServicoWeb(contexto + resposta.Erro, resposta.Detalhe);
    QString falha;
    bool envelope = false;
    const QMap<QString, QString> partes = LeResposta(resposta.Corpo, falha, envelope);
    // Tested before the status because SOAP 1.1 sends faults with HTTP 500; the other order would
    // hide the service's own message behind the status text.
    if (!falha.isEmpty()) throw Exception(falha);
    // An error page, or an answer cut short: its status and our reason; the answer itself is for the log.
    if (!resposta.Sucesso())
        throw EFalhaServicoWeb(contexto + TextoStatusHttp(resposta.Status), resposta.TextoParaLog());
    // Reached with a success status when the body is not well-formed XML, or is XML without a SOAP
    // Envelope, such as a web page.
    if (!envelope)
        throw EFalhaServicoWeb(contexto + QStringLiteral("resposta incompleta ou inválida do serviço (%1)")
                                              .arg(TextoStatusHttp(resposta.Status)),
                               resposta.TextoParaLog());
    return partes;
}
