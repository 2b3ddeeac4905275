// The pull of customers, employees with their users and card brands from the integration server.
#include "SincronizacaoTest.h"

#include "DBClient.h"
#include "ProtectedStorage.h"
#include "uLibrary.h"

#include <QDate>

namespace {

// Adds nothing to the base fixture; it only gives these tests their own suite name. Each test
// seeds the server through Servidor or the till through Exec, runs Dm->SincronizaDadosCaixa, then
// reads the till back with Scalar and, where the outcome on the server matters, with
// ScalarServidor.
class PullCadastros : public SincronizacaoTest {};

TEST_F(PullCadastros, CustomersTakeTheirDocumentNameDatesAndFlags) {
    // Every row probes one rule: 10 has a 14-digit document and a change date five days back, 11
    // an 11-digit document and null dates, 12 no document, 0 an unusable code, 13 an overlong
    // name. The doubled quote in D''ÁVILA is SQL escaping for a single one.
    Servidor(
        QString::fromUtf8(
            "INSERT INTO cliente (cod_cliente, nome, cpf_cnpj, ie, rg, data, data_nascimento, "
            "limite_credito, "
            "observacao, estado_res, cod_municipio_res, numero_res, data_alterado) VALUES "
            "(10, 'EMPRESA', '12.345.678/0001-95', 'IE-1', 'RG-1', '2024-02-29', '1980-07-01', 150.5, 'bom "
            "pagador', 'SP', '3550308', '12A', current_date - 5),"
            "(11, 'PESSOA', '123.456.789-09', 'IE-2', 'RG-2', NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "current_date),"
            "(12, 'SEM DOCUMENTO', NULL, 'IE-3', 'RG-3', NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "current_date),"
            "(0, 'CODIGO ZERO', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, current_date),"
            "(13, 'D''ÁVILA ") +
        QString(60, QLatin1Char('X')) +
        QStringLiteral("', NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                       "NULL, NULL, NULL, current_date)"));
    Servidor(QStringLiteral("INSERT INTO cliente (cod_cliente, nome, inativo) VALUES (14, 'INATIVO', true)"));

    // With both arguments true the age of the change does not matter, so customer 10 is expected
    // even though it changed five days ago.
    Dm->SincronizaDadosCaixa(true, true);

    // The document arrives as digits only, and it decides which registration lands in insc_rg: the
    // 14 digits of customer 10 take the IE, the 11 digits of customer 11 take the RG, and customer
    // 12, without a document, takes the RG too.
    struct Caso {
        int id;
        const char *documento, *registro;
    } casos[] = {{10, "12345678000195", "IE-1"}, {11, "12345678909", "RG-2"}, {12, "", "RG-3"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Scalar(QStringLiteral("select cnpj_cpf from contato where id = %1").arg(c.id)).toString(),
                  QLatin1String(c.documento));
        EXPECT_EQ(Scalar(QStringLiteral("select insc_rg from contato where id = %1").arg(c.id)).toString(),
                  QLatin1String(c.registro));
        // Joining the two flags checks both at once, 'T' and 'A'. A null in either makes the whole
        // SQL expression null, so it cannot pass unnoticed.
        EXPECT_EQ(Scalar(QStringLiteral("select ativo || tipo_contato from contato where id = %1").arg(c.id))
                      .toString(),
                  QStringLiteral("TA"));
    }
    // The inner cast drops any time of day, so only the calendar date is compared; 29 February
    // also shows that a leap day survives the copy.
    EXPECT_EQ(Scalar(QStringLiteral(
                         "select cast(cast(data_cad as date) as varchar(10)) from contato where id = 10"))
                  .toString(),
              QStringLiteral("2024-02-29"));
    EXPECT_EQ(Scalar(QStringLiteral(
                         "select cast(cast(data_nasc as date) as varchar(10)) from contato where id = 10"))
                  .toString(),
              QStringLiteral("1980-07-01"));
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select limite_cred from contato where id = 10")).toDouble(),
                     150.5);
    EXPECT_EQ(
        Scalar(QStringLiteral("select uf_end || codcidade || num_end from contato where id = 10")).toString(),
        QStringLiteral("SP355030812A"));
    // Without a date or a limit: the date type's zero date and 0.
    EXPECT_EQ(Scalar(QStringLiteral(
                         "select cast(cast(data_nasc as date) as varchar(10)) from contato where id = 11"))
                  .toString(),
              QStringLiteral("1899-12-30"));
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("select limite_cred from contato where id = 11")).toDouble(), 0);
    // A long name with a quote: cut to 50, in both name columns, quote and accent intact.
    const QString nome = QStringLiteral("D'ÁVILA ") + QString(42, QLatin1Char('X'));
    // The server's name has 8 + 60 = 68 characters, so a cut to 50 leaves the 8 of the prefix and
    // 42 X. The count is in characters: Á is one here, though it takes two bytes in UTF-8.
    EXPECT_EQ(Scalar(QStringLiteral("select nome from contato where id = 13")).toString(), nome);
    EXPECT_EQ(Scalar(QStringLiteral("select contato from contato where id = 13")).toString(), nome);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from contato where id in (0, 14)")).toInt(), 0);
    // The mark goes only to rows that were really taken: 0 and 14 are absent from the list as they
    // are from contato. The order inside string_agg keeps the text comparable.
    EXPECT_EQ(ScalarServidor(QStringLiteral("select string_agg(cod_cliente::text, ',' order by cod_cliente) "
                                            "from cliente where sincronizado = 'S'"))
                  .toString(),
              QStringLiteral("10,11,12,13"));
}

