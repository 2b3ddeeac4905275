#include "ScriptedDialogs.h"

#include "Forms.h"

#include <gtest/gtest.h>

namespace {

bool TextMatches(const QString &expected, const QString &shown, bool substring) {
    return substring ? shown.contains(expected) : shown == expected;
}

QString Quoted(const QString &text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString DescribeRequest(const TDialogRequest &request) {
    return DialogKindName(request.Kind) + QStringLiteral(" caption ") + Quoted(request.Caption) +
           QStringLiteral(" text ") + Quoted(request.Text);
}

} // namespace

QString DialogKindName(TDialogKind kind) {
    switch (kind) {
    case TDialogKind::Message:
        return QStringLiteral("message box");
    case TDialogKind::Input:
        return QStringLiteral("input box");
    case TDialogKind::Form:
        return QStringLiteral("modal form");
    }
    return {};
}

bool ExpectedDialog::Matches(const TDialogRequest &request) const {
    if (Kind != request.Kind) return false;
    if (Kind == TDialogKind::Form) {
        if (IsForm) return request.Form && IsForm(*request.Form);
        return !Text || TextMatches(*Text, request.Text, Substring) ||
               TextMatches(*Text, request.Caption, Substring);
    }
    if (Text && !TextMatches(*Text, request.Text, Substring)) return false;
    if (Caption && *Caption != request.Caption) return false;
    return !Icon || *Icon == request.Icon;
}

QString ExpectedDialog::Describe() const {
    QString d = DialogKindName(Kind);
    if (Caption) d += QStringLiteral(" caption ") + Quoted(*Caption);
    if (Text) d += (Substring ? QStringLiteral(" containing ") : QStringLiteral(" text ")) + Quoted(*Text);
    return d;
}

ScriptedDialogs::ScriptedDialogs() : FPrevious(SetDialogProvider(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    VerifyAllShown();
    SetDialogProvider(FPrevious);
}

ExpectedDialog &ScriptedDialogs::Push(TDialogKind kind) {
    ExpectedDialog &e = FExpected.emplace_back();
    e.Kind = kind;
    return e;
}

ExpectedDialog &ScriptedDialogs::ExpectBox(const QString &text, int answer) {
    ExpectedDialog &e = Push(TDialogKind::Message);
    e.Text = text;
    e.Answer = answer;
    return e;
}

ExpectedDialog &ScriptedDialogs::ExpectAnyBox(int answer) {
    ExpectedDialog &e = Push(TDialogKind::Message);
    e.Answer = answer;
    return e;
}

ExpectedDialog &ScriptedDialogs::ExpectError(const QString &text) {
    return ExpectBox(text, mrOk).WithCaption(Application->Title).WithIcon(mtError);
}

ExpectedDialog &ScriptedDialogs::ExpectInput(const QString &caption, const QString &typed) {
    ExpectedDialog &e = Push(TDialogKind::Input);
    e.Caption = caption;
    e.Typed = typed;
    e.Answer = mrOk;
    return e;
}

ExpectedDialog &ScriptedDialogs::ExpectInputCancel(const QString &caption) {
    return ExpectInput(caption, QString()).Answering(mrCancel);
}

ExpectedDialog &ScriptedDialogs::ExpectForm(const QString &classOrCaption,
                                            std::function<int(QDialog &)> onForm) {
    ExpectedDialog &e = Push(TDialogKind::Form);
    e.Text = classOrCaption;
    e.OnForm = std::move(onForm);
    return e;
}

QStringList ScriptedDialogs::Texts() const {
    QStringList list;
    for (const auto &shown : FShown)
        list.append(shown.Text);
    return list;
}

QStringList ScriptedDialogs::Captions() const {
    QStringList list;
    for (const auto &shown : FShown)
        list.append(shown.Caption);
    return list;
}

void ScriptedDialogs::VerifyAllShown() {
    for (const auto &e : FExpected)
        ADD_FAILURE() << "expected " << e.Describe().toStdString() << " was never shown";
    FExpected.clear();
}

int ScriptedDialogs::Show(TDialogRequest &request) {
    ShownDialog shown{request.Kind,    request.Caption,       request.Text, request.Icon,
                      request.Buttons, request.DefaultButton, request.Value};
    if (FExpected.empty() || !FExpected.front().Matches(request)) {
        shown.Answer = Unexpected(request);
        FShown.append(shown);
        return shown.Answer;
    }
    // Taken off the queue before answering: a form's callback may itself open further boxes.
    ExpectedDialog e = std::move(FExpected.front());
    FExpected.pop_front();
    shown.Expected = true;
    const qsizetype index = FShown.size();
    FShown.append(shown);

    int answer = e.Answer;
    switch (request.Kind) {
    case TDialogKind::Message:
        if (!request.Buttons.contains(answer))
            ADD_FAILURE() << "answer " << answer << " is not a button of the "
                          << DescribeRequest(request).toStdString();
        break;
    case TDialogKind::Input:
        if (answer == mrOk) request.Value = e.Typed;
        break;
    case TDialogKind::Form:
        answer = mrNone;
        if (request.Form) {
            QDialog &form = *request.Form;
            form.show();
            if (e.OnForm) answer = e.OnForm(form);
            if (answer == mrNone) answer = form.result();
            form.hide();
        }
        if (answer == mrNone) answer = mrCancel;
        break;
    }
    FShown[index].Answer = answer;
    return answer;
}

int ScriptedDialogs::Unexpected(TDialogRequest &request) {
    QString text = QStringLiteral("unexpected ") + DescribeRequest(request);
    if (!FExpected.empty()) text += QStringLiteral("; expected ") + FExpected.front().Describe();
    ADD_FAILURE() << text.toStdString();
    // The answer that ends what asked: a question that would ask again at every Yes ("Tentar novamente?")
    // must not hold the case until its timeout; an input box or form is closed.
    if (request.Kind == TDialogKind::Message) {
        for (const int parar : {int(mrNo), int(mrCancel), int(mrAbort)})
            if (request.Buttons.contains(parar)) return parar;
        return request.DefaultButton != mrNone ? request.DefaultButton
                                               : request.Buttons.value(0, int(mrCancel));
    }
    return mrCancel;
}
