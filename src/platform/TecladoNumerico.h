// The numeric keypad of the touch terminals: digits, the decimal comma, backspace and Enter, each posted as a
// key press to the control that has the focus (so the keypad itself never takes it).
#pragma once

#include <QWidget>

class TTecladoNumerico : public QWidget {
    Q_OBJECT
public:
    explicit TTecladoNumerico(QWidget *parent = nullptr);

    // Posts the key (and its text) to the focused control of the application.
    static void EnviaTecla(int key, const QString &texto);
};
