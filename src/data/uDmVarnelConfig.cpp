// The company, its CONFIG row and the technical data: new-record defaults, the empty switches filled before a
// post, the credential columns kept sealed, and the copy of the configuration into the program's settings.
#include "DBClient.h"
#include "Dialogs.h"
#include "MD5.h"
#include "ProtectedStorage.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uMirrors.h"

#include <variant>

// Carries a company's settings between its CONFIG row and the globals declared here and elsewhere.
// Lists of column names drive the work: one set of defaults for a new row, another for columns
// found empty at a post, and one table of credentials to seal. Scrolling to a company loads its
// CONFIG row; posting that row completes and seals it; CarregaDadosEmpresa then opens the sealed
// values and copies the settings out. The dataset handlers do not refresh the globals, so a
// changed row shows in them after CarregaDadosEmpresa runs with both datasets on the wanted
// company.
int gTipoEmpresa = 0;
double gIndiceTijolo = 0, gIndiceIsopor = 0, gIndiceOutros = 0;
int gGrupoPadrao = 0;
int gTipoComissao = 0;
double gMargemLucro = 0;
// Zero until the configuration is loaded, although a new CONFIG row starts this setting at 1.
int gTipoCalcPerc = 0;
QString gZelEditarCli;
// Comes from EMPRESA, not CONFIG: it is the entry with a null column name in CarregaDadosEmpresa.
QString gRazaoSocial;
// The column behind it is spelled ESTOQUE_NEGATICO; a search for the variable's own spelling will
// not find it.
QString gEstoqueNegativo;
QString gConfLancCaixa;
QString gPermitirValorNegativo;
QString gNumZelSeq;
QString gAtualizarPreco;
QString gControlarEstComp;
int gDiasAgenda = 0;
int gModeloZelimo = 0;
QString gRatearDescItens;
QString gCupomDuasVias;
QString gTefCnpjOperadora;
// False before loading, but loading turns a flag true for any text other than "F", an empty column
// included.
bool gComissaoIntegralSeg = false, gComissaoIntegralTer = false, gComissaoIntegralQua = false,
     gComissaoIntegralQui = false, gComissaoIntegralSex = false, gComissaoIntegralSab = false,
     gComissaoIntegralDom = false;

