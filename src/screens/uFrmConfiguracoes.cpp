/*
 * Builds the company and configuration screen from tables of field descriptions, loads it from the
 * data module and saves it back. The constructor creates every page over data sources that have no
 * dataset yet; the first show attaches the datasets, loads them and chooses the starting page.
 * Company and configuration have separate confirm and cancel actions, but the company's actions
 * also settle a pending configuration edit. The SSL library lives outside the database, in the INI
 * file, and is copied to DmAcBr->sDLL. Device lists, file dialogs and searches are reached through
 * replaceable function members set in the constructor.
 */
#include "uFrmConfiguracoes.h"

#include "DBClient.h"
#include "DBCtrls.h"
#include "DialogosComuns.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "HttpCliente.h"
#include "IniFiles.h"
#include "Paths.h"
#include "ProtectedStorage.h"
#include "SqlExpr.h"
#include "uDmAcBr.h"
#include "uDmConexao.h"
#include "uDmVarnel.h"
#include "uFrameBotoes.h"
#include "uFrmClientes.h"
#include "uFrmMunicipio.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <cups/cups.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QSerialPortInfo>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <span>

namespace {

// Title shared by this screen's notices.
const QString cAtencao = QStringLiteral("Atenção");

// ---- The screen's fields, as tables ----------------------------------------------------------------------

enum class TControle {
    Texto,     // line edit
    Senha,     // sealed credential: masked line edit
    Leitura,   // read-only line edit
    SimNao,    // check box 'S'/'N'
    VerdFalso, // check box 'T'/'F'
    Opcoes,    // radio group: Opcoes are the captions ("|"), Valores the stored values (empty: 0, 1, 2 ...)
    Lista,     // lookup list: Opcoes names the list
};

} // namespace

// It stands outside the anonymous namespace because CriaCampos, a class member, names it in its
// signature. Opcoes has two uses: captions split at "|" for a radio group, or the name of a list
// in CriaTela for a lookup.
struct TCampoConfiguracao {
    const char *Campo;
    const char *Rotulo;
    TControle Controle = TControle::Texto;
    const char *Opcoes = nullptr;
    const char *Valores = nullptr;
};

