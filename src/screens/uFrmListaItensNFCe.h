// The items of the open zelimo, from which the operator picks the item to remove (F6).
#pragma once

#include "uFrmPadrao.h"

class QTableView;
class TClientDataSet;
class TDataSetProvider;
class TDBGridModel;
class TSQLQuery;

class TFrmListaItensNFCe : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmListaItensNFCe(QWidget *parent = nullptr);
    ~TFrmListaItensNFCe() override;

    // In: the zelimo; out: the chosen NUM_ITEM, 0 for none.
    int sIDZelimo = 0;
    int sNumIem = 0;

    QTableView *GrdItens = nullptr;

    TSQLQuery *QryItens = nullptr;
    TDataSetProvider *DspItens = nullptr;
    TClientDataSet *CdsItens = nullptr;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void showEvent(QShowEvent *event) override;

private:
    TDBGridModel *FModelo = nullptr;
};
