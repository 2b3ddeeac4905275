// The withdrawals report screen of the ribbon's "Motivo Sangria": a period of opening dates and
// "Imprimir", which shows the withdrawals of the sessions opened in it in the preview (nothing when none).
#pragma once

#include "uFrmPadrao.h"

class QDateEdit;
class QPushButton;
class TSQLConnection;

class TFrmRelSangria : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmRelSangria(QWidget *parent = nullptr);
    ~TFrmRelSangria() override;

    TSQLConnection *Conexao = nullptr; // the till connection; gConexaoPrincipal when unset

    QDateEdit *EdtDataIni = nullptr, *EdtDataFim = nullptr; // " Periodo " "De" / "à"
    QPushButton *BtnImprimir = nullptr, *BtnSair = nullptr;

    void BtnImprimirClick();
};
