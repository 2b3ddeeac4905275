/*
 * Identifies the customer of the current zelimo by editing its name, address and document fields
 * in place in DmVarnel->CdsZelimos through data-bound controls. Showing the window binds the
 * datasets, opens the zelimo for editing and goes straight to the customer search; a choice there
 * fills the zelimo and is saved at once. Confirming and cancelling then settle whatever edit is
 * still open, so both depend on the state the search left behind. Alt+M takes a service time and
 * prints a slip of the zelimo's items without closing the window.
 */
#include "uFrmIdenticaCliente.h"

#include "DBClient.h"
#include "DBCtrls.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "Relatorio.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uControlesTela.h"
#include "uDmVarnel.h"
#include "uFrmCadastroCliente.h"
#include "uFrmClientes.h"
#include "uFrmHoraAtende.h"
#include "uLibrary.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The zelimo's fields on the screen, in their order, with their captions.
struct TCampo {
    // Serves both as the dataset field and, behind "Edt", as the object name that Edit searches
    // for, so renaming one changes the other.
    const char *Nome;
    const char *Rotulo;
};
// The array order is the order of the form rows. The state is missing here because it needs a
// lookup list; the constructor adds it after the city.
constexpr TCampo kCampos[] = {
    {"CLIENTE", "Nome do Cliente"},       {"END_ENTREGA", "Endereço"},      {"NUM_END_ENTREGA", "Número"},
    {"COMPL_END_ENTREGA", "Complemento"}, {"BAIRRO_END_ENTREGA", "Bairro"}, {"CID_END_ENTREGA", "Cidade"},
    {"CEP_END_ENTREGA", "CEP"},           {"CNPJCPF", "CNPJCPF"},           {"INSCEST", "INSCRG"},
    {"PLACA_VEIC", "Placa Veículo"},      {"ODOMETRO", "Hodometro"},
};

TFonteRelatorio Fonte(double tamanho = 8, bool negrito = false) {
    TFonteRelatorio f;
    f.Tamanho = tamanho;
    f.Negrito = negrito;
    return f;
}

// Accepts a null, closed or empty dataset and answers false for each, so callers can test before
// touching a field.
bool TemRegistro(const TClientDataSet *cds) {
    return cds && cds->Active() && !cds->IsEmpty();
}

// Reads the name straight from EMPRESA for the company in gIDEmpresa; with no such row the result
// is empty and the slip's heading stays blank.
QString RazaoSocialEmpresa() {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().SetText(QStringLiteral("select RAZAO_SOCIAL from EMPRESA where ID = :pID"));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(gIDEmpresa);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0)->AsString();
}

} // namespace

TFrmIdenticaCliente::TFrmIdenticaCliente(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmIdenticaCliente"));
    setWindowTitle(QStringLiteral("Identificação do Cliente"));
    // No border icons: the window closes by F2 or F3 only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // The controls are bound to these sources now, but the datasets are attached only in FormShow,
    // so building the window needs no open data.
    FDsZelimo = new TDataSource(this);
    FDsUF = new TDataSource(this);
    auto *campos = new QFormLayout;
    for (const TCampo &c : kCampos) {
        auto *edit = new TDBEdit(this);
        edit->setObjectName(QStringLiteral("Edt") + QLatin1String(c.Nome));
        edit->SetDataSource(FDsZelimo);
        edit->SetDataField(QLatin1String(c.Nome));
        campos->addRow(QString::fromUtf8(c.Rotulo), edit);
        // The state combo is placed by comparing the field name, giving the rows city, UF, CEP;
        // without a CID_END_ENTREGA entry in kCampos, CbxUF would stay null.
        if (qstrcmp(c.Nome, "CID_END_ENTREGA") == 0) {
            CbxUF = new TDBLookupComboBox(this);
            CbxUF->setObjectName(QStringLiteral("CbxUF"));
            CbxUF->SetDataSource(FDsZelimo);
            CbxUF->SetDataField(QStringLiteral("UF_END_ENTREGA"));
            CbxUF->SetLookup(FDsUF, QStringLiteral("UF"), QStringLiteral("UF"));
            campos->addRow(QStringLiteral("UF"), CbxUF);
        }
    }

    BtnConfirmar = BotaoTela(QStringLiteral("BtnConfirmar"), QStringLiteral("F2 - Confirmar"), this);
    BtnCancelar = BotaoTela(QStringLiteral("BtnCancelar"), QStringLiteral("F3 - Cancelar"), this);
    BtnLocalizar =
        BotaoTela(QStringLiteral("BtnLocalizar"), QStringLiteral("F4 - Selecionar no Cadastro"), this);
    BtnCadastrar = BotaoTela(QStringLiteral("BtnCadastrar"), QStringLiteral("Cadastrar Cliente"), this);
    // Keeps the buttons out of the focus chain: Tab moves between the fields only, and clicking a
    // button leaves the cursor in the field being typed.
    for (QPushButton *b : {BtnConfirmar, BtnCancelar, BtnLocalizar, BtnCadastrar})
        b->setFocusPolicy(Qt::NoFocus);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(BtnCadastrar);
    botoes->addStretch();
    botoes->addWidget(BtnLocalizar);
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);
    resize(560, 420);

    ActAgendaServ = new QAction(QStringLiteral("Agenda de serviço"), this);
    ActAgendaServ->setObjectName(QStringLiteral("ActAgendaServ"));
    ActAgendaServ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
    ActAgendaServ->setShortcutContext(Qt::WindowShortcut);
    addAction(ActAgendaServ);
    GuardedConnect(ActAgendaServ, &QAction::triggered, this, [this] { ActAgendaServExecute(); });
    GuardedConnect(BtnConfirmar, &QPushButton::clicked, this, [this] { ActConfirmarExecute(); });
    GuardedConnect(BtnCancelar, &QPushButton::clicked, this, [this] { ActCancelarExecute(); });
    GuardedConnect(BtnLocalizar, &QPushButton::clicked, this, [this] { ActLocalizarExecute(); });
    GuardedConnect(BtnCadastrar, &QPushButton::clicked, this, [this] { ActCadastrarExecute(); });
}

