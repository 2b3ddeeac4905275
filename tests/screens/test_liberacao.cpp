// The supervisor authorisation on a real till database: administrators and supervisors authorise, operators,
// unknown and deactivated users do not.
#include "DialogosTest.h"

#include "ProtectedStorage.h"
#include "uFrmLiberacao.h"
#include "uLibrary.h"

#include <QLineEdit>
#include <QTest>

namespace {

class LiberacaoTest : public DialogosTest {
protected:
    // One user for each outcome. The number after the T or F flag is the level: 0 administrator, 1
    // supervisor, 3 operator. F marks the deactivated user.
    void SetUp() override {
        DialogosTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function; without this check
        // the inserts would go on against a database that was not prepared.
        if (HasFatalFailure()) return;
        InsereFuncionario(1, QStringLiteral("GERENTE"));
        InsereUsuario(201, QStringLiteral("CHEFE"), HashSenha(QStringLiteral("111")), QStringLiteral("T"), 0,
                      1);
        InsereUsuario(202, QStringLiteral("SUPER"), HashSenha(QStringLiteral("222")), QStringLiteral("T"), 1,
                      1);
        InsereUsuario(203, QStringLiteral("OPERA"), HashSenha(QStringLiteral("333")), QStringLiteral("T"), 3,
                      1);
        // Stored with Criptografa instead of HashSenha, so this user covers passwords kept in the
        // older form.
        InsereUsuario(204, QStringLiteral("VELHO"), Criptografa(QStringLiteral("444"), cChaveSenha),
                      QStringLiteral("T"), 1, 1);
        InsereUsuario(205, QStringLiteral("SAIU"), HashSenha(QStringLiteral("555")), QStringLiteral("F"), 0,
                      1);
    }
};

// One attempt and what it must leave behind. Fecha and Ok are separate because a refused operator
// closes the form too, with Ok false.
struct TCasoLiberacao {
    const char *Nome;
    const char *Usuario;
    const char *Senha;
    const char16_t *Caixa; // nullptr: none
    bool Fecha;
    bool Ok;
    int IDUsuario;
    // The field that must have the focus with its text selected, so that the next typing replaces
    // it.
    enum TSel { Nenhum, NoUsuario, NaSenha } Selecionado;
};

// Each refusal isolates one cause: the wrong password 222 is valid for SUPER but not for CHEFE,
// and SAIU types the right password at administrator level, so only the F flag can refuse it.
// IDUsuario stays 0 whenever Ok is false.
const TCasoLiberacao cCasos[] = {
    {"administrator", "CHEFE", "111", nullptr, true, true, 201, TCasoLiberacao::Nenhum},
    {"supervisor typed in small letters", "super", "222", nullptr, true, true, 202, TCasoLiberacao::Nenhum},
    {"supervisor with older scrambled password", "VELHO", "444", nullptr, true, true, 204,
     TCasoLiberacao::Nenhum},
    {"operator after a correct password", "OPERA", "333",
     u"A liberação deve ser realizada por um administrador ou supervisor!", true, false, 0,
     TCasoLiberacao::Nenhum},
    {"unknown user", "NINGUEM", "111", u"Usuário não encontrado. Tente novamente!", false, false, 0,
     TCasoLiberacao::NoUsuario},
    {"wrong password", "CHEFE", "222", u"Senha Inválida. Tente novamente!", false, false, 0,
     TCasoLiberacao::NaSenha},
    {"blank password", "CHEFE", "", u"Senha Inválida. Tente novamente!", false, false, 0,
     TCasoLiberacao::NaSenha},
    {"deactivated administrator", "SAIU", "555", u"Usuário Desativado. verifique!!!", false, false, 0,
     TCasoLiberacao::NoUsuario},
};

} // namespace

TEST_F(LiberacaoTest, EnterInThePasswordChecks) {
    for (const TCasoLiberacao &c : cCasos) {
        SCOPED_TRACE(c.Nome);
        // A new form for each case, so no result or typed text carries over from the one before.
        TFrmLiberacao f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Liberação"));
        Ativa(f);
        // Qt gives keyboard focus only within the active window, so the hasFocus checks below
        // depend on this.
        ASSERT_TRUE(f.isActiveWindow());
        f.EdtUsuario->setFocus();
        QTest::keyClicks(f.EdtUsuario, QString::fromUtf8(c.Usuario));
        QTest::keyClick(f.EdtUsuario, Qt::Key_Return); // moves to the password
        ASSERT_TRUE(f.EdtSenha->hasFocus());
        QTest::keyClicks(f.EdtSenha, QString::fromUtf8(c.Senha));
        // The list of shown boxes grows over the whole loop, so each case compares against its own
        // starting count.
        const auto antes = Dialogs.Shown().size();
        // Announced before Enter, since that key press is what opens the box.
        if (c.Caixa) Dialogs.ExpectBox(QString::fromUtf16(c.Caixa)).WithIcon(mtWarning);
        QTest::keyClick(f.EdtSenha, Qt::Key_Return);
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Dialogs.Shown().size() - antes, c.Caixa ? 1 : 0);
        EXPECT_EQ(f.isVisible(), !c.Fecha);
        EXPECT_EQ(f.sOk, c.Ok);
        EXPECT_EQ(f.sIDUsuario, c.IDUsuario);
        EXPECT_EQ(f.EdtUsuario->text(), QString::fromUtf8(c.Usuario)); // the caller reads the typed login
        if (c.Selecionado == TCasoLiberacao::NoUsuario) {
            EXPECT_TRUE(f.EdtUsuario->hasFocus());
            EXPECT_EQ(f.EdtUsuario->selectedText(), f.EdtUsuario->text());
        } else if (c.Selecionado == TCasoLiberacao::NaSenha) {
            // For the blank password both texts are empty, so there the focus is what tells the
            // outcome.
            EXPECT_TRUE(f.EdtSenha->hasFocus());
            EXPECT_EQ(f.EdtSenha->selectedText(), f.EdtSenha->text());
        }
    }
}

TEST_F(LiberacaoTest, TriesWithoutLimitThenEsc) {
    TFrmLiberacao f;
    // Seeded with a successful result, so the checks at the end prove that a cancelled form clears
    // both values instead of leaving the caller an old authorisation.
    f.sOk = true;
    f.sIDUsuario = 9;
    Dialogs.ExpectForm<TFrmLiberacao>([&](TFrmLiberacao &form) {
        Ativa(form);
        form.EdtUsuario->setText(QStringLiteral("CHEFE"));
        // Five wrong passwords in a row, each announcing its own box; the form must still be open
        // after the last.
        for (int i = 0; i < 5; ++i) {
            form.EdtSenha->setText(QStringLiteral("errada"));
            form.EdtSenha->setFocus();
            Dialogs.ExpectBox(QStringLiteral("Senha Inválida. Tente novamente!"));
            QTest::keyClick(form.EdtSenha, Qt::Key_Return);
        }
        EXPECT_TRUE(form.isVisible());
        QTest::keyClick(form.EdtSenha, Qt::Key_Escape);
        // The handler gives no result of its own, so the mrCancel checked below comes from Escape.
        return mrNone;
    });
    EXPECT_EQ(ShowModal(f), mrCancel);
    EXPECT_FALSE(f.sOk);
    EXPECT_EQ(f.sIDUsuario, 0);
}
