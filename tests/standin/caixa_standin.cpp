// One till of its own, for the tests and figures of several tills on one Firebird server: its own till
// number, program folder and open cash session, selling cash zelimos through the closing road
// (bench/VendaBancada) as fast as it can.
//
//   caixa_standin <database> <till> <program folder> <sales> <first>-<last product> <items> <results> [seed]
//
// The database is "host/port:path", reached as SYSDBA with the password in ZELIMO_CAIXA_SENHA. Each zelimo
// takes `items` products drawn at random from the range (so tills share products). A step that fails (the
// start, the zelimo opened, an item, the closing) is noted and tried again after 200 ms, as a cashier would,
// until ZELIMO_CAIXA_PRAZO seconds (default 240) have passed since the start. The results file gets one line
// per event, written at once, so a till killed in the middle leaves what it did:
//   PRONTO                         the session is open; selling begins
//   VENDA <id> <total> <ms>        a zelimo booked: its id, total, milliseconds from the closing's first try
//   NOTA <text>                    a closing whose answer was lost turned out booked (not closed again)
//   FALHA <step> <text>            a step failed and is tried again
//   CAIXA <text>                   a box the till showed (answered with its default)
//   CONTAGEM <statements> <commits> what the closings asked of the Firebird client, in total
//   FIM
// With ZELIMO_CAIXA_LARGADA set, selling begins only once that file exists (tills measured together).
// Exit 0 once every sale is booked, 3 when the time bound passed first, 2 on bad arguments.
#include "ContagemFirebird.h"
#include "VendaBancada.h"

#include "DBClient.h"
#include "Dialogs.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uMirrors.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

