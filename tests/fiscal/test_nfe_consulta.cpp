// The consultation of an already-sent document against a real HTTPS stand-in of the tax authority's
// service on 127.0.0.1: a test CA, a server that asks for the client certificate, the company's PFX (current
// and legacy sealing) made by the fixture; answers authorised, authorised out of time, cancelled, another
// document's protocol, not found, a SOAP fault and silence.
#include "NFeTest.h"

#include "HttpCliente.h"
#include "HttpServer.h"
#include "Paths.h"
#include "TestCertificates.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <QFile>

namespace {

// A 44-digit access key in the public layout: state 35, month 2503, the CNPJ, model 65, series
// 001, number 000000001. The second key used in these tests has number 000000002, so it is well
// formed but names another document.
const QString cChave = QStringLiteral("35250312345678000195650010000000011000000019");

// Builds the service's answer with its two levels of status: cStat is the situation of the
// document, protCStat the one inside the protocol. An empty protCStat leaves the protocol out
// altogether. The outer chNFe stays cChave, so protChave alone decides whether the protocol
// belongs to another document.
QByteArray Resposta(const QString &cStat, const QString &protCStat, const QString &protChave) {
    const QString prot =
        protCStat.isEmpty()
            ? QString()
            : QStringLiteral(
                  "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic>"
                  "<chNFe>%1</chNFe><dhRecbto>2025-03-10T14:06:00-03:00</dhRecbto>"
                  "<nProt>135250000123456</nProt><digVal>q1w2e3r4t5y6u7i8o9p0asdfghj=</digVal>"
                  "<cStat>%2</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")
                  .arg(protChave, protCStat);
    // The three-argument arg() replaces all markers in one pass, so the protocol text put in for
    // %3 is not searched for markers again. The bytes are UTF-8, as the XML header declares.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
               "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\">"
               "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
               "<tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>%1</cStat>"
               "<xMotivo>Situação %1</xMotivo><cUF>35</cUF><chNFe>%2</chNFe>%3</retConsSitNFe>"
               "</nfeResultMsg></soap:Body></soap:Envelope>")
        .arg(cStat, cChave, prot)
        .toUtf8();
}

// Puts a local HTTPS server in place of the service and stores one order without a key. A test
// sets the answer with Responde, calls TestaNotaJaEnviada, and reads back through Registro what
// was written to the order.
class NFeConsulta : public NFeTest {
protected:
    void SetUp() override {
        NFeTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // checked here before its objects are used.
        if (HasFatalFailure()) return;
        const TestCertificates &c = TestCertificates::Get();
        // The list of trusted authorities is shared by the whole process. It is copied before the
        // test authority is added so that TearDown can put it back; otherwise later tests would go
        // on trusting that authority.
        CAs = THttpCliente::CAsGlobais();
        THttpCliente::CAsGlobais() += CarregaCertificadosCA(c.CaCert);
        // The server shows a certificate the test authority vouches for and demands one from the
        // client, so a plain successful call already proves that the company's PFX was loaded and
        // presented.
        Servidor = std::make_unique<HttpServer>(
            c.ServerTls(TestCertificates::Server::Trusted, TestCertificates::Client::Required));
        // The address can be set only now, because it comes from the running server.
        Acbr.ACBrNFe1.URLConsulta = Servidor->Url(QStringLiteral("/ws/NFeConsultaProtocolo4.asmx"));
        Acbr.ACBrNFe1.TimeOut = 3000;
        Dm->sCertificado = c.ClientPfx;
        Dm->sSenha = FromAnsi(c.PfxPassword);
        Dm->sAmbiente = 1;
        Dm->sFormas = 1;
        TItem item;
        Id = Zelimo({item}, {{.Tipo = 0, .Valor = 10}});
    }
    void TearDown() override {
        Servidor.reset();
        THttpCliente::CAsGlobais() = CAs;
        NFeTest::TearDown();
    }
    // Sets what the server replies to the consultation. Tests call it again to change the answer
    // between consultations, and must also do so after replacing Servidor, since the answer is
    // registered on that object.
    void Responde(const HttpResponse &r) {
        Servidor->On("POST", QStringLiteral("/ws/NFeConsultaProtocolo4.asmx"), r);
    }
    // Labels the body as SOAP 1.2. The status is a parameter because a fault comes with HTTP 500
    // and still has a SOAP body.
    static HttpResponse Soap(const QByteArray &corpo, int status = 200) {
        return HttpResponse::Text(corpo, status, "application/soap+xml; charset=utf-8");
    }
    // Joins key, status, protocol and digest of the order into one text, so that a single
    // comparison covers all four. Each column needs its own coalesce, since in SQL one null would
    // turn the whole concatenation into null. An untouched order reads "-|-|-|-".
    QString Registro() {
        return Scalar(
                   QStringLiteral(
                       "select coalesce(chave_nfe, '-') || '|' || coalesce(trim(status_nfe), '-') || '|' || "
                       "coalesce(protocolo_nfe, '-') || '|' || coalesce(digestvalue, '-') from zelimo "
                       "where id = %1")
                       .arg(Id))
            .toString();
    }

