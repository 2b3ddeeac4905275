#include "uSincServidor.h"

#include "ComandoPostgres.h"
#include "DB.h"
#include "EsperaBloqueio.h"
#include "EsperaComando.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uDmConexao.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <cmath>
#include <map>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Sincroniza {

namespace {

// Waits of a push: a server that does not answer must not hold the till.
constexpr int cEsperaConexao = 5;      // seconds
constexpr int cEsperaComando = 30000;  // ms
constexpr int cEsperaBloqueio = 10000; // ms

void Vincula(TSQLQuery &q, const TValores &valores) {
    for (const TValor &v : valores)
        if (TParam *p = q.Params().FindParam(QLatin1String(v.Nome))) {
            if (v.Valor.isValid())
                p->SetValue(v.Valor);
            else
                p->SetValue(QVariant(QMetaType::fromType<QString>()));
        }
}

std::unique_ptr<TSQLQuery> Prepara(TSQLConnection *conexao, const QString &sql, const TValores &valores) {
    auto q = std::make_unique<TSQLQuery>();
    q->SQLConnection = conexao;
    q->SQL().Add(sql);
    Vincula(*q, valores);
    return q;
}

} // namespace

std::unique_ptr<TSQLQuery> Abre(TSQLConnection *conexao, const QString &sql, const TValores &valores) {
    auto q = Prepara(conexao, sql, valores);
    q->Open();
    return q;
}

// ---- Statements kept for a run ----------------------------------------------------------------------------

struct TReusoComandos::TComandos {
    struct TComando {
        std::unique_ptr<QSqlQuery> Consulta;
        // A statement that answers no rows, through the client library.
        std::unique_ptr<TComandoPostgres> Direto;
        QStringList Nomes; // the parameter of each position
        QString Texto;     // the text with "?" marks
    };
    std::map<std::pair<const TSQLConnection *, QString>, TComando> Lista;
};

