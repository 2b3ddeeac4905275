// The engine's failures to read, write or open a database file told in the operator's words: its texts as the
// connection receives them, a real till database that grows past the process's file-size limit, and real
// files that are missing, foreign or damaged.
#include "FalhaDisco.h"
#include "QtPrinters.h"
#include "SqlExpr.h"
#include "TillDatabase.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace {

// The expected texts are written out whole, so any change of wording in the translation shows up
// as a failure here. This one answers two causes, a full device and an exceeded disk quota.
const QString cSemEspaco = QString::fromUtf8(
    "Não há espaço em disco para o banco de dados do caixa: a gravação não foi feita. Libere espaço no disco "
    "do caixa (ou chame o suporte) e tente novamente.");
// Expected both for the engine's "File too large" text in the table below and from the real
// database whose file is held at its size by the process's limit.
const QString cTamanhoMaximo = QString::fromUtf8(
    "O arquivo do banco de dados do caixa chegou ao maior tamanho que o sistema permite: a gravação não foi "
    "feita. Chame o suporte para verificar o limite de tamanho de arquivo do sistema.");
// Also expected for "attempted update on read-only database", which carries no I/O error line and
// names no file: it is told as a write to the till's database.
const QString cSemPermissao = QString::fromUtf8(
    "O arquivo do banco de dados do caixa não pode ser gravado (sem permissão de gravação ou disco somente "
    "para leitura): a gravação não foi feita. Chame o suporte para verificar o arquivo e a pasta do banco de "
    "dados.");
const QString cNaoEncontrado = QString::fromUtf8(
    "O arquivo do banco de dados do caixa não foi encontrado: a gravação não foi feita. Chame o suporte para "
    "verificar o arquivo e o caminho do banco de dados.");
// The general answer for a write: expected for "Input/output error" and for the error number 0,
// which names no cause.
const QString cFalhaDisco =
    QString::fromUtf8("Falha do disco ao gravar o banco de dados do caixa: a gravação não foi feita. "
                      "Chame o suporte para verificar o disco do caixa.");
// From here three texts are the read forms of the ones above. They say the reading was not done,
// so that an operator is not led to think a sale or other record was lost by it.
const QString cFalhaDiscoLeitura =
    QString::fromUtf8("Falha do disco ao ler o banco de dados do caixa: a leitura não foi feita. "
                      "Chame o suporte para verificar o disco do caixa.");
const QString cNaoEncontradoLeitura = QString::fromUtf8(
    "O arquivo do banco de dados do caixa não foi encontrado: a leitura não foi feita. Chame o suporte para "
    "verificar o arquivo e o caminho do banco de dados.");
const QString cSemPermissaoLeitura = QString::fromUtf8(
    "O arquivo do banco de dados do caixa não pode ser lido (sem permissão de leitura): a leitura não foi "
    "feita. Chame o suporte para verificar o arquivo e a pasta do banco de dados.");
// Unlike the disk texts, this one shows the file's path, so it matches only an engine text that
// names this same file.
const QString cEmUso = QString::fromUtf8(
    "O arquivo do banco de dados do caixa (/caixa/Dados/DADOS.FDB) está em uso por outro programa e não pode "
    "ser aberto. Feche o programa que o está usando, ou reinicie o computador, e abra o sistema novamente; "
    "se "
    "continuar, chame o suporte.");
// Shows no path, so the same text serves engine messages that name no file, such as a checksum
// error, and the real damaged database further down, whose path is not this one.
const QString cDanificado = QString::fromUtf8(
    "O arquivo do banco de dados do caixa está danificado: o sistema não consegue ler parte dele, e nada foi "
    "gravado. Restaure a última cópia de segurança do banco de dados e chame o suporte.");
// The tables database's file, named so by whoever opens it.
const QString cMesas = QStringLiteral("/retaguarda/Dados/MESAS.FDB");
// The tables database has both its name and its disk's name replaced in the text; the two come
// from the second and third arguments given in NomeiaMesas.
const QString cSemEspacoMesas =
    QString::fromUtf8("Não há espaço em disco para o banco de dados das mesas: a gravação não foi feita. "
                      "Libere espaço no disco "
                      "do banco de dados das mesas (ou chame o suporte) e tente novamente.");
