// The pending fuel deliveries: the operator issues one as a zelimo, sends it for pump checking or marks it
// issued by hand.
#pragma once

#include "uFrmPadrao.h"

class QPushButton;
class QTableView;
class TDBGridModel;

class TFrmCupomAbastecimento : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmCupomAbastecimento(QWidget *parent = nullptr);
    ~TFrmCupomAbastecimento() override;

    int sIDZelimo = 0; // out: the delivery's zelimo, 0 for none

    QTableView *GrdAbastecimentos = nullptr;
    QPushButton *BtnAfericao = nullptr, *BtnManual = nullptr, *BtnEncerrar = nullptr, *BtnEmitir = nullptr;

    void EmitirCupom();
    // Sends the current delivery for checking (status 2) or marks it issued by hand (status 3).
    void AlteraStatus(int pStatus);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Carrega();
    TDBGridModel *FModelo = nullptr;
};
