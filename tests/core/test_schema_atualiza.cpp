// The till schema: the base database made by the builder, brought to the last block by the upgrade run, from
// every starting point the terminal meets, and the rules its triggers and procedures keep.
#include "Instalacao.h"
#include "ProtectedStorage.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "TillDatabase.h"
#include "uAtualizaBanco.h"
#include "uLayoutTabelas.h"
#include "ZelimoTest.h"

#include <csignal>
#include <functional>
#include <ostream>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace {

const TResponsavelTecnico cRespTec{QStringLiteral("12345678000199"), QStringLiteral("Suporte D'Ávila"),
                                   QStringLiteral("suporte@exemplo.com.br"), QStringLiteral("11955550000"),
                                   // a sealed code is longer than the column block 38 made for it
                                   QStringLiteral("ENC1:") + QString(88, QLatin1Char('k'))};

// The configuration row a company gets on its first run, before any block.
const char *const cInsereConfig =
    "INSERT INTO CONFIG (ID_EMPRESA, CADASTRAR_CHEQUES, COMISSAO_INTEGRAL_SEG, COMISSAO_INTEGRAL_TER, "
    "COMISSAO_INTEGRAL_QUA, COMISSAO_INTEGRAL_QUI, COMISSAO_INTEGRAL_SEX, COMISSAO_INTEGRAL_SAB, "
    "COMISSAO_INTEGRAL_DOM, CONTROLAR_ESTCOMP, ZEL_EDITAR_CLI, NFE_VERSAODF) "
    "VALUES (1, 'N', 'F', 'F', 'F', 'F', 'F', 'F', 'F', 'N', 'N', 0)";

// The template files of this run live in a folder named after everything that shapes them (the schema texts,
// the builder, the upgrade and these tests' own rows), made under a lock so parallel test processes share
// them.
QString PastaModelos() {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QStringList fontes;
    for (const QString &nome :
         QDir(QStringLiteral(ZELIMO_SOURCE_DIR "/db")).entryList({QStringLiteral("*.sql")}))
        fontes << QStringLiteral(ZELIMO_SOURCE_DIR "/db/") + nome;
    fontes << QStringLiteral(ZELIMO_SOURCE_DIR "/scripts/mkdb")
           << QStringLiteral(ZELIMO_SOURCE_DIR "/src/core/uConstantes.cpp")
           << QStringLiteral(ZELIMO_SOURCE_DIR "/src/core/uAtualizaBanco.cpp") << QStringLiteral(__FILE__);
    for (const QString &fonte : fontes) {
        QFile f(fonte);
        if (f.open(QIODevice::ReadOnly)) hash.addData(f.readAll());
    }
    const QString pasta = QDir::tempPath() + QStringLiteral("/zelimo-schema-") +
                          QString::fromLatin1(hash.result().toHex().left(16));
    QDir().mkpath(pasta);
    return pasta;
}

// Makes the template file with the builder when it is missing; false when that fails.
bool GaranteModelo(const QString &arquivo, const std::function<bool(const QString &)> &constroi) {
    QLockFile trava(arquivo + QStringLiteral(".lock"));
    trava.setStaleLockTime(0);
    if (!trava.lock()) return false;
    if (QFile::exists(arquivo)) return true;
    const QString parcial = arquivo + QStringLiteral(".part");
    QFile::remove(parcial);
    if (!constroi(parcial)) return false;
    return QFile::rename(parcial, arquivo);
}

// The till database as the builder makes it from db/; each case works on a copy.
QString ArquivoBase() {
    const QString arquivo = PastaModelos() + QStringLiteral("/BASE.FDB");
    const bool ok = GaranteModelo(arquivo, [](const QString &alvo) {
        // Tests need no forced writes: every schema statement commits, and a throw-away file needs no fsync.
        return QProcess::execute(QStringLiteral(ZELIMO_SOURCE_DIR "/scripts/mkdb"), {alvo}) == 0 &&
               QProcess::execute(QStringLiteral("gfix"),
                                 {QStringLiteral("-write"), QStringLiteral("async"), alvo,
                                  QStringLiteral("-user"), QStringLiteral("SYSDBA")}) == 0;
    });
    return ok ? arquivo : QString();
}

class TRegistroProgresso : public IProgressoAtualizacao {
public:
    void MostraTexto(const QString &texto) override { Textos << texto; }
    void MostraBarra(int minimo, int maximo, int posicao) override {
        Minimo = minimo;
        Maximo = maximo;
        Posicoes << posicao;
    }
    QStringList Textos;
    QList<int> Posicoes;
    int Minimo = -1;
    int Maximo = -1;
};

} // namespace

// Rows printed readably when a comparison fails (internal to this file).
static void PrintTo(const QStringList &linhas, std::ostream *os) {
    *os << '[' << linhas.join(QStringLiteral("] [")).toStdString() << ']';
}

class SchemaTest : public ZelimoTest {
public:
    void TearDown() override {
        Conexao.Close();
        ZelimoTest::TearDown();
    }

    // A copy of the base database in the case's program folder, connected.
    void AbreBase() {
        const QString base = ArquivoBase();
        ASSERT_FALSE(base.isEmpty()) << "scripts/mkdb failed";
        const QString destino = TillDatabasePath();
        QDir().mkpath(QFileInfo(destino).absolutePath());
        QFile::remove(destino);
        ASSERT_TRUE(QFile::copy(base, destino));
        QFile(destino).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        Conecta(destino);
    }

    void Conecta(const QString &arquivo) { AbreBancoCaixa(Conexao, arquivo); }

    void Executa(const QString &sql) { Conexao.ExecuteDirect(sql); }

    QVariant Valor(const QString &sql) {
        TSQLQuery qry;
        qry.SQLConnection = &Conexao;
        qry.SQL().Add(sql);
        qry.Open();
        if (qry.IsEmpty() || qry.Fields(0)->IsNull()) return {};
        return qry.Fields(0)->Value();
    }

    // Every row of a query, its fields joined by "|" (nulls as "<null>").
    QStringList Linhas(const QString &sql) {
        TSQLQuery qry;
        qry.SQLConnection = &Conexao;
        qry.SQL().Add(sql);
        qry.Open();
        QStringList linhas;
        for (qry.First(); !qry.Eof(); qry.Next()) {
            QStringList campos;
            for (int i = 0; i < qry.FieldCount(); ++i)
                campos << (qry.Fields(i)->IsNull() ? QStringLiteral("<null>") : qry.Fields(i)->AsString());
            linhas << campos.join(QLatin1Char('|'));
        }
        return linhas;
    }

    void Atualiza() { AtualizaBanco(Conexao, &Progresso, cRespTec); }

    // What an earlier terminal left: every block up to n applied statement by statement, errors skipped.
    void AplicaAte(int n) {
        for (const auto &bloco : BlocosAtualizacao()) {
            if (bloco.Numero > n) break;
            for (const char *comando : bloco.Comandos) {
                try {
                    Executa(MontaComandoAtualizacao(comando, cRespTec));
                } catch (const std::exception &) {
                }
            }
        }
    }

