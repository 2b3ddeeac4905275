/*
 * Collects a postal code and a phone number typed twice, and passes their digits to
 * ExecutaRecargaTEF together with a callback that records the top-up. From show to hide, PnInforma
 * stands in as the message label of the PAFECF object, through a TPainel that remembers the label
 * it replaced. After a top-up call returns, Reinicia clears the phone fields but leaves the postal
 * code for the next one. Buttons only trigger the actions, so each command has a single handler.
 */
#include "uFrmRecargaPre.h"

#include "DBClient.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "uDmVarnel.h"
#include "uFrameBotoes.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QString Digitos(const QLineEdit *edit) {
    return SomenteNumeros(edit->text());
}

QLineEdit *NovaEdicao(QWidget *pai, const char *nome, const char *mascara) {
    auto *edit = new QLineEdit(pai);
    edit->setObjectName(QLatin1String(nome));
    edit->setInputMask(QLatin1String(mascara));
    return edit;
}

} // namespace

// Scope guard for the borrowed message label: the constructor saves the current one before
// overwriting it, and the destructor puts it back. The saved pointer is a QPointer, so if that
// label is destroyed meanwhile, null is restored instead of a dangling pointer. Copying is
// disabled because two guards would both restore.
struct TFrmRecargaPre::TPainel {
    TFuncoesPAF *Paf;
    QPointer<QLabel> Anterior;
    TPainel(TFuncoesPAF *paf, QLabel *nosso) : Paf(paf), Anterior(paf->Painel) { paf->Painel = nosso; }
    ~TPainel() { Paf->Painel = Anterior; }
    TPainel(const TPainel &) = delete;
    TPainel &operator=(const TPainel &) = delete;
};

TFrmRecargaPre::TFrmRecargaPre(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmRecargaPre"));
    setWindowTitle(QStringLiteral("Recarga de Pré pago"));
    // Each 9 in a mask demands one digit and the character after the semicolon fills the blanks.
    // QLineEdit emits returnPressed only when the mask is satisfied, so Enter does not leave a
    // field that is still short of digits.
    EdtCEP = NovaEdicao(this, "EdtCEP", "99999999;_");
    EdtDDD1 = NovaEdicao(this, "EdtDDD1", "99;_");
    EdtCelular1 = NovaEdicao(this, "EdtCelular1", "999999999;_");
    EdtDDD2 = NovaEdicao(this, "EdtDDD2", "99;_");
    EdtCelular2 = NovaEdicao(this, "EdtCelular2", "999999999;_");
    auto *cep = new QGroupBox(QStringLiteral(" CEP "), this);
    (new QHBoxLayout(cep))->addWidget(EdtCEP);
    auto *celular = new QGroupBox(QStringLiteral(" DDD + Nº do celular "), this);
    auto *l1 = new QHBoxLayout(celular);
    l1->addWidget(EdtDDD1);
    l1->addWidget(EdtCelular1, 1);
    auto *confirmacao = new QGroupBox(QStringLiteral("Conformação do dados "), this);
    auto *l2 = new QHBoxLayout(confirmacao);
    l2->addWidget(EdtDDD2);
    l2->addWidget(EdtCelular2, 1);
    PnInforma = new QLabel(QStringLiteral("Aguardando os dados para recarga"), this);
    PnInforma->setObjectName(QStringLiteral("PnInforma"));
    PnInforma->setAlignment(Qt::AlignCenter);
    FrameConfirmaCancela = new TFrameConfirmaCancela(this);
    ActConfirmar = new QAction(QStringLiteral("Confirmar"), this);
    ActCancelar = new QAction(QStringLiteral("Cancelar"), this);
    for (QAction *a : {ActConfirmar, ActCancelar})
        addAction(a);
    GuardedConnect(ActConfirmar, &QAction::triggered, this, [this] { ActConfirmarExecute(); });
    GuardedConnect(ActCancelar, &QAction::triggered, this, [this] { SetModalResult(*this, mrCancel); });
    GuardedConnect(FrameConfirmaCancela->BtnConfirmar, &QAbstractButton::clicked, ActConfirmar,
                   [this] { ActConfirmar->trigger(); });
    GuardedConnect(FrameConfirmaCancela->BtnCancelar, &QAbstractButton::clicked, ActCancelar,
                   [this] { ActCancelar->trigger(); });
    // Enter moves between the edits.
    const QList<QLineEdit *> ordem = {EdtCEP, EdtDDD1, EdtCelular1, EdtDDD2, EdtCelular2};
    // Each edit is linked to its successor, so the loop stops one short: five edits give four
    // links, and EdtCelular2 gets none.
    for (int i = 0; i + 1 < ordem.size(); ++i) {
        QLineEdit *proxima = ordem[i + 1];
        GuardedConnect(ordem[i], &QLineEdit::returnPressed, this, [proxima] { proxima->setFocus(); });
    }
    auto *layout = new QVBoxLayout(this);
    for (QWidget *w :
         std::initializer_list<QWidget *>{cep, celular, confirmacao, PnInforma, FrameConfirmaCancela})
        layout->addWidget(w);
}