TEST_F(PullCadastros, CustomersChangedTodayOnlyWhenNotAGeneralUpdate) {
    Servidor(QStringLiteral("INSERT INTO cliente (cod_cliente, nome, data_alterado) VALUES "
                            "(20, 'ONTEM', current_date - 1), (21, 'HOJE', current_date)"));
    // Customer 21 is already at the till under an old name, so the pull has to overwrite an
    // existing row and not just add new ones.
    Exec(QStringLiteral("INSERT INTO contato (id, nome, ativo) VALUES (21, 'NOME ANTIGO', 'T')"));
    Dm->SincronizaDadosCaixa(false, false);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from contato where id = 20")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select nome from contato where id = 21")).toString(),
              QStringLiteral("HOJE"));
    // A customer that was passed over must not be marked as synchronized on the server.
    EXPECT_EQ(
        ScalarServidor(QStringLiteral("select sincronizado from cliente where cod_cliente = 20")).toString(),
        QStringLiteral("N"));
}

TEST_F(PullCadastros, EmployeesBecomeActiveUsersWithHashedPasswords) {
    // Login and password carry outer spaces to be trimmed, and the password of 6 has 25
    // characters. Employee 5 is flagged inactive here and is still expected active at the till,
    // whereas an inactive customer is left out.
    Servidor(QStringLiteral("INSERT INTO funcionario (cod_funcionario, nome, login, senha, "
                            "cod_tipo_funcionario, inativo) VALUES "
                            "(5, 'GERENTE DA LOJA', '  bob', ' segredo ', 2, true),"
                            "(6, 'CAIXA', 'ana', '") +
             QString(25, QLatin1Char('s')) +
             QStringLiteral("', 1, false),"
                            "(7, 'SEM SENHA', 'zed', NULL, NULL, false)"));
    // A user made at the till with a server employee's id is that employee's user after the pull.
    Exec(QStringLiteral("INSERT INTO funcionario (id, nome, ativo) VALUES (6, 'LOCAL', 'F')"));
    Exec(QStringLiteral("INSERT INTO usuarios (id, usuario, senha, ativo, tipo_usuario, nome_usuario, "
                        "id_funcionario) VALUES (6, 'LOCAL', 'x', 'F', 0, 'LOCAL', 6)"));

    Dm->SincronizaDadosCaixa(true, true);

    // Type 2 on the server becomes user type 1, while type 1 and a null type both become 3. The
    // passwords are the clear text that must verify afterwards: trimmed for 5, cut from 25 to 20
    // characters for 6, none for 7.
    struct Caso {
        int id;
        const char *usuario;
        int tipo;
        QString senha;
    } casos[] = {{5, "bob", 1, QStringLiteral("segredo")},
                 {6, "ana", 3, QString(20, QLatin1Char('s'))},
                 {7, "zed", 3, QString()}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Scalar(QStringLiteral("select usuario from usuarios where id = %1").arg(c.id)).toString(),
                  QLatin1String(c.usuario));
        EXPECT_EQ(Scalar(QStringLiteral("select tipo_usuario from usuarios where id = %1").arg(c.id)).toInt(),
                  c.tipo);
        EXPECT_EQ(
            Scalar(QStringLiteral("select ativo || id_funcionario from usuarios where id = %1").arg(c.id))
                .toString(),
            QStringLiteral("T%1").arg(c.id));
        EXPECT_EQ(Scalar(QStringLiteral("select ativo from funcionario where id = %1").arg(c.id)).toString(),
                  QStringLiteral("T"));
        const QString guardada =
            Scalar(QStringLiteral("select senha from usuarios where id = %1").arg(c.id)).toString();
        // A missing password stays empty at the till; it is not turned into the hash of an empty
        // text.
        if (c.senha.isEmpty()) {
            EXPECT_TRUE(guardada.isEmpty());
        } else {
            EXPECT_TRUE(EhHashSenha(guardada)) << "never the server's clear text";
            EXPECT_TRUE(ConfereSenha(c.senha, guardada));
        }
    }
    // The user's display name comes from the employee's name, not from the login.
    EXPECT_EQ(Scalar(QStringLiteral("select nome_usuario from usuarios where id = 5")).toString(),
              QStringLiteral("GERENTE DA LOJA"));
    // The till's own login is gone, so user 6 was replaced and not kept beside the new one.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from usuarios where usuario = 'LOCAL'")).toInt(), 0);
    EXPECT_EQ(
        ScalarServidor(QStringLiteral("select count(*) from funcionario where sincronizado = 'S'")).toInt(),
        3);
}

