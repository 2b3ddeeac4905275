// The save routine, generator ids, the ad-hoc queries and the logs on a real till database (and the
// integration server for the current-account balance).
// The fixture first: Paths.h declares ProgramFolder(), which would hide the fixture's folder class.
#include "ZelimoTest.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "Paths.h"
#include "PgServer.h"
#include "Provider.h"
#include "TillDatabase.h"
#include "uFrameBotoes.h"
#include "uFrmCadPadrao.h"
#include "uLibrary.h"

#include <functional>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// The embedded engine keeps the lock and temp folders it found at its first attachment for the whole run;
// they must outlive the case that happened to attach first (its program folder goes with it).
void GarantePastasFirebird() {
    // Each variable is tested on its own, so a value already set for the run is kept and just the
    // empty one gets a folder. The variable's name is the last part of the path, as in
    // zelimo-firebird-testes/FIREBIRD_LOCK under the system's temp folder.
    for (const char *variavel : {"FIREBIRD_LOCK", "FIREBIRD_TMP"}) {
        if (qEnvironmentVariableIsEmpty(variavel))
            qputenv(variavel,
                    QFile::encodeName(QDir::tempPath() + QStringLiteral("/zelimo-firebird-testes/") +
                                      QLatin1String(variavel)));
        // Outside the if on purpose: an inherited value may name a folder that is not there yet.
        // mkpath also succeeds on an existing folder, so calling this from each SetUp does no
        // harm.
        QDir().mkpath(qEnvironmentVariable(variavel));
    }
}

// Publishes the case's own till connection through the global gConexaoPrincipal, since the library
// routines called here take no connection argument. The global points at a member of the fixture,
// so it has to be cleared before the fixture goes.
class LibraryBanco : public ZelimoTest {
protected:
    void SetUp() override {
        ZelimoTest::SetUp();
        // Must come before AbreBancoCaixa: the first attachment of the run fixes the folders, and
        // setting the variables after it would change nothing.
        GarantePastasFirebird();
        // A failed assertion returns from SetUp here, leaving the globals below unset, and the
        // case's body is then skipped; TearDown still runs.
        ASSERT_NO_THROW(AbreBancoCaixa(Conexao, Till.Path()));
        gConexaoPrincipal = &Conexao;
        // The company most rows of these cases are written for. It is set again before each case
        // because ProductAndOrderQueries leaves it at 2.
        gIDEmpresa = 1;
    }
    // The globals are cleared before the connection closes, so no routine can reach a closed one
    // through them. gConexaoServidor is cleared here too: a case that ends in an exception skips
    // its own reset and would leave the pointer on a destroyed local. The base TearDown comes
    // last, after the database is let go.
    void TearDown() override {
        gConexaoPrincipal = nullptr;
        gConexaoServidor = nullptr;
        Conexao.Close();
        ZelimoTest::TearDown();
    }
    // Runs on the same connection as the routines under test, so inside an open TTransacao the
    // statement belongs to that transaction and is undone with it; the transaction guard's case
    // relies on this.
    void Exec(const QString &sql) { Conexao.ExecuteDirect(sql); }
    // First column of the first row. No row gives an invalid QVariant, which toInt and toString
    // turn into 0 and an empty text, so an expected 0 or empty text cannot tell a missing row from
    // an empty value.
    QVariant Scalar(const QString &sql) {
        TSQLQuery q;
        q.SQLConnection = &Conexao;
        // Switched off before the text goes in, so that a colon inside the SQL is not taken for a
        // parameter.
        q.SetParamCheck(false);
        q.SQL().Add(sql);
        q.Open();
        return q.IsEmpty() ? QVariant() : q.Fields(0)->Value();
    }

    // Declared before Conexao, so it is built first and destroyed last: the connection is gone
    // before the object that holds its database.
    TillDatabase Till;
    TSQLConnection Conexao;
};

// A dataset as the data module declares them: query, provider, client dataset.
struct TTrio {
    // Chains the three parts: Cds loads through Dsp from Qry, and the changes posted in Cds go
    // back through Dsp to the table named in TableName. Nothing is opened here; the cases open Cds
    // themselves, because some of them need it closed.
    TTrio(TSQLConnection *conexao, const QString &tabela) {
        Qry.SQLConnection = conexao;
        Qry.SQL().Add(QStringLiteral("select * from ") + tabela + QStringLiteral(" order by ID"));
        Dsp.DataSet = &Qry;
        Dsp.TableName = tabela;
        Cds.Provider = &Dsp;
        // The definitions mirror the CREATE TABLE of LibraryGrava: ID is the required key, NOME a
        // required text of 20. Change both together, or the dataset will accept rows that the
        // table refuses, or the reverse.
        TFieldDef id, nome;
        id.Name = QStringLiteral("ID");
        id.DataType = ftInteger;
        id.Flags = fdRequired | fdKey;
        nome.Name = QStringLiteral("NOME");
        nome.DataType = ftString;
        nome.Size = 20;
        nome.Flags = fdRequired;
        Cds.SetFieldDefs({id, nome});
    }
    // Leaves the record in insert state, unposted. The post is part of what the save routine has
    // to do, so a case that needs the row already in the change log calls Post itself.
    void Inclui(int id, const QString &nome) {
        Cds.Append();
        Cds.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        Cds.FieldByName(QStringLiteral("NOME"))->SetAsString(nome);
    }
    // The order matters at destruction: Cds goes first, then Dsp, then Qry, so neither of the
    // first two is left pointing at a destroyed source.
    TSQLQuery Qry;
    TDataSetProvider Dsp;
    TClientDataSet Cds;
};

// Gives the cases a small table of their own with the single row 1/UM. The primary key on ID is
// what the failing saves run into: a second row with ID 1 is refused by the database itself, not
// by the dataset.
class LibraryGrava : public LibraryBanco {
protected:
    void SetUp() override {
        LibraryBanco::SetUp();
        Exec(QStringLiteral(
            "CREATE TABLE TESTE_GRAVA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20) NOT NULL)"));
        Exec(QStringLiteral("INSERT INTO TESTE_GRAVA (ID, NOME) VALUES (1, 'UM')"));
        // Built once the table exists and the connection is open, and held by pointer so that
        // TearDown can drop it at a chosen moment.
        Trio = std::make_unique<TTrio>(&Conexao, QStringLiteral("TESTE_GRAVA"));
    }
    void TearDown() override {
        // The query inside holds a pointer to Conexao, so it has to go before the base class
        // closes that connection.
        Trio.reset();
        LibraryBanco::TearDown();
    }
    // Reads the names from the database and not from the client dataset, so rows that are still
    // pending in Cds do not show. The inner select sorts by ID before LIST joins the names, giving
    // for example UM,DOIS. It runs on the saving connection and would also see uncommitted rows,
    // which is why the cases check InTransaction beside it.
    QString Nomes() {
        return Scalar(
                   QStringLiteral("SELECT LIST(NOME, ',') FROM (SELECT NOME FROM TESTE_GRAVA ORDER BY ID)"))
            .toString();
    }
    TClientDataSet &Cds() { return Trio->Cds; }
    std::unique_ptr<TTrio> Trio;
};

} // namespace

