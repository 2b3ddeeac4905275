// The sales by customer of the ribbon's "Vendas por cliente": a period of delivery dates, "Localizar" lists
// the customers with their totals and, for the one chosen, its items; "Imprimir" shows the report of every
// customer in the preview.
#pragma once

#include "uFrmPadrao.h"

#include <memory>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;
class TSQLConnection;
class TSQLQuery;

class TFrmVendasCli : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmVendasCli(QWidget *parent = nullptr);
    ~TFrmVendasCli() override;

    TSQLConnection *Conexao = nullptr; // the till connection; gConexaoPrincipal when unset

    QDateEdit *EdtDataIni = nullptr, *EdtDataFim = nullptr; // "Período entre" / "à"
    QPushButton *BtnLocalizar = nullptr, *BtnImprimir = nullptr;
    QTableView *GrdClientes = nullptr, *GrdItens = nullptr;
    QLineEdit *EdtValorTotal = nullptr; // "Valor Total"
    std::unique_ptr<TSQLQuery> qryClientes, qryItens;

    void BtnLocalizarClick();
    void BtnImprimirClick();
    // The items of the customer of the customer grid's current row.
    void FiltraItens();
};
