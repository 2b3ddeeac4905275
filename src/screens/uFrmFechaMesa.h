// The open restaurant tables: the operator prints a table's check slip (F2) or closes it into a new zelimo
// (F4), whose id the sales screen then loads.
#pragma once

#include "uFrmPadrao.h"

class QAction;
class QTableView;
class TDBGridModel;

class TFrmFechaMesa : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmFechaMesa(QWidget *parent = nullptr);
    ~TFrmFechaMesa() override;

    int sIDZelimo = 0; // out: the zelimo made of the table, 0 for none

    QTableView *GrdMesas = nullptr, *GrdItens = nullptr;
    QAction *ActConferencia = nullptr, *ActFecharMesa = nullptr, *ActEncerrar = nullptr;

    void ActConferenciaExecute();
    void ActFecharMesaExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool TemItens() const;
    TDBGridModel *FMesas = nullptr, *FItens = nullptr;
};