namespace {

TReusoComandos::TComandos *gReuso = nullptr;

// The value bound at a parameter: by its name, case as written or not; a missing value is NULL. The values
// mostly come in the statement's own order, so the one at the parameter's position is tried first.
QVariant ValorDoNome(const TValores &valores, const QString &nome, int posicao) {
    const auto valor = [](const TValor &v) {
        return v.Valor.isValid() ? v.Valor : QVariant(QMetaType::fromType<QString>());
    };
    if (posicao < int(valores.size()) &&
        nome.compare(QLatin1String(valores[posicao].Nome), Qt::CaseInsensitive) == 0)
        return valor(valores[posicao]);
    for (const TValor &v : valores)
        if (nome.compare(QLatin1String(v.Nome), Qt::CaseInsensitive) == 0) return valor(v);
    return QVariant(QMetaType::fromType<QString>());
}

[[noreturn]] void FalhaComando(const QSqlQuery &q) {
    const QSqlError e = q.lastError();
    throw EDatabaseError(e.databaseText().trimmed().isEmpty() ? e.text().trimmed()
                                                              : e.databaseText().trimmed());
}

// The kept statement of that text; a named text has its parameters listed by position. A statement that
// answers no rows runs through the client library when the connection allows it, one that does through the
// driver, each prepared on first use.
TReusoComandos::TComandos::TComando &ComandoReusado(TSQLConnection *conexao, const QString &sql, bool nomeado,
                                                    bool linhas) {
    auto &comando = gReuso->Lista[{conexao, sql}];
    if (comando.Direto && !comando.Direto->Vale()) comando.Direto.reset();
    if (comando.Texto.isEmpty()) {
        if (nomeado) {
            const TParsedSQL texto = ParseSQLParams(sql);
            comando.Texto = texto.Text;
            comando.Nomes = texto.Names;
        } else {
            comando.Texto = sql;
        }
    }
    if (!linhas && !comando.Direto && TComandoPostgres::Disponivel(conexao->Handle())) {
        try {
            comando.Direto = std::make_unique<TComandoPostgres>(conexao->Handle(), comando.Texto,
                                                                EsperaComandoMs(conexao));
        } catch (...) {
            gReuso->Lista.erase({conexao, sql});
            throw;
        }
    }
    if ((linhas || !comando.Direto) && !comando.Consulta) {
        auto q = std::make_unique<QSqlQuery>(conexao->Handle());
        TEsperaComando prazo(conexao->Handle(), EsperaComandoMs(conexao));
        const bool ok = q->prepare(comando.Texto);
        const bool semResposta = prazo.Encerra();
        if (semResposta || !ok) {
            gReuso->Lista.erase({conexao, sql});
            if (semResposta) throw EDatabaseError(prazo.Mensagem());
            FalhaComando(*q);
        }
        comando.Consulta = std::move(q);
    }
    return comando;
}

// A time stamp goes to PostgreSQL as its text, so no time-zone shift applies.
QVariant ValorServidor(QVariant v) {
    if (v.typeId() == QMetaType::QDateTime && !v.isNull())
        v = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return v;
}

// Runs a kept statement with its values bound; with linha, a select whose first row is answered there (empty
// when no row came back). The wait for the server has the connection's bound.
int RodaReusado(TSQLConnection *conexao, QSqlQuery &q, TPosicionais *linha) {
    TEsperaComando prazo(conexao->Handle(), EsperaComandoMs(conexao));
    const bool ok = q.exec();
    const bool lida = ok && linha && q.next();
    if (prazo.Encerra()) {
        q.finish();
        throw EDatabaseError(prazo.Mensagem());
    }
    if (!ok) FalhaComando(q);
    if (linha) {
        linha->clear();
        if (lida)
            for (int i = 0; i < q.record().count(); ++i)
                linha->push_back(q.value(i));
    }
    const int linhas = linha ? 0 : q.numRowsAffected();
    q.finish();
    return linhas;
}

// Runs the kept statement of that text with the values the statement's parameters take, in their order
// (posicionais: from the kept statement to those values).
template <class F>
int RodaComando(TSQLConnection *conexao, const QString &sql, bool nomeado, TPosicionais *linha,
                F &&posicionais) {
    auto &comando = ComandoReusado(conexao, sql, nomeado, linha != nullptr);
    const TPosicionais valores = posicionais(comando);
    if (!linha && comando.Direto && TComandoPostgres::Disponivel(conexao->Handle()))
        return comando.Direto->Executa(valores);
    QSqlQuery &q = *ComandoReusado(conexao, sql, nomeado, true).Consulta;
    for (int i = 0; i < valores.size(); ++i)
        q.bindValue(i, valores.at(i));
    return RodaReusado(conexao, q, linha);
}

int ExecutaReusado(TSQLConnection *conexao, const QString &sql, const TValores &valores,
                   TPosicionais *linha = nullptr) {
    return RodaComando(conexao, sql, true, linha, [&](const TReusoComandos::TComandos::TComando &comando) {
        TPosicionais posicionais;
        posicionais.reserve(comando.Nomes.size());
        for (int i = 0; i < comando.Nomes.size(); ++i)
            posicionais.push_back(ValorServidor(ValorDoNome(valores, comando.Nomes.at(i), i)));
        return posicionais;
    });
}

int ExecutaReusado(TSQLConnection *conexao, const QString &sql, const TPosicionais &valores) {
    return RodaComando(conexao, sql, false, nullptr, [&](const TReusoComandos::TComandos::TComando &) {
        TPosicionais posicionais;
        posicionais.reserve(valores.size());
        for (const QVariant &v : valores)
            posicionais.push_back(ValorServidor(v));
        return posicionais;
    });
}

bool Reusa(const TSQLConnection *conexao) {
    return gReuso && conexao->IsPostgres() && conexao->Connected();
}

} // namespace

TReusoComandos::TReusoComandos() : FComandos(gReuso ? nullptr : std::make_unique<TComandos>()) {
    if (FComandos) gReuso = FComandos.get();
}

TReusoComandos::~TReusoComandos() {
    if (FComandos && gReuso == FComandos.get()) gReuso = nullptr;
}

int Executa(TSQLConnection *conexao, const QString &sql, const TValores &valores) {
    if (Reusa(conexao)) return ExecutaReusado(conexao, sql, valores);
    return Prepara(conexao, sql, valores)->ExecSQL();
}

