// Random-input runs of the readers of what peers answer and hand over: the card manager's reply and the card
// slip made of it, the postal-code service's SOAP answer, the PIX provider's charge answer, the PIX providers
// file, the tax authority's answer to the consultation of a sent invoice, the order import file's lines, and
// the sealed values of the settings and the database. Each run checks the reader's promises on every input:
// no crash, amounts finite, a kept copy only of an approval, slip lines that cannot move the printer, a
// refusal told in its own words, nothing half recorded.
#include "DmVarnelTest.h"
#include "GeradorFuzz.h"
#include "HttpServer.h"
#include "Paths.h"
#include "ProtectedStorage.h"
#include "Soap.h"
#include "SysUtils.h"
#include "uDmAcBr.h"
#include "uEntradaItem.h"
#include "uFuncoesPAFECF.h"
#include "uFuncoesPAFECFSlips.h"
#include "uLibrary.h"
#include "uPixCD.h"
#include "Win1252.h"
#include "ZelimoTest.h"

#include <cmath>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QUrl>

namespace {

// The pieces of a card manager's exchange file.
const std::vector<QByteArray> cCodigosTEF = {"000", "001", "003", "009", "010", "011", "012", "022", "023",
                                             "025", "027", "028", "029", "030", "200", "210", "707", "708",
                                             "709", "710", "711", "712", "713", "714", "715", "999", "abc", "1"};
const std::vector<QByteArray> cSubsTEF = {"000", "001", "002", "004", "081", "999", "x", ""};
const std::vector<QByteArray> cValoresTEF = {"0", "1", "3", "25,50", "25.50", "2550", "-1", "-25,50", "nan",
                                             "inf", "1e308", "1e309", "99999999999999999999", "", "   ",
                                             "\"VIA DO CLIENTE\"", "CRT", "\xe7\xe3o", "\"\r", "\x1b@", "123456"};

class FuzzPares : public ZelimoTest {};

} // namespace

TEST_F(FuzzPares, CardManagerRepliesGiveFiniteAmountsAndACopyOnlyOfAnApproval) {
    Gerador g;
    gPausaTEF = 0;
    TFuncoesPAF paf;
    paf.gPathTEFDial = QStringLiteral("C:\\Tef_Dial\\");
    paf.gCartoes = 2;
    paf.CarregarDadosPathTEF();
    const QString base = NativePath(QStringLiteral("C:\\Tef_Dial\\"));
    QDir().mkpath(base + QStringLiteral("Resp"));
    paf.gEsperaRespostaTEF = 1;
    for (int i = 0; i < Iteracoes(); ++i) {
        paf.sErroTEF.clear();
        paf.sTipoTef = g.Ate(2);
        paf.gIdentifica = QStringLiteral("123456");
        QByteArray resposta;
        if (g.Ate(2)) resposta += "001-000 = 123456\r\n";
        for (int linha = g.Ate(14); linha > 0; --linha) {
            if (g.Ate(12) == 0)
                resposta += g.Texto(cValoresTEF, 4);
            else
                resposta += g.Um(cCodigosTEF) + "-" + g.Um(cSubsTEF) + " = " + g.Um(cValoresTEF);
            resposta += g.Ate(6) ? "\r\n" : "\n";
        }
        if (g.Ate(4)) resposta += "999-999 = 0\r\n";
        const QString copia = paf.CopiaRespostaTEF(1);
        QFile::remove(copia);
        Grava(base + QStringLiteral("Resp/INTPOS.STS"), "x");
        Grava(base + QStringLiteral("Resp/INTPOS.001"), resposta);
        bool aprovado = false;
        QString mensagem;
        paf.AnalizaArquivoRetorno(aprovado, mensagem, 1);
        const std::string entrada = resposta.toHex().toStdString();
        EXPECT_TRUE(std::isfinite(paf.gVrOriginalTEF) && std::isfinite(paf.gVrSaqueTEF) &&
                    std::isfinite(paf.gVrDescontoTEF))
            << entrada;
        EXPECT_GE(paf.gQuantLinhas, 0) << entrada;
        EXPECT_FALSE(mensagem.contains(QLatin1Char('\n'))) << entrada;
        if (QFile::exists(copia)) {
            EXPECT_TRUE(aprovado) << "a copy of a reply that did not approve: " << entrada;
        }
        ASSERT_FALSE(HasFailure()) << "stopped at input " << i;
    }
}

