/*
 * Looks up a product by the code typed and fills read-only edits with its description and its two
 * prices. Moving from the code edit to another control of the dialog starts the lookup:
 * eventFilter sees the focus-out and runs ConsultaPreco under Guard. The edits are the only place
 * the result is kept, so each lookup clears them before it reads the database.
 */
#include "uFrmPrecoProduto.h"

#include "EventGuard.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uLibrary.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// Serves as both the edit's length limit and the padding width, so the code compared in the query
// has exactly this many characters.
const int cTamanhoEAN = 13;

QLineEdit *Campo(QWidget *pai, bool leitura) {
    auto *edit = new QLineEdit(pai);
    edit->setReadOnly(leitura);
    return edit;
}

} // namespace

TFrmPrecoProduto::TFrmPrecoProduto(QWidget *parent) : TFrmPadrao(parent) {
    setWindowTitle(QStringLiteral("Preço do Produto"));
    EdtCodigo = Campo(this, false);
    EdtCodigo->setMaxLength(cTamanhoEAN);
    EdtDescricao = Campo(this, true);
    EdtPrecoVarejo = Campo(this, true);
    EdtPrecoAtacado = Campo(this, true);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Código do produto"), EdtCodigo);
    layout->addRow(QStringLiteral("Descrição"), EdtDescricao);
    layout->addRow(QStringLiteral("Preço varejo"), EdtPrecoVarejo);
    layout->addRow(QStringLiteral("Preço atacado"), EdtPrecoAtacado);
    resize(460, 150);
}

TFrmPrecoProduto::~TFrmPrecoProduto() = default;

void TFrmPrecoProduto::ConsultaPreco() {
    QString codigo = EdtCodigo->text();
    // An empty code returns before the clearing, so the product shown last stays on screen.
    if (codigo.isEmpty()) return;
    // Cleared before the query, so a code that is not found, or a query that raises, does not
    // leave the previous product's prices beside the new code.
    EdtDescricao->clear();
    EdtPrecoVarejo->clear();
    EdtPrecoAtacado->clear();
    if (codigo.length() < cTamanhoEAN) {
        // Zeros go on the left: "789" becomes "0000000000789".
        codigo = codigo.rightJustified(cTamanhoEAN, QLatin1Char('0'));
        EdtCodigo->setText(codigo);
    }
    // The typed code travels as a statement parameter: whatever the operator types never changes the
    // statement.
    TSQLQuery qry;
    qry.SQLConnection = gConexaoPrincipal;
    qry.SQL().Add(QStringLiteral("select p.ean13, p.descricao, p.preco_venda,"));
    // A wholesale price of zero or null falls to the else branch: with preco_venda 10.00 and
    // preco_atacado 0, both edits show R$10.00.
    qry.SQL().Add(QStringLiteral("case when p.preco_atacado > 0 then p.preco_atacado"));
    qry.SQL().Add(QStringLiteral("else p.preco_venda end as atacado"));
    qry.SQL().Add(QStringLiteral("from produtos p"));
    qry.SQL().Add(QStringLiteral("where p.ean13 = :pEAN13"));
    qry.ParamByName(QStringLiteral("pEAN13"))->SetAsString(codigo);
    qry.Open();
    if (qry.IsEmpty()) {
        Aviso(QStringLiteral("Atenção"), QStringLiteral("Produto não encontrado no cadastro. Verifique!!!"));
        return;
    }
    EdtDescricao->setText(qry.FieldByName(QStringLiteral("DESCRICAO"))->AsString());
    EdtPrecoVarejo->setText(
        QStringLiteral("R$") +
        FormatFloat(QStringLiteral("0.00"), qry.FieldByName(QStringLiteral("PRECO_VENDA"))->AsFloat()));
    EdtPrecoAtacado->setText(
        QStringLiteral("R$") +
        FormatFloat(QStringLiteral("0.00"), qry.FieldByName(QStringLiteral("ATACADO"))->AsFloat()));
}

void TFrmPrecoProduto::FormKeyPress(QChar &key) {
    // Character 27 is Esc. It is blanked and returns here, so EnterParaTab does not see it.
    if (key == QChar(27)) {
        key = QChar();
        close();
        return;
    }
    EnterParaTab(this, key);
}

// The base form watches every event of the program (key preview), so the code edit's focus-out arrives here.
// Only a move to another control of the dialog leaves the edit: a box opening or the dialog closing do not.
bool TFrmPrecoProduto::eventFilter(QObject *watched, QEvent *event) {
    if (watched == EdtCodigo && event->type() == QEvent::FocusOut) {
        const auto razao = static_cast<QFocusEvent *>(event)->reason();
        // Qt has already moved the focus when it delivers the focus-out, so this is the control
        // gaining it, or null when none does.
        const QWidget *novo = QApplication::focusWidget();
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason && isVisible() && novo &&
            novo->window() == this)
            Guard([this] { ConsultaPreco(); });
    }
    return TFrmPadrao::eventFilter(watched, event);
}