std::unique_ptr<TSQLQuery> AbrePosicional(TSQLConnection *conexao, const QString &sql,
                                          const TPosicionais &valores) {
    auto q = std::make_unique<TSQLQuery>();
    q->SQLConnection = conexao;
    q->SetParamCheck(!valores.isEmpty());
    if (valores.isEmpty()) {
        q->SQL().Add(sql);
    } else {
        // Positional values become the query's own parameters, in order.
        QString texto;
        int n = 0;
        for (const QChar ch : sql) {
            if (ch == QLatin1Char('?'))
                texto += QStringLiteral(":p%1").arg(n++);
            else
                texto += ch;
        }
        q->SQL().Add(texto);
        for (int i = 0; i < valores.size(); ++i)
            q->ParamByName(QStringLiteral("p%1").arg(i))->SetValue(valores.at(i));
    }
    q->Open();
    return q;
}

int ExecutaPosicional(TSQLConnection *conexao, const QString &sql, const TPosicionais &valores) {
    if (Reusa(conexao) && !valores.isEmpty()) return ExecutaReusado(conexao, sql, valores);
    return conexao->Executa(sql, valores);
}

int GravaNoCaixa(TSQLConnection *caixa, const QString &sql, const TPosicionais &valores,
                 const QString &linha) {
    const QString inicio = QStringLiteral("Não foi possível gravar %1 no caixa: ").arg(linha);
    for (const QVariant &v : valores) {
        if (v.typeId() != QMetaType::QString) continue;
        if (const QString c = PrimeiroForaDoAnsi(v.toString()); !c.isEmpty())
            throw EDatabaseError(inicio +
                                 QStringLiteral("o caractere \"%1\" de \"%2\" não existe no conjunto de "
                                                "caracteres do banco de dados do caixa (WIN1252). "
                                                "Corrija o cadastro no servidor.")
                                     .arg(c, v.toString()));
    }
    try {
        return ExecutaPosicional(caixa, sql, valores);
    } catch (const EConexaoPerdida &) {
        throw;
    } catch (const EConflitoBloqueio &) {
        throw;
    } catch (const EDatabaseError &e) {
        throw EDatabaseError(inicio + e.Message());
    }
}

QVariant Primeiro(TSQLConnection *conexao, const QString &sql, const TValores &valores) {
    if (Reusa(conexao)) {
        TPosicionais linha;
        ExecutaReusado(conexao, sql, valores, &linha);
        return linha.isEmpty() ? QVariant() : linha.first();
    }
    auto q = Abre(conexao, sql, valores);
    if (q->IsEmpty() || q->FieldCount() == 0) return {};
    return q->Fields(0)->Value();
}

TPosicionais PrimeiraLinha(TSQLConnection *conexao, const QString &sql, const TValores &valores) {
    TPosicionais linha;
    if (Reusa(conexao)) {
        ExecutaReusado(conexao, sql, valores, &linha);
        return linha;
    }
    auto q = Abre(conexao, sql, valores);
    if (q->IsEmpty()) return linha;
    for (int i = 0; i < q->FieldCount(); ++i)
        linha.push_back(q->Fields(i)->Value());
    return linha;
}

QVariant Data(TDateTime valor) {
    return DateTimeToQDate(valor);
}

QVariant DataHora(TDateTime valor) {
    return DateTimeToQDateTime(valor);
}

QVariant Hora(TDateTime valor) {
    return DateTimeToQTime(valor);
}

QVariant Texto(const QString &valor) {
    return valor.isNull() ? QString(QLatin1String("")) : valor;
}

QVariant TextoOuNulo(const QString &valor) {
    const QString t = Trim(valor);
    if (t.isEmpty() || t == QLatin1String("'") || t == QLatin1String("''"))
        return QVariant(QMetaType::fromType<QString>());
    return valor;
}

QVariant Dinheiro(double valor) {
    return Currency::FromDouble(valor).ToDouble();
}

QVariant ValorOuNulo(int valor, bool nulo) {
    return nulo ? QVariant(QMetaType::fromType<int>()) : QVariant(valor);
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
    return t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("S") ||
           t == QLatin1String("1") || f->AsBoolean();
}

