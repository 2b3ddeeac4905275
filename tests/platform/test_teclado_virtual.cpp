// The on-screen keyboard launcher: the program of the installation setting, one at a time, and the real
// detached process started and closed.
#include "Instalacao.h"
#include "Paths.h"
#include "TecladoVirtual.h"
#include "ZelimoTest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QThread>

namespace {

// Takes the place of the real launcher: it keeps every start and close request in order and runs
// nothing, so the tests can compare program, arguments and folder with what the setting asked for.
struct TLancadorGravado : TLancadorTeclado {
    struct TInicio {
        QString Programa;
        QStringList Argumentos;
        QString Pasta;
    };
    QList<TInicio> Inicios;
    QList<qint64> Encerrados;
    bool Falha = false;
    // Made-up process ids count up from here: the first start gets 500 and the next 501, so
    // Encerrados shows which keyboard was closed and in what order.
    qint64 Proximo = 500;

    // The attempt is recorded before Falha is looked at, so a refused start still appears in
    // Inicios; in that case pid is left as the caller had it.
    bool Inicia(const QString &programa, const QStringList &argumentos, const QString &pasta,
                qint64 &pid) override {
        Inicios.append({programa, argumentos, pasta});
        if (Falha) return false;
        pid = Proximo++;
        return true;
    }
    void Encerra(qint64 pid) override { Encerrados.append(pid); }
};

class TecladoVirtualTest : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        FAnterior = SetLancadorTeclado(&Lancador);
    }
    // The keyboard is closed while the recording launcher is still installed: its ids are
    // invented, and must not reach the launcher that FAnterior puts back.
    void TearDown() override {
        FechaTecladoVirtual();
        SetLancadorTeclado(FAnterior);
        ZelimoTest::TearDown();
    }
    TLancadorGravado Lancador;
    TLancadorTeclado *FAnterior = nullptr;
};

// A process that ended (or is only a zombie left to reap) counts as closed.
bool Encerrado(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray texto = stat.readAll();
    // The process name stands in parentheses and may itself hold spaces or a ')', so the last one
    // is searched for. In "1234 (sleep) Z 1" it is at index 11 and the state letter two further
    // on, at 13.
    const qsizetype fim = texto.lastIndexOf(')');
    return fim > 0 && texto.mid(fim + 2, 1) == "Z";
}

} // namespace

TEST_F(TecladoVirtualTest, DefaultProgramStartedFromTheProgramFolderOneAtATime) {
    EXPECT_EQ(LeInstalacao(QLatin1String(Instalacao::TECLADO_VIRTUAL)), QStringLiteral("onboard"));
    QLineEdit campo;
    EXPECT_TRUE(AbreTecladoVirtual(&campo));
    ASSERT_EQ(Lancador.Inicios.size(), 1);
    EXPECT_EQ(Lancador.Inicios[0].Programa, QStringLiteral("onboard"));
    EXPECT_TRUE(Lancador.Inicios[0].Argumentos.isEmpty());
    EXPECT_EQ(Lancador.Inicios[0].Pasta, ProgramFolder());
    EXPECT_TRUE(TecladoVirtualAberto());
    // The button again: the keyboard started before is closed first.
    EXPECT_TRUE(AbreTecladoVirtual());
    EXPECT_EQ(Lancador.Encerrados, QList<qint64>{500});
    FechaTecladoVirtual();
    FechaTecladoVirtual();
    // The second close in a row adds nothing: once the keyboard is closed its id is forgotten, so
    // 501 is asked to end only once.
    EXPECT_EQ(Lancador.Encerrados, (QList<qint64>{500, 501}));
    EXPECT_FALSE(TecladoVirtualAberto());
}

TEST_F(TecladoVirtualTest, SettingWithArgumentsEmptyOrFailing) {
    GravaInstalacao(QLatin1String(Instalacao::TECLADO_VIRTUAL),
                    QStringLiteral("\"/opt/teclado virtual/tecladovirtual\" --layout Compact"));
    // The quotes keep a path with a space in one piece and are dropped from the result; the first
    // item is the program and the rest are its arguments.
    EXPECT_EQ(ComandoTecladoVirtual(), (QStringList{QStringLiteral("/opt/teclado virtual/tecladovirtual"),
                                                    QStringLiteral("--layout"), QStringLiteral("Compact")}));
    EXPECT_TRUE(AbreTecladoVirtual());
    EXPECT_EQ(Lancador.Inicios.last().Argumentos,
              (QStringList{QStringLiteral("--layout"), QStringLiteral("Compact")}));
    FechaTecladoVirtual();

    Lancador.Falha = true;
    EXPECT_FALSE(AbreTecladoVirtual());
    EXPECT_FALSE(TecladoVirtualAberto());

    GravaInstalacao(QLatin1String(Instalacao::TECLADO_VIRTUAL), QStringLiteral("  "));
    // Falha is still set here, so a false result alone would prove little; the unchanged count
    // shows that a blank setting never gets as far as the launcher.
    const auto inicios = Lancador.Inicios.size();
    EXPECT_FALSE(AbreTecladoVirtual());
    EXPECT_EQ(Lancador.Inicios.size(), inicios);
}

TEST_F(TecladoVirtualTest, RealProcessStartedAndClosed) {
    SetLancadorTeclado(nullptr);
    GravaInstalacao(QLatin1String(Instalacao::TECLADO_VIRTUAL), QStringLiteral("sleep 60"));
    ASSERT_TRUE(AbreTecladoVirtual());
    ASSERT_TRUE(TecladoVirtualAberto());
    const qint64 pid = PidTecladoVirtual();
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(Encerrado(pid));
    // Closed once it runs the keyboard program (only that program is ever asked to end).
    QElapsedTimer inicio;
    inicio.start();
    QByteArray linha;
    // The arguments in cmdline are separated by zero bytes, so the first piece is the program,
    // with or without its folder. Just after the start the process may not have switched to that
    // program yet, hence the polling, for ten seconds at most.
    while (!linha.split('\0').value(0).endsWith("sleep") && inicio.elapsed() < 10000) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly)) linha = cmdline.readAll();
        QThread::msleep(10);
    }
    ASSERT_TRUE(linha.split('\0').value(0).endsWith("sleep")) << linha.toStdString();
    FechaTecladoVirtual();
    EXPECT_FALSE(TecladoVirtualAberto());
    QElapsedTimer relogio;
    relogio.start();
    // Closing only asks the process to end, so its disappearance is waited for rather than
    // expected at once.
    while (!Encerrado(pid) && relogio.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(Encerrado(pid));
    SetLancadorTeclado(&Lancador);
}
