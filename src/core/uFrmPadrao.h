// The base form of the settings forms and most dialogs: fixed border, system menu only, key preview, centred
// on the main window (or maximised), hints shown, MS Sans Serif 8.
#pragma once

#include <QDialog>

class QKeyEvent;

class TFrmPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPadrao(QWidget *parent = nullptr);
    ~TFrmPadrao() override;

    // Key preview: the form sees every key of its controls before the control does.
    bool KeyPreview = true;

    // How the form opens: wsNormal keeps the size it first shows with, centred on the main window;
    // wsMaximized fills the work area of its screen (the sales screens).
    enum TWindowState { wsNormal, wsMaximized };
    TWindowState WindowState = wsNormal;

protected:
    // Key preview hooks. Setting key to 0 (or the character to no character) keeps the key from the control.
    virtual void FormKeyDown(int &key, Qt::KeyboardModifiers shift);
    virtual void FormKeyPress(QChar &key);

    void setVisible(bool visible) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Centraliza();
    bool FCentralizado = false;
};
