/*
 * Maps the Windows-style application calls onto Qt. Message-box flags are split into button group,
 * icon and default button and handed to ShowDialog, and errors reach the same box through
 * HandleException. Run and Terminate share two flags, so a request to end works before, during or
 * after the loop. Events dispatched by Qt pass through the guard in notify.
 */
#include "Forms.h"

#include "Dialogs.h"
#include "EventGuard.h"
#include "Paths.h"
#include "SysUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace {

// Buttons of each MB_ button group, in the order Windows lays them out.
const QList<int> &MessageBoxButtons(int flags) {
    // The position in the array is the flag's value (MB_OK 0 to MB_RETRYCANCEL 5), so the rows
    // must keep the order of the MB_ constants.
    static const QList<int> groups[] = {
        {IDOK},                       // MB_OK
        {IDOK, IDCANCEL},             // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE}, // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},      // MB_YESNOCANCEL
        {IDYES, IDNO},                // MB_YESNO
        {IDRETRY, IDCANCEL},          // MB_RETRYCANCEL
    };
    // The low four bits pick the group: MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0124,
    // which gives group 4. A value past the table falls back to a lone OK button.
    const int group = flags & 0x0F;
    return group < int(std::size(groups)) ? groups[group] : groups[0];
}

TMsgDlgType MessageBoxIcon(int flags) {
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return mtError;
    case MB_ICONQUESTION:
        return mtConfirmation;
    case MB_ICONWARNING:
        return mtWarning;
    case MB_ICONINFORMATION:
        return mtInformation;
    default:
        return mtCustom;
    }
}

std::function<void(unsigned)> &SleepProvider() {
    static std::function<void(unsigned)> provider;
    return provider;
}

TApplication TheApplication;

} // namespace

TApplication *const Application = &TheApplication;

int TApplication::MessageBox(const QString &text, const QString &caption, int flags) {
    TDialogRequest request;
    request.Caption = caption;
    request.Text = text;
    request.Icon = MessageBoxIcon(flags);
    request.Buttons = MessageBoxButtons(flags);
    // Bits 8 to 11 hold the default button counted from 0: 0x0124 gives 1, so IDNO. An index past
    // the group's last button falls back to the first.
    const int defaultIndex = (flags & 0xF00) >> 8;
    request.DefaultButton = request.Buttons.value(defaultIndex, request.Buttons.first());
    return ShowDialog(request);
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate() {
    FTerminated = true;
    // Outside Run (tests, start-up before the loop) the flag alone tells the main block to stop.
    if (FRunning) QCoreApplication::exit(0);
}

int TApplication::Run() {
    // FTerminated stays set until Reset, so a later Run also returns at once.
    if (FTerminated) return 0;
    FRunning = true;
    const int code = QApplication::exec();
    FRunning = false;
    return code;
}

QString TApplication::ExeName() const {
    // The system finds its files beside the executable: that is the program folder.
    return ProgramFolder() + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void TApplication::ShowException(const std::exception &error) {
    MessageBox(TextoErro(error), Title, MB_OK | MB_ICONERROR);
}

void TApplication::HandleException(const std::exception &error) {
    if (dynamic_cast<const EAbort *>(&error)) return;
    ShowException(error);
}

void TApplication::Reset() {
    Title = QStringLiteral("Emissor de Zelimo");
    MainForm = nullptr;
    FTerminated = false;
    FRunning = false;
}

bool TGuardedApplication::notify(QObject *receiver, QEvent *event) {
    bool handled = false;
    Guard([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void Sleep(unsigned ms) {
    if (const auto &provider = SleepProvider())
        provider(ms);
    else
        QThread::msleep(ms);
}

void SetSleepProvider(std::function<void(unsigned ms)> provider) {
    SleepProvider() = std::move(provider);
}