const QString cFalhaDiscoLeituraMesas =
    QString::fromUtf8("Falha do disco ao ler o banco de dados das mesas: a leitura não foi feita. "
                      "Chame o suporte para verificar o disco do banco de dados das mesas.");
const QString cDanificadoMesas =
    QString::fromUtf8("O arquivo do banco de dados das mesas está danificado: o sistema não consegue ler "
                      "parte dele, e nada foi "
                      "gravado. Restaure a última cópia de segurança do banco de dados e chame o suporte.");

// The names stay registered in the process, since the translation is later given only the engine's
// text. Each test that needs them calls this itself, so it also passes when run alone or in
// another order.
void NomeiaMesas() {
    // Registered under the connection's path, host and port included, while the engine's texts
    // name only the file on the server. The tests below thus require
    // "servidor/3050:/retaguarda/Dados/MESAS.FDB" to be recognised in a text that says
    // "/retaguarda/Dados/MESAS.FDB".
    NomeiaBancoDados(QStringLiteral("servidor/3050:") + cMesas, QStringLiteral("banco de dados das mesas"),
                     QStringLiteral("disco do banco de dados das mesas"));
}

TEST(FalhaDiscoTest, TheEnginesTextsAreToldInTheOperatorsWords) {
    NomeiaMesas();
    // Ends in " - " so that each case only adds the system's reason: with "No space left on
    // device" after it, the expected answer is cSemEspaco, and with "File too large" it is
    // cTamanhoMaximo.
    const QString escrita = QStringLiteral(
        "I/O error during \"write\" operation for file \"/caixa/Dados/DADOS.FDB\" - Error while "
        "trying to write to file - ");
    const QString leitura = QStringLiteral(
        "I/O error during \"read\" operation for file \"/caixa/Dados/DADOS.FDB\" - Error while "
        "trying to read from file - ");
    // Differs from the till's text in the file's path alone, so a case that expects the tables
    // database's wording proves that the path chose the name.
    const QString escritaMesas =
        QStringLiteral("I/O error during \"write\" operation for file \"%1\" - Error while trying to write "
                       "to file - ")
            .arg(cMesas);
    const QString leituraMesas =
        QStringLiteral("I/O error during \"read\" operation for file \"%1\" - Error while trying to read "
                       "from file - ")
            .arg(cMesas);
    // Each case pairs an engine text with its answer. The operation, the file and the reason each
    // change the answer: "Input/output error" gives one text for a write, another for a read, and
    // another again for a read of the tables database.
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
        // A read says so, and names no write that was not made.
        {leitura + QStringLiteral("No such file or directory"), cNaoEncontradoLeitura},
        {leitura + QStringLiteral("Input/output error"), cFalhaDiscoLeitura},
        {leitura + QStringLiteral("Permission denied"), cSemPermissaoLeitura},
        {QStringLiteral("I/O error during \"lseek\" operation for file \"/caixa/Dados/DADOS.FDB\" - "
                        "Error while trying to read from file - Input/output error"),
         cFalhaDiscoLeitura},
        // The tables database's file is told by its own name, a read or a write.
        {escritaMesas + QStringLiteral("No space left on device"), cSemEspacoMesas},
        {leituraMesas + QStringLiteral("Input/output error"), cFalhaDiscoLeituraMesas},
        // A damaged file, whatever the engine's words for it.
        {QStringLiteral("database file appears corrupt (/caixa/Dados/DADOS.FDB) - wrong page type - page "
                        "620 is of wrong type (expected 5, found 0)"),
         cDanificado},
        {QStringLiteral("page 620 is of wrong type (expected 5, found 0)"), cDanificado},
        {QStringLiteral("checksum error on database page 77"), cDanificado},
        {QStringLiteral("internal Firebird consistency check (decompression overran buffer (179), file: "
                        "sqz.cpp line: 282)"),
         cDanificado},
        {QStringLiteral("database file appears corrupt (%1) - wrong page type").arg(cMesas),
         cDanificadoMesas},
        // A page of random bytes, and a file cut short: damaged, not a failing disk.
        {QStringLiteral("Missing crypt plugin, but page appears encrypted"), cDanificado},
        {leitura + QStringLiteral("File size is less than expected"), cDanificado},
        // The file another program holds open: in use, not a failing disk.
        {QStringLiteral("I/O error during \"lock\" operation for file \"/caixa/Dados/DADOS.FDB\" - Database "
                        "already opened with engine instance, incompatible with current"),
         cEmUso},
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
        // An empty Mensagem is turned into the text itself, because the translation hands back
        // what it does not recognise rather than nothing. So "No space left on device" alone,
        // without the engine's I/O error line, must come out unchanged.
        EXPECT_EQ(TraduzFalhaDisco(c.Texto), c.Mensagem.isEmpty() ? c.Texto : c.Mensagem);
    }
    // With no engine text given, the answer falls back to a write on the till's database.
    EXPECT_EQ(MensagemFalhaDisco(0), cFalhaDisco);
    // With the engine's text given, the operation and the file are taken from it: the same kind of
    // disk failure is now told as a read of the tables database.
    EXPECT_EQ(MensagemFalhaDisco(EIO, leituraMesas), cFalhaDiscoLeituraMesas);
    EXPECT_TRUE(BancoDanificado(QStringLiteral("wrong page type")));
    // "is of wrong type" is also how the engine speaks of a column in a bad statement, so those
    // words alone must not count as damage; "page 620 is of wrong type" in the table above must.
    EXPECT_FALSE(BancoDanificado(QStringLiteral("Dynamic SQL Error - column X is of wrong type")));
}

