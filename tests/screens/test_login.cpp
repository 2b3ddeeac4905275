// The login dialog on a real till database: users with hashed, older scrambled and deactivated passwords.
#include "DialogosTest.h"

#include "DBClient.h"
#include "Instalacao.h"
#include "ProtectedStorage.h"
#include "TecladoVirtual.h"
#include "uFormSenhaAdmin.h"
#include "uFrmLiberacao.h"
#include "uFrmLoginUsuario.h"
#include "uFrmSenhaMaster.h"
#include "uFrmSupSangria.h"
#include "uLibrary.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The same text is expected for an unknown user, a wrong password and a scrambled password typed
// as stored, so the message does not tell the operator which of the two fields was wrong.
const QString cInvalido = QStringLiteral("Usuário ou senha inválidos. Verifique!!!");
const QString cDesativado = QStringLiteral("Usuário Desativado. verifique!!!");

class LoginTest : public DialogosTest {
protected:
    // Rebuilds the same four users for each test. The employees go in before the users that point
    // to them, and the early return keeps the inserts from running after a base set-up that
    // failed.
    void SetUp() override {
        DialogosTest::SetUp();
        if (HasFatalFailure()) return;
        InsereFuncionario(7, QStringLiteral("JOAO"));
        InsereFuncionario(8, QStringLiteral("ANA"));
        InsereUsuario(101, QStringLiteral("CAIXA1"), HashSenha(QStringLiteral("1234")), QStringLiteral("T"),
                      3, 7);
        // Kept by an earlier version: the password scrambled with the user-password key.
        InsereUsuario(102, QStringLiteral("ANTIGO"), Criptografa(QStringLiteral("abc1"), cChaveSenha),
                      QStringLiteral("T"), 3, 8);
        // Password and employee are those of CAIXA1; besides id and name only the flag differs, so
        // a refusal of this user can come from the "F" alone.
        InsereUsuario(103, QStringLiteral("INATIVO"), HashSenha(QStringLiteral("1234")), QStringLiteral("F"),
                      3, 7);
        // Employee 0 stands for a user without one; such a user must still get in.
        InsereUsuario(104, QStringLiteral("SEMFUNC"), HashSenha(QStringLiteral("9999")), QStringLiteral("T"),
                      3, 0);
        InsereEmpresa(1, QStringLiteral("PRIMEIRA"));
        InsereEmpresa(5, QStringLiteral("ULTIMA"));
        // The form reads gIDEmpresa from the last company; start from a value it must change.
        gIDEmpresa = 1;
    }

    // Shows the dialog as the active window, as the start-up chain does.
    void Mostra(TFrmLoginUsuario &f) {
        // An ASSERT in a helper leaves only the helper, so callers wrap this in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well. The active window matters because the
        // focus checks in the tests mean nothing without it.
        Ativa(f);
        ASSERT_TRUE(f.isActiveWindow());
        ASSERT_TRUE(f.EdtUsuario->hasFocus());
    }

    // The user name goes in as key events, so the field's own change to capitals is exercised. The
    // password is set directly, which moves no focus: filling it in cannot by itself set off the
    // check made on leaving the field.
    static void Digita(TFrmLoginUsuario &f, const QString &usuario, const QString &senha) {
        f.EdtUsuario->clear();
        QTest::keyClicks(f.EdtUsuario, usuario);
        f.EdtSenha->setText(senha);
    }
};

// One row of the attempt table. Nome only labels a failure in the trace.
struct TCasoLogin {
    const char *Nome;
    const char *Usuario; // as typed
    const char *Senha;
    bool Aceito;
    // Expected sIDFuncionario after the attempt: 0 for a refused login, and also for an accepted
    // user with no employee.
    int IDFuncionario;
};

// Holds refused rows as well as accepted ones; Aceito tells them apart. An empty Senha is not
// typed as blank: the test replaces it with the scrambled form of ANTIGO's password.
const TCasoLogin cAceitos[] = {
    {"hashed password", "CAIXA1", "1234", true, 7},
    {"older scrambled password", "ANTIGO", "abc1", true, 8},
    {"typed in small letters", "caixa1", "1234", true, 7},
    {"user with no employee", "SEMFUNC", "9999", true, 0},
    {"wrong password", "CAIXA1", "4321", false, 0},
    {"scrambled form typed as stored", "ANTIGO", "", false, 0},
    {"unknown user", "NINGUEM", "1234", false, 0},
};

} // namespace

