// A payment provider of the BACEN PIX API on 127.0.0.1 over HTTPS (test CA, client certificate required by
// default): the token endpoint and the immediate charges (POST /cob, GET and PATCH /cob/{txid}), with a
// scripted life for each charge. It writes PixPSPs.json into the program folder so that every provider's
// addresses point at it, and makes the test CA trusted by the terminal's HTTP client while it lives.
#pragma once

#include "HttpServer.h"
#include "TestCertificates.h"

#include <QByteArray>
#include <QMap>
#include <QString>

class PixStandIn {
public:
    explicit PixStandIn(TestCertificates::Client client = TestCertificates::Client::Required,
                        TestCertificates::Server server = TestCertificates::Server::Trusted);
    ~PixStandIn();

    HttpServer &Server() { return FServer; }
    QString TokenUrl() const { return FServer.Url(QStringLiteral("/oauth/token")); }
    QString ApiUrl() const { return FServer.Url(QStringLiteral("/api/v2")); }
    // Writes PixPSPs.json beside the program: every provider, every environment, at this server.
    void PointProvidersHere(const QString &programFolder) const;

    // The script.
    int PollsUntilPaid = 1;        // consultations answered ATIVA before the charge shows CONCLUIDA; -1 never
    bool OmitCopyAndPaste = false; // the created charge carries only its location
    int RefuseNextTokens = 0;      // token requests answered 401
    int RejectNextCalls = 0;       // charge calls answered 401 (a token the provider no longer takes)
    QByteArray CreateProblem;      // when set, the creation answers 400 with this problem
    bool HangConsultations = false; // consultations never answered (the client's time-out ends them)
    int ConsultErrors = 0;         // consultations answered 500 with a problem before the real answer
    // Answers given as they are, one per request in turn, before the script's own (each request still
    // counted): a body cut short, an error page.
    QList<HttpResponse> TokenAnswers, CreationAnswers, ConsultAnswers, RemovalAnswers;
    QString AcceptedToken = QStringLiteral("tok-1");
    int ExpiresIn = 3600;

    // What it saw.
    int TokenRequests = 0;
    int Creations = 0;
    int Consultations = 0;
    QList<HttpRequest> Removals;
    QByteArray LastCreationBody;
    QString LastTxId;
    QMap<QString, QString> Status; // txid → ATIVA, CONCLUIDA, REMOVIDA_PELO_USUARIO_RECEBEDOR

private:
    HttpResponse Token(const HttpRequest &r);
    HttpResponse Charge(const HttpRequest &r);
    bool Authorized(const HttpRequest &r) const;

    HttpServer FServer;
    int FIssued = 0;
    QMap<QString, int> FPolls;
};
