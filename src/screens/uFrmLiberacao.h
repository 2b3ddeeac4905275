// "Liberação": a supervisor or administrator authorises a guarded action with his login and password.
#pragma once

#include "uFrmPadrao.h"

class QLineEdit;
class QPushButton;

class TFrmLiberacao : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmLiberacao(QWidget *parent = nullptr);
    ~TFrmLiberacao() override;

    bool sOk = false;   // authorised
    int sIDUsuario = 0; // the authorising user's id

    QLineEdit *EdtUsuario = nullptr; // the caller reads the typed login here
    QLineEdit *EdtSenha = nullptr;   // shown as "#"; Enter runs the check
    QPushButton *BtnTeclado = nullptr;

    void VerificaLiberacao();
    void BtnTecladoClick();

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormKeyPress(QChar &key) override;
};
