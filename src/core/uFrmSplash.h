// The splash: shown before the data modules are created and left open behind the main window, it carries the
// progress of the start-up (the schema upgrade writes its steps here).
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

class TFrmSplash : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSplash(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *lblTitulo = nullptr;
    QLabel *lblCarregando = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    // The progress steps of the start-up.
    void Carregando(const QString &texto);
    void Progresso(int minimo, int maximo, int posicao);
    void Avanca(int passos);

    // "imagens\FundoSplash.jpg" of the program folder in place of the built-in picture, when present.
    void FormShow();

    // The picture file the splash looks for.
    static QString ArquivoFundo();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void AjustaFundo();
    QPixmap FFundo;
};

extern TFrmSplash *FrmSplash;
