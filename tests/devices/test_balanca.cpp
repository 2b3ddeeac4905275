// The scale driver against a pseudo-terminal that plays each model's answers.
#include "Balanca.h"
#include "uFuncoesPAFECF.h"
#include "ZelimoTest.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// One piece of an answer and the pause before it.
struct Pedaco {
    // Counted from the end of the piece before, or from the request byte for the first piece, so
    // the pauses of one answer add up.
    std::chrono::milliseconds Pausa;
    QByteArray Bytes;
};

// The scale side of a pseudo-terminal: on each request byte it plays the answer pieces.
class BalancaSimulada {
public:
    // If openpty fails, the name stays empty and the driver is handed an empty port name, so the
    // failure shows up as a refused activation.
    BalancaSimulada() {
        char nome[256];
        if (openpty(&FMestre, &FEscravo, nome, nullptr, nullptr) == 0) FNome = QString::fromLocal8Bit(nome);
        termios t{};
        tcgetattr(FEscravo, &t);
        // Raw mode lets the frames through byte for byte. In the default mode the terminal would
        // hold input until a line end, take 0x03 as the interrupt key and echo the driver's bytes
        // back.
        cfmakeraw(&t);
        tcsetattr(FEscravo, TCSANOW, &t);
    }
    // The order matters: raise the stop flag, join, then close, so the thread does not poll or
    // write on a closed descriptor. A thread asleep in a long pause finishes it first, so the 2500
    // ms case can hold the destructor for the rest of that time.
    ~BalancaSimulada() {
        FParar = true;
        if (FThread.joinable()) FThread.join();
        ::close(FEscravo);
        ::close(FMestre);
    }
    QString Porta() const { return FNome; }
    // Bytes waiting on the port before any request (a stale frame).
    void Antes(const QByteArray &bytes) { (void)::write(FMestre, bytes.constData(), size_t(bytes.size())); }
    // Call it once per object: assigning to a std::thread that is still joinable ends the program.
    // The list is moved into the thread, so the caller's copy may go away. The same answer is
    // played again for each request byte.
    void Responde(QList<Pedaco> resposta) {
        FThread = std::thread([this, resposta = std::move(resposta)] {
            while (!FParar) {
                pollfd p{FMestre, POLLIN, 0};
                // The 50 ms limit brings the loop back to the stop flag even when the driver sends
                // nothing.
                if (::poll(&p, 1, 50) <= 0) continue;
                char c = 0;
                if (::read(FMestre, &c, 1) != 1) continue;
                // Whatever byte arrives is taken as a request and kept, so the test can check
                // afterwards what the driver sent.
                FPedido = c;
                for (const Pedaco &pedaco : resposta) {
                    std::this_thread::sleep_for(pedaco.Pausa);
                    // The test may have ended during the pause, so the flag is read again before
                    // writing.
                    if (FParar) return;
                    (void)::write(FMestre, pedaco.Bytes.constData(), size_t(pedaco.Bytes.size()));
                }
            }
        });
    }
    char Pedido() const { return FPedido; }

private:
    // Keeping the slave end open here as well spares the master a hang-up while the driver has the
    // port closed.
    int FMestre = -1, FEscravo = -1;
    QString FNome;
    std::atomic<bool> FParar{false};
    std::atomic<char> FPedido{0};
    std::thread FThread;
};

// Sim is declared before Paf, so Paf is destroyed first, while its port still exists.
class ScaleTest : public ZelimoTest {
protected:
    // Fills in every serial setting before activating, so a test depends on no defaults and varies
    // just the model.
    bool Ativa(int modelo) {
        Paf.gModeloBal = modelo;
        Paf.gPortaBal = Sim.Porta();
        Paf.gBaudRate = 9600;
        Paf.gDataBits = 8;
        Paf.gParity = 0;
        Paf.gStopBits = 0;
        Paf.gHandShake = 2; // never applied
        return Paf.AtivarBalancaCaixa();
    }
    // Ends the reading while the simulated port is still open; the fixture's members are destroyed
    // later.
    void TearDown() override {
        Paf.FinalizaLeitura();
        ZelimoTest::TearDown();
    }
    BalancaSimulada Sim;
    TFuncoesPAF Paf;
};

