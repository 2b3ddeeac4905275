/*
 * Edits customers on three tabs whose controls are built from the kCampos table and bound, through
 * FDsContatos, to the data module's CdsContatos. Showing the form loads and links the datasets,
 * and their state and data signals then keep the buttons in step. Leaving a postal-code or
 * city-code field runs a lookup that can fill other fields of the record. Confirming checks the
 * document number first and only then lets the base class save, after which sIDCliente holds the
 * saved customer's id.
 */
#include "uFrmCadastroCliente.h"

#include "DBClient.h"
#include "DBCtrls.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uFrameBotoes.h"
#include "uFrmBuscaEnd.h"
#include "uFrmClientes.h"
#include "uFrmMunicipio.h"
#include "uFrmSelEndereco.h"
#include "uLibrary.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Chooses the control built for a field. tcTexto, tcMaiusculo and tcSomenteLeitura share the plain
// edit of the default branch and differ only in its settings.
enum TTipoCampo { tcTexto, tcMaiusculo, tcSomenteLeitura, tcUF, tcAtivo, tcTipoContato, tcMemo };

// One row of the form: Aba is the tab, 0 to 2, and indexes both kAbas and the form layouts; Nome
// is the dataset field and also gives the control its object name.
struct TCampo {
    int Aba;
    const char *Nome;
    const char *Rotulo;
    TTipoCampo Tipo;
};

// The order here is the order on screen within each tab. CEP_END must stay in the table: the
// constructor creates BtnConsultaCep while building that row and connects it after the loop.
constexpr TCampo kCampos[] = {
    {0, "ID", "Código", tcSomenteLeitura},
    {0, "NOME", "Nome", tcMaiusculo},
    {0, "CEP_END", "CEP", tcTexto},
    {0, "ENDERECO", "Endereço", tcTexto},
    {0, "NUM_END", "Número", tcTexto},
    {0, "COMPLEMENTO", "Complemento", tcTexto},
    {0, "BAIRRO_END", "Bairro", tcTexto},
    {0, "CIDADE_END", "Cidade", tcTexto},
    {0, "UF_END", "UF", tcUF},
    {0, "CODCIDADE", "Cod.IBGE", tcTexto},
    {0, "TELEFONE", "Telefone", tcTexto},
    {0, "TELEFAX", "Fax", tcTexto},
    {0, "CELULAR", "Celular", tcTexto},
    {0, "CNPJ_CPF", "CNPJ/CPF", tcTexto},
    {0, "INSC_RG", "I. Estadual/RG", tcTexto},
    {0, "DATA_CAD", "Data Cadastro", tcTexto},
    {0, "ATIVO", "Ativo", tcAtivo},
    {0, "TIPO_CONTATO", " Tipo de Contato ", tcTipoContato},
    {1, "CEP_END_ENTREGA", "CEP", tcTexto},
    {1, "END_ENTREGA", "Endereço", tcTexto},
    {1, "NUM_END_ENTREGA", "Número", tcTexto},
    {1, "BAIRRO_END_ENTREGA", "Bairro", tcTexto},
    {1, "CID_END_ENTREGA", "Cidade", tcTexto},
    {1, "UF_END_ENT", "UF", tcUF},
    {1, "COMPL_ENT", "Complemento", tcTexto},
    {2, "LOCAL_TRAB", "Local de Trabalho", tcTexto},
    {2, "END_LOCAL_TRAB", "Endereço", tcTexto},
    {2, "TELEFONE_TRAB", "Telefone", tcTexto},
    {2, "FILIACAO_PAI", "Pai", tcTexto},
    {2, "FILIACAO_MAE", "Mãe", tcTexto},
    {2, "DATA_NASC", "Data de Nascimento", tcTexto},
    {2, "LIMITE_CRED", "Limite de Credito", tcTexto},
    {2, "CONTATO", "Contato", tcTexto},
    {2, "EMAIL", "E-mail", tcTexto},
    {2, "SITE", "Site", tcTexto},
    {2, "OBSERVACOES", "Observações", tcMemo},
};

const char *const kAbas[] = {"Dados Pessoais", "Endereço de Entrega", "Outros Dados"};

// Where the pick list and the web search put an address: the customer's own or the delivery one.
struct TDestinoEndereco {
    // Field names of CdsContatos, so that CepExit can fill either address with the same code.
    // House number and complement are left out and remain as typed.
    const char *Cep, *Endereco, *Bairro, *Cidade, *UF;
};
constexpr TDestinoEndereco kEnderecoCliente = {"CEP_END", "ENDERECO", "BAIRRO_END", "CIDADE_END", "UF_END"};
constexpr TDestinoEndereco kEnderecoEntrega = {"CEP_END_ENTREGA", "END_ENTREGA", "BAIRRO_END_ENTREGA",
                                               "CID_END_ENTREGA", "UF_END_ENT"};

