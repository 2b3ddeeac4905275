// Several tills on one till database through a Firebird server (the one scripts/bench starts on loopback):
// for 1, 2, 4 and 8 tills, each a process of its own (the tests' till, tests/standin/caixa_standin: its own
// till number, program folder and open session) selling cash zelimos of five items drawn from the same five
// products through the closing road, all started together. Figures: the sales per second of all tills
// against one till's, the slowest closing (first try to booked), and what a closing asks of the server.
#include "Bancada.h"

#include <algorithm>
#include <memory>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

constexpr int cVendasPorCaixa = 30;
constexpr int cPrazoSegundos = 150; // each till gives up after this: a stalled run still ends

struct TResultadoCaixa {
    int Vendas = 0;
    qint64 MaisLento = 0;
    long Comandos = 0, Commits = 0;
    int Falhas = 0, Caixas = 0;
};

TResultadoCaixa Le(const QString &arquivo) {
    TResultadoCaixa r;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return r;
    for (const QByteArray &linha : f.readAll().split('\n')) {
        const QList<QByteArray> p = linha.split(' ');
        if (p.value(0) == "VENDA" && p.size() >= 4) {
            ++r.Vendas;
            r.MaisLento = std::max(r.MaisLento, p[3].toLongLong());
        } else if (p.value(0) == "CONTAGEM" && p.size() >= 3) {
            r.Comandos = p[1].toLong();
            r.Commits = p[2].toLong();
        } else if (p.value(0) == "FALHA") {
            ++r.Falhas;
        } else if (p.value(0) == "CAIXA") {
            ++r.Caixas;
        }
    }
    return r;
}

struct TRodada {
    double VendasPorSegundo = 0;
    TResultadoCaixa Soma;
    int Esperadas = 0;
};

bool Pronto(const QString &arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains("PRONTO\n");
}

// Why a till is not ready: its own failure lines (as its results file has them), else what became of its
// process.
QString PorQueNaoPronto(const QString &arquivo, const QProcess &p) {
    QStringList falhas;
    QFile f(arquivo);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &linha : f.readAll().split('\n'))
            if (linha.startsWith("FALHA") || linha.startsWith("CAIXA")) falhas << QString::fromUtf8(linha);
    if (p.state() == QProcess::NotRunning)
        falhas << (p.exitStatus() == QProcess::CrashExit
                       ? QStringLiteral("ended by a signal")
                       : QStringLiteral("ended with exit code %1").arg(p.exitCode()));
    else
        falhas << QStringLiteral("still starting");
    return falhas.join(QStringLiteral("; "));
}

