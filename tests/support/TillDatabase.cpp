#include "TillDatabase.h"

#include "SqlExpr.h"
#include "SysUtils.h"
#include "uAtualizaBanco.h"
#include "uConstantes.h"

#include <algorithm>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

QString SourceDir() {
    return QStringLiteral(ZELIMO_SOURCE_DIR);
}

// The template is keyed by everything that shapes the file: the schema texts, the builder and the upgrade.
QString TemplateKey() {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QDir db(SourceDir() + QStringLiteral("/db"));
    QStringList files = db.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile f(db.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            hash.addData(name.toUtf8());
            hash.addData(f.readAll());
        }
    }
    for (const char *fonte : {"/scripts/mkdb", "/src/core/uConstantes.cpp", "/src/core/uAtualizaBanco.cpp"}) {
        QFile f(SourceDir() + QLatin1String(fonte));
        if (f.open(QIODevice::ReadOnly)) hash.addData(f.readAll());
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

} // namespace

QString TillDatabase::TemplatePath() {
    static QString path;
    if (!path.isEmpty() && QFile::exists(path)) return path;
    const QString folder = QDir::tempPath() + QStringLiteral("/zelimo-tilldb-") + TemplateKey();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/DADOS.FDB");
    QLockFile lock(folder + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) throw EDatabaseError(QStringLiteral("Cannot lock the till database template"));
    if (!QFile::exists(file)) {
        // Built beside and renamed when ready, so a failed build is never taken for a template.
        const QString part = folder + QStringLiteral("/DADOS.part.FDB");
        QFile::remove(part);
        QProcess mkdb;
        mkdb.setProcessChannelMode(QProcess::MergedChannels);
        mkdb.start(SourceDir() + QStringLiteral("/scripts/mkdb"), {part});
        if (!mkdb.waitForFinished(300000) || mkdb.exitCode() != 0)
            throw EDatabaseError(QStringLiteral("mkdb failed: ") + QString::fromLocal8Bit(mkdb.readAll()));
        // A throw-away file needs no forced writes; every schema statement of the upgrade commits.
        QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), part,
                                                   QStringLiteral("-user"), QStringLiteral("SYSDBA")});
        // The schema the terminal works on: the base brought to the last block, as at start-up.
        {
            TSQLConnection connection;
            AbreBancoCaixa(connection, part);
            AtualizaBanco(connection, nullptr, {}, [](unsigned) {});
            connection.Close();
        }
        if (!QFile::rename(part, file))
            throw EDatabaseError(QStringLiteral("Cannot store the till database template"));
    }
    path = file;
    return path;
}

TillDatabase::TillDatabase() {
    FPath = FDir.filePath(QStringLiteral("DADOS.FDB"));
    const QString source = TemplatePath();
    if (!QFile::copy(source, FPath))
        throw EDatabaseError(QStringLiteral("Cannot copy the till database template"));
    QFile::setPermissions(FPath, QFile::ReadOwner | QFile::WriteOwner);
}

void TillDatabaseTest::SetUp() {
    ASSERT_NO_THROW(AbreBancoCaixa(TillConnection, Till.Path()));
}

void TillDatabaseTest::TearDown() {
    TillConnection.Close();
}

QVariant TillDatabaseTest::Scalar(const QString &sql) {
    return Escalar(TillConnection, sql);
}

void AbreBancoCaixa(TSQLConnection &conexao, const QString &arquivo) {
    conexao.DriverName = QStringLiteral("Firebird");
    conexao.Database = arquivo;
    conexao.User_Name = QStringLiteral("SYSDBA");
    conexao.Open();
}

