// The main window. While it is created it runs the start-up steps of the terminal (leftover update files,
// executable swap, terminal settings, schema upgrade); its ribbon, timers and commands come with the main
// window's own work.
#pragma once

#include <QMainWindow>

class TFuncoesPAF;

class TFrmPrincipalZelimo : public QMainWindow {
    Q_OBJECT
public:
    // paf: the terminal object of the central data module.
    explicit TFrmPrincipalZelimo(TFuncoesPAF *paf, QWidget *parent = nullptr);
    ~TFrmPrincipalZelimo() override;

    void FormCreate();
    // Installs a new executable left by the updater and restarts.
    void VerificaNovaVersao();

private:
    TFuncoesPAF *FPAF;
};

extern TFrmPrincipalZelimo *FrmPrincipalZelimo;