namespace {

using TCampoTela = TCampoConfiguracao;

using C = TControle;

// Each line becomes one row of the form, in this order, bound to the column of that name. CRT
// gives no stored values, so the position is what gets saved: "2 - Regime Normal" is stored as 2.
const TCampoTela cEmpresa[] = {
    {"ID", "Código", C::Leitura},
    {"RAZAO_SOCIAL", "Razão Social"},
    {"FANTASIA", "Nome Fantasia"},
    {"ENDERECO", "Endereço"},
    {"NUMERO", "Número"},
    {"COMPLEMENTO", "Complemento"},
    {"BAIRRO", "Bairro"},
    {"CIDADE", "Cidade"},
    {"UF", "UF", C::Lista, "UF"},
    {"CEP", "CEP"},
    {"CNPJ_CPF", "CNPJ/CPF"},
    {"INSCRICAO_RG", "Inscrição Estadual/RG"},
    {"INSC_MUNIC", "Inscrição Municipal"},
    {"COD_MUNICIPIO", "Cód. Município"},
    {"IDCONTADOR", "Contador", C::Lista, "CONTADOR"},
    {"COD_SUFRAMA", "Cód. SUFRAMA"},
    {"CNAE", "CNAE"},
    {"NIRE", "NIRE"},
    {"TELEFONE", "Telefone"},
    {"TELEFAX", "Fax"},
    {"CONTATO", "Contato"},
    {"EMAIL", "E-mail"},
    {"SITE", "Site"},
    {"CRT", " CRT ", C::Opcoes,
     "0 - Simples Nacional;|1 - Simples com Excesso de Receita;|2 - Regime Normal"},
};

// These columns sit in the same EMPRESA row as the company's own data. COD_ASSIN stores the
// position of the caption, counted from 0, so "Contador" is saved as 14; inserting a caption
// before it would change the meaning of rows already saved.
const TCampoTela cResponsavel[] = {
    {"NOME_RESP", "Nome"},
    {"CPF_RESP", "CPF"},
    {"CEP_RESP", "CEP"},
    {"END_RESP", "Endereço"},
    {"NUM_RESP", "Número"},
    {"COMPL_RESP", "Complemento"},
    {"BAIRRO_RESP", "Bairro"},
    {"FONE_RESP", "Telefone"},
    {"FAX_RESP", "Fax"},
    {"EMAIL_RESP", "E-mail"},
    {"COD_ASSIN", " Qualificação do Assinante ", C::Opcoes,
     "Diretor|Conselheiro de administração|Administrador|Administrador do grupo|"
     "Administrador de sociedade filiada|Administrador judicial - pessoa física|"
     "Administrador judicial - pessoa jurídica|Administrador judicial/gestor|Gestor judicial|Procurador|"
     "Inventariante|Liquidante|Interventor|Empresário|Contador|Outros"},
};

// TIPO_EMPRESA also drives the screen: AtualizaVisibilidade shows the index group for value 2.
// CriaPaginaGeral later puts buttons beside PATHLOGOMARCA and CLIENTE_PADRAO, so both names must
// stay in this table.
const TCampoTela cGeralTopo[] = {
    {"TIPO_EMPRESA", " Tipo de Empresa ", C::Opcoes,
     "0 - Comercio Varejista|1 - Confecção/Alfaiataria|2 - Fabrica de Laje|3 - Bar e Restaurante"},
    {"TIPO_BUSCA_CLIENTE", " Busca de Cliente ", C::Opcoes, "0 - Código|1 - Documento"},
    {"CONF_LANC_CAIXA", "Confirmar Lançamento em Caixa", C::SimNao},
    {"TIPODOC_PADRAO", " Tipo de Documento Padrão ", C::Opcoes,
     "0 - Dinheiro|1 - Cheque|2 - Cartão de Crédito|3 - Cartão de Débito|4 - Crediário|5 - Vale|6 - Outros"},
    {"EXIBIR", " Exibir ", C::Opcoes, "0 - Calendario|1 - Plano de Fundo|2 - Nenhum"},
    {"CADASTRAR_CHEQUES", "Cadastrar Cheques", C::SimNao},
    {"PATHLOGOMARCA", "Logomarca"},
    {"CLIENTE_PADRAO", "Cliente Padrão"},
    {"VENDEDOR_PADRAO", "Vendedor Padrão", C::Lista, "FUNCIONARIO"},
    {"CLASSIFICA_PADRAO", "Classificação Padrão", C::Lista, "CLASSIFICACAO"},
    {"FORMAPAG_PADRAO", "Forma de Pagamento Padrão", C::Lista, "FORMAPAG"},
    {"GRUPO_PADRAO", "Grupo Padrão", C::Lista, "GRUPO"},
};

// Kept apart from the other general fields because the group is hidden as a whole unless
// TIPO_EMPRESA is 2.
const TCampoTela cIndices[] = {
    {"INDICE_TIJOLO", "Tijolo"},
    {"INDICE_ISOPOR", "Isopor"},
    {"INDICE_OUTROS", "Outros"},
};

// A table of its own, so the choice stays visible while the group of weekdays below it comes and
// goes with its value.
const TCampoTela cComissaoTipo[] = {
    {"TIPO_COMISSAO", " Tipo de Comissão ", C::Opcoes, "0 - Do Funcionario|1 - Do Produto|2 - Por Faixa"},
};

// Shown while TIPO_COMISSAO is 0. These columns hold 'T' or 'F', unlike the 'S'/'N' of most check
// boxes here, so the control type must not be swapped.
const TCampoTela cComissaoDias[] = {
    {"COMISSAO_INTEGRAL_SEG", "Segunda", C::VerdFalso}, {"COMISSAO_INTEGRAL_TER", "Terça", C::VerdFalso},
    {"COMISSAO_INTEGRAL_QUA", "Quarta", C::VerdFalso},  {"COMISSAO_INTEGRAL_QUI", "Quinta", C::VerdFalso},
    {"COMISSAO_INTEGRAL_SEX", "Sexta", C::VerdFalso},   {"COMISSAO_INTEGRAL_SAB", "Sábado", C::VerdFalso},
    {"COMISSAO_INTEGRAL_DOM", "Domingo", C::VerdFalso},
};

// TIPO_IMPRESSAO is stored as 0, 1 or 2 and is written a second time by ActConfirmarConfigExecute,
// which checks that same range. A fourth caption would need that check widened.
const TCampoTela cGeralFim[] = {
    {"MARGEM_LUCRO", "Margem de Lucro"},
    {"TIPO_CALC_PERC", " Cálculo do Percentual ", C::Opcoes, "0 - Multiplicação|1 - Divisão"},
    {"ESTOQUE_NEGATICO", "Permite Estoque Negativo", C::SimNao},
    {"NUMZEL_SEQ", "Numedo de Zelimo Sequêncial", C::SimNao},
    {"ATUALIZAR_PRECO", "Atualizar Preço", C::SimNao},
    {"CONTROLAR_ESTCOMP", "Controlar Estoque Prod.Composto", C::SimNao},
    {"DIAS_AGENDA", "Dias Agenda"},
    {"MODELO_ZELIMO", " Modelo do Zelimo ", C::Opcoes, "0 - DAV|1 - Comum"},
    {"TIPO_IMPRESSAO", "Tipo Impressão Zelimo", C::Opcoes, "Normal|Resumido Com Senha|Resumido Sem Senha"},
};

// COD_SUFRAMA exists in the company table as well; the two controls are told apart by the table
// name in their key. PERFIL_APRESENTA stores the letters A, B and C, while INDICADOR_ATV stores
// the position.
const TCampoTela cSped[] = {
    {"VERSAO_LAYOUT", "Versão do Layout"},
    {"COD_SUFRAMA", "Cód. SUFRAMA"},
    {"COD_PAIS", "Cód. País"},
    {"PERFIL_APRESENTA", " Perfil de Apresentação ", C::Opcoes, "A - Perfil A|B - Perfil B|C - Perfil C",
     "A|B|C"},
    {"INDICADOR_ATV", " Indicador de Atividade ", C::Opcoes,
     "0 - Industrial ou equiparado a industrial|1 - Outros"},
};

// NFE_FORMA_EMISS lists its stored values because they start at 1: "Normal" is saved as 1 and
// "OffLine", at position 8, as 9. Captions and values must keep the same length and order.
const TCampoTela cNFCeGeral[] = {
    {"NFE_PATH_LOGOMARCA", "Logomarca"},
    {"NFE_PATH_ARQUIVO", "Pasta dos Arquivos"},
    {"NFE_FORMA_EMISS", " Forma de Emissão ", C::Opcoes,
     "Normal|Contingencia|SCAN|DPEC|FSDA|SVCAN|SVCRS|SVCSP|OffLine", "1|2|3|4|5|6|7|8|9"},
    {"NFE_SALVAR_ARQ", "Salvar Arquivos", C::VerdFalso},
    {"NFE_VERSAODF", " Versão do Documento ", C::Opcoes, "0 - ve200|1 - ve300|2 - ve310"},
    {"TEF_CNPJ_OPERADORA", "CNPJ da Operadora TEF"},
};

// The password and the token are of type Senha, so the row holds them sealed. Code that needs the
// plain password asks CredencialConfig, as BtnSerieCertificadoClick does.
const TCampoTela cNFCeCertificado[] = {
    {"NFE_PATH_CERTF", "Certificado"},      {"NFE_SENHA_CERTF", "Senha", C::Senha},
    {"NFE_SERIE_CERTF", "Número de Série"}, {"NFE_TOKEN", "Token", C::Senha},
    {"NFE_IDTOKEN", "ID do Token"},
};

// UFSIGLA lists the states by their UF code, where the company page uses the list UF and shows the
// description. Both store the same key.
const TCampoTela cNFCeWebService[] = {
    {"NFE_WS_HOST", "Host"},
    {"NFE_WS_PORTA", "Porta"},
    {"NFE_WS_USUARIO", "Usuário"},
    {"NFE_WS_SENHA", "Senha", C::Senha},
    {"NFE_WS_UF", "UF", C::Lista, "UFSIGLA"},
    {"NFE_WS_AMBIENTE", " Ambiente ", C::Opcoes, "0 - Produção|1 - Homologação"},
};

const TCampoTela cNFCeEmail[] = {
    {"NFE_EMAIL_HOST", "Host"},
    {"NFE_EMAIL_PORTA", "Porta"},
    {"NFE_EMAIL_USUARIO", "Usuário"},
    {"NFE_EMAIL_SENHA", "Senha", C::Senha},
};

const TCampoTela cPinPad[] = {
    {"PINPAD_PORT", "Porta"},
    {"PINPAD_PARAMSSTRING", "Parâmetros"},
    {"PINPAD_FILE", "Arquivo de Log"},
    {"PINPAD_LEVEL", " Nível do Log ", C::Opcoes, "0 - Nenhum|1 - Erros|2 - Completo"},
    {"PINPAD_MSG_DISPLAY1", "Mensagem Linha 1"},
    {"PINPAD_MSG_DISPLAY2", "Mensagem Linha 2"},
    {"PINPAD_MSGALIGN", " Alinhamento da Mensagem ", C::Opcoes, "0 - Esquerda|1 - Centro|2 - Direita"},
    {"PINPAD_MSGWORDWRAP", "Quebrar Linhas da Mensagem", C::SimNao},
};

// The check boxes mix 'S'/'N' and 'T'/'F' because the columns do; each type has to match what its
// column holds.
const TCampoTela cParametros[] = {
    {"ZEL_SEQ_SEGUNDA_VIA", "Usar sequêncial diário / imprimir segunda via.", C::VerdFalso},
    {"PERMITIRVALORNEGATIVO", "Permitir Valor Negativo", C::SimNao},
    {"ZEL_EDITAR_CLI", "Editar Cliente no Zelimo", C::SimNao},
    {"RATEAR_DESC_ITENS", "Ratear Desconto nos Itens", C::SimNao},
    {"ZEL_INC_OBSERVACAO", "Incluir Observação nos Itens", C::VerdFalso},
    {"CUPOM_DUAS_VIAS", "Imprimir Cupom em Duas Vias", C::SimNao},
    {"USAR_PIX_ONLINE", "Usar PIX Online", C::SimNao},
    {"USA_PIANPAD_CPF", "Usar PinPad para o CPF", C::SimNao},
    {"PESQ_SATISFACAO", "Pesquisa de Satisfação", C::SimNao},
    {"SINC_ONLINE", "Sincronizar zelimo online", C::SimNao},
    {"TELA_TOUCH", "Usar tela touch Screen", C::SimNao},
};

// Bound to DADOS_TECNICOS, whose page stays hidden unless FormShow finds no technical data.
const TCampoTela cDadosTecnicos[] = {
    {"EMPRESA", "Empresa"},
    {"NR_LAUDO_TECNICO", "Nº do Laudo Técnico"},
    {"CNPJ", "CNPJ"},
    {"INSCEST", "Inscrição Estadual"},
    {"INSCMUN", "Inscrição Municipal"},
    {"DENOMINACAO", "Denominação"},
    {"PAFECF", "PAF-ECF"},
    {"VERSAO", "Versão"},
    {"MD5", "MD5"},
    {"VERSAO_ERPAFECF", "Versão da ER-PAF-ECF"},
    {"CONTATO", "Contato"},
    {"ENDERECO", "Endereço"},
    {"TELEFONE", "Telefone"},
    {"NUMSERFAB", "Nº de Série de Fabricação"},
    {"CIDADE", "Cidade"},
    {"UF", "UF"},
    {"CEP", "CEP"},
};

// The SSL library choices, as the connection module reads them.
const QStringList &OpcoesSSL() {
    // The text itself is stored in the INI file, not the position. The order may change freely,
    // but a respelled entry would no longer be found by LeSSLLib.
    static const QStringList opcoes = {QStringLiteral("libCapicom"), QStringLiteral("libCapicomDelphiSoap"),
                                       QStringLiteral("libNone"), QStringLiteral("libOpenSSL")};
    return opcoes;
}

// The fixed port names kept for the values stored by earlier versions.
const QStringList &PortasFixas() {
    static const QStringList portas = {QStringLiteral("LPT1"), QStringLiteral("LPT2"),
                                       QStringLiteral("LPT3"), QStringLiteral("COM1"),
                                       QStringLiteral("COM2"), QStringLiteral("COM3")};
    return portas;
}

// A null text gives an empty list, which CriaCampos takes as "no stored values given". "A|B|C"
// gives three parts.
QStringList Partes(const char *texto) {
    return texto ? QString::fromUtf8(texto).split(QLatin1Char('|')) : QStringList();
}

// ---- Default enumerators ---------------------------------------------------------------------------------

QStringList PortasSeriaisDoSistema() {
    QStringList portas;
    for (const QSerialPortInfo &p : QSerialPortInfo::availablePorts())
        portas << p.systemLocation();
    return portas;
}

QStringList FilasDoSistema() {
    return QPrinterInfo::availablePrinterNames();
}

// The CUPS queues on a USB device, and the USB printer devices the kernel offers.
QStringList ImpressorasUSBDoSistema() {
    QStringList nomes;
    cups_dest_t *destinos = nullptr;
    // The list is allocated by CUPS and must be released with the same count. The names are copied
    // into strings first, so they outlive cupsFreeDests.
    const int n = cupsGetDests(&destinos);
    for (int i = 0; i < n; ++i) {
        const char *uri = cupsGetOption("device-uri", destinos[i].num_options, destinos[i].options);
        // A queue without a device-uri option gives null and is skipped.
        if (uri && QByteArray(uri).startsWith("usb:")) nomes << QString::fromUtf8(destinos[i].name);
    }
    cupsFreeDests(n, destinos);
    const QDir usb(QStringLiteral("/dev/usb"));
    // QDir::System is needed because printer devices are device nodes, which a listing of plain
    // files leaves out.
    for (const QString &lp : usb.entryList({QStringLiteral("lp*")}, QDir::System | QDir::Files))
        nomes << usb.filePath(lp);
    return nomes;
}

QString EscolheArquivoDialogo(const QString &titulo, const QString &filtro) {
    return EscolheArquivo(nullptr, titulo, QString(), filtro);
}

} // namespace

