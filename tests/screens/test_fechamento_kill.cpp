// The booking of a sale is one till transaction: a process killed (SIGKILL) at any point of the booking
// leaves the sale wholly booked (confirmation, stock, receivables, cash movement) or not booked at all.
// The booking runs in a child process (this test program, running the disabled child case on a copy of the
// prepared database); the parent kills it at spread points and reads the database back.
#include "test_emizelimo.h"

#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <csignal>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <sys/types.h>

namespace {

const char *const cBancoFilho = "ZELIMO_TESTE_BANCO_BAIXA";
constexpr int cItens = 10;

// What a database holds of the sale, after the child ended or was killed.
struct TEstadoBaixa {
    QString Confirmada;
    int Movimentos = 0, Contas = 0, MovimentosEstoque = 0;
    double EstoqueBaixado = 0;
};

TEstadoBaixa LeEstado(const QString &banco) {
    TSQLConnection c;
    c.DriverName = QStringLiteral("Firebird");
    c.Database = banco;
    c.User_Name = QStringLiteral("SYSDBA");
    c.Open();
    const auto escalar = [&c](const char *sql) {
        TSQLQuery q;
        q.SQLConnection = &c;
        q.SetParamCheck(false);
        q.SQL().Add(QString::fromLatin1(sql));
        q.Open();
        return q.Fields(0)->Value();
    };
    TEstadoBaixa e;
    e.Confirmada = escalar("select max(confirmada) from zelimo").toString();
    e.Movimentos = escalar("select count(*) from caixa_mov where idzelimo > 0").toInt();
    e.Contas = escalar("select count(*) from contas").toInt();
    e.MovimentosEstoque = escalar("select count(*) from movimento_est").toInt();
    e.EstoqueBaixado = escalar("select sum(100 - quantidade) from estoque").toDouble();
    c.Close();
    return e;
}

} // namespace

class FechamentoKillTest : public EmiZelimoTest {
protected:
    // The zelimo of ten products, one each, in a database ready to book it.
    void Prepara() {
        Exec(U("update zelimo_classificacao set baixar_estoque = 'S' where id = 1"));
        Exec(U("update or insert into forma_pagto (id, descricao, tipo_pagto, tipo_documento, gerar_conta, "
               "movimeno_caixa, "
               "ativo, forma_pagto, quant_pagtos) values (1, 'A PRAZO', 0, 0, 'S', 'S', 'T', 'A PRAZO', 3)"));
        Exec(QStringLiteral(
                 "insert into caixa (id, data_abertura, hora_abertura, valor_abertura, idfunc, fechado, "
                 "idempresa, caixa, idoperador) values (7, '%1', '%1 08:00:00', 0, 1, 'N', 1, '001', 1)")
                 .arg(FormatDateTime(U("yyyy-mm-dd"), DataAtual())));
        for (int p = 11; p < 11 + cItens; ++p) {
            Produto({p, "", 1.0, "N", "N"});
            Exec(QStringLiteral("update produtos set ean13 = '%1', controlar_estoque = 'S' where id = %2")
                     .arg(QStringLiteral("%1").arg(p, 13, 10, QLatin1Char('0')))
                     .arg(p));
            Exec(QStringLiteral(
                     "insert into estoque (id, idempresa, idproduto, quantidade) values (%1, 1, %1, 100)")
                     .arg(p));
            Digita(QStringLiteral("%1").arg(p, 13, 10, QLatin1Char('0')));
            Tela->TimerItensTimer();
        }
        ASSERT_EQ(ItensGravados().size(), cItens);
    }
    // Closes everything the case holds on the database, so that another process may open it.
    void Solta() {
        Tela.reset();
        DmVarnel = nullptr;
        Dm.reset();
        gConexaoPrincipal = nullptr;
        Conexao.Close();
    }
    // Starts the child on the file; answers once it is about to book.
    bool IniciaFilho(QProcess &filho, const QString &banco) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(cBancoFilho), banco);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        filho.setProcessEnvironment(env);
        filho.setProcessChannelMode(QProcess::SeparateChannels);
        filho.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=FechamentoKillTest.DISABLED_FilhoBaixa")});
        if (!filho.waitForStarted(10000)) return false;
        QByteArray saida;
        QElapsedTimer t;
        t.start();
        while (!saida.contains("PRONTO") && t.elapsed() < 60000) {
            if (!filho.waitForReadyRead(1000) && filho.state() != QProcess::Running) return false;
            saida += filho.readAllStandardOutput();
        }
        return saida.contains("PRONTO");
    }
};

