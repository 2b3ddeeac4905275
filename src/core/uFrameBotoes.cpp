/*
 * Builds the button frames from one table, so that the horizontal and vertical versions hold the
 * same buttons in the same order. The base constructor walks the table, creates each button and
 * stores it in the member the row names; the derived classes only choose the direction and the
 * object name. No clicks are connected and no shortcuts set here: the F-keys in the captions are
 * plain text.
 */
#include "uFrameBotoes.h"

#include <QBoxLayout>
#include <QStyle>

namespace {

struct TBotaoFrame {
    // A pointer to member lets one loop fill a different public field for each row.
    TBitBtn *TFrameBotoes::*Membro;
    const char *Nome;
    const char16_t *Legenda;
    QStyle::StandardPixmap Glifo;
};

// Row order is the order on screen, from left to right or top to bottom.
const TBotaoFrame cBotoes[] = {
    {&TFrameBotoes::BtnIncluir, "BtnIncluir", u"F2 - Incluir", QStyle::SP_FileIcon},
    {&TFrameBotoes::BtnExcluir, "BtnExcluir", u"F3 - Excluir", QStyle::SP_TrashIcon},
    {&TFrameBotoes::BtnConfirmar, "BtnConfirmar", u"F4 - Confirmar", QStyle::SP_DialogApplyButton},
    {&TFrameBotoes::BtnCancelar, "BtnCancelar", u"F5 - Cancelar", QStyle::SP_DialogCancelButton},
    {&TFrameBotoes::BtnPesquisar, "BtnPesquisar", u"F6 - Pesquisar", QStyle::SP_FileDialogContentsView},
    {&TFrameBotoes::BtnRelatorio, "BtnRelatorio", u"F7 - Relatório", QStyle::SP_FileDialogDetailedView},
    {&TFrameBotoes::BtnEncerrar, "BtnEncerrar", u"F10 - Encerrar", QStyle::SP_DialogCloseButton},
};

} // namespace

TBitBtn::TBitBtn(const QString &nome, const QString &legenda, const QIcon &glifo, QWidget *parent)
    : QToolButton(parent) {
    setObjectName(nome);
    setText(legenda);
    setIcon(glifo);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setCursor(Qt::PointingHandCursor);
    QFont fonte(QStringLiteral("Arial"));
    fonte.setBold(true);
    setFont(fonte);
    // A tool button normally takes focus by Tab only; with this a click moves the focus to it too,
    // so the field being edited loses it.
    setFocusPolicy(Qt::StrongFocus);
}

TFrameBotoes::TFrameBotoes(Qt::Orientation orientacao, QWidget *parent) : QFrame(parent) {
    auto *layout = new QBoxLayout(
        orientacao == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(2, 2, 2, 2);
    for (const TBotaoFrame &b : cBotoes) {
        auto *botao = new TBitBtn(QString::fromLatin1(b.Nome), QString::fromUtf16(b.Legenda),
                                  style()->standardIcon(b.Glifo), this);
        // The frame owns the button as its Qt parent; the member is only a reference to it and
        // must not outlive the frame.
        this->*b.Membro = botao;
        layout->addWidget(botao);
    }
    // The stretch after the last button takes the spare room, keeping the buttons packed at the
    // start.
    layout->addStretch();
}

TFrameBotaoHorizontal::TFrameBotaoHorizontal(QWidget *parent) : TFrameBotoes(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("FrameBotaoHorizontal"));
}

TFrameBotaoVertical::TFrameBotaoVertical(QWidget *parent) : TFrameBotoes(Qt::Vertical, parent) {
    setObjectName(QStringLiteral("FrameBotaoVertical"));
}

TFrameConfirmaCancela::TFrameConfirmaCancela(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FrameConfirmaCancela"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // Placed before the buttons, the stretch pushes the pair to the right edge.
    layout->addStretch();
    BtnConfirmar = new TBitBtn(QStringLiteral("BtnConfirmar"), QStringLiteral("Confirmar"),
                               style()->standardIcon(QStyle::SP_DialogOkButton), this);
    BtnCancelar = new TBitBtn(QStringLiteral("BtnCancelar"), QStringLiteral("Cancelar"),
                              style()->standardIcon(QStyle::SP_DialogCancelButton), this);
    layout->addWidget(BtnConfirmar);
    layout->addWidget(BtnCancelar);
}
