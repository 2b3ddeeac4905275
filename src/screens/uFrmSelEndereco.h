// The address pick list of the customer registration ("Endereços"): the address book's rows of a postal code
// (DmVarnel->CdsEndereco); Enter takes the current one, any other character closes without a choice.
#pragma once

#include "uFrmPadrao.h"

class QTableView;
class TDBGridModel;

class TFrmSelEndereco : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmSelEndereco(QWidget *parent = nullptr);
    ~TFrmSelEndereco() override;

    bool sOK = false; // an address was taken: CdsEndereco is on it
    QTableView *GrdEnderecos = nullptr;

    void Seleciona();

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormKeyPress(QChar &key) override;

private:
    TDBGridModel *FModelo = nullptr;
};