// n tills on a fresh copy of the prepared database, started together once every one has its session open.
TRodada Rodada(const QString &modelo, const QString &servidor, const QString &pasta, int n) {
    const QString arquivo = pasta + QStringLiteral("/caixas-%1.fdb").arg(n);
    QFile::remove(arquivo);
    if (!QFile::copy(modelo, arquivo)) throw Exception(QStringLiteral("the database was not copied"));
    QTemporaryDir trabalho;
    const QString largada = trabalho.filePath(QStringLiteral("largada"));
    std::vector<std::unique_ptr<QProcess>> caixas;
    QStringList resultados;
    for (int i = 1; i <= n; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELIMO_CAIXA_SENHA"), qEnvironmentVariable("ZELIMO_BENCH_FB_SENHA"));
        env.insert(QStringLiteral("ZELIMO_CAIXA_PRAZO"), QString::number(cPrazoSegundos));
        env.insert(QStringLiteral("ZELIMO_CAIXA_LARGADA"), largada);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        resultados << trabalho.filePath(QStringLiteral("caixa%1.txt").arg(i));
        p->start(QStringLiteral(ZELIMO_CAIXA_STANDIN),
                 {servidor + QLatin1Char(':') + arquivo, QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                  trabalho.filePath(QStringLiteral("caixa%1").arg(i)), QString::number(cVendasPorCaixa),
                  QStringLiteral("1-5"), QStringLiteral("5"), resultados.back(), QString::number(i * 7919)});
        if (!p->waitForStarted(30000)) throw Exception(QStringLiteral("a till did not start"));
        caixas.push_back(std::move(p));
    }
    // Every till gets ready, or the round stops at once when one of them ended before it did (or at the
    // bound), each such till's own failure printed.
    QElapsedTimer espera;
    espera.start();
    for (;;) {
        for (auto &p : caixas)
            p->waitForFinished(0); // takes in the end of a till that ended
        std::vector<int> faltam;
        bool algumTerminou = false;
        for (int i = 0; i < n; ++i)
            if (!Pronto(resultados[i])) {
                faltam.push_back(i);
                algumTerminou = algumTerminou || caixas[size_t(i)]->state() == QProcess::NotRunning;
            }
        if (faltam.empty()) break;
        if (algumTerminou || espera.elapsed() > 120000) {
            for (const int i : faltam)
                std::printf("  till %d of %d not ready: %s\n", i + 1, n,
                            qPrintable(PorQueNaoPronto(resultados[i], *caixas[size_t(i)])));
            for (auto &p : caixas)
                p->kill();
            for (auto &p : caixas)
                p->waitForFinished(5000);
            QFile::remove(arquivo);
            throw Exception(QStringLiteral("the tills did not get ready (%1 of %2; their lines above)")
                                .arg(faltam.size())
                                .arg(n));
        }
        QThread::msleep(20);
    }
    QElapsedTimer relogio;
    relogio.start();
    QFile(largada).open(QIODevice::WriteOnly);
    for (auto &p : caixas)
        p->waitForFinished((cPrazoSegundos + 60) * 1000);
    const double segundos = double(relogio.elapsed()) / 1000;
    TRodada r;
    r.Esperadas = n * cVendasPorCaixa;
    for (const QString &f : resultados) {
        const TResultadoCaixa c = Le(f);
        r.Soma.Vendas += c.Vendas;
        r.Soma.MaisLento = std::max(r.Soma.MaisLento, c.MaisLento);
        r.Soma.Comandos += c.Comandos;
        r.Soma.Commits += c.Commits;
        r.Soma.Falhas += c.Falhas;
        r.Soma.Caixas += c.Caixas;
    }
    r.VendasPorSegundo = segundos > 0 ? r.Soma.Vendas / segundos : 0;
    QFile::remove(arquivo);
    return r;
}

void CaixasServidor(TBancada &b) {
    const QString servidor = qEnvironmentVariable("ZELIMO_BENCH_FB");
    const QString pasta = qEnvironmentVariable("ZELIMO_BENCH_FB_PASTA");
    if (servidor.isEmpty() || pasta.isEmpty()) {
        std::printf("  failed: no Firebird server (scripts/bench starts one)\n");
        ++b.Falhas;
        return;
    }
    TBancada::PreparaVendas(b);
    b.Conexao->Close(); // the prepared file is copied for each round
    double umCaixa = 0;
    for (const int n : {1, 2, 4, 8}) {
        const TRodada r = Rodada(b.Banco, servidor, pasta, n);
        const QString nome = QStringLiteral("%1 till%2").arg(n).arg(n > 1 ? QStringLiteral("s") : QString());
        if (n == 1) umCaixa = r.VendasPorSegundo;
        b.Figura(nome + QStringLiteral(": sales booked of %1").arg(r.Esperadas), r.Soma.Vendas, QString());
        if (n == 1)
            b.Figura(nome + QStringLiteral(": sales per second"), r.VendasPorSegundo, QStringLiteral("/s"));
        else
            b.Minimo(nome + QStringLiteral(": sales per second"), r.VendasPorSegundo, QStringLiteral("/s"),
                     umCaixa * (n <= 4 ? n / 2.0 : 1.0));
        b.Limite(nome + QStringLiteral(": slowest closing"), double(r.Soma.MaisLento), QStringLiteral("ms"),
                 1000);
        const double vendas = std::max(r.Soma.Vendas, 1);
        std::printf("  %-52s %10.1f statements, %.1f commits per sale; %d steps failed, %d boxes\n",
                    qPrintable(nome + QStringLiteral(": a closing asks")), r.Soma.Comandos / vendas,
                    r.Soma.Commits / vendas, r.Soma.Falhas, r.Soma.Caixas);
        if (r.Soma.Vendas < r.Esperadas) ++b.Falhas;
    }
    b.Conexao->Open();
}

} // namespace

REGISTRA_SECAO("Tills on one Firebird server", CaixasServidor);