TEST_F(LoginTest, OneAttemptByOK) {
    for (const TCasoLogin &c : cAceitos) {
        SCOPED_TRACE(c.Nome);
        QString senha = QString::fromUtf8(c.Senha);
        // Built by the same call as in SetUp, so the typed text is what the row was stored with.
        // It must be refused, or whoever reads the table could log in with what it holds.
        if (senha.isEmpty()) senha = Criptografa(QStringLiteral("abc1"), cChaveSenha);
        TFrmLoginUsuario f;
        ASSERT_NO_FATAL_FAILURE(Mostra(f));
        // No outcome leaves -1, so a 0 found afterwards proves that the attempt itself wrote the
        // value.
        DmVarnel->sIDFuncionario = -1;
        gIDEmpresa = 1;
        Digita(f, QString::fromUtf8(c.Usuario), senha);
        EXPECT_EQ(f.EdtUsuario->text(), QString::fromUtf8(c.Usuario).toUpper());
        // The box opens inside the click, so it has to be announced before the click.
        if (!c.Aceito) Dialogs.ExpectBox(cInvalido).WithIcon(mtWarning);
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        Dialogs.VerifyAllShown();
        EXPECT_EQ(f.sOK, c.Aceito);
        // A good attempt counts too. The form is new for each row, hence 1 whatever the outcome.
        EXPECT_EQ(f.sContador, 1);
        EXPECT_EQ(f.isVisible(), !c.Aceito);
        EXPECT_EQ(DmVarnel->sIDFuncionario, c.IDFuncionario);
        if (c.Aceito) {
            EXPECT_EQ(f.result(), mrOk);
            // Moves from 1 to 5, the last company inserted, only on an accepted login; the refused
            // branch checks that it stays 1.
            EXPECT_EQ(gIDEmpresa, 5);
            EXPECT_EQ(DmVarnel->CdsUsuarios->FieldByName(QStringLiteral("USUARIO"))->AsString(),
                      QString::fromUtf8(c.Usuario).toUpper());
        } else {
            EXPECT_EQ(gIDEmpresa, 1);
            EXPECT_TRUE(f.EdtUsuario->hasFocus());
        }
    }
}

TEST_F(LoginTest, OlderScrambledPasswordIsHashedAtItsFirstGoodLogin) {
    const QString consulta = QStringLiteral("select senha from usuarios where id = 102");
    // Read before any attempt, to compare with the column after the wrong password.
    const QString antiga = Scalar(consulta).toString();
    {
        // A wrong password changes nothing.
        TFrmLoginUsuario f;
        ASSERT_NO_FATAL_FAILURE(Mostra(f));
        Digita(f, QStringLiteral("ANTIGO"), QStringLiteral("errada"));
        Dialogs.ExpectBox(cInvalido).WithIcon(mtWarning);
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        EXPECT_EQ(Scalar(consulta).toString(), antiga);
    }
    // The first round logs in against the scrambled text and leaves a hash in its place; the
    // second must get in with the same password against that hash.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        TFrmLoginUsuario f;
        ASSERT_NO_FATAL_FAILURE(Mostra(f));
        Digita(f, QStringLiteral("ANTIGO"), QStringLiteral("abc1"));
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        EXPECT_TRUE(f.sOK);
        const QString gravada = Scalar(consulta).toString();
        EXPECT_TRUE(EhHashSenha(gravada)) << gravada.toStdString();
        EXPECT_TRUE(ConfereSenha(QStringLiteral("abc1"), gravada));
    }
    Dialogs.VerifyAllShown();
}

// Both ways of starting a check, the OK button and leaving the field, are tried with an empty
// password and with one of spaces only. Neither may count or show a box.
TEST_F(LoginTest, BlankPasswordIsNoAttempt) {
    TFrmLoginUsuario f;
    ASSERT_NO_FATAL_FAILURE(Mostra(f));
    for (const char *senha : {"", "   "}) {
        Digita(f, QStringLiteral("CAIXA1"), QString::fromLatin1(senha));
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        // The Tab only tests the exit check if the focus is in the password field first.
        f.EdtSenha->setFocus();
        QTest::keyClick(f.EdtSenha, Qt::Key_Tab);
    }
    EXPECT_TRUE(Dialogs.Shown().isEmpty());
    EXPECT_EQ(f.sContador, 0);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(LoginTest, ThreeWrongAttemptsClose) {
    TFrmLoginUsuario f;
    ASSERT_NO_FATAL_FAILURE(Mostra(f));
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
        SCOPED_TRACE(tentativa);
        Digita(f, QStringLiteral("CAIXA1"), QStringLiteral("errada"));
        Dialogs.ExpectBox(cInvalido);
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        Dialogs.VerifyAllShown();
        EXPECT_EQ(f.sContador, tentativa);
        // Open after attempts 1 and 2, closed by the third.
        EXPECT_EQ(f.isVisible(), tentativa < 3);
    }
    EXPECT_FALSE(f.sOK);
    EXPECT_EQ(f.result(), mrCancel);
}

