/*
 * Creates, queries and removes immediate PIX charges through a payment provider's HTTP API, and
 * builds the text of the dynamic QR code for a charge. A charge operation first checks the
 * selected provider, builds its address from the built-in profile plus the overrides of an
 * optional JSON file, and sends the request through one common call that obtains the bearer token
 * and renews it once when it is refused. The answer ends up either in a charge object or in
 * Problema, which holds the reason of a failure. An answer that arrives but cannot be used makes
 * the operation return false, while an unusable provider, a bad address file, a failed
 * authentication or no answer at all throws EACBrPixException. The token and its expiry live in
 * the provider object, so later calls reuse them.
 */
#include "uPixCD.h"

#include "Paths.h"
#include "uLibrary.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QUrl>
#include <QUrlQuery>

// ---- Status ------------------------------------------------------------------------------------------------

namespace {

// The position in this array is the numeric value of TACBrPIXStatusCobranca, and both conversions
// below rely on it. A new status must be added in the same position in the enum and here, and the
// loop limit in StatusCobrancaDeTexto raised with it.
const QString cStatus[] = {QString(), QStringLiteral("ATIVA"), QStringLiteral("CONCLUIDA"),
                           QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"), QStringLiteral("REMOVIDA_PELO_PSP")};

const QString cEscopo = QStringLiteral("cob.write cob.read pix.write pix.read");

} // namespace

// Ignores case and surrounding spaces, so " ativa " gives status 1. The search starts at 1 because
// entry 0 stands for no status; an unknown text ends as stcNENHUM instead of an error, so a status
// the provider adds later does not break the reading of a charge.
TACBrPIXStatusCobranca StatusCobrancaDeTexto(const QString &texto) {
    for (int i = 1; i <= 4; ++i)
        if (texto.trimmed().compare(cStatus[i], Qt::CaseInsensitive) == 0) return TACBrPIXStatusCobranca(i);
    return stcNENHUM;
}

// Indexes the array directly, so the status must be one of the five values from 0 to 4.
QString TextoStatusCobranca(TACBrPIXStatusCobranca status) {
    return cStatus[int(status)];
}

// ---- Providers ---------------------------------------------------------------------------------------------

namespace {

using A = TPixAutenticacao;

// Addresses of the providers' BACEN PIX APIs: test (sandbox/homologation), production, pre-production.
QList<TPixPerfil> PerfisPadrao() {
    // The addresses come in pairs, token address first and API address second, one pair for each
    // environment in the order 0, 1, 2. The list must have an even length, since each step reads
    // two entries and moves on by two; with fewer than three pairs the remaining environments stay
    // without addresses.
    const auto perfil = [](const char *nome, A aut, std::initializer_list<const char *> enderecos) {
        TPixPerfil p;
        p.Nome = QLatin1String(nome);
        p.Suportado = true;
        p.Autenticacao = aut;
        const auto *e = enderecos.begin();
        for (int amb = 0; amb < 3 && e != enderecos.end(); ++amb, e += 2) {
            p.TokenUrl[amb] = QLatin1String(e[0]);
            p.ApiUrl[amb] = QLatin1String(e[1]);
        }
        return p;
    };
    // A provider that keeps its place in the list but cannot be used: it gets no addresses, and
    // Suportado is not set here. Selecionado refuses a profile without Suportado before any
    // request is made.
    const auto outro = [](const char *nome) {
        TPixPerfil p;
        p.Nome = QLatin1String(nome);
        p.Autenticacao = A::Nenhuma;
        return p;
    };
    // The order is part of the contract: TACBrPSP picks its profile by position, so inserting,
    // removing or moving an entry changes which provider an existing index means. The names matter
    // as well, being the keys looked up in PixPSPs.json and, for Sicoob, compared in Chama.
    return {
        outro("Shipay"),
        perfil("BancoDoBrasil", A::BasicFormulario,
               {"https://oauth.hm.bb.com.br/oauth/token", "https://api.hm.bb.com.br/pix/v2",
                "https://oauth.bb.com.br/oauth/token", "https://api-pix.bb.com.br/pix/v2",
                "https://oauth.hm.bb.com.br/oauth/token", "https://api.hm.bb.com.br/pix/v2"}),
        perfil("Itau", A::CredenciaisNoCorpo,
               {"https://devportal.itau.com.br/api/jwt",
                "https://devportal.itau.com.br/sandboxapi/pix_recebimentos_ext_v2/v2",
                "https://sts.itau.com.br/api/oauth/token", "https://secure.api.itau/pix_recebimentos/v2",
                "https://sts.itau.com.br/api/oauth/token", "https://secure.api.itau/pix_recebimentos/v2"}),
        perfil("Santander", A::CredenciaisNoCorpo,
               {"https://trust-pix-h.santander.com.br/oauth/token", "https://trust-pix-h.santander.com.br/api/v1",
                "https://trust-pix.santander.com.br/oauth/token", "https://trust-pix.santander.com.br/api/v1",
                "https://trust-pix-h.santander.com.br/oauth/token", "https://trust-pix-h.santander.com.br/api/v1"}),
        perfil("Sicredi", A::BasicFormulario,
               {"https://api-pix-h.sicredi.com.br/oauth/token", "https://api-pix-h.sicredi.com.br/api/v2",
                "https://api-pix.sicredi.com.br/oauth/token", "https://api-pix.sicredi.com.br/api/v2",
                "https://api-pix-h.sicredi.com.br/oauth/token", "https://api-pix-h.sicredi.com.br/api/v2"}),
        perfil("Sicoob", A::CredenciaisNoCorpo,
               {"https://auth.sicoob.com.br/auth/realms/cooperado/protocol/openid-connect/token",
                "https://sandbox.sicoob.com.br/sicoob/sandbox/pix/api/v2",
                "https://auth.sicoob.com.br/auth/realms/cooperado/protocol/openid-connect/token",
                "https://api.sicoob.com.br/pix/api/v2",
                "https://auth.sicoob.com.br/auth/realms/cooperado/protocol/openid-connect/token",
                "https://sandbox.sicoob.com.br/sicoob/sandbox/pix/api/v2"}),
        perfil("PagSeguro", A::BasicFormulario,
               {"https://secure.sandbox.api.pagseguro.com/pix/oauth2", "https://secure.sandbox.api.pagseguro.com",
                "https://secure.api.pagseguro.com/pix/oauth2", "https://secure.api.pagseguro.com",
                "https://secure.sandbox.api.pagseguro.com/pix/oauth2", "https://secure.sandbox.api.pagseguro.com"}),
        perfil("GerenciaNet", A::BasicJson,
               {"https://api-pix-h.gerencianet.com.br/oauth/token", "https://api-pix-h.gerencianet.com.br/v2",
                "https://api-pix.gerencianet.com.br/oauth/token", "https://api-pix.gerencianet.com.br/v2",
                "https://api-pix-h.gerencianet.com.br/oauth/token", "https://api-pix-h.gerencianet.com.br/v2"}),
        perfil("Bradesco", A::BasicFormulario,
               {"https://qrpix-h.bradesco.com.br/auth/server/oauth/token", "https://qrpix-h.bradesco.com.br/v2",
                "https://qrpix.bradesco.com.br/auth/server/oauth/token", "https://qrpix.bradesco.com.br/v2",
                "https://qrpix-h.bradesco.com.br/auth/server/oauth/token", "https://qrpix-h.bradesco.com.br/v2"}),
        outro("PixPDV"),
        perfil("Inter", A::CredenciaisNoCorpo,
               {"https://cdpj-sandbox.partners.uatinter.co/oauth/v2/token",
                "https://cdpj-sandbox.partners.uatinter.co/pix/v2",
                "https://cdpj.partners.bancointer.com.br/oauth/v2/token",
                "https://cdpj.partners.bancointer.com.br/pix/v2",
                "https://cdpj-sandbox.partners.uatinter.co/oauth/v2/token",
                "https://cdpj-sandbox.partners.uatinter.co/pix/v2"}),
        perfil("Ailos", A::BasicFormulario,
               {"https://apiendpointhml.ailos.coop.br/ailos/pix-cobranca/api/v1/client/connect/token",
                "https://apiendpointhml.ailos.coop.br/ailos/pix-cobranca/api/v1",
                "https://apiendpoint.ailos.coop.br/ailos/pix-cobranca/api/v1/client/connect/token",
                "https://apiendpoint.ailos.coop.br/ailos/pix-cobranca/api/v1",
                "https://apiendpointhml.ailos.coop.br/ailos/pix-cobranca/api/v1/client/connect/token",
                "https://apiendpointhml.ailos.coop.br/ailos/pix-cobranca/api/v1"}),
        outro("Matera"),
        outro("Cielo"),
    };
}

// An address the file may give: https, or http to this machine only (the stand-in providers of the tests).
// The token request carries the shop's client id and secret, and every call the bearer token: never in the
// clear over a network.
bool EnderecoSeguro(const QJsonValue &valor) {
    // A number, null or object in the file is refused here, before it could turn into an empty
    // address.
    if (!valor.isString()) return false;
    const QUrl url(valor.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString esquema = url.scheme().toLower();
    if (esquema == QLatin1String("https")) return true;
    if (esquema != QLatin1String("http")) return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// Declared noreturn because the callers go on as if the value were good after calling it. The
// exception leaves through Api or Autentica, so a bad file stops the operation instead of letting
// it run on the built-in addresses.
[[noreturn]] void RecusaArquivoPerfis(const QString &motivo) {
    throw EACBrPixException(QStringLiteral("Arquivo PixPSPs.json inválido: ") + motivo);
}

// One provider's entry over its profile.
void AplicaPerfil(const QJsonValue &valor, TPixPerfil &p) {
    if (!valor.isObject()) RecusaArquivoPerfis(QStringLiteral("%1 não é um objeto.").arg(p.Nome));
    const QJsonObject ambientes = valor.toObject();
    for (int amb = 0; amb < 3; ++amb) {
        // Environments are keyed "0", "1" and "2", with "*" as the fallback for a key that is
        // absent or holds an empty object. The two are not merged: with "*" giving Token and API
        // and "1" giving only API, environment 1 keeps the Token address it already had, while 0
        // and 2 take both from "*".
        QJsonValue e = ambientes.value(QString::number(amb));
        if (e.isUndefined() || (e.isObject() && e.toObject().isEmpty()))
            e = ambientes.value(QStringLiteral("*"));
        // Neither the environment nor "*" is given, so the addresses already in the profile stay.
        if (e.isUndefined()) continue;
        if (!e.isObject())
            RecusaArquivoPerfis(QStringLiteral("o ambiente %1 de %2 não é um objeto.").arg(amb).arg(p.Nome));
        const QJsonObject enderecos = e.toObject();
        // The pairs carry pointers into the profile, so the assignment at the end of the loop body
        // writes straight to the address of this environment. A key that is missing leaves its
        // address alone, which lets the file replace just one of the two.
        for (const auto &[chave, destino] : {std::pair{QStringLiteral("Token"), &p.TokenUrl[amb]},
                                             std::pair{QStringLiteral("API"), &p.ApiUrl[amb]}}) {
            if (!enderecos.contains(chave)) continue;
            if (!EnderecoSeguro(enderecos.value(chave)))
                RecusaArquivoPerfis(
                    QStringLiteral("o endereço %1 do ambiente %2 de %3 não é um endereço https.")
                        .arg(chave)
                        .arg(amb)
                        .arg(p.Nome));
            *destino = enderecos.value(chave).toString();
        }
    }
}

} // namespace

// Replaces addresses in the given profiles with those of PixPSPs.json, matching by provider name;
// names in the file that match no given profile are ignored. Only addresses change, so an entry in
// the file does not make an unsupported provider usable. The file is read again at each call, so
// an edit takes effect on the next request without a restart.
void AplicaArquivoPerfis(QList<TPixPerfil> &perfis) {
    QFile arquivo(FindFile(ProgramFolder() + QStringLiteral("PixPSPs.json")));
    // The file is optional: when it cannot be opened, the profiles stay as they came.
    if (!arquivo.open(QIODevice::ReadOnly)) return;
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(arquivo.readAll(), &erro);
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        RecusaArquivoPerfis(QStringLiteral("não é um objeto JSON (posição %1).").arg(erro.offset));
    const QJsonObject raiz = documento.object();
    // The work is done on a copy and assigned back at the end, because AplicaPerfil may throw
    // halfway through. The caller's list is then either fully updated or untouched.
    QList<TPixPerfil> lidos = perfis;
    for (TPixPerfil &p : lidos)
        if (raiz.contains(p.Nome)) AplicaPerfil(raiz.value(p.Nome), p);
    perfis = lidos;
}

// Built on first use and kept for the life of the program, so the returned reference stays valid.
// These are the built-in values alone; the overrides of the file are applied later, on copies, by
// Api and Autentica.
const QList<TPixPerfil> &PerfisPSP() {
    static const QList<TPixPerfil> perfis = PerfisPadrao();
    return perfis;
}

// value() returns a default-constructed profile for an index outside the list instead of failing,
// so a wrong index does not stop the construction.
TACBrPSP::TACBrPSP(int indice) : Indice(indice), Perfil(PerfisPSP().value(indice)) {}

// ---- Charges -----------------------------------------------------------------------------------------------

QByteArray TPixCobSolicitada::AsJSON() const {
    QJsonObject cob;
    cob.insert(QStringLiteral("calendario"), QJsonObject{{QStringLiteral("expiracao"), Expiracao}});
    // The payer is sent only when there is a name; a CPF or CNPJ without one is left out. When
    // both documents are filled, the CNPJ wins and the CPF is not sent.
    if (!DevedorNome.trimmed().isEmpty()) {
        QJsonObject devedor;
        if (!DevedorCNPJ.isEmpty())
            devedor.insert(QStringLiteral("cnpj"), DevedorCNPJ);
        else
            devedor.insert(QStringLiteral("cpf"), DevedorCPF);
        devedor.insert(QStringLiteral("nome"), DevedorNome);
        cob.insert(QStringLiteral("devedor"), devedor);
    }
    // The API's amounts: a point and two decimals, whatever the regional settings.
    cob.insert(QStringLiteral("valor"),
               QJsonObject{{QStringLiteral("original"), QString::number(Valor, 'f', 2)}});
    cob.insert(QStringLiteral("chave"), Chave);
    if (!InfoAdicionais.isEmpty()) {
        QJsonArray infos;
        for (const auto &[nome, valor] : InfoAdicionais)
            infos.append(QJsonObject{{QStringLiteral("nome"), nome}, {QStringLiteral("valor"), valor}});
        cob.insert(QStringLiteral("infoAdicionais"), infos);
    }
    return QJsonDocument(cob).toJson(QJsonDocument::Compact);
}

// Clears the charge before parsing, so a false return leaves no data of an earlier charge behind.
// True means only that the body was a whole JSON object: absent fields come out empty, which is
// why CriarCobrancaImediata checks the txid itself.
bool TPixCobranca::LeJSON(const QByteArray &json) {
    Clear();
    QJsonObject o;
    if (!ObjetoJsonInteiro(json, o)) return false;
    TxId = o.value(QStringLiteral("txid")).toString();
    Status = StatusCobrancaDeTexto(o.value(QStringLiteral("status")).toString());
    PixCopiaECola = o.value(QStringLiteral("pixCopiaECola")).toString();
    Location = o.value(QStringLiteral("location")).toString();
    // The address may come at the top level or inside the "loc" object; the top-level one has
    // precedence.
    if (Location.isEmpty())
        Location = o.value(QStringLiteral("loc")).toObject().value(QStringLiteral("location")).toString();
    // One entry for each payment received; a missing or non-array "pix" gives an empty array and
    // so no entries. The amounts are kept as the text the provider sent, without conversion.
    for (const QJsonValue &v : o.value(QStringLiteral("pix")).toArray()) {
        const QJsonObject p = v.toObject();
        Pix.append({p.value(QStringLiteral("endToEndId")).toString(), p.value(QStringLiteral("valor")).toString(),
                    p.value(QStringLiteral("horario")).toString()});
    }
    return true;
}

// ---- The component -----------------------------------------------------------------------------------------

TACBrPSP &TACBrPixCD::Selecionado() const {
    if (!PSP) throw EACBrPixException(QStringLiteral("Nenhum PSP configurado"));
    if (!PSP->Perfil.Suportado)
        throw EACBrPixException(
            QStringLiteral("PSP não suportado por este terminal: %1").arg(PSP->Perfil.Nome));
    return *PSP;
}

void TACBrPixCD::Clear() {
    CobSolicitada.Clear();
    CobGerada.Clear();
    CobCompleta.Clear();
    Problema.Clear();
}

// Gives the full address of an API call for the current environment. Out-of-range environments are
// clamped, so -1 uses 0 and 7 uses 2.
QString TACBrPixCD::Api(const QString &caminho) const {
    QList<TPixPerfil> perfis{PSP->Perfil};
    AplicaArquivoPerfis(perfis);
    QString base = perfis.first().ApiUrl[qBound(0, int(Ambiente), 2)];
    // The paths passed in start with a slash, so trailing slashes of the base are removed to avoid
    // a double one. A base ending in "/v2/" joined with "/cob" gives "/v2/cob".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + caminho);
    if (!PSP->DeveloperApplicationKey.isEmpty()) {
        // Starting from the query already in the address keeps its parameters when the key is
        // added.
        QUrlQuery consulta(url);
        consulta.addQueryItem(QStringLiteral("gw-dev-app-key"), PSP->DeveloperApplicationKey);
        url.setQuery(consulta);
    }
    return url.toString();
}

// Applies certificate, extra CAs, proxy and log to a new client. Both the token request and the
// API calls go through it, so a provider that asks for a client certificate gets it on both. An
// empty certificate path means that no certificate is set, whatever the selected type.
void TACBrPixCD::Configura(THttpCliente &cliente) const {
    const TACBrPSP &psp = *PSP;
    switch (psp.Certificado) {
    case TPixCertificado::PEM:
        if (!psp.ArqCertificado.isEmpty())
            cliente.DefineCertificadoCliente(
                CarregaCertificadoPEM(NativePath(psp.ArqCertificado), NativePath(psp.ArqChavePrivada)));
        break;
    case TPixCertificado::PFX:
        if (!psp.ArqPFX.isEmpty()) cliente.DefineCertificadoCliente(CarregaCertificadoPFX(NativePath(psp.ArqPFX), psp.SenhaPFX));
        break;
    case TPixCertificado::Nenhum: break;
    }
    if (!psp.ArqCertificadoRoot.isEmpty()) cliente.AdicionaCA(CarregaCertificadosCA(NativePath(psp.ArqCertificadoRoot)));
    if (!ProxyHost.trimmed().isEmpty()) cliente.DefineProxy(ProxyHost, ProxyPort.toInt(), ProxyUser, ProxyPass);
    // Logging needs both a file and a level: 1 turns it on and 2 or more also asks for detail.
    if (!ArqLOG.trimmed().isEmpty() && NivelLog > 0) {
        const QString arquivo = NativePath(ArqLOG);
        cliente.LogDetalhado = NivelLog >= 2;
        // The path is captured by value because the client calls this after Configura has
        // returned. The file is opened and closed for each line, and a log that cannot be opened
        // is skipped so that it does not stop the payment call.
        cliente.Log = [arquivo](const QString &linha) {
            QFile f(arquivo);
            if (!f.open(QIODevice::Append | QIODevice::Text)) return;
            QTextStream(&f) << QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz"))
                            << " - " << linha << '\n';
        };
    }
}

namespace {

// A call that got no answer: the network library's own words go to the error log, the box says ours.
[[noreturn]] void FalhaComunicacao(const QString &contexto, const THttpResposta &resposta) {
    GravaLogFalhaRede(QStringLiteral("PixCD"), contexto, resposta.Erro, resposta.Detalhe);
    throw EACBrPixException(contexto + QStringLiteral(": ") + resposta.Erro);
}

} // namespace

// Obtains a token and stores it in the provider object, or throws. With renovar false a token that
// is still valid ends the call early; with true a new one is always requested, because the
// provider has just refused the current one.
void TACBrPixCD::Autentica(bool renovar) {
    TACBrPSP &psp = *PSP;
    if (!renovar) {
        // The handler may supply a token kept elsewhere, so validity is tested only after it has
        // run. It is skipped on renewal, as it could bring back the very token that was refused.
        if (psp.OnAntesAutenticar) psp.OnAntesAutenticar(psp.TokenAtual, psp.ValidadeToken);
        if (!psp.TokenAtual.isEmpty() && psp.ValidadeToken > Now()) return;
    }
    // Dropped before the request, so that a failure below leaves no old token and the next call
    // authenticates again.
    psp.TokenAtual.clear();
    psp.ValidadeToken = 0;

    QList<TPixPerfil> perfis{psp.Perfil};
    AplicaArquivoPerfis(perfis);
    THttpPedido pedido;
    pedido.Metodo = "POST";
    pedido.Url = perfis.first().TokenUrl[qBound(0, int(Ambiente), 2)];
    pedido.TempoMaximoMs = TimeOut;
    QUrlQuery corpo;
    corpo.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("client_credentials"));
    corpo.addQueryItem(QStringLiteral("scope"), cEscopo);
    switch (psp.Perfil.Autenticacao) {
    // The JSON variant sends its own fixed body; the form fields gathered above, the scope among
    // them, are not used here.
    case TPixAutenticacao::BasicJson:
        pedido.Usuario = psp.ClientID;
        pedido.Senha = psp.ClientSecret;
        pedido.TipoConteudo = "application/json";
        pedido.Corpo = R"({"grant_type":"client_credentials"})";
        break;
    case TPixAutenticacao::CredenciaisNoCorpo:
        corpo.addQueryItem(QStringLiteral("client_id"), psp.ClientID);
        if (!psp.ClientSecret.isEmpty()) corpo.addQueryItem(QStringLiteral("client_secret"), psp.ClientSecret);
        // Shares the form encoding below. The test inside default keeps Usuario and Senha unset
        // for this variant, whose credentials already travel in the body.
        [[fallthrough]];
    default:
        if (psp.Perfil.Autenticacao == TPixAutenticacao::BasicFormulario) {
            pedido.Usuario = psp.ClientID;
            pedido.Senha = psp.ClientSecret;
        }
        pedido.TipoConteudo = "application/x-www-form-urlencoded";
        pedido.Corpo = corpo.toString(QUrl::FullyEncoded).toUtf8();
        break;
    }
    THttpCliente cliente;
    Configura(cliente);
    const THttpResposta resposta = cliente.Executa(pedido);
    if (!resposta.Respondeu()) FalhaComunicacao(QStringLiteral("Falha ao autenticar no PSP"), resposta);
    QJsonObject o;
    const bool inteira = resposta.CorpoJson(o);
    const QString token = o.value(QStringLiteral("access_token")).toString();
    // A successful status is not enough: without an access_token there is nothing to send in the
    // next call. Problema is filled before the throw, so whoever catches the exception can still
    // read the details there.
    if (!resposta.Sucesso() || token.isEmpty()) {
        LeProblema(resposta, QStringLiteral("Autentica"));
        // Only a status of refusal is a refusal: an answer cut short or an error page of the provider is a
        // failure of the call, told by its status.
        const bool recusa = resposta.Status >= 400 && resposta.Status <= 499;
        if (recusa)
            throw EACBrPixException(
                QStringLiteral("PSP recusou a autenticação (HTTP %1)").arg(resposta.Status));
        if (resposta.Sucesso())
            throw EACBrPixException(
                (inteira ? QStringLiteral("Resposta do PSP sem token de acesso na autenticação (%1)")
                         : QStringLiteral("Resposta incompleta ou inválida do PSP na autenticação (%1)"))
                    .arg(TextoStatusHttp(resposta.Status)));
        throw EACBrPixException(QStringLiteral("Falha ao autenticar no PSP: ") +
                                TextoStatusHttp(resposta.Status));
    }
    psp.TokenAtual = token;
    // Going through a variant accepts the lifetime as a number or as numeric text. A missing, zero
    // or negative value counts as 3600 seconds. Expiry is a date counted in days, hence the
    // division: 3600 / 86400 adds about 0.0417 of a day, one hour.
    const int segundos = o.value(QStringLiteral("expires_in")).toVariant().toInt();
    psp.ValidadeToken = Now() + (segundos > 0 ? segundos : 3600) / 86400.0;
    // Runs only after a new token was obtained, the counterpart of OnAntesAutenticar for a handler
    // that keeps tokens between runs.
    if (psp.OnDepoisAutenticar) psp.OnDepoisAutenticar(psp.TokenAtual, psp.ValidadeToken);
}

// The common path of the API calls. It returns whatever answer arrives, error statuses included,
// and leaves their reading to LeCobranca; only the lack of an answer or a failed authentication
// throws.
THttpResposta TACBrPixCD::Chama(THttpPedido pedido, bool autenticado) {
    TACBrPSP &psp = Selecionado();
    pedido.TempoMaximoMs = TimeOut;
    THttpCliente cliente;
    Configura(cliente);
    // This provider gets the client id as a header on the API calls too, besides the one in the
    // body of the token request.
    if (psp.Perfil.Nome == QLatin1String("Sicoob")) pedido.Cabecalhos.append({"client_id", psp.ClientID.toUtf8()});
    // Runs at most twice: the only way back to the top is a 401 on the first pass, so a second 401
    // is returned to the caller as an ordinary answer.
    for (int tentativa = 0;; ++tentativa) {
        if (autenticado) {
            // The first pass authenticates only when the token is missing or expired, and the
            // second always does, asking for a renewal. The token is copied into the request
            // inside the loop so that the retry carries the new one.
            if (psp.TokenAtual.isEmpty() || psp.ValidadeToken <= Now() || tentativa > 0) Autentica(tentativa > 0);
            pedido.Token = psp.TokenAtual;
        }
        const THttpResposta resposta = cliente.Executa(pedido);
        if (!resposta.Respondeu()) FalhaComunicacao(QStringLiteral("Falha ao comunicar com o PSP"), resposta);
        // A token the provider no longer takes: one new authentication, one more try.
        if (resposta.Status == 401 && autenticado && tentativa == 0) continue;
        return resposta;
    }
}

// A problem in our words, for an answer that carries none of the provider's.
void TACBrPixCD::DefineProblema(int status, const QString &titulo) {
    Problema.Clear();
    Problema.Status = status;
    Problema.Title = titulo;
    Problema.Json =
        QJsonDocument(QJsonObject{{QStringLiteral("title"), titulo}}).toJson(QJsonDocument::Compact);
}

// The provider's problem document when the answer is one; otherwise (an error page, an answer cut short, no
// body) the status and a reason in our words, and the answer as it came goes to the error log.
void TACBrPixCD::LeProblema(const THttpResposta &resposta, const QString &rotina) {
    QJsonObject o;
    // A successful status arrives here only because its content was unusable, so its body is not
    // taken as a problem document even when it is valid JSON.
    if (!resposta.Sucesso() && resposta.CorpoJson(o)) {
        Problema.Clear();
        Problema.Status = resposta.Status;
        Problema.Json = resposta.Corpo;
        Problema.DoPSP = true;
        Problema.Title = o.value(QStringLiteral("title")).toString();
        Problema.Detail = o.value(QStringLiteral("detail")).toString();
        if (Problema.Title.isEmpty()) Problema.Title = TextoStatusHttp(resposta.Status);
        return;
    }
    DefineProblema(resposta.Status,
                   resposta.Sucesso() ? QStringLiteral("Resposta incompleta ou inválida do PSP (%1)")
                                            .arg(TextoStatusHttp(resposta.Status))
                                      : QStringLiteral("Falha no PSP: ") + TextoStatusHttp(resposta.Status));
    if (!resposta.Corpo.isEmpty())
        GravaLogFalhaRede(QStringLiteral("PixCD"), rotina, Problema.Title, resposta.TextoParaLog());
}

// The charge of a successful answer; an answer that is not a whole charge is a failure of the call (the
// problem says so), and nothing of it is taken.
bool TACBrPixCD::LeCobranca(const THttpResposta &resposta, TPixCobranca &cobranca, const QString &rotina) {
    // The status is tested first, so the body of an error answer is not parsed as a charge and the
    // target object is not touched by it.
    if (resposta.Sucesso() && cobranca.LeJSON(resposta.Corpo)) return true;
    LeProblema(resposta, rotina);
    return false;
}

// Sends CobSolicitada and leaves the result in CobGerada. On false, CobGerada is empty and
// Problema tells why. The old results are cleared before the request, so an exception does not
// leave an earlier charge looking like the new one.
bool TACBrPixCD::CriarCobrancaImediata() {
    Selecionado();
    CobGerada.Clear();
    Problema.Clear();
    THttpPedido pedido;
    pedido.Metodo = "POST";
    pedido.Url = Api(QStringLiteral("/cob"));
    pedido.TipoConteudo = "application/json";
    pedido.Corpo = CobSolicitada.AsJSON();
    const THttpResposta resposta = Chama(pedido, true);
    if (!LeCobranca(resposta, CobGerada, QStringLiteral("CriarCobrancaImediata"))) return false;
    // Without a txid the charge could be neither queried nor removed later, so the answer counts
    // as a failure although it parsed. The charge is cleared again because LeJSON has already
    // filled it.
    if (CobGerada.TxId.isEmpty()) {
        CobGerada.Clear();
        DefineProblema(resposta.Status, QStringLiteral("Resposta do PSP sem txid"));
        GravaLogFalhaRede(QStringLiteral("PixCD"), QStringLiteral("CriarCobrancaImediata"), Problema.Title,
                          resposta.TextoParaLog());
        return false;
    }
    return true;
}

bool TACBrPixCD::ConsultarCobrancaImediata(const QString &txid) {
    Selecionado();
    CobCompleta.Clear();
    Problema.Clear();
    THttpPedido pedido;
    // Encoding keeps the txid a single path segment: "a/b" becomes "a%2Fb" instead of adding a
    // level to the path.
    pedido.Url = Api(QStringLiteral("/cob/") + QString::fromLatin1(QUrl::toPercentEncoding(txid)));
    return LeCobranca(Chama(pedido, true), CobCompleta, QStringLiteral("ConsultarCobrancaImediata"));
}

// Removal is a change of status, not a deletion, and the provider answers with the updated charge,
// which goes to CobCompleta. True means that a charge came back; the status it now has is in
// CobCompleta.Status.
bool TACBrPixCD::RemoverCobrancaImediata(const QString &txid) {
    Selecionado();
    Problema.Clear();
    THttpPedido pedido;
    pedido.Metodo = "PATCH";
    pedido.Url = Api(QStringLiteral("/cob/") + QString::fromLatin1(QUrl::toPercentEncoding(txid)));
    pedido.TipoConteudo = "application/json";
    pedido.Corpo = R"({"status":"REMOVIDA_PELO_USUARIO_RECEBEDOR"})";
    return LeCobranca(Chama(pedido, true), CobCompleta, QStringLiteral("RemoverCobrancaImediata"));
}

// ---- BR Code -----------------------------------------------------------------------------------------------

QString CampoEMV(const QString &id, const QString &valor) {
    return id + QStringLiteral("%1").arg(valor.toUtf8().size(), 2, 10, QLatin1Char('0')) + valor;
}

// CRC-16 with polynomial 0x1021 and initial value 0xFFFF, highest bit first, with no final
// inversion. The result is always four uppercase hexadecimal digits, padded with zeros; the text
// "123456789" gives "29B1".
QString CRC16CCITT(const QByteArray &bytes) {
    quint16 crc = 0xFFFF;
    for (const char b : bytes) {
        crc ^= quint16(quint8(b) << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

QString CRC16PIX(const QString &payload) {
    return CRC16CCITT(payload.toUtf8());
}

// Decomposes accented letters into base letter plus mark and drops what is not ASCII, so "São"
// becomes "Sao". Characters with no ASCII decomposition disappear. The cut comes afterwards, so
// the limit counts the characters really sent; a limit of 0 or less means none, and spaces are
// trimmed at the end only when something was cut.
QString TextoBRCode(const QString &texto, int maximo) {
    QString ascii;
    for (const QChar ch : texto.normalized(QString::NormalizationForm_KD))
        if (ch.unicode() < 0x80) ascii.append(ch);
    if (maximo > 0 && ascii.size() > maximo) {
        ascii.truncate(maximo);
        while (ascii.endsWith(QLatin1Char(' ')))
            ascii.chop(1);
    }
    return ascii;
}

QString TACBrPixCD::GerarQRCodeDinamico(const QString &location) const {
    // The scheme is removed because the field carries the address without it, starting at the
    // host.
    QString local = location.trimmed();
    for (const QString &esquema : {QStringLiteral("https://"), QStringLiteral("http://")})
        if (local.startsWith(esquema, Qt::CaseInsensitive)) local = local.mid(esquema.size());
    // The standard's limits: receiver name 25 characters, city 15; the payer's bank reads them in ASCII.
    QString payload =
        CampoEMV(QStringLiteral("00"), QStringLiteral("01")) +
        CampoEMV(QStringLiteral("01"), QStringLiteral("12")) +
        CampoEMV(QStringLiteral("26"), CampoEMV(QStringLiteral("00"), QStringLiteral("br.gov.bcb.pix")) +
                                           CampoEMV(QStringLiteral("25"), local)) +
        CampoEMV(QStringLiteral("52"), QStringLiteral("0000")) +
        CampoEMV(QStringLiteral("53"), QStringLiteral("986")) +
        CampoEMV(QStringLiteral("58"), QStringLiteral("BR")) +
        CampoEMV(QStringLiteral("59"), TextoBRCode(RecebedorNome.trimmed(), 25)) +
        CampoEMV(QStringLiteral("60"), TextoBRCode(RecebedorCidade.trimmed(), 15)) +
        CampoEMV(QStringLiteral("62"), CampoEMV(QStringLiteral("05"), QStringLiteral("***"))) +
        QStringLiteral("6304");
    // The checksum covers the whole payload including its own id and length, "6304", so these are
    // appended before the calculation and only the four digits follow. Any field added later must
    // go before "6304".
    return payload + CRC16PIX(payload);
}
