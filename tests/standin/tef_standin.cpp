// Stand-in for the card-payment manager in the tests: a process of its own that watches the request folder
// of one exchange kind, records every request it takes, and answers with status and reply files as a
// scenario file tells it, with real pauses.
//
//   tef_standin [base folder] [scenario file] [log file]
//
// Without arguments (started by the terminal as the manager program) the base folder is the program's own,
// the scenario "cenario.txt" and the log "standin.log" beside it. The process ends when its lifetime is up
// (vida, default 60000 ms), when the base folder disappears, or when a file "PARAR" appears in it. A manager
// that hangs: mudo=n (before any section) takes its first n requests and then none at all, leaving them in
// the folder.
//
// Scenario: sections name the request they answer, "[CRT#2]" the second CRT, "[CRT]" any CRT; without a
// section a request gets its status file at once and no reply. Keys of a section:
//   toma=ms            the request is left in the folder that long before it is taken (a terminal may take
//                      it back meanwhile: it is then never answered)
//   sts=ms             pause before the status file (which repeats the request's 000-000 and 001-000); -1
//                      writes none
//   sts_nome=name      status file name (INTPOS.STS)
//   resposta=ms        pause after the status file before the reply
//   resposta_nome=name reply file name (INTPOS.001)
//   partes=n           the reply written into its final name in n pieces, pausa_partes ms apart (else it is
//                      written as a temporary file and renamed)
//   outra_antes=1      first a reply of another transaction, then this one once the terminal deleted it
//   (a request that is taken back before it is taken still counts for the numbering)
//   > line             a reply line; {id} is the request's 001-000, {cupom} 002-000, {valor} 003-000
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QThread>

namespace {

struct TSecao {
    QMap<QString, QString> Chaves;
    QStringList Linhas;
};

QHash<QString, TSecao> LeCenario(const QString &arquivo) {
    QHash<QString, TSecao> secoes;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return secoes;
    QString atual;
    for (const QByteArray &bruta : f.readAll().split('\n')) {
        QString linha = QString::fromUtf8(bruta);
        if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
        if (linha.startsWith(QLatin1Char('>'))) {
            secoes[atual].Linhas << linha.mid(1).trimmed();
            continue;
        }
        linha = linha.trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#'))) continue;
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            atual = linha.mid(1, linha.size() - 2).toUpper();
            secoes[atual];
            continue;
        }
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual > 0) secoes[atual].Chaves[linha.left(igual).trimmed()] = linha.mid(igual + 1).trimmed();
    }
    return secoes;
}

// The entry of the folder named like name whatever its case; empty when there is none.
QString Acha(const QString &pasta, const QString &nome) {
    for (const QString &e : QDir(pasta).entryList(QDir::Files))
        if (e.compare(nome, Qt::CaseInsensitive) == 0) return pasta + QLatin1Char('/') + e;
    return QString();
}