bool CopiaModeloCaixa(const QString &arquivo) {
    if (!QFile::copy(TillDatabase::UpgradedTemplatePath(), arquivo)) return false;
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

QStringList SqlZelimoComPagamentos(int zelimo, const QString &pagamentos) {
    QStringList sql{QStringLiteral("insert into zelimo (id, cancelado, idcliente, id_vendedor, "
                                   "id_classificacao, idempresa) values (%1, 'N', 1, 1, 1, 1)")
                        .arg(zelimo)};
    static const QRegularExpression tupla(QStringLiteral("\\(([^)]*)\\)"));
    for (auto it = tupla.globalMatch(pagamentos); it.hasNext();)
        sql << QStringLiteral("insert into zelimo_formapag (id, idzelimo, valor, troco, tipo_documento, "
                              "vincular) values (%1, 'N')")
                   .arg(it.next().captured(1));
    return sql;
}

int DanificaTabela(const QString &arquivo, const QString &tabela) {
    // The table's pointer pages (each lists the pages of its rows), found while the file is whole.
    QList<qint64> paginas;
    {
        TSQLConnection c;
        AbreBancoCaixa(c, arquivo);
        TSQLQuery q;
        q.SQLConnection = &c;
        q.SQL().Add(
            QStringLiteral("select p.rdb$page_number from rdb$pages p join rdb$relations r on "
                           "r.rdb$relation_id = p.rdb$relation_id where r.rdb$relation_name = :tabela "
                           "and p.rdb$page_type = 4"));
        q.ParamByName(QStringLiteral("tabela"))->SetAsString(tabela.toUpper());
        q.Open();
        for (; !q.Eof(); q.Next())
            paginas << q.Fields(0)->AsInteger();
    }
    QFile f(arquivo);
    if (paginas.isEmpty() || !f.open(QIODevice::ReadWrite)) return 0;
    // The header page gives the page size at byte 16 (little-endian, 16 bits).
    const QByteArray cabecalho = f.read(18);
    if (cabecalho.size() < 18) return 0;
    const int tamanho = quint8(cabecalho[16]) | quint8(cabecalho[17]) << 8;
    const QByteArray zeros(tamanho, '\0');
    int danificadas = 0;
    for (const qint64 pagina : paginas)
        if (f.seek(pagina * tamanho) && f.write(zeros) == zeros.size()) ++danificadas;
    return f.flush() ? danificadas : 0;
}

int EmbaralhaDadosTabela(const QString &arquivo, const QString &tabela) {
    int relacao = 0;
    {
        TSQLConnection c;
        AbreBancoCaixa(c, arquivo);
        TSQLQuery q;
        q.SQLConnection = &c;
        q.SQL().Add(
            QStringLiteral("select rdb$relation_id from rdb$relations where rdb$relation_name = :tabela"));
        q.ParamByName(QStringLiteral("tabela"))->SetAsString(tabela.toUpper());
        q.Open();
        if (q.IsEmpty()) return 0;
        relacao = q.Fields(0)->AsInteger();
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadWrite)) return 0;
    const QByteArray cabecalho = f.read(18);
    if (cabecalho.size() < 18) return 0;
    const int tamanho = quint8(cabecalho[16]) | quint8(cabecalho[17]) << 8;
    // A data page: type 5 in its first byte, its table's id at byte 20 (little-endian, 16 bits).
    QList<qint64> paginas;
    for (qint64 pagina = 0; f.seek(pagina * tamanho); ++pagina) {
        const QByteArray p = f.read(22);
        if (p.size() < 22) break;
        if (p[0] == 5 && (quint8(p[20]) | quint8(p[21]) << 8) == relacao) paginas << pagina;
    }
    QRandomGenerator acaso(20240601); // the same bytes on every run
    int danificadas = 0;
    for (const qint64 pagina : paginas) {
        QByteArray bytes(tamanho, '\0');
        for (char &b : bytes)
            b = char(acaso.bounded(256));
        if (f.seek(pagina * tamanho) && f.write(bytes) == bytes.size()) ++danificadas;
    }
    return f.flush() ? danificadas : 0;
}

QVariant Escalar(TSQLConnection &conexao, const QString &sql) {
    TSQLQuery q;
    q.SQLConnection = &conexao;
    q.SetParamCheck(false);
    q.SQL().Add(sql);
    q.Open();
    if (q.IsEmpty() || q.FieldCount() == 0) return {};
    return q.Fields(0)->Value();
}