TFrmIdenticaCliente::~TFrmIdenticaCliente() = default;

// Returns null for a field without an edit of its own, such as UF_END_ENTREGA, whose control is
// named CbxUF.
TDBEdit *TFrmIdenticaCliente::Edit(const QString &campo) const {
    return findChild<TDBEdit *>(QStringLiteral("Edt") + campo);
}

void TFrmIdenticaCliente::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (!event->spontaneous()) Guard([this] { FormShow(); });
}

void TFrmIdenticaCliente::FormShow() {
    TDmVarnel *dm = DmVarnel;
    FDsZelimo->SetDataSet(dm->CdsZelimos);
    dm->Dados_UF();
    FDsUF->SetDataSet(dm->CdsUF);
    // An edit already open is kept as it is; Edit is called only on an existing record that is not
    // yet being edited.
    if (TemRegistro(dm->CdsZelimos) && !dm->CdsZelimos->IsEditing()) dm->CdsZelimos->Edit();
    if (TDBEdit *nome = Edit(QStringLiteral("CLIENTE"))) nome->setFocus();
    // The search opens on top of this window as part of showing it. Focus was set first, so the
    // customer's name is the field meant to be active once the search closes.
    ActLocalizarExecute();
}

void TFrmIdenticaCliente::ActLocalizarExecute() {
    TDmVarnel *dm = DmVarnel;
    TFrmClientes clientes(this);
    clientes.sCodCli = 0;
    ShowModal(clientes);
    TClientDataSet *zelimo = dm->CdsZelimos;
    // The choice is judged by sCodCli, not by the modal result: 0 means nobody was chosen. The
    // contact must also load, since PreencheDadosCliente runs right after it; if it does not, the
    // zelimo keeps its previous customer.
    if (clientes.sCodCli > 0 && TemRegistro(zelimo) && dm->Dados_Contato(clientes.sCodCli)) {
        // An earlier search may have saved the zelimo and ended its edit, so a repeated F4 has to
        // open it again before the fields are written.
        if (!zelimo->IsEditing()) zelimo->Edit();
        zelimo->FieldByName(QStringLiteral("IDCLIENTE"))->SetAsInteger(clientes.sCodCli);
        dm->PreencheDadosCliente(0);
    }
    // Saved whether or not a customer was chosen: what is typed from here on is the operator's own.
    GravaTransacao(zelimo);
}

void TFrmIdenticaCliente::ActConfirmarExecute() {
    TClientDataSet *zelimo = DmVarnel->CdsZelimos;
    // Fields changed by hand after the choice: the zelimo keeps them, without a registered customer.
    if (zelimo->IsEditing()) zelimo->FieldByName(QStringLiteral("IDCLIENTE"))->SetAsInteger(0);
    GravaTransacao(zelimo);
    SetModalResult(*this, mrOk);
}

void TFrmIdenticaCliente::ActCancelarExecute() {
    TClientDataSet *zelimo = DmVarnel->CdsZelimos;
    // Drops only the edit still open. A customer taken through ActLocalizarExecute was saved at
    // that moment and remains on the zelimo.
    if (zelimo->IsEditing()) zelimo->Cancel();
    GravaTransacao(zelimo);
    SetModalResult(*this, mrCancel);
}

