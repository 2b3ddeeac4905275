// Customers and the address book, users and the default user, the document check.
#include "DmVarnelTest.h"
#include "Instalacao.h"
#include "ProtectedStorage.h"
#include "uLibrary.h"

namespace {

// Leaves a new customer in CdsContatos still unsaved, so the caller can check the defaults or fill
// further fields before calling GravaTransacao. The dataset is opened through Dados_Contato first,
// because Append needs it open. District, city and state are fixed, so the postal code and the
// street are the only address parts that differ between customers.
void NovoCliente(TDmVarnel &dm, const QString &nome, const QString &cep, const QString &rua) {
    dm.Dados_Contato(0);
    dm.CdsContatos->Append();
    dm.CdsContatos->FieldByName(QStringLiteral("NOME"))->SetAsString(nome);
    dm.CdsContatos->FieldByName(QStringLiteral("CEP_END"))->SetAsString(cep);
    dm.CdsContatos->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(rua);
    dm.CdsContatos->FieldByName(QStringLiteral("BAIRRO_END"))->SetAsString(QStringLiteral("CENTRO"));
    dm.CdsContatos->FieldByName(QStringLiteral("CIDADE_END"))->SetAsString(QStringLiteral("MARÍLIA"));
    dm.CdsContatos->FieldByName(QStringLiteral("UF_END"))->SetAsString(QStringLiteral("SP"));
}

} // namespace