// Three ways of having nothing to save: a closed dataset, no dataset, and an open one without
// changes. Each counts as success, so a caller may save without checking first.
TEST_F(LibraryGrava, NothingToSaveIsASaveWithoutATransaction) {
    EXPECT_TRUE(GravaTransacao(Cds()));
    EXPECT_TRUE(GravaTransacao(nullptr));
    Cds().Open();
    EXPECT_TRUE(GravaTransacao(Cds()));
    EXPECT_FALSE(Conexao.InTransaction());
    EXPECT_EQ(Nomes(), QStringLiteral("UM"));
    EXPECT_TRUE(Dialogs.Shown().isEmpty());
}

// The record is still in insert state when the save is called, so browse state afterwards shows
// that the routine posted it, and a ChangeCount of 0 that the change was applied and cleared from
// the log.
TEST_F(LibraryGrava, PostsAppliesAndCommits) {
    Cds().Open();
    Trio->Inclui(2, QStringLiteral("DOIS"));
    ASSERT_TRUE(GravaTransacao(Cds()));
    EXPECT_EQ(Cds().State(), dsBrowse);
    EXPECT_EQ(Cds().ChangeCount(), 0);
    EXPECT_FALSE(Conexao.InTransaction());
    EXPECT_EQ(Nomes(), QStringLiteral("UM,DOIS"));
    // The id differs from save to save, so just its range is checked: 0 up to 65634.
    EXPECT_GE(gTransacaoDBX.TransactionID, 0);
    EXPECT_LT(gTransacaoDBX.TransactionID, 65635);
    EXPECT_EQ(gTransacaoDBX.IsolationLevel, xilREADCOMMITTED);
}

TEST_F(LibraryGrava, RefusedPostShowsTheAbortTextAndWritesNothing) {
    Cds().Open();
    // Runs inside the post that GravaTransacao makes. Aviso shows the first box, then Abort raises
    // EAbort, which stops the post and reaches the save routine; the second box, with the abort's
    // own text, comes from there.
    Cds().BeforePost = [](TDataSet *ds) {
        if (ds->FieldByName(QStringLiteral("NOME"))->AsString() == QLatin1String("RUIM")) {
            Aviso(QStringLiteral("Atenção"), QStringLiteral("Nome recusado!"));
            Abort();
        }
    };
    // Expected boxes are registered before the call that shows them, in the order in which they
    // appear.
    Dialogs.ExpectBox(QStringLiteral("Nome recusado!")).WithIcon(mtWarning);
    Dialogs.ExpectBox(EAbort::Text());
    Trio->Inclui(2, QStringLiteral("RUIM"));
    EXPECT_FALSE(GravaTransacao(Cds()));
    // The refused record stays in insert state with what was typed, which is what allows it to be
    // corrected and saved again below.
    EXPECT_EQ(Cds().State(), dsInsert);
    EXPECT_FALSE(Conexao.InTransaction());
    EXPECT_EQ(Nomes(), QStringLiteral("UM"));
    // Mended, the same record saves.
    Cds().FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("BOM"));
    EXPECT_TRUE(GravaTransacao(Cds()));
    EXPECT_EQ(Nomes(), QStringLiteral("UM,BOM"));
}

// One good row and one with a taken key go into the same save. The good one must not reach the
// table either: the save is all or nothing.
TEST_F(LibraryGrava, DatabaseErrorRollsBackAndLaterSavesGoOn) {
    Cds().Open();
    Trio->Inclui(3, QStringLiteral("TRES"));
    // Posting puts TRES in the change log, so the next Inclui starts a second pending change and
    // the save has two rows to apply.
    Cds().Post();
    Trio->Inclui(1, QStringLiteral("REPETIDO")); // the key of an existing row
    // Only the word PRIMARY has to occur in the box, as the rest of the text is the database's own
    // wording.
    Dialogs.ExpectBox(QStringLiteral("PRIMARY")).Containing();
    EXPECT_FALSE(GravaTransacao(Cds()));
    EXPECT_FALSE(Conexao.InTransaction());
    EXPECT_EQ(Nomes(), QStringLiteral("UM"));
    // Both changes, TRES and REPETIDO, are still pending after the rollback, although TRES by
    // itself was acceptable. Nothing typed is lost.
    EXPECT_EQ(Cds().ChangeCount(), 2);
    // The failed save left no transaction holding its rows: the same changes, mended, save.
    Cds().Last();
    Cds().Edit();
    // The current record is REPETIDO, the last one added. With ID 4 instead of 1 the conflict is
    // gone and the table ends with the IDs 1, 3 and 4.
    Cds().FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
    EXPECT_TRUE(GravaTransacao(Cds()));
    EXPECT_EQ(Nomes(), QStringLiteral("UM,TRES,REPETIDO"));
}

TEST_F(LibraryGrava, FailedInnerSaveLeavesTheOuterOneToCommit) {
    // A second set of datasets on the same table and connection, so that its save nests inside the
    // one that Cds has under way.
    TTrio interno(&Conexao, QStringLiteral("TESTE_GRAVA"));
    interno.Cds.Open();
    Cds().Open();
    // Starts as true so that the false expected at the end can only come from the inner save
    // having run and failed.
    bool resultadoInterno = true;
    // The outer save posts its record, which fires this handler and starts the inner save in the
    // middle of the outer one. The inner failure comes back as false and not as an exception, so
    // the outer post goes on. The handler captures locals by reference while Cds lives until
    // TearDown, so no post may happen once the case has returned.
    Cds().BeforePost = [&](TDataSet *) {
        interno.Inclui(1, QStringLiteral("DUPLICADO"));
        resultadoInterno = GravaTransacao(interno.Cds);
    };
    Dialogs.ExpectBox(QStringLiteral("PRIMARY")).Containing();
    Trio->Inclui(5, QStringLiteral("CINCO"));
    EXPECT_TRUE(GravaTransacao(Cds()));
    EXPECT_FALSE(resultadoInterno);
    EXPECT_FALSE(Conexao.InTransaction());
    EXPECT_EQ(Nomes(), QStringLiteral("UM,CINCO"));
}

