// The shared wait dialog: a picture with a message panel under it, shown without modality by MostraAguarde.
#pragma once

#include <QDialog>

class QLabel;

class TfAguarde : public QDialog {
    Q_OBJECT
public:
    explicit TfAguarde(QWidget *parent = nullptr);
    ~TfAguarde() override;

    QLabel *imgAguarde = nullptr;
    QLabel *edtInformacao = nullptr;

    // The dialog's height follows the panel: the picture alone when the panel is hidden.
    void AjustaTamanho();

protected:
    // Closing frees the dialog and clears gFormAguarde.
    void closeEvent(QCloseEvent *event) override;
};
