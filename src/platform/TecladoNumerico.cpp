/*
 * Builds a grid of buttons from a constant table and turns each click into a synthetic key press
 * and release. The table holds caption, key code, text and grid cell, so a key is added or moved
 * there alone. The target is looked up at the click, so one keypad serves whichever control is
 * focused at that moment.
 */
#include "TecladoNumerico.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QToolButton>

namespace {

struct TTeclaNumerica {
    const char *Legenda;
    int Key;
    const char *Texto;
    int Linha, Coluna;
};

const TTeclaNumerica cTeclas[] = {
    {"7", Qt::Key_7, "7", 0, 0},           {"8", Qt::Key_8, "8", 0, 1},
    {"9", Qt::Key_9, "9", 0, 2},           {"4", Qt::Key_4, "4", 1, 0},
    {"5", Qt::Key_5, "5", 1, 1},           {"6", Qt::Key_6, "6", 1, 2},
    {"1", Qt::Key_1, "1", 2, 0},           {"2", Qt::Key_2, "2", 2, 1},
    {"3", Qt::Key_3, "3", 2, 2},           {",", Qt::Key_Comma, ",", 3, 0},
    {"0", Qt::Key_0, "0", 3, 1},           {"\u2190", Qt::Key_Backspace, "", 3, 2},
    {"Enter", Qt::Key_Return, "\r", 4, 0},
};

} // namespace

TTecladoNumerico::TTecladoNumerico(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TecladoNumerico"));
    auto *grade = new QGridLayout(this);
    for (const TTeclaNumerica &t : cTeclas) {
        auto *b = new QToolButton(this);
        b->setText(QString::fromUtf8(t.Legenda));
        // A button that took the focus on click would become the target of its own key.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(48, 40);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const int key = t.Key;
        const QString texto = QString::fromUtf8(t.Texto);
        connect(b, &QToolButton::clicked, this, [key, texto] { EnviaTecla(key, texto); });
        // Enter spans the three columns.
        grade->addWidget(b, t.Linha, t.Coluna, 1, t.Key == Qt::Key_Return ? 3 : 1);
    }
}

void TTecladoNumerico::EnviaTecla(int key, const QString &texto) {
    QWidget *alvo = QApplication::focusWidget();
    // With nothing focused the key is dropped.
    if (!alvo) return;
    // The event queue takes ownership and deletes the events, so they must be on the heap.
    QApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, texto));
    QApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, texto));
}