TEST(FuzzParesSlips, CardSlipLinesNeverCarryQuotesOrControlCharacters) {
    Gerador g;
    for (int i = 0; i < Iteracoes(); ++i) {
        QStringList linhas;
        for (int n = g.Ate(12); n > 0; --n)
            linhas << FromAnsi(g.Um(cCodigosTEF) + "-" + g.Um(cSubsTEF) + " = " + g.Texto(cValoresTEF, g.Ate(4)));
        Slips::TViasTEF vias;
        vias.Vias = 1 + g.Ate(2);
        vias.ViaUnica = g.Ate(2);
        vias.TipoTef = g.Ate(2);
        vias.LinhaCorte = g.Ate(4);
        vias.Modelo = g.Ate(2);
        if (g.Ate(3)) vias.Campo029 = g.Ate(2);
        for (const Slips::TPassoTEF &passo : Slips::PassosTEF(linhas, vias)) {
            if (passo.Tipo != Slips::TPassoTEF::Linha) continue;
            EXPECT_FALSE(passo.Texto.contains(QLatin1Char('"'))) << linhas.join(u'|').toStdString();
            for (const QChar ch : passo.Texto)
                EXPECT_TRUE(ch.unicode() >= 0x20 && ch.unicode() != 0x7F) << linhas.join(u'|').toStdString();
        }
        const QByteArray bruto = Slips::TransacaoTEF(linhas, vias);
        EXPECT_TRUE(bruto.startsWith("Documento Vinculado"));
        ASSERT_FALSE(::testing::Test::HasFailure()) << "stopped at input " << i;
    }
}

// The service's answer, whatever it is: the parts of an envelope, or a refusal in the system's words (its
// fault text, or the service's failure); never another error.
TEST(FuzzParesSoap, PostalCodeAnswersGiveTheirPartsOrARefusal) {
    Gerador g;
    HttpServer servidor;
    const std::vector<QByteArray> pecas = {
        "<?xml version=\"1.0\"?>",
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">",
        "</SOAP-ENV:Envelope>", "<SOAP-ENV:Body>", "</SOAP-ENV:Body>", "<ns1:ConsultarCEPResponse>",
        "</ns1:ConsultarCEPResponse>", "<return>", "</return>", "<endereco>", "</endereco>", "<uf>", "</uf>",
        "<SOAP-ENV:Fault>", "</SOAP-ENV:Fault>", "<faultstring>", "</faultstring>", "Rua S\xe3o Jo\xe3o",
        "&amp;", "&#0;", "&bogus;", "<![CDATA[", "]]>", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>", "&a;", "SP",
        "\x00", ">", "<", "\"", "'"};
    QByteArray resposta;
    int status = 200;
    servidor.On("POST", QStringLiteral("/cep"), [&](const HttpRequest &) {
        HttpResponse r = HttpResponse::Text(resposta, status, "text/xml; charset=ISO-8859-1");
        return r;
    });
    TChamadaSoap chamada;
    chamada.Url = servidor.Url(QStringLiteral("/cep"));
    chamada.Namespace = QStringLiteral("urn:cepwsdl");
    chamada.Operacao = QStringLiteral("ConsultarCEP");
    chamada.Codificacao = QStringLiteral("ISO-8859-1");
    chamada.Argumentos = {{QStringLiteral("cep"), QStringLiteral("01001000")}};
    chamada.TempoMaximoMs = 5000;
    // Each input is a round trip to the stand-in: a fifth of the inputs of a reader of files.
    for (int i = 0; i < std::max(1, Iteracoes() / 5); ++i) {
        resposta = g.Texto(pecas, g.Ate(24));
        status = g.Ate(5) ? 200 : 500;
        try {
            ChamaSoap(chamada);
            EXPECT_EQ(status, 200) << resposta.toHex().toStdString();
        } catch (const Exception &e) {
            EXPECT_FALSE(e.Message().isEmpty()) << resposta.toHex().toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "another error: " << e.what() << " for " << resposta.toHex().toStdString();
        }
        ASSERT_FALSE(::testing::Test::HasFailure()) << "stopped at input " << i;
    }
}

