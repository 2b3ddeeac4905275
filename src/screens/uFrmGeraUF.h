// "UF": the state table shown read-only and generated on the first run.
#pragma once

#include "uFrmPadrao.h"

#include <QStringList>

class QAction;
class QTableView;
class QPushButton;
class TDBGridModel;

class TFrmGeraUF : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmGeraUF(QWidget *parent = nullptr);
    ~TFrmGeraUF() override;

    QTableView *DBGrid1 = nullptr;
    QAction *ActGerar = nullptr;    // "F2 - Gerar Tabela"
    QAction *ActEncerrar = nullptr; // "F10 - Encerrar"
    QPushButton *BtnGerar = nullptr, *BtnEncerrar = nullptr;

    // The 27 state codes in the order they are generated.
    static const QStringList &CodigosUF();

    void FormShow();
    void ActGerarExecute();
    void ActEncerrarExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    TDBGridModel *FModelo = nullptr;
};
