/*
 * Plays a PIX provider whose answers a test steers through public fields. A client asks for a
 * token, which becomes the one Charge accepts, creates a charge, then polls it with GET until it
 * turns CONCLUIDA or removes it with PATCH. Status holds the charges between requests and decides
 * what a later one is told. The handlers run in the test's own thread, so these fields are read
 * and changed without a lock.
 */
#include "PixStandIn.h"

#include "HttpCliente.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

HttpResponse Problem(int status, const QString &title, const QString &detail) {
    return HttpResponse::Text(QJsonDocument(QJsonObject{{"title", title}, {"status", status}, {"detail", detail}})
                                  .toJson(QJsonDocument::Compact),
                              status, "application/problem+json");
}

} // namespace

// The handlers keep a pointer to this object, so it must stay where it was built for as long as
// the server answers.
PixStandIn::PixStandIn(TestCertificates::Client client, TestCertificates::Server server)
    : FServer(TestCertificates::Get().ServerTls(server, client)) {
    // Replaces the list of the whole process, and the destructor empties it: with two of these
    // alive, the first to go ends the trust for both.
    THttpCliente::CAsGlobais() = CarregaCertificadosCA(TestCertificates::Get().CaCert);
    FServer.On("POST", QStringLiteral("/oauth/token"), [this](const HttpRequest &r) { return Token(r); });
    FServer.On("POST", QStringLiteral("/api/v2/cob"), [this](const HttpRequest &r) { return Charge(r); });
    FServer.On("*", QStringLiteral("/api/v2/cob/*"), [this](const HttpRequest &r) { return Charge(r); });
}

PixStandIn::~PixStandIn() {
    THttpCliente::CAsGlobais().clear();
}

