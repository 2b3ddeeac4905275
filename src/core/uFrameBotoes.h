// The button frames of the record-editing screens: the seven command buttons in a row or a column, and the
// Confirmar/Cancelar pair.
#pragma once

#include <QFrame>
#include <QToolButton>

// A bitmap button: glyph above the caption, Arial bold, hand cursor. Tag is the form designer's free number;
// HabilitaBotoesFrame leaves alone a button whose Tag is not 0 (Cancelar excepted).
class TBitBtn : public QToolButton {
    Q_OBJECT
public:
    TBitBtn(const QString &nome, const QString &legenda, const QIcon &glifo, QWidget *parent);
    int Tag = 0;
};

// The seven command buttons; the two frames differ only in how they lay them out.
class TFrameBotoes : public QFrame {
    Q_OBJECT
public:
    TBitBtn *BtnIncluir = nullptr;
    TBitBtn *BtnExcluir = nullptr;
    TBitBtn *BtnConfirmar = nullptr;
    TBitBtn *BtnCancelar = nullptr;
    TBitBtn *BtnPesquisar = nullptr;
    TBitBtn *BtnRelatorio = nullptr;
    TBitBtn *BtnEncerrar = nullptr;

protected:
    TFrameBotoes(Qt::Orientation orientacao, QWidget *parent);
};

class TFrameBotaoHorizontal : public TFrameBotoes {
    Q_OBJECT
public:
    explicit TFrameBotaoHorizontal(QWidget *parent = nullptr);
};

class TFrameBotaoVertical : public TFrameBotoes {
    Q_OBJECT
public:
    explicit TFrameBotaoVertical(QWidget *parent = nullptr);
};

class TFrameConfirmaCancela : public QFrame {
    Q_OBJECT
public:
    explicit TFrameConfirmaCancela(QWidget *parent = nullptr);
    TBitBtn *BtnConfirmar = nullptr;
    TBitBtn *BtnCancelar = nullptr;
};