TEST_F(LibraryGrava, AStepOfTheCallersTransactionOpensNoLevelOfItsOwn) {
    Cds().Open();
    // Outside a transaction it is the save routine: committed.
    Trio->Inclui(2, QStringLiteral("DOIS"));
    ASSERT_TRUE(GravaNaTransacao(&Cds()));
    EXPECT_FALSE(Conexao.InTransaction());
    EXPECT_EQ(Nomes(), QStringLiteral("UM,DOIS"));
    {
        TTransacao externa;
        // Taken after the guard has opened its own level, so it is the depth that both the
        // accepted and the refused step must leave behind.
        const int nivel = Conexao.TransactionDepth();
        Trio->Inclui(3, QStringLiteral("TRES"));
        ASSERT_TRUE(GravaNaTransacao(&Cds()));
        EXPECT_EQ(Conexao.TransactionDepth(), nivel);
        // A refused row: the message, nothing of it written, the caller's work kept for its commit.
        Trio->Inclui(1, QStringLiteral("REPETIDO"));
        Dialogs.ExpectBox(QStringLiteral("PRIMARY")).Containing();
        EXPECT_FALSE(GravaNaTransacao(&Cds()));
        EXPECT_EQ(Conexao.TransactionDepth(), nivel);
        // Drops the refused row from the change log. Left there, REPETIDO would be sent again with
        // QUATRO in the next block and make that save fail too.
        Cds().CancelUpdates();
        // Without this the guard's destructor would roll back, and TRES would be lost with the
        // refused row.
        externa.Confirma();
    }
    EXPECT_EQ(Nomes(), QStringLiteral("UM,DOIS,TRES"));
    // Its rows go with the caller's transaction when that one is undone.
    {
        // Never confirmed, so the end of the block undoes QUATRO although its save returned true:
        // inside a caller's transaction that result means applied, not yet committed.
        TTransacao externa;
        Trio->Inclui(4, QStringLiteral("QUATRO"));
        ASSERT_TRUE(GravaNaTransacao(&Cds()));
    }
    EXPECT_FALSE(Conexao.InTransaction());
    EXPECT_EQ(Nomes(), QStringLiteral("UM,DOIS,TRES"));
}

TEST_F(LibraryBanco, GeneratorIds) {
    // The starting value depends on the database copied for the case, so the check is on the step
    // of one and not on a fixed number.
    const int primeiro = RetornaProximoID(QStringLiteral("ZELIMO"));
    EXPECT_EQ(RetornaProximoID(QStringLiteral("ZELIMO")), primeiro + 1);
    EXPECT_THROW(RetornaProximoID(QStringLiteral("NAO_EXISTE")), EDatabaseError);
    // A generator's name is an identifier and cannot be bound as a parameter, so a text that is
    // more than a name has to be refused. The sequence restart and the table name of RetornaMaxID
    // below follow the same rule.
    EXPECT_THROW(RetornaProximoID(QStringLiteral("ZELIMO_ID,1) FROM RDB$DATABASE --")), EDatabaseError);
    ReiniciaSequencia(QStringLiteral("ZELIMO"));
    EXPECT_EQ(RetornaProximoID(QStringLiteral("ZELIMO")), 1);
    EXPECT_THROW(ReiniciaSequencia(QStringLiteral("ZELIMO; DROP TABLE ZELIMO")), EDatabaseError);

    // On an empty table the result is 0, while with rows it is the highest ID plus one: once the
    // row with ID 7 is in, the answer is 8.
    EXPECT_EQ(RetornaMaxID(QStringLiteral("FECHAMENTO_EST")), 0);
    Exec(QStringLiteral(
        "INSERT INTO FECHAMENTO_EST (ID, MES, ANO, ID_PRODUTO, IDEMPRESA) VALUES (7, '03', '2026', 1, 1)"));
    EXPECT_EQ(RetornaMaxID(QStringLiteral("FECHAMENTO_EST")), 8);
    EXPECT_THROW(RetornaMaxID(QStringLiteral("FECHAMENTO_EST where 1=0")), EDatabaseError);
}

TEST_F(LibraryBanco, ProductAndOrderQueries) {
    Exec(QStringLiteral(
        "INSERT INTO PRODUTOS (ID, DESCRICAO, ATIVO, EDITA_DESC_ZEL, BENS_CONSUMO, PROD_COMPONENTE, "
        "ESTOQUE, TIPOPROD) VALUES (10, 'CAFÉ EXPRESSO', 'T', 'F', 'N', 'N', 5, 2)"));
    Exec(QStringLiteral("INSERT INTO ESTOQUE (ID, IDEMPRESA, IDPRODUTO, QUANTIDADE) VALUES (1, 1, 10, 5)"));
    // The same product in company 2. A stock query that left the company out would show up as 99
    // or as the sum 104 instead of 5, and an update that left it out would overwrite this row.
    Exec(QStringLiteral("INSERT INTO ESTOQUE (ID, IDEMPRESA, IDPRODUTO, QUANTIDADE) VALUES (2, 2, 10, 99)"));
    Exec(QStringLiteral(
        "INSERT INTO ZELIMO (ID, ZELIMO_NUM, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, "
        "CAIXA, COO) VALUES (20, '0000000020', 1, 1, 1, 1, '001', 41)"));
    // Same till number and a higher COO, but in company 2: the last COO of till 001 has to stay
    // 41.
    Exec(QStringLiteral(
        "INSERT INTO ZELIMO (ID, ZELIMO_NUM, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, "
        "CAIXA, COO) VALUES (21, '0000000021', 1, 1, 1, 2, '001', 90)"));
    // The third item is cancelled, so the order's total is 2.5 + 4.25 = 6.75 and its 100 is left
    // out.
    for (const char *item : {"(1, 20, 10, 2.5, 'N')", "(2, 20, 10, 4.25, 'N')", "(3, 20, 10, 100, 'S')"})
        Exec(QStringLiteral(
                 "INSERT INTO ZELIMO_ITENS (ID, IDZELIMO, IDPRODUTO, VALOR_TOTAL, CANCELADO) VALUES ") +
             QLatin1String(item));
    // Of the four payments just the first two count as linked: the third has VINCULAR N, and the
    // fourth has document type 0 in spite of its S.
    for (const char *pag : {"(1, 20, 1, 'S')", "(2, 20, 2, 'S')", "(3, 20, 1, 'N')", "(4, 20, 0, 'S')"})
        Exec(QStringLiteral("INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, TIPO_DOCUMENTO, VINCULAR) VALUES ") +
             QLatin1String(pag));

    EXPECT_DOUBLE_EQ(TotalZelimo(20), 6.75);
    EXPECT_DOUBLE_EQ(TotalZelimo(99), 0);
    EXPECT_DOUBLE_EQ(RetornaEstoque(10), 5);
    EXPECT_DOUBLE_EQ(RetornaEstoque(11), 0);
    EXPECT_TRUE(AtualizaEstoque(10, 3.5));
    EXPECT_DOUBLE_EQ(RetornaEstoque(10), 3.5);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT QUANTIDADE FROM ESTOQUE WHERE ID = 2")).toDouble(), 99);
    EXPECT_EQ(RetornaTipoProduto(10), 2);
    EXPECT_EQ(RetornaTipoProduto(11), 0);
    EXPECT_EQ(RetornaDescricaoProduto(10), QStringLiteral("CAFÉ EXPRESSO"));
    EXPECT_EQ(RetornaDescricaoProduto(11), QString());
    // An exact match is enough, and a hundredth more is not. RetornaEstoque already gives 3.5 at
    // this point, yet 5 passes: the check goes by the ESTOQUE column of the PRODUTOS row, which is
    // still 5, and not by the ESTOQUE table that AtualizaEstoque changed.
    EXPECT_TRUE(EstoqueSuficiente(10, 5));
    EXPECT_FALSE(EstoqueSuficiente(10, 5.01));
    // An unknown product is not sufficient even for a quantity of 0.
    EXPECT_FALSE(EstoqueSuficiente(11, 0));
    EXPECT_TRUE(ExisteNumeroZelimo(QStringLiteral("0000000020")));
    EXPECT_FALSE(ExisteNumeroZelimo(QStringLiteral("0000000022")));
    // The quotes have to stay part of the number being looked up; read as SQL, the condition would
    // hold for the existing rows and the answer would be true.
    EXPECT_FALSE(ExisteNumeroZelimo(QStringLiteral("' or '1'='1")));
    EXPECT_EQ(QuantidadePagamentosVinculados(20), 2);
    EXPECT_EQ(QuantidadePagamentosVinculados(21), 0);
    EXPECT_EQ(UltimoCOO(QStringLiteral("001")), 41);
    EXPECT_EQ(UltimoCOO(QStringLiteral("002")), 0);

    Exec(QStringLiteral(
        "INSERT INTO FECHAMENTO_EST (ID, MES, ANO, ID_PRODUTO, IDEMPRESA) VALUES (1, '03', '2026', 10, 1)"));
    // The closing is kept by month and year, so the last day of March finds the row of '03' and
    // '2026' and the first of April does not.
    EXPECT_TRUE(ExisteFechamentoEstoque(EncodeDate(2026, 3, 31)));
    EXPECT_FALSE(ExisteFechamentoEstoque(EncodeDate(2026, 4, 1)));
    // The closing belongs to company 1; the same date asked for company 2 finds none.
    gIDEmpresa = 2;
    EXPECT_FALSE(ExisteFechamentoEstoque(EncodeDate(2026, 3, 31)));
}

