#include "EventGuard.h"

#include "Forms.h"
#include "SysUtils.h"

namespace {

// Shown when something that is not an error object escapes a handler.
const char *const UnknownErrorText = "Erro desconhecido";

// The default error box must itself never throw back into Qt.
void ShowEscapedError(const std::exception &error) noexcept {
    try {
        Application->HandleException(error);
    } catch (...) {
    }
}

} // namespace

void HandleEscapedError(std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        // The silent abort: the operation stops, nothing is shown.
    } catch (const std::exception &escaped) {
        ShowEscapedError(escaped);
    } catch (...) {
        ShowEscapedError(Exception(QString::fromLatin1(UnknownErrorText)));
    }
}