// The port is chosen anew for each server, so the file has to be written again for each object. An
// existing file is overwritten.
void PixStandIn::PointProvidersHere(const QString &programFolder) const {
    QJsonObject all;
    for (const char *name : {"Shipay", "BancoDoBrasil", "Itau", "Santander", "Sicredi", "Sicoob", "PagSeguro",
                             "GerenciaNet", "Bradesco", "PixPDV", "Inter", "Ailos", "Matera", "Cielo"})
        all.insert(QLatin1String(name),
                   QJsonObject{{"*", QJsonObject{{"Token", TokenUrl()}, {"API", ApiUrl()}}}});
    QFile f(programFolder + QStringLiteral("/PixPSPs.json"));
    if (!f.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot write PixPSPs.json";
    f.write(QJsonDocument(all).toJson());
}

HttpResponse PixStandIn::Token(const HttpRequest &r) {
    ++TokenRequests;
    // A scripted answer comes first: it leaves AcceptedToken as it was and does not use up a
    // refusal.
    if (!TokenAnswers.isEmpty()) return TokenAnswers.takeFirst();
    if (RefuseNextTokens > 0) {
        --RefuseNextTokens;
        return Problem(401, QStringLiteral("Unauthorized"), QStringLiteral("credenciais inválidas"));
    }
    // Each token issued replaces the one before: once tok-2 is out, a call with tok-1 gets 401.
    AcceptedToken = QStringLiteral("tok-%1").arg(++FIssued);
    return HttpResponse::Json(QJsonDocument(QJsonObject{{"access_token", AcceptedToken},
                                                        {"token_type", "Bearer"},
                                                        {"expires_in", ExpiresIn},
                                                        {"scope", "cob.write cob.read pix.write pix.read"}})
                                  .toJson(QJsonDocument::Compact));
}

bool PixStandIn::Authorized(const HttpRequest &r) const {
    return r.Header("Authorization") == "Bearer " + AcceptedToken.toUtf8();
}

HttpResponse PixStandIn::Charge(const HttpRequest &r) {
    // A call refused here goes into none of the charge counters and takes no scripted answer. The
    // countdown is lowered only while positive, so a wrong token cannot drive it below zero.
    if (RejectNextCalls > 0 || !Authorized(r)) {
        if (RejectNextCalls > 0) --RejectNextCalls;
        return Problem(401, QStringLiteral("Unauthorized"), QStringLiteral("token inválido"));
    }
    const QString base = QStringLiteral("/api/v2/cob");
    if (r.Method == "POST" && r.Path == base) {
        ++Creations;
        LastCreationBody = r.Body;
        // Both early answers come after the count but store no charge. If the first creation gets
        // a problem, the second is the first stored and is named tx0002.
        if (!CreationAnswers.isEmpty()) return CreationAnswers.takeFirst();
        if (!CreateProblem.isEmpty()) return HttpResponse::Text(CreateProblem, 400, "application/problem+json");
        const QString txid = QStringLiteral("tx%1").arg(Creations, 4, 10, QLatin1Char('0'));
        LastTxId = txid;
        Status[txid] = QStringLiteral("ATIVA");
        const QJsonObject in = QJsonDocument::fromJson(r.Body).object();
        // The request's fields are echoed back, with the server's own written over any of the same
        // name. A body that is not a JSON object gives an empty one, and the answer then holds the
        // server's fields alone.
        QJsonObject out = in;
        out.insert("txid", txid);
        out.insert("status", "ATIVA");
        out.insert("revisao", 0);
        const QString location = QStringLiteral("pix.example.invalid/qr/v2/%1").arg(txid);
        out.insert("loc", QJsonObject{{"id", Creations}, {"location", location}, {"tipoCob", "cob"}});
        out.insert("location", location);
        if (!OmitCopyAndPaste)
            out.insert("pixCopiaECola", QStringLiteral("00020101021226PAYLOAD-%1 ").arg(txid));
        return HttpResponse::Json(QJsonDocument(out).toJson(QJsonDocument::Compact), 201);
    }
    // One past the base skips the slash: "/api/v2/cob/tx0001" gives tx0001.
    const QString txid = r.Path.mid(base.size() + 1);
    if (!Status.contains(txid)) return Problem(404, QStringLiteral("Cobrança não encontrada"), txid);
    if (r.Method == "PATCH") {
        Removals.append(r);
        if (!RemovalAnswers.isEmpty()) return RemovalAnswers.takeFirst();
        // Only an active charge changes. For one already paid or removed, the answer is still 200
        // with the status it had; the PATCH body is recorded but not read.
        if (Status[txid] == QLatin1String("ATIVA")) Status[txid] = QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR");
    } else if (r.Method == "GET") {
        ++Consultations;
        // The silent, scripted and error answers all return before FPolls is raised, so they count
        // as consultations but bring the payment no closer.
        if (HangConsultations) return HttpResponse::NoAnswer();
        if (!ConsultAnswers.isEmpty()) return ConsultAnswers.takeFirst();
        if (ConsultErrors > 0) {
            --ConsultErrors;
            return Problem(500, QStringLiteral("Erro interno"), QStringLiteral("tente novamente"));
        }
        // Counted per charge. With PollsUntilPaid at 1, the first poll (1 > 1 is false) shows
        // ATIVA and the second (2 > 1) CONCLUIDA; 0 pays on the first. A removed charge is not
        // ATIVA and so is never paid.
        const int polls = ++FPolls[txid];
        if (Status[txid] == QLatin1String("ATIVA") && PollsUntilPaid >= 0 && polls > PollsUntilPaid)
            Status[txid] = QStringLiteral("CONCLUIDA");
    } else {
        return Problem(405, QStringLiteral("Método não permitido"), QString());
    }
    QJsonObject out{{"txid", txid}, {"status", Status[txid]}};
    // The payment appears only once the charge is paid, and its amount is 10.00 whatever the
    // creation asked for.
    if (Status[txid] == QLatin1String("CONCLUIDA"))
        out.insert("pix", QJsonArray{QJsonObject{{"endToEndId", "E12345678202601151030abcdef012345"},
                                                 {"txid", txid},
                                                 {"valor", "10.00"}}});
    return HttpResponse::Json(QJsonDocument(out).toJson(QJsonDocument::Compact));
}
