/*
 * Asks for the supervisor password and reports the outcome both in sOK and as the modal result.
 * Typed text and the on-screen keys end in the same field, EdtSenha, which BtnOKClick checks when
 * the button or Enter calls it. A wrong password keeps the dialog open for another try.
 * AjustaTeclado switches between two fixed sizes, and FExpandido remembers which one is in use.
 */
#include "uFrmSenhaMaster.h"

#include "EventGuard.h"
#include "Instalacao.h"
#include "uFrmLoginUsuario.h"
#include "uLibrary.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Panel and client area of the two looks: compact (keyboard hidden) and expanded.
struct TTamanhoTeclado {
    QSize Painel;
    QSize Cliente;
};
constexpr TTamanhoTeclado cCompacto{{317, 54}, {319, 64}};
constexpr TTamanhoTeclado cExpandido{{568, 245}, {578, 251}};

// The keys of the touch keyboard, row by row.
const char *const cLinhasTeclado[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
const QString cApagar = QStringLiteral("Apagar");
const QString cLimpar = QStringLiteral("Limpar");

} // namespace

TFrmSenhaMaster::TFrmSenhaMaster(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmSenhaMaster"));
    setWindowTitle(QStringLiteral("Senha Supervisor"));
    PnlSenha = new QFrame(this);
    PnlSenha->setObjectName(QStringLiteral("PnlSenha"));
    PnlSenha->setFrameShape(QFrame::StyledPanel);
    EdtSenha = new QLineEdit(PnlSenha);
    EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
    MascaraSenha(EdtSenha);
    BtnOK = new QPushButton(QStringLiteral("OK"), PnlSenha);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setAutoDefault(false);
    BtnTeclado = new QPushButton(QStringLiteral("Teclado"), PnlSenha);
    BtnTeclado->setObjectName(QStringLiteral("BtnTeclado"));
    // A button that took the focus would pull the caret out of EdtSenha; the keys below refuse it
    // for the same reason.
    BtnTeclado->setFocusPolicy(Qt::NoFocus);
    BtnTeclado->setAutoDefault(false);

    Teclado = new QWidget(PnlSenha);
    Teclado->setObjectName(QStringLiteral("Teclado"));
    auto *teclas = new QGridLayout(Teclado);
    teclas->setContentsMargins(0, 0, 0, 0);
    teclas->setSpacing(2);
    int linha = 0;
    for (const char *letras : cLinhasTeclado) {
        const QString texto = QString::fromLatin1(letras);
        for (int col = 0; col < texto.size(); ++col) {
            auto *tecla = new QPushButton(texto.mid(col, 1), Teclado);
            tecla->setFocusPolicy(Qt::NoFocus);
            tecla->setAutoDefault(false);
            tecla->setObjectName(QStringLiteral("Tecla") + texto.mid(col, 1));
            // The letter is copied into the lambda, because col has moved on by the time the key
            // is clicked.
            GuardedConnect(tecla, &QPushButton::clicked, this, [this, t = texto.mid(col, 1)] { Tecla(t); });
            teclas->addWidget(tecla, linha, col);
        }
        ++linha;
    }
    // After the loop linha is 4, so linha - 1 is the row of "ZXCVBNM", whose seven letters fill
    // columns 0 to 6. "Apagar" goes in column 7 and "Limpar" spans 8 and 9, which ends level with
    // the ten digits of the first row.
    for (const QString &comando : {cApagar, cLimpar}) {
        auto *tecla = new QPushButton(comando, Teclado);
        tecla->setFocusPolicy(Qt::NoFocus);
        tecla->setAutoDefault(false);
        tecla->setObjectName(QStringLiteral("Tecla") + comando);
        GuardedConnect(tecla, &QPushButton::clicked, this, [this, comando] { Tecla(comando); });
        teclas->addWidget(tecla, linha - 1, comando == cApagar ? 7 : 8, 1, comando == cApagar ? 1 : 2);
    }

    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Senha"), PnlSenha));
    topo->addWidget(EdtSenha, 1);
    topo->addWidget(BtnOK);
    topo->addWidget(BtnTeclado);
    auto *painel = new QVBoxLayout(PnlSenha);
    painel->setContentsMargins(4, 4, 4, 4);
    painel->addLayout(topo);
    painel->addWidget(Teclado, 1);
    // Comes after the panel and the keyboard exist, since it sizes the one and hides the other;
    // the dialog starts compact.
    AjustaTeclado(false);

    GuardedConnect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    GuardedConnect(BtnTeclado, &QPushButton::clicked, this, [this] { BtnTecladoClick(); });
}

TFrmSenhaMaster::~TFrmSenhaMaster() = default;

void TFrmSenhaMaster::AjustaTeclado(bool expandido) {
    FExpandido = expandido;
    const TTamanhoTeclado &t = expandido ? cExpandido : cCompacto;
    Teclado->setVisible(expandido);
    // The form has no layout of its own, so the panel is placed by hand, one pixel in from the
    // corner, and must be resized together with the window.
    PnlSenha->setGeometry(QRect(QPoint(1, 1), t.Painel));
    PnlSenha->setFixedSize(t.Painel);
    setFixedSize(t.Cliente);
}

void TFrmSenhaMaster::Tecla(const QString &texto) {
    // The command keys are told apart by their captions; the other keys send a single character,
    // so they cannot be mistaken for one. insert() replaces selected text, so the first key after
    // FormShow overwrites what was left in the field.
    if (texto == cApagar)
        EdtSenha->backspace();
    else if (texto == cLimpar)
        EdtSenha->clear();
    else
        EdtSenha->insert(texto);
    EdtSenha->setFocus();
}

void TFrmSenhaMaster::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; they must not reset sOK or reselect a half-typed password.
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

void TFrmSenhaMaster::FormShow() {
    sOK = false;
    EdtSenha->selectAll();
    EdtSenha->setFocus();
}

void TFrmSenhaMaster::BtnOKClick() {
    // The touch keys give capitals only; converting the text makes a password typed in lower case
    // count the same.
    if (ConfereSenhaInstalacao(QLatin1String(Instalacao::SENHA_SUPERVISOR), EdtSenha->text().toUpper())) {
        sOK = true;
        SetModalResult(*this, mrOk);
        return;
    }
    MessageDlg(QStringLiteral("Senha inválida. Tente novamente!"), mtWarning, mbOK);
    EdtSenha->selectAll();
    EdtSenha->setFocus();
}

void TFrmSenhaMaster::BtnTecladoClick() {
    AjustaTeclado(!FExpandido);
    EdtSenha->setFocus();
}

void TFrmSenhaMaster::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        BtnOKClick();
    } else if (key == Qt::Key_Escape) {
        key = 0;
        // Escape reports a refusal in both results, so a caller may test either one.
        sOK = false;
        SetModalResult(*this, mrCancel);
    }
}
