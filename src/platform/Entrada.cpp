#include "Entrada.h"

#include <QCoreApplication>
#include <QEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QObject>

#include <memory>

namespace {

// Swallows every keyboard and mouse event of the application while installed.
class TFiltroEntrada : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }
};

std::unique_ptr<TFiltroEntrada> gFiltro;

} // namespace

void BlockInput(bool bloqueia) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || bloqueia == (gFiltro != nullptr)) return;
    if (bloqueia) {
        gFiltro = std::make_unique<TFiltroEntrada>();
        app->installEventFilter(gFiltro.get());
        if (qobject_cast<QGuiApplication *>(app)) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        app->removeEventFilter(gFiltro.get());
        gFiltro.reset();
        if (qobject_cast<QGuiApplication *>(app)) QGuiApplication::restoreOverrideCursor();
    }
}

bool InputBlocked() {
    return gFiltro != nullptr;
}
