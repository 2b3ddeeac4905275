/*
 * Asks for a login and password and tells the caller, through sOk and sIDUsuario, whether that
 * user may authorise an action. Each fresh showing resets both to the negative answer, and only a
 * full pass through VerificaLiberacao sets them. The user's record comes from the data module's
 * CdsUsuarios, and the password check is the one the login screen uses.
 */
#include "uFrmLiberacao.h"

#include "DBClient.h"
#include "EventGuard.h"
#include "TecladoVirtual.h"
#include "uDmVarnel.h"
#include "uFrmLoginUsuario.h"
#include "uLibrary.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Administrators (0) and supervisors (1) authorise; operators do not.
constexpr int cPrimeiroTipoOperador = 2;

// Selects the whole text so that the next typing replaces the rejected entry.
void Seleciona(QLineEdit *edit) {
    edit->selectAll();
    edit->setFocus();
}

} // namespace

TFrmLiberacao::TFrmLiberacao(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmLiberacao"));
    setWindowTitle(QStringLiteral("Liberação"));
    EdtUsuario = new QLineEdit(this);
    EdtUsuario->setObjectName(QStringLiteral("EdtUsuario"));
    EdtUsuario->setMaxLength(20);
    EdtSenha = new QLineEdit(this);
    EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
    MascaraSenha(EdtSenha);
    BtnTeclado = new QPushButton(QStringLiteral("Teclado"), this);
    BtnTeclado->setObjectName(QStringLiteral("BtnTeclado"));
    BtnTeclado->setToolTip(QStringLiteral("Teclado virtual"));
    // A click on this button leaves the focus in the field being filled.
    BtnTeclado->setFocusPolicy(Qt::NoFocus);
    BtnTeclado->setAutoDefault(false);

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Usuário"), EdtUsuario);
    campos->addRow(QStringLiteral("Senha"), EdtSenha);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(BtnTeclado);
    botoes->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    GuardedConnect(BtnTeclado, &QPushButton::clicked, this, [this] { BtnTecladoClick(); });
}

TFrmLiberacao::~TFrmLiberacao() = default;

void TFrmLiberacao::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored; resetting then would disturb a check in progress.
    if (event->spontaneous()) return;
    // The negative answer until a check gives another (the program may end with the dialog up).
    sOk = false;
    sIDUsuario = 0;
    EdtUsuario->setFocus();
}

// Checks in order that the user exists, is active, has typed the right password and is of an
// authorising type. The first three failures keep the dialog open with the field to correct
// selected; the last one closes it.
void TFrmLiberacao::VerificaLiberacao() {
    TDmVarnel &dm = *DmVarnel;
    // The lookup is made in capitals, so "maria" is searched as "MARIA"; the result is left in
    // CdsUsuarios.
    dm.Dados_Usuarios(EdtUsuario->text().toUpper());
    TClientDataSet *usuarios = dm.CdsUsuarios;
    if (usuarios->IsEmpty()) {
        MessageDlg(QStringLiteral("Usuário não encontrado. Tente novamente!"), mtWarning, mbOK);
        Seleciona(EdtUsuario);
        return;
    }
    // A deactivated user authorises nothing, whatever the password.
    if (usuarios->FieldByName(QStringLiteral("ATIVO"))->AsString() == QLatin1String("F")) {
        MessageDlg(MsgUsuarioDesativado(), mtWarning, mbOK);
        Seleciona(EdtUsuario);
        return;
    }
    if (!ConfereSenhaUsuario(EdtSenha->text(), usuarios->FieldByName(QStringLiteral("SENHA"))->AsString())) {
        MessageDlg(QStringLiteral("Senha Inválida. Tente novamente!"), mtWarning, mbOK);
        Seleciona(EdtSenha);
        return;
    }
    // Types 0 and 1 are below 2 and pass; type 2 and above falls through to the refusal.
    if (usuarios->FieldByName(QStringLiteral("TIPO_USUARIO"))->AsInteger() < cPrimeiroTipoOperador) {
        sOk = true;
        // The id is that of the user who authorised, which need not be the one logged in.
        sIDUsuario = usuarios->FieldByName(QStringLiteral("ID"))->AsInteger();
        SetModalResult(*this, mrOk);
        return;
    }
    // The credentials were right but the type may not authorise, so the dialog ends with mrCancel
    // instead of asking again.
    MessageDlg(QStringLiteral("A liberação deve ser realizada por um administrador ou supervisor!"),
               mtWarning, mbOK);
    sOk = false;
    sIDUsuario = 0;
    SetModalResult(*this, mrCancel);
}

void TFrmLiberacao::BtnTecladoClick() {
    AbreTecladoVirtual(EdtUsuario);
}

// Esc refuses at once. Enter runs the check only from the password field; in the login field it is
// left for FormKeyPress.
void TFrmLiberacao::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Escape) {
        key = 0;
        sOk = false;
        sIDUsuario = 0;
        SetModalResult(*this, mrCancel);
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == EdtSenha) {
        key = 0;
        VerificaLiberacao();
    }
}

void TFrmLiberacao::FormKeyPress(QChar &key) {
    EnterParaTab(this, key);
}