void TFrmIdenticaCliente::ActCadastrarExecute() {
    // A customer registered here is not attached: F4 chooses it.
    AbreFormModal<TFrmCadastroCliente>(this);
    DmVarnel->Dados_UF(); // the registration closed the states the UF list shows
}

// Builds the slip's layout from its arguments alone, with no query and no global. The datasets are
// handed over as pointers, so they must stay alive and open until the model has been prepared.
TRelatorio TFrmIdenticaCliente::ModeloAtendimento(TClientDataSet *zelimo, TClientDataSet *itens,
                                                  const QString &razaoSocial, const QString &data,
                                                  const QString &hora) {
    TRelatorio r;
    // A narrow continuous roll: 72 mm less the two side margins of 2 mm leaves 68 mm for the text.
    r.Pagina.LarguraMm = 72;
    r.Pagina.AlturaMm = 300;
    r.Pagina.Continua = true;
    r.Pagina.MargemTopoMm = 3;
    r.Pagina.MargemBaseMm = 3;
    r.Pagina.MargemEsquerdaMm = 2;
    r.Pagina.MargemDireitaMm = 2;
    r.RegistraDataSet(QStringLiteral("CdsZelimos"), zelimo);
    // The texts are captured by value because the model is returned and calls this after the
    // reference parameters may have gone. A name not listed gives an empty value.
    r.OnGetValue = [razaoSocial, data, hora](const QString &nome) -> QVariant {
        if (nome == QLatin1String("RazaoSocial")) return razaoSocial;
        if (nome == QLatin1String("Data")) return data;
        if (nome == QLatin1String("Hora")) return hora;
        return {};
    };
    r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Titulo"))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[RazaoSocial]"), Fonte(9, true), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[Data]"), Fonte()))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[Hora]"), Fonte()))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Cliente: [CdsZelimos.CLIENTE]"), Fonte()))
        .Adiciona(TItemRelatorio::Regua());
    // Held by reference so that the dataset and the line set below reach the band inside r; a copy
    // would leave that band empty.
    TBandaRelatorio &detalhe = r.AdicionaBanda(TTipoBanda::Detalhe, QStringLiteral("Itens"));
    detalhe.Fonte.DataSet = itens;
    detalhe.Adiciona(TItemRelatorio::Linha({{50, QStringLiteral("[DESCRICAO]"), TAlinhamento::Esquerda, {}},
                                            {0, QStringLiteral("[VALOR_TOTAL]"), TAlinhamento::Direita,
                                             TFormato::Numero(QStringLiteral("%2.2f"))}},
                                           Fonte()));
    r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Fim")).Adiciona(TItemRelatorio::Regua());
    return r;
}

void TFrmIdenticaCliente::ActAgendaServExecute() {
    TDmVarnel *dm = DmVarnel;
    TFrmHoraAtende hora(this);
    if (ShowModal(hora) != mrOk) return;
    // Stored before the items are checked, so the time is kept even when there is nothing to
    // print.
    vHoraAtende = hora.Hora();
    TClientDataSet *itens = dm->CdsZelimoItens;
    if (!itens->Active() || itens->IsEmpty()) return; // nothing to serve: no printout
    const TDocumentoRenderizado documento =
        ModeloAtendimento(dm->CdsZelimos, itens, RazaoSocialEmpresa(),
                          QStringLiteral("Data: ") + FormatDateTime(QStringLiteral("dd mmm yyyy"), Now()),
                          QStringLiteral("Hora: ") + vHoraAtende)
            .Prepara();
    ImprimeComDialogo(documento, dm->sImpressoraPadrao, this);
}

// QDialog routes Esc and the window system's close request to reject, so the empty body keeps the
// window open. Cancelling on purpose goes through SetModalResult in ActCancelarExecute, which
// settles the open edit first.
void TFrmIdenticaCliente::reject() {}

void TFrmIdenticaCliente::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    // Each handled key is zeroed before its action runs, so it counts as used even if the action
    // fails or opens another window.
    switch (key) {
    case Qt::Key_F2:
        key = 0;
        Guard([this] { ActConfirmarExecute(); });
        break;
    case Qt::Key_F3:
        key = 0;
        Guard([this] { ActCancelarExecute(); });
        break;
    case Qt::Key_F4:
        key = 0;
        Guard([this] { ActLocalizarExecute(); });
        break;
    case Qt::Key_Escape:
        key = 0; // no Esc on this window
        break;
    default:
        break;
    }
}

void TFrmIdenticaCliente::FormKeyPress(QChar &key) {
    EnterParaTab(this, key);
}
