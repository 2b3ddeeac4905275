// Message boxes, questions, input boxes and modal forms of the terminal.
// Every box the system shows goes through one provider: the terminal's shows real Qt dialogs, a test installs
// a scripted one that records each caption and text and gives the programmed answer.
#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>

class QDialog;

// Every box, form, wait dialog and notice the operator is shown, with its text and the answer, for support
// and for the black-box runs: off unless the category is switched on
// (QT_LOGGING_RULES="zelimo.caixas.info=true").
Q_DECLARE_LOGGING_CATEGORY(lcCaixas)

// ---- Modal results ---------------------------------------------------------------------------------------

// The platform's modal results; the first ones equal the Windows dialog-box command ids (IDOK = mrOk …).
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrTryAgain = 10,
    mrContinue = 11,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

// ---- Message dialogs -------------------------------------------------------------------------------------

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message dialog, combined with "|" (mbYes | mbNo); shown in this order.
enum TMsgDlgBtn : int {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
    mbNoToAll = 1 << 8,
    mbYesToAll = 1 << 9,
    mbHelp = 1 << 10,
    mbClose = 1 << 11,
};
using TMsgDlgButtons = int;
inline constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// Plain box: the application title, no icon, an OK button.
void ShowMessage(const QString &text);

// Box with the type's icon and title ("Aviso", "Erro", "Informação", "Confirmação"; the application title for
// mtCustom); the default button is OK when offered, else Yes, else the first. Returns the button's modal
// result.
int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);

// Input box: the typed text on OK, the default text when cancelled.
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue);
// Input box: True on OK, the typed text then in value; value unchanged when cancelled.
bool InputQuery(const QString &caption, const QString &prompt, QString &value);

// Shows a form modally and returns its modal result. A form closed without a result (its close button, Esc,
// reject()) answers mrCancel. Forms end themselves with SetModalResult(form, mrOk) or done(mrOk).
int ShowModal(QDialog &form);
void SetModalResult(QDialog &form, int modalResult);

// ---- The provider ----------------------------------------------------------------------------------------

enum class TDialogKind { Message, Input, Form };

// One box to show, as the provider sees it.
struct TDialogRequest {
    TDialogKind Kind = TDialogKind::Message;
    QString Caption;             // title bar
    QString Text;                // message text; the prompt of an input box; the class name of a form
    TMsgDlgType Icon = mtCustom; // mtCustom: no icon
    QList<int> Buttons;          // modal results offered, in the order shown (message boxes)
    int DefaultButton = mrNone;
    QString Value;           // input box: the proposed text, replaced by the typed text on OK
    QDialog *Form = nullptr; // modal form
};

class TDialogProvider {
public:
    virtual ~TDialogProvider() = default;
    // Shows the box and returns the modal result: the button pressed; mrOk or mrCancel for an input box;
    // the form's result.
    virtual int Show(TDialogRequest &request) = 0;
};

// The provider in use: the Qt dialogs unless a test installed its own. Returns the provider it replaces;
// nullptr restores the Qt dialogs.
TDialogProvider *SetDialogProvider(TDialogProvider *provider);
TDialogProvider &DialogProvider();

// Shows one request through the provider in use.
int ShowDialog(TDialogRequest &request);

// Portuguese caption of a button ("Sim", "Não", "OK", "Cancelar" …) by its modal result.
QString ButtonCaption(int modalResult);
