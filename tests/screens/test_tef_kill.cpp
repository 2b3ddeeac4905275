// A card transaction is settled once and never left hanging: the card roads (a sale by card, a linked
// cheque or PicPay payment, a prepaid top-up, the administrative function), each killed (SIGKILL) inside
// each window of its exchange with the manager's stand-in, then started again with the manager answering:
// no charged card on a zelimo that was not booked, no undone card on a booked one, each transaction
// confirmed or undone once, each top-up recorded at most once (and only when confirmed), no box shown
// twice, and nothing left pending. The kills are aimed by what the road shows of its steps (the request the
// manager took, the status and reply files, the saved copy, the booking, the confirmation written and
// taken), with both kinds of manager.
#include "test_kill_fixture.h"

#include "Dialogs.h"
#include "Paths.h"
#include "TefStandin.h"
#include "TillDatabase.h"
#include "uFrmRecargaPre.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <csignal>
#include <cstdio>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <sys/types.h>

namespace {

const char *const cHomePai = "ZELIMO_TESTE_HOME_PAI";
const char *const cRaizPai = "ZELIMO_TESTE_RAIZ_PAI";
const char *const cTipoTef = "ZELIMO_TESTE_TIPOTEF";
const char *const cEstrada = "ZELIMO_TESTE_ESTRADA";
const QString cNSU = QStringLiteral("515151");

// The card roads.
enum class TEstrada { Cartao, Vinculado, Recarga, Administrativo };

struct TDadosEstrada {
    TEstrada Estrada;
    const char *Nome;
    const char *Pedido; // the road's request to the manager
    bool Recibo;        // its approved reply carries receipt lines
    bool Baixa;         // it books something (the sale, the top-up's row)
};

const TDadosEstrada cEstradas[] = {
    {TEstrada::Cartao, "card sale", "CRT", true, true},
    {TEstrada::Vinculado, "linked cheque payment", "CHQ", true, true},
    {TEstrada::Recarga, "top-up", "CEL", false, true},
    {TEstrada::Administrativo, "administrative function", "ADM", false, false},
};

// The windows of a road, each with the manager's behaviour that holds it open long enough to be aimed at.
enum class TJanela { Pedido, Status, Resposta, Copia, Baixa, CNFEscrito, CNFTomado };

// How a window's transaction ends after the start: 'C' confirmed, 'N' undone, '?' either (the manager may
// take a confirmation left in its folder before the till takes it back).
struct TDesfecho {
    char Venda;    // a sale (the same with both kinds of manager)
    char Unica[2]; // the administrative function and a top-up, by [TEF] TIPOTEF
};

struct TDadosJanela {
    TJanela Janela;
    const char *Nome;
    const char *Pedido; // keys of the road's request section
    const char *CNF;    // keys of the [CNF] section
    TDesfecho Desfecho;
};

// Before the booking a sale's card is undone, after it confirmed. The dial manager undoes an administrative
// function or a top-up whose confirmation it does not have; the dedicated one confirms what it approved
// once the till kept its copy.
const TDadosJanela cJanelas[] = {
    {TJanela::Pedido, "request taken", "sts=1200\n", "", {'N', {'N', 'N'}}},
    {TJanela::Status, "status read", "resposta=1200\n", "", {'N', {'N', 'N'}}},
    {TJanela::Resposta, "reply read", "", "", {'N', {'N', 'N'}}},
    {TJanela::Copia, "copy saved", "", "", {'N', {'N', 'C'}}},
    {TJanela::Baixa, "booking committed", "", "", {'C', {'C', 'C'}}},
    {TJanela::CNFEscrito, "confirmation written", "", "toma=1500\n", {'C', {'?', 'C'}}},
    {TJanela::CNFTomado, "confirmation taken", "", "sts=300\n", {'C', {'C', 'C'}}},
};

const TDadosEstrada &Dados(TEstrada e) {
    for (const TDadosEstrada &d : cEstradas)
        if (d.Estrada == e) return d;
    return cEstradas[0];
}

// The manager's scenario of one run: the road's request approved (receipt lines for a sale), the
// confirmation and the undo answered.
QByteArray Cenario(const TDadosEstrada &e, const TDadosJanela &j) {
    QByteArray c = "[" + QByteArray(e.Pedido) + "]\n" + j.Pedido +
                   "> 001-000 = {id}\n> 003-000 = 2000\n> 009-000 = 0\n> 010-000 = REDECARD\n> 012-000 = " +
                   cNSU.toLatin1() + "\n";
    if (e.Recibo) c += "> 028-000 = 1\n> 029-001 = \"COMPROVANTE\"\n";
    c += "> 030-000 = APROVADA\n> 999-999 = 0\n";
    c += "[CNF]\n" + QByteArray(j.CNF);
    return c;
}

// The manager's settings of the till: the dial manager's folders under the root folder, the copies of
// approved replies beside the program; pause sets the exchange's pause between steps.
void ConfiguraTEF(TFuncoesPAF &paf, int tipoTef, int pausa) {
    gPausaTEF = pausa;
    paf.gCartoes = 1;
    paf.sTipoTef = tipoTef;
    paf.gPathTEFDial = U("C:\\Tef_Dial\\");
    paf.gPathTECBAN = U("C:\\Tef_Disk\\");
    paf.ArqTemp = ProgramFolder() + U("INTPOS.001");
    paf.gEsperaStatusTEF = 3;
    paf.gEsperaRespostaTEF = 15;
    paf.gCaixa = U("001");
    paf.gBandeira = 0;
    paf.CarregarDadosPathTEF();
}

// Every box answered as the operator's Enter would, its text kept; in the child each one also goes to the
// parent on the standard output.
class TDialogosAnotados : public TDialogProvider {
public:
    explicit TDialogosAnotados(bool conta) : FConta(conta), FAnterior(SetDialogProvider(this)) {}
    ~TDialogosAnotados() override { SetDialogProvider(FAnterior); }
    TDialogosAnotados(const TDialogosAnotados &) = delete;
    TDialogosAnotados &operator=(const TDialogosAnotados &) = delete;
    int Show(TDialogRequest &r) override {
        if (r.Kind != TDialogKind::Message) return mrCancel;
        Textos << r.Text;
        if (FConta) {
            QString texto = r.Text;
            texto.replace(QLatin1Char('\r'), QLatin1Char('|')).replace(QLatin1Char('\n'), QLatin1Char('|'));
            fprintf(stdout, "CAIXA %s\n", texto.toUtf8().constData());
            fflush(stdout);
        }
        return r.DefaultButton != mrNone ? r.DefaultButton : r.Buttons.value(0, int(mrOk));
    }
    QStringList Textos;

private:
    bool FConta;
    TDialogProvider *FAnterior;
};

// What a database holds of the road after the start.
struct TEstado {
    QString Confirmada;
    int Cartoes = 0, Recargas = 0;
};

} // namespace

