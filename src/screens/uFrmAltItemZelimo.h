// Item value editor (F3 of the order-entry screen): a grid over the items of the zelimo whose values the
// operator changes; closing saves them through the item rules.
#pragma once

#include "uFrmPadrao.h"

class QPushButton;
class QTableView;

class TFrmAltItemZelimo : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmAltItemZelimo(QWidget *parent = nullptr);
    ~TFrmAltItemZelimo() override;

    // In: the zelimo whose items are edited.
    int sIDZelimo = 0;

    // The columns the operator may change; every other column (keys, digest, taxes) is read-only.
    static bool ColunaEditavel(const QString &campo);

    QTableView *GrdItens = nullptr;
    QPushButton *BtnFechar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int resultado) override;
};