// ---- Construction ----------------------------------------------------------------------------------------

TFrmConfiguracoes::TFrmConfiguracoes(QWidget *parent) : TFrmCadPadrao(parent) {
    setWindowTitle(QStringLiteral("Cadastro de Empresa e Configurações"));
    setObjectName(QStringLiteral("FrmConfiguracoes"));
    // The defaults ask the operating system or open real dialogs. They are ordinary function
    // members, so another implementation can be assigned without touching the methods that call
    // them.
    PortasSeriais = PortasSeriaisDoSistema;
    FilasImpressao = FilasDoSistema;
    ImpressorasUSB = ImpressorasUSBDoSistema;
    EscolheArquivo = EscolheArquivoDialogo;
    // Returns 0 when the search is closed without a choice, which BtnConsultarClick treats as
    // "change nothing".
    ConsultaCliente = [this] {
        TFrmClientes clientes(this);
        clientes.sCodCli = 0;
        ShowModal(clientes);
        return clientes.sCodCli;
    };
    // An empty text means that no city was chosen.
    ConsultaMunicipio = [this] {
        TFrmMunicipio municipio(this);
        ShowModal(municipio);
        return municipio.sCodCidade;
    };
    // The sources must exist before CriaTela, since each bound control is attached to one while it
    // is created. Their datasets follow in FormShow.
    DsEmpresa = new TDataSource(this);
    DsConfig = new TDataSource(this);
    DsDadosTecnicos = new TDataSource(this);
    CriaTela();
}

TFrmConfiguracoes::~TFrmConfiguracoes() = default;

// Finds a control by "TABLE.COLUMN" and returns null for an unknown key. The search key is put in
// upper case but the stored keys are not, so table and column names must be registered in upper
// case.
QWidget *TFrmConfiguracoes::Controle(const QString &tabelaCampo) const {
    return FControles.value(tabelaCampo.toUpper());
}

// ---- The pages -------------------------------------------------------------------------------------------

