/*
 * Logs a user in and holds the password helpers that the authorisation dialog shares. An attempt
 * starts from the OK button or from the focus leaving the password field, and both lead to
 * VerificaLogin, where FVerificando keeps one attempt from starting another. A successful login
 * sets sOK, the data module's sIDFuncionario and, when a company is loaded, gIDEmpresa. FormShow
 * has to run first, as it clears the attempt count and loads the company record used there.
 */
#include "uFrmLoginUsuario.h"

#include "EventGuard.h"
#include "ProtectedStorage.h"
#include "TecladoVirtual.h"
#include "uDmConexao.h"
#include "uDmVarnel.h"
#include "uFrmConfiguracao.h"
#include "uFrmSenhaMaster.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include "DBClient.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Compares a typed password with the stored one in whichever form it was kept: hashed and sealed
// values go to ConfereSenha, and anything else is taken as scrambled text.
bool ConfereSenhaUsuario(const QString &digitada, const QString &armazenada) {
    // An empty password on either side never matches, so a user with no stored password cannot get
    // in by typing nothing.
    if (digitada.isEmpty() || armazenada.isEmpty()) return false;
    if (EhHashSenha(armazenada) || EhProtegido(armazenada)) return ConfereSenha(digitada, armazenada);
    // Earlier versions kept the password scrambled: the typed text scrambled the same way must equal it
    // (the stored text itself is no password).
    return Criptografa(digitada, cChaveSenha) == armazenada;
}

// One text for both the login and the authorisation dialogs.
const QString &MsgUsuarioDesativado() {
    static const QString msg = QStringLiteral("Usuário Desativado. verifique!!!");
    return msg;
}

// The style sheet property takes the character's Unicode number, so "#" is passed as 35.
void MascaraSenha(QLineEdit *edit, QChar caractere) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(caractere.unicode()));
}