// The charge as a provider answers it: read whatever it is, its status one the terminal knows.
TEST(FuzzParesPix, ChargeAnswersReadToAKnownStatus) {
    Gerador g;
    const std::vector<QByteArray> pecas = {
        "{", "}", "[", "]", ",", ":", "\"txid\"", "\"status\"", "\"ATIVA\"", "\"CONCLUIDA\"",
        "\"REMOVIDA_PELO_PSP\"", "\"pix\"", "\"valor\"", "\"10.00\"", "\"endToEndId\"", "\"location\"",
        "\"loc\"", "\"pixCopiaECola\"", "null", "true", "1e999", "-0", "\"\\u0000\"", "\"\\ud800\"", "\"x\""};
    for (int i = 0; i < Iteracoes(); ++i) {
        const QByteArray json = g.Texto(pecas, g.Ate(30));
        TPixCobranca cob;
        cob.LeJSON(json);
        EXPECT_GE(int(cob.Status), int(stcNENHUM)) << json.toStdString();
        EXPECT_LE(int(cob.Status), int(stcREMOVIDA_PELO_PSP)) << json.toStdString();
        ASSERT_FALSE(::testing::Test::HasFailure()) << "stopped at input " << i;
    }
}

namespace {

// An address the providers file may give: https with its host, or http to this machine.
bool EnderecoSeguro(const QString &endereco) {
    const QUrl url(endereco);
    if (url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    return url.scheme() == QLatin1String("http") &&
           (url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback());
}

} // namespace

// The providers file beside the program, whatever it holds: its addresses taken only when each is an http or
// https one, or the file refused whole in its own words with every profile as it was.
TEST_F(FuzzPares, ProvidersFileIsTakenWholeOrRefusedWhole) {
    Gerador g;
    const QByteArray semente =
        R"({"Itau": {"*": {"Token": "https://127.0.0.1:8443/oauth/token", "API": "https://127.0.0.1:8443/api/v2"}},)"
        R"( "BancoDoBrasil": {"1": {"Token": "http://localhost/t"}, "0": {"API": "https://pix.exemplo.com.br/v2"}},)"
        R"( "Sicredi": {"2": {}, "*": {"API": "https://sicredi.exemplo.com.br/api"}}, "Outro": 5})";
    const std::vector<QByteArray> pecas = {"{",
                                           "}",
                                           "[",
                                           "]",
                                           ",",
                                           ":",
                                           "\"",
                                           "\"Token\"",
                                           "\"API\"",
                                           "\"*\"",
                                           "\"0\"",
                                           "\"2\"",
                                           "\"99999999999\"",
                                           "\"Inter\"",
                                           "\"Itau\"",
                                           "null",
                                           "true",
                                           "5",
                                           "1e999",
                                           "-99999999999999999999",
                                           "\"https://\"",
                                           "\"http://h\xc3\xa9.com.br/v2\"",
                                           "\"ftp://x/y\"",
                                           "\"javascript:x\"",
                                           "\"\\u0000\"",
                                           "\"\\ud800\"",
                                           "\xff",
                                           "\xc3",
                                           "\xed\xa0\x80",
                                           "S\xc3\xa3o Jo\xc3\xa3o",
                                           QByteArray(3000, '['),
                                           QByteArray(3000, '{')};
    const QList<TPixPerfil> padrao = PerfisPSP();
    const QString arquivo = Folder.Home() + QStringLiteral("/PixPSPs.json");
    int aceitos = 0, recusados = 0;
    for (int i = 0; i < Iteracoes(); ++i) {
        const QByteArray conteudo = g.Ate(8) ? g.Muta(semente, pecas) : g.Texto(pecas, g.Ate(20));
        Grava(arquivo, conteudo);
        const std::string entrada = conteudo.left(600).toHex().toStdString();
        QList<TPixPerfil> perfis = padrao;
        try {
            AplicaArquivoPerfis(perfis);
            ++aceitos;
            for (qsizetype k = 0; k < perfis.size(); ++k)
                for (int amb = 0; amb < 3; ++amb)
                    for (const auto &[lido, proprio] :
                         {std::pair{perfis[k].TokenUrl[amb], padrao[k].TokenUrl[amb]},
                          std::pair{perfis[k].ApiUrl[amb], padrao[k].ApiUrl[amb]}}) {
                        EXPECT_TRUE(lido == proprio || EnderecoSeguro(lido))
                            << lido.toStdString() << " " << entrada;
                    }
        } catch (const EACBrPixException &e) {
            ++recusados;
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Arquivo PixPSPs.json inválido: ")))
                << e.Message().toStdString();
            for (qsizetype k = 0; k < perfis.size(); ++k)
                for (int amb = 0; amb < 3; ++amb) {
                    EXPECT_EQ(perfis[k].TokenUrl[amb], padrao[k].TokenUrl[amb]) << entrada;
                    EXPECT_EQ(perfis[k].ApiUrl[amb], padrao[k].ApiUrl[amb]) << entrada;
                }
        } catch (const std::exception &e) {
            ADD_FAILURE() << "another error: " << e.what() << " for " << entrada;
        }
        ASSERT_FALSE(HasFailure()) << "stopped at input " << i;
    }
    EXPECT_GT(aceitos, 0);
    EXPECT_GT(recusados, 0);
}

namespace {

// The boxes of a run, answered OK and kept for the checks.
class CaixasAnotadas : public TDialogProvider {
public:
    CaixasAnotadas() : FAnterior(SetDialogProvider(this)) {}
    ~CaixasAnotadas() override { SetDialogProvider(FAnterior); }
    CaixasAnotadas(const CaixasAnotadas &) = delete;
    CaixasAnotadas &operator=(const CaixasAnotadas &) = delete;
    int Show(TDialogRequest &pedido) override {
        Textos << pedido.Text;
        return mrOk;
    }
    QStringList Textos;

private:
    TDialogProvider *FAnterior;
};

class FuzzParesNFe : public DmVarnelTest {
protected:
    void TearDown() override {
        DmAcBr = nullptr;
        DmVarnelTest::TearDown();
    }
};

} // namespace

// A key's consultation answer from a valid seed: the order recorded, with the document's file, only for an
// authorisation of that key; otherwise the order and the file store as they were and the refusal, if told,
// in the consultation's words. Never another error box and never a half record.
TEST_F(FuzzParesNFe, ConsultationAnswersRecordTheOrderWholeOrNothing) {
    Gerador g;
    const QString chave = QStringLiteral("35250312345678000195650010000000011000000019");
    const QByteArray semente =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\">"
        "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
        "<tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>100</cStat>"
        "<xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>35</cUF><chNFe>" +
        chave.toLatin1() +
        "</chNFe>"
        "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic>"
        "<chNFe>" +
        chave.toLatin1() +
        "</chNFe><dhRecbto>2025-03-10T14:06:00-03:00</dhRecbto>"
        "<nProt>135250000123456</nProt><digVal>q1w2e3r4t5y6u7i8o9p0asdfghj=</digVal>"
        "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
        "</retConsSitNFe></nfeResultMsg></soap:Body></soap:Envelope>";
    const std::vector<QByteArray> pecas = {
        "<cStat>150</cStat>",
        "<cStat>110</cStat>",
        "<nProt>",
        "</nProt>",
        "<infProt>",
        "</infProt>",
        "</retConsSitNFe>",
        "<soap:Fault><soap:Reason><soap:Text>Rejei\xc3\xa7\xc3\xa3o</soap:Text></soap:Reason>",
        "&amp;",
        "&#0;",
        "&#x1F600;",
        "<![CDATA[",
        "]]>",
        "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>",
        "&a;",
        "\xe7\xe3o",
        "\xff",
        "\xc3",
        "\xed\xa0\x80",
        "\xf0\x9f\x98\x80",
        QByteArray(2000, '9'),
        "99999999999999999999",
        "-1",
        "1e999",
        "",
        " ",
        "<x/>",
        "<a><b>",
        "\x00"};
    // Inner texts the answer's fields may come with: wrong kinds, huge numbers, accents, bytes that are no
    // text.
    const std::vector<QByteArray> valores = {"",
                                             " ",
                                             "0",
                                             "-1",
                                             "1e999",
                                             "99999999999999999999",
                                             QByteArray(150, '7'),
                                             QByteArray(60, 'A') + "=",
                                             "S\xc3\xa3o Jos\xc3\xa9",
                                             "\xff\xfe",
                                             "\xf0\x9f\x98\x80",
                                             "<b>135250000123456</b>",
                                             "&lt;",
                                             "\t\n"};
    const std::vector<QByteArray> campos = {"nProt", "digVal", "verAplic", "cStat", "chNFe", "xMotivo"};
    QByteArray aninhado;
    for (int i = 0; i < 3000; ++i)
        aninhado += "<a>";

    TDmAcBr acbr;
    DmAcBr = &acbr;
    HttpServer servidor;
    QByteArray resposta;
    int status = 200;
    servidor.On("POST", QStringLiteral("/consulta"), [&](const HttpRequest &) {
        return HttpResponse::Text(resposta, status, "application/soap+xml; charset=utf-8");
    });
    acbr.ACBrNFe1.URLConsulta = servidor.Url(QStringLiteral("/consulta"));
    acbr.ACBrNFe1.TimeOut = 5000;
    TNFe enviada;
    enviada.ChaveAcesso = chave;
    enviada.XMLOriginal =
        QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe%1\"/></NFe>")
            .arg(chave);
    acbr.NotasFiscais = {enviada};
    Dm->sAmbiente = 1;
    Dm->sFormas = 1;
    Dm->sCertificado.clear();
    Dm->sHost.clear();
    Exec(QStringLiteral(
        "insert into zelimo (id, idcliente, id_vendedor, id_classificacao, idempresa, confirmada, "
        "cancelado) values (100, 1, 1, 1, 1, 'S', 'N')"));
    const QString registro = QStringLiteral(
        "select coalesce(chave_nfe, '-') || '|' || coalesce(trim(status_nfe), '-') || '|' || "
        "coalesce(protocolo_nfe, '-') || '|' || coalesce(digestvalue, '-') from zelimo where id = 100");
    CaixasAnotadas caixas;
    int gravados = 0;
    for (int i = 0; i < std::max(1, Iteracoes() / 5); ++i) {
        resposta = semente;
        if (g.Ate(3) == 0) { // one field's text replaced
            const QByteArray campo = g.Um(campos);
            const int inicio =
                int(resposta.indexOf("<" + campo + ">", g.Ate(2) ? 0 : int(resposta.indexOf("<infProt>"))));
            const int fim = int(resposta.indexOf("</" + campo + ">", inicio));
            if (inicio >= 0 && fim > inicio)
                resposta.replace(inicio + int(campo.size()) + 2, fim - inicio - int(campo.size()) - 2,
                                 g.Um(valores));
        }
        switch (g.Ate(6)) {
        case 0:
            break;
        case 1:
            resposta.insert(g.Ate(int(resposta.size())), aninhado);
            break;
        default:
            resposta = g.Muta(resposta, pecas);
            break;
        }
        status = g.Ate(6) ? 200 : 500;
        caixas.Textos.clear();
        Exec(QStringLiteral("update zelimo set chave_nfe = null, status_nfe = null, protocolo_nfe = null, "
                            "recibo_nfe = null, digestvalue = null, ver_aplicacao = null where id = 100"));
        Exec(QStringLiteral("delete from nfe_xml"));
        const bool gravou = Dm->TestaNotaJaEnviada(100, chave);
        const std::string entrada = resposta.left(1500).toHex().toStdString();
        const QString gravado = Scalar(registro).toString();
        const int arquivos = Scalar(QStringLiteral("select count(*) from nfe_xml")).toInt();
        if (gravou) {
            ++gravados;
            EXPECT_TRUE(caixas.Textos.isEmpty()) << caixas.Textos.join(u'|').toStdString();
            const QStringList partes = gravado.split(QLatin1Char('|'));
            ASSERT_EQ(partes.size(), 4) << gravado.toStdString() << " " << entrada;
            EXPECT_EQ(partes[0], chave) << entrada;
            EXPECT_TRUE(partes[1] == QLatin1String("100") || partes[1] == QLatin1String("150")) << entrada;
            EXPECT_FALSE(partes[2].trimmed().isEmpty() || partes[2] == QLatin1String("-")) << entrada;
            EXPECT_EQ(arquivos, 1) << entrada;
        } else {
            EXPECT_EQ(gravado, QStringLiteral("-|-|-|-")) << entrada;
            EXPECT_EQ(arquivos, 0) << entrada;
            for (const QString &texto : caixas.Textos) {
                EXPECT_TRUE(
                    texto.startsWith(QStringLiteral("Falha na consulta da NF-e: ")) ||
                    texto.startsWith(QStringLiteral("Resposta inválida do serviço de consulta da NF-e: ")) ||
                    texto.startsWith(QStringLiteral("Resposta incompleta ou inválida do serviço de consulta da NF-e (")))
                    << texto.toStdString() << " " << entrada;
            }
        }
        ASSERT_FALSE(HasFailure()) << "stopped at input " << i;
    }
    EXPECT_GT(gravados, 0);
}

