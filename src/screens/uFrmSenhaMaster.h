// "Senha Supervisor": the supervisor password of the installation, asked before the connection settings;
// with an embedded touch keyboard the operator can show or hide.
#pragma once

#include "uFrmPadrao.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QWidget;

class TFrmSenhaMaster : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmSenhaMaster(QWidget *parent = nullptr);
    ~TFrmSenhaMaster() override;

    bool sOK = false; // the supervisor password was given

    QLineEdit *EdtSenha = nullptr; // shown as "#"
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnTeclado = nullptr; // shows or hides the touch keyboard
    QFrame *PnlSenha = nullptr;        // panel of the password, grows with the keyboard
    QWidget *Teclado = nullptr;        // the touch keyboard

    void FormShow();
    void BtnOKClick();
    void BtnTecladoClick();
    bool TecladoExpandido() const { return FExpandido; }

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    void AjustaTeclado(bool expandido);
    void Tecla(const QString &texto);

    bool FExpandido = false;
};
