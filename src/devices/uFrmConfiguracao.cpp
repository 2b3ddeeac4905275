/*
 * Builds the settings window in code and moves values between its widgets, the connection INI file
 * and the fields of a TFuncoesPAF. The Controles() table drives the building, loading and saving
 * of nearly all terminal controls, which are found again by object name. Each show of the window
 * reloads everything. Saving is split in two: Salvar writes the connection sections, Gravar Arq.
 * Ini the terminal settings, and neither touches what the other writes. The test buttons act on
 * the TDmConexao the caller handed over and report the outcome in a message.
 */
#include "uFrmConfiguracao.h"

#include "DialogosComuns.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "IniFiles.h"
#include "Paths.h"
#include "ProtectedStorage.h"
#include "SqlExpr.h"
#include "uDmConexao.h"
#include "uFuncoesPAFECF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <variant>

namespace {

using P = TFuncoesPAF;

// The source literals are UTF-8, so entries such as "Ímpar" and "Espaço" need fromUtf8 to keep
// their accents.
QStringList Itens(std::initializer_list<const char *> itens) {
    QStringList l;
    for (const char *i : itens)
        l << QString::fromUtf8(i);
    return l;
}

// Counts from 1, so Portas(8) gives COM1 to COM8; 0 gives an empty list.
QStringList Portas(int ultima) {
    QStringList l;
    for (int i = 1; i <= ultima; ++i)
        l << QStringLiteral("COM%1").arg(i);
    return l;
}

// Shared by two controls: the ECF one offers the whole list, the scale one takes mid(0, 12), which
// ends at 57600. A rate added anywhere before the end would shift that cut.
const QStringList cBauds = Itens({"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                                  "38400", "56000", "57600", "115200"});

// The pages of the terminal settings.
enum TPagina { pgECF, pgTEF, pgBalanca, pgGeral };

// One control of the terminal settings and the field it edits.
struct TControle {
    // Doubles as the index into the page and form arrays of MontaTerminal.
    TPagina Pagina;
    // Becomes the object name of the widget and is the only way back to it, so it must be unique
    // within the window.
    const char *Nome;
    // UTF-8 text. A ticked box carries it as its own caption, the other kinds as the label of
    // their row.
    const char *Rotulo;
    // Text edit (maxLength), ticked box, list by index, or a number typed or picked (integer or amount).
    enum TTipo { Texto, Marca, Indice, Inteiro, Valor } Tipo;
    // The type of the field has to agree with Tipo: bool with Marca, int with Indice or Inteiro,
    // double with Valor, QString with Texto. Loading and saving pick the widget class from the
    // field type and cast without a check, so a mismatch would cast to the wrong class.
    std::variant<QString P::*, bool P::*, int P::*, double P::*> Campo;
    // For Indice these are the fixed choices, and their order is the stored number. For the typed
    // kinds they are mere suggestions in an editable combo box; an empty list gives a plain line
    // edit.
    QStringList Lista = {};
    // The longest text a plain line edit takes; 0 leaves the Qt default. It has no effect on a row
    // that has a Lista.
    int Tamanho = 0;
};

// Built once, on the first call. The order of the rows is the order on each page, and both passes
// of BtnGravarIniClick count on walking the same order. A new setting that fits one of the kinds
// needs just a row here; loading and saving follow from it.
const std::vector<TControle> &Controles() {
    static const std::vector<TControle> c = {
        {pgECF, "cbxPorta", "Porta:", TControle::Texto, &P::gPortaECF,
         QStringList{QStringLiteral("Procurar")} + Portas(12)},
        {pgECF, "ComboBaud", "Velocidade:", TControle::Inteiro, &P::gBaudRateECF, cBauds},
        {pgECF, "edtCaixa", "Caixa Nº", TControle::Texto, &P::gCaixa, {}, 4},
        {pgECF, "edtDinheiro", "Dinheiro", TControle::Texto, &P::gDINHEIRO},
        {pgECF, "edtCartao", "Cartão", TControle::Texto, &P::gCARTAO},
        {pgECF, "edtCheque", "Cheque", TControle::Texto, &P::gCHEQUE},
        {pgECF, "edtNP", "Promissória", TControle::Texto, &P::gNP},
        {pgECF, "edtCarne", "Carnet", TControle::Texto, &P::gCARNE},
        {pgECF, "edtBoleto", "Boleto", TControle::Texto, &P::gBOLETO},
        {pgECF, "edtOutros", "Outros", TControle::Texto, &P::gOUTROS},
        {pgTEF, "cbxTipoTEF", "Tipo TEF", TControle::Indice, &P::sTipoTef,
         Itens({"TEF Discado", "TEF Dedicado"})},
        {pgTEF, "edtPathTEFDial", "Path TEF Discado:", TControle::Texto, &P::gPathTEFDial},
        {pgTEF, "edtPathTECBAN", "Path TECBAN:", TControle::Texto, &P::gPathTECBAN},
        {pgTEF, "edtPathHiperTEF", "Path HiperTEF:", TControle::Texto, &P::gPathHiperTEF},
        {pgTEF, "chkPossuiTEF", "Possui TEF", TControle::Marca, &P::gTEF},
        {pgTEF, "chkViaUnica", "Cupom em via única", TControle::Marca, &P::sTEFViaUnica},
        {pgTEF, "chkCartaoQuali", "Cartão Qualidade", TControle::Marca, &P::sCartaoQuali},
        {pgTEF, "chkVerEstadoECF", "Verificar estado atual no fechamento do cupom", TControle::Marca,
         &P::gVerEstadoECF},
        {pgTEF, "cbxUsarPOS", "Operação:", TControle::Indice, &P::gUsarPOS,
         Itens({"Usar TEF", "Usar POS", "Usar TEF/POS"})},
        {pgTEF, "edtNumTerminal", "Nº Terminal:", TControle::Texto, &P::gTEFNumTerm},
        {pgBalanca, "cbxModeloBal", "Balança:", TControle::Indice, &P::gModeloBal,
         Itens({"Nenhuma", "Filizola", "Toledo", "Urano"})},
        {pgBalanca, "cbxPortaBal", "Porta Serial:", TControle::Texto, &P::gPortaBal, Portas(8)},
        {pgBalanca, "cbxBaudBal", "Baud Rate:", TControle::Inteiro, &P::gBaudRate, cBauds.mid(0, 12)},
        {pgBalanca, "cbxDataBits", "Data Bits:", TControle::Inteiro, &P::gDataBits,
         Itens({"5", "6", "7", "8"})},
        {pgBalanca, "cbxParity", "Parity:", TControle::Indice, &P::gParity,
         Itens({"Nenhuma", "Ímpar", "Par", "Marca", "Espaço"})},
        {pgBalanca, "cbxStopBits", "Stop Bits:", TControle::Indice, &P::gStopBits, Itens({"1", "1,5", "2"})},
        {pgBalanca, "cbxHandShake", "Handshaking:", TControle::Indice, &P::gHandShake,
         Itens({"Nenhum", "XON/XOFF", "RTS/CTS", "DTR/DSR"})},
        {pgBalanca, "edtDigito", "Identificador do código de barras:", TControle::Texto, &P::gDigito},
        {pgBalanca, "cbxNumDigito", "Dígitos do código do produto:", TControle::Inteiro, &P::gNumDigito,
         Itens({"4", "5", "6"})},
        {pgGeral, "edtImpressora", "Impressora:", TControle::Texto, &P::gImpressora},
        {pgGeral, "cbxModeloImp", "Modelo:", TControle::Indice, &P::gModelImpTer,
         Itens({"Elgin VOX", "Dascom DT-230"})},
        {pgGeral, "edtConexaoImp", "Conexão:", TControle::Texto, &P::gConexaoImp},
        {pgGeral, "chkDAVPV", "Usa DAV e Pre-Venda", TControle::Marca, &P::gDAVPV},
        {pgGeral, "chkPosto", "Usa posto de combustível", TControle::Marca, &P::gPosto},
        {pgGeral, "chkRestaurante", "Usa Bar e Restaurante", TControle::Marca, &P::gRestaurante},
        {pgGeral, "chkMFDDLL", "Arquivos MFD pela DLL", TControle::Marca, &P::gMFDDLL},
        {pgGeral, "chkSincComanda", "Sincronizar Comandas", TControle::Marca, &P::gSincComanda},
        {pgGeral, "chkVerECFItem", "Verificar ECF a cada item", TControle::Marca, &P::gVerECFItem},
        {pgGeral, "chkCupomPromo", "Imprimir cupom promocional", TControle::Marca, &P::gCupomPromo},
        {pgGeral, "chkMensContingencia", "Mensagem de contingência", TControle::Marca, &P::gMensContigencia},
        {pgGeral, "chkMotRetirada", "Motivo da retirada", TControle::Marca, &P::gMotRetirada},
        {pgGeral, "chkCancNFCeEmitida", "Cancelar apenas emitidas", TControle::Marca, &P::gCancNFCeEmitida},
        {pgGeral, "chkImprimirNFCe", "Imprimir automaticamente", TControle::Marca, &P::gImprimirNFCe},
        {pgGeral, "cbxDecimais", "Decimais:", TControle::Inteiro, &P::gDecimais, Itens({"2", "3", "4", "5"})},
        {pgGeral, "edtCER", "CER:", TControle::Inteiro, &P::sContaCER},
        {pgGeral, "edtRetirada", "Valor para retirada:", TControle::Valor, &P::Retirada},
        {pgGeral, "edtMensPromo", "Mensagem promocional:", TControle::Texto, &P::gMensPromocional, {}, 33},
        {pgGeral, "edtMinPromo", "Valor mínimo promoção:", TControle::Valor, &P::gMinPromocional},
        {pgGeral, "cbxConsultaCli", "Consulta cliente:", TControle::Indice, &P::gConsultaCli,
         Itens({"Código", "Nome", "CPF/CNPJ"})},
    };
    return c;
}

// The position in this list is the model number itself, so "Procurar" is 0 and "ecfQuattro" is 11.
// Inserting or moving an entry would change what a number already stored selects.
const QStringList cModelosECF =
    Itens({"Procurar", "ecfNaoFiscal", "ecfBematech", "ecfSweda", "ecfDaruma", "ecfSchalter", "ecfMecaf",
           "ecfYanco", "ecfDataRegis", "ecfUrano", "ecfICash", "ecfQuattro"});

// With senha the characters are masked on screen only; text() still returns what was typed.
QLineEdit *NovoEdit(QWidget *pai, const char *nome, bool senha = false) {
    auto *e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (senha) e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton *NovoBotao(QWidget *pai, const char *nome, const QString &texto) {
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

// Covers the two widget classes that hold typed text. Anything else, a null pointer included,
// gives an empty string.
QString TextoDe(QWidget *w) {
    if (auto *e = qobject_cast<QLineEdit *>(w)) return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w)) return c->currentText();
    return {};
}

// An editable combo box takes a text that is not in its list, so a stored value such as COM20
// still shows. A fixed one would ignore it.
void PoeTexto(QWidget *w, const QString &texto) {
    if (auto *e = qobject_cast<QLineEdit *>(w)) e->setText(texto);
    if (auto *c = qobject_cast<QComboBox *>(w)) c->setCurrentText(texto);
}

} // namespace

// Without a paf the form creates and owns one; otherwise it works on the caller's object, which
// must outlive the form. FPAF is initialized from FPAFProprio, so the class has to declare
// FPAFProprio first, as members are initialized in order of declaration.
TfrmConfiguracao::TfrmConfiguracao(TDmConexao &conexao, TFuncoesPAF *paf, QWidget *parent)
    : TFrmPadrao(parent), FConexao(conexao), FPAFProprio(paf ? nullptr : std::make_unique<TFuncoesPAF>()),
      FPAF(paf ? paf : FPAFProprio.get()) {
    setObjectName(QStringLiteral("frmConfiguracao"));
    setWindowTitle(QStringLiteral("Configurar Conexão"));
    auto *principal = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    principal->addWidget(PageControl);
    // Has to come before the connections below, since it creates the driver list, the path button
    // and the test buttons they use. It also puts the connection tabs ahead of the terminal one.
    MontaConexoes();
    // The terminal settings form a second set of tabs nested inside a single tab of the outer
    // control.
    auto *terminal = new QWidget(PageControl);
    auto *paginas = new QTabWidget(terminal);
    (new QVBoxLayout(terminal))->addWidget(paginas);
    MontaTerminal(paginas);
    PageControl->addTab(terminal, QStringLiteral("Grava arquivo  de inicialização"));

    auto *rodape = new QHBoxLayout;
    BtnSair = NovoBotao(this, "BtnSair", QStringLiteral("Sair"));
    BtnSalvar = NovoBotao(this, "BtnSalvar", QStringLiteral("Salvar"));
    BtnGravarIni = NovoBotao(this, "BtnGravarIni", QStringLiteral("Gravar Arq. Ini"));
    rodape->addStretch();
    for (QPushButton *b : {BtnSalvar, BtnGravarIni, BtnSair})
        rodape->addWidget(b);
    principal->addLayout(rodape);

    GuardedConnect(BtnSair, &QPushButton::clicked, this, [this] { close(); });
    GuardedConnect(BtnSalvar, &QPushButton::clicked, this, [this] { BtnSalvarClick(); });
    GuardedConnect(BtnGravarIni, &QPushButton::clicked, this, [this] { BtnGravarIniClick(); });
    GuardedConnect(BtnTestarServidor, &QPushButton::clicked, this, [this] { BtnTestarServidorClick(); });
    GuardedConnect(BtnTestarCaixa, &QPushButton::clicked, this, [this] { BtnTestarCaixaClick(); });
    GuardedConnect(BtnTestarRetaguarda, &QPushButton::clicked, this, [this] { BtnTestarRetaguardaClick(); });
    GuardedConnect(cmbDriverServer, &QComboBox::currentTextChanged, this,
                   [this] { cmbDriverServerChange(); });
    GuardedConnect(SpbPathDados, &QToolButton::clicked, this, [this] {
        // The present path is passed along to the dialog. An empty answer, with no file chosen,
        // leaves the edit unchanged.
        const QString arquivo =
            EscolheArquivo(this, QString(), edtDatabaseServer->text(),
                           QStringLiteral("Arquivos Firebird (*.FDB *.fdb);;Todos os arquivos (*.*)"));
        if (!arquivo.isEmpty()) edtDatabaseServer->setText(arquivo);
    });
}

// Frees the TFuncoesPAF only when the form created it.
TfrmConfiguracao::~TfrmConfiguracao() = default;

void TfrmConfiguracao::MontaConexoes() {
    // "Retaguarda ": the integration server.
    auto *pagServidor = new QWidget(PageControl);
    auto *grupo = new QGroupBox(QStringLiteral("Servidor "), pagServidor);
    auto *form = new QFormLayout(grupo);
    cmbDriverServer = new QComboBox(grupo);
    cmbDriverServer->setObjectName(QStringLiteral("cmbDriverServer"));
    // FormShow looks the stored driver up in this list, and the chosen text is what gets saved, so
    // these names are file values as well as captions.
    cmbDriverServer->addItems({QStringLiteral("PostgreSql"), QStringLiteral("Firebird")});
    cmbDriverServer->setCurrentText(QStringLiteral("Firebird"));
    edtHostServer = NovoEdit(grupo, "edtHostServer");
    edtDatabaseServer = NovoEdit(grupo, "edtDatabaseServer");
    SpbPathDados = new QToolButton(grupo);
    SpbPathDados->setObjectName(QStringLiteral("SpbPathDados"));
    SpbPathDados->setText(QStringLiteral("..."));
    auto *linhaBanco = new QHBoxLayout;
    linhaBanco->addWidget(edtDatabaseServer);
    linhaBanco->addWidget(SpbPathDados);
    edtUserServer = NovoEdit(grupo, "edtUserServer");
    edtPasswordServer = NovoEdit(grupo, "edtPasswordServer", true);
    BtnTestarServidor = NovoBotao(grupo, "BtnTestarServidor", QStringLiteral("Testar Conexão"));
    form->addRow(QStringLiteral("Tipo de Banco:"), cmbDriverServer);
    form->addRow(QStringLiteral("Endereço IP:"), edtHostServer);
    form->addRow(QStringLiteral("Database:"), linhaBanco);
    form->addRow(QStringLiteral("User:"), edtUserServer);
    form->addRow(QStringLiteral("Password:"), edtPasswordServer);
    form->addRow(BtnTestarServidor);
    (new QVBoxLayout(pagServidor))->addWidget(grupo);
    PageControl->addTab(pagServidor, QStringLiteral("Retaguarda "));

    // "Banco" ([DADOS]) and "Auxiliar" ([RETAGUARDA]).
    struct TPaginaBanco {
        const char *Titulo;
        // Addresses of the form's own member pointers, so that the loop below can store each new
        // widget in the right member.
        QLineEdit **Banco, **Usuario, **Senha;
        QPushButton **Testar;
        // Object names in the order the loop reads them: database, user, password, test button.
        const char *Nomes[4];
    };
    const TPaginaBanco paginas[] = {
        {"Banco",
         &edtDatabaseCaixa,
         &edtUserCaixa,
         &edtPasswordCaixa,
         &BtnTestarCaixa,
         {"edtDatabaseCaixa", "edtUserCaixa", "edtPasswordCaixa", "BtnTestarCaixa"}},
        {"Auxiliar",
         &edtDatabaseRet,
         &edtUserRet,
         &edtPasswordRet,
         &BtnTestarRetaguarda,
         {"edtDatabaseRet", "edtUserRet", "edtPasswordRet", "BtnTestarRetaguarda"}},
    };
    // Each turn builds one tab and fills four members of the form. The widgets belong to their Qt
    // parents, so nothing here needs deleting.
    for (const TPaginaBanco &p : paginas) {
        auto *pagina = new QWidget(PageControl);
        auto *g = new QGroupBox(QStringLiteral("Banco "), pagina);
        auto *f = new QFormLayout(g);
        *p.Banco = NovoEdit(g, p.Nomes[0]);
        *p.Usuario = NovoEdit(g, p.Nomes[1]);
        *p.Senha = NovoEdit(g, p.Nomes[2], true);
        *p.Testar = NovoBotao(g, p.Nomes[3], QStringLiteral("Testar Conexão"));
        f->addRow(QStringLiteral("Database:"), *p.Banco);
        f->addRow(QStringLiteral("User:"), *p.Usuario);
        f->addRow(QStringLiteral("Password:"), *p.Senha);
        f->addRow(*p.Testar);
        (new QVBoxLayout(pagina))->addWidget(g);
        PageControl->addTab(pagina, QString::fromUtf8(p.Titulo));
    }
}

void TfrmConfiguracao::MontaTerminal(QTabWidget *paginas) {
    // The order must follow TPagina, because its values index these arrays: pgBalanca is 2 and so
    // lands on "Balança". A fifth page needs a new enum value, a title and larger arrays.
    const char *titulos[] = {"Dados ECF", "TEF", "Balança", "Geral"};
    QFormLayout *forms[4];
    QWidget *pags[4];
    for (int i = 0; i < 4; ++i) {
        pags[i] = new QWidget(paginas);
        forms[i] = new QFormLayout(pags[i]);
        paginas->addTab(pags[i], QString::fromUtf8(titulos[i]));
    }
    // The model, the totalizer and the serial stay out of the table because saving hands them to
    // GravaArqINI as arguments instead of writing them into fields first.
    cbxModelo = new QComboBox(pags[pgECF]);
    cbxModelo->setObjectName(QStringLiteral("cbxModelo"));
    cbxModelo->addItems(cModelosECF);
    forms[pgECF]->addRow(QStringLiteral("Modelo:"), cbxModelo);
    edtTotalizador = NovoEdit(pags[pgECF], "edtTotalizador");
    edtSerial = NovoEdit(pags[pgECF], "edtSerial");
    forms[pgECF]->addRow(QStringLiteral("Totalizador Geral"), edtTotalizador);
    forms[pgECF]->addRow(QStringLiteral("Serial do ECF"), edtSerial);

    for (const TControle &c : Controles()) {
        QWidget *pai = pags[c.Pagina];
        QWidget *w = nullptr;
        switch (c.Tipo) {
        // The box shows its own caption, so it takes the whole row; the addRow after the switch
        // skips this kind.
        case TControle::Marca: {
            auto *m = new QCheckBox(QString::fromUtf8(c.Rotulo), pai);
            forms[c.Pagina]->addRow(m);
            w = m;
            break;
        }
        // Not editable, so the index is either a position in Lista or -1 for no selection.
        case TControle::Indice: {
            auto *cb = new QComboBox(pai);
            cb->addItems(c.Lista);
            w = cb;
            break;
        }
        // Texto, Inteiro and Valor all come here. Numbers are not checked while typing;
        // BtnGravarIniClick converts them.
        default:
            if (!c.Lista.isEmpty()) {
                auto *cb = new QComboBox(pai);
                cb->setEditable(true);
                cb->addItems(c.Lista);
                w = cb;
            } else {
                auto *e = new QLineEdit(pai);
                // The limit holds for loaded text too: with 4, a stored "12345" shows as "1234".
                if (c.Tamanho > 0) e->setMaxLength(c.Tamanho);
                w = e;
            }
        }
        // Must be set here, or Controle would not find the widget when loading and saving.
        w->setObjectName(QString::fromLatin1(c.Nome));
        if (c.Tipo != TControle::Marca) forms[c.Pagina]->addRow(QString::fromUtf8(c.Rotulo), w);
    }
}

// Searches the whole tree below the form and gives null for an unknown name. The table loops use
// the result without a test, which holds as long as they ask for names that MontaTerminal has set.
QWidget *TfrmConfiguracao::Controle(const QString &nome) const {
    return findChild<QWidget *>(nome);
}

// Loading hangs on the show event, not the constructor, so edits left unsaved are replaced by the
// stored values when the window is shown again.
void TfrmConfiguracao::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    Guard([this] { FormShow(); });
}

void TfrmConfiguracao::FormShow() {
    TIniFile ini(TDmConexao::ArquivoINI());
    const QString servidor = QStringLiteral("SERVIDOR");
    // Kept exactly as stored, because this raw text decides whether the section is plain. That has
    // to be known before any of its values can be read, the driver name itself included.
    FDriverCarregado = ini.ReadString(servidor, QStringLiteral("DRIVERNAME"), QString());
    const bool puro = ServidorEmTextoPuro(FDriverCarregado);
    auto leServidor = [&](const char *chave) {
        return LeValorServidor(ini.ReadString(servidor, QString::fromLatin1(chave), QString()), puro);
    };
    const QString driver = leServidor("DRIVERNAME");
    // A missing or unknown driver falls back to Firebird, as setCurrentText on this fixed list
    // would otherwise keep the previous choice.
    cmbDriverServer->setCurrentText(cmbDriverServer->findText(driver) >= 0 ? driver
                                                                           : QStringLiteral("Firebird"));
    edtHostServer->setText(leServidor("HOSTNAME"));
    edtDatabaseServer->setText(leServidor("DATABASE"));
    edtUserServer->setText(leServidor("USER_NAME"));
    // The password has two layers: LeValorServidor undoes the outer one of the section, then
    // Desprotege the inner one. The section and key given to VinculoConfigZel must be the same
    // pair that BtnSalvarClick uses.
    edtPasswordServer->setText(
        Desprotege(leServidor("PASSWORD"), VinculoConfigZel(servidor, QStringLiteral("PASSWORD"))));
    struct TBanco {
        const char *Secao;
        QLineEdit *Banco, *Usuario, *Senha;
    };
    // These two sections do not depend on the driver: path and user are read as they stand, and
    // just the password goes through Desprotege.
    for (const TBanco &b : {TBanco{"DADOS", edtDatabaseCaixa, edtUserCaixa, edtPasswordCaixa},
                            TBanco{"RETAGUARDA", edtDatabaseRet, edtUserRet, edtPasswordRet}}) {
        const QString secao = QString::fromLatin1(b.Secao);
        b.Banco->setText(ini.ReadString(secao, QStringLiteral("PATH"), QString()));
        b.Usuario->setText(ini.ReadString(secao, QStringLiteral("USUARIO"), QString()));
        b.Senha->setText(Desprotege(ini.ReadString(secao, QStringLiteral("SENHA"), QString()),
                                    VinculoConfigZel(secao, QStringLiteral("SENHA"))));
    }
    // Called directly because Qt signals only a change of text: loading "Firebird" over "Firebird"
    // emits nothing, and the path button would not be updated.
    cmbDriverServerChange();
    PageControl->setCurrentIndex(0);
    // Refreshes the fields before they are shown. When the caller supplied the object, this
    // reloads the one it shares with the form.
    FPAF->LeArquivoINI();
    // A number outside the list, such as 12 with its twelve entries, selects nothing instead of a
    // wrong model.
    cbxModelo->setCurrentIndex(
        FPAF->gModeloECF >= 0 && FPAF->gModeloECF < cbxModelo->count() ? FPAF->gModeloECF : -1);
    CarregaTerminal();
}

// Copies fields to widgets; BtnGravarIniClick is its counterpart. FormShow runs LeArquivoINI
// first, so the fields are fresh here.
void TfrmConfiguracao::CarregaTerminal() {
    edtSerial->setText(FPAF->gSerial);
    edtTotalizador->setText(FPAF->gGT);
    for (const TControle &c : Controles()) {
        QWidget *w = Controle(QString::fromLatin1(c.Nome));
        // The lambda is compiled once per field type, and the constexpr branches leave each
        // version with only the code that suits its type. A new type in Campo would fall into the
        // last branch, which handles text.
        std::visit(
            [&](auto campo) {
                using T = std::remove_reference_t<decltype(FPAF->*campo)>;
                const T &valor = FPAF->*campo;
                if constexpr (std::is_same_v<T, bool>) {
                    static_cast<QCheckBox *>(w)->setChecked(valor);
                } else if constexpr (std::is_same_v<T, int>) {
                    // An index past the end shows as no selection. With the four scale models, 3
                    // selects "Urano" and 4 becomes -1.
                    if (c.Tipo == TControle::Indice)
                        static_cast<QComboBox *>(w)->setCurrentIndex(
                            valor < static_cast<QComboBox *>(w)->count() ? valor : -1);
                    else
                        PoeTexto(w, IntToStr(valor));
                } else if constexpr (std::is_same_v<T, double>) {
                    // Written with FloatToStr because saving reads the text back with StrToFloat.
                    PoeTexto(w, FloatToStr(valor));
                } else {
                    PoeTexto(w, valor);
                }
            },
            c.Campo);
    }
}

// The button picks a Firebird database file, so it is hidden for PostgreSql and shown for any
// other choice.
void TfrmConfiguracao::cmbDriverServerChange() {
    SpbPathDados->setVisible(cmbDriverServer->currentText() != QLatin1String("PostgreSql"));
}

// Writes the three connection sections from the edits as they are, with no check and no connection
// attempt. The terminal settings are left to BtnGravarIniClick.
void TfrmConfiguracao::BtnSalvarClick() {
    TIniFile ini(TDmConexao::ArquivoINI());
    const QString servidor = QStringLiteral("SERVIDOR");
    // The form of the section follows the driver written with it, the one rule every reader applies.
    const QString driver = cmbDriverServer->currentText();
    const bool puro = ServidorEmTextoPuro(driver);
    // The driver name is written in the same form as the rest of the section, just as FormShow
    // reads it back.
    ini.WriteString(servidor, QStringLiteral("DRIVERNAME"), GravaValorServidor(driver, puro));
    ini.WriteString(servidor, QStringLiteral("HOSTNAME"), GravaValorServidor(edtHostServer->text(), puro));
    ini.WriteString(servidor, QStringLiteral("DATABASE"),
                    GravaValorServidor(edtDatabaseServer->text(), puro));
    ini.WriteString(servidor, QStringLiteral("USER_NAME"), GravaValorServidor(edtUserServer->text(), puro));
    // Protege goes on first and the form of the section over it, the reverse of the reading order
    // in FormShow. Swapping the two would make the stored password unreadable there.
    ini.WriteString(servidor, QStringLiteral("PASSWORD"),
                    GravaValorServidor(Protege(edtPasswordServer->text(),
                                               VinculoConfigZel(servidor, QStringLiteral("PASSWORD"))),
                                       puro));
    struct TBanco {
        const char *Secao;
        QLineEdit *Banco, *Usuario, *Senha;
    };
    for (const TBanco &b : {TBanco{"DADOS", edtDatabaseCaixa, edtUserCaixa, edtPasswordCaixa},
                            TBanco{"RETAGUARDA", edtDatabaseRet, edtUserRet, edtPasswordRet}}) {
        const QString secao = QString::fromLatin1(b.Secao);
        ini.WriteString(secao, QStringLiteral("PATH"), b.Banco->text());
        ini.WriteString(secao, QStringLiteral("USUARIO"), b.Usuario->text());
        ini.WriteString(secao, QStringLiteral("SENHA"),
                        Protege(b.Senha->text(), VinculoConfigZel(secao, QStringLiteral("SENHA"))));
    }
    FDriverCarregado = driver;
}

// Success means that conecta returned without throwing. An Exception turns into the failure
// message with its reason; any other type of exception passes on to the caller.
void TfrmConfiguracao::TestaConexao(const QString &nome, const std::function<void()> &conecta) {
    try {
        conecta();
        ShowMessage(
            QStringLiteral("Conexão com o banco de dados do \"%1\" estabelecida com sucesso.").arg(nome));
    } catch (const Exception &e) {
        ShowMessage(
            QStringLiteral("Falha ao tentar conectar com banco de dados do \"%1\". Falha: ").arg(nome) +
            e.Message());
    }
}

void TfrmConfiguracao::BtnTestarServidorClick() {
    TestaConexao(QStringLiteral("SERVIDOR"), [this] { FConexao.ConectaServidor(); });
}

void TfrmConfiguracao::BtnTestarCaixaClick() {
    // The order matters: the old connection closes, the settings are read, and then the new one
    // opens. The text in the edits is not passed in.
    TestaConexao(QStringLiteral("CAIXA"), [this] {
        FConexao.ConexaoDBX->Close();
        FConexao.LeArquivoINIConexao();
        FConexao.ConectaCaixa();
    });
}

void TfrmConfiguracao::BtnTestarRetaguardaClick() {
    // The same three steps as the CAIXA test, on the other local connection.
    TestaConexao(QStringLiteral("RETAGUARDA"), [this] {
        FConexao.ConexaoRet->Close();
        FConexao.LeArquivoINIConexao();
        FConexao.ConectaRetaguardaLocal();
    });
}

void TfrmConfiguracao::BtnGravarIniClick() {
    // Every number converts before anything changes: a bad one shows its error and nothing is written.
    std::vector<std::variant<int, double>> numeros;
    // First pass: only converts, in table order, and keeps the results. The first entry is
    // ComboBaud and the last is edtMinPromo, eight numbers in all.
    for (const TControle &c : Controles()) {
        QWidget *w = Controle(QString::fromLatin1(c.Nome));
        if (c.Tipo == TControle::Inteiro) numeros.emplace_back(StrToInt(Trim(TextoDe(w))));
        if (c.Tipo == TControle::Valor) numeros.emplace_back(StrToFloat(Trim(TextoDe(w))));
    }
    const QString pastaMenu = ProgramFolder() + QStringLiteral("Menu Fiscal/");
    // Created only after the conversions went through, so a bad number leaves no folder behind
    // either.
    if (!DirectoryExists(pastaMenu)) ForceDirectories(pastaMenu);

    // Second pass: n walks the converted numbers in the order they were collected. It may advance
    // only for Inteiro and Valor rows; one step too many or too few would give later fields the
    // wrong number, or make std::get throw on the wrong type.
    std::size_t n = 0;
    for (const TControle &c : Controles()) {
        QWidget *w = Controle(QString::fromLatin1(c.Nome));
        std::visit(
            [&](auto campo) {
                using T = std::remove_reference_t<decltype(FPAF->*campo)>;
                T &valor = FPAF->*campo;
                if constexpr (std::is_same_v<T, bool>) {
                    valor = static_cast<QCheckBox *>(w)->isChecked();
                } else if constexpr (std::is_same_v<T, int>) {
                    // No selection is -1 and is stored as 0, the first entry. An Indice row leaves
                    // n alone, since the first pass collected nothing for it.
                    valor = c.Tipo == TControle::Indice ? qMax(0, static_cast<QComboBox *>(w)->currentIndex())
                                                        : std::get<int>(numeros[n++]);
                } else if constexpr (std::is_same_v<T, double>) {
                    valor = std::get<double>(numeros[n++]);
                } else {
                    // Text is kept as typed; the numbers alone were trimmed.
                    valor = TextoDe(w);
                }
            },
            c.Campo);
    }
    FPAF->gPathArqMenu = pastaMenu;
    // Ticking TEF raises a count of 0 to 1 but keeps a higher one, such as 3. Unticking resets it
    // to 0, so ticking it again later starts from 1.
    if (FPAF->gTEF) {
        if (FPAF->gCartoes == 0) FPAF->gCartoes = 1;
    } else {
        FPAF->gCartoes = 0;
    }
    // Comes last, once all the fields are set. The model goes as its list position, which is -1
    // when none is selected.
    FPAF->GravaArqINI(edtSerial->text(), edtTotalizador->text(), FPAF->gMD5, cbxModelo->currentIndex());
    ShowMessage(QStringLiteral("Arquivo gravado com sucesso!"));
}

// The null makes the form use a TFuncoesPAF of its own, which is gone with the form when this
// returns. The conexao belongs to the caller and has to stay alive while the window is open.
void AbreConfiguracaoConexao(TDmConexao &conexao) {
    TfrmConfiguracao form(conexao, nullptr);
    ShowModal(form);
}