// The click takes the focus out of the password field and also presses OK, so two checks could
// start from one action. The single box and the count of 1 show that only one runs.
TEST_F(LoginTest, ClickOnOKFromThePasswordFieldIsOneAttempt) {
    TFrmLoginUsuario f;
    ASSERT_NO_FATAL_FAILURE(Mostra(f));
    Digita(f, QStringLiteral("CAIXA1"), QStringLiteral("errada"));
    f.EdtSenha->setFocus();
    ASSERT_TRUE(f.EdtSenha->hasFocus());
    Dialogs.ExpectBox(cInvalido);
    QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    Dialogs.VerifyAllShown();
    EXPECT_EQ(Dialogs.Shown().size(), 1);
    EXPECT_EQ(f.sContador, 1);
    EXPECT_TRUE(f.EdtUsuario->hasFocus());
}

TEST_F(LoginTest, LeavingThePasswordFieldIsOneAttempt) {
    // Enter moves to the next field and Tab leaves it: each is one attempt, and the box the check shows
    // (taking the focus from the field) is no second one.
    for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(tecla);
        TFrmLoginUsuario f;
        ASSERT_NO_FATAL_FAILURE(Mostra(f));
        Digita(f, QStringLiteral("CAIXA1"), QStringLiteral("errada"));
        f.EdtSenha->setFocus();
        Dialogs.ExpectBox(cInvalido);
        QTest::keyClick(f.EdtSenha, tecla);
        Dialogs.VerifyAllShown();
        EXPECT_EQ(f.sContador, 1);
        EXPECT_TRUE(f.isVisible());
    }
    // With the right password, Enter in the field is enough to log in; OK is not needed.
    TFrmLoginUsuario f;
    ASSERT_NO_FATAL_FAILURE(Mostra(f));
    Digita(f, QStringLiteral("CAIXA1"), QStringLiteral("1234"));
    f.EdtSenha->setFocus();
    QTest::keyClick(f.EdtSenha, Qt::Key_Return);
    EXPECT_TRUE(f.sOK);
    EXPECT_EQ(f.sContador, 1);
    EXPECT_FALSE(f.isVisible());
}

// A deactivated user's attempts raise sContador, yet reaching three does not close the dialog as
// it does for a wrong password.
TEST_F(LoginTest, DeactivatedUserNeverLogsIn) {
    TFrmLoginUsuario f;
    ASSERT_NO_FATAL_FAILURE(Mostra(f));
    // Counted, but the dialog stays however often he tries with the right password.
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
        Digita(f, QStringLiteral("inativo"), QStringLiteral("1234"));
        Dialogs.ExpectBox(cDesativado).WithIcon(mtWarning);
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        Dialogs.VerifyAllShown();
    }
    EXPECT_FALSE(f.sOK);
    EXPECT_EQ(f.sContador, 3);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.EdtUsuario->hasFocus());
    // INATIVO belongs to employee 7, but a refused login must not leave that id behind.
    EXPECT_EQ(DmVarnel->sIDFuncionario, 0);
    // The next wrong attempt is past the third: the dialog closes.
    Digita(f, QStringLiteral("CAIXA1"), QStringLiteral("errada"));
    // This is the fourth attempt, so the limit has to hold for counts above three too; a test for
    // exactly three would leave the dialog open here.
    Dialogs.ExpectBox(cInvalido);
    QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.sOK);
}