    QList<QSslCertificate> CAs;
    std::unique_ptr<HttpServer> Servidor;
    int Id = 0;
};

TEST_F(NFeConsulta, AuthorisedDocumentIsRecordedWithItsFile) {
    TNFe enviada;
    enviada.ChaveAcesso = cChave;
    enviada.XMLOriginal =
        QStringLiteral("<?xml version=\"1.0\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                       "<infNFe Id=\"NFe%1\"/></NFe>")
            .arg(cChave);
    // The other document stands first in the component, so the right one is found only by
    // comparing keys, not by taking the front of the list.
    TNFe outra;
    outra.ChaveAcesso = QStringLiteral("35250312345678000195650010000000021000000026");
    outra.XMLOriginal = QStringLiteral("<NFe>outra</NFe>");
    Acbr.NotasFiscais = {outra, enviada};
    Responde(Soap(Resposta(QStringLiteral("100"), QStringLiteral("100"), cChave)));

    ASSERT_TRUE(Dm->TestaNotaJaEnviada(Id, cChave)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Registro(), cChave + QStringLiteral("|100|135250000123456|q1w2e3r4t5y6u7i8o9p0asdfghj="));
    // The protocol number is stored in recibo_nfe as well. The answer's verAplic,
    // SP_NFCE_PL_009_V400, has 19 characters and is cut to fit its column instead of making the
    // update fail.
    EXPECT_EQ(
        Scalar(QStringLiteral("select recibo_nfe || '|' || ver_aplicacao || '|' || nfe_tipoemiss from zelimo "
                              "where id = %1")
                   .arg(Id))
            .toString(),
        QStringLiteral("135250000123456|SP_NFCE_PL_009_|1")); // VER_APLICACAO holds 15 characters
    // The file store keeps the key with the prefix NFe, as in the document's Id attribute, while
    // chave_nfe of the order holds the bare digits.
    const QString xml =
        Scalar(QStringLiteral("select arquivo_xml from nfe_xml where chave_nfe = 'NFe%1'").arg(cChave))
            .toString();
    // The stored file joins two sources under nfeProc: the document as it was sent, from
    // XMLOriginal, and the protocol from the answer.
    EXPECT_TRUE(xml.contains(QStringLiteral("<nfeProc versao=\"4.00\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<infNFe Id=\"NFe%1\"/>").arg(cChave)));
    EXPECT_TRUE(xml.contains(QStringLiteral("<nProt>135250000123456</nProt>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("outra")));

    // What went out: SOAP 1.2 with the consultation of that key, from the company's certificate.
    const HttpRequest pedido = Servidor->LastRequest();
    // In SOAP 1.2 the action travels inside the Content-Type header, so both the media type and
    // the operation are looked for there.
    EXPECT_TRUE(pedido.Header("Content-Type").startsWith("application/soap+xml"));
    EXPECT_TRUE(pedido.Header("Content-Type").contains("NFeConsultaProtocolo4/nfeConsultaNF"));
    EXPECT_TRUE(
        pedido.Body.contains("<consSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                             "<tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>" +
                             cChave.toLatin1() + "</chNFe></consSitNFe>"));
    EXPECT_TRUE(pedido.Body.contains(
        "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\">"));
    // This name comes from the certificate the server received in the TLS handshake.
    EXPECT_EQ(pedido.ClientCommonName, QStringLiteral("caixa-teste"));
}

TEST_F(NFeConsulta, OutOfTimeAuthorisationWithALegacyCertificate) {
    // Swaps the PFX for the one with legacy sealing. The server still demands a client
    // certificate, so the call succeeds only if that format can be opened too.
    Dm->sCertificado = TestCertificates::Get().ClientPfxLegacy;
    Responde(Soap(Resposta(QStringLiteral("150"), QStringLiteral("150"), cChave)));
    ASSERT_TRUE(Dm->TestaNotaJaEnviada(Id, cChave)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    // Status 150 is accepted like 100 but recorded as it came, so the order still shows that the
    // authorisation was out of time.
    EXPECT_EQ(Registro(), cChave + QStringLiteral("|150|135250000123456|q1w2e3r4t5y6u7i8o9p0asdfghj="));
    // No document of that key in the component: the order is recorded, no file is made up.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from nfe_xml")).toInt(), 0);
}

// A cancelled or denied document, another document's protocol or a key the authority does not know leave
// the order as it was.
TEST_F(NFeConsulta, AnswersThatAreNoAuthorisationOfThisKeyRecordNothing) {
    struct Caso {
        const char *cStat, *protCStat;
        QString protChave;
    };
    // In the first row the protocol still says 100 although the document is cancelled, so the
    // outer status has to be checked as well. The third row has both statuses right and only the
    // key wrong. The last one has no protocol at all.
    for (const Caso &c : {Caso{"101", "100", cChave}, Caso{"110", "110", cChave},
                          Caso{"100", "100", QStringLiteral("35250312345678000195650010000000021000000026")},
                          Caso{"217", "", QString()}}) {
        SCOPED_TRACE(c.cStat);
        Responde(Soap(Resposta(QLatin1String(c.cStat), QLatin1String(c.protCStat), c.protChave)));
        EXPECT_FALSE(Dm->TestaNotaJaEnviada(Id, cChave));
        // All cases use the same order, so this also shows that no earlier case left anything
        // behind.
        EXPECT_EQ(Registro(), QStringLiteral("-|-|-|-"));
    }
    // Four requests for four cases: each one reached the server, and the refusal came from reading
    // its answer, not from a failed call.
    EXPECT_EQ(Servidor->RequestCount(), 4);
    // No key: nothing is asked.
    EXPECT_FALSE(Dm->TestaNotaJaEnviada(Id, QStringLiteral("  ")));
    // Still four, so a key made of blanks is stopped before the network.
    EXPECT_EQ(Servidor->RequestCount(), 4);
}

// An authorisation the till cannot keep as it came, or a document file the store refuses, leaves the order
// and the file store as they were: the reason is told, and the order is not recorded without its file.
TEST_F(NFeConsulta, AuthorisationThatCannotBeKeptWholeRecordsNothing) {
    // De is replaced by Para in a good answer, Documento replaces the small default document when
    // it is not empty, and Mensagem is a part of the box expected.
    struct Caso {
        const char *De, *Para, *Documento, *Mensagem;
    };
    const QByteArray autorizada = Resposta(QStringLiteral("100"), QStringLiteral("100"), cChave);
    // Each row spoils one thing: a letter in the protocol number, no number, a digest that holds
    // "<" once the XML is decoded, and characters outside Windows-1252 in the version, the reason
    // and lastly the document itself. The version's search text runs on to <chNFe> because the
    // outer verAplic is followed by <cStat>; this way only the protocol's copy is changed.
    for (const Caso &c :
         {Caso{"<nProt>135250000123456</nProt>", "<nProt>13525000012345x</nProt>", "",
               "Resposta inválida do serviço de consulta da NF-e: número do protocolo de autorização "
               "inválido."},
          Caso{"<nProt>135250000123456</nProt>", "<nProt></nProt>", "",
               "Resposta inválida do serviço de consulta da NF-e: número do protocolo de autorização "
               "inválido."},
          Caso{"asdfghj=</digVal>", "asdfghj=&lt;</digVal>", "",
               "Resposta inválida do serviço de consulta da NF-e: valor de resumo (digVal) inválido."},
          Caso{"<verAplic>SP_NFCE_PL_009_V400</verAplic><chNFe>",
               "<verAplic>SP_\xf0\x9f\x98\x80</verAplic><chNFe>", "",
               "Resposta inválida do serviço de consulta da NF-e: protocolo com caracteres que o banco de "
               "dados "
               "não guarda."},
          Caso{"<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt>",
               "<xMotivo>Autorizado \xe2\x9c\x93</xMotivo></infProt>", "",
               "Resposta inválida do serviço de consulta da NF-e: protocolo com caracteres que o banco de "
               "dados "
               "não guarda."},
          Caso{"", "", "<NFe><infNFe>\xf0\x9f\x98\x80</infNFe></NFe>", "Cannot transliterate"}}) {
        SCOPED_TRACE(c.Para);
        QByteArray corpo = autorizada;
        // An empty De marks the row whose answer stays whole, because there the document is what
        // cannot be stored.
        if (*c.De) corpo.replace(c.De, c.Para);
        TNFe enviada;
        enviada.ChaveAcesso = cChave;
        // A document of this key is present in each case, so a file could have been stored and the
        // count of zero below means something.
        enviada.XMLOriginal = *c.Documento ? QString::fromUtf8(c.Documento) : QStringLiteral("<NFe/>");
        Acbr.NotasFiscais = {enviada};
        Responde(Soap(corpo));
        Dialogs.ExpectBox(QString::fromUtf8(c.Mensagem)).Containing().WithIcon(mtError);
        EXPECT_FALSE(Dm->TestaNotaJaEnviada(Id, cChave));
        EXPECT_EQ(Registro(), QStringLiteral("-|-|-|-"));
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from nfe_xml")).toInt(), 0);
    }
}

// An authorisation cut short (a whole HTTP answer whose document ends inside the protocol) or an error page:
// nothing is recorded, the box tells the status in our words, the answer goes to the error log.
TEST_F(NFeConsulta, AnAnswerCutShortOrAnErrorPageRecordsNothing) {
    const QString log = NativePath(QStringLiteral("C:\\nfce\\exec\\log\\") + DataParaNomeArquivo() +
                                   QStringLiteral("\\NFeConsulta.log"));
    const QByteArray autorizada = Resposta(QStringLiteral("100"), QStringLiteral("100"), cChave);
    struct Caso {
        // Nome labels the case in a failure. NoLog is a piece of the raw answer that must be in
        // the log besides the message of the box.
        const char *Nome;
        HttpResponse Resposta;
        const char *Mensagem, *NoLog;
    };
    // Both cuts still contain the outer status 100, so a reader content with the first fields
    // would take them for good. The first cut even has the protocol number, which must reach the
    // log but not the order.
    const Caso casos[] = {
        {"cut after the protocol number", Soap(autorizada.left(autorizada.indexOf("<digVal>"))),
         "Resposta incompleta ou inválida do serviço de consulta da NF-e (HTTP 200).", "135250000123456"},
        {"cut inside the situation", Soap(autorizada.left(autorizada.indexOf("<protNFe"))),
         "Resposta incompleta ou inválida do serviço de consulta da NF-e (HTTP 200).", "retConsSitNFe"},
        {"error page", HttpResponse::Text("<html><body>Bad Gateway</body></html>", 502, "text/html"),
         "Falha na consulta da NF-e: HTTP 502 (o servidor intermediário recebeu uma resposta inválida)",
         "Bad Gateway"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        // The cases share one log file. Removing it first ensures that the text found below was
        // written by this case.
        QFile::remove(log);
        Responde(c.Resposta);
        Dialogs.ExpectBox(QString::fromUtf8(c.Mensagem)).WithIcon(mtError);
        EXPECT_FALSE(Dm->TestaNotaJaEnviada(Id, cChave));
        // Checked inside the loop so that a box that did not appear is reported for the right
        // case.
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Registro(), QStringLiteral("-|-|-|-"));
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The log is read as one byte per character, so accented words such as "inválida" match
        // only if they were written in a single-byte encoding.
        const QString registrado = QString::fromLatin1(f.readAll());
        EXPECT_TRUE(registrado.contains(QString::fromUtf8(c.Mensagem))) << registrado.toStdString();
        EXPECT_TRUE(registrado.contains(QLatin1String(c.NoLog))) << registrado.toStdString();
    }
}

TEST_F(NFeConsulta, FaultSilenceAndMissingCertificateShowTheirError) {
    // The fault comes with HTTP 500, yet the box must give the reason from the SOAP body and not
    // the bare status.
    Responde(
        Soap("<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
             "<soap:Body><soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
             "<soap:Reason><soap:Text xml:lang=\"pt\">Servico paralisado</soap:Text></soap:Reason>"
             "</soap:Fault></soap:Body></soap:Envelope>",
             500));
    Dialogs.ExpectBox(QStringLiteral("Falha na consulta da NF-e: Servico paralisado")).WithIcon(mtError);
    EXPECT_FALSE(Dm->TestaNotaJaEnviada(Id, cChave));

    // A shorter limit keeps the wait for the silent server brief. It goes back to 3000 afterwards
    // so that the next calls do not fail for lack of time.
    Acbr.ACBrNFe1.TimeOut = 800;
    Responde(HttpResponse::NoAnswer());
    Dialogs.ExpectBox(QStringLiteral("Tempo esgotado")).Containing();
    EXPECT_FALSE(Dm->TestaNotaJaEnviada(Id, cChave));

    // The service asks for the client certificate: without one the call does not get through.
    Acbr.ACBrNFe1.TimeOut = 3000;
    // The server now has a good answer ready, so only the missing certificate can make this call
    // fail.
    Responde(Soap(Resposta(QStringLiteral("100"), QStringLiteral("100"), cChave)));
    Dm->sCertificado.clear();
    Dialogs.ExpectAnyBox();
    EXPECT_FALSE(Dm->TestaNotaJaEnviada(Id, cChave));
    // A wrong certificate password is told without the password.
    Dm->sCertificado = TestCertificates::Get().ClientPfx;
    Dm->sSenha = QStringLiteral("errada-123");
    Dialogs.ExpectBox(QStringLiteral("Não foi possível ler o certificado")).Containing();
    EXPECT_FALSE(Dm->TestaNotaJaEnviada(Id, cChave));
    // Looks through the texts of all boxes shown so far, not just the last one.
    EXPECT_FALSE(Dialogs.Texts().join(QLatin1Char('|')).contains(QStringLiteral("errada-123")));
    // One check at the end covers all four failures, since they ran against the same order.
    EXPECT_EQ(Registro(), QStringLiteral("-|-|-|-"));
}

// A service whose certificate expired: the box in our words, the network library's own text in the error
// log for support.
TEST_F(NFeConsulta, AnExpiredServiceCertificateIsToldInPortugueseAndItsCauseLogged) {
    const QString log = NativePath(QStringLiteral("C:\\nfce\\exec\\log\\") + DataParaNomeArquivo() +
                                   QStringLiteral("\\NFeConsulta.log"));
    QFile::remove(log);
    // The new server has its own address and no answers yet, so the URL and the answer are set
    // again after the swap.
    Servidor =
        std::make_unique<HttpServer>(TestCertificates::Get().ServerTls(TestCertificates::Server::Expired));
    Acbr.ACBrNFe1.URLConsulta = Servidor->Url(QStringLiteral("/ws/NFeConsultaProtocolo4.asmx"));
    Responde(Soap(Resposta(QStringLiteral("100"), QStringLiteral("100"), cChave)));
    Dialogs
        .ExpectBox(QStringLiteral("Falha na comunicação com %1: certificado do servidor recusado (vencido)")
                       .arg(Acbr.ACBrNFe1.URLConsulta))
        .WithIcon(mtError);
    EXPECT_FALSE(Dm->TestaNotaJaEnviada(Id, cChave));
    Dialogs.VerifyAllShown();
    // The handshake is refused before any HTTP is sent, so the good answer prepared above was not
    // even asked for.
    EXPECT_EQ(Servidor->RequestCount(), 0);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only plain ASCII pieces are looked for below, so the encoding of accented letters in the log
    // does not matter here.
    const QString registrado = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(registrado.contains(QStringLiteral("certificado do servidor recusado (vencido)")))
        << registrado.toStdString();
    // The library's own wording is in English. A single word is compared, without regard to case,
    // so that the test does not depend on the full sentence.
    EXPECT_TRUE(registrado.contains(QStringLiteral("expired"), Qt::CaseInsensitive))
        << registrado.toStdString();
    EXPECT_EQ(Registro(), QStringLiteral("-|-|-|-"));
}

} // namespace
