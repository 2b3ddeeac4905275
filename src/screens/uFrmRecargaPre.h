// A prepaid phone top-up sold through the card-payment manager: postal code, area code and phone typed
// twice, the manager's transaction, the top-up recorded once confirmed, its receipt; the dialog stays open
// for the next top-up until "Cancelar".
#pragma once

#include "uFrmPadrao.h"

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class TFrameConfirmaCancela;

class TFrmRecargaPre : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmRecargaPre(QWidget *parent = nullptr);
    ~TFrmRecargaPre() override;

    QLineEdit *EdtCEP = nullptr, *EdtDDD1 = nullptr, *EdtCelular1 = nullptr, *EdtDDD2 = nullptr,
              *EdtCelular2 = nullptr;
    QLabel *PnInforma = nullptr;
    TFrameConfirmaCancela *FrameConfirmaCancela = nullptr;
    QAction *ActConfirmar = nullptr, *ActCancelar = nullptr;

    void ActConfirmarExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Reinicia();
    // While the dialog is shown its label is the terminal's message label; the one before comes back when
    // it closes.
    struct TPainel;
    std::unique_ptr<TPainel> FPainel;
};