TEST_F(PullCadastros, AnEmployeeTheTillRefusesKeepsTheOldPairAndEndsThePull) {
    Exec(QStringLiteral("INSERT INTO funcionario (id, nome, ativo) VALUES (8, 'ANTIGO', 'T')"));
    Exec(QStringLiteral("INSERT INTO usuarios (id, usuario, senha, ativo, tipo_usuario, nome_usuario, "
                        "id_funcionario) VALUES (8, 'ANTIGO', '', 'T', 3, 'ANTIGO', 8)"));
    // A name outside the till's character set: the employee's insert is refused after the deletes.
    Servidor(
        QStringLiteral("INSERT INTO funcionario (cod_funcionario, nome, login, senha, cod_tipo_funcionario) "
                       "VALUES (8, 'Жора', 'jora', '1', 1)"));
    // This brand is a probe: had the pull gone on after the refused employee, it would show up in
    // bandeiras_tef.
    Servidor(
        QStringLiteral("INSERT INTO cartao (cod_cartao, descricao, debito_credito) VALUES (1, 'VISA', 'C')"));
    EXPECT_THROW(Dm->SincronizaDadosCaixa(true, true), EDatabaseError);
    // Both old rows must be back although they were deleted before the failing insert, so deletes
    // and inserts stand or fall together.
    EXPECT_EQ(Scalar(QStringLiteral("select nome from funcionario where id = 8")).toString(),
              QStringLiteral("ANTIGO"));
    EXPECT_EQ(Scalar(QStringLiteral("select usuario from usuarios where id = 8")).toString(),
              QStringLiteral("ANTIGO"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from bandeiras_tef")).toInt(), 0)
        << "later steps do not run";
    // The server holds a single employee, so no filter is needed. It stays 'N' because the till
    // never took it.
    EXPECT_EQ(ScalarServidor(QStringLiteral("select sincronizado from funcionario")).toString(),
              QStringLiteral("N"));
}

TEST_F(PullCadastros, CardBrandsReplaceTheTillsOnes) {
    // Code 3 exists on both sides with different values in every other column, so anything left
    // over from the old row would be seen.
    Exec(
        QStringLiteral("INSERT INTO bandeiras_tef (codigo, administradora, descricao, debito_credito) VALUES "
                       "(3, 'ADM', 'ANTIGA', 'D')"));
    Servidor(QStringLiteral("INSERT INTO cartao (cod_cartao, descricao, debito_credito) VALUES "
                            "(3, 'MASTERCARD CREDITO', 'C'), (4, 'ELO DEBITO ") +
             QString(40, QLatin1Char('E')) + QStringLiteral("', 'D')"));
    Dm->SincronizaDadosCaixa(true, true);
    // The two adjacent bars show that 'ADM' was replaced by an empty text and not by null, since a
    // null would make the whole joined value null.
    EXPECT_EQ(Scalar(QStringLiteral("select descricao || '|' || administradora || '|' || debito_credito from "
                                    "bandeiras_tef where codigo = 3"))
                  .toString(),
              QStringLiteral("MASTERCARD CREDITO||C"));
    // The server's description has 11 + 40 = 51 characters and is cut to 30.
    EXPECT_EQ(
        Scalar(QStringLiteral("select char_length(descricao) from bandeiras_tef where codigo = 4")).toInt(),
        30);
    // Asserted, because the record count below means nothing if the load fails. Of the two brands
    // only code 3 is credit, hence one record.
    ASSERT_TRUE(Dm->Dados_Bandeiras(QStringLiteral("C")));
    EXPECT_EQ(Dm->CdsBandeiras->RecordCount(), 1);
}

TEST_F(PullCadastros, NothingWhileAZelimoIsBeingEdited) {
    Servidor(QStringLiteral("INSERT INTO cliente (cod_cliente, nome) VALUES (30, 'NOVO')"));
    Dm->CdsZelimos->Open();
    Dm->CdsZelimos->OnNewRecord = nullptr; // the zelimo's own questions are not the point here
    // Append leaves the dataset in insert state, which is what makes the pull step aside. It must
    // stay so until the call returns; Cancel then drops the unsaved record.
    Dm->CdsZelimos->Append();
    Dm->SincronizaDadosCaixa(true, true);
    Dm->CdsZelimos->Cancel();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from contato where id = 30")).toInt(), 0);
    // The pull is skipped silently, with no message to the operator.
    EXPECT_TRUE(Dialogs.Shown().isEmpty());
}

TEST_F(PullCadastros, ServerDownEndsThePullBeforeAnythingChanges) {
    // A successful pull replaces the brands, so this local one surviving shows that nothing was
    // deleted before the connection failed.
    Exec(QStringLiteral(
        "INSERT INTO bandeiras_tef (codigo, descricao, debito_credito) VALUES (1, 'LOCAL', 'D')"));
    TSQLConnection fora;
    fora.DriverName = QStringLiteral("PostgreSql");
    fora.HostName = QStringLiteral("127.0.0.1");
    fora.Port = 1; // nothing listens there
    fora.Database = QStringLiteral("nada");
    fora.User_Name = QStringLiteral("postgres");
    // The global now points to a local object, so it has to be set back before the test ends.
    // EXPECT_THROW, unlike ASSERT_THROW, goes on after a failure and so lets the restoring line
    // run.
    gConexaoServidor = &fora;
    EXPECT_THROW(Dm->SincronizaDadosCaixa(true, true), EDatabaseError);
    gConexaoServidor = &ConexaoServidor;
    EXPECT_EQ(Scalar(QStringLiteral("select descricao from bandeiras_tef")).toString(),
              QStringLiteral("LOCAL"));
}

} // namespace
