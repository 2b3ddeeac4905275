// The controls the screens' dialogs build alike: buttons that Enter never presses, read-only grids that pick
// one whole row, framed rows of radio buttons, date fields with their calendar, and rows of controls that
// wrap to the width they are given.
#pragma once

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QString>
#include <span>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QTableView;
class QWidget;

// A button of the given object name and caption; Enter never presses it (Enter belongs to the dialog's edits
// and grids).
QPushButton *BotaoTela(const QString &nome, const QString &legenda, QWidget *pai);
// A read-only grid of the given object name that selects one whole row, its last column stretched.
QTableView *GradeSelecao(const QString &nome, QWidget *pai);
// A frame with a row of radio buttons, one per caption (UTF-8), the i-th with id i in the group.
QGroupBox *GrupoRadios(const QString &titulo, std::span<const char *const> itens, QButtonGroup *grupo,
                       QWidget *pai);
// A date field of the given object name shown as dd/MM/yyyy, with the calendar.
QDateEdit *CampoData(const QString &nome, QWidget *pai);

class TDBEdit;
// Makes a field-bound edit an amount field: the amount shown as the amount fields show it (",0.00"), what is
// typed read as an amount (thousand points where they group, TryStrToValor); an empty text clears the field.
void EdicaoValor(TDBEdit *edit);

// Controls laid out in rows, left to right, a new row begun where the next one would not fit the width (the
// key bar of the sales screen on a narrow display).
class TLayoutFluxo : public QLayout {
public:
    explicit TLayoutFluxo(QWidget *pai = nullptr, int espaco = 4);
    ~TLayoutFluxo() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(FItens.size()); }
    QLayoutItem *itemAt(int indice) const override { return FItens.value(indice); }
    QLayoutItem *takeAt(int indice) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largura) const override { return Arruma(QRect(0, 0, largura, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect &area) override;

private:
    // Places the shown items in rows within the area (only measures when posiciona is false); the height
    // used.
    int Arruma(const QRect &area, bool posiciona) const;
    QList<QLayoutItem *> FItens;
    int FEspaco;
};

// The picture of a QR code on screen, for a phone to read: the whole code, quiet zone included, at the most
// whole pixels per module that fit the picture (a module of a fraction of a pixel blurs into its neighbours),
// painted again whenever the picture changes size. Its natural size is half the screen's height.
class TQuadroQRCode : public QLabel {
public:
    explicit TQuadroQRCode(QWidget *pai = nullptr);

    // The code as its painter gives it at one pixel per module (the quiet zone in it); a null one clears.
    void DefineCodigo(const QImage &umPixelPorModulo);
    int PixelsPorModulo() const { return FPixels; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return minimumSize(); }

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    void Pinta();
    QImage FCodigo;
    int FPixels = 0;
};