// The engine's failures to open a database file, told with its name and path; any other failure is left to
// whoever tells it.
TEST(FalhaDiscoTest, TheEnginesFailuresToOpenAFileAreToldWithItsPath) {
    NomeiaMesas();
    const QString caixa = QStringLiteral("/caixa/Dados/DADOS.FDB");
    // What the connection was given, while the engine's texts in the cases carry cMesas alone. The
    // expected messages show this longer form, so the path told is the caller's and not the one
    // inside the engine's text.
    const QString mesas = QStringLiteral("servidor/3050:") + cMesas;
    // Some reasons are told differently here than during a statement: "Permission denied" speaks
    // of opening for reading and writing, and a read that fails with "Is a directory" is told as a
    // file that is not a database, not as a failing disk.
    const struct {
        QString Caminho, Texto, Mensagem; // Mensagem empty: not told here
    } casos[] = {
        {caixa,
         QStringLiteral("I/O error during \"open\" operation for file \"%1\" - Error while trying to open "
                        "file - No such file or directory")
             .arg(caixa),
         QString::fromUtf8(
             "O arquivo do banco de dados do caixa (/caixa/Dados/DADOS.FDB) não foi encontrado. "
             "Verifique o caminho do banco de dados na configuração da conexão ou chame o "
             "suporte.")},
        {mesas,
         QStringLiteral("I/O error during \"open\" operation for file \"%1\" - Error while trying to open "
                        "file - No such file or directory")
             .arg(cMesas),
         QString::fromUtf8(
             "O arquivo do banco de dados das mesas (servidor/3050:/retaguarda/Dados/MESAS.FDB) "
             "não foi encontrado. Verifique o caminho do banco de dados na configuração da "
             "conexão ou chame o suporte.")},
        {mesas, QStringLiteral("file %1 is not a valid database").arg(cMesas),
         QString::fromUtf8("O arquivo servidor/3050:/retaguarda/Dados/MESAS.FDB não é um banco de dados do "
                           "sistema, ou está danificado: o banco de dados das mesas não pode ser aberto. "
                           "Verifique o caminho do banco de dados na configuração da conexão; se ele está "
                           "certo, restaure a última cópia de segurança do banco de dados e chame o "
                           "suporte.")},
        {mesas, QStringLiteral("no permission for read-write access to database %1").arg(cMesas),
         QString::fromUtf8(
             "O arquivo do banco de dados das mesas (servidor/3050:/retaguarda/Dados/MESAS.FDB) "
             "não pode ser aberto para leitura e gravação (sem permissão ou disco somente para "
             "leitura). Chame o suporte para verificar o arquivo e a pasta do banco de dados.")},
        {caixa,
         QStringLiteral("I/O error during \"open\" operation for file \"%1\" - Error while trying to open "
                        "file - Permission denied")
             .arg(caixa),
         QString::fromUtf8(
             "O arquivo do banco de dados do caixa (/caixa/Dados/DADOS.FDB) não pode ser aberto "
             "para leitura e gravação (sem permissão ou disco somente para leitura). Chame o "
             "suporte para verificar o arquivo e a pasta do banco de dados.")},
        {caixa, QStringLiteral("database file appears corrupt (%1) - wrong page type").arg(caixa),
         QString::fromUtf8("O arquivo do banco de dados do caixa (/caixa/Dados/DADOS.FDB) está danificado: o "
                           "sistema não consegue ler parte dele, e nada foi gravado. Restaure a última cópia "
                           "de segurança do banco de dados e chame o suporte.")},
        {caixa,
         QStringLiteral("unsupported on-disk structure for file %1; found 11.2, support 12.0").arg(caixa),
         QString::fromUtf8(
             "O arquivo do banco de dados do caixa (/caixa/Dados/DADOS.FDB) é de outra versão do "
             "sistema de banco de dados e não pode ser aberto. Chame o suporte.")},
        {caixa,
         QStringLiteral("Your user name and password are not defined. Ask your database administrator to set "
                        "up a Firebird login."),
         QString::fromUtf8("O usuário ou a senha do banco de dados do caixa (/caixa/Dados/DADOS.FDB) foram "
                           "recusados. Verifique-os na configuração da conexão ou chame o suporte.")},
        {caixa,
         QStringLiteral(
             "I/O error during \"read\" operation for file \"%1\" - File size is less than expected")
             .arg(caixa),
         QString::fromUtf8("O arquivo do banco de dados do caixa (/caixa/Dados/DADOS.FDB) está danificado: o "
                           "sistema não consegue ler parte dele, e nada foi gravado. Restaure a última cópia "
                           "de segurança do banco de dados e chame o suporte.")},
        {caixa,
         QStringLiteral(
             "I/O error during \"read\" operation for file \"%1\" - Error while trying to read from "
             "file - Is a directory")
             .arg(caixa),
         QString::fromUtf8(
             "O arquivo /caixa/Dados/DADOS.FDB não é um banco de dados do sistema, ou está "
             "danificado: o banco de dados do caixa não pode ser aberto. Verifique o caminho do "
             "banco de dados na configuração da conexão; se ele está certo, restaure a última "
             "cópia de segurança do banco de dados e chame o suporte.")},
        {mesas,
         QStringLiteral("I/O error during \"lock\" operation for file \"%1\" - Database already opened with "
                        "engine instance, incompatible with current")
             .arg(cMesas),
         QString::fromUtf8(
             "O arquivo do banco de dados das mesas (servidor/3050:/retaguarda/Dados/MESAS.FDB) "
             "está em uso por outro programa e não pode ser aberto. Feche o programa que o está "
             "usando, ou reinicie o computador, e abra o sistema novamente; se continuar, chame o "
             "suporte.")},
        {mesas, QStringLiteral("Unable to complete network request to host \"servidor\"."), {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Texto.toStdString());
        // Here an empty Mensagem is compared as it is: a failure that is not about the file, such
        // as the network request, must give an empty string, unlike TraduzFalhaDisco, which
        // returns the text.
        EXPECT_EQ(MensagemFalhaAbertura(c.Caminho, c.Texto), c.Mensagem);
    }
}

// A till database whose file may not grow (the process's file-size limit at its size, SIGXFSZ ignored so a
// write past it fails): once its free pages are taken, a write fails with EFalhaDisco in our words and
// nothing of it stays; reads go on, and with the limit lifted so do the writes.
class FalhaDiscoBancoTest : public TillDatabaseTest {
protected:
    // The table is made before any limit is set, since creating it writes to the database too and
    // could fail for lack of room.
    void SetUp() override {
        TillDatabaseTest::SetUp();
        Exec(QStringLiteral("create table enche (id integer, texto varchar(3000))"));
    }
    // Lifts the limit before the base class cleans up, even when the test ended early. The limit
    // and the signal's handling belong to the whole process and would otherwise reach the tests
    // that run after this one.
    void TearDown() override {
        Solta();
        TillDatabaseTest::TearDown();
    }
    // The order matters: SIGXFSZ ends the process by default, so it is ignored before the limit
    // exists. A write past the limit then returns an error to the engine, which is what the test
    // wants to see translated.
    void Limita() {
        FSinal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FAntes);
        rlimit r = FAntes;
        // Only the soft limit is lowered, so the process may raise it again without privileges.
        // Set at the file's present size, it still lets the engine write inside the file, and only
        // growth fails; that is why some rows may go in first.
        r.rlim_cur = rlim_t(QFileInfo(TillConnection.Database).size());
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
        FLimitado = true;
    }
    // May be called again after it has done its work: the test lifts the limit itself and TearDown
    // calls it once more, which FLimitado turns into nothing. The limit goes back before the
    // signal's handler, so no write can pass the limit while the default action is in place.
    void Solta() {
        if (!FLimitado) return;
        setrlimit(RLIMIT_FSIZE, &FAntes);
        std::signal(SIGXFSZ, FSinal);
        FLimitado = false;
    }
    // A row of text the engine cannot pack, through the connection's direct road or a prepared statement.
    void Insere(int id, bool preparado) {
        // At most 80 random UUIDs of 36 characters, joined without a separator: 80 x 36 = 2880,
        // which fits the column's 3000. Being random they hardly compress, so each row takes real
        // room and the free pages run out soon; rdb$types merely supplies the rows to count.
        const QString texto =
            QStringLiteral("(select list(u, '') from (select uuid_to_char(gen_uuid()) u from "
                           "rdb$types rows 80))");
        // Both values go inside the statement's text here, while the other road binds the id as a
        // parameter and prepares the statement, so a failure has to be translated on either path.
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

    // Set only once the limit is in force; it tells Solta whether FAntes and FSinal hold something
    // to put back.
    bool FLimitado = false;
    rlimit FAntes{};
    void (*FSinal)(int) = SIG_DFL;
};

TEST_F(FalhaDiscoBancoTest, AWriteTheFileCannotTakeFailsInOurWordsOnEachRoadAndTheDatabaseGoesOn) {
    Limita();
    // Counts only the rows that went in, and gives the next id. If 40 direct rows fit and the 41st
    // fails, the prepared pass starts by trying id 41 again.
    int gravadas = 0;
    // The limit stays in place between the passes, so the prepared road starts with the free pages
    // already used by the direct one and may fail at its first row.
    for (const bool preparado : {false, true}) {
        SCOPED_TRACE(preparado ? "prepared" : "direct");
        bool falhou = false;
        // The bound keeps the test from running on if the limit never bites: 5000 rows are about
        // 14 MB of text, and the check after the loop then reports that no write failed.
        for (int i = 0; i < 5000 && !falhou; ++i) {
            try {
                Insere(gravadas + 1, preparado);
                // Reached only when the insert returned without an exception. An exception of
                // another type is not caught here and fails the test.
                ++gravadas;
            } catch (const EFalhaDisco &e) {
                EXPECT_EQ(e.Message(), cTamanhoMaximo);
                falhou = true;
            }
        }
        EXPECT_TRUE(falhou);
    }
    // Read while the limit still holds: it shows both that queries go on and that neither failed
    // insert left a row behind.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from enche")).toInt(), gravadas);
    Solta();
    // The same connection is used without being reopened, so this also shows that the failures did
    // not leave it unusable.
    Insere(gravadas + 1, true);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from enche")).toInt(), gravadas + 1);
}

} // namespace

