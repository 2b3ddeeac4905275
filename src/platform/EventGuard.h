// The guard every Qt slot, action and timer handler runs through: the silent abort (EAbort) is swallowed, any
// other escaped error is shown in the default error box, so no exception crosses Qt.
#pragma once

#include <concepts>
#include <exception>
#include <functional>
#include <QObject>
#include <utility>

// What the guard does with an escaped error: nothing for the silent abort, the default error box otherwise.
void HandleEscapedError(std::exception_ptr error) noexcept;

// Runs the handler under the guard. Returns False when it ended by an error (silent abort included).
template <typename F> bool Guard(F &&handler) noexcept {
    try {
        std::forward<F>(handler)();
        return true;
    } catch (...) {
        HandleEscapedError(std::current_exception());
        return false;
    }
}

// A callable that runs its handler under the guard, for connect():
//   connect(btn, &QPushButton::clicked, this, Guarded([this] { ActConfirmarExecute(); }));
// The signal's arguments are passed on when the handler takes them, dropped when it does not.
template <typename F> class TGuardedHandler {
public:
    explicit TGuardedHandler(F handler) : FHandler(std::move(handler)) {}

    template <typename... Args>
    requires std::invocable<const F &, Args...>
    void operator()(Args &&...args) const {
        Guard([&] { std::invoke(FHandler, std::forward<Args>(args)...); });
    }

private:
    F FHandler;
};

template <typename F> TGuardedHandler<std::decay_t<F>> Guarded(F &&handler) {
    return TGuardedHandler<std::decay_t<F>>(std::forward<F>(handler));
}

// connect() with the handler under the guard; the context object ends the connection when destroyed.
template <typename Sender, typename Signal, typename F>
QMetaObject::Connection GuardedConnect(const Sender *sender, Signal signal, const QObject *context,
                                       F &&handler) {
    return QObject::connect(sender, signal, context, Guarded(std::forward<F>(handler)));
}
