#include "uFrmPrecoProd.h"

#include "EventGuard.h"
#include "SysUtils.h"
#include "uEntradaItem.h"
#include "uLibrary.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QPushButton>
#include <QRegularExpressionValidator>

TCalcEdit::TCalcEdit(QWidget *parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight);
    // Digits, thousand points and one decimal comma: the value is read as an amount is typed.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]{0,16}(,[0-9]{0,2})?")), this));
    SetValue(0);
}

double TCalcEdit::Value() const {
    double valor = 0;
    return TryStrToValor(text(), valor) ? valor : 0;
}

void TCalcEdit::SetValue(double valor) {
    setText(FormataValor(valor));
}

void TCalcEdit::focusOutEvent(QFocusEvent *event) {
    SetValue(Value()); // two decimals always shown
    QLineEdit::focusOutEvent(event);
}

TFrmPrecoProd::TFrmPrecoProd(QWidget *parent) : TFrmPadrao(parent) {
    // No border icons: only the title.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Preço do produto"));
    EdtPrecoVenda = new TCalcEdit(this);
    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setAutoDefault(false); // Enter does nothing of its own here
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Preço do produto"), EdtPrecoVenda);
    layout->addRow(BtnConfirmar);
    GuardedConnect(BtnConfirmar, &QPushButton::clicked, this, [this] { Confirmar(); });
}

TFrmPrecoProd::~TFrmPrecoProd() = default;

void TFrmPrecoProd::Confirmar() {
    EdtPrecoVenda->SetValue(EdtPrecoVenda->Value());
    if (EdtPrecoVenda->Value() <= 0) {
        Aviso(QStringLiteral("Atenção"), QStringLiteral("É necessário informar o preço do produto!"));
        EdtPrecoVenda->setFocus();
        EdtPrecoVenda->selectAll();
        return;
    }
    if (!ValorValido(TCampoValor::Preco, EdtPrecoVenda->Value())) {
        Aviso(QStringLiteral("Atenção"), MsgValorInvalido(TCampoValor::Preco));
        EdtPrecoVenda->setFocus();
        EdtPrecoVenda->selectAll();
        return;
    }
    FConfirmado = true;
    SetModalResult(*this, mrOk);
}

void TFrmPrecoProd::reject() {
    // Esc and the frame never dismiss the dialog: only "Confirmar" with a price does.
}

void TFrmPrecoProd::closeEvent(QCloseEvent *event) {
    if (FConfirmado)
        TFrmPadrao::closeEvent(event);
    else
        event->ignore();
}