// A stored value, whatever it holds: a value without a marker comes back as it is, a sealed one opens only as
// it was sealed, anything else is refused with the protected storage's own message; a stored password hash
// of any form is compared without error and never matches what it was not made of.
TEST_F(FuzzPares, SealedValuesOpenAsSealedOrAreRefused) {
    Gerador g;
    const QString vinculo = VinculoIni(QStringLiteral("ConfigZel.ini"), QStringLiteral("DADOS"), QStringLiteral("SENHA"));
    const QString segredo = QStringLiteral("senha-do-banco");
    const QString selado = Protege(segredo, vinculo);
    const std::vector<QByteArray> pecas = {"ENC1:", "ENC2:", "PBKDF2$", "$", "=", "==", "A", "QUJD", "+", "/",
                                           "100000", "0", "-1", "99999999999", " ", "\xc3\xa7"};
    for (int i = 0; i < Iteracoes(); ++i) {
        QString valor;
        switch (g.Ate(3)) {
        case 0:
            valor = QString::fromUtf8(g.Texto(pecas, g.Ate(12)));
            break;
        default: { // the sealed value with one character changed, or cut
            valor = selado;
            const int k = 5 + g.Ate(int(valor.size()) - 5);
            if (g.Ate(2))
                valor[k] = QLatin1Char("AZaz09+/="[g.Ate(9)]);
            else
                valor.truncate(k);
            break;
        }
        }
        try {
            const QString aberto = Desprotege(valor, vinculo);
            if (EhProtegido(valor)) {
                EXPECT_EQ(aberto, segredo) << valor.toStdString();
            } else {
                EXPECT_EQ(aberto, valor) << valor.toStdString();
            }
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Valor protegido inválido ou chave de instalação diferente."))
                << valor.toStdString();
        }
        if (EhHashSenha(valor)) {
            EXPECT_FALSE(ConfereSenha(QStringLiteral("outra"), valor)) << valor.toStdString();
        }
        ASSERT_FALSE(HasFailure()) << "stopped at input " << i;
    }
}