TEST_F(DmVarnelTest, CustomersTakeTheNextIdAndFillTheAddressBookOncePerPostalCodeAndStreet) {
    struct Caso {
        const char *cep, *rua;
        int enderecos; // rows of the address book after the save
    };
    // The cases run in order on one database, and each count includes the earlier saves. The first
    // adds an address, the second repeats the pair and leaves the count at 1, the third changes
    // only the street and gives 2, the fourth changes only the postal code and gives 3. So an
    // address is known by both parts together.
    const Caso casos[] = {
        {"17500-000", "RUA SAO LUIZ", 1},
        {"17500-000", "RUA SAO LUIZ", 1},
        {"17500-000", "AV. SAMPAIO VIDAL", 2},
        {"17501-000", "RUA SAO LUIZ", 3},
    };
    int esperado = 2; // after the shipped "CONSUMIDOR FINAL"
    for (const Caso &c : casos) {
        // The apostrophe in the name would end a string literal early if the save pasted values
        // into its SQL, and the accents must survive the same trip.
        NovoCliente(*Dm, QStringLiteral("JOSÉ D'ÁVILA"), QLatin1String(c.cep), QLatin1String(c.rua));
        // The ID, the contact type and the active flag are read before the save, so they must
        // already be set while the row is still being inserted.
        EXPECT_EQ(Dm->CdsContatos->FieldByName(QStringLiteral("ID"))->AsInteger(), esperado);
        EXPECT_EQ(Dm->CdsContatos->FieldByName(QStringLiteral("TIPO_CONTATO"))->AsString(),
                  QStringLiteral("A"));
        EXPECT_EQ(Dm->CdsContatos->FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("T"));
        ASSERT_TRUE(GravaTransacao(Dm->CdsContatos)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from endereco")).toInt(), c.enderecos) << c.rua;
        ++esperado;
    }
    // One shipped customer plus the four saved here gives 5, although the four share only three
    // addresses.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from contato")).toInt(), 5);
    EXPECT_EQ(
        Scalar(QStringLiteral("select cidade from endereco where endereco = 'AV. SAMPAIO VIDAL'")).toString(),
        QStringLiteral("MARÍLIA"));
}

// The first text is the saved document and must be found, the second belongs to nobody. The third
// contains quotes and a condition that is true for any row: pasted into the SQL it would find a
// customer, while as a parameter it is just another unknown document.
TEST_F(DmVarnelTest, DocumentCheckTakesTheValueAsAParameter) {
    NovoCliente(*Dm, QStringLiteral("MARIA"), QStringLiteral("17500-000"), QStringLiteral("RUA A"));
    Dm->CdsContatos->FieldByName(QStringLiteral("CNPJ_CPF"))->SetAsString(QStringLiteral("123.456.789-09"));
    ASSERT_TRUE(GravaTransacao(Dm->CdsContatos));
    EXPECT_TRUE(Dm->VerificaExisteCPFCad(QStringLiteral("123.456.789-09")));
    EXPECT_FALSE(Dm->VerificaExisteCPFCad(QStringLiteral("999")));
    EXPECT_FALSE(Dm->VerificaExisteCPFCad(QStringLiteral("' or '1'='1")));
}

TEST_F(DmVarnelTest, AUserWithoutEmployeeIsRefused) {
    // A null employee and an employee of 0 both count as none chosen, so the refusal has to cover
    // the two.
    for (const QVariant &funcionario : {QVariant(), QVariant(0)}) {
        Dm->Dados_Usuarios(QStringLiteral("CAIXA1"));
        Dm->CdsUsuarios->Append();
        Dm->CdsUsuarios->FieldByName(QStringLiteral("USUARIO"))->SetAsString(QStringLiteral("CAIXA1"));
        Dm->CdsUsuarios->FieldByName(QStringLiteral("SENHA"))->SetAsString(QStringLiteral("1234"));
        Dm->CdsUsuarios->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("T"));
        Dm->CdsUsuarios->FieldByName(QStringLiteral("TIPO_USUARIO"))->SetAsInteger(2);
        Dm->CdsUsuarios->FieldByName(QStringLiteral("ID_FUNCIONARIO"))->SetValue(funcionario);
        // Both boxes are announced before the save that raises them: the warning itself, then the
        // text of the EAbort that stops the post.
        Dialogs.ExpectBox(QStringLiteral("É necessário selecionar o funcionario!"))
            .WithCaption(QStringLiteral("Atenção"));
        Dialogs.ExpectBox(EAbort::Text());
        EXPECT_FALSE(GravaTransacao(Dm->CdsUsuarios));
        // A refused save keeps the typed row in insert state, so the operator could still correct
        // it. Cancel then drops it, so that the next round starts without a pending row.
        EXPECT_EQ(Dm->CdsUsuarios->State(), dsInsert);
        Dm->CdsUsuarios->Cancel();
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from usuarios")).toInt(), 0);
}

TEST_F(DmVarnelTest, APasswordIsHashedWhenTypedAndNotAgainOnAnUnrelatedEdit) {
    Dm->Dados_Funcionario(0);
    Dm->CdsFuncionarios->Append();
    Dm->CdsFuncionarios->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("ANA"));
    // The key is already known before the employee is saved. It is kept for the user row, which is
    // refused without an employee.
    const int funcionario = Dm->CdsFuncionarios->FieldByName(QStringLiteral("ID"))->AsInteger();
    ASSERT_TRUE(GravaTransacao(Dm->CdsFuncionarios));

    Dm->Dados_Usuarios(QStringLiteral("ANA"));
    Dm->CdsUsuarios->Append();
    Dm->CdsUsuarios->FieldByName(QStringLiteral("USUARIO"))->SetAsString(QStringLiteral("ANA"));
    Dm->CdsUsuarios->FieldByName(QStringLiteral("SENHA"))->SetAsString(QStringLiteral("4321"));
    Dm->CdsUsuarios->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("T"));
    Dm->CdsUsuarios->FieldByName(QStringLiteral("TIPO_USUARIO"))->SetAsInteger(1);
    Dm->CdsUsuarios->FieldByName(QStringLiteral("ID_FUNCIONARIO"))->SetAsInteger(funcionario);
    ASSERT_TRUE(GravaTransacao(Dm->CdsUsuarios)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    const QString guardada =
        Scalar(QStringLiteral("select senha from usuarios where usuario = 'ANA'")).toString();
    // The column must hold something recognized as a hash, and that hash must still accept the
    // password as it was typed.
    EXPECT_TRUE(EhHashSenha(guardada));
    EXPECT_TRUE(ConfereSenha(QStringLiteral("4321"), guardada));

    // An edit of another column keeps the stored hash as it is.
    ASSERT_TRUE(Dm->Dados_Usuarios(QStringLiteral("ANA")));
    Dm->CdsUsuarios->Edit();
    Dm->CdsUsuarios->FieldByName(QStringLiteral("NOME_USUARIO"))->SetAsString(QStringLiteral("ANA PAULA"));
    ASSERT_TRUE(GravaTransacao(Dm->CdsUsuarios));
    // The comparison is with the exact stored text. Hashing the hash again would change it, and
    // '4321' would no longer be accepted.
    EXPECT_EQ(Scalar(QStringLiteral("select senha from usuarios where usuario = 'ANA'")).toString(),
              guardada);

    // A changed password gets a hash of its own.
    Dm->CdsUsuarios->Edit();
    // The dataset is still on ANA's row after the previous save, so this edit needs no reload.
    Dm->CdsUsuarios->FieldByName(QStringLiteral("SENHA"))->SetAsString(QStringLiteral("9876"));
    ASSERT_TRUE(GravaTransacao(Dm->CdsUsuarios));
    const QString nova =
        Scalar(QStringLiteral("select senha from usuarios where usuario = 'ANA'")).toString();
    EXPECT_TRUE(ConfereSenha(QStringLiteral("9876"), nova));
    // Checking the old password as well shows that the hash was replaced, not merely that the new
    // one is accepted.
    EXPECT_FALSE(ConfereSenha(QStringLiteral("4321"), nova));
}

