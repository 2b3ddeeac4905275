// The login dialog "Acesso ao Sistema": user and password, three attempts; the start-up chain ends the
// program when it answers sOK False.
#pragma once

#include "uFrmPadrao.h"

class QLineEdit;
class QPushButton;

// The typed password against a user's stored one: the protected form (salted hash, or sealed), or the older
// scrambled form of earlier versions. An empty password never matches.
bool ConfereSenhaUsuario(const QString &digitada, const QString &armazenada);

// The warning of a deactivated user.
const QString &MsgUsuarioDesativado();

// The edits of the dialogs that show "#" for each character typed.
void MascaraSenha(QLineEdit *edit, QChar caractere = QLatin1Char('#'));

class TFrmLoginUsuario : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmLoginUsuario(QWidget *parent = nullptr);
    ~TFrmLoginUsuario() override;

    bool sOK = false;  // login accepted
    int sContador = 0; // attempts counted

    QLineEdit *EdtUsuario = nullptr; // typed in capitals
    QLineEdit *EdtSenha = nullptr;   // shown as "#"
    QPushButton *BtnOK = nullptr, *BtnSair = nullptr, *BtnConfiguracao = nullptr, *BtnTeclado = nullptr;

    void FormShow();
    // One attempt with the typed user and password (nothing when the password is blank).
    void VerificaLogin();
    void BtnOKClick();
    void BtnSairClick();
    void BtnConfiguracaoClick();
    void BtnTecladoClick();

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormKeyPress(QChar &key) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool FVerificando = false;
};