TField *F(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

} // namespace

TFrmCadastroCliente::TFrmCadastroCliente(QWidget *parent) : TFrmCadPadrao(parent) {
    setObjectName(QStringLiteral("FrmCadastroCliente"));
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));
    // Both sources start without a dataset; showEvent links them once the data module has loaded
    // the rows.
    FDsContatos = new TDataSource(this);
    FDsUF = new TDataSource(this);

    PageControl = new QTabWidget(this);
    QFormLayout *formularios[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto *pagina = new QWidget(PageControl);
        formularios[i] = new QFormLayout(pagina);
        PageControl->addTab(pagina, QString::fromUtf8(kAbas[i]));
    }
    for (const TCampo &c : kCampos) {
        QWidget *pagina = PageControl->widget(c.Aba);
        const QString nome = QLatin1String(c.Nome);
        QWidget *controle = nullptr;
        switch (c.Tipo) {
        case tcUF: {
            auto *uf = new TDBLookupComboBox(pagina);
            uf->SetDataSource(FDsContatos);
            uf->SetDataField(nome);
            // The list shows and stores the same column, so the customer keeps the state's
            // abbreviation itself.
            uf->SetLookup(FDsUF, QStringLiteral("UF"), QStringLiteral("UF"));
            controle = uf;
            break;
        }
        case tcAtivo: {
            auto *ativo = new TDBCheckBox(QStringLiteral("Ativo"), pagina);
            ativo->SetDataSource(FDsContatos);
            ativo->SetDataField(nome);
            // The field holds the text "T" when checked and "F" when not.
            ativo->SetValues(QStringLiteral("T"), QStringLiteral("F"));
            controle = ativo;
            break;
        }
        case tcTipoContato: {
            // Captions and stored values pair up by position: CLIENTE stores C, FORNECEDOR F and
            // AMBOS A. Reordering one list alone would change the meaning of saved records.
            auto *tipo = new TDBRadioGroup(
                QString::fromUtf8(c.Rotulo),
                {QStringLiteral("CLIENTE"), QStringLiteral("FORNECEDOR"), QStringLiteral("AMBOS")},
                {QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("A")}, pagina);
            tipo->SetDataSource(FDsContatos);
            tipo->SetDataField(nome);
            tipo->SetColumns(3);
            controle = tipo;
            break;
        }
        case tcMemo: {
            auto *memo = new TDBMemo(pagina);
            memo->SetDataSource(FDsContatos);
            memo->SetDataField(nome);
            controle = memo;
            break;
        }
        default: {
            auto *edit = new TDBEdit(pagina);
            edit->SetDataSource(FDsContatos);
            edit->SetDataField(nome);
            if (c.Tipo == tcMaiusculo) edit->CharCase = ecUpperCase;
            if (c.Tipo == tcSomenteLeitura) edit->SetReadOnly(true);
            controle = edit;
            break;
        }
        }
        // Edit() finds controls by this name, for example "EdtCEP_END", so the prefix has to be
        // the same in both places.
        controle->setObjectName(QStringLiteral("Edt") + nome);
        if (nome == QLatin1String("CEP_END")) {
            // The postal code with its web search beside it.
            auto *linha = new QWidget(pagina);
            auto *lay = new QHBoxLayout(linha);
            lay->setContentsMargins(0, 0, 0, 0);
            lay->addWidget(controle, 1);
            BtnConsultaCep = new QToolButton(linha);
            BtnConsultaCep->setObjectName(QStringLiteral("BtnConsultaCep"));
            BtnConsultaCep->setText(QStringLiteral("..."));
            BtnConsultaCep->setToolTip(QStringLiteral("Consultar Endereço na Internet"));
            BtnConsultaCep->setFocusPolicy(Qt::NoFocus);
            lay->addWidget(BtnConsultaCep);
            formularios[c.Aba]->addRow(QString::fromUtf8(c.Rotulo), linha);
        } else if (c.Tipo == tcAtivo || c.Tipo == tcTipoContato) {
            // These two controls carry their own caption and take the whole row without a label.
            formularios[c.Aba]->addRow(controle);
        } else {
            formularios[c.Aba]->addRow(QString::fromUtf8(c.Rotulo), controle);
        }
    }

    ActContatosADC = new QAction(QStringLiteral("Ctrl+F2 - Contatos Adcionais"), this);
    ActContatosADC->setObjectName(QStringLiteral("ActContatosADC"));
    ActContatosADC->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    ActConsultarCep = new QAction(QStringLiteral("Consultar Endereço na Internet"), this);
    ActConsultarCep->setObjectName(QStringLiteral("ActConsultarCep"));
    ActConsultarCep->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    for (QAction *a : {ActContatosADC, ActConsultarCep}) {
        a->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only for an action that belongs to a widget, so both are added to the
        // form.
        addAction(a);
    }
    GuardedConnect(ActContatosADC, &QAction::triggered, this, [this] { ActContatosADCExecute(); });
    GuardedConnect(ActConsultarCep, &QAction::triggered, this, [this] { ActConsultarCepExecute(); });
    GuardedConnect(BtnConsultaCep, &QToolButton::clicked, this, [this] { ActConsultarCepExecute(); });
    if (TDBEdit *cep = Edit(QStringLiteral("CEP_END"))) {
        cep->setContextMenuPolicy(Qt::ActionsContextMenu);
        cep->addAction(ActConsultarCep);
        // Leaving the customer's own postal code looks up that address; the delivery code below
        // passes true to fill the delivery fields instead.
        cep->OnExit = [this] { CepExit(false); };
    }
    if (TDBEdit *cep = Edit(QStringLiteral("CEP_END_ENTREGA"))) cep->OnExit = [this] { CepExit(true); };
    if (TDBEdit *cidade = Edit(QStringLiteral("CODCIDADE"))) cidade->OnExit = [this] { CodCidadeExit(); };
    auto *botaoADC = new QToolButton(PageControl->widget(2));
    botaoADC->setDefaultAction(ActContatosADC);
    formularios[2]->addRow(botaoADC);

    auto *botoes = new TFrameBotaoHorizontal(this);
    FrameBotoes = botoes;
    const std::pair<TBitBtn *, QAction *> ligacoes[] = {
        {botoes->BtnIncluir, ActIncluir},     {botoes->BtnExcluir, ActExcluir},
        {botoes->BtnConfirmar, ActConfirmar}, {botoes->BtnCancelar, ActCancelar},
        {botoes->BtnPesquisar, ActPesquisar}, {botoes->BtnRelatorio, ActRelatorio},
        {botoes->BtnEncerrar, ActEncerrar},
    };
    // The buttons trigger the actions instead of calling the methods, so each command has a single
    // path whichever way it is started.
    for (const auto &[botao, acao] : ligacoes)
        connect(botao, &QToolButton::clicked, acao, &QAction::trigger);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addWidget(botoes);
    resize(720, 560);

    // State changes cover entering and leaving edit mode; data changes cover the dataset becoming
    // empty or gaining a record, on which the delete button depends.
    connect(FDsContatos, &TDataSource::StateChange, this, [this] { AtualizaBotoes(); });
    connect(FDsContatos, &TDataSource::DataChange, this, [this](TField *) { AtualizaBotoes(); });
}