QWidget *TFrmConfiguracoes::CriaCampos(QWidget *pai, TDataSource *fonte, const QString &tabela,
                                       const TCampoConfiguracao *campos, int quantos) {
    // Walks the table and creates one bound control per entry, registering each for Controle. The
    // returned panel has a QFormLayout, a fact that callers rely on when they cast its layout to
    // add further rows.
    auto *painel = new QWidget(pai);
    auto *form = new QFormLayout(painel);
    for (const TCampoTela &c : std::span(campos, size_t(quantos))) {
        const QString campo = QString::fromLatin1(c.Campo);
        const QString rotulo = QString::fromUtf8(c.Rotulo);
        QWidget *w = nullptr;
        switch (c.Controle) {
        case C::Texto:
        case C::Senha:
        case C::Leitura: {
            auto *e = new TDBEdit(painel);
            if (c.Controle == C::Leitura) e->SetReadOnly(true);
            if (c.Controle == C::Senha) {
                // Sealed in the row: opened only into the masked edit, sealed again as it is written.
                e->SetPasswordChar(true);
                // The limit applies when the data module has an entry for the credential column;
                // other columns keep the edit's own default.
                if (const auto *credencial = TDmVarnel::CredencialConfigDe(campo))
                    e->MaxLength = credencial->Limite;
                // Opening and sealing must use the same binding of table and column, or a value
                // written by one could not be read by the other. The table is fixed as CONFIG
                // whatever tabela says, so a Senha entry belongs in a table of CONFIG columns.
                e->OnGetText = [](TField *f) {
                    try {
                        return Desprotege(f->AsString(), VinculoColuna(QStringLiteral("CONFIG"), f->FieldName()));
                    } catch (const std::exception &) {
                        return QString(); // sealed under another installation's key: not shown
                    }
                };
                // The typed text is sealed before it reaches the field, so the dataset does not
                // hold the plain password.
                e->OnSetText = [](TField *f, const QString &texto) {
                    f->SetAsString(Protege(texto, VinculoColuna(QStringLiteral("CONFIG"), f->FieldName())));
                };
            }
            e->SetDataSource(fonte);
            e->SetDataField(campo);
            form->addRow(rotulo, e);
            w = e;
            break;
        }
        case C::SimNao:
        case C::VerdFalso: {
            auto *b = new TDBCheckBox(rotulo, painel);
            if (c.Controle == C::SimNao)
                b->SetValues(QStringLiteral("S"), QStringLiteral("N"));
            else
                b->SetValues(QStringLiteral("T"), QStringLiteral("F"));
            b->SetDataSource(fonte);
            b->SetDataField(campo);
            form->addRow(b);
            w = b;
            break;
        }
        case C::Opcoes: {
            const QStringList itens = Partes(c.Opcoes);
            QStringList valores = Partes(c.Valores);
            // Without stored values each caption is saved as its position: "0 - DAV|1 - Comum"
            // gets the values "0" and "1".
            if (valores.isEmpty())
                for (int i = 0; i < itens.size(); ++i)
                    valores << QString::number(i);
            auto *g = new TDBRadioGroup(rotulo, itens, valores, painel);
            // More than four captions are laid out in two columns to keep the group short.
            if (itens.size() > 4) g->SetColumns(2);
            g->SetDataSource(fonte);
            g->SetDataField(campo);
            form->addRow(g);
            w = g;
            break;
        }
        case C::Lista: {
            auto *l = new TDBLookupComboBox(painel);
            // The list must already be in FFontesLista, so CriaTela fills that map before it
            // creates any page.
            const TFonteLista lista = FFontesLista.value(QString::fromLatin1(c.Opcoes));
            l->SetLookup(lista.Fonte, lista.Chave, lista.Texto);
            l->SetDataSource(fonte);
            l->SetDataField(campo);
            form->addRow(rotulo, l);
            w = l;
            break;
        }
        }
        // The object name leaves out the table, so DbeCOD_SUFRAMA occurs on two pages. The map key
        // carries the table and stays distinct, which makes Controle the reliable way to reach a
        // field.
        w->setObjectName(QStringLiteral("Dbe") + campo);
        FControles.insert(tabela + QLatin1Char('.') + campo, w);
    }
    return painel;
}

// Puts a "..." (or other) button beside the bound edit of the column.
QWidget *TFrmConfiguracoes::ComBotao(QWidget *pai, const QString &tabelaCampo, const QString &legenda,
                                     void (TFrmConfiguracoes::*clique)()) {
    // Moves an edit that CriaCampos already made into a box together with a new button, keeping
    // its row and label. The column must be registered first, because the control found is used
    // without a null check.
    QWidget *edit = Controle(tabelaCampo);
    auto *form = qobject_cast<QFormLayout *>(edit->parentWidget()->layout());
    int linha = -1;
    QFormLayout::ItemRole papel;
    // The row is read while the edit is still in the layout; once it is removed its position can
    // no longer be asked for.
    form->getWidgetPosition(edit, &linha, &papel);
    auto *caixa = new QWidget(pai);
    auto *h = new QHBoxLayout(caixa);
    h->setContentsMargins(0, 0, 0, 0);
    form->removeWidget(edit);
    edit->setParent(caixa);
    h->addWidget(edit);
    auto *botao = new QPushButton(legenda, caixa);
    // Only the column goes into the name: "CONFIG.CLIENTE_PADRAO" gives BtnCLIENTE_PADRAO.
    botao->setObjectName(QStringLiteral("Btn") + tabelaCampo.section(QLatin1Char('.'), 1));
    h->addWidget(botao);
    form->setWidget(linha, QFormLayout::FieldRole, caixa);
    // The button calls the member function received as a pointer, on this same form.
    connect(botao, &QPushButton::clicked, this, Guarded([this, clique] { (this->*clique)(); }));
    return botao;
}

namespace {

QScrollArea *Rolavel(QWidget *conteudo) {
    auto *area = new QScrollArea;
    // The content follows the width of the area, and a scroll bar appears when the page is taller
    // than the window. The area takes ownership of the content.
    area->setWidgetResizable(true);
    area->setWidget(conteudo);
    return area;
}

QWidget *Coluna(std::initializer_list<QWidget *> partes) {
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    for (QWidget *p : partes)
        v->addWidget(p);
    // The stretch at the end keeps the groups together at the top instead of spreading them over
    // the height, also when some of them are hidden.
    v->addStretch();
    return w;
}

QGroupBox *Grupo(const QString &titulo, QWidget *conteudo) {
    auto *g = new QGroupBox(titulo);
    auto *v = new QVBoxLayout(g);
    v->addWidget(conteudo);
    return g;
}

} // namespace

void TFrmConfiguracoes::CriaTela() {
    // The list sources of the lookups (one per list dataset), bound to the data module on show.
    struct TLista {
        // Nome is what a field table refers to, Dataset is the key of the shared source, Chave is
        // the stored column and Texto the displayed one.
        const char *Nome, *Dataset, *Chave, *Texto;
    };
    static const TLista cListas[] = {
        {"UF", "UF", "UF", "DESCRICAO"},
        {"UFSIGLA", "UF", "UF", "UF"},
        {"CONTADOR", "CONTADOR", "ID", "CONTABILIDADE"},
        {"FUNCIONARIO", "FUNCIONARIO", "ID", "NOME"},
        {"CLASSIFICACAO", "CLASSIFICACAO", "ID", "DESCRICAO"},
        {"FORMAPAG", "FORMAPAG", "ID", "DESCRICAO"},
        {"GRUPO", "GRUPO", "ID", "DESCRICAO"},
    };
    for (const TLista &l : cListas) {
        const QString dataset = QString::fromLatin1(l.Dataset);
        // This is a reference into the map, so assigning to it stores the new source. UF and
        // UFSIGLA name the same dataset: the second finds the source made by the first and differs
        // only in the column shown.
        TDataSource *&fonte = FListas[dataset];
        if (!fonte) {
            fonte = new TDataSource(this);
            // The lists are there to be read, so a bound control must not put their dataset into
            // edit mode.
            fonte->AutoEdit = false;
        }
        FFontesLista.insert(QString::fromLatin1(l.Nome),
                            {fonte, QString::fromLatin1(l.Chave), QString::fromLatin1(l.Texto)});
    }

    auto *principal = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    principal->addWidget(PageControl);

    // Company.
    TabEmpresa = new QWidget;
    auto *vEmpresa = new QVBoxLayout(TabEmpresa);
    // The group encloses all company pages, which lets FormShow lock them with a single
    // setEnabled.
    GrpEmpresa = new QGroupBox(TabEmpresa);
    auto *vGrp = new QVBoxLayout(GrpEmpresa);
    PgEmpresa = new QTabWidget(GrpEmpresa);
    vGrp->addWidget(PgEmpresa);
    vEmpresa->addWidget(GrpEmpresa);
    CriaPaginaEmpresa();
    CriaPaginaResponsavel();
    PageControl->addTab(TabEmpresa, QStringLiteral("Dados da Empresa"));

    // Configuration.
    TabConfiguracoes = new QWidget;
    auto *vConfig = new QVBoxLayout(TabConfiguracoes);
    PgConfig = new QTabWidget(TabConfiguracoes);
    vConfig->addWidget(PgConfig);
    CriaPaginaGeral();
    CriaPaginaSped();
    CriaPaginaNFCe();
    CriaPaginaPinPad();
    CriaPaginaParametros();
    // The configuration has its own confirm and cancel buttons, because it is edited and saved
    // separately from the company's row.
    auto *botoesConfig = new TFrameConfirmaCancela(TabConfiguracoes);
    vConfig->addWidget(botoesConfig);
    ActConfirmarConfig = new QAction(QStringLiteral("Confirmar"), this);
    ActConfirmarConfig->setObjectName(QStringLiteral("ActConfirmarConfig"));
    ActCancelarConfig = new QAction(QStringLiteral("Cancelar"), this);
    ActCancelarConfig->setObjectName(QStringLiteral("ActCancelarConfig"));
    connect(ActConfirmarConfig, &QAction::triggered, this, Guarded([this] { ActConfirmarConfigExecute(); }));
    connect(ActCancelarConfig, &QAction::triggered, this, Guarded([this] { ActCancelarConfigExecute(); }));
    botoesConfig->BtnConfirmar->setDefaultAction(ActConfirmarConfig);
    botoesConfig->BtnCancelar->setDefaultAction(ActCancelarConfig);
    PageControl->addTab(TabConfiguracoes, QStringLiteral("Configurações"));

    // Technical data.
    CriaPaginaDadosTecnicos();

    // The company's command buttons.
    auto *botoes = new TFrameBotaoHorizontal(this);
    // Pairs the frame's buttons with the actions inherited from the base form, so a click runs the
    // same action as any other way of triggering it.
    const std::pair<TBitBtn *, QAction *> ligacoes[] = {
        {botoes->BtnIncluir, ActIncluir},     {botoes->BtnExcluir, ActExcluir},
        {botoes->BtnConfirmar, ActConfirmar}, {botoes->BtnCancelar, ActCancelar},
        {botoes->BtnPesquisar, ActPesquisar}, {botoes->BtnRelatorio, ActRelatorio},
        {botoes->BtnEncerrar, ActEncerrar},
    };
    for (const auto &[botao, acao] : ligacoes)
        connect(botao, &QToolButton::clicked, acao, &QAction::trigger);
    // Search and report are wired like the rest but hidden on this screen.
    botoes->BtnPesquisar->setVisible(false);
    botoes->BtnRelatorio->setVisible(false);
    principal->addWidget(botoes);

    connect(DsConfig, &TDataSource::StateChange, this, [this] { AtualizaAcoesConfig(); });
    // A null field means that the whole record changed, for instance after loading or moving, so
    // the groups are checked again. Otherwise just the two fields that control visibility matter.
    connect(DsConfig, &TDataSource::DataChange, this, [this](TField *f) {
        if (!f || f->FieldName() == QLatin1String("TIPO_EMPRESA") ||
            f->FieldName() == QLatin1String("TIPO_COMISSAO"))
            Guard([this] { AtualizaVisibilidade(); });
    });
    // No dataset is attached yet, so these first calls disable the configuration actions and hide
    // both conditional groups.
    AtualizaAcoesConfig();
    AtualizaVisibilidade();
    resize(820, 640);
}

