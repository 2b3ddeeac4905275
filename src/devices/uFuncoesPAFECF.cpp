// The terminal object: creation, the operator message and the small text helpers.
#include "uFuncoesPAFECF.h"

#include "Forms.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

TFuncoesPAF::TFuncoesPAF() = default;

TFuncoesPAF::~TFuncoesPAF() = default;

void TFuncoesPAF::AtualizaINI(bool) {}

void TFuncoesPAF::ExibeMensagem(int Tempo, const QString &Mensagem) {
    RestauraAplicativo();
    Application->ProcessMessages();
    if (Painel) Painel->setText(Mensagem);
    Application->ProcessMessages();
    if (Tempo != 0) Sleep(static_cast<unsigned>(Tempo) * 1000u);
}

bool TFuncoesPAF::RestauraAplicativo() {
    try {
        // The application's top window: the main window once there is one, else the first one shown.
        QWidget *janela = Application->MainForm;
        if (!janela)
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible()) {
                    janela = w;
                    break;
                }
        if (!janela) return true;
        Hwnd = static_cast<quint32>(janela->winId());
        if (janela->isMinimized()) janela->showNormal();
        // The application comes to the front as it stands: while a modal window works over the main window
        // (the sales screen, a dialog), that window is the one brought forward; raising the main window
        // would put it over the window the operator works in.
        QWidget *frente = QApplication::activeModalWidget();
        if (!frente || !frente->isVisible()) frente = janela;
        frente->raise();
        frente->activateWindow();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TFuncoesPAF::VerificaCaracterString(const QString &Texto, const QString &Caracter) {
    return !Caracter.isEmpty() && Texto.contains(Caracter.at(0));
}

QString TFuncoesPAF::RemoveAspas(const QString &pTexto) {
    QString s = pTexto;
    return s.remove(QLatin1Char('"'));
}
