/*
 * Searches addresses through two SOAP services and returns the one picked. ActBuscaCepExecute
 * empties the in-memory CdsEndereco, calls the service of the checked option and adds the answer
 * as rows, which the grid shows through FModelo. Seleciona then copies the current row into the
 * public fields and closes the dialog. Searching alone never writes those fields.
 */
#include "uFrmBuscaEnd.h"

#include "DBClient.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "Instalacao.h"
#include "Soap.h"
#include "SysUtils.h"
#include "uControlesTela.h"
#include "uLibrary.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Deadline for a service call, read from the settings in seconds and returned in milliseconds. A
// setting of "20" gives 20000; a missing, non-numeric, zero or negative one falls back to 15
// seconds, 15000.
int TempoMaximoMs() {
    bool ok = false;
    const int segundos = LeInstalacao(QString::fromLatin1(Instalacao::CEP_TEMPO_MAXIMO)).toInt(&ok);
    return (ok && segundos > 0 ? segundos : 15) * 1000;
}

// Without its first and last character (the blanks around the separators).
QString SemPontas(const QString &s) {
    // Exactly one character goes from each end: " Centro " becomes "Centro". Text of fewer than
    // two characters gives an empty string.
    return s.length() >= 2 ? s.mid(1, s.length() - 2) : QString();
}

} // namespace

TFrmBuscaEnd::TFrmBuscaEnd(QWidget *parent)
    : TFrmPadrao(parent), CdsEndereco(std::make_unique<TClientDataSet>()) {
    setObjectName(QStringLiteral("FrmBuscaEnd"));
    setWindowTitle(QStringLiteral("Pesquisa de Endereço"));
    // These lengths are repeated as cuts in Adiciona; a change to one needs the same change there.
    CdsEndereco->SetFieldDefs({{QStringLiteral("CEP"), ftString, 10},
                               {QStringLiteral("ENDERECO"), ftString, 50},
                               {QStringLiteral("CIDADE"), ftString, 30},
                               {QStringLiteral("BAIRRO"), ftString, 30},
                               {QStringLiteral("UF"), ftString, 2}});
    CdsEndereco->CreateDataSet();

    RgOpcao = new QButtonGroup(this);
    // The order has to follow TOpcao, because the checked button's id is compared with opCep to
    // choose the search.
    const char *const opcoes[] = {"0 - Por Cep", "1 - Por Logradouro"};
    auto *grpOpcao = GrupoRadios(QStringLiteral(" Opção "), opcoes, RgOpcao, this);
    RgOpcao->button(opCep)->setChecked(true);
    LblLocalizar = new QLabel(QStringLiteral("CEP"), this);
    EdLocalizar = new QLineEdit(this);
    EdLocalizar->setObjectName(QStringLiteral("EdLocalizar"));
    EdLocalizar->installEventFilter(this);
    EdtUF = new QLineEdit(this);
    EdtUF->setObjectName(QStringLiteral("EdtUF"));
    EdtUF->setMaxLength(2);
    SetCharCase(EdtUF, ecUpperCase);
    auto *grpRegistros = new QGroupBox(QStringLiteral(" Registros "), this);
    EdNumRegistro = new QLineEdit(QStringLiteral("50"), grpRegistros);
    EdNumRegistro->setObjectName(QStringLiteral("EdNumRegistro"));
    (new QHBoxLayout(grpRegistros))->addWidget(EdNumRegistro);

    auto *grpResultado = new QGroupBox(QStringLiteral(" Resultado da Busca "), this);
    GrdResultado = GradeSelecao(QStringLiteral("GrdResultado"), grpResultado);
    FModelo = new TDBGridModel(CdsEndereco.get(), this);
    GrdResultado->setModel(FModelo);
    (new QVBoxLayout(grpResultado))->addWidget(GrdResultado);

    BtnPesquisar = BotaoTela(QStringLiteral("BtnPesquisar"), QStringLiteral("F2 - Pesquisar"), this);
    BtnEncerrar = BotaoTela(QStringLiteral("BtnEncerrar"), QStringLiteral("F10 - Encerrar"), this);

    auto *busca = new QHBoxLayout;
    busca->addWidget(LblLocalizar);
    busca->addWidget(EdLocalizar, 1);
    busca->addWidget(new QLabel(QStringLiteral("UF"), this));
    busca->addWidget(EdtUF);
    auto *topo = new QHBoxLayout;
    topo->addWidget(grpOpcao);
    topo->addWidget(grpRegistros);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnPesquisar);
    botoes->addWidget(BtnEncerrar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addLayout(busca);
    layout->addWidget(grpResultado, 1);
    layout->addLayout(botoes);
    resize(700, 440);

    GuardedConnect(RgOpcao, &QButtonGroup::idClicked, this, [this](int) { OpcaoMudou(); });
    GuardedConnect(BtnPesquisar, &QPushButton::clicked, this, [this] { ActBuscaCepExecute(); });
    GuardedConnect(BtnEncerrar, &QPushButton::clicked, this, [this] { close(); });
    GuardedConnect(GrdResultado, &QTableView::doubleClicked, this,
                   [this](const QModelIndex &) { Seleciona(); });
}

