// The document of a cancellation the promotions service refused, shown read-only for the operator.
#pragma once

#include "uFrmPadrao.h"

class QPlainTextEdit;
class QPushButton;

class TFrmJsonScantech : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmJsonScantech(QWidget *parent = nullptr);
    ~TFrmJsonScantech() override;

    void Button1Click();

    QPlainTextEdit *MemoDados = nullptr;
    QPushButton *Button1 = nullptr; // "Fechar"
};

// Shows the document in the form, modally, and frees it (the data module's viewer of refused documents).
void MostraJsonScantech(const QString &texto);
