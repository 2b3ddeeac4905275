/*
 * Takes an amount for a discount or a surcharge and leaves it in xValDesc or xValAcres, with
 * xPercentual telling how to read it, before closing with mrOk. The value is tested when the focus
 * leaves the edit, by way of eventFilter and ValidaValor, and again in Confirmar. FValorRecusado
 * links the two paths: it remembers that the current text was already refused, so the operator
 * sees one message per refused text. No percentage is worked out here.
 */
#include "uFrmRegistraDescAcres.h"

#include "EventGuard.h"
#include "SysUtils.h"
#include "uEntradaItem.h"
#include "uLibrary.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These values are the positions of the entries in CbxAplicar, and those below the positions in
// CbxTipo. Reordering either addItems list without the enum would swap the meaning of the choice.
enum { cAcrescimo = 0, cDesconto = 1 };
enum { cReal = 0, cPercentual = 1 };

const QString cAtencao = QStringLiteral("Atenção");

QGroupBox *Caixa(const QString &titulo, QWidget *controle, QWidget *pai) {
    auto *caixa = new QGroupBox(titulo, pai);
    // The combo boxes and the edit are created without a parent; this makes the box their owner.
    controle->setParent(caixa);
    (new QVBoxLayout(caixa))->addWidget(controle);
    return caixa;
}

QPushButton *Botao(const QString &texto, QWidget *pai) {
    auto *botao = new QPushButton(texto, pai);
    botao->setAutoDefault(false); // Enter moves on
    return botao;
}

} // namespace

