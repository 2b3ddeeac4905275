// The consultation of an already-sent invoice document at the tax authority's NFeConsultaProtocolo4
// service (SOAP 1.2 over mutual TLS with the company's A1 certificate), and the recording of the document
// when the answer says it was authorised.
#include "Dialogs.h"
#include "HttpCliente.h"
#include "Paths.h"
#include "uDmAcBr.h"
#include "uDmVarnel.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const QString cNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString cServico = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4");

// The service address of a state, environment and model. The states without an address of their own here
// are served by the shared virtual authority (SVRS); ACBrNFe1.URLConsulta overrides the table.
QString EnderecoConsulta(const QString &uf, bool producao, bool nfce) {
    struct TEndereco {
        const char *UF;
        bool NFCe;
        const char *Producao, *Homologacao;
    };
    static const TEndereco cEnderecos[] = {
        {"SP", true, "https://nfce.fazenda.sp.gov.br/ws/NFeConsultaProtocolo4.asmx",
         "https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeConsultaProtocolo4.asmx"},
        {"SP", false, "https://nfe.fazenda.sp.gov.br/ws/nfeconsultaprotocolo4.asmx",
         "https://homologacao.nfe.fazenda.sp.gov.br/ws/nfeconsultaprotocolo4.asmx"},
        {"RS", true, "https://nfce.sefazrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx",
         "https://nfce-homologacao.sefazrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx"},
        {"RS", false, "https://nfe.sefazrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx",
         "https://nfe-homologacao.sefazrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx"},
        {"SVRS", true, "https://nfce.svrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx",
         "https://nfce-homologacao.svrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx"},
        {"SVRS", false, "https://nfe.svrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx",
         "https://nfe-homologacao.svrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx"}};
    const QString sigla = uf.trimmed().toUpper();
    for (const QString &procura : {sigla, QStringLiteral("SVRS")})
        for (const TEndereco &e : cEnderecos)
            if (procura == QLatin1String(e.UF) && e.NFCe == nfce)
                return QString::fromLatin1(producao ? e.Producao : e.Homologacao);
    return {};
}

QByteArray Envelope(const QString &chave, int tpAmb) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                          "<soap12:Body><nfeDadosMsg xmlns=\"%1\">"
                          "<consSitNFe versao=\"4.00\" xmlns=\"%2\"><tpAmb>%3</tpAmb><xServ>CONSULTAR</xServ>"
                          "<chNFe>%4</chNFe></consSitNFe>"
                          "</nfeDadosMsg></soap12:Body></soap12:Envelope>")
        .arg(cServico, cNamespaceNFe, QString::number(tpAmb), chave)
        .toUtf8();
}

// What the answer (retConsSitNFe) says: the situation of the document and its authorisation protocol.
struct TRetConsSit {
    QString cStat, xMotivo;
    QString ProtChNFe, ProtCStat, nProt, digVal, verAplic;
    QString Falha; // the SOAP fault's reason
    bool Encontrado = false;
    QString ErroXml; // why the document is not whole (the XML reader's words, for the error log); empty when
                     // it is
};

TRetConsSit LeResposta(const QByteArray &corpo) {
    TRetConsSit r;
    QXmlStreamReader x(corpo);
    QStringList caminho;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            caminho << x.name().toString();
            const QString nome = caminho.last();
            const QString pai = caminho.size() > 1 ? caminho.at(caminho.size() - 2) : QString();
            if (nome == QLatin1String("retConsSitNFe")) r.Encontrado = true;
            if (nome == QLatin1String("Text") && pai == QLatin1String("Reason")) {
                r.Falha = x.readElementText().trimmed();
                caminho.removeLast();
                continue;
            }
            if (pai == QLatin1String("retConsSitNFe") || pai == QLatin1String("infProt")) {
                const bool prot = pai == QLatin1String("infProt");
                QString *destino = nullptr;
                if (nome == QLatin1String("cStat")) destino = prot ? &r.ProtCStat : &r.cStat;
                if (nome == QLatin1String("xMotivo") && !prot) destino = &r.xMotivo;
                if (prot && nome == QLatin1String("chNFe")) destino = &r.ProtChNFe;
                if (prot && nome == QLatin1String("nProt")) destino = &r.nProt;
                if (prot && nome == QLatin1String("digVal")) destino = &r.digVal;
                if (prot && nome == QLatin1String("verAplic")) destino = &r.verAplic;
                if (destino) {
                    *destino = x.readElementText().trimmed();
                    caminho.removeLast();
                }
            }
        } else if (x.isEndElement() && !caminho.isEmpty()) {
            caminho.removeLast();
        }
    }
    if (x.hasError()) r.ErroXml = x.errorString();
    return r;
}

bool Autorizado(const QString &cStat) {
    return cStat == QLatin1String("100") || cStat == QLatin1String("150");
}

