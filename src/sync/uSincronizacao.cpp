/*
 * Carries the pull's SQL to its two databases and turns row values into Qt values the other side
 * can bind. Reads become an open TSQLQuery handed to the caller, while writes run through the
 * connection's own Run and leave no open cursor. The field readers work on the current row of a
 * dataset and never move it.
 */
#include "uSincronizacao.h"

#include "Forms.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace Sincronizacao {

std::unique_ptr<TSQLQuery> LeServidor(TDmVarnel::TSincronizacao &s, const QString &sql,
                                      const QVector<QVariant> &valores) {
    auto q = std::make_unique<TSQLQuery>();
    q->SQLConnection = s.Servidor;
    q->SetParamCheck(!valores.isEmpty());
    if (valores.isEmpty()) {
        q->SQL().Add(sql);
    } else {
        // Positional values become the query's own parameters, in order.
        QString texto;
        // Each mark takes the next number: "a = ? and b = ?" becomes "a = :p0 and b = :p1", and
        // valores.at(0) goes to p0. A question mark inside a quoted literal would be numbered too.
        int n = 0;
        for (const QChar c : sql) {
            if (c == QLatin1Char('?'))
                texto += QStringLiteral(":p%1").arg(n++);
            else
                texto += c;
        }
        q->SQL().Add(texto);
        for (int i = 0; i < valores.size(); ++i)
            q->ParamByName(QStringLiteral("p%1").arg(i))->SetValue(valores.at(i));
    }
    q->Open();
    return q;
}

int Executa(TSQLConnection *conexao, const QString &sql, const QVector<QVariant> &valores) {
    QSqlQuery q(conexao->Handle());
    conexao->Run(q, sql, valores);
    // Read before finish(), which makes the query inactive; an inactive query answers -1.
    const int linhas = q.numRowsAffected();
    q.finish();
    return linhas;
}

QString Texto(const TDataSet &q, const char *campo) {
    const QString t = q.FieldByName(QLatin1String(campo))->AsString();
    return t.isNull() ? QStringLiteral("") : t;
}

double Numero(const TDataSet &q, const char *campo) {
    return q.FieldByName(QLatin1String(campo))->AsFloat();
}

int Inteiro(const TDataSet &q, const char *campo) {
    return q.FieldByName(QLatin1String(campo))->AsInteger();
}

bool Nulo(const TDataSet &q, const char *campo) {
    return q.FieldByName(QLatin1String(campo))->IsNull();
}

bool Booleano(const TDataSet &q, const char *campo) {
    const TField *f = q.FieldByName(QLatin1String(campo));
    if (f->IsNull()) return false;
    const QString t = f->AsString().trimmed().toUpper();
    // " s " is trimmed and raised to "S", so it is true; text outside this list is left to the
    // field's own conversion.
    return t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("S") ||
           t == QLatin1String("1") || f->AsBoolean();
}

QDate Data(const TDataSet &q, const char *campo) {
    const TField *f = q.FieldByName(QLatin1String(campo));
    if (f->IsNull()) return QDate(1899, 12, 30);
    return DateTimeToQDate(f->AsDateTime());
}

QVariant ValorTexto(const QString &texto) {
    return texto.isNull() ? QVariant(QStringLiteral("")) : QVariant(texto);
}

QVariant ValorOuNulo(int valor, bool nulo) {
    // The null keeps the integer type for the binding, and valor is ignored.
    return nulo ? QVariant(QMetaType::fromType<int>()) : QVariant(valor);
}

QString TextoExcecao(const std::exception &e) {
    if (const auto *ex = dynamic_cast<const Exception *>(&e)) return ex->Message();
    return QString::fromUtf8(e.what());
}

void Respira(TDmVarnel::TSincronizacao &s) {
    if (++s.Linhas < 200) return;
    // The 200th call resets the count before events run, so a nested call starts from zero.
    s.Linhas = 0;
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace Sincronizacao
