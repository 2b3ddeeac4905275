// The application object of the terminal: title, message boxes, message pumping, ending the program, the
// default error box; and the pause of the system (Sleep), instant in tests.
#pragma once

#include "Controls.h"

#include <exception>
#include <functional>
#include <QApplication>
#include <QString>

class QWidget;

// ---- Windows message-box flags and answers (same values as the Windows API) -------------------------------

enum : int {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_ABORTRETRYIGNORE = 0x0002,
    MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004,
    MB_RETRYCANCEL = 0x0005,
    MB_ICONHAND = 0x0010,
    MB_ICONERROR = MB_ICONHAND,
    MB_ICONSTOP = MB_ICONHAND,
    MB_ICONQUESTION = 0x0020,
    MB_ICONEXCLAMATION = 0x0030,
    MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_ICONASTERISK = 0x0040,
    MB_ICONINFORMATION = MB_ICONASTERISK,
    MB_DEFBUTTON1 = 0x0000,
    MB_DEFBUTTON2 = 0x0100,
    MB_DEFBUTTON3 = 0x0200,
    MB_APPLMODAL = 0x0000,
    MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000,
    MB_TOPMOST = 0x40000,
};

enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// ---- The application object -------------------------------------------------------------------------------

class TApplication {
public:
    // Title of plain boxes and of the default error box; the main block sets it.
    QString Title = QStringLiteral("Emissor de Zelimo");
    // The main window, once the main block has created it.
    QWidget *MainForm = nullptr;

    // Windows-style box: buttons, icon and default button from the MB_ flags; returns IDOK, IDYES, IDNO …
    int MessageBox(const QString &text, const QString &caption, int flags = MB_OK);

    // Lets the message loop process pending events (paints, timers, network replies) and returns.
    void ProcessMessages();

    // Asks the program to end: the message loop of Run ends once the running handler returns.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Runs the message loop until Terminate (returns at once when the program was already asked to end).
    int Run();

    // Full path of the executable; inside the program folder (ZELIMO_HOME) when that is set.
    QString ExeName() const;

    // The default error box: error icon, the application title, the error's text.
    void ShowException(const std::exception &error);
    // What the message loop does with an error that escaped a handler: the silent abort stays silent, any
    // other error goes to the default error box.
    void HandleException(const std::exception &error);

    // Back to the state of a program that has not run yet (each test case starts from it).
    void Reset();

private:
    bool FTerminated = false;
    bool FRunning = false;
};

extern TApplication *const Application;

// Qt application whose event dispatch goes through the event guard, so an error thrown in an event handler
// (key press, paint, show) never crosses Qt.
class TGuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

// ---- Pauses -----------------------------------------------------------------------------------------------

// Blocks the calling thread for ms milliseconds (no message pumping, as the platform's Sleep).
void Sleep(unsigned ms);
// Tests replace the pause (a test clock advances instead); an empty provider restores the real one.
void SetSleepProvider(std::function<void(unsigned ms)> provider);
