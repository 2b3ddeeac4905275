/*
 * Turns the [SERVIDOR] TLS settings into connect options and merges them into a connection's
 * existing option string. OpcoesTLSServidor validates before it builds, so a bad setting raises
 * before the connection is opened. The before-connect handler must choose the driver first, since
 * that decides the postgres argument, and then hands the result to ComOpcoesTLS.
 */
#include "uConexaoTLS.h"

#include "IniFiles.h"
#include "Paths.h"
#include "SysUtils.h"

#include <QFileInfo>
#include <QStringList>

namespace {

const QString cSecao = QStringLiteral("SERVIDOR");

// libpq's sslmode values, from none to a verified server name.
const QStringList &ModosTLS() {
    static const QStringList modos = {QStringLiteral("disable"),   QStringLiteral("allow"),
                                      QStringLiteral("prefer"),    QStringLiteral("require"),
                                      QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modos;
}

bool Verifica(const QString &modo) {
    return modo.startsWith(QLatin1String("verify-"));
}

// A connect-option value in the client's quoting: inside single quotes, backslash and quote escaped.
QString Aspas(QString valor) {
    // Backslashes go first: escaped after the quotes, the backslash added before each quote would
    // itself be doubled. C:\d'x becomes 'C:\\d\'x'.
    valor.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    valor.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + valor + QLatin1Char('\'');
}

} // namespace

QString OpcoesTLSServidor(const TIniFile &ini, bool postgres) {
    const QString lido = ini.ReadString(cSecao, QStringLiteral("SSLMODE"), QString()).trimmed().toLower();
    const QString modo = lido.isEmpty() ? QString::fromLatin1(cModoTLSPadrao) : lido;
    if (!ModosTLS().contains(modo))
        throw Exception(
            QStringLiteral("O modo de conexão segura \"%1\" de [SERVIDOR] SSLMODE em ConfigZel.ini "
                           "não existe. Use disable, allow, prefer, require, verify-ca ou "
                           "verify-full.")
                .arg(lido));
    // disable, allow and prefer do not count as a demand, so a Firebird server with no SSLMODE set
    // passes with the default.
    const bool exige = modo == QLatin1String("require") || Verifica(modo);
    if (!postgres) {
        // A Firebird server has no TLS of this kind: a mode that asks for one is not silently dropped.
        if (exige)
            throw Exception(QStringLiteral("O modo de conexão segura \"%1\" de [SERVIDOR] SSLMODE em "
                                           "ConfigZel.ini vale só para um servidor PostgreSQL.")
                                .arg(modo));
        // Empty text still matters to ComOpcoesTLS: it strips the TLS entries left from an earlier
        // PostgreSQL connect and adds none.
        return QString();
    }
    QString opcoes = QStringLiteral("sslmode=") + modo;
    const QString raiz = ini.ReadString(cSecao, QStringLiteral("SSLROOTCERT"), QString()).trimmed();
    if (!raiz.isEmpty()) {
        const QString arquivo = FindFile(raiz);
        if (!QFileInfo(arquivo).isFile())
            throw Exception(
                QStringLiteral("O certificado raiz \"%1\" de [SERVIDOR] SSLROOTCERT em ConfigZel.ini "
                               "não foi encontrado.")
                    .arg(raiz));
        // The absolute path keeps the certificate reachable whatever the working directory is at
        // connect time.
        opcoes += QStringLiteral(";sslrootcert=") + Aspas(QFileInfo(arquivo).absoluteFilePath());
    }
    return opcoes;
}

QString ComOpcoesTLS(const QString &opcoes, const QString &tls) {
    QStringList partes;
    for (const QString &parte : opcoes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Dropping the old entries by name keeps repeated connects from piling them up:
        // "connect_timeout=5;sslmode=prefer" with "sslmode=require" gives
        // "connect_timeout=5;sslmode=require".
        const QString nome = parte.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        if (nome != QLatin1String("sslmode") && nome != QLatin1String("sslrootcert")) partes << parte;
    }
    if (!tls.isEmpty()) partes << tls;
    return partes.join(QLatin1Char(';'));
}