TFrmCadastroCliente::~TFrmCadastroCliente() = default;

// Returns null when the field has no control or its control is not a TDBEdit, as with the memo,
// the check box and the UF lists; callers test for that.
TDBEdit *TFrmCadastroCliente::Edit(const QString &campo) const {
    return findChild<TDBEdit *>(QStringLiteral("Edt") + campo);
}

// While a record is being edited only confirm and cancel are enabled of these four actions.
// Otherwise include is, and delete too if there is a record. Without an open dataset the buttons
// stay as they were.
void TFrmCadastroCliente::AtualizaBotoes() {
    TClientDataSet *cds = DataWork.DataSet;
    if (!cds || !cds->Active()) return;
    HabilitaBotoesFrame(FrameBotoes, cds);
    const bool editando = cds->IsEditing();
    ActIncluir->setEnabled(!editando);
    ActExcluir->setEnabled(!editando && !cds->IsEmpty());
    ActConfirmar->setEnabled(editando);
    ActCancelar->setEnabled(editando);
}

void TFrmCadastroCliente::showEvent(QShowEvent *event) {
    TFrmCadPadrao::showEvent(event);
    if (event->spontaneous()) return;
    Guard([this] {
        TDmVarnel *dm = DmVarnel;
        // Set before FDsContatos gets its dataset, because AtualizaBotoes runs on that source's
        // signals and does nothing without it.
        DataWork.DataSet = dm->CdsContatos;
        dm->Dados_UF();
        FDsUF->SetDataSet(dm->CdsUF);
        dm->Dados_Contato(0);
        FDsContatos->SetDataSet(dm->CdsContatos);
        PageControl->setCurrentIndex(0);
        // Cleared on each fresh show, so an id from an earlier use is not taken for a customer
        // saved or confirmed now.
        sIDCliente = 0;
        AtualizaBotoes();
        if (TDBEdit *nome = Edit(QStringLiteral("NOME"))) nome->setFocus();
    });
}

