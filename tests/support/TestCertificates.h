// Certificates for the HTTPS peers of the tests, made once per test run with the openssl command in a
// temporary folder: a test CA, a server certificate for 127.0.0.1/localhost, a client certificate (PEM, a
// PFX sealed with a single-byte password, and the same PFX in the older legacy algorithms), a server
// certificate of another CA, one for another host name and one expired, to be refused.
#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>

class TestCertificates {
public:
    static const TestCertificates &Get(); // made on first use; ADD_FAILURE when openssl fails

    QString CaCert;                   // the test CA (PEM)
    QString ServerCert, ServerKey;    // CN localhost, SAN IP:127.0.0.1 and DNS:localhost, by the test CA
    QString ClientCert, ClientKey;    // CN "caixa-teste", by the test CA
    QString ClientPfx;                // client certificate, key and CA, sealed with PfxPassword
    QString ClientPfxLegacy;          // the same in RC2/3DES (openssl pkcs12 -legacy)
    QByteArray PfxPassword;           // Windows-1252 bytes of "Zélimo#1"
    QString OtherCaServerCert, OtherCaServerKey; // 127.0.0.1 by a CA nobody trusts
    QString WrongHostCert, WrongHostKey;         // by the test CA, for "outro.invalid" only
    QString ExpiredCert, ExpiredKey;             // 127.0.0.1 by the test CA, expired yesterday

    enum class Server { Trusted, OtherCa, WrongHost, Expired };
    enum class Client { None, Optional, Required };
    // The TLS settings of a stand-in server: its certificate, and whether it asks for a client certificate
    // of the test CA.
    QSslConfiguration ServerTls(Server server = Server::Trusted, Client client = Client::Optional) const;

private:
    TestCertificates();
    QString FDir;
};
