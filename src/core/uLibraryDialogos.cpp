// Message boxes, the wait dialog and the Enter-as-Tab of the data-entry forms.
#include "uLibrary.h"

#include "Dialogs.h"
#include "EncerramentoSinal.h"
#include "Forms.h"
#include "uAguarde.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLoggingCategory>
#include <QWidget>

TfAguarde *gFormAguarde = nullptr;

bool Confirma(const QString &texto, bool padraoSim) {
    const int botaoPadrao = padraoSim ? MB_DEFBUTTON1 : MB_DEFBUTTON2;
    return Application->MessageBox(texto, QStringLiteral("Confirmação"),
                                   MB_YESNO | MB_ICONQUESTION | botaoPadrao) == IDYES;
}

void Aviso(const QString &titulo, const QString &texto) {
    Application->MessageBox(texto, titulo, MB_OK | MB_ICONWARNING);
}

void MostraAguarde(QWidget *form, bool mostra, const QString &texto) {
    // Once a signal asked the program to end, the wait dialog is shown no more, as no box is.
    if (EncerramentoPedido()) mostra = false;
    if (!gFormAguarde) gFormAguarde = new TfAguarde(nullptr); // frees itself on close
    if (form) form->setEnabled(!mostra);
    if (mostra) {
        qCInfo(lcCaixas, "aguarde: %s", qUtf8Printable(texto));
        gFormAguarde->edtInformacao->setText(texto);
        gFormAguarde->edtInformacao->setVisible(!Trim(texto).isEmpty());
        gFormAguarde->AjustaTamanho();
        gFormAguarde->raise();
        gFormAguarde->show();
        gFormAguarde->repaint();
    } else {
        qCInfo(lcCaixas, "aguarde fechado");
        gFormAguarde->close();
    }
    Application->ProcessMessages();
}

void EnterParaTab(QWidget *form, QChar &key) {
    if (!form || key != QLatin1Char('\r')) return;
    QWidget *atual = form->focusWidget();
    if (qobject_cast<QAbstractItemView *>(atual)) return; // grids keep Enter for themselves
    key = QChar();
    // The next control of the form in tab order that can take the focus, as the dialog manager moves it.
    QWidget *proximo = atual ? atual : form;
    for (QWidget *w = proximo->nextInFocusChain(); w && w != proximo; w = w->nextInFocusChain()) {
        if (w->window() == form->window() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisible()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
