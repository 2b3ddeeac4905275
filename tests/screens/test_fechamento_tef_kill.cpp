// The closing confirms (CNF) its card transactions only once the sale's booking committed. A process killed
// (SIGKILL) anywhere in the booking and the confirmation leaves, after the recovery at the next start, the
// sale booked with its card confirmed, or the sale not booked with its card undone and gone from its
// payments (the next closing charges it anew): never a charged card on a zelimo that was not booked, nor an
// undone card on a booked one. With both kinds of manager, against the manager's stand-in.
#include "test_kill_fixture.h"

#include "Dialogs.h"
#include "Paths.h"
#include "TefStandin.h"
#include "TillDatabase.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QDir>
#include <QFile>

namespace {

const char *const cHomePai = "ZELIMO_TESTE_HOME_PAI";
const char *const cRaizPai = "ZELIMO_TESTE_RAIZ_PAI";
const char *const cTipoTef = "ZELIMO_TESTE_TIPOTEF";
const QString cNSU = QStringLiteral("424242");

// The manager's settings of the till: the dial manager's folders under the program folder, the copies of
// approved replies beside the program.
void ConfiguraTEF(TFuncoesPAF &paf, int tipoTef) {
    gPausaTEF = 0;
    paf.gCartoes = 1;
    paf.sTipoTef = tipoTef;
    paf.gPathTEFDial = U("C:\\Tef_Dial\\");
    paf.gPathTECBAN = U("C:\\Tef_Disk\\");
    paf.ArqTemp = ProgramFolder() + U("INTPOS.001");
    paf.gBandeira = 0;
    paf.CarregarDadosPathTEF();
}

// Every box answered as the operator's Enter would, its text kept.
class TDialogosAnotados : public TDialogProvider {
public:
    TDialogosAnotados() : FAnterior(SetDialogProvider(this)) {}
    ~TDialogosAnotados() override { SetDialogProvider(FAnterior); }
    TDialogosAnotados(const TDialogosAnotados &) = delete;
    TDialogosAnotados &operator=(const TDialogosAnotados &) = delete;
    int Show(TDialogRequest &r) override {
        Textos << r.Text;
        if (r.Kind != TDialogKind::Message) return mrCancel;
        return r.DefaultButton != mrNone ? r.DefaultButton : r.Buttons.value(0, int(mrOk));
    }
    QStringList Textos;

private:
    TDialogProvider *FAnterior;
};

// What a database holds of the sale and its card after the recovery.
struct TEstadoCartao {
    QString Confirmada;
    int Cartoes = 0, Movimentos = 0;
};

} // namespace

class FechamentoTEFKillTest : public KillTest {
protected:
    QString CasoFilho() const override {
        return QStringLiteral("FechamentoTEFKillTest.DISABLED_FilhoBaixaConfirma");
    }

    // A zelimo of 20,00 paid by one linked card the manager approved: its payment row as the card loop
    // leaves it, and the saved copy of the approved reply naming the zelimo.
    void Prepara() {
        FormaAVista();
        SessaoAberta();
        ASSERT_NO_FATAL_FAILURE(Zelimo(4));
        FZelimo = IDZelimo();
        Exec(QStringLiteral(
                 "insert into zelimo_formapag (id, idzelimo, valor, troco, desconto, tipo_documento, "
                 "descricao, confirmado, vincular, tipo_tef, nome_rede, nsu_doc) values (1, %1, 20, "
                 "0, 0, 2, 'CARTAO', 'S', 'S', 'CREDITO', 'REDECARD', '%2')")
                 .arg(FZelimo)
                 .arg(cNSU));
        Base = TefStandin::PastaDial();
    }