class TEFKillTest : public KillTest {
protected:
    QString CasoFilho() const override { return U("TEFKillTest.DISABLED_Filho"); }

    void SetUp() override {
        KillTest::SetUp();
        if (HasFatalFailure()) return;
        Base = TefStandin::PastaDial();
    }
    void TearDown() override {
        Standin.reset();
        gPausaTEF = 0;
        KillTest::TearDown();
    }

    // A zelimo of 20,00 whose payment is the road's card, linked to the manager and not yet charged (a
    // sale), or the company a top-up reads.
    void Prepara(const TDadosEstrada &e) {
        FormaAVista();
        Exec(
            U("update or insert into empresa (id, cnpj_cpf, inscricao_rg, razao_social, crt, cod_assin, cep) "
              "values (1, '12345678000195', 'ISENTO', 'PADARIA', 1, 0, '01310100')"));
        SessaoAberta();
        ASSERT_NO_FATAL_FAILURE(Zelimo(4));
        FZelimo = IDZelimo();
        if (e.Estrada == TEstrada::Cartao || e.Estrada == TEstrada::Vinculado)
            Exec(QStringLiteral(
                     "insert into zelimo_formapag (id, idzelimo, valor, troco, desconto, "
                     "tipo_documento, descricao, confirmado, vincular) values (1, %1, 20, 0, 0, %2, "
                     "'CARTAO', 'N', 'S')")
                     .arg(FZelimo)
                     .arg(e.Estrada == TEstrada::Cartao ? 2 : 1));
    }