void TFrmConfiguracoes::CriaPaginaEmpresa() {
    QWidget *campos = CriaCampos(PgEmpresa, DsEmpresa, QStringLiteral("EMPRESA"), cEmpresa);
    // The cast holds because CriaCampos gives its panel a QFormLayout.
    auto *form = static_cast<QFormLayout *>(campos->layout());
    // The name shown here belongs to the technical data, so it has another source and is
    // read-only. It is not registered for Controle.
    auto *denominacao = new TDBEdit(campos);
    denominacao->setObjectName(QStringLiteral("DbeDENOMINACAO"));
    denominacao->SetReadOnly(true);
    denominacao->SetDataSource(DsDadosTecnicos);
    denominacao->SetDataField(QStringLiteral("DENOMINACAO"));
    form->addRow(QStringLiteral("Denominação"), denominacao);
    auto *navegador = new TDBNavigator(campos);
    navegador->setObjectName(QStringLiteral("DBNavigator1"));
    navegador->SetDataSource(DsEmpresa);
    form->addRow(navegador);
    auto *municipio = Controle<TDBEdit>(QStringLiteral("EMPRESA.COD_MUNICIPIO"));
    // Leaving the city code checks it, or opens the city search when it is blank.
    municipio->OnExit = [this] { EdtCodMunicipioExit(); };
    PgEmpresa->addTab(Rolavel(campos), QStringLiteral("Dados da Empresa"));
}

void TFrmConfiguracoes::CriaPaginaResponsavel() {
    QWidget *campos = CriaCampos(PgEmpresa, DsEmpresa, QStringLiteral("EMPRESA"), cResponsavel);
    PgEmpresa->addTab(Rolavel(campos), QStringLiteral("Dados do Responsável"));
}

void TFrmConfiguracoes::CriaPaginaGeral() {
    const QString t = QStringLiteral("CONFIG");
    QWidget *topo = CriaCampos(PgConfig, DsConfig, t, cGeralTopo);
    // Created by hand because its items come from the machine at show time and not from a table or
    // dataset. It starts under the top panel and moves to the last one when it is added as a row
    // there; the registration lets Controle find it like the others.
    CbxImpressora = new TDBComboBox(topo);
    CbxImpressora->setObjectName(QStringLiteral("DbeIMPRESSORA_PADRAO"));
    CbxImpressora->SetDataSource(DsConfig);
    CbxImpressora->SetDataField(QStringLiteral("IMPRESSORA_PADRAO"));
    FControles.insert(QStringLiteral("CONFIG.IMPRESSORA_PADRAO"), CbxImpressora);
    ComBotao(topo, QStringLiteral("CONFIG.PATHLOGOMARCA"), QStringLiteral("..."),
             &TFrmConfiguracoes::BtnLogoClick);
    ComBotao(topo, QStringLiteral("CONFIG.CLIENTE_PADRAO"), QStringLiteral("Consultar"),
             &TFrmConfiguracoes::BtnConsultarClick);
    // Both groups are kept in members so that AtualizaVisibilidade can show or hide them as a
    // unit.
    GrpIndices = Grupo(QStringLiteral(" Indice p/ Calculos "), CriaCampos(PgConfig, DsConfig, t, cIndices));
    QWidget *comissao = CriaCampos(PgConfig, DsConfig, t, cComissaoTipo);
    GrpComissao =
        Grupo(QStringLiteral(" Comissão Integral "), CriaCampos(PgConfig, DsConfig, t, cComissaoDias));
    QWidget *fim = CriaCampos(PgConfig, DsConfig, t, cGeralFim);
    static_cast<QFormLayout *>(fim->layout())->addRow(QStringLiteral("Impressora Padrão"), CbxImpressora);
    PgConfig->addTab(Rolavel(Coluna({topo, GrpIndices, comissao, GrpComissao, fim})),
                     QStringLiteral("Geral"));
}

void TFrmConfiguracoes::CriaPaginaSped() {
    PgConfig->addTab(Rolavel(CriaCampos(PgConfig, DsConfig, QStringLiteral("CONFIG"), cSped)),
                     QStringLiteral("SPED"));
}

