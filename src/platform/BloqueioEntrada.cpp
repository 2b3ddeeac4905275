/*
 * Blocks input with one event filter on the application object: returning true for an event keeps
 * Qt from delivering it, and a non-null gFiltro is itself the blocked state.
 */
#include "BloqueioEntrada.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

namespace {

class TFiltroEntrada : public QObject {
public:
    explicit TFiltroEntrada(QObject *parent) : QObject(parent) {}
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        // Paint, timer and other events pass, so windows keep redrawing while blocked.
        default:
            return false;
        }
    }
};

// Owned by the application object.
QPointer<TFiltroEntrada> gFiltro;

} // namespace

void BlockInput(bool bloquear) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) return;
    if (bloquear && !gFiltro) {
        gFiltro = new TFiltroEntrada(app);
        app->installEventFilter(gFiltro);
    } else if (!bloquear && gFiltro) {
        app->removeEventFilter(gFiltro);
        gFiltro->deleteLater();
        // deleteLater only deletes once the event loop runs, so the pointer is cleared by hand for
        // EntradaBloqueada to answer false at once.
        gFiltro = nullptr;
    }
}

bool EntradaBloqueada() {
    return !gFiltro.isNull();
}