TEST_F(LibraryBanco, TotaisCaixaDia) {
    const TDateTime dia = EncodeDate(2026, 12, 14);
    // Open session of till 001 with a cash sale (50 paid, 5 change), a card sale, a cancelled sale, a supply
    // and a withdrawal; a closed session and another till's session that do not count.
    Exec(QStringLiteral("INSERT INTO CAIXA (ID, IDFUNC, IDEMPRESA, IDOPERADOR, CAIXA, FECHADO) VALUES (1, 1, "
                        "1, 1, '001', 'N')"));
    Exec(QStringLiteral("INSERT INTO CAIXA (ID, IDFUNC, IDEMPRESA, IDOPERADOR, CAIXA, FECHADO) VALUES (2, 1, "
                        "1, 1, '001', 'S')"));
    Exec(QStringLiteral("INSERT INTO CAIXA (ID, IDFUNC, IDEMPRESA, IDOPERADOR, CAIXA, FECHADO) VALUES (3, 1, "
                        "1, 1, '002', 'N')"));
    // Each text carries the values that vary, and chopped(1) takes off its closing parenthesis so
    // that the fixed values can follow: "(30, 'N')" becomes (30, 'N', 1, 1, 1, 1). The payments
    // and movements below are built the same way.
    for (const char *z : {"(30, 'N')", "(31, 'N')", "(32, 'S')"})
        Exec(QStringLiteral(
                 "INSERT INTO ZELIMO (ID, CANCELADO, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA) "
                 "VALUES %1, 1, 1, 1, 1)")
                 .arg(QString::fromLatin1(z).chopped(1)));
    for (const char *p : {"(1, 30, 50, 5, 0)", "(2, 31, 80, 0, 1)", "(3, 32, 70, 0, 0)"})
        Exec(QStringLiteral(
                 "INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VALOR, TROCO, TIPO_DOCUMENTO, VINCULAR) "
                 "VALUES %1, 'N')")
                 .arg(QString::fromLatin1(p).chopped(1)));
    // Columns are id, session, time, C or D, value and sale. What counts for till 001 is sale 30,
    // the supply of 100 and the withdrawal of 30.5. Left out are sale 31 (payment type 1), sale 32
    // (cancelled), movement 6 (the day before), 7 (closed session) and 8 (till 002).
    const char *movimentos[] = {
        "(1, 1, '2026-12-14 09:00:00', 'C', 45, 30)",    "(2, 1, '2026-12-14 09:10:00', 'C', 80, 31)",
        "(3, 1, '2026-12-14 09:20:00', 'C', 70, 32)",    "(4, 1, '2026-12-14 08:00:00', 'C', 100, NULL)",
        "(5, 1, '2026-12-14 18:00:00', 'D', 30.5, 0)",   "(6, 1, '2026-12-13 18:00:00', 'C', 1000, NULL)",
        "(7, 2, '2026-12-14 08:00:00', 'C', 500, NULL)", "(8, 3, '2026-12-14 08:00:00', 'D', 500, NULL)",
    };
    for (const char *m : movimentos)
        Exec(QStringLiteral(
                 "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, DATA_MOV, DC, VALOR, IDZELIMO, IDFUNC) VALUES %1, 1)")
                 .arg(QString::fromLatin1(m).chopped(1)));

    TotaisCaixaDia(QStringLiteral("001"), dia);
    EXPECT_EQ(gTotalEntradasCaixa, Currency::FromDouble(145)); // 50 - 5 + 100
    // The withdrawal carries sale 0 where the supply carries NULL; both are counted.
    EXPECT_EQ(gTotalSaidasCaixa, Currency::FromDouble(30.5));
    // The results are globals that each call overwrites. A till without movements must set them to
    // zero and not leave the 145 and 30.5 of the previous call.
    TotaisCaixaDia(QStringLiteral("009"), dia);
    EXPECT_EQ(gTotalEntradasCaixa, Currency());
    EXPECT_EQ(gTotalSaidasCaixa, Currency());
    TotaisCaixaDia(QStringLiteral("001' or '1'='1"), dia);
    EXPECT_EQ(gTotalEntradasCaixa, Currency());
}

