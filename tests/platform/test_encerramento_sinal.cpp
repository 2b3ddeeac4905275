// A process that ends in order on a signal: its handlers stay its own after the Firebird client attaches (the
// client puts its own in place at its first attachment, and that one detaches every attachment of the process
// from a thread of its own), so the connections are whole while the orderly end runs; and once a signal asked
// the end, no dialog is shown, each answers as cancelled. Each case runs in a process of its own (the signal
// and the handlers are the process's).
#include "Dialogs.h"
#include "EncerramentoSinal.h"
#include "SqlExpr.h"
#include "TillDatabase.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTimer>

namespace {

// Exit codes of the child.
enum { cInteiro = 0, cPerdida = 1, cCaixaMostrada = 2, cResposta = 3 };

int ExecutaNoFilho() {
    bool pedido = false;
    InstalaEncerramentoPorSinal([&pedido](int) { pedido = true; }, 600000);
    TillDatabase banco;
    TSQLConnection conexao;
    AbreBancoCaixa(conexao, banco.Path());
    std::raise(SIGTERM);
    // The request is served at the next turn of the loop; the client's shutdown thread, had it been woken,
    // would have dropped the attachment by then.
    for (int i = 0; i < 50 && !pedido; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QCoreApplication::sendPostedEvents();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 500);
    if (!pedido) return cResposta;
    try {
        TSQLQuery q;
        q.SQLConnection = &conexao;
        q.SQL().Add(QStringLiteral("select count(*) from versao"));
        q.Open();
        if (q.Fields(0)->AsInteger() < 1) return cPerdida;
    } catch (const std::exception &) {
        return cPerdida;
    }
    // A box shown now would wait for an answer nobody gives: the guard ends the child saying so.
    QTimer::singleShot(3000, [] { std::_Exit(cCaixaMostrada); });
    SetDialogProvider(nullptr);
    if (MessageDlg(QStringLiteral("Confirma?"), mtConfirmation, mbYesNo) != mrCancel) return cResposta;
    return cInteiro;
}

} // namespace

TEST(EncerramentoSinalProcesso, TheConnectionsStayWholeAndNoDialogShowsAfterTheSignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(ExecutaNoFilho()), ::testing::ExitedWithCode(cInteiro), "");
}