    // The exchange folders and the program folder as a fresh till has them.
    void Limpa() {
        for (const QString &pasta : {Base + U("Req/"), Base + U("Resp/")})
            for (const QString &f : QDir(pasta).entryList(QDir::Files))
                QFile::remove(pasta + f);
        for (const QString &f : Restos())
            QFile::remove(ProgramFolder() + f);
    }
    QStringList Restos() const { return QDir(ProgramFolder()).entryList({U("INTPOS*")}, QDir::Files); }

    static bool Contem(const QString &arquivo, const char *texto) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(texto);
    }

    // Whether the run reached the window (what the child wrote so far in saida): the point to kill it.
    bool NaJanela(TJanela j, const TDadosEstrada &e, const QByteArray &saida, bool &recibo) const {
        const QString copia = ProgramFolder() + U("INTPOS1.001");
        switch (j) {
        case TJanela::Pedido:
            return Standin->Pedidos().size() >= 2; // ATV, then the road's request
        case TJanela::Status:
            return Contem(Base + U("Resp/INTPOS.STS"), e.Pedido);
        case TJanela::Resposta:
            return QFile::exists(Base + U("Resp/INTPOS.001"));
        case TJanela::Copia:
            return QFile::exists(copia);
        case TJanela::Baixa:
            if (e.Estrada != TEstrada::Recarga) return saida.contains("BAIXADA");
            // The top-up's row is written, its note gone, its copy not yet cleaned.
            if (QFile::exists(ProgramFolder() + U("INTPOS1.rec"))) recibo = true;
            return recibo && !QFile::exists(ProgramFolder() + U("INTPOS1.rec")) && QFile::exists(copia);
        case TJanela::CNFEscrito:
            return Contem(Base + U("Req/IntPos.001"), "CNF");
        case TJanela::CNFTomado:
            return Contem(Base + U("Resp/INTPOS.STS"), "CNF");
        }
        return false;
    }

    // The start-up recovery on the database the killed child left, then what it holds.
    TEstado Recupera(const QString &banco, int tipoTef, QStringList &mensagens) {
        TSQLConnection c;
        AbreBancoCaixa(c, banco);
        gConexaoPrincipal = &c;
        {
            TDialogosAnotados dialogos(false);
            Clock.SetRealPauses(true);
            TDmVarnel dm;
            DmVarnel = &dm;
            ConfiguraTEF(*dm.PAFECF, tipoTef, 0);
            dm.PAFECF->VerificaResolvePendenciaTEF();
            DmVarnel = nullptr;
            mensagens = dialogos.Textos;
        }
        const auto escalar = [&c](const QString &sql) { return Escalar(c, sql); };
        TEstado e;
        e.Confirmada =
            escalar(QStringLiteral("select confirmada from zelimo where id = %1").arg(FZelimo)).toString();
        e.Cartoes =
            escalar(QStringLiteral("select count(*) from zelimo_formapag where nsu_doc = '%1'").arg(cNSU))
                .toInt();
        e.Recargas =
            escalar(QStringLiteral("select count(*) from recargas where nsu = '%1'").arg(cNSU)).toInt();
        gConexaoPrincipal = nullptr;
        c.Close();
        return e;
    }

    // The confirmations or undos of the road's transaction the manager took.
    int Decisoes(const char *tipo) const {
        int n = 0;
        for (const QStringList &p : Standin->Pedidos())
            if (p.value(0) == U("000-000 = ") + QLatin1String(tipo) && p.contains(U("012-000 = ") + cNSU))
                ++n;
        return n;
    }

    // One run of the road killed inside the window, then the start.
    void MataNaJanela(const TDadosEstrada &e, const TDadosJanela &j, int tipoTef) {
        // The last run's manager goes before its folders are emptied: nothing it still writes reaches this
        // run.
        Standin.reset();
        Limpa();
        Standin = std::make_unique<TefStandin>(Base, Cenario(e, j));
        const QString banco = CopiaModelo();
        QProcess filho;
        QByteArray saida;
        ASSERT_TRUE(IniciaFilho(filho, banco, &saida));
        QElapsedTimer t;
        t.start();
        bool recibo = false, alcancada = false;
        while (t.elapsed() < 30000 && filho.state() == QProcess::Running) {
            if ((alcancada = NaJanela(j.Janela, e, saida, recibo))) break;
            filho.waitForReadyRead(2);
            saida += filho.readAllStandardOutput();
        }
        if (alcancada) ::kill(static_cast<pid_t>(filho.processId()), SIGKILL);
        filho.waitForFinished(10000);
        saida += filho.readAllStandardOutput();
        ASSERT_TRUE(alcancada) << "the window was not reached; the child wrote: " << saida.toStdString()
                               << filho.readAllStandardError().toStdString();
        // The manager finishes what it was doing before the till starts again.
        QElapsedTimer resposta;
        resposta.start();
        while (j.Janela <= TJanela::Status && !QFile::exists(Base + U("Resp/INTPOS.001")) &&
               resposta.elapsed() < 5000)
            QThread::msleep(20);

        QStringList mensagens;
        const TEstado estado = Recupera(banco, tipoTef, mensagens);
        QFile::remove(banco);
        Confere(e, estado, saida, mensagens);
        const bool venda = e.Estrada == TEstrada::Cartao || e.Estrada == TEstrada::Vinculado;
        const char desfecho = venda ? j.Desfecho.Venda : j.Desfecho.Unica[tipoTef == 0 ? 0 : 1];
        if (desfecho != '?') {
            EXPECT_EQ(Decisoes(desfecho == 'C' ? "CNF" : "NCN"), 1) << "ended as " << desfecho;
        }
    }

    void Confere(const TDadosEstrada &e, const TEstado &estado, const QByteArray &saida,
                 const QStringList &mensagens) {
        const int cnf = Decisoes("CNF"), ncn = Decisoes("NCN");
        // Each transaction settled once; nothing left pending.
        EXPECT_EQ(cnf + ncn, 1) << "CNF " << cnf << ", NCN " << ncn;
        EXPECT_TRUE(Restos().isEmpty()) << Restos().join(U(" ")).toStdString();
        if (e.Estrada == TEstrada::Cartao || e.Estrada == TEstrada::Vinculado) {
            if (estado.Confirmada == U("S")) {
                EXPECT_EQ(cnf, 1) << "a booked sale's card undone";
                EXPECT_EQ(estado.Cartoes, 1);
            } else {
                EXPECT_EQ(estado.Confirmada, U("N"));
                EXPECT_EQ(cnf, 0) << "a card charged on a sale not booked";
                EXPECT_EQ(estado.Cartoes, 0);
            }
        }
        if (e.Estrada == TEstrada::Recarga) {
            EXPECT_LE(estado.Recargas, 1);
            EXPECT_EQ(estado.Recargas, cnf) << "a top-up recorded though undone, or confirmed and lost";
        }
        // No box shown twice, in the killed run and the start together.
        QStringList caixas;
        for (const QByteArray &l : saida.split('\n'))
            if (l.startsWith("CAIXA ")) caixas << QString::fromUtf8(l.mid(6)).trimmed();
        for (QString m : mensagens)
            caixas << m.replace(QLatin1Char('\r'), QLatin1Char('|'))
                          .replace(QLatin1Char('\n'), QLatin1Char('|'));
        for (const QString &c : caixas)
            EXPECT_EQ(caixas.count(c), 1) << "shown twice: " << c.toStdString();
    }

    void Matriz(TEstrada estrada, int tipoTef) {
        const TDadosEstrada &e = Dados(estrada);
        ASSERT_NO_FATAL_FAILURE(Prepara(e));
        qputenv(cHomePai, ProgramFolder().toUtf8());
        qputenv(cRaizPai, qgetenv("ZELIMO_ROOT"));
        qputenv(cTipoTef, QByteArray::number(tipoTef));
        qputenv(cEstrada, QByteArray::number(static_cast<int>(estrada)));
        UsaModelo();
        for (const TDadosJanela &j : cJanelas) {
            if (j.Janela == TJanela::Baixa && !e.Baixa) continue;
            SCOPED_TRACE(j.Nome);
            ASSERT_NO_FATAL_FAILURE(MataNaJanela(e, j, tipoTef));
        }
    }

    // In the child: the road to its end.
    void Estrada(TEstrada estrada) {
        TDmVarnel &dm = *Dm;
        TFuncoesPAF &paf = *dm.PAFECF;
        if (estrada == TEstrada::Administrativo) {
            paf.ExecutaTEFAdministrativo();
            return;
        }
        if (estrada == TEstrada::Recarga) {
            TFrmRecargaPre f;
            f.show();
            f.EdtDDD1->setText(U("11"));
            f.EdtCelular1->setText(U("987654321"));
            f.EdtDDD2->setText(U("11"));
            f.EdtCelular2->setText(U("987654321"));
            f.ActConfirmar->trigger();
            return;
        }
        // The closing's card step, its booking and the confirmation once the receipt printed.
        const int id = Scalar(U("select max(id) from zelimo")).toInt();
        ASSERT_TRUE(dm.Dados_Zelimo(id, 0));
        dm.Dados_ZelimoFP(id);
        TClientDataSet *fp = dm.CdsZelimoFP;
        ASSERT_TRUE(fp->Locate(U("ID"), 1));
        Tela = std::make_unique<TFrmEmiZelimo>();
        Tela->TimerItens->stop();
        ASSERT_TRUE(Tela->RealizaTEF(fp->FieldByName(U("TIPO_DOCUMENTO"))->AsInteger(), 1));
        fp->Locate(U("ID"), 1);
        fp->Edit();
        fp->FieldByName(U("TIPO_TEF"))->SetAsString(U("CREDITO"));
        fp->FieldByName(U("NOME_REDE"))->SetAsString(paf.gNomeRede.left(20));
        fp->FieldByName(U("NSU_DOC"))->SetAsString(paf.gNSU.left(10));
        fp->FieldByName(U("CONFIRMADO"))->SetAsString(U("S"));
        ASSERT_TRUE(GravaTransacao(fp));
        ASSERT_TRUE(TFrmEmiZelimo::BaixaVenda(dm));
        fputs("BAIXADA\n", stdout);
        fflush(stdout);
        TFrmEmiZelimo::ConfirmaTEF(paf, 1);
    }

    int FZelimo = 0;
    QString Base;
    std::unique_ptr<TefStandin> Standin;
};