TFrmRegistraDescAcres::TFrmRegistraDescAcres(QWidget *parent) : TFrmPadrao(parent) {
    setWindowTitle(QStringLiteral("Desconto/Acrescimo"));

    LbDescricao = new QLabel(this);
    LbQuantidade = new QLabel(this);
    LbValorUnit = new QLabel(this);
    auto *pnProduto = new QGroupBox(this);
    auto *layProduto = new QVBoxLayout(pnProduto);
    for (QLabel *rotulo : {LbDescricao, LbQuantidade, LbValorUnit}) {
        rotulo->setParent(pnProduto);
        layProduto->addWidget(rotulo);
    }

    CbxAplicar = new QComboBox;
    CbxAplicar->addItems({QStringLiteral("Acrescimo"), QStringLiteral("Desconto")});
    CbxAplicar->setCurrentIndex(cDesconto);
    CbxTipo = new QComboBox;
    CbxTipo->addItems({QStringLiteral("Real"), QStringLiteral("Percentual")});
    CbxTipo->setCurrentIndex(cPercentual);
    EdtValor = new QLineEdit(QStringLiteral("0,00"));
    EdtValor->setAlignment(Qt::AlignRight);

    auto *gbAplicar = Caixa(QStringLiteral(" Aplicar "), CbxAplicar, this);
    auto *gbTipo = Caixa(QStringLiteral(" Tipo "), CbxTipo, this);
    GbValor = Caixa(QStringLiteral(" Valor "), EdtValor, this);

    BtnConfirmar = Botao(QStringLiteral("Confirmar"), this);
    BtnCancelar = Botao(QStringLiteral("Cancelar"), this);

    auto *layOpcoes = new QHBoxLayout;
    layOpcoes->addWidget(gbAplicar);
    layOpcoes->addWidget(gbTipo);
    layOpcoes->addWidget(GbValor);
    auto *layBotoes = new QHBoxLayout;
    layBotoes->addStretch();
    layBotoes->addWidget(BtnConfirmar);
    layBotoes->addWidget(BtnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnProduto);
    layout->addLayout(layOpcoes);
    layout->addLayout(layBotoes);

    // textEdited fires for the operator's typing but not for setText. Any change makes the text a
    // new value, which may be reported again if it is refused too.
    connect(EdtValor, &QLineEdit::textEdited, this, [this] { FValorRecusado = false; });
    GuardedConnect(BtnConfirmar, &QPushButton::clicked, this, [this] { Confirmar(); });
    GuardedConnect(BtnCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
}

TFrmRegistraDescAcres::~TFrmRegistraDescAcres() = default;

// The checks run from general to specific: text that does not parse, then a negative value, then
// the limits of the chosen field. The flag is raised before the message opens, so code running
// while it is on screen already finds the value marked as reported.
bool TFrmRegistraDescAcres::ValidaValor() {
    double valor = 0;
    if (!TryStrToValor(EdtValor->text(), valor)) {
        FValorRecusado = true;
        Aviso(cAtencao, QStringLiteral("Valor inválido!"));
        EdtValor->setFocus();
        EdtValor->selectAll();
        return false;
    }
    if (valor < 0) {
        FValorRecusado = true;
        Aviso(cAtencao, QStringLiteral("O valor não pode ser negativo!"));
        EdtValor->setFocus();
        EdtValor->selectAll();
        return false;
    }
    if (!ValorValido(Campo(), valor)) {
        FValorRecusado = true;
        Aviso(cAtencao, MsgValorInvalido(Campo()));
        EdtValor->setFocus();
        EdtValor->selectAll();
        return false;
    }
    return true;
}

// A percentage is bounded as a value is: what it gives is bounded again by the item entry.
TCampoValor TFrmRegistraDescAcres::Campo() const {
    return CbxAplicar->currentIndex() == cAcrescimo ? TCampoValor::Acrescimo : TCampoValor::Desconto;
}

void TFrmRegistraDescAcres::Confirmar() {
    // A click on "Confirmar" straight from the edit must not take a refused value, nor report it twice.
    double valor = 0;
    // The same three tests as ValidaValor, but silent, so a refused value can be turned down
    // without a second message.
    if (!TryStrToValor(EdtValor->text(), valor) || valor < 0 || !ValorValido(Campo(), valor)) {
        // With the flag clear nothing has been reported for this text yet, so ValidaValor runs to
        // show the reason; either way the dialog stays open.
        if (!FValorRecusado) ValidaValor();
        return;
    }
    // Both amounts are cleared first, so at most one is left nonzero. Typing 10 with "Desconto"
    // and "Percentual" gives xValDesc = 10, xValAcres = 0 and xPercentual = true, meaning ten
    // percent, not ten in money.
    xValDesc = 0;
    xValAcres = 0;
    xPercentual = CbxTipo->currentIndex() == cPercentual;
    if (CbxAplicar->currentIndex() == cAcrescimo)
        xValAcres = valor;
    else
        xValDesc = valor;
    SetModalResult(*this, mrOk);
}

void TFrmRegistraDescAcres::Cancelar() {
    // The amounts are zeroed but xPercentual keeps its last value, so it means nothing after a
    // cancel.
    xValDesc = 0;
    xValAcres = 0;
    SetModalResult(*this, mrCancel);
}

void TFrmRegistraDescAcres::FormKeyPress(QChar &key) {
    EnterParaTab(this, key);
}

bool TFrmRegistraDescAcres::eventFilter(QObject *watched, QEvent *event) {
    if (watched == EdtValor && event->type() == QEvent::FocusOut) {
        // The base form watches every event of the program (key preview), so the edit's focus-out arrives
        // here. Only a move to another control of the dialog is checked: a box opening, the dialog closing or
        // another window taking the focus are no leaving of the edit.
        const auto razao = static_cast<QFocusEvent *>(event)->reason();
        // Qt updates focusWidget before it delivers the focus-out, so this is already the control
        // gaining the focus, or null when none does.
        const QWidget *novo = QApplication::focusWidget();
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason && isVisible() && novo &&
            novo->window() == this)
            Guard([this] { ValidaValor(); });
    }
    // The event goes on to the base form in either case; the check observes the focus change and
    // does not block it.
    return TFrmPadrao::eventFilter(watched, event);
}