void TFrmCadastroCliente::closeEvent(QCloseEvent *event) {
    // The data module may already be gone when the form closes. sIDCliente is not touched, so the
    // caller can still read it with the datasets closed.
    if (DmVarnel) {
        DmVarnel->CdsContatos->Close();
        DmVarnel->CdsEndereco->Close();
        DmVarnel->CdsUF->Close();
    }
    TFrmCadPadrao::closeEvent(event);
}

void TFrmCadastroCliente::FormKeyPress(QChar &key) {
    // In a memo Enter has to insert a line break, so the key is not handed to EnterParaTab there.
    if (qobject_cast<TDBMemo *>(focusWidget())) return;
    EnterParaTab(this, key);
}

void TFrmCadastroCliente::FocaDocumento() {
    // The document field lies on the first tab, which must be in front before the field can take
    // the focus.
    PageControl->setCurrentIndex(0);
    if (TDBEdit *doc = Edit(QStringLiteral("CNPJ_CPF"))) doc->setFocus();
}

// Checks the document and then saves through the base class. Each refusal warns, focuses the
// document and aborts, so the base save is not reached and the typed data stays in the record for
// correction.
void TFrmCadastroCliente::ActConfirmarExecute() {
    TClientDataSet *cds = DmVarnel->CdsContatos;
    if (cds->IsEditing()) cds->UpdateRecord(); // what is being typed counts
    // Only the digits are compared, so a CPF typed with dots and a hyphen still counts as 11
    // characters.
    const QString documento = SomenteNumeros(F(cds, "CNPJ_CPF")->AsString());
    // Ends in Abort, which leaves the whole action; that is why the checks below call it without a
    // return.
    const auto recusa = [this](const char *texto) {
        MessageDlg(QString::fromUtf8(texto), mtWarning, mbOK);
        FocaDocumento();
        Abort();
    };
    if (cds->IsEditing()) {
        if (documento.isEmpty()) recusa("É necessário informar o CPJ/CNPJ. Verifique!!!");
        // The length decides the rule: 11 digits are checked as a CPF, 14 as a CNPJ, and any other
        // length, such as 12, is refused outright.
        if (documento.length() == 11) {
            if (!ValidaCPF(documento)) recusa("O CPF informado é inválido. Verifique!!!");
        } else if (documento.length() != 14) {
            recusa("O Número do CPF/CNPJ informado é inválido. Verifique!!!");
        } else if (!ValidaCNPJ(documento)) {
            recusa("O CNPJ informado é inválido. Verifique!!!");
        }
    }
    // Another customer with the same document; the one being saved does not count.
    if (!documento.isEmpty() && cds->Active() && !cds->IsEmpty() &&
        DmVarnel->VerificaExisteCPFCad(documento, F(cds, "ID")->AsInteger()))
        recusa("O Número do CPF/CNPJ informado já existe no cadastro. Verifique!!!");
    TFrmCadPadrao::ActConfirmarExecute();
    // Read only after the save, and only if the dataset has left edit mode with a record in place;
    // otherwise sIDCliente keeps its former value.
    if (cds->Active() && !cds->IsEmpty() && !cds->IsEditing()) sIDCliente = F(cds, "ID")->AsInteger();
}

void TFrmCadastroCliente::ActPesquisarExecute() {
    TFrmClientes clientes(this);
    clientes.sCodCli = 0;
    ShowModal(clientes);
    // Closing the list without a choice leaves sCodCli at 0, and the customer on screen stays
    // loaded.
    if (clientes.sCodCli > 0) DmVarnel->Dados_Contato(clientes.sCodCli);
}

void TFrmCadastroCliente::ActContatosADCExecute() {
    TClientDataSet *cds = DmVarnel->CdsContatos;
    // Additional contacts are looked up by the customer's id, so there has to be a current record.
    if (!cds->Active() || cds->IsEmpty()) {
        MessageDlg(QStringLiteral("É necessário inserir contato antes dos adcionais!!!"), mtWarning, mbOK);
        Abort();
    }
    // The additional contacts of the saved customer, as a list.
    const int id = F(cds, "ID")->AsInteger();
    QStringList nomes;
    // The contacts dataset is read only when the load reports success; otherwise the list stays
    // empty and the message says there are none.
    if (DmVarnel->Dados_ContatoADC(id)) {
        TClientDataSet *adc = DmVarnel->CdsContatosADC;
        for (adc->First(); !adc->Eof(); adc->Next())
            nomes << F(adc, "NOME")->AsString() + QStringLiteral(" - ") + F(adc, "TELEFONE")->AsString();
    }
    ShowMessage(nomes.isEmpty() ? QStringLiteral("Não há contatos adicionais para este cliente.")
                                : QStringLiteral("Contatos adicionais:\n") + nomes.join(QLatin1Char('\n')));
}