// Defaulted here because unique_ptr needs the complete TPainel to delete it. FPainel is destroyed
// before the child widgets, so the old label is back before PnInforma goes.
TFrmRecargaPre::~TFrmRecargaPre() = default;

void TFrmRecargaPre::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (event->spontaneous()) return;
    TDmVarnel &dm = *DmVarnel;
    // Taken only when not already held; a second guard would save PnInforma itself as the label to
    // restore.
    if (!FPainel) FPainel = std::make_unique<TPainel>(dm.PAFECF.get(), PnInforma);
    Guard([this, &dm] {
        dm.Dados_Empresa(gIDEmpresa);
        Reinicia();
        // Reinicia does not touch the postal code, so it is set here from the company record, or
        // emptied when that data set is closed or has no row.
        EdtCEP->setText(dm.CdsEmpresa->Active() && !dm.CdsEmpresa->IsEmpty()
                            ? dm.CdsEmpresa->FieldByName(QStringLiteral("CEP"))->AsString()
                            : QString());
    });
}

void TFrmRecargaPre::hideEvent(QHideEvent *event) {
    FPainel.reset();
    TFrmPadrao::hideEvent(event);
}

void TFrmRecargaPre::Reinicia() {
    for (QLineEdit *e : {EdtDDD1, EdtCelular1, EdtDDD2, EdtCelular2})
        e->clear();
    PnInforma->setText(QStringLiteral("Aguardando os dados para recarga"));
    EdtDDD1->setFocus();
}

void TFrmRecargaPre::ActConfirmarExecute() {
    // Returns void, so a failed check can warn and leave in one return statement. The offending
    // field is focused with its text selected, ready to be typed over.
    const auto aviso = [](QLineEdit *campo, const QString &texto) {
        MessageDlg(texto, mtWarning, mbOK);
        campo->setFocus();
        campo->selectAll();
    };
    if (Digitos(EdtDDD1) != Digitos(EdtDDD2))
        return aviso(EdtDDD1, QStringLiteral("DDD diferente. Verifique!"));
    if (Digitos(EdtCelular1) != Digitos(EdtCelular2))
        return aviso(EdtCelular1, QStringLiteral("Nº do celular diferente. Verifique!"));
    if (!ValidaCEP(Digitos(EdtCEP))) return aviso(EdtCEP, QStringLiteral("CEP inválido. Verifique!"));
    if (!Confirma(QStringLiteral("Confirma a recarga?"), true)) return;

    TDmVarnel &dm = *DmVarnel;
    // Copied before the call and captured by value, so the callback records the number that was
    // confirmed whatever the edits hold by then.
    const QString ddd = EdtDDD1->text(), celular = EdtCelular1->text();
    // The top-up is recorded only once the manager took its confirmation.
    dm.PAFECF->ExecutaRecargaTEF(Digitos(EdtDDD1), Digitos(EdtCelular1), Digitos(EdtCEP),
                                 [&dm, ddd, celular] { dm.GravaDadosRecarga(ddd, celular); });
    // Not reached if the top-up call raises; the typed numbers then stay in the fields.
    Reinicia();
}