void Grava(const QString &arquivo, const QByteArray &bytes) {
    QFile f(arquivo);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

void Registra(const QString &log, const QString &nome, const QByteArray &bytes) {
    QFile f(log);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    f.write("== " + nome.toLatin1() + "\n");
    f.write(bytes);
    if (!bytes.endsWith('\n')) f.write("\n");
}

QString Campo(const QList<QByteArray> &linhas, const char *codigo) {
    for (const QByteArray &l : linhas)
        if (l.startsWith(codigo)) return QString::fromLatin1(l.mid(10)).trimmed();
    return QString();
}

class TGerenciador {
public:
    TGerenciador(const QString &base, const QString &cenario, const QString &log)
        : FBase(base), FReq(base + QStringLiteral("/Req")), FResp(base + QStringLiteral("/Resp")), FLog(log),
          FSecoes(LeCenario(cenario)) {
        QDir().mkpath(FReq);
        QDir().mkpath(FResp);
        FVida =
            FSecoes.value(QString()).Chaves.value(QStringLiteral("vida"), QStringLiteral("60000")).toInt();
        FMudo = FSecoes.value(QString()).Chaves.value(QStringLiteral("mudo"), QStringLiteral("-1")).toInt();
    }

    int Executa() {
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < FVida) {
            if (!QFileInfo(FBase).isDir() || QFileInfo::exists(FBase + QStringLiteral("/PARAR"))) return 0;
            const QString req = Acha(FReq, QStringLiteral("IntPos.001"));
            if (req.isEmpty() || (FMudo >= 0 && FTomados >= FMudo)) {
                QThread::msleep(20);
                continue;
            }
            // The section of the request is chosen when it is first seen: "[CNF#2]" is the second CNF
            // that appeared, taken or not.
            const QString tipo = Tipo(Le(req));
            const TSecao secao =
                FSecoes.value(QStringLiteral("%1#%2").arg(tipo).arg(++FContagem[tipo]), FSecoes.value(tipo));
            // A manager that takes its time: the request stays in the folder that long first.
            const int toma = secao.Chaves.value(QStringLiteral("toma"), QStringLiteral("0")).toInt();
            if (toma > 0) QThread::msleep(static_cast<unsigned long>(toma));
            // Taken by moving it away, so a terminal that takes its request back first wins, and the
            // request is then never answered.
            const QString tomado = FBase + QStringLiteral("/tomado.tmp");
            QFile::remove(tomado);
            if (!QFile::rename(req, tomado)) continue;
            const QByteArray bytes = Le(tomado);
            QFile::remove(tomado);
            ++FTomados;
            Registra(FLog, QFileInfo(req).fileName(), bytes);
            Responde(bytes, secao);
        }
        return 0;
    }

private:
    static QByteArray Le(const QString &arquivo) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
    static QList<QByteArray> Linhas(const QByteArray &bytes) {
        QList<QByteArray> linhas;
        for (QByteArray l : bytes.split('\n')) {
            if (l.endsWith('\r')) l.chop(1);
            if (!l.isEmpty()) linhas << l;
        }
        return linhas;
    }
    static QString Tipo(const QByteArray &bytes) { return Campo(Linhas(bytes), "000-000").toUpper(); }
    void Responde(const QByteArray &bytes, const TSecao &secao) {
        const QList<QByteArray> linhas = Linhas(bytes);
        const QString tipo = Tipo(bytes);
        const auto chave = [&](const char *nome, const char *padrao) {
            return secao.Chaves.value(QString::fromLatin1(nome), QString::fromLatin1(padrao));
        };
        const int sts = chave("sts", "0").toInt();
        if (sts < 0) return;
        QThread::msleep(static_cast<unsigned long>(sts));
        Grava(FResp + QLatin1Char('/') + chave("sts_nome", "INTPOS.STS"),
              "000-000 = " + tipo.toLatin1() + "\r\n001-000 = " + Campo(linhas, "001-000").toLatin1() +
                  "\r\n");
        if (secao.Linhas.isEmpty()) return;
        QThread::msleep(static_cast<unsigned long>(chave("resposta", "0").toInt()));

        const QString id = Campo(linhas, "001-000");
        const QString nome = FResp + QLatin1Char('/') + chave("resposta_nome", "INTPOS.001");
        if (chave("outra_antes", "0") == QLatin1String("1")) {
            const QString outro =
                id == QLatin1String("000001") ? QStringLiteral("000002") : QStringLiteral("000001");
            Escreve(nome, Texto(secao.Linhas, outro, linhas), 1, 0);
            // The terminal deletes a reply that is not its own; then the right one follows.
            QElapsedTimer espera;
            espera.start();
            while (QFileInfo::exists(nome) && espera.elapsed() < 20000)
                QThread::msleep(20);
        }
        Escreve(nome, Texto(secao.Linhas, id, linhas), chave("partes", "1").toInt(),
                chave("pausa_partes", "300").toInt());
    }

    static QByteArray Texto(const QStringList &modelo, const QString &id, const QList<QByteArray> &pedido) {
        QByteArray texto;
        for (QString l : modelo) {
            l.replace(QStringLiteral("{id}"), id);
            l.replace(QStringLiteral("{cupom}"), Campo(pedido, "002-000"));
            l.replace(QStringLiteral("{valor}"), Campo(pedido, "003-000"));
            texto += l.toLatin1() + "\r\n";
        }
        return texto;
    }

    static void Escreve(const QString &nome, const QByteArray &texto, int partes, int pausa) {
        if (partes <= 1) {
            const QString tmp = nome + QStringLiteral(".tmp");
            Grava(tmp, texto);
            QFile::remove(nome);
            QFile::rename(tmp, nome);
            return;
        }
        QFile f(nome);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        const qsizetype pedaco = texto.size() / partes + 1;
        for (qsizetype i = 0; i < texto.size(); i += pedaco) {
            f.write(texto.mid(i, pedaco));
            f.flush();
            if (i + pedaco < texto.size()) QThread::msleep(static_cast<unsigned long>(pausa));
        }
    }

    QString FBase, FReq, FResp, FLog;
    QHash<QString, TSecao> FSecoes;
    QHash<QString, int> FContagem;
    int FVida = 60000;
    int FMudo = -1;   // requests taken before the manager hangs (-1: never)
    int FTomados = 0; // requests taken so far
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString base =
        args.size() > 1 ? QDir(args.at(1)).absolutePath() : QCoreApplication::applicationDirPath();
    const QString cenario = args.size() > 2 ? args.at(2) : base + QStringLiteral("/cenario.txt");
    const QString log = args.size() > 3 ? args.at(3) : base + QStringLiteral("/standin.log");
    return TGerenciador(base, cenario, log).Executa();
}