// Change handed back on any payment comes out of the drawer: the day's cash is what was paid in cash less
// all of it.
TEST_F(LibraryBanco, TotaisCaixaDiaTakesEveryChangeOffTheCash) {
    const TDateTime dia = EncodeDate(2026, 12, 14);
    Exec(QStringLiteral("INSERT INTO CAIXA (ID, IDFUNC, IDEMPRESA, IDOPERADOR, CAIXA, FECHADO) VALUES (1, 1, "
                        "1, 1, '001', 'N')"));
    // zelimo: its payments (value, change, kind: 0 cash, 3 ticket), each sale 15,00.
    const struct {
        int Zelimo;
        const char *Pagamentos;
    } vendas[] = {
        {30, "(1, 30, 20, 5, 0)"},                    // cash with change
        {31, "(2, 31, 20, 5, 3)"},                    // a ticket with change
        {32, "(3, 32, 10, 0, 3), (4, 32, 10, 5, 0)"}, // mixed, the change on its cash
        {33, "(5, 33, 10, 0, 0), (6, 33, 10, 5, 3)"}, // mixed, the change on its ticket
        {34, "(7, 34, 15, 0, 3)"},                    // a ticket without change
    };
    // Incremented before use, so the movements get the IDs 1 to 5.
    int movimento = 0;
    for (const auto &v : vendas) {
        for (const QString &sql : SqlZelimoComPagamentos(v.Zelimo, QString::fromLatin1(v.Pagamentos)))
            Exec(sql);
        // Each sale is credited at its full 15, whatever it was paid with. Adding up these
        // movements would give 75, so the expected total shows that the cash comes from the
        // payments.
        Exec(QStringLiteral(
                 "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, DATA_MOV, DC, VALOR, IDZELIMO, IDFUNC) VALUES "
                 "(%1, 1, '2026-12-14 09:00:00', 'C', 15, %2, 1)")
                 .arg(++movimento)
                 .arg(v.Zelimo));
    }
    TotaisCaixaDia(QStringLiteral("001"), dia);
    // By sale: 30 gives 20 - 5 = 15, 31 gives -5, 32 gives 10 - 5 = 5, 33 gives 10 - 5 = 5 and 34
    // gives 0, which makes 20. The change of a ticket lowers the cash although no cash was paid in
    // that sale.
    EXPECT_EQ(gTotalEntradasCaixa, Currency::FromDouble(20 + 10 + 10 - 4 * 5));
    // Change lowers the entries; it does not appear as a withdrawal as well.
    EXPECT_EQ(gTotalSaidasCaixa, Currency());
}

TEST_F(LibraryBanco, ServiceOrderPurchaseAndFuelQueries) {
    // 1899-12-30 is day zero of a TDateTime, so a stamp on that date holds nothing but a duration:
    // 01:30 is 0.0625 of a day.
    Exec(QStringLiteral("INSERT INTO OS_HORAS (ID, ID_OS, ID_FUNCIONARIO, TEMPO_GASTO, REALIZADO) VALUES "
                        "(1, 5, 1, '1899-12-30 01:30:00', 'Troca de óleo. ')"));
    Exec(QStringLiteral("INSERT INTO OS_HORAS (ID, ID_OS, ID_FUNCIONARIO, TEMPO_GASTO, REALIZADO) VALUES "
                        "(2, 5, 1, '1899-12-30 00:45:00', 'Filtro.')"));
    // 1:30 plus 0:45 is 2:15, or 0.09375 of a day. Day fractions are added as floating point,
    // hence the tolerance.
    EXPECT_NEAR(SomaHorasOS(5), EncodeTime(2, 15, 0, 0), 1e-9);
    EXPECT_EQ(SomaHorasOS(6), 0);
    // The texts are joined as they stand; the space between the sentences is the one that ends the
    // first text.
    EXPECT_EQ(TextoRealizadoOS(5), QStringLiteral("Troca de óleo. Filtro."));

    Exec(QStringLiteral(
        "INSERT INTO PRODUTO_FORNECEDOR (ID, IDPRODUTO, IDFORNECEDOR, VALOR_COMPRA) VALUES (1, 10, 3, 1)"));
    Exec(QStringLiteral(
        "INSERT INTO PRODUTO_FORNECEDOR (ID, IDPRODUTO, IDFORNECEDOR, VALOR_COMPRA) VALUES (2, 10, 4, 1)"));
    // Both rows are of product 10, so the second one staying at 1 shows that the supplier is part
    // of the condition.
    AtualizaPrecoFornecedor(10, 3, EncodeDate(2026, 12, 1), 7.25);
    EXPECT_DOUBLE_EQ(
        Scalar(QStringLiteral("SELECT VALOR_COMPRA FROM PRODUTO_FORNECEDOR WHERE ID = 1")).toDouble(), 7.25);
    EXPECT_DOUBLE_EQ(
        Scalar(QStringLiteral("SELECT VALOR_COMPRA FROM PRODUTO_FORNECEDOR WHERE ID = 2")).toDouble(), 1);

    // The IDs are all 1 while the numbers are 3, 2 and '07', so a query that returned an ID in
    // place of a number would be noticed.
    Exec(QStringLiteral("INSERT INTO TANQUES_ABASTEC (ID, TANQUE_NUMERO) VALUES (1, 3)"));
    Exec(QStringLiteral("INSERT INTO BOMBAS_ABASTEC (ID, BOMBA_NUMERO) VALUES (1, 2)"));
    Exec(QStringLiteral(
        "INSERT INTO BICOS_ABASTEC (ID, ID_TANQUE, ID_BOMBA, BICO_CONCENTRADOR) VALUES (1, 1, 1, '07')"));
    Exec(QStringLiteral(
        "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, DATA_ZELIMO, "
        "STATUS_ABASTEC) VALUES (40, 1, 1, 1, 1, '2026-12-14 10:00:00', 0)"));
    Exec(QStringLiteral(
        "INSERT INTO ZELIMO_ITENS (ID, IDZELIMO, IDPRODUTO, QUANTIDADE, ID_BICO, EI, EF) VALUES "
        "(1, 40, 10, 20.5, 1, 1000.5, 1021)"));
    Exec(QStringLiteral("INSERT INTO PLACAS_ABASTEC (ID, ID_TANQUE, ID_BOMBA, ID_BICO, DATA, VESPEB) VALUES "
                        "(1, 1, 1, 1, '2026-12-14 07:00:00', 2.5)"));
    // Filled with values that no row holds: asking for order 41, which does not exist, must leave
    // the caller's variables as they were.
    QString tanque = QStringLiteral("x"), bomba = QStringLiteral("x"), bico = QStringLiteral("x");
    double ei = -1, ef = -1;
    DadosAbastecimento(41, tanque, bomba, bico, ei, ef);
    EXPECT_EQ(tanque, QStringLiteral("x"));
    EXPECT_EQ(ei, -1);
    DadosAbastecimento(40, tanque, bomba, bico, ei, ef);
    EXPECT_EQ(tanque, QStringLiteral("3"));
    EXPECT_EQ(bomba, QStringLiteral("2"));
    EXPECT_EQ(bico, QStringLiteral("07"));
    EXPECT_DOUBLE_EQ(ei, 1000.5);
    EXPECT_DOUBLE_EQ(ef, 1021);
    const TDateTime dia = EncodeDate(2026, 12, 14);
    // The third argument is the order's STATUS_ABASTEC. Moving order 40 from 0 to 1 takes its 20.5
    // out of one total and into the other, and the next day has neither.
    EXPECT_DOUBLE_EQ(QuantidadeVendidaBico(10, 1, 0, dia), 20.5);
    AtualizaStatusAbastecimento(40, 1);
    EXPECT_DOUBLE_EQ(QuantidadeVendidaBico(10, 1, 0, dia), 0);
    EXPECT_DOUBLE_EQ(QuantidadeVendidaBico(10, 1, 1, dia), 20.5);
    EXPECT_DOUBLE_EQ(QuantidadeVendidaBico(10, 1, 1, dia + 1), 0);
    EXPECT_DOUBLE_EQ(QuantidadePlacasBico(1, dia), 2.5);
    EXPECT_DOUBLE_EQ(QuantidadePlacasBico(1, dia + 1), 0);
}