namespace {

// The variant lets text switches such as "N" and numeric defaults such as 0 share one list.
struct TPadrao {
    QString Campo;
    QVariant Valor;
};

// Used by both the new-row defaults and the fill before a post, so the two treat the same days
// alike. CarregaDadosEmpresa spells the names out again, so a renamed column has to change there
// too.
const QStringList kComissaoDias = {
    QStringLiteral("COMISSAO_INTEGRAL_SEG"), QStringLiteral("COMISSAO_INTEGRAL_TER"),
    QStringLiteral("COMISSAO_INTEGRAL_QUA"), QStringLiteral("COMISSAO_INTEGRAL_QUI"),
    QStringLiteral("COMISSAO_INTEGRAL_SEX"), QStringLiteral("COMISSAO_INTEGRAL_SAB"),
    QStringLiteral("COMISSAO_INTEGRAL_DOM")};

// Defaults of a new CONFIG row (ID_EMPRESA apart).
const std::vector<TPadrao> &PadroesNovaConfig() {
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference.
    static const std::vector<TPadrao> padroes = [] {
        std::vector<TPadrao> p;
        const std::pair<const char *, QVariant> lista[] = {
            {"CADASTRAR_CHEQUES", QStringLiteral("N")},
            {"TELAVENDAPADRAO", 0},
            {"TIPO_BUSCA_CLIENTE", 0},
            {"EXIBIR", 0},
            {"TIPO_EMPRESA", 0},
            {"TIPODOC_PADRAO", 0},
            {"TIPO_COMISSAO", 0},
            {"TIPO_CALC_PERC", 1},
            {"CONTROLAR_ESTCOMP", QStringLiteral("N")},
            {"ZEL_EDITAR_CLI", QStringLiteral("S")},
            {"ATUALIZAR_PRECO", QStringLiteral("S")},
        };
        for (const auto &[campo, valor] : lista)
            p.push_back({QString::fromLatin1(campo), valor});
        return p;
    }();
    return padroes;
}

// Switches that get their default before a post when they are empty.
const std::vector<TPadrao> &PadroesConfigVazia() {
    static const std::vector<TPadrao> padroes = [] {
        std::vector<TPadrao> p = {{QStringLiteral("CADASTRAR_CHEQUES"), QStringLiteral("N")}};
        // The names are copied once, on the first call; kComissaoDias must already be initialised
        // by then.
        for (const QString &dia : kComissaoDias)
            p.push_back({dia, QStringLiteral("F")});
        p.push_back({QStringLiteral("CONTROLAR_ESTCOMP"), QStringLiteral("N")});
        // Differs from the "S" a new row receives: clearing this column and posting gives "N", not
        // the new-row default.
        p.push_back({QStringLiteral("ZEL_EDITAR_CLI"), QStringLiteral("N")});
        p.push_back({QStringLiteral("NFE_VERSAODF"), 0});
        // These switches use "F" for off where the ones above use "N"; a reader must compare with
        // the letter its column uses.
        for (const char *campo :
             {"ZEL_INC_OBSERVACAO", "ZEL_TRAZ_NOTA_PENDENTE", "ZEL_SEQ_SEGUNDA_VIA", "ZEL_SENHA_CANCELA_ITEM",
              "ZEL_SENHA_SANGRIA", "ZEL_SENHA_SUPRIMENTO", "ZEL_SANGRIA_1_VIA", "ZEL_VENDEDO_NOVA_VENDA",
              "ZEL_SENHA_SANGRIA_SUPRIMENTO", "ZEL_UMA_VIA_SANGRIA_SUPRIMENTO", "ZEL_ZERA_PIS_COFINS_SIMPLES",
              "ZEL_LIBERA_ENVIO_CONTIGENCIA", "ZEL_SENHA_GERENTE_MULTIPLICADO", "ZEL_CPF_NOVA_VENDA",
              "GERA_SEQUENCIA_PROPRIA", "SEQUENCIA_INTELIGENTE"})
            p.push_back({QString::fromLatin1(campo), QStringLiteral("F")});
        return p;
    }();
    return padroes;
}

const QString cAtencao = QStringLiteral("Atenção");

// Blanks count as empty, so a switch holding only spaces gets its default and a credential holding
// only spaces is not sealed.
bool Vazio(const TField *f) {
    return f->IsNull() || f->AsString().trimmed().isEmpty();
}

// Where a CONFIG column is copied, and how.
enum class TRegra { Direto, SomenteT, FalsoSomenteF };
using TDestino = std::variant<QString *, int *, double *, bool *>;
// The type of Destino picks the conversion. Regra matters only for bool destinations, where Direto
// acts like FalsoSomenteF; Selado matters only for QString ones.
struct TEspelho {
    const char *Campo;
    TDestino Destino;
    TRegra Regra = TRegra::Direto;
    bool Selado = false; // kept sealed in the row: the copy is the clear text
};

} // namespace

// The limits are the widths the columns had for the clear texts.
std::span<const TDmVarnel::TCredencialConfig> TDmVarnel::CredenciaisConfig() {
    // Being listed here is what gets a column sealed at the post. If CarregaDadosEmpresa also
    // copies that column, its entry there needs Selado set, or the global would receive the sealed
    // text. FTP_PASSWORD, TOKENPIX, SECRETPIX and RESPTEC_HASHCSRT have no entry there;
    // CredencialConfig can read them from the row.
    static const TCredencialConfig credenciais[] = {
        {"NFE_SENHA_CERTF", "Senha do certificado", 50},
        {"NFE_WS_SENHA", "Senha do web service", 30},
        {"NFE_EMAIL_SENHA", "Senha do e-mail", 30},
        {"SCA_SENHA", "Senha do serviço de promoções", 100},
        {"FTP_PASSWORD", "Senha do FTP", 50},
        {"TOKENPIX", "Token do PIX", 256},
        {"SECRETPIX", "Segredo do PIX", 256},
        {"NFE_TOKEN", "Token da NFC-e", 100},
        {"RESPTEC_HASHCSRT", "Código de segurança do responsável técnico", 100},
    };
    return credenciais;
}

