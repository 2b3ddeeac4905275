// The list of zelimos of a day to reprint or recover: those not cancelled and not sent as an invoice or a
// fiscal receipt, newest number first; the caller reads the chosen id.
#pragma once

#include "uFrmPadrao.h"

#include "SysUtils.h"

class QDateEdit;
class QPushButton;
class QTableView;
class TClientDataSet;
class TDataSetProvider;
class TDBGridModel;
class TSQLQuery;

class TFrmImpZelimo : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmImpZelimo(QWidget *parent = nullptr);
    ~TFrmImpZelimo() override;

    // The chosen zelimo; 0 when none.
    int sIDZelimo = 0;

    // Loads the list of the date of the picker.
    void Localizar();
    // Takes the current row's id and closes; nothing when the list is empty.
    void Selecionar();

    QDateEdit *EdtData = nullptr;
    QPushButton *BtnLocalizar = nullptr;
    QTableView *GrdZelimos = nullptr;

    TSQLQuery *QryNFCe = nullptr;
    TDataSetProvider *DspNFCe = nullptr;
    TClientDataSet *CdsNFCe = nullptr;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void showEvent(QShowEvent *event) override;

private:
    TDBGridModel *FModelo = nullptr;
};
