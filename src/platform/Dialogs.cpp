#include "Dialogs.h"

#include "EncerramentoSinal.h"
#include "Forms.h"

#include <array>
#include <QDialog>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

Q_LOGGING_CATEGORY(lcCaixas, "zelimo.caixas", QtWarningMsg)

namespace {

// One line a box: the text's line breaks become " / ".
QString UmaLinha(const QString &texto) {
    QString linha = texto;
    linha.replace(QLatin1String("\r\n"), QLatin1String(" / "));
    linha.replace(QLatin1Char('\n'), QLatin1String(" / "));
    linha.replace(QLatin1Char('\r'), QLatin1String(" / "));
    return linha;
}

struct TButtonInfo {
    TMsgDlgBtn Button;
    int Result;
    const char16_t *Caption;
    QMessageBox::ButtonRole Role;
};

// Buttons in the order the platform lays them out, with their Portuguese captions.
constexpr std::array<TButtonInfo, 12> Buttons{{
    {mbYes, mrYes, u"Sim", QMessageBox::YesRole},
    {mbNo, mrNo, u"Não", QMessageBox::NoRole},
    {mbOK, mrOk, u"OK", QMessageBox::AcceptRole},
    {mbCancel, mrCancel, u"Cancelar", QMessageBox::RejectRole},
    {mbAbort, mrAbort, u"Abortar", QMessageBox::RejectRole},
    {mbRetry, mrRetry, u"Repetir", QMessageBox::AcceptRole},
    {mbIgnore, mrIgnore, u"Ignorar", QMessageBox::AcceptRole},
    {mbAll, mrAll, u"Todos", QMessageBox::YesRole},
    {mbNoToAll, mrNoToAll, u"Não para todos", QMessageBox::NoRole},
    {mbYesToAll, mrYesToAll, u"Sim para todos", QMessageBox::YesRole},
    {mbHelp, mrHelp, u"Ajuda", QMessageBox::HelpRole},
    {mbClose, mrClose, u"Fechar", QMessageBox::RejectRole},
}};

const TButtonInfo *ButtonByResult(int result) {
    for (const auto &b : Buttons)
        if (b.Result == result) return &b;
    return nullptr;
}

QString DlgTypeCaption(TMsgDlgType type) {
    switch (type) {
    case mtWarning:
        return QStringLiteral("Aviso");
    case mtError:
        return QStringLiteral("Erro");
    case mtInformation:
        return QStringLiteral("Informação");
    case mtConfirmation:
        return QStringLiteral("Confirmação");
    case mtCustom:
        break;
    }
    return Application->Title;
}

QMessageBox::Icon QtIcon(TMsgDlgType type) {
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

int ShowQtMessage(const TDialogRequest &request) {
    QMessageBox box(QtIcon(request.Icon), request.Caption, request.Text, QMessageBox::NoButton,
                    Application->MainForm);
    QList<std::pair<QAbstractButton *, int>> added;
    for (int result : request.Buttons) {
        const TButtonInfo *info = ButtonByResult(result);
        if (!info) continue;
        QPushButton *button = box.addButton(QString::fromUtf16(info->Caption), info->Role);
        added.append({button, result});
        if (result == request.DefaultButton) box.setDefaultButton(button);
        if (result == mrCancel) box.setEscapeButton(button);
    }
    QStringList botoes;
    for (const auto &[button, result] : std::as_const(added))
        botoes << button->text();
    qCInfo(lcCaixas, "caixa \"%s\": %s [%s]", qUtf8Printable(UmaLinha(request.Caption)),
           qUtf8Printable(UmaLinha(request.Text)), qUtf8Printable(botoes.join(QLatin1Char('|'))));
    box.exec();
    int resposta = mrCancel;
    for (const auto &[button, result] : std::as_const(added))
        if (box.clickedButton() == button) resposta = result;
    qCInfo(lcCaixas, "resposta \"%s\": %s", qUtf8Printable(UmaLinha(request.Caption)),
           qUtf8Printable(ButtonCaption(resposta)));
    return resposta;
}

int ShowQtInput(TDialogRequest &request) {
    QInputDialog box(Application->MainForm);
    box.setWindowTitle(request.Caption);
    box.setLabelText(request.Text);
    box.setTextValue(request.Value);
    box.setOkButtonText(ButtonCaption(mrOk));
    box.setCancelButtonText(ButtonCaption(mrCancel));
    qCInfo(lcCaixas, "pergunta \"%s\": %s", qUtf8Printable(UmaLinha(request.Caption)),
           qUtf8Printable(UmaLinha(request.Text)));
    if (box.exec() != QDialog::Accepted) return mrCancel;
    request.Value = box.textValue();
    return mrOk;
}

int ShowQtForm(QDialog &form) {
    // Logged once the form shows: a form's caption may be its show's work (the amount form takes the one
    // its caller gives it).
    QMetaObject::invokeMethod(
        &form,
        [&form] {
            qCInfo(lcCaixas, "janela \"%s\": %s", qUtf8Printable(UmaLinha(form.windowTitle())),
                   form.metaObject()->className());
        },
        Qt::QueuedConnection);
    return form.exec();
}

class TQtDialogs final : public TDialogProvider {
public:
    int Show(TDialogRequest &request) override {
        // Once a signal asked the program to end, every dialog answers as cancelled: a box or a form opened
        // then would only flash on the screen while the program ends (and a form's show would start its
        // work), so none is shown.
        if (EncerramentoPedido()) {
            qCInfo(lcCaixas, "encerrando, não mostrada \"%s\": %s", qUtf8Printable(UmaLinha(request.Caption)),
                   qUtf8Printable(UmaLinha(request.Text)));
            return mrCancel;
        }
        switch (request.Kind) {
        case TDialogKind::Message:
            return ShowQtMessage(request);
        case TDialogKind::Input:
            return ShowQtInput(request);
        case TDialogKind::Form:
            return request.Form ? ShowQtForm(*request.Form) : int(mrNone);
        }
        return mrCancel;
    }
};

TQtDialogs QtDialogs;
TDialogProvider *CurrentProvider = &QtDialogs;

QList<int> ButtonList(TMsgDlgButtons buttons) {
    QList<int> list;
    for (const auto &b : Buttons)
        if (buttons & b.Button) list.append(b.Result);
    return list;
}

} // namespace

QString ButtonCaption(int modalResult) {
    const TButtonInfo *info = ButtonByResult(modalResult);
    return info ? QString::fromUtf16(info->Caption) : QString();
}

TDialogProvider *SetDialogProvider(TDialogProvider *provider) {
    TDialogProvider *previous = CurrentProvider;
    CurrentProvider = provider ? provider : &QtDialogs;
    return previous == &QtDialogs ? nullptr : previous;
}

TDialogProvider &DialogProvider() {
    return *CurrentProvider;
}

int ShowDialog(TDialogRequest &request) {
    return CurrentProvider->Show(request);
}

void ShowMessage(const QString &text) {
    TDialogRequest request;
    request.Caption = Application->Title;
    request.Text = text;
    request.Buttons = {mrOk};
    request.DefaultButton = mrOk;
    ShowDialog(request);
}

int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpCtx*/) {
    TDialogRequest request;
    request.Caption = DlgTypeCaption(type);
    request.Text = text;
    request.Icon = type;
    request.Buttons = ButtonList(buttons);
    if (request.Buttons.isEmpty()) request.Buttons = {mrOk};
    request.DefaultButton = request.Buttons.contains(mrOk)    ? int(mrOk)
                            : request.Buttons.contains(mrYes) ? int(mrYes)
                                                              : request.Buttons.first();
    return ShowDialog(request);
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value) {
    TDialogRequest request;
    request.Kind = TDialogKind::Input;
    request.Caption = caption;
    request.Text = prompt;
    request.Value = value;
    request.Buttons = {mrOk, mrCancel};
    request.DefaultButton = mrOk;
    if (ShowDialog(request) != mrOk) return false;
    value = request.Value;
    return true;
}

QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue) {
    QString value = defaultValue;
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

int ShowModal(QDialog &form) {
    TDialogRequest request;
    request.Kind = TDialogKind::Form;
    request.Caption = form.windowTitle();
    request.Text = QString::fromLatin1(form.metaObject()->className());
    request.Form = &form;
    int result = ShowDialog(request);
    if (result == mrNone) result = mrCancel;
    form.setResult(result);
    return result;
}

void SetModalResult(QDialog &form, int modalResult) {
    form.done(modalResult);
}