// Runs the web search and copies the chosen address, in capitals, to the customer's own address
// fields. The record is left in edit mode, so nothing is saved until the operator confirms.
void TFrmCadastroCliente::ActConsultarCepExecute() {
    TFrmBuscaEnd busca(this);
    busca.sEndereco.clear();
    ShowModal(busca);
    if (busca.sEndereco.isEmpty()) return;
    TClientDataSet *cds = DmVarnel->CdsContatos;
    if (!cds->Active()) return;
    // Fields can be written only in an editing state: an empty dataset gets a new record, an
    // existing record is opened for change, and an edit already under way continues.
    if (!cds->IsEditing()) {
        if (cds->IsEmpty())
            cds->Append();
        else
            cds->Edit();
    }
    F(cds, "CEP_END")->SetAsString(busca.sCEP.toUpper());
    F(cds, "ENDERECO")->SetAsString(busca.sEndereco.toUpper());
    F(cds, "BAIRRO_END")->SetAsString(busca.sBairro.toUpper());
    F(cds, "CIDADE_END")->SetAsString(busca.sCidade.toUpper());
    F(cds, "UF_END")->SetAsString(busca.sUF.toUpper());
}

// Looks the typed postal code up in the local address table and offers the matches in a list. Only
// a confirmed choice overwrites the address fields; an empty code, an unknown one or a cancelled
// list leaves them alone.
void TFrmCadastroCliente::CepExit(bool entrega) {
    const TDestinoEndereco &d = entrega ? kEnderecoEntrega : kEnderecoCliente;
    TClientDataSet *cds = DmVarnel->CdsContatos;
    if (!cds->Active()) return;
    const QString cep = F(cds, d.Cep)->AsString().trimmed();
    if (cep.isEmpty()) return;
    TDBEdit *edit = Edit(QLatin1String(d.Cep));
    // Eight characters is the limit, so "13010000" passes while "13010-000", with nine, is
    // refused.
    if (cep.length() > 8) {
        MessageDlg(QStringLiteral("No CEP deve ser informado apenas numeros!!!"), mtWarning, mbOK);
        // Delayed until the current focus change has finished, because a focus set during it could
        // be overridden. Naming edit as the context drops the call if the control is destroyed
        // first.
        if (edit) QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        Abort();
    }
    // Moving through the fields of a record that is not being edited must not open the list.
    if (!cds->IsEditing() || !DmVarnel->Dados_Endereco(cep)) return;
    TFrmSelEndereco lista(this);
    ShowModal(lista);
    if (!lista.sOK) return;
    // The chosen address is read from the current record of CdsEndereco, the dataset that
    // Dados_Endereco filled.
    TClientDataSet *end = DmVarnel->CdsEndereco;
    F(cds, d.Endereco)->SetAsString(F(end, "ENDERECO")->AsString());
    F(cds, d.Bairro)->SetAsString(F(end, "BAIRRO")->AsString());
    F(cds, d.Cidade)->SetAsString(F(end, "CIDADE")->AsString());
    F(cds, d.Cep)->SetAsString(F(end, "CEP")->AsString());
    F(cds, d.UF)->SetAsString(F(end, "UF")->AsString());
}

// Runs when the city code is left, during an edit only. A typed code is checked against the city
// table and a warning shown if it is unknown; an empty one opens the city list, and a choice there
// fills the field.
void TFrmCadastroCliente::CodCidadeExit() {
    TClientDataSet *cds = DmVarnel->CdsContatos;
    if (!cds->IsEditing()) return;
    TDBEdit *edit = Edit(QStringLiteral("CODCIDADE"));
    const QString codigo = F(cds, "CODCIDADE")->AsString().trimmed();
    if (!codigo.isEmpty()) {
        if (!DmVarnel->Dados_CodCidade(codigo, true))
            MessageDlg(QStringLiteral("O código da cidade informado é inválido. Verifique!!!"), mtWarning,
                       mbOK);
    } else {
        TFrmMunicipio municipio(this);
        ShowModal(municipio);
        if (!municipio.sCodCidade.isEmpty()) F(cds, "CODCIDADE")->SetAsString(municipio.sCodCidade);
    }
    if (edit) QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
}