TFrmBuscaEnd::~TFrmBuscaEnd() = default;

void TFrmBuscaEnd::OpcaoMudou() {
    LblLocalizar->setText(RgOpcao->checkedId() == opCep ? QStringLiteral("CEP")
                                                        : QStringLiteral("Logradouro"));
}

namespace {

// The call of one postal-code service; an answer that is not one (none, an error page, cut short) goes to the
// error log as it came, and the box says ours.
QMap<QString, QString> ConsultaServico(const TChamadaSoap &chamada) {
    try {
        return ChamaSoap(chamada);
    } catch (const EFalhaServicoWeb &e) {
        GravaLogFalhaRede(QStringLiteral("BuscaEnd"), chamada.Operacao, e.Message(), e.Detalhe());
        // Rethrown so that the search ends here with the grid empty; swallowing it would look like
        // a search that found nothing.
        throw;
    }
}

} // namespace

// Splits a line at its hyphens and takes the parts by position. "13010000 - Rua Um - Centro -
// Campinas - SP" gives CEP "13010000", street "Rua Um", district "Centro", city "Campinas" and UF
// "SP". A part the line lacks comes out empty, since value() returns an empty string past the end
// of the list.
TFrmBuscaEnd::TEndereco TFrmBuscaEnd::LinhaLogradouro(const QString &linha) {
    const QStringList partes = linha.split(QLatin1Char('-'));
    TEndereco e;
    e.CEP = partes.value(0).trimmed();
    e.Endereco = SemPontas(partes.value(1));
    e.Bairro = SemPontas(partes.value(2));
    e.Cidade = SemPontas(partes.value(3));
    e.UF = partes.value(4).trimmed();
    return e;
}

// Appends one row, cutting each value to the length its column was declared with, so a
// 60-character street keeps its first 50.
void TFrmBuscaEnd::Adiciona(const TEndereco &e) {
    CdsEndereco->Append();
    CdsEndereco->FieldByName(QStringLiteral("CEP"))->SetAsString(e.CEP.left(10));
    CdsEndereco->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(e.Endereco.left(50));
    CdsEndereco->FieldByName(QStringLiteral("BAIRRO"))->SetAsString(e.Bairro.left(30));
    CdsEndereco->FieldByName(QStringLiteral("CIDADE"))->SetAsString(e.Cidade.left(30));
    CdsEndereco->FieldByName(QStringLiteral("UF"))->SetAsString(e.UF.left(2));
    CdsEndereco->Post();
}