void TFrmConfiguracoes::CriaPaginaNFCe() {
    const QString t = QStringLiteral("CONFIG");
    auto *abas = new QTabWidget(PgConfig);
    abas->setObjectName(QStringLiteral("PgNFCe"));
    QWidget *geral = CriaCampos(abas, DsConfig, t, cNFCeGeral);
    ComBotao(geral, QStringLiteral("CONFIG.NFE_PATH_LOGOMARCA"), QStringLiteral("..."),
             &TFrmConfiguracoes::BtnLogoNFCeClick);
    ComBotao(geral, QStringLiteral("CONFIG.NFE_PATH_ARQUIVO"), QStringLiteral("..."),
             &TFrmConfiguracoes::BtnPathArquivoClick);
    abas->addTab(Rolavel(geral), QStringLiteral("&1 - Geral"));
    QWidget *certificado = CriaCampos(abas, DsConfig, t, cNFCeCertificado);
    ComBotao(certificado, QStringLiteral("CONFIG.NFE_PATH_CERTF"), QStringLiteral("..."),
             &TFrmConfiguracoes::BtnCertificadoClick);
    ComBotao(certificado, QStringLiteral("CONFIG.NFE_SERIE_CERTF"), QStringLiteral("..."),
             &TFrmConfiguracoes::BtnSerieCertificadoClick);
    abas->addTab(Rolavel(certificado), QStringLiteral("&2 - Certificado"));
    QWidget *ws = CriaCampos(abas, DsConfig, t, cNFCeWebService);
    // This combo is not bound to the dataset: LeSSLLib fills it and GravaSSLLib saves it.
    CbxSSLLib = new QComboBox(ws);
    CbxSSLLib->setObjectName(QStringLiteral("CbxSSLLib"));
    CbxSSLLib->addItems(OpcoesSSL());
    // Nothing is selected until the INI file is read, so the first entry does not pass for a
    // stored choice.
    CbxSSLLib->setCurrentIndex(-1);
    static_cast<QFormLayout *>(ws->layout())->addRow(QStringLiteral("Biblioteca SSL"), CbxSSLLib);
    // activated fires when the operator picks an entry, not when the code sets the index. LeSSLLib
    // can therefore select the stored value without starting an edit.
    connect(CbxSSLLib, &QComboBox::activated, this, Guarded([this] { CbxSSLLibChange(); }));
    abas->addTab(Rolavel(ws), QStringLiteral("&4 - WebService"));
    abas->addTab(Rolavel(CriaCampos(abas, DsConfig, t, cNFCeEmail)), QStringLiteral("Email"));
    PgConfig->addTab(abas, QStringLiteral("NFCe"));
}

void TFrmConfiguracoes::CriaPaginaPinPad() {
    QWidget *campos = CriaCampos(PgConfig, DsConfig, QStringLiteral("CONFIG"), cPinPad);
    auto *detectar = new QPushButton(QStringLiteral("Detectar PinPad"), campos);
    detectar->setObjectName(QStringLiteral("BtnDetectarPinPad"));
    static_cast<QFormLayout *>(campos->layout())->addRow(detectar);
    PgConfig->addTab(Rolavel(campos), QStringLiteral("PinPad"));
}

void TFrmConfiguracoes::CriaPaginaParametros() {
    PgConfig->addTab(Rolavel(CriaCampos(PgConfig, DsConfig, QStringLiteral("CONFIG"), cParametros)),
                     QStringLiteral("Parâmetros"));
}

void TFrmConfiguracoes::CriaPaginaDadosTecnicos() {
    TabDadosTecnicos = new QWidget;
    auto *v = new QVBoxLayout(TabDadosTecnicos);
    v->addWidget(Rolavel(
        CriaCampos(TabDadosTecnicos, DsDadosTecnicos, QStringLiteral("DADOS_TECNICOS"), cDadosTecnicos)));
    BtnConfirmarTecnicos = new QPushButton(QStringLiteral("Confirmar"), TabDadosTecnicos);
    BtnConfirmarTecnicos->setObjectName(QStringLiteral("BtnConfirmarTecnicos"));
    connect(BtnConfirmarTecnicos, &QPushButton::clicked, this,
            Guarded([this] { BtnConfirmarTecnicosClick(); }));
    v->addWidget(BtnConfirmarTecnicos);
    PageControl->addTab(TabDadosTecnicos, QStringLiteral("Dados Técnicos"));
    // FormShow makes the page visible when there is no technical data yet.
    PageControl->setTabVisible(PageControl->indexOf(TabDadosTecnicos), false);
}

void TFrmConfiguracoes::AtualizaVisibilidade() {
    TDataSet *ds = DsConfig->DataSet();
    // A row being appended to an empty dataset counts as open, so the groups react while a first
    // configuration is typed.
    const bool aberto = ds && ds->Active() && (!ds->IsEmpty() || ds->IsEditing());
    const int tipoEmpresa = aberto ? ds->FieldByName(QStringLiteral("TIPO_EMPRESA"))->AsInteger() : -1;
    // Null is tested separately because 0 is a real choice here, the one that shows the group.
    // TIPO_EMPRESA needs no such test, since the value looked for is 2.
    const int tipoComissao = aberto && !ds->FieldByName(QStringLiteral("TIPO_COMISSAO"))->IsNull()
                                 ? ds->FieldByName(QStringLiteral("TIPO_COMISSAO"))->AsInteger()
                                 : -1;
    GrpIndices->setVisible(tipoEmpresa == 2);
    GrpComissao->setVisible(tipoComissao == 0);
}

void TFrmConfiguracoes::AtualizaAcoesConfig() {
    // The dataset is null until FormShow attaches it, and the actions stay disabled until then.
    const bool editando = DsConfig->DataSet() && DsConfig->DataSet()->IsEditing();
    ActConfirmarConfig->setEnabled(editando);
    ActCancelarConfig->setEnabled(editando);
}

// ---- Printer list ----------------------------------------------------------------------------------------

QStringList TFrmConfiguracoes::ListaImpressoras() const {
    // Joins the sources in a fixed order: serial ports, USB printers, print queues and the fixed
    // names. The prefix tells the kinds apart in the stored text, so a queue named "Caixa" is
    // offered as "RAW:Caixa". A source left unset is skipped.
    QStringList lista;
    // At most the first 64 serial ports are listed.
    if (PortasSeriais) lista << PortasSeriais().mid(0, 64);
    if (ImpressorasUSB)
        for (const QString &nome : ImpressorasUSB())
            lista << QStringLiteral("USB:") + nome;
    if (FilasImpressao)
        for (const QString &nome : FilasImpressao())
            lista << QStringLiteral("RAW:") + nome;
    lista << PortasFixas();
    return lista;
}

// ---- Show ------------------------------------------------------------------------------------------------

void TFrmConfiguracoes::showEvent(QShowEvent *event) {
    TFrmCadPadrao::showEvent(event);
    // The loading belongs to the first show; running it again would reload the datasets under an
    // edit in progress. The flag is set before FormShow, so a show event arriving meanwhile, or a
    // failure inside, does not start it a second time.
    if (FMostrado) return;
    FMostrado = true;
    Guard([this] { FormShow(); });
}