namespace {

// The real engine's failures to open a database file: told with the file in our words, the engine's own text
// kept for the error log.
TEST(FalhaDiscoAberturaTest, AMissingOrForeignFileIsToldWithItsPath) {
    QTemporaryDir pasta;
    // Its folder does not exist either, and the engine's reason is still expected to be "No such
    // file or directory".
    const QString ausente = pasta.filePath(QStringLiteral("Dados/DADOS.FDB"));
    const QString texto = pasta.filePath(QStringLiteral("TEXTO.FDB"));
    {
        // The inner block closes the file, and so writes out its content, before the engine tries
        // to open it.
        QFile f(texto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 18 bytes repeated 2000 times make 36,000 bytes of plain text, so what the engine meets
        // is foreign content and not an almost empty file.
        f.write(QByteArray("[DADOS]\nPATH=nada\n").repeated(2000));
    }
    // Detalhe is a piece of the engine's own words. It is looked for inside the exception's
    // detail, not compared whole, because the rest of that text may vary.
    const struct {
        QString Caminho, Mensagem, Detalhe;
    } casos[] = {
        {ausente,
         QString::fromUtf8(
             "O arquivo do banco de dados do caixa (%1) não foi encontrado. Verifique o caminho do "
             "banco de dados na configuração da conexão ou chame o suporte.")
             .arg(ausente),
         QStringLiteral("No such file or directory")},
        {texto,
         QString::fromUtf8(
             "O arquivo %1 não é um banco de dados do sistema, ou está danificado: o banco de dados "
             "do caixa não pode ser aberto. Verifique o caminho do banco de dados na configuração "
             "da conexão; se ele está certo, restaure a última cópia de segurança do banco de "
             "dados e chame o suporte.")
             .arg(texto),
         QStringLiteral("not a valid database")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Caminho.toStdString());
        TSQLConnection conexao;
        conexao.DriverName = QStringLiteral("Firebird");
        conexao.Database = c.Caminho;
        conexao.User_Name = QStringLiteral("SYSDBA");
        try {
            conexao.Open();
            // Records the failure without leaving the test, so the other case is still tried.
            ADD_FAILURE() << "opened";
        } catch (const EFalhaAbertura &e) {
            EXPECT_EQ(e.Message(), c.Mensagem);
            EXPECT_TRUE(e.Detalhe.contains(c.Detalhe)) << e.Detalhe.toStdString();
        }
    }
    // A failed opening must not leave a new, empty database at the mistaken path, which a later
    // start could take for the real one.
    EXPECT_FALSE(QFile::exists(ausente));
}

// A till database some of whose pages a failing disk overwrote still opens; a read or a write that meets the
// damaged pages fails as damaged, in our words, on the statements' own road and on the driver's.
class FalhaDiscoDanificadoTest : public TillDatabaseTest {};

TEST_F(FalhaDiscoDanificadoTest, AStatementOverDamagedPagesIsToldAsDamaged) {
    Exec(QStringLiteral("create table enche (id integer, texto varchar(3000))"));
    // 30 rows of up to 2880 random characters are some 86,000 characters, enough to spread the
    // table over several pages that can be damaged.
    for (int i = 1; i <= 30; ++i)
        Exec(QStringLiteral("insert into enche values (%1, (select list(u, '') from (select "
                            "uuid_to_char(gen_uuid()) u from rdb$types rows 80)))")
                 .arg(i));
    // Closed first so that the engine neither writes its own copy of a page over the damage nor
    // answers from pages it still holds in memory.
    TillConnection.Close();
    // The count must be above zero: with no page damaged, the statements below would succeed and
    // the test would prove nothing about damage.
    ASSERT_GT(DanificaTabela(Till.Path(), QStringLiteral("enche")), 0);
    // Only the table's pages are hit, so opening must still work; the damage is met later, by the
    // statements that read them.
    ASSERT_NO_THROW(TillConnection.Open());
    for (const bool direto : {false, true}) {
        SCOPED_TRACE(direto ? "driver" : "statement");
        try {
            // Both statements have to go through every row: the update reads each one to change
            // its id, and the sum needs each text's length, so neither can pass by the damaged
            // pages.
            if (direto)
                TillConnection.ExecuteDirect(QStringLiteral("update enche set id = id + 1"));
            else
                Scalar(QStringLiteral("select sum(char_length(texto)) from enche"));
            ADD_FAILURE() << "the damaged pages were read";
        } catch (const EBancoDanificado &e) {
            // A read and a write are told alike once the file is damaged, with the same text the
            // table of engine messages expects.
            EXPECT_EQ(e.Message(), cDanificado);
        }
    }
}

} // namespace