void TFrmBuscaEnd::ActBuscaCepExecute() {
    // Emptied before anything can fail or return early, so rows of the previous search cannot be
    // picked by mistake.
    CdsEndereco->EmptyDataSet();
    const QString texto = EdLocalizar->text().trimmed();
    if (RgOpcao->checkedId() == opCep) {
        TChamadaSoap c;
        c.Url = LeInstalacao(QString::fromLatin1(Instalacao::CEP_SERVICO_CEPWSDL));
        c.Namespace = QStringLiteral("urn:cepwsdl");
        c.Operacao = QStringLiteral("ConsultarCEP");
        c.Codificacao = QStringLiteral("ISO-8859-1");
        c.Argumentos = {{QStringLiteral("user"), sUsuario},
                        {QStringLiteral("pass"), sSenha},
                        {QStringLiteral("cep"), texto}};
        c.TempoMaximoMs = TempoMaximoMs();
        const QMap<QString, QString> r = ConsultaServico(c);
        // An answer without a street adds no row and shows no message. The CEP stored is the text
        // typed, not a value from the answer.
        if (!r.value(QStringLiteral("endereco")).isEmpty())
            Adiciona({texto, r.value(QStringLiteral("endereco")), r.value(QStringLiteral("bairro")),
                      r.value(QStringLiteral("cidade")), r.value(QStringLiteral("uf"))});
    } else {
        // The street search needs a state; without one no call is made.
        if (EdtUF->text().trimmed().isEmpty()) {
            ShowMessage(QStringLiteral("É necessário informar a UF!!!"));
            EdtUF->setFocus();
            return;
        }
        TChamadaSoap c;
        c.Url = LeInstalacao(QString::fromLatin1(Instalacao::CEP_SERVICO_ICEP));
        c.Namespace = QStringLiteral("urn:CEPIntf-ICEP");
        c.Operacao = QStringLiteral("LogradourosPorNome");
        c.Argumentos = {{QStringLiteral("Descricao"), texto},
                        {QStringLiteral("UF"), EdtUF->text().trimmed()},
                        {QStringLiteral("TotalRegistrosRetorno"), EdNumRegistro->text().trimmed()}};
        c.TempoMaximoMs = TempoMaximoMs();
        const QMap<QString, QString> r = ConsultaServico(c);
        // The answer is taken from the first entry whatever its name. The empty case is tested
        // first because first() must not be called on an empty map.
        const QString retorno = r.isEmpty() ? QString() : r.first();
        QStringList linhas;
        // A run of line breaks counts as one separator, and lines holding only blanks are dropped
        // before they could become empty addresses.
        for (const QString &l : retorno.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
            if (!l.trimmed().isEmpty()) linhas << l;
        if (linhas.isEmpty()) {
            ShowMessage(QStringLiteral("Não foram encontrado dados com as informações passadas!!!"));
            return;
        }
        for (const QString &l : linhas)
            Adiciona(LinhaLogradouro(l));
    }
    CdsEndereco->First();
    // With rows present, the grid takes the focus on the first one, so Enter picks it straight
    // away through FormKeyDown.
    if (FModelo->rowCount() > 0) {
        GrdResultado->setFocus();
        GrdResultado->setCurrentIndex(FModelo->index(0, 0));
    }
}

void TFrmBuscaEnd::Seleciona() {
    if (CdsEndereco->IsEmpty()) return;
    const QModelIndex atual = GrdResultado->currentIndex();
    // Grid rows count from 0 and records from 1, so row 2 is record 3. Without a current cell the
    // dataset's own position is used.
    if (atual.isValid()) CdsEndereco->SetRecNo(atual.row() + 1);
    const auto f = [this](const char *n) { return CdsEndereco->FieldByName(QLatin1String(n))->AsString(); };
    sCEP = f("CEP");
    sEndereco = f("ENDERECO");
    sBairro = f("BAIRRO");
    sCidade = f("CIDADE");
    sUF = f("UF");
    close();
}

bool TFrmBuscaEnd::eventFilter(QObject *watched, QEvent *event) {
    // Leaving a postal code typed searches it.
    if (watched == EdLocalizar && event->type() == QEvent::FocusOut && RgOpcao->checkedId() == opCep &&
        !EdLocalizar->text().trimmed().isEmpty()) {
        // Only keyboard moves and focus set by code start the search. A mouse click elsewhere does
        // not, so clicking Pesquisar does not search twice and clicking Encerrar does not search
        // at all.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::OtherFocusReason)
            Guard([this] { ActBuscaCepExecute(); });
    }
    // The event still goes on to the base class, so the edit finishes losing its focus normally.
    return TFrmPadrao::eventFilter(watched, event);
}

void TFrmBuscaEnd::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    const QWidget *foco = focusWidget();
    switch (key) {
    case Qt::Key_F2:
        key = 0;
        Guard([this] { ActBuscaCepExecute(); });
        break;
    case Qt::Key_F10:
        key = 0;
        close();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter selects only while the grid has the focus; in the other controls the key is left
        // as it came.
        if (foco == GrdResultado) {
            key = 0;
            Guard([this] { Seleciona(); });
        }
        break;
    default:
        break;
    }
}