TEST_F(TEFKillTest, CardSaleDedicatedManager) {
    Matriz(TEstrada::Cartao, 1);
}
TEST_F(TEFKillTest, CardSaleDialManager) {
    Matriz(TEstrada::Cartao, 0);
}
TEST_F(TEFKillTest, LinkedPaymentDedicatedManager) {
    Matriz(TEstrada::Vinculado, 1);
}
TEST_F(TEFKillTest, LinkedPaymentDialManager) {
    Matriz(TEstrada::Vinculado, 0);
}
TEST_F(TEFKillTest, TopUpDedicatedManager) {
    Matriz(TEstrada::Recarga, 1);
}
TEST_F(TEFKillTest, TopUpDialManager) {
    Matriz(TEstrada::Recarga, 0);
}
TEST_F(TEFKillTest, AdministrativeFunctionDedicatedManager) {
    Matriz(TEstrada::Administrativo, 1);
}
TEST_F(TEFKillTest, AdministrativeFunctionDialManager) {
    Matriz(TEstrada::Administrativo, 0);
}

// The child of the cases above: the road of ZELIMO_TESTE_ESTRADA on the database it is given, with the
// parent's program and root folders (the copies and the manager's folders are there).
TEST_F(TEFKillTest, DISABLED_Filho) {
    qputenv("ZELIMO_HOME", qgetenv(cHomePai));
    qputenv("ZELIMO_ROOT", qgetenv(cRaizPai));
    ASSERT_NO_FATAL_FAILURE(AbreModuloDoFilho());
    // The exchange's pause holds each step open long enough to be aimed at; the manager's answers take
    // real time.
    ConfiguraTEF(*Dm->PAFECF, qEnvironmentVariableIntValue(cTipoTef), 150);
    Clock.SetRealPauses(true);
    TDialogosAnotados dialogos(true);
    AvisaPronto();
    Estrada(static_cast<TEstrada>(qEnvironmentVariableIntValue(cEstrada)));
    AvisaFeito();
}
