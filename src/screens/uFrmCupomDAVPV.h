// The pending pre-sale documents (DAVs and pre-sales) of a date or of every date: the operator issues one as
// a zelimo or cancels a pre-sale.
#pragma once

#include "uFrmPadrao.h"

class QCheckBox;
class QDateEdit;
class QPushButton;
class QTableView;
class TDBGridModel;

class TFrmCupomDAVPV : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmCupomDAVPV(QWidget *parent = nullptr);
    ~TFrmCupomDAVPV() override;

    int sIDZelimo = 0;       // out: the chosen document's zelimo, 0 for none
    bool sCancelado = false; // out: the chosen pre-sale is to be cancelled

    QDateEdit *EdtDataDav = nullptr;
    QCheckBox *ChkData = nullptr;
    QPushButton *BtnPesquisar = nullptr, *BtnImprimir = nullptr, *BtnCancelar = nullptr,
                *BtnEncerrar = nullptr;
    QTableView *GrdDav = nullptr;

    void Pesquisar();
    void ActImprimirExecute();
    void ActCancelarExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    TDBGridModel *FModelo = nullptr;
};
