/*
 * Sizes a window before maximising it, and ties a button to an action by one connection each way.
 */
#include "Janelas.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void MaximizaJanela(QWidget &janela) {
    // With no screen found, only the state is set.
    if (const QScreen *tela = janela.screen() ? janela.screen() : QGuiApplication::primaryScreen())
        janela.setGeometry(tela->availableGeometry());
    janela.setWindowState(janela.windowState() | Qt::WindowMaximized);
}

void LigaAcao(QAbstractButton &botao, QAction &acao) {
    const auto segue = [&botao, &acao] {
        botao.setEnabled(acao.isEnabled());
        botao.setVisible(acao.isVisible());
    };
    segue();
    // With the button as context, its destruction ends this connection, so segue never uses a dead
    // button.
    QObject::connect(&acao, &QAction::changed, &botao, segue);
    QObject::connect(&botao, &QAbstractButton::clicked, &acao, [&acao] { acao.trigger(); });
}