// The protocol part of the answer as received, for the authorised document's file.
QString ProtocoloRecebido(const QByteArray &corpo) {
    static const QRegularExpression cProt(QStringLiteral("<(?:\\w+:)?protNFe[\\s>].*?</(?:\\w+:)?protNFe>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = cProt.match(QString::fromUtf8(corpo));
    return m.hasMatch() ? m.captured(0) : QString();
}

// Why the till cannot keep this authorisation as it came: a protocol number that is not a number, a digest
// that is not base64, or texts outside the database's code page. Empty when it can.
QString MotivoNaoGuardavel(const TRetConsSit &r, const QString &protocolo) {
    static const QRegularExpression cNumero(QStringLiteral("^[0-9]{1,100}$"));
    static const QRegularExpression cBase64(QStringLiteral("^[A-Za-z0-9+/=]{0,40}$"));
    if (!cNumero.match(r.nProt).hasMatch())
        return QStringLiteral("número do protocolo de autorização inválido.");
    if (!cBase64.match(r.digVal).hasMatch()) return QStringLiteral("valor de resumo (digVal) inválido.");
    for (const QString &texto : {r.verAplic, protocolo})
        if (FromAnsi(ToAnsi(texto)) != texto)
            return QStringLiteral("protocolo com caracteres que o banco de dados não guarda.");
    return {};
}

QString SemDeclaracao(QString xml) {
    xml = xml.trimmed();
    if (xml.startsWith(QLatin1String("<?xml"))) xml = xml.mid(xml.indexOf(QLatin1String("?>")) + 2).trimmed();
    return xml;
}

} // namespace

bool TDmVarnel::TestaNotaJaEnviada(int pIDZelimo, const QString &pChaveNFe) {
    const QString chave = SomenteNumeros(pChaveNFe);
    if (chave.isEmpty()) return false;
    try {
        if (!DmAcBr) throw Exception(QStringLiteral("Componente de nota fiscal não disponível."));
        const TACBrNFeConfiguracoes &cfg = DmAcBr->ACBrNFe1;
        const bool nfce = chave.mid(20, 2) == QLatin1String("65");
        QString url = cfg.URLConsulta;
        if (url.isEmpty()) url = EnderecoConsulta(sUFWS, sAmbiente == 0, nfce);
        if (url.isEmpty()) throw Exception(QStringLiteral("UF do serviço da NF-e não configurada."));

        THttpCliente http;
        if (!sCertificado.trimmed().isEmpty())
            http.DefineCertificadoCliente(CarregaCertificadoPFX(NativePath(sCertificado), ToAnsi(sSenha)));
        if (!sHost.trimmed().isEmpty()) http.DefineProxy(sHost, sPorta.toInt(), sUsuario, sSenhaWS);
        THttpPedido pedido;
        pedido.Metodo = "POST";
        pedido.Url = url;
        pedido.Corpo = Envelope(chave, sAmbiente == 0 ? 1 : 2);
        pedido.TipoConteudo =
            QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1/nfeConsultaNF\"")
                .arg(cServico)
                .toUtf8();
        pedido.TempoMaximoMs = cfg.TimeOut;
        const THttpResposta resposta = http.Executa(pedido);
        if (!resposta.Respondeu()) {
            // The network library's own words are for support, in the error log.
            GravaLogFalhaRede(QStringLiteral("NFeConsulta"), QStringLiteral("TestaNotaJaEnviada"),
                              resposta.Erro, resposta.Detalhe);
            throw Exception(resposta.Erro);
        }

        const TRetConsSit r = LeResposta(resposta.Corpo);
        // Only a whole document is the authority's answer: one cut short records nothing of what it held.
        // An error page or a broken answer is told by its status; what came goes to the error log.
        if (r.ErroXml.isEmpty() && !r.Falha.isEmpty())
            throw Exception(QStringLiteral("Falha na consulta da NF-e: ") + r.Falha);
        QString falha;
        if (!resposta.Sucesso())
            falha = QStringLiteral("Falha na consulta da NF-e: ") + TextoStatusHttp(resposta.Status);
        else if (!r.ErroXml.isEmpty() || !r.Encontrado)
            falha = QStringLiteral("Resposta incompleta ou inválida do serviço de consulta da NF-e (%1).")
                        .arg(TextoStatusHttp(resposta.Status));
        if (!falha.isEmpty()) {
            GravaLogFalhaRede(QStringLiteral("NFeConsulta"), QStringLiteral("TestaNotaJaEnviada"), falha,
                              resposta.TextoParaLog() +
                                  (r.ErroXml.isEmpty() ? QString() : QStringLiteral("\n") + r.ErroXml));
            throw Exception(falha);
        }

        // Only an authorised document (in time or out of time) whose protocol is this key's is recorded: a
        // denied or cancelled one carries a protocol too.
        if (!Autorizado(r.cStat) || !Autorizado(r.ProtCStat) || r.ProtChNFe != chave) return false;
        const QString protocolo = ProtocoloRecebido(resposta.Corpo);
        const QString motivo = MotivoNaoGuardavel(r, protocolo);
        if (!motivo.isEmpty())
            throw Exception(QStringLiteral("Resposta inválida do serviço de consulta da NF-e: ") + motivo);
        // The order and its document's file together: a refusal of either leaves both as they were.
        TTransacao transacao;
        GravaChaveNFEZelimo(pChaveNFe, r.nProt, r.nProt, r.digVal, r.verAplic, QString(), QString(), sFormas,
                            pIDZelimo, r.cStat);
        for (const TNFe &nfe : DmAcBr->NotasFiscais)
            if (SomenteNumeros(nfe.ChaveAcesso) == chave && !nfe.XMLOriginal.trimmed().isEmpty()) {
                GravaArquivoXML(QStringLiteral("NFe") + chave,
                                QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                               "<nfeProc versao=\"4.00\" xmlns=\"%1\">")
                                        .arg(cNamespaceNFe) +
                                    SemDeclaracao(nfe.XMLOriginal) + protocolo +
                                    QStringLiteral("</nfeProc>"));
                break;
            }
        transacao.Confirma();
        return true;
    } catch (const std::exception &e) {
        MessageDlg(TextoErro(e), mtError, mbOK);
        return false;
    }
}