TEST_F(ScaleTest, AnswersTable) {
    const QByteArray stx("\x02"), etx("\x03");
    const struct {
        const char *nome;
        int modelo;
        QByteArray antes;
        QList<Pedaco> resposta;
        double peso;
    } casos[] = {
        {"Filizola weight", 1, {}, {{0ms, stx + "01234" + etx}}, 1.234},
        {"split frame", 1, {}, {{0ms, stx + "01"}, {80ms, "234" + etx}}, 1.234},
        {"noise before STX", 2, {}, {{0ms, "\xFF\x15" + stx + "00500" + etx}}, 0.5},
        {"stale frame discarded", 2, stx + "09999" + etx, {{30ms, stx + "00250" + etx}}, 0.25},
        {"Toledo six digits", 2, {}, {{0ms, stx + "012345" + etx}}, 12.345},
        {"unstable", 1, {}, {{0ms, stx + "IIIII" + etx}}, TBalanca::cInstavel},
        {"negative", 1, {}, {{0ms, stx + "NNNNN" + etx}}, TBalanca::cNegativo},
        {"overload", 2, {}, {{0ms, stx + "SSSSS" + etx}}, TBalanca::cSobrecarga},
        {"Urano text frame", 3, {}, {{0ms, "PESO L:   2,345 kg\r\n"}}, 2.345},
        // A weight no item line can hold is no reading, however many digits the frame carries.
        {"Urano weight past any line", 3, {}, {{0ms, "PESO: 99999999999999999999,0\r\n"}}, 0},
        {"Urano endless digits", 3, {}, {{0ms, "PESO: " + QByteArray(400, '9') + ",0\r\n"}}, 0},
        // Below half a gram: a reading all the same; the item entry refuses it as a quantity.
        {"Urano weight that rounds to nothing", 3, {}, {{0ms, "PESO: 0,0004 kg\r\n"}}, 0.0004},
        {"answer after 2.5 s", 1, {}, {{2500ms, stx + "01234" + etx}}, 0},
        {"no answer", 1, {}, {}, 0},
    };
    // Each row gets its own pseudo-terminal, so bytes left unread by one case cannot reach the
    // next. Weights come in grams without a decimal point for models 1 and 2: 01234 is 1.234 and
    // 00500 is 0.5. Model 3 sends text with a decimal comma.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        BalancaSimulada sim;
        Paf.gModeloBal = c.modelo;
        Paf.gPortaBal = sim.Porta();
        Paf.gBaudRate = 9600;
        Paf.gDataBits = 8;
        ASSERT_TRUE(Paf.AtivarBalancaCaixa());
        if (!c.antes.isEmpty()) {
            sim.Antes(c.antes);
            // Gives the stale frame time to reach the port before the request. If the driver kept
            // it, the result would be 9.999 and not the 0.25 of the real answer.
            std::this_thread::sleep_for(50ms);
        }
        sim.Responde(c.resposta);
        // The two timing rows bound the driver's wait: a gap of 80 ms inside a frame must be
        // bridged, while an answer after 2500 ms comes too late and gives 0.
        EXPECT_DOUBLE_EQ(Paf.CapturarPesoBalanca(), c.peso);
        // 0x05 is ENQ, expected for all three models, and also where the scale stays silent.
        EXPECT_EQ(sim.Pedido(), '\x05');
        Paf.FinalizaLeitura();
    }
}

TEST_F(ScaleTest, ATimeOutAfterAWeightAnswersZero) {
    ASSERT_TRUE(Ativa(1));
    // The literal is split because a hex escape takes in every hex digit after it: \x02 followed
    // directly by 01500 would be read as one number.
    Sim.Responde({{0ms, QByteArray("\x02"
                                   "01500\x03")}});
    EXPECT_DOUBLE_EQ(Paf.CapturarPesoBalanca(), 1.5);
    Paf.FinalizaLeitura();
    // Responde is not called on this one, so no thread runs and the request stays unanswered.
    BalancaSimulada muda;
    Paf.gPortaBal = muda.Porta();
    ASSERT_TRUE(Paf.AtivarBalancaCaixa());
    EXPECT_DOUBLE_EQ(Paf.CapturarPesoBalanca(), 0); // never the previous weight
}

TEST_F(ScaleTest, BadSettingsRefuseActivation) {
    const struct {
        const char *nome;
        int modelo, stop, dados, baud;
        const char *porta;
    } casos[] = {{"no model", 0, 0, 8, 9600, nullptr},
                 {"one and a half stop bits", 1, 1, 8, 9600, nullptr},
                 {"data bits 0", 1, 0, 0, 9600, nullptr},
                 {"baud 0", 1, 0, 8, 0, nullptr},
                 {"missing port", 1, 0, 8, 9600, "/dev/nao-existe"}};
    // Each row spoils one setting and keeps the others valid, so a refusal can be put down to that
    // setting. All five fields are set again on every pass, so nothing carries over from the row
    // before. A null port means the working simulated one.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        Paf.gModeloBal = c.modelo;
        Paf.gStopBits = c.stop;
        Paf.gDataBits = c.dados;
        Paf.gBaudRate = c.baud;
        Paf.gPortaBal = c.porta ? QString::fromLatin1(c.porta) : Sim.Porta();
        EXPECT_FALSE(Paf.AtivarBalancaCaixa());
    }
    EXPECT_DOUBLE_EQ(Paf.CapturarPesoBalanca(), 0); // not active
}

} // namespace
