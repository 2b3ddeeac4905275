// Note editor of the current item: edits OBSERVACAO of the data module's item-note row, which the caller
// has put in edit; stays on top.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TfrmZelimoObservacao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZelimoObservacao(QWidget *parent = nullptr);
    ~TfrmZelimoObservacao() override;

    // Longest note the column holds.
    static constexpr int cTamanhoObservacao = 255;

    QPlainTextEdit *MmObservacao = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnSair = nullptr;

    // "&Ok": writes the note to the row, saves it and closes.
    void Ok();
    // "&Sair": cancels the edit and closes.
    void Sair();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
};