TEST_F(DmVarnelTest, TheDefaultUserIsAUsableAdminLogin) {
    // Without a name the call looks for users in general. False here means that the table starts
    // without one, so the ADMIN row found later comes from Adciona_UsuarioPadrao.
    EXPECT_FALSE(Dm->Dados_Usuarios());
    ASSERT_TRUE(Dm->Adciona_UsuarioPadrao()) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    // The default user is created silently: not even a successful run may show a box.
    EXPECT_EQ(Dialogs.Shown().size(), 0);
    ASSERT_TRUE(Dm->Dados_Usuarios(QStringLiteral("ADMIN")));
    TClientDataSet *u = Dm->CdsUsuarios;
    EXPECT_EQ(u->FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("T"));
    EXPECT_EQ(u->FieldByName(QStringLiteral("TIPO_USUARIO"))->AsInteger(), 0);
    // The expected password is read from the installation settings instead of being written here,
    // so the test follows whatever the installation defines. ConfereSenha compares it with the
    // stored form, as a login would.
    EXPECT_TRUE(ConfereSenha(LeInstalacao(QLatin1String(Instalacao::SENHA_INICIAL_USUARIO)),
                             u->FieldByName(QStringLiteral("SENHA"))->AsString()));
    const int funcionario = u->FieldByName(QStringLiteral("ID_FUNCIONARIO"))->AsInteger();
    EXPECT_GT(funcionario, 0);
    EXPECT_EQ(Dm->RetornaNomeGerente(funcionario), QStringLiteral("ADMINISTRADOR"));
    // A key that matches no employee gives an empty name.
    EXPECT_EQ(Dm->RetornaNomeGerente(-1), QString());
    // The till ships its employee: the default user takes it, and its name is the operator name.
    EXPECT_EQ(funcionario, 1);
    EXPECT_EQ(u->FieldByName(QStringLiteral("NOME_USUARIO"))->AsString(), QStringLiteral("ADMINISTRADOR"));
}

TEST_F(DmVarnelTest, TheDefaultUserWithoutAnyEmployeeGetsANewOneAndItsName) {
    // With the shipped employee gone there is nobody for the default user to take, so
    // Adciona_UsuarioPadrao has to create one before the user row can be saved.
    Exec(QStringLiteral("delete from funcionario"));
    ASSERT_TRUE(Dm->Adciona_UsuarioPadrao()) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(Dm->Dados_Usuarios(QStringLiteral("ADMIN")));
    TClientDataSet *u = Dm->CdsUsuarios;
    const int funcionario = u->FieldByName(QStringLiteral("ID_FUNCIONARIO"))->AsInteger();
    // Key 1 belonged to the deleted employee and is not handed out again.
    EXPECT_GT(funcionario, 1); // past the shipped key
    EXPECT_EQ(Dm->RetornaNomeGerente(funcionario), QStringLiteral("ADMINISTRADOR"));
    EXPECT_EQ(u->FieldByName(QStringLiteral("NOME_USUARIO"))->AsString(), QStringLiteral("ADMINISTRADOR"));
}
