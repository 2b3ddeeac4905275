// The engine's failures to read or write a database file told in the operator's words: its texts as the
// connection receives them, and a real till database that grows past the process's file-size limit.
#include "FalhaDisco.h"
#include "QtPrinters.h"
#include "SqlExpr.h"
#include "TillDatabase.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QFileInfo>
#include <sys/resource.h>

namespace {

const QString cSemEspaco = QString::fromUtf8(
    "Não há espaço em disco para o banco de dados do caixa: a gravação não foi feita. Libere espaço no disco "
    "do caixa (ou chame o suporte) e tente novamente.");
const QString cTamanhoMaximo = QString::fromUtf8(
    "O arquivo do banco de dados do caixa chegou ao maior tamanho que o sistema permite: a gravação não foi "
    "feita. Chame o suporte para verificar o limite de tamanho de arquivo do sistema.");
const QString cSemPermissao = QString::fromUtf8(
    "O arquivo do banco de dados do caixa não pode ser gravado (sem permissão de gravação ou disco somente "
    "para leitura): a gravação não foi feita. Chame o suporte para verificar o arquivo e a pasta do banco de "
    "dados.");
const QString cNaoEncontrado = QString::fromUtf8(
    "O arquivo do banco de dados do caixa não foi encontrado: a gravação não foi feita. Chame o suporte para "
    "verificar o arquivo e o caminho do banco de dados.");
const QString cFalhaDisco =
    QString::fromUtf8("Falha do disco ao ler ou gravar o banco de dados do caixa: a gravação não foi feita. "
                      "Chame o suporte para verificar o disco do caixa.");

TEST(FalhaDiscoTest, TheEnginesTextsAreToldInTheOperatorsWords) {
    const QString escrita = QStringLiteral(
        "I/O error during \"write\" operation for file \"/caixa/Dados/DADOS.FDB\" - Error while "
        "trying to write to file - ");
    const struct {
        QString Texto;
        QString Mensagem; // empty: the text is no failure of the file's disk and passes as it is
    } casos[] = {
        {escrita + QStringLiteral("No space left on device"), cSemEspaco},
        {escrita + QStringLiteral("Disk quota exceeded"), cSemEspaco},
        {escrita + QStringLiteral("File too large"), cTamanhoMaximo},
        {escrita + QStringLiteral("Permission denied"), cSemPermissao},
        {escrita + QStringLiteral("Read-only file system"), cSemPermissao},
        {escrita + QStringLiteral("Stale file handle"), cNaoEncontrado},
        {escrita + QStringLiteral("Input/output error"), cFalhaDisco},
        // As the Qt driver joins the engine's lines.
        {QStringLiteral(
             "I/O error during \"write\" operation for file \"/caixa/Dados/DADOS.FDB\" Error while "
             "trying to write to file No space left on device Unable to commit transaction"),
         cSemEspaco},
        {QStringLiteral(
             "I/O error during \"read\" operation for file \"/caixa/Dados/DADOS.FDB\" - Error while "
             "trying to read from file - No such file or directory"),
         cNaoEncontrado},
        {QStringLiteral("attempted update on read-only database"), cSemPermissao},
        // The file's opening at connect is told by the start with its path.
        {QStringLiteral(
             "I/O error during \"open\" operation for file \"/caixa/Dados/DADOS.FDB\" - Error while "
             "trying to open file - No such file or directory"),
         {}},
        {QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"PK_ZELIMO\" on table \"ZELIMO\""),
         {}},
        {QStringLiteral("lock time-out on wait transaction - deadlock"), {}},
        {QStringLiteral("No space left on device"), {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Texto.toStdString());
        EXPECT_EQ(TraduzFalhaDisco(c.Texto), c.Mensagem.isEmpty() ? c.Texto : c.Mensagem);
    }
    EXPECT_EQ(MensagemFalhaDisco(0), cFalhaDisco);
}

// A till database whose file may not grow (the process's file-size limit at its size, SIGXFSZ ignored so a
// write past it fails): once its free pages are taken, a write fails with EFalhaDisco in our words and
// nothing of it stays; reads go on, and with the limit lifted so do the writes.
class FalhaDiscoBancoTest : public TillDatabaseTest {
protected:
    void SetUp() override {
        TillDatabaseTest::SetUp();
        Exec(QStringLiteral("create table enche (id integer, texto varchar(3000))"));
    }
    void TearDown() override {
        Solta();
        TillDatabaseTest::TearDown();
    }
    void Limita() {
        FSinal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FAntes);
        rlimit r = FAntes;
        r.rlim_cur = rlim_t(QFileInfo(TillConnection.Database).size());
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
        FLimitado = true;
    }
    void Solta() {
        if (!FLimitado) return;
        setrlimit(RLIMIT_FSIZE, &FAntes);
        std::signal(SIGXFSZ, FSinal);
        FLimitado = false;
    }
    // A row of text the engine cannot pack, through the connection's direct road or a prepared statement.
    void Insere(int id, bool preparado) {
        const QString texto =
            QStringLiteral("(select list(u, '') from (select uuid_to_char(gen_uuid()) u from "
                           "rdb$types rows 80))");
        if (!preparado) {
            TillConnection.ExecuteDirect(
                QStringLiteral("insert into enche values (%1, %2)").arg(id).arg(texto));
            return;
        }
        TSQLQuery q;
        q.SQLConnection = &TillConnection;
        q.SQL().Add(QStringLiteral("insert into enche values (:id, %1)").arg(texto));
        q.ParamByName(QStringLiteral("id"))->SetAsInteger(id);
        q.ExecSQL();
    }

    bool FLimitado = false;
    rlimit FAntes{};
    void (*FSinal)(int) = SIG_DFL;
};

TEST_F(FalhaDiscoBancoTest, AWriteTheFileCannotTakeFailsInOurWordsOnEachRoadAndTheDatabaseGoesOn) {
    Limita();
    int gravadas = 0;
    for (const bool preparado : {false, true}) {
        SCOPED_TRACE(preparado ? "prepared" : "direct");
        bool falhou = false;
        for (int i = 0; i < 5000 && !falhou; ++i) {
            try {
                Insere(gravadas + 1, preparado);
                ++gravadas;
            } catch (const EFalhaDisco &e) {
                EXPECT_EQ(e.Message(), cTamanhoMaximo);
                falhou = true;
            }
        }
        EXPECT_TRUE(falhou);
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from enche")).toInt(), gravadas);
    Solta();
    Insere(gravadas + 1, true);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from enche")).toInt(), gravadas + 1);
}

} // namespace
