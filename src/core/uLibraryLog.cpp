// The error log files and the operation log table.
#include "uLibrary.h"

#include "Paths.h"
#include "SqlExpr.h"
#include "Win1252.h"

#include <QFile>

QString DataParaNomeArquivo() {
    QString dia = DateToStr(Date());
    dia.replace(QLatin1Char('/'), QLatin1Char('.'));
    dia.replace(QLatin1Char(':'), QLatin1Char('.'));
    return dia;
}

void GravaLogErro(const QString &nomeArquivo, const QString &rotina, const QString &falha) {
    const QString pasta =
        NativePath(QStringLiteral("C:\\nfce\\exec\\log\\") + DataParaNomeArquivo() + QStringLiteral("\\"));
    if (!ForceDirectories(pasta))
        throw EInOutError(QStringLiteral("Não foi possível criar a pasta ") + pasta);
    const QString caminho = NativePath(pasta + nomeArquivo + QStringLiteral(".log"));
    const TDateTime agora = Now();
    const QString momento = DateToStr(agora) + QLatin1Char(' ') + TimeToStr(agora);
    const QString texto = momento + QStringLiteral(" - Rotina: ") + rotina + QStringLiteral("\r\n") +
                          momento + QStringLiteral(" - Falha : ") + falha + QStringLiteral("\r\n");
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + caminho +
                          QStringLiteral(": ") + arquivo.errorString());
    const QByteArray bytes = ToAnsi(texto);
    if (arquivo.write(bytes) != bytes.size() || !arquivo.flush())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + caminho +
                          QStringLiteral(": ") + arquivo.errorString());
}

void GravaLogFalhaRede(const QString &nomeArquivo, const QString &rotina, const QString &erro,
                       const QString &detalhe) {
    if (detalhe.isEmpty()) return;
    try {
        GravaLogErro(nomeArquivo, rotina, erro + QStringLiteral("\n") + detalhe);
    } catch (const std::exception &) {
        // The failure the caller reports is what the operator must read.
    }
}

bool ExisteTabelaLogOperacao() {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) QTDE FROM RDB$RELATIONS"));
    q.SQL().Add(QStringLiteral("WHERE RDB$FLAGS=1"));
    q.SQL().Add(QStringLiteral("and RDB$RELATION_NAME=") + QuotedStr(QStringLiteral("LOG_OPERACAO")));
    q.Open();
    return !q.IsEmpty() && q.Fields(0)->AsInteger() > 0;
}

void CriaTabelaLogOperacao() {
    gConexaoPrincipal->ExecuteDirect(
        QStringLiteral("CREATE TABLE LOG_OPERACAO (DATAHORA TIMESTAMP NOT NULL, "
                       "ID_ZELIMO INTEGER, REGISTRO_LOG VARCHAR(512) NOT NULL)"));
    gConexaoPrincipal->ExecuteDirect(
        QStringLiteral("ALTER TABLE LOG_OPERACAO ADD CONSTRAINT PK_LOG_OPERACAO PRIMARY KEY (DATAHORA)"));
}

namespace {

void InsereLinhaLog(const QString &momento, int idZelimo, const QString &texto) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("insert into LOG_OPERACAO (DATAHORA, ID_ZELIMO, REGISTRO_LOG)"));
    q.SQL().Add(QStringLiteral("values (") + momento + QStringLiteral(", :pIDZelimo, :pRegistro)"));
    q.ParamByName(QStringLiteral("pIDZelimo"))->SetAsInteger(idZelimo);
    q.ParamByName(QStringLiteral("pRegistro"))->SetAsString(texto);
    q.ExecSQL();
}

bool ChaveRepetida(const Exception &erro) {
    return erro.Message().contains(QLatin1String("PK_LOG_OPERACAO"), Qt::CaseInsensitive);
}

} // namespace

void RegistraLogOperacao(int idZelimo, const QString &texto) {
    if (!gConexaoPrincipal)
        throw EDatabaseError(QStringLiteral("Conexão com o banco de dados não configurada"));
    if (!ExisteTabelaLogOperacao()) CriaTabelaLogOperacao();
    try {
        InsereLinhaLog(QStringLiteral("current_timestamp"), idZelimo, texto);
        return;
    } catch (const EDatabaseError &erro) {
        if (!ChaveRepetida(erro)) throw;
    }
    // Two lines within one server time stamp: this one goes one millisecond after the latest line, so no line
    // is lost and the operation that logs it goes on.
    for (int tentativa = 0;; ++tentativa) {
        try {
            InsereLinhaLog(
                QStringLiteral("maxvalue(current_timestamp, coalesce((select dateadd(1 millisecond to "
                               "max(l.DATAHORA)) from LOG_OPERACAO l), current_timestamp))"),
                idZelimo, texto);
            return;
        } catch (const EDatabaseError &erro) {
            if (!ChaveRepetida(erro) || tentativa >= 5) throw;
        }
    }
}
