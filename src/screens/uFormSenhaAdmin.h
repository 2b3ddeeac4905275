// The administrator-password dialog: no border, centred on its owner; answers result.
#pragma once

#include "uFrmPadrao.h"

class QLineEdit;
class QPushButton;

class TFormSenhaAdmin : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFormSenhaAdmin(QWidget *parent = nullptr);
    ~TFormSenhaAdmin() override;

    bool result = false; // the administrator password was given

    QLineEdit *Edit1 = nullptr; // shown as "*"
    QPushButton *BtnOK = nullptr;

    void BtnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
};