namespace {

class TResultados {
public:
    explicit TResultados(const QString &arquivo) : FArquivo(arquivo) {
        FArquivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    }
    void Linha(const QString &texto) {
        QString uma = texto;
        uma.replace(QLatin1Char('\n'), QLatin1Char(' '));
        FArquivo.write((uma + QLatin1Char('\n')).toUtf8());
    }

private:
    QFile FArquivo;
};

// Every box goes to the results and is answered with its default.
class TDialogosCaixa : public TDialogProvider {
public:
    explicit TDialogosCaixa(TResultados &r) : FResultados(r) {}
    int Show(TDialogRequest &request) override {
        FResultados.Linha(QStringLiteral("CAIXA ") + request.Text);
        if (request.DefaultButton != mrNone) return request.DefaultButton;
        return request.Buttons.isEmpty() ? mrOk : request.Buttons.first();
    }

private:
    TResultados &FResultados;
};

struct TArgumentos {
    QString Banco, Caixa, Pasta, Resultados;
    int Vendas = 0, Primeiro = 0, Ultimo = 0, Itens = 0;
    quint32 Semente = 1;
};

bool Le(const QStringList &a, TArgumentos &r) {
    if (a.size() < 8) return false;
    r.Banco = a[1];
    r.Caixa = a[2];
    r.Pasta = a[3];
    r.Vendas = a[4].toInt();
    const QStringList faixa = a[5].split(QLatin1Char('-'));
    if (faixa.size() != 2) return false;
    r.Primeiro = faixa[0].toInt();
    r.Ultimo = faixa[1].toInt();
    r.Itens = a[6].toInt();
    r.Resultados = a[7];
    r.Semente = a.size() > 8 ? a[8].toUInt() : 1;
    return r.Vendas > 0 && r.Primeiro > 0 && r.Ultimo >= r.Primeiro && r.Itens > 0;
}

// The step run until it goes through or the bound passes; each failure noted.
bool Tenta(TResultados &r, const QElapsedTimer &relogio, qint64 prazoMs, const char *passo,
           const std::function<void()> &f) {
    for (;;) {
        try {
            f();
            return true;
        } catch (const std::exception &e) {
            r.Linha(QStringLiteral("FALHA %1 %2").arg(QLatin1String(passo), QString::fromUtf8(e.what())));
        }
        if (relogio.elapsed() > prazoMs) return false;
        QThread::msleep(200);
    }
}

int Vende(const TArgumentos &a, TResultados &r) {
    QElapsedTimer relogio;
    relogio.start();
    const qint64 prazoMs = qEnvironmentVariableIntValue("ZELIMO_CAIXA_PRAZO") > 0
                               ? qEnvironmentVariableIntValue("ZELIMO_CAIXA_PRAZO") * 1000LL
                               : 240000;
    TSQLConnection conexao;
    conexao.DriverName = QStringLiteral("Firebird");
    conexao.Database = a.Banco;
    conexao.User_Name = QStringLiteral("SYSDBA");
    conexao.Password = qEnvironmentVariable("ZELIMO_CAIXA_SENHA");
    conexao.ConnectTimeout = 5;
    std::unique_ptr<TDmVarnel> dm;
    const auto encerra = [&] {
        DmVarnel = nullptr;
        dm.reset();
        gConexaoPrincipal = nullptr;
    };
    // The start is a step as the others: a server slow to take the connection (tills started together on a
    // loaded machine) is noted and tried again.
    bool sessaoAberta = false;
    const bool iniciado = Tenta(r, relogio, prazoMs, "inicio", [&] {
        if (!conexao.Connected()) conexao.Open();
        gConexaoPrincipal = &conexao;
        gIDEmpresa = 1;
        if (!dm) {
            dm = std::make_unique<TDmVarnel>();
            DmVarnel = dm.get();
        }
        dm->Dados_Config(1); // the sale defaults a new zelimo takes, as the login loads them
        gNumZelSeq = QStringLiteral("S");
        gEstoqueNegativo = QStringLiteral("S");
        gPermitirValorNegativo = QStringLiteral("S");
        gModoNFCe = 1;
        dm->sZelIncObs = QStringLiteral("F");
        dm->PAFECF->gCaixa = a.Caixa;
        dm->PAFECF->gDecimais = 2;
        if (!sessaoAberta) VendaBancada::AbreSessao(conexao, a.Caixa);
        sessaoAberta = true;
    });
    if (!iniciado) {
        r.Linha(QStringLiteral("FIM"));
        encerra();
        return 3;
    }
    r.Linha(QStringLiteral("PRONTO"));
    // Tills measured together start together: once the file ZELIMO_CAIXA_LARGADA names appears.
    const QString largada = qEnvironmentVariable("ZELIMO_CAIXA_LARGADA");
    while (!largada.isEmpty() && !QFile::exists(largada) && relogio.elapsed() < prazoMs)
        QThread::msleep(5);

    QRandomGenerator sorteio(a.Semente);
    const QString pdf = a.Pasta + QStringLiteral("/zelimo.pdf");
    TContagemFirebird contagem;
    bool dentro = true;
    for (int k = 0; k < a.Vendas && dentro; ++k) {
        std::vector<int> produtos;
        for (int i = 0; i < a.Itens; ++i)
            produtos.push_back(a.Primeiro + int(sorteio.bounded(a.Ultimo - a.Primeiro + 1)));
        int id = 0;
        dentro = Tenta(r, relogio, prazoMs, "abertura", [&] {
            VendaBancada::Abre(dm.get(), produtos);
            id = dm->CdsZelimos->FieldByName(QStringLiteral("ID"))->AsInteger();
        });
        QElapsedTimer fechamento; // from the first attempt: a closing tried again counts whole
        fechamento.start();
        bool gravada = false;
        dentro = dentro && Tenta(r, relogio, prazoMs, "fechamento", [&] {
                     // After a failed closing the zelimo is read again, as the sales screen shows it (a re-read
                     // the outage refused leaves it closed); one the server booked before its answer was lost is
                     // not closed twice.
                     TClientDataSet *z = dm->CdsZelimos;
                     if (!z->Active() || z->IsEmpty() || z->FieldByName(QStringLiteral("ID"))->AsInteger() != id) {
                         dm->Dados_Zelimo(id, 0);
                         gravada =
                             z->FieldByName(QStringLiteral("CONFIRMADA"))->AsString() == QLatin1String("S");
                         if (gravada) return;
                     }
                     const TContagemFirebird antes = ContagemFirebird();
                     try {
                         VendaBancada::Fecha(dm.get(), pdf);
                     } catch (...) {
                         contagem += ContagemFirebird() - antes;
                         throw;
                     }
                     contagem += ContagemFirebird() - antes;
                 });
        if (!dentro) break;
        if (gravada) r.Linha(QStringLiteral("NOTA zelimo %1 gravado antes de a resposta se perder").arg(id));
        TClientDataSet *z = dm->CdsZelimos;
        r.Linha(QStringLiteral("VENDA %1 %2 %3")
                    .arg(z->FieldByName(QStringLiteral("ID"))->AsInteger())
                    .arg(z->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat(), 0, 'f', 2)
                    .arg(fechamento.elapsed()));
    }
    r.Linha(QStringLiteral("CONTAGEM %1 %2").arg(contagem.Execucoes).arg(contagem.Commits));
    r.Linha(QStringLiteral("FIM"));
    encerra();
    return dentro ? 0 : 3;
}

} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TArgumentos a;
    {
        QStringList lista;
        for (int i = 0; i < argc; ++i)
            lista << QString::fromLocal8Bit(argv[i]);
        if (!Le(lista, a)) {
            std::fprintf(stderr,
                         "usage: caixa_standin DATABASE TILL FOLDER SALES FIRST-LAST ITEMS RESULTS [SEED]\n");
            return 2;
        }
    }
    // The program folder of this till: its INI files, logs and the rendered documents.
    QDir().mkpath(a.Pasta);
    qputenv("ZELIMO_HOME", QFile::encodeName(a.Pasta));
    QApplication app(argc, argv);
    TResultados r(a.Resultados);
    TDialogosCaixa dialogos(r);
    SetDialogProvider(&dialogos);
    try {
        return Vende(a, r);
    } catch (const std::exception &e) {
        r.Linha(QStringLiteral("FALHA inicio ") + QString::fromUtf8(e.what()));
        return 1;
    }
}
