// The service time of the order's service-time printout ("Hora de atendimento"): a time "hh:mm" that may not
// be left empty.
#pragma once

#include "uFrmPadrao.h"

class QLineEdit;
class QPushButton;

class TFrmHoraAtende : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmHoraAtende(QWidget *parent = nullptr);
    ~TFrmHoraAtende() override;

    QLineEdit *EdtHora = nullptr; // "  :  "; "empty" means no digit typed
    QPushButton *BtnConfirmar = nullptr;

    // The time typed ("09:30"); empty when no digit was typed.
    QString Hora() const;
    // "Confirmar": refuses an empty time, otherwise closes with mrOk.
    void BtnConfirmarClick();

protected:
    void showEvent(QShowEvent *event) override;
};