TEST_F(LibraryBanco, SaldoContaCorrenteOnTheServer) {
    PgServer pg;
    ASSERT_TRUE(pg.Create());
    // Credits less debits for client 7: 50 + 10.25 - 80 = -20.75. The row marked X belongs to
    // neither side, and the 1000 is another client's.
    ASSERT_TRUE(pg.Exec(QStringLiteral(
        "INSERT INTO conta_corrente (cod_cliente, debito_credito, valor) VALUES (7, 'D', 80), (7, 'C', 50), "
        "(7, 'C', 10.25), (7, 'X', 1), (8, 'C', 1000)")));
    TSQLConnection servidor;
    pg.ConfigureConnection(servidor);
    gConexaoServidor = &servidor;
    EXPECT_DOUBLE_EQ(SaldoContaCorrente(QStringLiteral("7")), -20.75);
    EXPECT_DOUBLE_EQ(SaldoContaCorrente(QStringLiteral("9")), 0);
    // The client code arrives as text, but one that is more than a number raises an error instead
    // of becoming part of the query.
    EXPECT_THROW(SaldoContaCorrente(QStringLiteral("7 or 1=1")), EDatabaseError);
    // servidor is a local, so the global must stop pointing at it before the case returns.
    gConexaoServidor = nullptr;
}

