// The scripted answerer of a test case: every message box, input box and modal form the system shows is
// matched against a queue of expected boxes and given its programmed answer; every caption and text is
// recorded in order. A box nobody expected fails the test with its text.
#pragma once

#include "Dialogs.h"
#include "QtPrinters.h"

#include <deque>
#include <functional>
#include <optional>
#include <QDialog>
#include <QStringList>

// One box the test expects, with its answer. Built by ScriptedDialogs::Expect…, refined with the With… calls.
struct ExpectedDialog {
    TDialogKind Kind = TDialogKind::Message;
    std::optional<QString> Text;           // message text / prompt / form class name; unset: any
    std::optional<QString> Caption;        // unset: any
    std::optional<TMsgDlgType> Icon;       // unset: any
    bool Substring = false;                // texts match when they contain the expected ones
    int Answer = mrOk;                     // button of a message box; mrOk or mrCancel of an input box
    QString Typed;                         // text typed into an input box
    std::function<bool(QDialog &)> IsForm; // form kind check
    // Fills the form and clicks its buttons; returns the modal result, or mrNone for the one the form set.
    std::function<int(QDialog &)> OnForm;

    ExpectedDialog &WithCaption(const QString &caption) {
        Caption = caption;
        return *this;
    }
    ExpectedDialog &WithIcon(TMsgDlgType icon) {
        Icon = icon;
        return *this;
    }
    ExpectedDialog &Containing() {
        Substring = true;
        return *this;
    }
    ExpectedDialog &Answering(int answer) {
        Answer = answer;
        return *this;
    }

    bool Matches(const TDialogRequest &request) const;
    QString Describe() const;
};

// One box as it was shown.
struct ShownDialog {
    TDialogKind Kind = TDialogKind::Message;
    QString Caption;
    QString Text;
    TMsgDlgType Icon = mtCustom;
    QList<int> Buttons;
    int DefaultButton = mrNone;
    QString Value; // input box: the proposed text
    int Answer = mrNone;
    bool Expected = false;
};

class ScriptedDialogs : public TDialogProvider {
public:
    ScriptedDialogs();           // installs itself as the provider
    ~ScriptedDialogs() override; // reports boxes still expected, restores the provider it replaced
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // A message box with exactly this text (Containing() for a part of it), answered with the button.
    ExpectedDialog &ExpectBox(const QString &text, int answer = mrOk);
    // A message box whatever its text (WithCaption / WithIcon narrow it).
    ExpectedDialog &ExpectAnyBox(int answer = mrOk);
    // The default error box (error icon, application title) of an escaped error with this text.
    ExpectedDialog &ExpectError(const QString &text);
    // An input box with this caption: OK with the typed text, or cancelled.
    ExpectedDialog &ExpectInput(const QString &caption, const QString &typed);
    ExpectedDialog &ExpectInputCancel(const QString &caption);
    // A modal form by its class name or its caption; the callback drives it and returns the modal result.
    ExpectedDialog &ExpectForm(const QString &classOrCaption, std::function<int(QDialog &)> onForm);
    // A modal form of class T (a QDialog descendant).
    template <typename T> ExpectedDialog &ExpectForm(std::function<int(T &)> onForm) {
        ExpectedDialog &e = Push(TDialogKind::Form);
        e.Text = QString::fromLatin1(T::staticMetaObject.className());
        e.IsForm = [](QDialog &form) { return dynamic_cast<T *>(&form) != nullptr; };
        e.OnForm = [onForm = std::move(onForm)](QDialog &form) { return onForm(static_cast<T &>(form)); };
        return e;
    }

    // Every box shown, in order, expected or not.
    const QList<ShownDialog> &Shown() const { return FShown; }
    QStringList Texts() const;
    QStringList Captions() const;
    // Boxes still expected.
    int Pending() const { return int(FExpected.size()); }
    // Fails the test for every expected box not shown, then forgets them.
    void VerifyAllShown();

    int Show(TDialogRequest &request) override;

private:
    ExpectedDialog &Push(TDialogKind kind);
    int Unexpected(TDialogRequest &request);

    std::deque<ExpectedDialog> FExpected;
    QList<ShownDialog> FShown;
    TDialogProvider *FPrevious = nullptr;
};

QString DialogKindName(TDialogKind kind);