QDate Data(const TDataSet &q, const char *campo) {
    const TField *f = q.FieldByName(QLatin1String(campo));
    if (f->IsNull()) return QDate(1899, 12, 30);
    return DateTimeToQDate(f->AsDateTime());
}

void Respira(TDmVarnel::TSincronizacao &s) {
    // The dialog repaints twenty times a second while rows are walked (reading the clock costs next to
    // nothing beside a row).
    if (s.Pintura.isValid() && s.Pintura.elapsed() < 50) return;
    Pinta(s);
}

void Pinta(TDmVarnel::TSincronizacao &s) {
    s.Pintura.start();
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QVariant Coluna(const TDataSet *linha, const char *nome) {
    const TField *f = linha->FieldByName(QLatin1String(nome));
    switch (f->DataType()) {
    case ftString:
    case ftMemo:
    case ftWideString:
        return Texto(f->AsString());
    case ftDate:
        return f->IsNull() ? QVariant(QMetaType::fromType<QDate>()) : Data(f->AsDateTime());
    case ftTime:
        return f->IsNull() ? QVariant(QMetaType::fromType<QTime>()) : Hora(f->AsDateTime());
    case ftDateTime:
    case ftTimeStamp:
        return f->IsNull() ? QVariant(QMetaType::fromType<QDateTime>()) : DataHora(f->AsDateTime());
    case ftFMTBcd:
    case ftBCD:
    case ftCurrency:
    case ftFloat:
    case ftSingle:
        return f->IsNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(f->AsFloat());
    default:
        return f->IsNull() ? QVariant(QMetaType::fromType<int>()) : f->Value();
    }
}

QString ChaveNFe(const QString &chave) {
    QString t = chave;
    if (t.startsWith(QLatin1String("NFe"), Qt::CaseInsensitive)) t = t.mid(3);
    return t.left(200);
}

int NumeroCaixa(const QString &caixa) {
    bool ok = false;
    const int n = Trim(caixa).toInt(&ok);
    return ok ? n : 0;
}

void SomaRecebimento(TRecebimentos &r, int tipoDocumento, Currency valor, const QString &tipoTef) {
    switch (tipoDocumento) {
    case 0:
        r.Dinheiro += valor;
        break;
    case 1:
        r.PicPay += valor;
        break;
    case 2:
        if (UpperCase(Trim(tipoTef)) == QLatin1String("CREDITO"))
            r.Credito += valor;
        else
            r.Debito += valor;
        break;
    case 4:
        r.Ticket += valor;
        break;
    case 6:
        r.Outros += valor;
        break;
    default:
        break; // promissory note, bank slip, PIX: no receipt column
    }
}

TSQLConnection *ConectaServidor() {
    TSQLConnection *servidor = gConexaoServidor;
    if (!servidor) throw Exception(cServidorNaoConfigurado);
    // Statements kept for the run belong to the connection that closes now.
    if (gReuso)
        for (auto it = gReuso->Lista.begin(); it != gReuso->Lista.end();)
            it = it->first.first == servidor ? gReuso->Lista.erase(it) : std::next(it);
    servidor->Close();
    if (!servidor->ConnectOptions.contains(QLatin1String("connect_timeout")) && servidor->IsPostgres()) {
        if (!servidor->ConnectOptions.isEmpty()) servidor->ConnectOptions += QLatin1Char(';');
        servidor->ConnectOptions += QStringLiteral("connect_timeout=%1").arg(cEsperaConexao);
    }
    // A server out of reach, at the connect or at the first statement, is told in the terminal's words.
    try {
        if (DmConexao && DmConexao->FDConexaoServer.get() == servidor)
            DmConexao->ConectaServidor();
        else
            servidor->Open();
        if (servidor->IsPostgres())
            servidor->ExecuteDirect(QStringLiteral("SET statement_timeout = %1; SET lock_timeout = %2")
                                        .arg(cEsperaComando)
                                        .arg(cEsperaBloqueio));
    } catch (const std::exception &e) {
        RelancaFalhaServidor(e);
    }
    return servidor;
}

QString TextoFalha(const std::exception &e) {
    return TextoFalhaServidor(e);
}

} // namespace Sincroniza
