// "Selecionar NFCe emitida": the confirmed zelimos of a period, from which the operator picks the one to
// cancel; cancelled ones are drawn in red and cannot be picked.
#pragma once

#include "SysUtils.h"
#include "uFrmPadrao.h"

class QMenu;
class QTableView;
class TClientDataSet;
class TDataSetProvider;
class TDBGridModel;
class TSQLQuery;

class TFrmNFCeEmitida : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmNFCeEmitida(QWidget *parent = nullptr);
    ~TFrmNFCeEmitida() override;

    int sIDZelimo = 0; // out: the chosen zelimo, 0 for none

    QTableView *GrdNFCe = nullptr;
    QMenu *PopupMenu1 = nullptr;
    TSQLQuery *QryNFCe = nullptr;
    TDataSetProvider *DspNFCe = nullptr;
    TClientDataSet *CdsNFCe = nullptr;

    // Loads the zelimos delivered between the two dates (date parts only).
    void Localiza(TDateTime dataInicial, TDateTime dataFinal);
    // "Localizar por data": the two dates asked for, then the search.
    void LocalizarPorData();
    // Enter or a double click on a row.
    void Seleciona();

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    TDBGridModel *FModelo = nullptr;
};