namespace {

const QString cMsgInvalido = QStringLiteral("Usuário ou senha inválidos. Verifique!!!");
constexpr int cTentativas = 3;

QPushButton *Botao(const QString &nome, const QString &legenda, QWidget *pai) {
    auto *b = new QPushButton(legenda, pai);
    b->setObjectName(nome);
    // A click leaves the focus where it is: clicking "OK" from the password field is one attempt, not the
    // field's exit and the click.
    b->setFocusPolicy(Qt::TabFocus);
    // Keeps Enter from pressing a button in a QDialog; FormKeyPress hands the key to EnterParaTab
    // instead.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrmLoginUsuario::TFrmLoginUsuario(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmLoginUsuario"));
    setWindowTitle(QStringLiteral("Acesso ao Sistema"));
    EdtUsuario = new QLineEdit(this);
    EdtUsuario->setObjectName(QStringLiteral("EdtUsuario"));
    EdtUsuario->setMaxLength(20);
    EdtSenha = new QLineEdit(this);
    EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
    MascaraSenha(EdtSenha);
    BtnOK = Botao(QStringLiteral("BtnOK"), QStringLiteral("OK"), this);
    BtnSair = Botao(QStringLiteral("BtnSair"), QStringLiteral("Sair"), this);
    BtnConfiguracao = Botao(QStringLiteral("BtnConfiguracao"), QStringLiteral("Configuração"), this);
    BtnTeclado = Botao(QStringLiteral("BtnTeclado"), QStringLiteral("Teclado"), this);
    BtnTeclado->setToolTip(QStringLiteral("Teclado virtual"));

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Usuário"), EdtUsuario);
    campos->addRow(QStringLiteral("Senha"), EdtSenha);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(BtnTeclado);
    botoes->addWidget(BtnConfiguracao);
    botoes->addStretch();
    botoes->addWidget(BtnOK);
    botoes->addWidget(BtnSair);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    // Typed in capitals.
    GuardedConnect(EdtUsuario, &QLineEdit::textEdited, this, [this](const QString &texto) {
        const QString maiusculo = texto.toUpper();
        // Text already in capitals is left alone, so the cursor and the undo history are not
        // touched needlessly.
        if (maiusculo == texto) return;
        // setText sends the cursor to the end, so its place is kept for someone correcting the
        // middle of the name. setText does not emit textEdited, so this handler is not called
        // again.
        const int pos = EdtUsuario->cursorPosition();
        EdtUsuario->setText(maiusculo);
        EdtUsuario->setCursorPosition(pos);
    });
    GuardedConnect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    GuardedConnect(BtnSair, &QPushButton::clicked, this, [this] { BtnSairClick(); });
    GuardedConnect(BtnConfiguracao, &QPushButton::clicked, this, [this] { BtnConfiguracaoClick(); });
    GuardedConnect(BtnTeclado, &QPushButton::clicked, this, [this] { BtnTecladoClick(); });
}

TFrmLoginUsuario::~TFrmLoginUsuario() = default;

void TFrmLoginUsuario::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // Only a showing made by the program starts a new login; restoring the window from minimised
    // keeps the attempt count.
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

void TFrmLoginUsuario::FormShow() {
    sOK = false;
    sContador = 0;
    DmVarnel->Dados_Empresa();
    // The cursor stays on the last company record, and a successful login takes gIDEmpresa from
    // it.
    DmVarnel->CdsEmpresa->Last();
    EdtUsuario->setFocus();
}

// The event is only observed: it still goes on to the base class, so the field loses the focus as
// usual.
bool TFrmLoginUsuario::eventFilter(QObject *watched, QEvent *event) {
    if (watched == EdtSenha && event->type() == QEvent::FocusOut) {
        // Leaving the password field is an attempt; the focus going to a box the check itself shows, or to
        // another window, is not.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Guard([this] { VerificaLogin(); });
    }
    return TFrmPadrao::eventFilter(watched, event);
}

// Runs one attempt. A blank password is not counted, so passing through the empty field costs
// nothing.
void TFrmLoginUsuario::VerificaLogin() {
    if (FVerificando || EdtSenha->text().trimmed().isEmpty()) return;
    FVerificando = true;
    // Clears the flag on each way out, exceptions included. It runs after the setFocus and
    // SetModalResult calls below, so a focus change they cause in the password field cannot start
    // a second attempt.
    struct TFim {
        bool &Flag;
        ~TFim() { Flag = false; }
    } fim{FVerificando};

    TDmVarnel &dm = *DmVarnel;
    // Cleared before the lookup, so a failed attempt leaves no employee from an earlier login.
    dm.sIDFuncionario = 0;
    ++sContador;
    dm.Dados_Usuarios(EdtUsuario->text().toUpper());
    TClientDataSet *usuarios = dm.CdsUsuarios;
    const bool achou = !usuarios->IsEmpty();
    if (achou && usuarios->FieldByName(QStringLiteral("ATIVO"))->AsString() == QLatin1String("F")) {
        // A deactivated user never logs in, whatever the password.
        MessageDlg(MsgUsuarioDesativado(), mtWarning, mbOK);
        sOK = false;
        EdtUsuario->setFocus();
        return;
    }
    if (achou &&
        ConfereSenhaUsuario(EdtSenha->text(), usuarios->FieldByName(QStringLiteral("SENHA"))->AsString())) {
        // A password still kept in an older form (scrambled or sealed) is stored as a salted hash now that
        // the typed text is known to be it; the data module hashes SENHA as it is written.
        if (!EhHashSenha(usuarios->FieldByName(QStringLiteral("SENHA"))->AsString())) {
            // The typed text itself is assigned, because the hashing happens on the write;
            // GravaTransacao then sends the posted record on. This happens once per user, as the
            // next login finds a hash and skips it.
            usuarios->Edit();
            usuarios->FieldByName(QStringLiteral("SENHA"))->SetAsString(EdtSenha->text());
            usuarios->Post();
            GravaTransacao(usuarios);
        }
        // This is the employee linked to the user, not the user's own ID.
        dm.sIDFuncionario = usuarios->FieldByName(QStringLiteral("ID_FUNCIONARIO"))->AsInteger();
        sOK = true;
        if (!dm.CdsEmpresa->IsEmpty())
            gIDEmpresa = dm.CdsEmpresa->FieldByName(QStringLiteral("ID"))->AsInteger();
        SetModalResult(*this, mrOk);
        return;
    }
    // An unknown user and a wrong password get the same text, so the message does not tell which
    // of the two was wrong.
    MessageDlg(cMsgInvalido, mtWarning, mbOK);
    // With cTentativas at 3, the first and second attempts return to the user field, and a third
    // wrong one goes on to close the dialog with mrCancel.
    if (sContador < cTentativas) {
        EdtUsuario->setFocus();
        return;
    }
    sOK = false;
    SetModalResult(*this, mrCancel);
}

void TFrmLoginUsuario::BtnOKClick() {
    VerificaLogin();
}

void TFrmLoginUsuario::BtnSairClick() {
    sOK = false;
    SetModalResult(*this, mrCancel);
}

// Opens the configuration only after the master password dialog has reported success in sOK.
void TFrmLoginUsuario::BtnConfiguracaoClick() {
    bool liberado = false;
    {
        // The inner block destroys the password dialog before the configuration window opens; only
        // the answer is kept.
        TFrmSenhaMaster senha(this);
        // Starts as refused, so closing the dialog without an answer counts as a wrong password.
        senha.sOK = false;
        ShowModal(senha);
        liberado = senha.sOK;
    }
    if (!liberado) {
        Aviso(QStringLiteral("Atenção"), QStringLiteral("Senha inválida."));
        return;
    }
    // The connection module is required here, while the PAFECF object may be absent and is then
    // passed as null.
    TfrmConfiguracao configuracao(*DmConexao, DmVarnel ? DmVarnel->PAFECF.get() : nullptr, this);
    ShowModal(configuracao);
}

void TFrmLoginUsuario::BtnTecladoClick() {
    AbreTecladoVirtual(EdtUsuario);
}

// Esc does the same as "Sair": the login ends as refused.
void TFrmLoginUsuario::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Escape) {
        key = 0;
        BtnSairClick();
    }
}

void TFrmLoginUsuario::FormKeyPress(QChar &key) {
    EnterParaTab(this, key);
}