TEST_F(LoginTest, EscAndSairCloseRefused) {
    {
        TFrmLoginUsuario f;
        ASSERT_NO_FATAL_FAILURE(Mostra(f));
        QTest::keyClick(f.EdtUsuario, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        EXPECT_FALSE(f.sOK);
    }
    TFrmLoginUsuario f;
    ASSERT_NO_FATAL_FAILURE(Mostra(f));
    // Valid data is filled in on purpose: Sair must close without checking it, which the count of
    // 0 confirms.
    Digita(f, QStringLiteral("CAIXA1"), QStringLiteral("1234"));
    QTest::mouseClick(f.BtnSair, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.sOK);
    EXPECT_EQ(f.sContador, 0);
}

TEST_F(LoginTest, ModalRunStartsRefused) {
    // The start-up chain reads sOK after the modal run, which may end without any button (program end).
    TFrmLoginUsuario f;
    // Values left as if by an earlier run. The checks inside the modal form show they are reset
    // before the operator can act, so a run ended without a button reads as refused.
    f.sOK = true;
    f.sContador = 5;
    Dialogs.ExpectForm<TFrmLoginUsuario>([](TFrmLoginUsuario &form) {
        EXPECT_FALSE(form.sOK);
        EXPECT_EQ(form.sContador, 0);
        return mrCancel;
    });
    ShowModal(f);
    EXPECT_FALSE(f.sOK);
}

TEST_F(LoginTest, ConfiguracaoAsksTheSupervisorPassword) {
    TFrmLoginUsuario f;
    ASSERT_NO_FATAL_FAILURE(Mostra(f));
    // The cancelled supervisor form is followed by the warning box, and the login dialog stays
    // open beneath with its own title.
    Dialogs.ExpectForm<TFrmSenhaMaster>([](TFrmSenhaMaster &senha) {
        EXPECT_EQ(senha.windowTitle(), QStringLiteral("Senha Supervisor"));
        return mrCancel;
    });
    Dialogs.ExpectBox(QStringLiteral("Senha inválida."))
        .WithCaption(QStringLiteral("Atenção"))
        .WithIcon(mtWarning);
    QTest::mouseClick(f.BtnConfiguracao, Qt::LeftButton);
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Acesso ao Sistema"));
}

TEST_F(LoginTest, PasswordEditsShowHash) {
    TFrmLoginUsuario f;
    EXPECT_EQ(f.EdtSenha->echoMode(), QLineEdit::Password);
    // The number is a character code: 35 is "#", while the administrator dialog below uses 42,
    // "*".
    EXPECT_EQ(f.EdtSenha->styleSheet(), QStringLiteral("lineedit-password-character: 35"));
    TFormSenhaAdmin a;
    EXPECT_EQ(a.Edit1->styleSheet(), QStringLiteral("lineedit-password-character: 42"));
}

// ---- Supervisor and administrator passwords -------------------------------------------------------------

using SenhaMasterTest = DialogosTest;

TEST_F(SenhaMasterTest, SupervisorPasswordUpperCasedAgainstTheSetting) {
    GravaInstalacao(QLatin1String(Instalacao::SENHA_SUPERVISOR), QStringLiteral("SUPER123"));
    TFrmSenhaMaster f;
    Ativa(f);
    ASSERT_TRUE(f.EdtSenha->hasFocus());
    // One character short, one too many, and empty. Unlike the login dialog, this one refuses an
    // empty password with a box.
    for (const char *errada : {"super12", "SUPER1234", ""}) {
        SCOPED_TRACE(errada);
        f.EdtSenha->setText(QString::fromLatin1(errada));
        Dialogs.ExpectBox(QStringLiteral("Senha inválida. Tente novamente!")).WithIcon(mtWarning);
        QTest::keyClick(f.EdtSenha, Qt::Key_Return);
        Dialogs.VerifyAllShown();
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.sOK);
        // The whole text is left selected, so the next typing replaces the wrong password.
        EXPECT_EQ(f.EdtSenha->selectedText(), f.EdtSenha->text());
    }
    // Small letters pass because the input is put in capitals before it is compared with the
    // setting.
    f.EdtSenha->setText(QStringLiteral("super123"));
    QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    EXPECT_TRUE(f.sOK);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(SenhaMasterTest, EscRefuses) {
    TFrmSenhaMaster f;
    Ativa(f);
    // The field holds the default supervisor password, so the refusal can only come from Esc.
    f.EdtSenha->setText(QStringLiteral("ZELIMO01"));
    QTest::keyClick(f.EdtSenha, Qt::Key_Escape);
    EXPECT_FALSE(f.sOK);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(SenhaMasterTest, TouchKeyboardToggles) {
    TFrmSenhaMaster f;
    Ativa(f);
    EXPECT_FALSE(f.TecladoExpandido());
    EXPECT_FALSE(f.Teclado->isVisible());
    EXPECT_EQ(f.PnlSenha->size(), QSize(317, 54));
    EXPECT_EQ(f.size(), QSize(319, 64));
    QTest::mouseClick(f.BtnTeclado, Qt::LeftButton);
    EXPECT_TRUE(f.TecladoExpandido());
    EXPECT_TRUE(f.Teclado->isVisible());
    EXPECT_EQ(f.PnlSenha->size(), QSize(568, 245));
    EXPECT_EQ(f.size(), QSize(578, 251));
    // Typed on the touch keyboard: the default supervisor password.
    for (const char *tecla : {"Z", "E", "L", "I", "M", "O", "0", "1"})
        QTest::mouseClick(f.Teclado->findChild<QPushButton *>(QStringLiteral("Tecla") + QLatin1String(tecla)),
                          Qt::LeftButton);
    EXPECT_EQ(f.EdtSenha->text(), QStringLiteral("ZELIMO01"));
    // Clicking the touch keys must not take the focus from the password field.
    EXPECT_TRUE(f.EdtSenha->hasFocus());
    QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    EXPECT_TRUE(f.sOK);
    QTest::mouseClick(f.BtnTeclado, Qt::LeftButton);
    EXPECT_EQ(f.size(), QSize(319, 64));
}

TEST_F(SenhaMasterTest, AdministratorPassword) {
    GravaInstalacao(QLatin1String(Instalacao::SENHA_ADMINISTRADOR), QStringLiteral("Gerente9"));
    struct TCaso {
        const char *Senha;
        bool Resultado;
    };
    // Case counts here, unlike for the supervisor password.
    for (const TCaso &c : {TCaso{"Gerente9", true}, TCaso{"GERENTE9", false}}) {
        SCOPED_TRACE(c.Senha);
        TFormSenhaAdmin f;
        Ativa(f);
        f.Edit1->setFocus();
        f.Edit1->setText(QString::fromLatin1(c.Senha));
        if (!c.Resultado)
            Dialogs.ExpectBox(QStringLiteral("Senha não confere.")).WithCaption(QStringLiteral("Venda"));
        QTest::keyClick(f.Edit1, Qt::Key_Return);
        Dialogs.VerifyAllShown();
        EXPECT_EQ(f.result, c.Resultado);
        // One attempt only: the dialog closes on a wrong password as well, and the caller has just
        // result to go by.
        EXPECT_FALSE(f.isVisible());
    }
    TFormSenhaAdmin f;
    Ativa(f);
    f.Edit1->setFocus();
    QTest::mouseClick(f.BtnOK, Qt::LeftButton); // empty: nothing
    EXPECT_TRUE(f.isVisible());
    QTest::keyClick(f.Edit1, Qt::Key_Escape);
    EXPECT_FALSE(f.result);
    EXPECT_FALSE(f.isVisible());
}

// ---- Keyboard button ------------------------------------------------------------------------------------

namespace {

// Takes the place of the real launcher and starts no process; it only counts starts and closings.
struct TLancadorContado : TLancadorTeclado {
    int Inicios = 0;
    int Encerrados = 0;
    bool Inicia(const QString &, const QStringList &, const QString &, qint64 &pid) override {
        // Gives each start its own id: 901, 902, 903.
        pid = 900 + ++Inicios;
        return true;
    }
    void Encerra(qint64) override { ++Encerrados; }
};

} // namespace

TEST_F(LoginTest, KeyboardButtonRestartsTheKeyboardAndFocusesTheFirstField) {
    TLancadorContado lancador;
    // The call hands back the launcher in use until now, kept so that the last line can restore it
    // before the local one goes out of scope.
    TLancadorTeclado *anterior = SetLancadorTeclado(&lancador);
    {
        TFrmLoginUsuario f;
        ASSERT_NO_FATAL_FAILURE(Mostra(f));
        f.EdtSenha->setFocus();
        QTest::mouseClick(f.BtnTeclado, Qt::LeftButton);
        EXPECT_TRUE(f.EdtUsuario->hasFocus());
        // The focus left a blank password field, which is no attempt.
        EXPECT_EQ(f.sContador, 0);
    }
    {
        TFrmLiberacao f;
        Ativa(f);
        f.EdtSenha->setFocus();
        QTest::mouseClick(f.BtnTeclado, Qt::LeftButton);
        EXPECT_TRUE(f.EdtUsuario->hasFocus());
    }
    {
        TFrmSupSangria f;
        Ativa(f);
        QTest::mouseClick(f.BtnTeclado, Qt::LeftButton);
        EXPECT_TRUE(f.EdtValor->hasFocus());
    }
    // One start for each of the three forms. Destroying a form does not close the keyboard: 901
    // ends when 902 starts, 902 when 903 starts, and 903 only at FechaTecladoVirtual.
    EXPECT_EQ(lancador.Inicios, 3);
    EXPECT_EQ(lancador.Encerrados, 2); // each start closes the one before
    FechaTecladoVirtual();
    EXPECT_EQ(lancador.Encerrados, 3);
    SetLancadorTeclado(anterior);
}