// Attaches the datasets to the sources that the controls already use, loads them, then picks the
// starting page. The visibility, the actions and the SSL choice are refreshed last, when the data
// is in place.
void TFrmConfiguracoes::FormShow() {
    CbxImpressora->SetItems(ListaImpressoras());

    DataWork.DataSet = DmVarnel->CdsEmpresa;
    DsEmpresa->SetDataSet(DmVarnel->CdsEmpresa);
    DsConfig->SetDataSet(DmVarnel->CdsConfig);
    DsDadosTecnicos->SetDataSet(DmVarnel->CdsDadosTecnicos);
    const std::pair<const char *, TClientDataSet *> listas[] = {
        {"UF", DmVarnel->CdsUF},
        {"CONTADOR", DmVarnel->CdsContador},
        {"FUNCIONARIO", DmVarnel->CdsFuncionarios},
        {"CLASSIFICACAO", DmVarnel->CdsZelimoClass},
        {"FORMAPAG", DmVarnel->CdsFormaPag},
        {"GRUPO", DmVarnel->CdsGrupo},
    };
    // Each name must be a Dataset key from the list table in CriaTela. An unknown name would give
    // a null source, which is used at once.
    for (const auto &[nome, cds] : listas)
        FListas.value(QString::fromLatin1(nome))->SetDataSet(cds);

    DmVarnel->Dados_Empresa();
    DmVarnel->Dados_UF();
    DmVarnel->Dados_ZelimoClassificacao(1, 0);
    DmVarnel->Dados_Funcionario();
    DmVarnel->Dados_FormaPagto();
    DmVarnel->Dados_Grupo();
    DmVarnel->Dados_Contador();

    // A sControle of 0 opens the company page for editing; any other value locks the company group
    // and opens the configuration.
    if (sControle == 0) {
        GrpEmpresa->setEnabled(true);
        PageControl->setCurrentWidget(TabEmpresa);
    } else {
        GrpEmpresa->setEnabled(false);
        PageControl->setCurrentWidget(TabConfiguracoes);
    }

    // False means there is no technical data row. The hidden page appears with a new row in insert
    // mode and, because this comes last, it wins over the page chosen by sControle.
    if (!DmVarnel->Dados_DadosTecnicos()) {
        PageControl->setTabVisible(PageControl->indexOf(TabDadosTecnicos), true);
        DmVarnel->CdsDadosTecnicos->Append();
        PageControl->setCurrentWidget(TabDadosTecnicos);
    }
    AtualizaVisibilidade();
    AtualizaAcoesConfig();
    LeSSLLib();
}

// ---- Company actions -------------------------------------------------------------------------------------

void TFrmConfiguracoes::ActIncluirExecute() {
    TFrmCadPadrao::ActIncluirExecute();
}

// Saves the company first, then any pending configuration, and stops at the first refusal. Only
// after both are stored is the configuration of this company loaded again.
void TFrmConfiguracoes::ActConfirmarExecute() {
    TClientDataSet *empresa = DmVarnel->CdsEmpresa;
    TClientDataSet *config = DmVarnel->CdsConfig;
    if (empresa->IsEditing()) empresa->Post();
    if (!GravaTransacao(empresa)) return;
    // With no company row there is no ID to look up a configuration for.
    if (empresa->IsEmpty()) return;
    // What the operator changed on the configuration pages is saved with the company: loading the company's
    // row again would drop it without a word. A refused save keeps the edit on screen.
    if (config->Active() && config->IsEditing() && !GravaTransacao(config)) return;
    // False means that the company has no configuration row, as with one just registered, so a row
    // is appended and saved right away.
    if (!DmVarnel->Dados_Config(empresa->FieldByName(QStringLiteral("ID"))->AsInteger())) {
        config->Append();
        GravaTransacao(config);
    }
}

// Drops the edits of both datasets, matching ActConfirmarExecute, which saves both. The
// configuration may not be open, so it is tested first.
void TFrmConfiguracoes::ActCancelarExecute() {
    if (!Confirma(QStringLiteral("Confirma o cancelamento dos dados informados?"), true)) return;
    TClientDataSet *empresa = DmVarnel->CdsEmpresa;
    TClientDataSet *config = DmVarnel->CdsConfig;
    if (empresa->IsEditing()) empresa->Cancel();
    GravaTransacao(empresa);
    if (config->Active()) {
        if (config->IsEditing()) config->Cancel();
        GravaTransacao(config);
    }
}

// ---- Configuration actions -------------------------------------------------------------------------------

bool TFrmConfiguracoes::EditaConfig() {
    TClientDataSet *config = DmVarnel->CdsConfig;
    // Puts the configuration into edit mode if it is not there already and reports whether fields
    // may be written. Callers test the result before touching a field; a closed dataset gives
    // false.
    if (!config->Active()) return false;
    if (!config->IsEditing()) config->Edit();
    return config->IsEditing();
}

void TFrmConfiguracoes::ActConfirmarConfigExecute() {
    TClientDataSet *config = DmVarnel->CdsConfig;
    if (!config->IsEditing()) return;
    // Brings into the record what is still in the focused control, so the values read below
    // include the last thing typed.
    config->UpdateRecord();
    // Both values are read before saving, while the edited record is certain to be the current
    // one; the update further down depends on them.
    const int tipo = config->FieldByName(QStringLiteral("TIPO_IMPRESSAO"))->AsInteger();
    const int empresa = config->FieldByName(QStringLiteral("ID_EMPRESA"))->AsInteger();
    if (!GravaTransacao(config)) return;
    // The print mode of the company on screen (not of whichever company is number 1), as a parameter.
    try {
        TSQLQuery q;
        q.SQLConnection = gConexaoPrincipal;
        q.SQL().Add(
            QStringLiteral("UPDATE CONFIG SET TIPO_IMPRESSAO = :pTipo WHERE ID_EMPRESA = :pIDEmpresa"));
        // Values outside the three print modes are written as -1: 2 stays 2, while 7 becomes -1.
        q.ParamByName(QStringLiteral("pTipo"))->SetAsInteger(tipo >= 0 && tipo <= 2 ? tipo : -1);
        q.ParamByName(QStringLiteral("pIDEmpresa"))->SetAsInteger(empresa);
        q.ExecSQL();
        Aviso(cAtencao, QStringLiteral("Tipo de impressão salvo com sucesso."));
    } catch (const std::exception &e) {
        Aviso(cAtencao, QStringLiteral("Houve uma falha ao tentar salvar configuração. Falha:") +
                            QString::fromUtf8(e.what()));
    }
    // Reached whether or not the print mode update succeeded, since its failure is reported above
    // and not passed on. A refused save of the configuration returns earlier and leaves the INI
    // file as it was.
    GravaSSLLib();
}

// Cancelling the dataset does not restore the SSL combo, which is not bound to it, so the stored
// choice is read back from the INI file.
void TFrmConfiguracoes::ActCancelarConfigExecute() {
    TClientDataSet *config = DmVarnel->CdsConfig;
    if (config->IsEditing()) config->Cancel();
    GravaTransacao(config);
    LeSSLLib();
}

// ---- Technical data --------------------------------------------------------------------------------------

void TFrmConfiguracoes::BtnConfirmarTecnicosClick() {
    if (!Confirma(QStringLiteral("Confirma os dados técnicos?"), true)) return;
    // A refused save leaves the page visible with its data, ready for another attempt.
    if (!GravaTransacao(DmVarnel->CdsDadosTecnicos)) return;
    // Moves to the first page before hiding this one, so the current page is not the one that
    // disappears.
    PageControl->setCurrentIndex(0);
    PageControl->setTabVisible(PageControl->indexOf(TabDadosTecnicos), false);
}

// ---- SSL library -----------------------------------------------------------------------------------------

void TFrmConfiguracoes::LeSSLLib() {
    // The file object exists just for this reading and is released before the value is used.
    ArqIni = std::make_unique<TIniFile>(TDmConexao::ArquivoINI());
    const QString ssl =
        ArqIni->ReadString(QStringLiteral("CRIPTOGRAFIA"), QStringLiteral("SSLLIB"), QString());
    ArqIni.reset();
    // A stored text that is not among the options gives index -1, which clears the selection; sDLL
    // then receives an empty text.
    CbxSSLLib->setCurrentIndex(CbxSSLLib->findText(ssl));
    if (DmAcBr) DmAcBr->sDLL = CbxSSLLib->currentText();
}

