// A supply is booked before its slip prints: a process killed (SIGKILL) at any point of it leaves nothing,
// the movement alone (its slip to print again), or both, never a slip for cash with no movement behind it.
// The supply runs in a child process on its own copy of the database and prints on a raw queue of the
// shared scheduler, the slip naming that copy as its operator; the parent kills the children at spread
// points and matches the slips that came out with the movements each copy holds.
#include "test_kill_fixture.h"

#include "CupsServer.h"
#include "TillDatabase.h"
#include "uFrmPrincipalZelimo.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QFileInfo>
#include <QSet>

namespace {

const char *const cFila = "SuprimentoKill";

// The operator the child of a copy prints on its slip.
QString OperadorDoBanco(const QString &banco) {
    return QStringLiteral("OPERADOR-") + QFileInfo(banco).baseName().toUpper();
}

int Suprimentos(const QString &banco) {
    TSQLConnection c;
    AbreBancoCaixa(c, banco);
    TSQLQuery q;
    q.SQLConnection = &c;
    q.SetParamCheck(false);
    q.SQL().Add(QStringLiteral("select count(*) from caixa_mov where historico = 'SUPRIMENTO DE CAIXA' and "
                               "dc = 'C' and valor = 50 and id_caixa = 7"));
    q.Open();
    const int n = q.Fields(0)->AsInteger();
    q.Close();
    c.Close();
    return n;
}

} // namespace

class SuprimentoKillTest : public KillTest {
protected:
    QString CasoFilho() const override {
        return QStringLiteral("SuprimentoKillTest.DISABLED_FilhoSuprimento");
    }
};

TEST_F(SuprimentoKillTest, AKilledSupplyNeverLeavesASlipWithoutItsMovement) {
    CupsServer *cups = CupsServer::Shared();
    ASSERT_NE(cups, nullptr);
    CaptureListener *fila = cups->AddRawQueue(QString::fromLatin1(cFila));
    ASSERT_NE(fila, nullptr) << cups->Error().toStdString();
    SessaoAberta();

    // One supply to its end: its movement and its slip.
    ASSERT_NO_FATAL_FAILURE(CorreInteiro(60000));
    ASSERT_EQ(Suprimentos(Inteiro), 1);
    const QByteArray inteiro = fila->NextJob();
    ASSERT_TRUE(inteiro.contains(OperadorDoBanco(Inteiro).toLatin1())) << inteiro.toStdString();

    QSet<QString> comMovimento;
    int vazios = 0;
    // The early kills must catch the supply before its save: narrower spreads until one does.
    ASSERT_NO_FATAL_FAILURE(MataAte(
        16,
        [&](const QString &banco) {
            const int n = Suprimentos(banco);
            EXPECT_LE(n, 1);
            if (n == 1)
                comMovimento << OperadorDoBanco(banco);
            else
                ++vazios;
        },
        [&] { return vazios > 0; }, 0.4));
    // The slips the killed children got out, delivered on the scheduler's own time.
    for (QByteArray job = fila->NextJob(5000); !job.isEmpty(); job = fila->NextJob(3000)) {
        const qsizetype i = job.indexOf("OPERADOR-");
        ASSERT_GE(i, 0) << job.toStdString();
        const QString operador =
            QString::fromLatin1(job.mid(i).split('\r').first().split('\n').first()).trimmed();
        EXPECT_TRUE(comMovimento.contains(operador))
            << operador.toStdString() << " printed without its movement";
    }
    // The early kills caught the supply before its save.
    EXPECT_GT(vazios, 0);
    RecordProperty("com_movimento", int(comMovimento.size()));
    RecordProperty("vazios", vazios);
}

// The child of the case above: a supply of 50,00 on the database it is given, and says when it starts.
TEST_F(SuprimentoKillTest, DISABLED_FilhoSuprimento) {
    ASSERT_NO_FATAL_FAILURE(AbreModuloDoFilho());
    TFuncoesPAF &paf = *Dm->PAFECF;
    paf.gImpressora = QString::fromLatin1(cFila);
    paf.gOperador = OperadorDoBanco(BancoDoFilho());
    AvisaPronto();
    TFrmPrincipalZelimo::LancaSuprimentoSangria(false, 50, {}, U("ADMIN"));
    AvisaFeito();
}