const QStringList &TDmVarnel::CamposCredenciaisConfig() {
    // Derived from the credential table, so a column added there appears here without a second
    // edit.
    static const QStringList campos = [] {
        QStringList c;
        for (const TCredencialConfig &credencial : CredenciaisConfig())
            c << QLatin1String(credencial.Campo);
        return c;
    }();
    return campos;
}

// Letter case is ignored. Null means the column is not a credential; otherwise the pointer refers
// to the static table and must not be freed.
const TDmVarnel::TCredencialConfig *TDmVarnel::CredencialConfigDe(const QString &campo) {
    for (const TCredencialConfig &c : CredenciaisConfig())
        if (campo.compare(QLatin1String(c.Campo), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Reads the current CONFIG row. The binding is made of the table and column names, as in
// CdsConfigBeforePost, so sealing and opening have to change together. Unlike CredencialLegivel,
// it lets a failure to open reach the caller.
QString TDmVarnel::CredencialConfig(const QString &campo) const {
    return Desprotege(CdsConfig->FieldByName(campo)->AsString(),
                      VinculoColuna(QStringLiteral("CONFIG"), campo));
}

// ---- EMPRESA ---------------------------------------------------------------------------------------------

void TDmVarnel::CdsEmpresaNewRecord(TDataSet *DataSet) {
    DataSet->FieldByName(QStringLiteral("ID"))->SetAsInteger(RetornaProximoID(QStringLiteral("EMPRESA")));
    DataSet->FieldByName(QStringLiteral("CRT"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("COD_ASSIN"))->SetAsInteger(0);
    // Set before the company is posted: a CONFIG row created while no company is loaded falls back
    // to this id.
    gIDEmpresa = DataSet->FieldByName(QStringLiteral("ID"))->AsInteger();
}

// Keeps CONFIG in step with EMPRESA: each scroll asks for the settings of the company just
// reached.
void TDmVarnel::CdsEmpresaAfterScroll(TDataSet *DataSet) {
    Dados_Config(DataSet->FieldByName(QStringLiteral("ID"))->AsInteger());
}

// ---- CONFIG ----------------------------------------------------------------------------------------------

void TDmVarnel::CdsConfigNewRecord(TDataSet *DataSet) {
    int empresa = 0;
    if (CdsEmpresa->Active() && !CdsEmpresa->IsEmpty())
        empresa = CdsEmpresa->FieldByName(QStringLiteral("ID"))->AsInteger();
    // An id of zero or below does not count as a company: with 0 on the loaded row and gIDEmpresa
    // at 3, the new row gets 3.
    DataSet->FieldByName(QStringLiteral("ID_EMPRESA"))->SetAsInteger(empresa > 0 ? empresa : gIDEmpresa);
    for (const TPadrao &p : PadroesNovaConfig())
        DataSet->FieldByName(p.Campo)->SetValue(p.Valor);
    // The explicit "F" matters: left empty, a day would be read as true by CarregaDadosEmpresa.
    for (const QString &dia : kComissaoDias)
        DataSet->FieldByName(dia)->SetAsString(QStringLiteral("F"));
}

// Completes the row in the edit buffer, then seals its credentials. If a later credential is
// refused, the earlier ones are already sealed there; the next attempt recognises their bound form
// and skips them, so they are not sealed twice.
void TDmVarnel::CdsConfigBeforePost(TDataSet *DataSet) {
    // The row belongs to the company on screen; with no company loaded it keeps the one it has.
    if (CdsEmpresa->Active() && !CdsEmpresa->IsEmpty())
        DataSet->FieldByName(QStringLiteral("ID_EMPRESA"))
            ->SetAsInteger(CdsEmpresa->FieldByName(QStringLiteral("ID"))->AsInteger());
    // Only empty columns are touched; a value already chosen stays.
    for (const TPadrao &p : PadroesConfigVazia()) {
        TField *f = DataSet->FieldByName(p.Campo);
        if (Vazio(f)) f->SetValue(p.Valor);
    }
    for (const TCredencialConfig &c : CredenciaisConfig()) {
        TField *f = DataSet->FieldByName(QLatin1String(c.Campo));
        // Clear values and those of the first sealed form are sealed bound to their column; a longer text
        // than the setting takes would not fit its column sealed.
        if (Vazio(f) || EhProtegidoVinculado(f->AsString())) continue;
        // The limit is measured on the clear text, not on the longer sealed one: a TOKENPIX of 256
        // characters passes, one of 257 is refused.
        const QString claro = Desprotege(f->AsString());
        if (claro.size() > c.Limite) {
            Aviso(cAtencao, QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres.")
                                .arg(QString::fromUtf8(c.Rotulo))
                                .arg(c.Limite));
            // Raises the silent exception that cancels the post, so the operator sees just the
            // notice above and can correct the field.
            Abort();
        }
        f->SetAsString(Protege(claro, VinculoColuna(QStringLiteral("CONFIG"), QLatin1String(c.Campo))));
    }
}

// ---- DADOS_TECNICOS --------------------------------------------------------------------------------------

void TDmVarnel::CdsDadosTecnicosNewRecord(TDataSet *DataSet) {
    DataSet->FieldByName(QStringLiteral("ID"))
        ->SetAsInteger(RetornaProximoID(QStringLiteral("DADOS_TECNICOS")));
}

void TDmVarnel::CdsDadosTecnicosBeforePost(TDataSet *DataSet) {
    // Computed at every post from the values the row then holds; a field changed after this point
    // would no longer match the stored digest.
    DataSet->FieldByName(QStringLiteral("MD5REGISTRO"))->SetAsString(MD5Registro(*DataSet));
}

// ---- Copy of the configuration ---------------------------------------------------------------------------

namespace {

// A sealed setting that does not open (sealed under another installation's key, or damaged) is left empty,
// so it never stops the start; its name is kept for the operator.
QString CredencialLegivel(const TField *f, QStringList &ilegiveis) {
    try {
        return Desprotege(f->AsString(), VinculoColuna(QStringLiteral("CONFIG"), f->FieldName()));
    } catch (const Exception &) {
        const auto *c = TDmVarnel::CredencialConfigDe(f->FieldName());
        // The operator sees the label from the credential table; a column not listed there is
        // named by its column name.
        ilegiveis << (c ? QString::fromUtf8(c->Rotulo) : f->FieldName());
        return QString();
    }
}

void AvisaCredenciaisIlegiveis(const QStringList &ilegiveis) {
    if (ilegiveis.isEmpty()) return;
    // The join supplies the inner quotes and the ends are added here, giving for two labels:
    // "Senha do web service", "Senha do e-mail". Only labels enter the message and the log, not
    // the values.
    const QString nomes = QLatin1Char('"') + ilegiveis.join(QStringLiteral("\", \"")) + QLatin1Char('"');
    const QString texto =
        ilegiveis.size() == 1
            ? QStringLiteral(
                  "Não foi possível ler a configuração %1 da empresa (gravada com outra chave de "
                  "instalação ou danificada). Ela ficou vazia: digite-a novamente em Configuração.")
                  .arg(nomes)
            : QStringLiteral("Não foi possível ler as configurações %1 da empresa (gravadas com outra chave "
                             "de instalação ou danificadas). Elas ficaram vazias: digite-as novamente em "
                             "Configuração.")
                  .arg(nomes);
    try {
        GravaLogErro(QStringLiteral("DmVarnel"), QStringLiteral("CarregaDadosEmpresa"), texto);
    } catch (const std::exception &) {
        // the log is a help to the technician; the start goes on without it
    }
    Aviso(cAtencao, texto);
}

} // namespace

// Overwrites every listed global on each call, so nothing of a previously loaded company remains
// in them. CdsEmpresa and CdsConfig must both be open on the same company first. A new setting
// needs one more entry, with the address of its variable.
void TDmVarnel::CarregaDadosEmpresa() {
    const std::vector<TEspelho> espelhos = {
        {"TIPO_EMPRESA", &gTipoEmpresa},
        {"INDICE_TIJOLO", &gIndiceTijolo},
        {"INDICE_ISOPOR", &gIndiceIsopor},
        {"INDICE_OUTROS", &gIndiceOutros},
        {"GRUPO_PADRAO", &gGrupoPadrao},
        {"TIPO_COMISSAO", &gTipoComissao},
        {"MARGEM_LUCRO", &gMargemLucro},
        {"TIPO_CALC_PERC", &gTipoCalcPerc},
        {"ZEL_EDITAR_CLI", &gZelEditarCli},
        {nullptr, &gRazaoSocial}, // EMPRESA.RAZAO_SOCIAL
        {"ESTOQUE_NEGATICO", &gEstoqueNegativo},
        {"CONF_LANC_CAIXA", &gConfLancCaixa},
        {"PERMITIRVALORNEGATIVO", &gPermitirValorNegativo},
        {"ZEL_INC_OBSERVACAO", &sZelIncObs},
        {"NUMZEL_SEQ", &gNumZelSeq},
        {"ATUALIZAR_PRECO", &gAtualizarPreco},
        {"CONTROLAR_ESTCOMP", &gControlarEstComp},
        {"DIAS_AGENDA", &gDiasAgenda},
        {"MODELO_ZELIMO", &gModeloZelimo},
        {"RATEAR_DESC_ITENS", &gRatearDescItens},
        {"CUPOM_DUAS_VIAS", &gCupomDuasVias},
        {"TEF_CNPJ_OPERADORA", &gTefCnpjOperadora},
        {"ZEL_SEQ_SEGUNDA_VIA", &sZelSeqSegundaVia},
        {"TIPO_IMPRESSAO", &sTipoImpressao},
        {"IMPRESSORA_PADRAO", &sImpressoraPadrao},
        {"SINC_ONLINE", &vCUPOMONLINE},
        {"TELA_TOUCH", &vTelaTouch},
        {"NFE_FORMA_EMISS", &sFormas},
        {"NFE_VERSAODF", &sVersaoDF},
        {"NFE_PATH_LOGOMARCA", &sLogoMarca},
        {"NFE_SALVAR_ARQ", &sSalvaArq, TRegra::SomenteT},
        {"NFE_PATH_ARQUIVO", &sPathArq},
        {"NFE_PATH_CERTF", &sCertificado},
        {"NFE_SENHA_CERTF", &sSenha, TRegra::Direto, true},
        {"NFE_SERIE_CERTF", &sSerial},
        {"NFE_WS_UF", &sUFWS},
        {"NFE_WS_AMBIENTE", &sAmbiente},
        {"NFE_WS_HOST", &sHost},
        {"NFE_WS_PORTA", &sPorta},
        {"NFE_WS_USUARIO", &sUsuario},
        {"NFE_WS_SENHA", &sSenhaWS, TRegra::Direto, true},
        {"NFE_EMAIL_HOST", &sSMPTHost},
        {"NFE_EMAIL_PORTA", &sSMTPPort},
        {"NFE_EMAIL_USUARIO", &sSMTPUsu},
        {"NFE_EMAIL_SENHA", &sSMTPPass, TRegra::Direto, true},
        {"NFE_TOKEN", &sToken, TRegra::Direto, true},
        {"NFE_IDTOKEN", &sIDToken},
        {"PINPAD_PORT", &sPinpad_port},
        {"PINPAD_PARAMSSTRING", &sPinpad_paramsstring},
        {"PINPAD_FILE", &sPinpad_file},
        {"PINPAD_LEVEL", &sPinpad_level},
        {"PINPAD_MSGALIGN", &sPinpad_msgalign},
        {"PINPAD_MSGWORDWRAP", &sPinpad_msgwordwrap},
        {"PESQ_SATISFACAO", &sPesq_satisfacao},
        {"PINPAD_MSG_DISPLAY1", &sPinPadLinha1},
        {"PINPAD_MSG_DISPLAY2", &sPinPadLinha2},
        {"USAR_PIX_ONLINE", &vPIXONLINE},
        {"USA_PIANPAD_CPF", &sUsarPinpaCPF},
        {"SCA_COD_EMP", &sSCACodEmp},
        {"SCA_COD_LOCAL", &sSCACodLocal},
        {"SCA_USUARIO", &sSCAUsuario},
        {"SCA_SENHA", &sSCASenha, TRegra::Direto, true},
        {"SCA_URL_1", &sSCAURL1},
        {"SCA_URL_2", &sSCAURL2},
        {"SCA_URL_3", &sSCAURL3},
        {"SCA_INTERVALO", &sSCAIntervalo},
        {"COMISSAO_INTEGRAL_SEG", &gComissaoIntegralSeg, TRegra::FalsoSomenteF},
        {"COMISSAO_INTEGRAL_TER", &gComissaoIntegralTer, TRegra::FalsoSomenteF},
        {"COMISSAO_INTEGRAL_QUA", &gComissaoIntegralQua, TRegra::FalsoSomenteF},
        {"COMISSAO_INTEGRAL_QUI", &gComissaoIntegralQui, TRegra::FalsoSomenteF},
        {"COMISSAO_INTEGRAL_SEX", &gComissaoIntegralSex, TRegra::FalsoSomenteF},
        {"COMISSAO_INTEGRAL_SAB", &gComissaoIntegralSab, TRegra::FalsoSomenteF},
        {"COMISSAO_INTEGRAL_DOM", &gComissaoIntegralDom, TRegra::FalsoSomenteF},
    };
    // Gathered over the whole loop, so several unreadable credentials produce one notice instead
    // of one each.
    QStringList ilegiveis;
    for (const TEspelho &e : espelhos) {
        const TField *f = e.Campo ? CdsConfig->FieldByName(QLatin1String(e.Campo))
                                  : CdsEmpresa->FieldByName(QStringLiteral("RAZAO_SOCIAL"));
        // The lambda is compiled once per destination type, and the type selects the field getter.
        // For bools an empty column depends on the rule: SomenteT gives false, since it is not
        // "T", while FalsoSomenteF gives true, since it is not "F".
        std::visit(
            [&](auto *destino) {
                using T = std::remove_pointer_t<decltype(destino)>;
                if constexpr (std::is_same_v<T, QString>)
                    *destino = e.Selado ? CredencialLegivel(f, ilegiveis) : f->AsString();
                else if constexpr (std::is_same_v<T, int>)
                    *destino = f->AsInteger();
                else if constexpr (std::is_same_v<T, double>)
                    *destino = f->AsFloat();
                else if (e.Regra == TRegra::SomenteT)
                    *destino = f->AsString() == QLatin1String("T");
                else
                    *destino = f->AsString() != QLatin1String("F");
            },
            e.Destino);
    }
    // Runs after the loop, so the remaining settings are already copied when the operator is told
    // to retype the ones left empty.
    AvisaCredenciaisIlegiveis(ilegiveis);
    // The shop takes part in the promotions service when it has its company code there.
    sScanTech = !Trim(sSCACodEmp).isEmpty();
}