    // The copy of the approved reply, as the card conversation left it, and a manager that answers.
    void Aprovada() {
        Standin.reset();
        for (const QString &pasta : {Base + U("Req/"), Base + U("Resp/")})
            for (const QString &f : QDir(pasta).entryList(QDir::Files))
                QFile::remove(pasta + f);
        QFile copia(ProgramFolder() + U("INTPOS1.001"));
        ASSERT_TRUE(copia.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copia.write(QStringLiteral("000-000 = CRT\r\n001-000 = 1\r\n002-000 = 000000\r\n003-000 = 2000\r\n"
                                   "009-000 = 0\r\n010-000 = REDECARD\r\n012-000 = %1\r\n027-000 = FIN1\r\n"
                                   "028-000 = 0\r\n999-999 = 0\r\n")
                        .arg(cNSU)
                        .toLatin1());
        copia.close();
        QFile lado(ProgramFolder() + U("INTPOS1.zel"));
        ASSERT_TRUE(lado.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lado.write(QByteArray::number(FZelimo));
        lado.close();
        Standin = std::make_unique<TefStandin>(Base, QByteArray());
    }

    // The card requests of the transaction taken by the manager, by kind.
    int Pedidos(const QString &tipo) const {
        int n = 0;
        for (const QStringList &p : Standin->Pedidos())
            if (!p.isEmpty() && p.first() == U("000-000 = ") + tipo && p.contains(U("012-000 = ") + cNSU))
                ++n;
        return n;
    }

    // The start-up recovery of pending transactions on the database, then what it holds.
    TEstadoCartao Recupera(const QString &banco, int tipoTef, QStringList &mensagens) {
        TSQLConnection c;
        AbreBancoCaixa(c, banco);
        gConexaoPrincipal = &c;
        {
            TDialogosAnotados dialogos;
            Clock.SetRealPauses(true);
            TDmVarnel dm;
            DmVarnel = &dm;
            dm.PAFECF->gCaixa = U("001");
            ConfiguraTEF(*dm.PAFECF, tipoTef);
            dm.PAFECF->VerificaResolvePendenciaTEF();
            DmVarnel = nullptr;
            mensagens = dialogos.Textos;
        }
        const auto escalar = [&c](const QString &sql) { return Escalar(c, sql); };
        TEstadoCartao e;
        e.Confirmada =
            escalar(QStringLiteral("select confirmada from zelimo where id = %1").arg(FZelimo)).toString();
        e.Cartoes =
            escalar(QStringLiteral("select count(*) from zelimo_formapag where tipo_documento = 2 and "
                                   "nsu_doc = '%1'")
                        .arg(cNSU))
                .toInt();
        e.Movimentos = escalar(U("select count(*) from caixa_mov where idzelimo > 0")).toInt();
        gConexaoPrincipal = nullptr;
        c.Close();
        return e;
    }

    // No copy of the transaction left beside the program.
    bool SemCopias() const {
        return QDir(ProgramFolder()).entryList({U("INTPOS*.001"), U("INTPOS*.zel")}, QDir::Files).isEmpty();
    }

    void TearDown() override {
        Standin.reset();
        gPausaTEF = 0;
        KillTest::TearDown();
    }

    int FZelimo = 0;
    QString Base;
    std::unique_ptr<TefStandin> Standin;
};

TEST_F(FechamentoTEFKillTest, AKillBetweenApprovalAndConfirmationNeverLeavesACardChargedOnAnUnbookedSale) {
    ASSERT_NO_FATAL_FAILURE(Prepara());
    qputenv(cHomePai, ProgramFolder().toUtf8());
    qputenv(cRaizPai, qgetenv("ZELIMO_ROOT"));
    int inteiros = 0, ausentes = 0;
    for (const int tipoTef : {1, 0}) {
        SCOPED_TRACE(tipoTef);
        qputenv(cTipoTef, QByteArray::number(tipoTef));

        // One run to its end (timed once, for both kinds): the sale booked, its card confirmed once, the
        // copy gone.
        if (tipoTef == 1) {
            ASSERT_NO_FATAL_FAILURE(Aprovada());
            ASSERT_NO_FATAL_FAILURE(CorreInteiro(60000));
            QStringList mensagens;
            const TEstadoCartao e = Recupera(Inteiro, tipoTef, mensagens);
            EXPECT_EQ(e.Confirmada, U("S"));
            EXPECT_EQ(e.Cartoes, 1);
            EXPECT_EQ(e.Movimentos, 1);
            EXPECT_EQ(Pedidos(U("CNF")), 1);
            EXPECT_EQ(Pedidos(U("NCN")), 0);
            EXPECT_TRUE(SemCopias());
        }

        const auto confere = [&](const QString &banco) {
            QStringList mensagens;
            const TEstadoCartao e = Recupera(banco, tipoTef, mensagens);
            EXPECT_TRUE(SemCopias());
            if (e.Confirmada == U("S")) {
                // Booked: the card is confirmed (by the closing or by the recovery), never undone.
                ++inteiros;
                EXPECT_EQ(e.Cartoes, 1);
                EXPECT_EQ(e.Movimentos, 1);
                EXPECT_GE(Pedidos(U("CNF")), 1);
                EXPECT_EQ(Pedidos(U("NCN")), 0);
            } else {
                // Not booked: the card is undone and no longer paid; nothing was confirmed.
                ++ausentes;
                EXPECT_EQ(e.Confirmada, U("N"));
                EXPECT_EQ(e.Cartoes, 0);
                EXPECT_EQ(e.Movimentos, 0);
                EXPECT_EQ(Pedidos(U("CNF")), 0);
                EXPECT_EQ(Pedidos(U("NCN")), 1);
                if (tipoTef == 1) {
                    EXPECT_TRUE(mensagens.contains(U("Transação nao efetuada. Favor reter o cupom!!!")))
                        << mensagens.join(U(" | ")).toStdString();
                }
            }
        };
        // Kills spread over the whole run (mostly in the confirmation, which waits for the manager), then
        // kills in its first tens of milliseconds, where the booking commits.
        const qint64 inteiro = Tempo;
        ASSERT_NO_FATAL_FAILURE(Mata(2, confere, [&] { Aprovada(); }));
        // A loaded machine may book sooner than the narrow spread reaches: narrower again until a kill
        // catches a sale unbooked.
        Tempo = 60;
        ASSERT_NO_FATAL_FAILURE(MataAte(
            3, confere, [&] { return ausentes > 0; }, 0.4, [&] { Aprovada(); }));
        Tempo = inteiro;
    }
    // The early kills caught the sale before its booking committed, the late ones after it.
    EXPECT_GT(ausentes, 0);
    EXPECT_GT(inteiros, 0);
    RecordProperty("inteiros", inteiros);
    RecordProperty("ausentes", ausentes);
}

// The child of the case above: books the sale of the database it is given and confirms its card, as the
// closing does once the receipt printed, with the parent's program and root folders (the copy and the
// manager's folders are there).
TEST_F(FechamentoTEFKillTest, DISABLED_FilhoBaixaConfirma) {
    qputenv("ZELIMO_HOME", qgetenv(cHomePai));
    qputenv("ZELIMO_ROOT", qgetenv(cRaizPai));
    ASSERT_NO_FATAL_FAILURE(AbreModuloDoFilho());
    ConfiguraTEF(*Dm->PAFECF, qEnvironmentVariableIntValue(cTipoTef));
    // The manager's answers take real time.
    Clock.SetRealPauses(true);
    const int id = Scalar(U("select max(id) from zelimo")).toInt();
    ASSERT_TRUE(Dm->Dados_Zelimo(id, 0));
    AvisaPronto();
    TFrmEmiZelimo::BaixaVenda(*Dm);
    TFrmEmiZelimo::ConfirmaTEF(*Dm->PAFECF, 1);
    AvisaFeito();
}
