// The scale on the sales screen, against a pseudo-terminal that answers as a Filizola scale: weighed
// products, the weight read by F11 for the next item, and a scale that stays silent.
#include "test_emizelimo.h"

#include "uFuncoesPAFECF.h"

#include <atomic>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <QLabel>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// The scale side of a pseudo-terminal: every request byte is answered with the frame of the weight set
// (none while the weight is empty). Counts the requests.
class BalancaPty {
public:
    BalancaPty() {
        char nome[256];
        if (openpty(&FMestre, &FEscravo, nome, nullptr, nullptr) == 0) FNome = QString::fromLocal8Bit(nome);
        termios t{};
        tcgetattr(FEscravo, &t);
        cfmakeraw(&t);
        tcsetattr(FEscravo, TCSANOW, &t);
        FThread = std::thread([this] { Atende(); });
    }
    ~BalancaPty() {
        FParar = true;
        FThread.join();
        ::close(FEscravo);
        ::close(FMestre);
    }
    QString Porta() const { return FNome; }
    // Five digits of grams, as the scale sends them ("01234" is 1,234 kg); empty: silence.
    void Peso(const char *digitos) {
        std::lock_guard<std::mutex> trava(FTrava);
        FPeso = QByteArray(digitos);
    }
    int Pedidos() const { return FPedidos; }

private:
    void Atende() {
        while (!FParar) {
            pollfd p{FMestre, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char c = 0;
            if (::read(FMestre, &c, 1) != 1 || c != '\x05') continue;
            ++FPedidos;
            QByteArray quadro;
            {
                std::lock_guard<std::mutex> trava(FTrava);
                if (!FPeso.isEmpty()) quadro = "\x02" + FPeso + "\x03";
            }
            if (!quadro.isEmpty()) (void)::write(FMestre, quadro.constData(), size_t(quadro.size()));
        }
    }

    int FMestre = -1, FEscravo = -1;
    QString FNome;
    std::mutex FTrava;
    QByteArray FPeso;
    std::atomic<bool> FParar{false};
    std::atomic<int> FPedidos{0};
    std::thread FThread;
};

class EmiZelimoBalancaTest : public EmiZelimoTest {
protected:
    void SetUp() override {
        EmiZelimoTest::SetUp();
        if (HasFatalFailure()) return;
        TFuncoesPAF *paf = Dm->PAFECF.get();
        paf->gModeloBal = 1; // Filizola
        paf->gPortaBal = Balanca.Porta();
        paf->gBaudRate = 9600;
        paf->gDataBits = 8;
        paf->gParity = 0;
        paf->gStopBits = 0;
    }
    BalancaPty Balanca;
};

} // namespace

TEST_F(EmiZelimoBalancaTest, WeighedProductsReadTheScaleOnlyWithoutATypedQuantity) {
    Balanca.Peso("01234");
    const struct {
        const char *Codigo, *Item;
        int Pedidos; // scale readings so far
    } casos[] = {
        {"66", "6:1,234", 1},     {"2x66", "6:2,000", 1},
        {"1x66", "6:1,000", 1}, // "1,000" is not the untouched "1"
        {"0,5x66", "6:0,500", 1}, {"66", "6:1,234", 2},
    };
    int linhas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Codigo);
        Digita(QString::fromLatin1(c.Codigo));
        QString mensagem;
        EXPECT_TRUE(Entrada(mensagem)) << mensagem.toStdString();
        const QStringList itens = ItensGravados();
        ASSERT_EQ(itens.size(), ++linhas);
        EXPECT_EQ(itens.last(), QString::fromLatin1(c.Item));
        EXPECT_EQ(Balanca.Pedidos(), c.Pedidos);
        EXPECT_EQ(Tela->pPesoBalanca, 0);
        EXPECT_EQ(Tela->Panels[2]->text(), QString());
    }
}

TEST_F(EmiZelimoBalancaTest, WeightReadByF11IsTheNextItemsQuantityOnce) {
    Balanca.Peso("00500");
    Tela->ActLePesoBalancaExecute();
    EXPECT_DOUBLE_EQ(Tela->pPesoBalanca, 0.5);
    EXPECT_EQ(Tela->Panels[2]->text(), U("Peso: 0,500"));
    Digita(U("77"));
    Digita(U("77"));
    Tela->TimerItensTimer();
    Tela->TimerItensTimer();
    EXPECT_EQ(ItensGravados(), (QStringList{U("2:0,500"), U("2:1,000")}));
    EXPECT_EQ(Tela->Panels[2]->text(), QString());
    EXPECT_EQ(Balanca.Pedidos(), 1);
}

// A weight above zero that rounds to 0,000 is refused as a quantity, whether read by F11 before the code or
// by the weighed product itself; no line is written and the weight is not kept for the next entry.
TEST_F(EmiZelimoBalancaTest, AWeightThatRoundsToNothingIsAnInvalidQuantity) {
    Dm->PAFECF->gModeloBal = 3; // Urano: the weight as text, with more places than a line keeps
    Balanca.Peso("PESO: 0,0004 kg");
    const QString invalida = U("Quantidade inválida. A quantidade deve ser maior que zero e até 99.999,999!");
    Tela->ActLePesoBalancaExecute();
    ASSERT_DOUBLE_EQ(Tela->pPesoBalanca, 0.0004);
    for (const char *codigo : {"77", "66", "0,0004x77"}) {
        SCOPED_TRACE(codigo);
        Digita(U(codigo));
        QString mensagem;
        EXPECT_FALSE(Entrada(mensagem));
        EXPECT_EQ(mensagem, invalida);
        EXPECT_TRUE(ItensGravados().isEmpty());
        EXPECT_EQ(Tela->pPesoBalanca, 0);
    }
}

TEST_F(EmiZelimoBalancaTest, ASilentScaleAddsNothing) {
    Dialogs.ExpectBox(U("Erro ao capturar peso da balança. Verifique!")).WithIcon(mtError);
    Digita(U("66"));
    QString mensagem;
    EXPECT_TRUE(Entrada(mensagem));
    EXPECT_EQ(mensagem, QString());
    EXPECT_TRUE(ItensGravados().isEmpty());
    EXPECT_EQ(Tela->pPesoBalanca, 0);
}

TEST_F(EmiZelimoBalancaTest, AScaleThatCannotStartEndsTheEntryWithTheGenericMessage) {
    Dm->PAFECF->gPortaBal = U("/dev/nao-existe");
    Dialogs.ExpectBox(U("Erro ao inicializar a balança. Verifique a configuração!!!")).WithIcon(mtError);
    Digita(U("66"));
    QString mensagem;
    EXPECT_FALSE(Entrada(mensagem));
    EXPECT_EQ(mensagem, U("Erro generico na inclusão do item. Entre em contato com o suporte técnico!"));
    Dm->PAFECF->gModeloBal = 0;
    Dialogs.ExpectBox(U("Não há balança configurada no sistema. Verifique1"));
    EXPECT_THROW(Tela->ActLePesoBalancaExecute(), EAbort);
}