TEST_F(FechamentoKillTest, AKilledBookingLeavesTheSaleWholeOrAbsent) {
    Prepara();
    const QString modelo = TillDatabasePath();
    Solta();
    QTemporaryDir pasta;

    // One booking to its end: how long it takes, and what a whole booking leaves.
    const QString inteiro = pasta.filePath(QStringLiteral("inteiro.fdb"));
    ASSERT_TRUE(QFile::copy(modelo, inteiro));
    QProcess filho;
    ASSERT_TRUE(IniciaFilho(filho, inteiro));
    QElapsedTimer duracao;
    duracao.start();
    ASSERT_TRUE(filho.waitForFinished(60000));
    const qint64 tempo = std::max<qint64>(duracao.elapsed(), 20);
    ASSERT_EQ(filho.exitCode(), 0) << filho.readAllStandardError().toStdString();
    const TEstadoBaixa completo = LeEstado(inteiro);
    ASSERT_EQ(completo.Confirmada, U("S"));
    ASSERT_EQ(completo.Movimentos, 1);
    ASSERT_EQ(completo.Contas, 3);
    ASSERT_EQ(completo.MovimentosEstoque, cItens);
    ASSERT_EQ(completo.EstoqueBaixado, double(cItens));

    // Kills spread over the booking's time; each leaves all of it or none of it.
    int inteiros = 0, ausentes = 0;
    constexpr int cMortes = 16;
    for (int k = 0; k < cMortes; ++k) {
        SCOPED_TRACE(k);
        const QString banco = pasta.filePath(QStringLiteral("morte%1.fdb").arg(k));
        ASSERT_TRUE(QFile::copy(modelo, banco));
        QProcess morto;
        ASSERT_TRUE(IniciaFilho(morto, banco));
        const qint64 espera =
            tempo * k / cMortes + QRandomGenerator::global()->bounded(qint64(tempo / cMortes + 1));
        QThread::msleep(static_cast<unsigned long>(espera));
        ::kill(static_cast<pid_t>(morto.processId()), SIGKILL);
        morto.waitForFinished(10000);
        const TEstadoBaixa e = LeEstado(banco);
        if (e.Confirmada == U("S")) {
            ++inteiros;
            EXPECT_EQ(e.Movimentos, completo.Movimentos);
            EXPECT_EQ(e.Contas, completo.Contas);
            EXPECT_EQ(e.MovimentosEstoque, completo.MovimentosEstoque);
            EXPECT_EQ(e.EstoqueBaixado, completo.EstoqueBaixado);
        } else {
            ++ausentes;
            EXPECT_EQ(e.Confirmada, U("N"));
            EXPECT_EQ(e.Movimentos, 0);
            EXPECT_EQ(e.Contas, 0);
            EXPECT_EQ(e.MovimentosEstoque, 0);
            EXPECT_EQ(e.EstoqueBaixado, 0.0);
        }
        QFile::remove(banco);
    }
    // The early kills caught the booking before its commit.
    EXPECT_GT(ausentes, 0);
    RecordProperty("inteiros", inteiros);
    RecordProperty("ausentes", ausentes);
}

// The child of the case above: books the sale of the database it is given, and says when it starts.
TEST_F(FechamentoKillTest, DISABLED_FilhoBaixa) {
    const QString banco = qEnvironmentVariable(cBancoFilho);
    ASSERT_FALSE(banco.isEmpty());
    Solta();
    Conexao.Database = banco;
    ASSERT_NO_THROW(Conexao.Open());
    gConexaoPrincipal = &Conexao;
    Dm = std::make_unique<TDmVarnel>();
    DmVarnel = Dm.get();
    Dm->PAFECF->gCaixa = U("001");
    Dm->PAFECF->gDecimais = 2;
    const int id = Scalar(U("select max(id) from zelimo")).toInt();
    ASSERT_TRUE(Dm->Dados_Zelimo(id, 0));
    fputs("PRONTO\n", stdout);
    fflush(stdout);
    TFrmEmiZelimo::BaixaVenda(*Dm);
    fputs("FEITO\n", stdout);
    fflush(stdout);
}