// A line of the order import file, whatever it holds: a header or an item with its numbers in their bounds,
// another line, or the conversion error; never another error, and never a quantity a typed one could not be.
TEST(FuzzParesArquivoZelimo, OrderFileLinesReadInTheirBoundsOrRaiseTheConversionError) {
    Gerador g;
    const std::vector<QByteArray> pecas = {"0", "1", "2", " ", "9", "00", "999", "-", "+", ",", ".", "x",
                                           "\xd9\xa3", "\xef\xbc\x91", "\t", "9999999999", "0000000001"};
    for (int i = 0; i < Iteracoes(); ++i) {
        QByteArray linha = g.Um({"0", "1", "2", ""});
        const int tamanho = g.Ate(3) ? 107 + g.Ate(4) - 2 : g.Ate(120);
        while (linha.size() < tamanho)
            linha += g.Ate(3) ? QByteArray(1, char('0' + g.Ate(10))) : g.Um(pecas);
        const QString texto = QString::fromUtf8(linha);
        try {
            const TLinhaArquivoZelimo l = LeLinhaArquivoZelimo(texto);
            switch (l.Tipo) {
            case TLinhaArquivoZelimo::Cabecalho:
                EXPECT_GE(l.Cliente, 0) << linha.toStdString();
                EXPECT_LE(l.NumeroDoc.size(), 7) << linha.toStdString();
                break;
            case TLinhaArquivoZelimo::Item:
                EXPECT_TRUE(l.Produto >= 0 && l.Produto <= 999) << linha.toStdString();
                EXPECT_TRUE(QuantidadeValida(l.Quantidade)) << linha.toStdString();
                EXPECT_TRUE(std::isfinite(l.Valor) && l.Valor >= 0 && std::isfinite(l.ValorTotal) &&
                            l.ValorTotal >= 0)
                    << linha.toStdString();
                break;
            case TLinhaArquivoZelimo::Outra:
                EXPECT_FALSE(texto.startsWith(QLatin1Char('0')) || texto.startsWith(QLatin1Char('1')));
                break;
            }
        } catch (const EConvertError &) {
        } catch (const std::exception &e) {
            ADD_FAILURE() << "another error: " << e.what() << " for " << linha.toStdString();
        }
        ASSERT_FALSE(::testing::Test::HasFailure()) << "stopped at input " << i;
    }
}
