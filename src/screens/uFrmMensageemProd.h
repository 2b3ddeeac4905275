// The message dialog of the item queue: one panel with the text, Esc closes, centred on the screen.
#pragma once

#include <QDialog>

class QLabel;

class TFrmMensageemProd : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMensageemProd(QWidget *parent = nullptr);
    ~TFrmMensageemProd() override;

    // In: the caller sets the text with PnMensagem->setText.
    QLabel *PnMensagem = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};