// The template upgraded by the program's own schema upgrade, made once per schema and shared by every
// case that needs the central data module.
QString TillDatabase::UpgradedTemplatePath() {
    const QString base = TillDatabase::TemplatePath();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(base.toUtf8());
    for (const TBlocoAtualizacao &bloco : BlocosAtualizacao())
        for (const char *comando : bloco.Comandos)
            hash.addData(QByteArray(comando));
    const QString pasta = QDir::tempPath() + QStringLiteral("/zelimo-tilldb-atualizado-") +
                          QString::fromLatin1(hash.result().toHex().left(16));
    const QString arquivo = pasta + QStringLiteral("/DADOS.FDB");
    QDir().mkpath(pasta);
    QLockFile trava(pasta + QStringLiteral(".lock"));
    trava.setStaleLockTime(0);
    if (!trava.lock()) throw Exception(QStringLiteral("Cannot lock the upgraded till database template"));
    if (!QFile::exists(arquivo)) {
        const QString provisorio = arquivo + QStringLiteral(".novo");
        QFile::remove(provisorio);
        if (!QFile::copy(base, provisorio))
            throw Exception(QStringLiteral("Cannot copy the till database template"));
        QFile::setPermissions(provisorio, QFile::ReadOwner | QFile::WriteOwner);
        {
            TSQLConnection conexao;
            AbreBancoCaixa(conexao, provisorio);
            AtualizaBanco(conexao, nullptr, {}, [](unsigned) {});
            conexao.Close();
        }
        QFile::rename(provisorio, arquivo);
    }
    return arquivo;
}

bool CopiaBaseCaixa(const QString &arquivo) {
    static QString base;
    if (base.isEmpty() || !QFile::exists(base)) {
        const QString pasta = QDir::tempPath() + QStringLiteral("/zelimo-tilldb-base-") + TemplateKey();
        QDir().mkpath(pasta);
        QLockFile trava(pasta + QStringLiteral(".lock"));
        trava.setStaleLockTime(0);
        if (!trava.lock()) return false;
        const QString feito = pasta + QStringLiteral("/DADOS.FDB");
        if (!QFile::exists(feito)) {
            // Built beside and renamed when ready, so a failed build is never taken for the base.
            const QString parte = pasta + QStringLiteral("/DADOS.part.FDB");
            QFile::remove(parte);
            if (QProcess::execute(SourceDir() + QStringLiteral("/scripts/mkdb"), {parte}) != 0) return false;
            // A throw-away file needs no forced writes.
            QProcess::execute(QStringLiteral("gfix"),
                              {QStringLiteral("-write"), QStringLiteral("async"), parte,
                               QStringLiteral("-user"), QStringLiteral("SYSDBA")});
            if (!QFile::rename(parte, feito)) return false;
        }
        base = feito;
    }
    if (!QFile::copy(base, arquivo)) return false;
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

QStringList ObjetosCaixa(TSQLConnection &conexao) {
    static const struct {
        const char *Nome;
        const char *Sql;
    } objetos[] = {
        {"tabelas", "select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0"},
        {"colunas",
         "select count(*) from rdb$relation_fields f join rdb$relations r on r.rdb$relation_name = "
         "f.rdb$relation_name where coalesce(r.rdb$system_flag, 0) = 0"},
        {"indices", "select count(*) from rdb$indices where coalesce(rdb$system_flag, 0) = 0"},
        {"gatilhos", "select count(*) from rdb$triggers where coalesce(rdb$system_flag, 0) = 0"},
        {"procedimentos", "select count(*) from rdb$procedures where coalesce(rdb$system_flag, 0) = 0"},
        {"geradores", "select count(*) from rdb$generators where coalesce(rdb$system_flag, 0) = 0"},
        {"excecoes", "select count(*) from rdb$exceptions where coalesce(rdb$system_flag, 0) = 0"},
        {"dominios", "select count(*) from rdb$fields where coalesce(rdb$system_flag, 0) = 0"},
        {"versao", "select max(id) from versao"},
    };
    QStringList contagem;
    for (const auto &o : objetos)
        contagem << QString::fromLatin1(o.Nome) + QLatin1Char('=') +
                        Escalar(conexao, QString::fromLatin1(o.Sql)).toString();
    return contagem;
}