TEST_F(LibraryBanco, GravaLogErroRewritesTheDayFile) {
    // The clock is fixed so that both the folder name and the stamps inside the file can be
    // compared exactly.
    Clock.Set(TestClock::At(2026, 12, 14, 9, 5, 7));
    GravaLogErro(QStringLiteral("Sincronizacao"), QStringLiteral("EnviaVendas"),
                 QStringLiteral("Falha de conexão"));
    const QString arquivo = NativePath(QStringLiteral("C:\\nfce\\exec\\log\\14.12.2026\\Sincronizacao.log"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    // The file is written in a single-byte encoding with CRLF line ends: the ã is the one byte E3,
    // not the two of UTF-8.
    EXPECT_EQ(f.readAll(), QByteArray("14/12/2026 09:05:07 - Rotina: EnviaVendas\r\n"
                                      "14/12/2026 09:05:07 - Falha : Falha de conex\xe3o\r\n"));
    f.close();
    Clock.Set(TestClock::At(2026, 12, 14, 17, 0, 0));
    GravaLogErro(QStringLiteral("Sincronizacao"), QStringLiteral("Outra"), QStringLiteral("Segunda"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the second entry is left: a later call on the same day with the same name replaces the
    // file and does not add to it.
    EXPECT_EQ(f.readAll(),
              QByteArray("14/12/2026 17:00:00 - Rotina: Outra\r\n14/12/2026 17:00:00 - Falha : Segunda\r\n"));
    EXPECT_EQ(DataParaNomeArquivo(), QStringLiteral("14.12.2026"));
}

TEST_F(LibraryBanco, RegistraLogOperacaoCreatesTheTableAndKeepsEveryLine) {
    // Dropped if present, so that the first log line has to create the table, whatever the copied
    // database already contains.
    if (ExisteTabelaLogOperacao()) Exec(QStringLiteral("DROP TABLE LOG_OPERACAO"));
    ASSERT_FALSE(ExisteTabelaLogOperacao());
    RegistraLogOperacao(20, QStringLiteral("Inclusão de novo registro numero: 0000000020"));
    EXPECT_TRUE(ExisteTabelaLogOperacao());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT REGISTRO_LOG FROM LOG_OPERACAO WHERE ID_ZELIMO = 20")).toString(),
              QStringLiteral("Inclusão de novo registro numero: 0000000020"));
    // Lines over the next seconds are already taken: each new line finds its time stamp used and goes after
    // them.
    Exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
                        "INSERT INTO LOG_OPERACAO (DATAHORA, ID_ZELIMO, REGISTRO_LOG) VALUES "
                        "(DATEADD(:I MILLISECOND TO CURRENT_TIMESTAMP), 0, 'ocupado'); I = I + 1; END END"));
    // The block above took one stamp per millisecond for the next 3000, so these calls meet used
    // stamps. The count of 3 shows that no line was dropped or written over another.
    for (int i = 0; i < 3; ++i)
        RegistraLogOperacao(21, QStringLiteral("Fechado o registro numero: 0000000021"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM LOG_OPERACAO WHERE ID_ZELIMO = 21")).toInt(), 3);
}

namespace {

// Adds nothing but the inherited constructors, so the cases exercise the behaviour of the base
// form itself.
class FrmCadTeste : public TFrmCadPadrao {
public:
    using TFrmCadPadrao::TFrmCadPadrao;
};

} // namespace

TEST_F(LibraryGrava, BaseCrudFormActions) {
    FrmCadTeste form;
    struct TAcao {
        QAction *Acao;
        const char *Nome, *Legenda, *Dica;
        Qt::Key Atalho;
    };
    // The order of the rows is part of the check: each is compared with the action at the same
    // position in ActionList1.
    const TAcao acoes[] = {
        {form.ActIncluir, "ActIncluir", "F2 - &Incluir", "Incluir um novo registro no banco de dados",
         Qt::Key_F2},
        {form.ActExcluir, "ActExcluir", "F3 - &Excluir", "Excluir um registro do banco de dados", Qt::Key_F3},
        {form.ActConfirmar, "ActConfirmar", "F4 - &Confirmar", "Confirmar o registro no banco de dados",
         Qt::Key_F4},
        {form.ActCancelar, "ActCancelar", "F5 - C&ancelar", "Cancelar o registro no banco de dados",
         Qt::Key_F5},
        {form.ActPesquisar, "ActPesquisar", "F6 - &Pesquisar", "Consultar dados no banco de dados",
         Qt::Key_F6},
        {form.ActRelatorio, "ActRelatorio", "F7 - &Relatorio", "Imprimir relatório dos dados registrados",
         Qt::Key_F7},
        {form.ActEncerrar, "ActEncerrar", "F10 - &Encerrar", "Encerrar a tela de cadastro ativa",
         Qt::Key_F10},
    };
    // Fatal on purpose: the loop indexes ActionList1 by the table's size and would read past its
    // end if the list were shorter.
    ASSERT_EQ(form.ActionList1.size(), qsizetype(std::size(acoes)));
    for (int i = 0; i < int(std::size(acoes)); ++i) {
        const TAcao &a = acoes[i];
        EXPECT_EQ(form.ActionList1[i], a.Acao);
        EXPECT_EQ(a.Acao->objectName(), QString::fromLatin1(a.Nome));
        EXPECT_EQ(a.Acao->text(), QString::fromUtf8(a.Legenda));
        EXPECT_EQ(a.Acao->toolTip(), QString::fromUtf8(a.Dica));
        EXPECT_EQ(a.Acao->shortcut(), QKeySequence(a.Atalho));
        EXPECT_EQ(a.Acao->property("Category").toString(), QStringLiteral("Botoes"));
    }
}

TEST_F(LibraryGrava, BaseCrudFormEditsThroughTheSaveRoutine) {
    FrmCadTeste form;
    // The form's actions work on the dataset behind DataWork, so linking it here is all the form
    // needs to edit the test table.
    form.DataWork.DataSet = &Cds();
    Cds().Open();

    form.ActIncluir->trigger();
    ASSERT_EQ(Cds().State(), dsInsert);
    form.ActIncluir->trigger(); // already inserting: no second record
    Cds().FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
    Cds().FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("DOIS"));
    form.ActConfirmar->trigger();
    EXPECT_EQ(Cds().State(), dsBrowse);
    EXPECT_EQ(Nomes(), QStringLiteral("UM,DOIS"));

    // Cancelling asks first; No keeps the typed data.
    form.ActIncluir->trigger();
    Cds().FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
    Dialogs.ExpectBox(QStringLiteral("Confirma o cancelamento dos dados informados?"), mrNo);
    form.ActCancelar->trigger();
    EXPECT_EQ(Cds().State(), dsInsert);
    Dialogs.ExpectBox(QStringLiteral("Confirma o cancelamento dos dados informados?"), mrYes);
    form.ActCancelar->trigger();
    // Yes discards record 3 alone, leaving the rows 1 and 2 in the dataset.
    EXPECT_EQ(Cds().State(), dsBrowse);
    EXPECT_EQ(Cds().RecordCount(), 2);

    // Deleting asks first.
    Cds().Last();
    Dialogs.ExpectBox(QStringLiteral("Confirma a exclusão deste registro?"), mrNo);
    form.ActExcluir->trigger();
    EXPECT_EQ(Nomes(), QStringLiteral("UM,DOIS"));
    Dialogs.ExpectBox(QStringLiteral("Confirma a exclusão deste registro?"), mrYes);
    // No confirmation through ActConfirmar follows: once the question is answered with Yes, the
    // deletion goes straight to the database, where Nomes no longer finds DOIS.
    form.ActExcluir->trigger();
    EXPECT_EQ(Nomes(), QStringLiteral("UM"));
}

TEST_F(LibraryGrava, BaseCrudFormClosesOnlyWhenNotEditing) {
    FrmCadTeste form;
    form.DataWork.DataSet = &Cds();
    Cds().Open();
    // The form has to be shown first, or the visibility checks below could not tell a refused
    // close from a form that was never open.
    form.show();
    Cds().Edit();
    Dialogs.ExpectBox(QStringLiteral("É necessário confirmar ou cancelar os dados da OS!!!"))
        .WithIcon(mtWarning);
    // Called directly, the method lets the EAbort out to its caller; that exception is what stops
    // the close while a record is being edited.
    EXPECT_THROW(form.ActEncerrarExecute(), EAbort);
    EXPECT_TRUE(form.isVisible());
    // Through the action the abort is silent.
    Dialogs.ExpectBox(QStringLiteral("É necessário confirmar ou cancelar os dados da OS!!!"));
    form.ActEncerrar->trigger();
    EXPECT_TRUE(form.isVisible());
    // Back in browse state the same action closes the form, and no box is expected this time.
    Cds().Cancel();
    form.ActEncerrar->trigger();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(LibraryGrava, HabilitaBotoesFrameFollowsTheState) {
    TFrameBotaoHorizontal frame;
    // A missing frame or a missing dataset is accepted and changes nothing, so callers need no
    // check of their own.
    HabilitaBotoesFrame(&frame, nullptr);
    HabilitaBotoesFrame(nullptr, &Cds());
    HabilitaBotoesFrame(&frame, &Cds()); // closed: nothing changes
    EXPECT_TRUE(frame.BtnIncluir->isEnabled());
    EXPECT_TRUE(frame.BtnCancelar->isEnabled());

    Cds().Open();
    struct TCaso {
        const char *Nome;
        std::function<void()> Prepara;
        bool Incluir, Excluir, Confirmar, Cancelar;
    };
    // The flags follow the fields Incluir, Excluir, Confirmar, Cancelar. Excluir stays enabled in
    // all three states because the table still has its row UM; it depends on there being a record,
    // as the end of the case shows.
    const TCaso casos[] = {
        {"browse", [] {}, true, true, false, false},
        {"edit", [this] { Cds().Edit(); }, false, true, true, true},
        {"insert", [this] { Cds().Append(); }, false, true, true, true},
    };
    for (const TCaso &c : casos) {
        // Puts the dataset back into browse state, so that each row starts from the same point
        // whatever the one before it left open.
        Cds().Cancel();
        c.Prepara();
        HabilitaBotoesFrame(&frame, &Cds());
        EXPECT_EQ(frame.BtnIncluir->isEnabled(), c.Incluir) << c.Nome;
        EXPECT_EQ(frame.BtnExcluir->isEnabled(), c.Excluir) << c.Nome;
        EXPECT_EQ(frame.BtnConfirmar->isEnabled(), c.Confirmar) << c.Nome;
        EXPECT_EQ(frame.BtnCancelar->isEnabled(), c.Cancelar) << c.Nome;
    }
    // A button with a Tag keeps its state, Cancelar excepted.
    Cds().Cancel();
    for (TBitBtn *b : {frame.BtnIncluir, frame.BtnConfirmar, frame.BtnCancelar})
        b->Tag = 1;
    // Incluir and Confirmar are set to the opposite of what browse state would give them, so
    // finding them unchanged shows that the Tag was respected. Cancelar starts enabled and must be
    // disabled in spite of its Tag.
    frame.BtnIncluir->setEnabled(false);
    frame.BtnConfirmar->setEnabled(true);
    frame.BtnCancelar->setEnabled(true);
    HabilitaBotoesFrame(&frame, &Cds());
    EXPECT_FALSE(frame.BtnIncluir->isEnabled());
    EXPECT_TRUE(frame.BtnConfirmar->isEnabled());
    EXPECT_FALSE(frame.BtnCancelar->isEnabled());
    // An empty dataset has nothing to delete.
    Exec(QStringLiteral("DELETE FROM TESTE_GRAVA"));
    // The row was deleted by SQL behind the dataset's back; closing and opening loads the now
    // empty table.
    Cds().Close();
    Cds().Open();
    HabilitaBotoesFrame(&frame, &Cds());
    EXPECT_FALSE(frame.BtnExcluir->isEnabled());
}

TEST(LibraryGrade, OrdenaGridColunaSortsByTheColumnsField) {
    TClientDataSet cds;
    TFieldDef nome, obs, dobro;
    nome.Name = QStringLiteral("NOME");
    nome.DataType = ftString;
    nome.Size = 10;
    obs.Name = QStringLiteral("OBS");
    obs.DataType = ftMemo;
    dobro.Name = QStringLiteral("DOBRO");
    dobro.DataType = ftFloat;
    dobro.Flags = fdCalculated;
    cds.SetFieldDefs({nome, obs, dobro});
    QStandardItemModel modelo(0, 3);
    modelo.setHorizontalHeaderLabels(
        {QStringLiteral("Nome"), QStringLiteral("Obs"), QStringLiteral("Dobro")});
    const QStringList campos = {QStringLiteral("NOME"), QStringLiteral("OBS"), QStringLiteral("DOBRO")};
    // The field's name travels in the header's UserRole because the visible title is a different
    // text: "Nome" is shown for the field NOME.
    for (int i = 0; i < 3; ++i)
        modelo.setHeaderData(i, Qt::Horizontal, campos[i], Qt::UserRole);
    QTableView grade;
    grade.setModel(&modelo);
    const auto cor = [&](int coluna) {
        return modelo.headerData(coluna, Qt::Horizontal, Qt::BackgroundRole);
    };

    OrdenaGridColuna(&cds, &grade, 0); // closed: nothing
    EXPECT_FALSE(cor(0).isValid());
    // Opens the dataset in memory from its field definitions, with no provider or database behind
    // it.
    cds.CreateDataSet();
    // Entered out of alphabetical order, so ANA coming first can only be the result of the sort.
    for (const char *n : {"CARLOS", "ANA", "BIA"}) {
        cds.Append();
        cds.FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromLatin1(n));
        cds.Post();
    }
    OrdenaGridColuna(&cds, &grade, 0);
    EXPECT_EQ(cds.IndexFieldNames(), QStringLiteral("NOME"));
    EXPECT_EQ(cor(0).value<QColor>(), QColor(0x77, 0xBB, 0xFF));
    EXPECT_EQ(cor(1).value<QColor>(), QApplication::palette().color(QPalette::Button));
    cds.First();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("ANA"));
    // The grid model of the datasets keeps the title colours itself.
    TDBGridModel modeloGrade(&cds);
    QTableView gradeDados;
    gradeDados.setModel(&modeloGrade);
    // Clears the sort left by the first grid; otherwise the expectation on NOME would hold even if
    // the next call did nothing.
    cds.SetIndexFieldNames(QString());
    OrdenaGridColuna(&cds, &gradeDados, 0);
    EXPECT_EQ(cds.IndexFieldNames(), QStringLiteral("NOME"));
    EXPECT_EQ(modeloGrade.TitleColor(0), QColor(0x77, 0xBB, 0xFF));
    EXPECT_EQ(modeloGrade.TitleColor(1), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(modeloGrade.headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
              QColor(0x77, 0xBB, 0xFF));
    // The order in force stays on NOME, yet the highlight goes from its title too, and the chosen
    // column does not get it: after such a call no title is marked as sorted.
    for (const int coluna : {1, 2}) { // memo and calculated fields do not sort
        OrdenaGridColuna(&cds, &grade, coluna);
        EXPECT_EQ(cds.IndexFieldNames(), QStringLiteral("NOME"));
        EXPECT_EQ(cor(0).value<QColor>(), QApplication::palette().color(QPalette::Button));
        EXPECT_EQ(cor(coluna).value<QColor>(), QApplication::palette().color(QPalette::Button));
    }
}

// The transaction guard: rolled back unless confirmed, a savepoint inside another, and the levels a failed
// step left open go with it.
TEST_F(LibraryGrava, TransactionGuardRollsBackUnlessConfirmed) {
    {
        // Leaves its block without Confirma, so the destructor rolls the insert back.
        TTransacao transacao;
        Exec(QStringLiteral("INSERT INTO TESTE_GRAVA (ID, NOME) VALUES (2, 'DESFEITO')"));
    }
    EXPECT_FALSE(Conexao.InTransaction());
    EXPECT_EQ(Nomes(), QStringLiteral("UM"));
    {
        TTransacao externa;
        Exec(QStringLiteral("INSERT INTO TESTE_GRAVA (ID, NOME) VALUES (3, 'TRES')"));
        {
            TTransacao interna(&Conexao);
            Exec(QStringLiteral("INSERT INTO TESTE_GRAVA (ID, NOME) VALUES (4, 'INTERNO')"));
        }
        // Depth 1 is the outer guard's own level. Its row TRES is still pending there, and the
        // Confirma that follows commits it without INTERNO.
        EXPECT_EQ(Conexao.TransactionDepth(), 1) << "the inner level alone was undone";
        externa.Confirma();
    }
    EXPECT_EQ(Nomes(), QStringLiteral("UM,TRES"));
    {
        TTransacao transacao;
        // Opens a second level that nobody closes. The guard's destructor has to undo this one as
        // well as its own, or the connection would stay in a transaction after the block.
        Conexao.StartTransaction(); // a step that failed before closing its own level
        Exec(QStringLiteral("INSERT INTO TESTE_GRAVA (ID, NOME) VALUES (5, 'ABERTO')"));
    }
    EXPECT_FALSE(Conexao.InTransaction());
    EXPECT_EQ(Nomes(), QStringLiteral("UM,TRES"));
}