    // The schema and the data the blocks write, as comparable text. System-made names (unnamed keys,
    // domains of plain columns) are left out, since they follow the order objects were made in.
    QStringList Retrato() {
        QStringList r;
        r << Linhas(QStringLiteral(
            "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), RF.RDB$FIELD_POSITION, "
            "F.RDB$FIELD_TYPE, "
            "F.RDB$FIELD_SUB_TYPE, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, "
            "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
            "CAST(COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) AS VARCHAR(200)), "
            "CASE WHEN RF.RDB$FIELD_SOURCE STARTING WITH 'RDB$' THEN '' ELSE TRIM(RF.RDB$FIELD_SOURCE) END "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
            "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 3"));
        QStringList indices = Linhas(QStringLiteral(
            "SELECT TRIM(I.RDB$RELATION_NAME), CASE WHEN I.RDB$INDEX_NAME STARTING WITH 'RDB$' THEN '' "
            "ELSE TRIM(I.RDB$INDEX_NAME) END, COALESCE(I.RDB$UNIQUE_FLAG, 0), TRIM(S.RDB$FIELD_NAME), "
            "COALESCE(TRIM(C.RDB$CONSTRAINT_TYPE), '') FROM RDB$INDICES I "
            "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
            "LEFT JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
            "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"));
        indices.sort();
        r << indices;
        r << Linhas(
            QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                           "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
        r << Linhas(
            QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
                           "COALESCE(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                           "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
        r << Linhas(QStringLiteral("SELECT TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE, "
                                   "CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$EXCEPTIONS ORDER BY 1"));
        r << Linhas(QStringLiteral(
            "SELECT TRIM(RDB$FIELD_NAME), RDB$FIELD_TYPE, RDB$CHARACTER_LENGTH, COALESCE(RDB$NULL_FLAG, 0), "
            "CAST(RDB$VALIDATION_SOURCE AS VARCHAR(200)), CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM "
            "RDB$FIELDS "
            "WHERE NOT RDB$FIELD_NAME STARTING WITH 'RDB$' AND NOT RDB$FIELD_NAME STARTING WITH 'MON$' "
            "AND NOT RDB$FIELD_NAME STARTING WITH 'SEC$' ORDER BY 1"));
        QStringList privilegios = Linhas(QStringLiteral(
            "SELECT TRIM(RDB$USER), TRIM(RDB$RELATION_NAME), TRIM(RDB$PRIVILEGE), RDB$GRANT_OPTION, "
            "RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES WHERE NOT RDB$RELATION_NAME STARTING WITH 'RDB$' "
            "AND NOT RDB$RELATION_NAME STARTING WITH 'MON$' AND NOT RDB$RELATION_NAME STARTING WITH 'SEC$'"));
        privilegios.sort();
        r << privilegios;
        for (const QString &gerador :
             Linhas(QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")))
            r << gerador + QLatin1Char('=') +
                     Valor(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(gerador)).toString();
        r << Linhas(QStringLiteral("SELECT * FROM VERSAO"));
        r << Linhas(QStringLiteral("SELECT * FROM CONFIG ORDER BY ID_EMPRESA"));
        r << Linhas(QStringLiteral("SELECT * FROM PRODUTOS_CLASSIFICACAO ORDER BY ID"));
        return r;
    }

    // The base with a company's configuration row, brought to the last block.
    void BaseAtualizada() {
        AbreBase();
        Executa(QString::fromLatin1(cInsereConfig));
        Atualiza();
    }

    // A copy of the base with a company's configuration row brought to the last block, made once per run.
    void AbreAtualizada() {
        const QString modelo = PastaModelos() + QStringLiteral("/ATUALIZADA.FDB");
        ASSERT_TRUE(GaranteModelo(modelo, [this](const QString &alvo) {
            BaseAtualizada();
            Conexao.Close();
            return QFile::copy(TillDatabasePath(), alvo);
        }));
        QDir().mkpath(QFileInfo(TillDatabasePath()).absolutePath());
        QFile::remove(TillDatabasePath());
        ASSERT_TRUE(QFile::copy(modelo, TillDatabasePath()));
        QFile(TillDatabasePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        Conecta(TillDatabasePath());
    }

    // The message of the database error a statement raises; empty when it runs.
    QString ErroDe(const QString &sql) {
        try {
            Executa(sql);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    TSQLConnection Conexao;
    TRegistroProgresso Progresso;
};

// ---- The builder and the run ------------------------------------------------------------------------------

TEST_F(SchemaTest, BaseShipsAtVersionFourInTheWindowsCharacterSet) {
    AbreBase();
    EXPECT_EQ(Valor(QStringLiteral("SELECT ID FROM VERSAO")).toInt(), 4);
    EXPECT_EQ(Valor(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE")).toString(),
              QStringLiteral("WIN1252"));
    // The one row of technical data the stock walk edits.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM DADOS_TECNICOS")).toInt(), 1);
}

TEST_F(SchemaTest, UpgradeBringsTheBaseToTheLastBlock) {
    AbreAtualizada();
    EXPECT_EQ(Valor(QStringLiteral("SELECT ID FROM VERSAO")).toInt(), UltimoBlocoAtualizacao());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM VERSAO")).toInt(), 1);
    // Data the blocks write on the existing configuration row.
    const QStringList config = Linhas(QStringLiteral(
        "SELECT ZEL_INC_OBSERVACAO, ZEL_TRAZ_NOTA_PENDENTE, NFE_SSL, VERIFICAR_LIMITECH, CUPOM_DUAS_VIAS, "
        "USA_PIANPAD_CPF, NFE_ADD_DADOS_TEC, FORCARGERARTAGREJ38, RESPTEC_CNPJ, RESPTEC_CONTATO, "
        "RESPTEC_EMAIL, "
        "RESPTEC_FONE, RESPTEC_IDCSRT, RESPTEC_HASHCSRT FROM CONFIG"));
    EXPECT_EQ(config, QStringList{QStringLiteral("F|F|4|N|N|N|S|3|12345678000199|Suporte D'Ávila|"
                                                 "suporte@exemplo.com.br|11955550000|2|") +
                                  cRespTec.HashCsrt});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, DESCRICAO FROM PRODUTOS_CLASSIFICACAO ORDER BY ID")),
              (QStringList{QStringLiteral("17|TRIBUTADO 27"), QStringLiteral("18|TRIBUTADO 13,2")}));
}

TEST_F(SchemaTest, SecondRunChangesNothing) {
    AbreAtualizada();
    const QStringList antes = Retrato();
    Atualiza();
    EXPECT_EQ(Retrato(), antes);
}

// Every starting point the terminal meets ends with the same schema and data.
TEST_F(SchemaTest, EveryStartingVersionEndsIdentical) {
    AbreAtualizada();
    const QStringList esperado = Retrato();
    Conexao.Close();

    const struct {
        const char *nome;
        std::function<void(SchemaTest &)> prepara;
    } casos[] = {
        {"sem VERSAO", [](SchemaTest &t) { t.Executa(QStringLiteral("DROP TABLE VERSAO")); }},
        {"VERSAO vazia", [](SchemaTest &t) { t.Executa(QStringLiteral("DELETE FROM VERSAO")); }},
        {"versao 46", [](SchemaTest &t) { t.AplicaAte(46); }},
        {"versao 47", [](SchemaTest &t) { t.AplicaAte(47); }},
        {"versao 82", [](SchemaTest &t) { t.AplicaAte(82); }},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        AbreBase();
        Executa(QString::fromLatin1(cInsereConfig));
        caso.prepara(*this);
        Atualiza();
        EXPECT_EQ(Retrato(), esperado);
        Conexao.Close();
    }
}

// A database at a later version gets only the later blocks: what the earlier ones would reset stays.
TEST_F(SchemaTest, IntermediateVersionGetsOnlyTheLaterBlocks) {
    const struct {
        int versao;
        const char *marca;
        const char *leitura;
        const char *esperado;
    } casos[] = {
        {30, nullptr, "SELECT NFE_SSL FROM CONFIG", "4"},
        {31, "UPDATE CONFIG SET NFE_SSL = 7", "SELECT NFE_SSL FROM CONFIG", "7"},
        {46, "UPDATE CONFIG SET ZEL_TRAZ_NOTA_PENDENTE = 'T'", "SELECT ZEL_TRAZ_NOTA_PENDENTE FROM CONFIG",
         "T"},
        {47, "UPDATE CONFIG SET USA_PIANPAD_CPF = 'S'", "SELECT USA_PIANPAD_CPF FROM CONFIG", "S"},
        {82, "UPDATE CONFIG SET USA_PIANPAD_CPF = 'S'", "SELECT USA_PIANPAD_CPF FROM CONFIG", "S"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.versao);
        AbreBase();
        Executa(QString::fromLatin1(cInsereConfig));
        AplicaAte(caso.versao);
        if (caso.marca) Executa(QString::fromLatin1(caso.marca));
        Atualiza();
        EXPECT_EQ(Valor(QString::fromLatin1(caso.leitura)).toString(), QString::fromLatin1(caso.esperado));
        EXPECT_EQ(Valor(QStringLiteral("SELECT ID FROM VERSAO")).toInt(), UltimoBlocoAtualizacao());
        Conexao.Close();
    }
}

// The splash: the version step, a label per statement, the bar up to the last block; a pause per step.
TEST_F(SchemaTest, ProgressAndPausesOfAnUpToDateDatabase) {
    AbreAtualizada();
    Progresso = {};
    const qsizetype pausasAntes = Clock.Sleeps().size();
    Atualiza();

    int passos5a46 = 0;
    for (const auto &bloco : BlocosAtualizacao())
        if (bloco.Numero <= 46) passos5a46 += int(bloco.Comandos.size());
    const int passosUltimo = int(BlocosAtualizacao().back().Comandos.size());
    EXPECT_EQ(Clock.Sleeps().size() - pausasAntes, passos5a46 + passosUltimo);
    for (qsizetype i = pausasAntes; i < Clock.Sleeps().size(); ++i)
        EXPECT_EQ(Clock.Sleeps()[i], cPausaComandoAtualizacao);

    ASSERT_FALSE(Progresso.Textos.isEmpty());
    EXPECT_EQ(Progresso.Textos.first(), QStringLiteral("Carregando: Verificando versão BD."));
    EXPECT_EQ(Progresso.Textos.at(1), QStringLiteral("Carregando: Aplicando Update 5 no BD."));
    EXPECT_EQ(Progresso.Textos.last(),
              QStringLiteral("Carregando: Aplicando Update %1 no BD.").arg(UltimoBlocoAtualizacao()));
    EXPECT_EQ(Progresso.Minimo, 0);
    EXPECT_EQ(Progresso.Maximo, UltimoBlocoAtualizacao());
    EXPECT_EQ(Progresso.Posicoes.first(), 0);
    EXPECT_EQ(Progresso.Posicoes.last(), UltimoBlocoAtualizacao());
}

// A version that is not a number: blocks 5 to 46 are skipped inside their steps, and the conversion before
// block 47 raises out of the run.
TEST_F(SchemaTest, VersionThatIsNotANumberStopsBeforeBlock47) {
    AbreBase();
    Executa(QStringLiteral("UPDATE VERSAO SET ID = NULL"));
    EXPECT_THROW(Atualiza(), EConvertError);
    EXPECT_TRUE(Valor(QStringLiteral("SELECT ID FROM VERSAO")).isNull());
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CONFIG' "
                             "AND RDB$FIELD_NAME = 'ZEL_INC_OBSERVACAO'"))
            .toInt(),
        0);
}

// No till database: the lookup failure is told, then the run stops at the version conversion.
TEST_F(SchemaTest, UnreachableDatabaseTellsTheFirstLookupFailure) {
    Conexao.DriverName = QStringLiteral("Firebird");
    Conexao.Database = Folder.Path(QStringLiteral("Dados/NAO_EXISTE.FDB"));
    Conexao.User_Name = QStringLiteral("SYSDBA");
    Dialogs.ExpectBox(QStringLiteral("Falha na consulta inicial ao banco de dados."));
    EXPECT_THROW(Atualiza(), EConvertError);
}

// ---- Whole or not at all ---------------------------------------------------------------------------------

// A whole upgrade leaves nothing beside the database: its copy is removed.
TEST_F(SchemaTest, AWholeUpgradeLeavesNoCopyBesideTheDatabase) {
    AbreBase();
    EXPECT_TRUE(AtualizaBanco(Conexao, &Progresso, cRespTec));
    EXPECT_EQ(Valor(QStringLiteral("SELECT ID FROM VERSAO")).toInt(), UltimoBlocoAtualizacao());
    EXPECT_EQ(QDir(QFileInfo(TillDatabasePath()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("DADOS.FDB")});
}

// The disk stops taking the file in the middle of the upgrade (the system's file-size limit reached at the
// file's size after some blocks, as a disk that fills up while the upgrade runs): the upgrade stops at the
// first statement that cannot be written, the version of that block is never stored, the database goes back
// to what it was before the first statement, and the operator is told what failed.
TEST_F(SchemaTest, AnUpgradeTheDiskStopsTakingIsPutBackAsItWas) {
    AbreBase();
    Executa(QString::fromLatin1(cInsereConfig));
    const QStringList antes = Retrato();
    const qint64 tamanhoAntes = QFileInfo(TillDatabasePath()).size();

    void (*sinalAntes)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    getrlimit(RLIMIT_FSIZE, &original);
    int passos = 0;
    const QString arquivo = TillDatabasePath();
    // After 40 statement steps (block 10 on) the file may grow no more.
    auto pausa = [&](unsigned) {
        if (++passos != 40) return;
        rlimit limite = original;
        limite.rlim_cur = rlim_t(QFileInfo(arquivo).size());
        setrlimit(RLIMIT_FSIZE, &limite);
    };
    Dialogs
        .ExpectBox(
            QStringLiteral("A atualização do banco de dados do caixa não pôde ser concluída (atualização "))
        .Containing();
    const bool atualizou = AtualizaBanco(Conexao, &Progresso, cRespTec, pausa);
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, sinalAntes);

    EXPECT_FALSE(atualizou);
    ASSERT_GE(passos, 40);
    Dialogs.VerifyAllShown();
    for (const QString &texto : Dialogs.Texts()) {
        EXPECT_TRUE(texto.contains(QStringLiteral("devolvido como estava antes da atualização (versão 4)")))
            << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("File too large"))) << texto.toStdString();
    }
    // The file as it was, attached again: every object and row, the version of before, and no copy left.
    EXPECT_EQ(QFileInfo(TillDatabasePath()).size(), tamanhoAntes);
    EXPECT_EQ(Retrato(), antes);
    EXPECT_EQ(QDir(QFileInfo(TillDatabasePath()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("DADOS.FDB")});
    // The next start, with room again, upgrades it whole.
    EXPECT_TRUE(AtualizaBanco(Conexao, &Progresso, cRespTec, [](unsigned) {}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT ID FROM VERSAO")).toInt(), UltimoBlocoAtualizacao());
}

// ---- The schema the Parts describe -----------------------------------------------------------------------

namespace {

// Firebird type codes of RDB$FIELDS.
struct TTipoFisico {
    int Tipo;
    int SubTipo;
};

TTipoFisico TipoEsperado(const TCampoTabela &c) {
    switch (c.Tipo) {
    case tcTexto:
        return {37, 0};
    case tcTextoFixo:
        return {14, 0};
    case tcInteiro:
        return {8, 0};
    case tcInteiro64:
        return {16, 0};
    case tcDouble:
        return {27, 0};
    case tcSingle:
        return {10, 0};
    case tcTimeStamp:
        return {35, 0};
    case tcData:
        return {12, 0};
    case tcHora:
        return {13, 0};
    case tcMemo:
        return {261, 1};
    case tcBlob:
        return {261, 0};
    case tcNumerico:
        return {16, 1};
    }
    return {0, 0};
}

} // namespace

// Every table and column of the layouts, with type, width, not-null mark and key, and nothing else.
TEST_F(SchemaTest, ColumnLayoutsMatchTheUpgradedDatabase) {
    AbreAtualizada();
    struct TColunaFisica {
        int Tipo, SubTipo, Tamanho, Precisao, Escala;
        bool NaoNulo, TemPadrao;
    };
    QHash<QString, QHash<QString, TColunaFisica>> fisico;
    for (const QString &linha : Linhas(QStringLiteral(
             "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
             "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), COALESCE(F.RDB$CHARACTER_LENGTH, 0), "
             "COALESCE(F.RDB$FIELD_PRECISION, 0), COALESCE(F.RDB$FIELD_SCALE, 0), "
             "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
             "IIF(RF.RDB$DEFAULT_SOURCE IS NULL AND F.RDB$DEFAULT_SOURCE IS NULL, 0, 1) "
             "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
             "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
             "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"))) {
        const QStringList v = linha.split(QLatin1Char('|'));
        fisico[v[0]][v[1]] = {v[2].toInt(), v[3].toInt(),      v[4].toInt(),     v[5].toInt(),
                              v[6].toInt(), v[7].toInt() != 0, v[8].toInt() != 0};
    }
    QHash<QString, QStringList> chaves;
    for (const QString &linha : Linhas(QStringLiteral(
             "SELECT TRIM(C.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
             "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
             "WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY 1, S.RDB$FIELD_POSITION"))) {
        const QStringList v = linha.split(QLatin1Char('|'));
        chaves[v[0]] << v[1];
    }

    QSet<QString> tabelasDosLayouts;
    for (const TLayoutTabela &layout : LayoutsTabelas()) {
        const QString tabela = QString::fromLatin1(layout.Tabela);
        tabelasDosLayouts.insert(tabela);
        ASSERT_TRUE(fisico.contains(tabela)) << layout.Tabela;
        const auto &colunas = fisico[tabela];
        EXPECT_EQ(colunas.size(), qsizetype(layout.Campos.size()))
            << layout.Tabela << ": columns not in the layout";
        QStringList chaveLayout;
        for (const TCampoTabela &c : layout.Campos) {
            SCOPED_TRACE(QStringLiteral("%1.%2").arg(tabela, QString::fromLatin1(c.Nome)).toStdString());
            ASSERT_TRUE(colunas.contains(QString::fromLatin1(c.Nome)));
            const TColunaFisica &f = colunas[QString::fromLatin1(c.Nome)];
            const TTipoFisico esperado = TipoEsperado(c);
            if (c.Tipo == tcNumerico) {
                EXPECT_EQ(f.Precisao, c.Tamanho);
                EXPECT_EQ(f.Escala, -2);
            } else {
                EXPECT_EQ(f.Tipo, esperado.Tipo);
                EXPECT_EQ(f.SubTipo, esperado.SubTipo);
            }
            if (c.Tipo == tcTexto || c.Tipo == tcTextoFixo) {
                EXPECT_EQ(f.Tamanho, c.Tamanho);
            }
            if (c.Obrigatorio() || c.Chave()) {
                EXPECT_TRUE(f.NaoNulo);
            } else if (f.NaoNulo) {
                EXPECT_TRUE(f.TemPadrao) << "not null without a default, yet not required by its dataset";
            }
            if (c.Chave()) chaveLayout << QString::fromLatin1(c.Nome);
        }
        if (!chaveLayout.isEmpty()) {
            EXPECT_EQ(chaves.value(tabela), chaveLayout) << layout.Tabela;
        }
    }
    QSet<QString> tabelasFisicas(fisico.keyBegin(), fisico.keyEnd());
    tabelasFisicas.remove(QStringLiteral("VERSAO"));
    EXPECT_EQ(tabelasFisicas, tabelasDosLayouts);
}

TEST_F(SchemaTest, GeneratorsTriggersProceduresAndExceptionOfTheUpgradedDatabase) {
    AbreAtualizada();
    const auto conjunto = [this](const char *sql) {
        const QStringList linhas = Linhas(QString::fromLatin1(sql));
        return QSet<QString>(linhas.begin(), linhas.end());
    };
    const QStringList geradores =
        QStringLiteral(
            "ZELIMO_ID ZELIMO_ITENS_ID ZELIMO_FORMAPAG_ID ZELIMO_COMPOSICAO_ITEM_ID NUMPV_ID CONTATO_ADC_ID "
            "ENDERECO_ID AGENDA_ID FUNCIONARIO_ID USUARIOS_ID GRUPO_ID SUBGRUPO_ID PRODUTOS_ID "
            "PRODUTOS_CLASSIFICACAO_ID PRODUTO_FORNECEDOR_ID TABELA_COMISSAO_ID ZELIMO_CLASSIFICACAO_ID "
            "FORMA_PAGTO_ID "
            "CONTADOR_ID EMPRESA_ID DADOS_TECNICOS_ID PRODUTO_ALIQUOTA_ID CAIXA_ID CAIXA_MOV_ID ESTOQUE_ID "
            "MOVIMENTO_EST_ID FECHAMENTO_EST_ID CONTAS_ID CHEQUES_ID COMPRAS_ID COMPRAS_ITENS_ID "
            "ORD_SERVICO_ID "
            "OS_HORAS_ID MESAS_ID MESAS_ABERTAS_ID MESAS_ITENS_ID RECARGAS_ID REGISTRO60M_ID REGISTRO60A_ID "
            "REGISTRO61_ID CONTROLEDOCECF_ID CONFIG_POSTO_ID BICOS_ABASTEC_ID BOMBAS_ABASTEC_ID "
            "TANQUES_ABASTEC_ID "
            "PLACAS_ABASTEC_ID ZELIMO_ITENS_OBS_ID ZELIMO_SENHA_ID SENHA_ID SCA_PROMOCOES_ID "
            "SCA_DET_COND_ITENS_ID "
            "SCA_DET_BENE_ITENS_ID SCA_FECHAMENTO_ID PIX_PAGAMENTO_ID")
            .split(QLatin1Char(' '));
    EXPECT_EQ(
        conjunto(
            "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
        QSet<QString>(geradores.begin(), geradores.end()));
    EXPECT_EQ(
        conjunto(
            "SELECT TRIM(RDB$TRIGGER_NAME) || '|' || TRIM(RDB$RELATION_NAME) || '|' || "
            "COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
        (QSet<QString>{QStringLiteral("CAIXA_BI|CAIXA|0"), QStringLiteral("CAIXA_MOV_BI|CAIXA_MOV|0"),
                       QStringLiteral("ZELIMO_BI|ZELIMO|0"),
                       QStringLiteral("PRODUTOS_CLASSIFICACAO_BI|PRODUTOS_CLASSIFICACAO|0"),
                       QStringLiteral("ZELIMO_ITEM_OBSERVACAO_BI|ZELIMO_ITEM_OBSERVACAO|0"),
                       QStringLiteral("SENHA_BI|SENHA|0"),
                       QStringLiteral("SCA_FECHAMENTO_BI|SCA_FECHAMENTO|0"),
                       QStringLiteral("CAIXA_MOV_BD0|CAIXA_MOV|0"),
                       QStringLiteral("ZELIMO_FORMAPAG_BI|ZELIMO_FORMAPAG|0"),
                       QStringLiteral("ZELIMO_CANCELADO_BU|ZELIMO|0"),
                       QStringLiteral("CAIXA_FECHADO_BU|CAIXA|0")}));
    EXPECT_EQ(
        conjunto(
            "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
        (QSet<QString>{QStringLiteral("PROC_RECALCULA_ICMS_TOTAL"), QStringLiteral("CONTATO_IU"),
                       QStringLiteral("PRODUTOS_IU"), QStringLiteral("NFE_XML_IU"),
                       QStringLiteral("REGISTRA_COMANDAS"), QStringLiteral("PROC_RATEIA_DESCONTO_ITENS"),
                       QStringLiteral("PROC_APLICA_DESC_ATACADO"), QStringLiteral("EXTRACT_ONLY_NUMBER"),
                       QStringLiteral("NFE_XML_EVENTO_IU"), QStringLiteral("PROC_RESUMO_CAIXA")}));
    EXPECT_EQ(conjunto("SELECT TRIM(RDB$EXCEPTION_NAME) || '|' || RDB$MESSAGE FROM RDB$EXCEPTIONS"),
              QSet<QString>{QStringLiteral("EXCLUI_SANGRIA|NAO E PERMITIDO EXCLUIR SANGRIA OU SUPRIMENTO")});
    EXPECT_EQ(
        conjunto("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                 "AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$' AND RDB$INDEX_NAME NOT STARTING WITH 'PK_' "
                 "AND RDB$INDEX_NAME NOT STARTING WITH 'FK_'"),
        (QSet<QString>{QStringLiteral("SCA_PROMOCOES_TITULO"), QStringLiteral("ZELIMO_IDX_DATA_ENTREGA"),
                       QStringLiteral("ZELIMO_IDX_CONFIRMADA"), QStringLiteral("ZELIMO_IDX_CANCELADA"),
                       QStringLiteral("ZELIMO_IDX_DATA_ZELIMO"), QStringLiteral("ESTOQUE_IDX_PRODUTO"),
                       QStringLiteral("PRODUTOS_IDX_EAN13"), QStringLiteral("ZELIMO_ITENS_IDX_ZELIMO"),
                       QStringLiteral("ZELIMO_FORMAPAG_IDX_ZELIMO"),
                       QStringLiteral("ZELIMO_FORMAPAG_IDX_SINC"), QStringLiteral("ZELIMO_ITEM_OBS_IDX_ITEM"),
                       QStringLiteral("CAIXA_MOV_IDX_CAIXA"), QStringLiteral("CAIXA_MOV_IDX_ZELIMO"),
                       QStringLiteral("MOVIMENTO_EST_IDX_PRODUTO")}));
    EXPECT_EQ(
        conjunto("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$FIELDS WHERE RDB$FIELD_NAME NOT STARTING WITH 'RDB$' "
                 "AND RDB$FIELD_NAME NOT STARTING WITH 'MON$' AND RDB$FIELD_NAME NOT STARTING WITH 'SEC$'"),
        (QSet<QString>{QStringLiteral("DAtivo"), QStringLiteral("DValor"), QStringLiteral("DCodigoLivre"),
                       QStringLiteral("DConfirma"), QStringLiteral("DStatusContig")}));
}

// ---- Rules of the triggers and procedures ----------------------------------------------------------------

namespace {

const char *const cInsereZelimo =
    "INSERT INTO ZELIMO (ID, IDCLIENTE, ID_VENDEDOR, ID_CLASSIFICACAO, IDEMPRESA, "
    "DATA_ZELIMO, VALOR, DESCONTO, VALOR_TOTAL, SINCRONIZADO) "
    "VALUES (%1, 1, 1, 1, 1, '%2', %3, %4, %5, %6)";

QString Zelimo(int id, const char *data = "15.01.2025", const char *sincronizado = "NULL", double valor = 0,
               double desconto = 0, double total = 0) {
    return QString::fromLatin1(cInsereZelimo)
        .arg(id)
        .arg(QString::fromLatin1(data))
        .arg(valor)
        .arg(desconto)
        .arg(total)
        .arg(QString::fromLatin1(sincronizado));
}

QString Item(int id, int zelimo, int produto, double quantidade, double valor) {
    return QStringLiteral(
               "INSERT INTO ZELIMO_ITENS (ID, IDZELIMO, IDPRODUTO, QUANTIDADE, VALOR, VALOR_TOTAL) "
               "VALUES (%1, %2, %3, %4, %5, %6)")
        .arg(id)
        .arg(zelimo)
        .arg(produto)
        .arg(quantidade)
        .arg(valor)
        .arg(quantidade * valor);
}

} // namespace

// Supplies and withdrawals (no zelimo) cannot be deleted; a sale's movement can.
TEST_F(SchemaTest, CashMovementDeleteRefusedWhenTiedToNoZelimo) {
    AbreAtualizada();
    const struct {
        int id;
        const char *idZelimo;
        bool recusado;
    } casos[] = {{1, "NULL", true}, {2, "0", true}, {3, "7", false}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.id);
        Executa(QStringLiteral("INSERT INTO CAIXA_MOV (ID, ID_CAIXA, IDFUNC, IDZELIMO, VALOR, DC) "
                               "VALUES (%1, 1, 1, %2, 10, 'C')")
                    .arg(caso.id)
                    .arg(QString::fromLatin1(caso.idZelimo)));
        const QString erro = ErroDe(QStringLiteral("DELETE FROM CAIXA_MOV WHERE ID = %1").arg(caso.id));
        if (caso.recusado) {
            EXPECT_TRUE(erro.contains(QLatin1String("NAO E PERMITIDO EXCLUIR SANGRIA OU SUPRIMENTO")))
                << erro.toStdString();
        } else {
            EXPECT_EQ(erro, QString());
        }
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOV WHERE ID = %1").arg(caso.id)).toInt(),
                  caso.recusado ? 1 : 0);
    }
}

// New sessions, movements and zelimos start unsent, also when the writer passes an explicit null.
TEST_F(SchemaTest, NewRowsStartUnsent) {
    AbreAtualizada();
    Executa(QStringLiteral("INSERT INTO CAIXA (ID, IDFUNC, IDEMPRESA, IDOPERADOR) VALUES (1, 1, 1, 1)"));
    Executa(QStringLiteral("INSERT INTO CAIXA (ID, IDFUNC, IDEMPRESA, IDOPERADOR, SINCRONIZADO) "
                           "VALUES (2, 1, 1, 1, NULL)"));
    Executa(QStringLiteral("INSERT INTO CAIXA_MOV (ID, ID_CAIXA, IDFUNC) VALUES (1, 1, 1)"));
    Executa(
        QStringLiteral("INSERT INTO CAIXA_MOV (ID, ID_CAIXA, IDFUNC, SINCRONIZADO) VALUES (2, 1, 1, NULL)"));
    Executa(
        QStringLiteral("INSERT INTO CAIXA_MOV (ID, ID_CAIXA, IDFUNC, SINCRONIZADO) VALUES (3, 1, 1, 'S')"));
    Executa(Zelimo(1));
    Executa(Zelimo(2, "15.01.2025", "'S'"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT SINCRONIZADO FROM CAIXA ORDER BY ID")),
              (QStringList{QStringLiteral("N"), QStringLiteral("N")}));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT SINCRONIZADO FROM CAIXA_MOV ORDER BY ID")),
              (QStringList{QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("S")}));
    EXPECT_EQ(Linhas(QStringLiteral(
                  "SELECT SINCRONIZADO, STATUS_CONTING_SRV, SINC_SCANTECH FROM ZELIMO ORDER BY ID")),
              (QStringList{QStringLiteral("N|P|N"), QStringLiteral("S|P|N")}));
}

// Rows inserted without an id take the next value of their generator (SCA_FECHAMENTO also for an id of 0).
TEST_F(SchemaTest, IdsFromGeneratorsWhenLeftOut) {
    AbreAtualizada();
    Executa(QStringLiteral(
        "INSERT INTO SENHA (ID, IDZELIMO, DATA, SENHA) VALUES (NULL, 1, CURRENT_TIMESTAMP, 5)"));
    Executa(QStringLiteral("INSERT INTO ZELIMO_ITEM_OBSERVACAO (IDZELIMO, IDZELIMOITEM, OBSERVACAO) "
                           "VALUES (1, 1, 'SEM CEBOLA')"));
    Executa(QStringLiteral("INSERT INTO SCA_FECHAMENTO (ID, DATA_CAIXA) VALUES (0, CURRENT_DATE)"));
    Executa(QStringLiteral("INSERT INTO SCA_FECHAMENTO (DATA_CAIXA) VALUES (CURRENT_DATE)"));
    Executa(QStringLiteral("INSERT INTO PRODUTOS_CLASSIFICACAO (DESCRICAO) VALUES ('ISENTO')"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID FROM SENHA")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID FROM ZELIMO_ITEM_OBSERVACAO")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID FROM SCA_FECHAMENTO ORDER BY ID")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Classification 17 came without the generator: generated ids stay clear of it.
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT ID FROM PRODUTOS_CLASSIFICACAO WHERE DESCRICAO = 'ISENTO'")).toInt(),
        19);
    EXPECT_EQ(Valor(QStringLiteral("SELECT GEN_ID(PIX_PAGAMENTO_ID, 1) FROM RDB$DATABASE")).toLongLong(), 1);
}

// Block 59 marks the zelimos of 2022 on as already reported; older ones keep no mark.
TEST_F(SchemaTest, ZelimosSince2022MarkedReportedByBlock59) {
    AbreBase();
    Executa(Zelimo(1, "10.05.2021"));
    Executa(Zelimo(2, "03.02.2023"));
    Atualiza();
    Executa(Zelimo(3, "15.01.2025"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, SINC_SCANTECH, STATUS_CONTING_SRV FROM ZELIMO ORDER BY ID")),
              (QStringList{QStringLiteral("1|<null>|P"), QStringLiteral("2|S|P"), QStringLiteral("3|N|P")}));
}

// The payments already in the till when their flag comes: unsent when the push of the last day would still
// have sent them or their closed sale has not gone yet, sent otherwise; new ones start unsent. A zelimo
// cancelled after it was sent is unsent again; its flags set afterwards stay.
TEST_F(SchemaTest, PaymentFlagsOfBlock88AndTheCancelledZelimoGoingAgain) {
    AbreBase();
    Executa(Zelimo(1, "10.05.2021", "'S'"));
    Executa(Zelimo(2, "10.05.2021", "'N'"));
    Executa(Zelimo(3, "10.05.2021", "'N'"));
    Executa(Zelimo(4, "TODAY", "'S'"));
    Executa(QStringLiteral("UPDATE ZELIMO SET CONFIRMADA = IIF(ID = 3, 'N', 'S'), CANCELADO = 'N'"));
    for (int id = 1; id <= 4; ++id)
        Executa(QStringLiteral("INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VINCULAR) VALUES (%1, %1, 'N')")
                    .arg(id));
    Atualiza();
    Executa(QStringLiteral("INSERT INTO ZELIMO_FORMAPAG (ID, IDZELIMO, VINCULAR) VALUES (5, 1, 'N')"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, SINCRONIZADO FROM ZELIMO_FORMAPAG ORDER BY ID")),
              (QStringList{QStringLiteral("1|S"), QStringLiteral("2|N"), QStringLiteral("3|S"),
                           QStringLiteral("4|N"), QStringLiteral("5|N")}));

    Executa(QStringLiteral("UPDATE ZELIMO SET CANCELADO = 'S' WHERE ID IN (1, 2)"));
    Executa(QStringLiteral("UPDATE ZELIMO SET SINCRONIZADO = 'S' WHERE ID = 2"));
    Executa(QStringLiteral("UPDATE ZELIMO SET VALOR = 3 WHERE ID = 4"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, SINCRONIZADO FROM ZELIMO ORDER BY ID")),
              (QStringList{QStringLiteral("1|N"), QStringLiteral("2|S"), QStringLiteral("3|N"),
                           QStringLiteral("4|S")}));
}

// The stock mark the sales already in the till get: one its booking closed (its session or its sale movement)
// that stands took its stock out when its classification says so; a cancelled one gave it back, one the
// last-zelimo cancel sent back to the pending deliveries (its canceller set) gave it back then, and an open
// one took nothing.
TEST_F(SchemaTest, StockMarkOfBlock92ForTheSalesAlreadyThere) {
    AbreBase();
    AplicaAte(91);
    Executa(QStringLiteral("INSERT INTO ZELIMO_CLASSIFICACAO (ID, DESCRICAO, TIPO, TIPO_MOVIMENTO, "
                           "BAIXAR_ESTOQUE) VALUES (2, 'SEM ESTOQUE', 1, 1, 'N')"));
    for (int id = 1; id <= 6; ++id)
        Executa(Zelimo(id));
    Executa(QStringLiteral("UPDATE ZELIMO SET ID_CAIXA = 1 WHERE ID IN (1, 2, 4, 5)"));
    Executa(QStringLiteral("UPDATE ZELIMO SET ID_CLASSIFICACAO = 2 WHERE ID = 5"));
    Executa(QStringLiteral("UPDATE ZELIMO SET CANCELADO = 'S', IDUSUARIOCANC = 3 WHERE ID = 2"));
    Executa(QStringLiteral(
        "UPDATE ZELIMO SET IDUSUARIOCANC = 0, ABASTECIMENTO = 'S', STATUS_ABASTEC = 1 WHERE ID = 4"));
    Executa(QStringLiteral(
        "INSERT INTO CAIXA_MOV (ID, ID_CAIXA, IDFUNC, IDZELIMO, VALOR, DC) VALUES (1, 1, 1, 6, 10, 'C')"));
    Atualiza();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, ESTOQUE_BAIXADO FROM ZELIMO ORDER BY ID")),
              (QStringList{QStringLiteral("1|S"), QStringLiteral("2|<null>"), QStringLiteral("3|<null>"),
                           QStringLiteral("4|<null>"), QStringLiteral("5|<null>"), QStringLiteral("6|S")}));
}

TEST_F(SchemaTest, ExtractOnlyNumberKeepsTheDigits) {
    AbreAtualizada();
    const struct {
        const char *texto;
        const char *retorno;
    } casos[] = {{"ab1-2c3", "123"}, {"abc", nullptr}, {"(11) 95555-0000", "11955550000"}, {"", nullptr}};
    for (const auto &caso : casos) {
        const QVariant r = Valor(QStringLiteral("SELECT RETORNO FROM EXTRACT_ONLY_NUMBER('%1')")
                                     .arg(QString::fromLatin1(caso.texto)));
        if (caso.retorno) {
            EXPECT_EQ(r.toString(), QString::fromLatin1(caso.retorno)) << caso.texto;
        } else {
            EXPECT_TRUE(r.isNull()) << caso.texto;
        }
    }
}

// Wholesale price from the box quantity on, discount and total truncated to cents; no box quantity, no
// discount.
TEST_F(SchemaTest, WholesaleDiscountTruncatedAndOnlyFromTheBoxQuantity) {
    AbreAtualizada();
    Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, DESCRICAO, ATIVO, EDITA_DESC_ZEL, BENS_CONSUMO, "
                           "PROD_COMPONENTE, QUANT_CAIXA, PRECO_VENDA, PRECO_ATACADO) "
                           "VALUES (1, 'AGUA', 'T', 'N', 'N', 'N', 3, 10, 8.333)"));
    Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, DESCRICAO, ATIVO, EDITA_DESC_ZEL, BENS_CONSUMO, "
                           "PROD_COMPONENTE, QUANT_CAIXA, PRECO_VENDA, PRECO_ATACADO) "
                           "VALUES (2, 'PAO', 'T', 'N', 'N', 'N', 0, 5, 4)"));
    Executa(Zelimo(1));
    Executa(Item(1, 1, 1, 1, 10));
    Executa(Item(2, 1, 1, 2, 10));
    Executa(Item(3, 1, 2, 4, 5));
    Executa(QStringLiteral("UPDATE ZELIMO_ITENS SET DESCONTO = 1 WHERE ID = 3"));
    Executa(QStringLiteral("EXECUTE PROCEDURE PROC_APLICA_DESC_ATACADO(1)"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ID, DESCONTO, VALOR_TOTAL FROM ZELIMO_ITENS ORDER BY ID")),
              (QStringList{QStringLiteral("1|1,66|8,33"), QStringLiteral("2|3,33|16,66"),
                           QStringLiteral("3|0|20")}));
}

TEST_F(SchemaTest, ZelimoDiscountSpreadOverItems) {
    AbreAtualizada();
    Executa(Zelimo(1, "15.01.2025", "NULL", 100, 10, 90));
    Executa(Item(1, 1, 1, 1, 60));
    Executa(Item(2, 1, 1, 1, 40));
    // A zelimo of no value carrying a discount is left as it is.
    Executa(Zelimo(2, "15.01.2025", "NULL", 0, 5, 0));
    Executa(Item(3, 2, 1, 1, 0));
    Executa(QStringLiteral("EXECUTE PROCEDURE PROC_RATEIA_DESCONTO_ITENS(1)"));
    EXPECT_EQ(ErroDe(QStringLiteral("EXECUTE PROCEDURE PROC_RATEIA_DESCONTO_ITENS(2)")), QString());
    EXPECT_EQ(
        Linhas(QStringLiteral("SELECT ID, DESCONTO_TOTAL, VALOR_TOTAL FROM ZELIMO_ITENS ORDER BY ID")),
        (QStringList{QStringLiteral("1|6|54"), QStringLiteral("2|4|36"), QStringLiteral("3|<null>|0")}));
}

// Customers from the server: inserted, then updated by id; texts cut to the columns, dates as dd.mm.yyyy.
TEST_F(SchemaTest, CustomerProcedureInsertsThenUpdatesById) {
    AbreAtualizada();
    const QString chamada = QStringLiteral(
        "execute procedure contato_iu ( 5, '%1', 'RUA DAS FLORES', '10', 'CENTRO', 'SÃO PAULO', '01001000', "
        "'1155550000', '', '11955550000', '12345678909', '%2', '', '', '', '', '', '01.02.2020', "
        "'30.12.1899', "
        "150.00, '%1', 'A', 'T', 'Cliente ção', '', '', 'SP', 'SP', 'a@b.c', '3550308')");
    Executa(chamada.arg(QString(60, QLatin1Char('N')), QStringLiteral("RG1")));
    Executa(chamada.arg(QStringLiteral("JOÃO D''ÁVILA"), QStringLiteral("RG2")));
    EXPECT_EQ(
        Linhas(QStringLiteral(
            "SELECT ID, NOME, CIDADE_END, INSC_RG, CAST(CAST(DATA_CAD AS DATE) AS VARCHAR(10)), LIMITE_CRED, "
            "ATIVO, UF_END, OBSERVACOES FROM CONTATO WHERE ID = 5")),
        QStringList{QStringLiteral("5|JOÃO D'ÁVILA|SÃO PAULO|RG2|2020-02-01|150|T|SP|Cliente ção")});
    EXPECT_EQ(ErroDe(chamada.arg(QString(60, QLatin1Char('N')), QString(30, QLatin1Char('9')))), QString());
    EXPECT_EQ(Valor(QStringLiteral(
                        "SELECT CHAR_LENGTH(NOME) || '/' || CHAR_LENGTH(INSC_RG) FROM CONTATO WHERE ID = 5"))
                  .toString(),
              QStringLiteral("50/20"));
}

// Products from the server: a new one is active with its stock row for the company; an update keeps the
// till's stock. A 14-digit code with a leading zero is the 13-digit EAN; the NCM loses its dots.
// The pull's product procedure: a 14-digit code kept whole, the texts cut to their columns, the stock
// figure it is given written on an update too; the company's stock row made once.
TEST_F(SchemaTest, ProductProcedureInsertsWithStockRowAndUpdatesWithTheStockSent) {
    AbreAtualizada();
    const QString chamada = QStringLiteral(
        "execute procedure produtos_iu ( 7, '%1', 'REF', '07891234567895', '07891234567895', 1, 0, 'UN', "
        "0.00, "
        "18.00, 0.00, 3, 0.00, 1.00, %2, 0, 0.00, 0.00, 0, 2, 'N', '2202.10.00', 0.00, 0.00, 'N', 'N', 0, "
        "'T', "
        "'T', 0.00, 1.65, 7.60, '', 0, '000', '5102', '0300100', '01', '01', 2.25, 'SP123', 1.50, 1)");
    Executa(chamada.arg(QStringLiteral("REFRIGERANTE"), QStringLiteral("2.50")));
    Executa(QStringLiteral("UPDATE PRODUTOS SET ESTOQUE = 12 WHERE ID = 7"));
    Executa(QStringLiteral("UPDATE ESTOQUE SET QUANTIDADE = 12 WHERE IDPRODUTO = 7"));
    Executa(chamada.arg(QString(70, QLatin1Char('R')), QStringLiteral("3.00")));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CHAR_LENGTH(DESCRICAO), EAN13, DUN14, CODIGO_NCM, PRECO_VENDA, "
                                    "ESTOQUE, ATIVO, BENS_CONSUMO, "
                                    "PROD_COMPONENTE, PRODUTO_PAI, IPPT, IAT, SUBGRUPO, PRECO_ATACADO, "
                                    "COD_BENEF, PERC_FCP FROM PRODUTOS")),
              QStringList{QStringLiteral(
                  "50|07891234567895|07891234567895|22021000|3|0|T|N|N|F|T|T|0|2,25|SP123|1,5")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT IDEMPRESA, IDPRODUTO, QUANTIDADE FROM ESTOQUE")),
              QStringList{QStringLiteral("1|7|12")});
}

TEST_F(SchemaTest, InvoiceXmlKeptByKey) {
    AbreAtualizada();
    Executa(QStringLiteral("EXECUTE PROCEDURE NFE_XML_IU('CHAVE1', 'CAIXA', '<nfe>1</nfe>')"));
    Executa(QStringLiteral("EXECUTE PROCEDURE NFE_XML_IU('CHAVE1', 'CAIXA', '<nfe>ç</nfe>')"));
    Executa(QStringLiteral("EXECUTE PROCEDURE NFE_XML_EVENTO_IU('CHAVE2', 'CAIXA', 'evento')"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CHAVE_NFE, USUARIO, ARQUIVO_XML, "
                                    "IIF(DATA_GRAVACAO = CURRENT_DATE, 'S', 'N') FROM NFE_XML ORDER BY 1")),
              (QStringList{QStringLiteral("CHAVE1|CAIXA|<nfe>ç</nfe>|S"),
                           QStringLiteral("CHAVE2|CAIXA|<null>|S")}));
}

// The protected forms fit their widened columns.
TEST_F(SchemaTest, ProtectedFormsFitTheirColumns) {
    AbreAtualizada();
    const QString hash = QStringLiteral("PBKDF2$120000$") + QString(24, QLatin1Char('s')) + QLatin1Char('$') +
                         QString(44, QLatin1Char('h'));
    const QString selado = QStringLiteral("ENC1:") + QString(400, QLatin1Char('x'));
    Executa(QStringLiteral("INSERT INTO USUARIOS (ID, USUARIO, SENHA, ATIVO, TIPO_USUARIO, ID_FUNCIONARIO) "
                           "VALUES (1, 'ADMIN', '%1', 'T', 0, 1)")
                .arg(hash));
    EXPECT_EQ(ErroDe(QStringLiteral(
                         "UPDATE CONFIG SET NFE_SENHA_CERTF = '%1', NFE_WS_SENHA = '%1', "
                         "NFE_EMAIL_SENHA = '%1', SCA_SENHA = '%1', FTP_PASSWORD = '%1', TOKENPIX = '%1', "
                         "SECRETPIX = '%1', RESPTEC_HASHCSRT = '%1'")
                         .arg(selado)),
              QString());
    EXPECT_EQ(Valor(QStringLiteral("SELECT SENHA FROM USUARIOS")).toString(), hash);
}

// The technical contact comes from the installation settings; the security code goes sealed into the
// statements.
TEST_F(SchemaTest, TechnicalContactFromTheInstallationWithTheCodeSealed) {
    GravaInstalacao(QLatin1String(Instalacao::CONTATO_TECNICO), QStringLiteral("Suporte"));
    GravaInstalacao(QLatin1String(Instalacao::CONTATO_TECNICO_CNPJ), QStringLiteral("12345678000199"));
    GravaInstalacao(QLatin1String(Instalacao::CODIGO_SEGURANCA),
                    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    const TResponsavelTecnico resp = ResponsavelTecnicoDaInstalacao();
    EXPECT_EQ(resp.Contato, QStringLiteral("Suporte"));
    EXPECT_EQ(resp.Cnpj, QStringLiteral("12345678000199"));
    EXPECT_TRUE(EhProtegido(resp.HashCsrt));
    EXPECT_EQ(Desprotege(resp.HashCsrt,
                         VinculoColuna(QStringLiteral("CONFIG"), QStringLiteral("RESPTEC_HASHCSRT"))),
              QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    // Nothing set: empty values, and the terminal's own block leaves a code already stored alone.
    GravaInstalacao(QLatin1String(Instalacao::CODIGO_SEGURANCA), QString());
    EXPECT_EQ(ResponsavelTecnicoDaInstalacao().HashCsrt, QString());
}