void TFrmConfiguracoes::GravaSSLLib() {
    ArqIni = std::make_unique<TIniFile>(TDmConexao::ArquivoINI());
    // Saves the caption itself, the same text that LeSSLLib looks up. With nothing selected, an
    // empty text is written.
    ArqIni->WriteString(QStringLiteral("CRIPTOGRAFIA"), QStringLiteral("SSLLIB"), CbxSSLLib->currentText());
    ArqIni.reset();
    if (DmAcBr) DmAcBr->sDLL = CbxSSLLib->currentText();
}

void TFrmConfiguracoes::CbxSSLLibChange() {
    // Choosing a library changes no field, so the edit is started by hand; that enables the
    // confirm action, which later writes the INI file.
    EditaConfig();
}

// ---- File choices ----------------------------------------------------------------------------------------

namespace {

// The configuration must already be in edit mode, which callers ensure through EditaConfig.
void GravaCampo(const QString &campo, const QString &valor) {
    DmVarnel->CdsConfig->FieldByName(campo)->SetAsString(valor);
}

} // namespace

// The edit is started before the dialog opens, so nothing is asked when the configuration is
// closed. Cancelling the dialog returns an empty text and leaves the field as it was, although the
// dataset remains in edit mode.
void TFrmConfiguracoes::BtnLogoClick() {
    if (!EditaConfig()) return;
    const QString arquivo =
        EscolheArquivo(QStringLiteral("Logomarca"), QStringLiteral("Imagens (*.bmp *.jpg *.png)"));
    if (!arquivo.isEmpty()) GravaCampo(QStringLiteral("PATHLOGOMARCA"), arquivo);
}

void TFrmConfiguracoes::BtnLogoNFCeClick() {
    if (!EditaConfig()) return;
    const QString arquivo =
        EscolheArquivo(QStringLiteral("Logomarca"), QStringLiteral("Imagens (*.bmp *.jpg *.png)"));
    if (!arquivo.isEmpty()) GravaCampo(QStringLiteral("NFE_PATH_LOGOMARCA"), arquivo);
}

void TFrmConfiguracoes::BtnPathArquivoClick() {
    if (!EditaConfig()) return;
    // The folder is chosen by picking a file inside it, and the file name is then dropped:
    // /dados/nfe/a.xml is saved as /dados/nfe/.
    const QString arquivo = EscolheArquivo(QStringLiteral("Pasta dos Arquivos"), QString());
    if (!arquivo.isEmpty()) GravaCampo(QStringLiteral("NFE_PATH_ARQUIVO"), ExtractFilePath(arquivo));
}

void TFrmConfiguracoes::BtnCertificadoClick() {
    if (!EditaConfig()) return;
    const QString arquivo =
        EscolheArquivo(QStringLiteral("Certificado"), QStringLiteral("Certificado (*.pfx *.p12)"));
    if (!arquivo.isEmpty()) GravaCampo(QStringLiteral("NFE_PATH_CERTF"), arquivo);
}

void TFrmConfiguracoes::BtnSerieCertificadoClick() {
    if (!EditaConfig()) return;
    TClientDataSet *config = DmVarnel->CdsConfig;
    config->UpdateRecord(); // a password just typed counts
    QString arquivo = config->FieldByName(QStringLiteral("NFE_PATH_CERTF"))->AsString();
    // Without a stored path the operator is asked for a file. That file serves this reading alone
    // and is not written to NFE_PATH_CERTF.
    if (arquivo.isEmpty()) {
        arquivo = EscolheArquivo(QStringLiteral("Certificado"), QStringLiteral("Certificado (*.pfx *.p12)"));
        if (arquivo.isEmpty()) return;
    }
    // The column holds sealed text, so the password comes from the data module and not straight
    // from the field.
    const QString serie =
        SerieCertificado(arquivo, DmVarnel->CredencialConfig(QStringLiteral("NFE_SENHA_CERTF")));
    // Wrong password, missing file and unreadable certificate all arrive here as an empty text,
    // and the stored serial is kept.
    if (serie.isEmpty()) {
        Aviso(cAtencao,
              QStringLiteral("Não foi possível ler o certificado informado. Verifique o arquivo e a senha!"));
        return;
    }
    GravaCampo(QStringLiteral("NFE_SERIE_CERTF"), serie);
}

// Opens the certificate file, decodes the certificate with OpenSSL and returns its serial number
// in upper-case hexadecimal, so serial 255 gives "FF". Failures come back as an empty text instead
// of an exception.
QString TFrmConfiguracoes::SerieCertificado(const QString &arquivo, const QString &senha) {
    // The platform's reader: the password as the single-byte text the file was sealed with, and older files
    // through OpenSSL's legacy algorithms.
    TCertificadoCliente certificado;
    try {
        certificado = CarregaCertificadoPFX(NativePath(arquivo), ToAnsi(senha));
    } catch (const Exception &) {
        return QString();
    }
    const QByteArray der = certificado.Certificado.toDer();
    // d2i_X509 moves the pointer it receives, so it gets this separate one. The bytes belong to
    // der, which must live until the decoding is done.
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    X509 *cert = d2i_X509(nullptr, &p, long(der.size()));
    QString serie;
    if (cert) {
        // Each OpenSSL object is released by its own function, and the text is copied into serie
        // before its buffer is freed.
        if (BIGNUM *bn = ASN1_INTEGER_to_BN(X509_get_serialNumber(cert), nullptr)) {
            if (char *hex = BN_bn2hex(bn)) {
                serie = QString::fromLatin1(hex);
                OPENSSL_free(hex);
            }
            BN_free(bn);
        }
        X509_free(cert);
    }
    return serie;
}

// ---- Customer and city searches --------------------------------------------------------------------------

void TFrmConfiguracoes::BtnConsultarClick() {
    if (!ConsultaCliente) return;
    const int id = ConsultaCliente();
    // The edit starts only after a customer was chosen, so closing the search leaves the
    // configuration out of edit mode.
    if (id > 0 && EditaConfig())
        DmVarnel->CdsConfig->FieldByName(QStringLiteral("CLIENTE_PADRAO"))->SetAsInteger(id);
}

void TFrmConfiguracoes::EdtCodMunicipioExit() {
    TClientDataSet *empresa = DmVarnel->CdsEmpresa;
    // Merely passing through the field while browsing neither checks the code nor opens the
    // search.
    if (!empresa->IsEditing()) return;
    auto *edit = Controle<TDBEdit>(QStringLiteral("EMPRESA.COD_MUNICIPIO"));
    const QString codigo = empresa->FieldByName(QStringLiteral("COD_MUNICIPIO"))->AsString().trimmed();
    if (!codigo.isEmpty()) {
        // A filled-in code is checked and, if unknown, stays in the field for correction; the
        // search is not opened in that case.
        if (!DmVarnel->Dados_CodCidade(codigo, true)) {
            MessageDlg(QStringLiteral("O código da cidade informado é inválido. Verifique!!!"), mtWarning,
                       mbOK);
            // The focus is still moving while the exit handler runs, so the return to the edit is
            // queued for the next turn of the event loop. With the edit as context, the call is
            // dropped if the edit is destroyed first.
            QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        }
        return;
    }
    // A blank code opens the city search, and closing it without a choice leaves the field blank.
    if (!ConsultaMunicipio) return;
    const QString escolhido = ConsultaMunicipio();
    if (!escolhido.isEmpty()) empresa->FieldByName(QStringLiteral("COD_MUNICIPIO"))->SetAsString(escolhido);
}
