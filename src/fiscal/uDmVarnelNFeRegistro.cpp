// Invoice documents on the till: the document numbering (the till's pool, or the two sequence databases),
// the recording of an authorised document on its zelimo, the NFE_XML store, cancelling and releasing, and
// the NF-e settings file configNFe.ini. Every value reaches the SQL as a bound parameter.
#include "DBClient.h"
#include "Dialogs.h"
#include "IniFiles.h"
#include "Paths.h"
#include "ProtectedStorage.h"
#include "uDmConexao.h"
#include "MD5.h"
#include "uDmVarnel.h"
#include "uDmVarnelFiscalConsulta.h"
#include "uLibrary.h"

#include <QPlainTextEdit>
#include <vector>

namespace {

using TValores = std::vector<std::pair<const char *, QVariant>>;

void Liga(TSQLQuery &q, const TValores &valores) {
    for (const auto &[nome, valor] : valores) {
        TParam *p = q.ParamByName(QLatin1String(nome));
        if (valor.typeId() == QMetaType::Int)
            p->SetAsInteger(valor.toInt());
        else
            p->SetAsString(valor.toString());
    }
}

// The first column of the first row; an invalid value when no row or a null came back.
QVariant Escalar(TSQLConnection *conexao, const QStringList &sql, const TValores &valores = {}) {
    TSQLQuery q;
    q.SQLConnection = conexao;
    for (const QString &l : sql)
        q.SQL().Add(l);
    Liga(q, valores);
    q.Open();
    if (q.IsEmpty() || q.Fields(0)->IsNull()) return {};
    return q.Fields(0)->Value();
}

int Executa(TSQLConnection *conexao, const QStringList &sql, const TValores &valores) {
    TSQLQuery q;
    q.SQLConnection = conexao;
    for (const QString &l : sql)
        q.SQL().Add(l);
    Liga(q, valores);
    return q.ExecSQL();
}

} // namespace

// ---- The till's pool --------------------------------------------------------------------------------------

int TDmVarnel::RetornaNumeroDocRetaguardanovo() {
    return Escalar(gConexaoPrincipal,
                   {QStringLiteral("select min(sequencia) from sequencia where codigo_zelimo is null")})
        .toInt();
}

// Only a free row is marked, so two tills cannot take one number: False when it was taken meanwhile.
bool TDmVarnel::Grava_Sequencial_Usado(const QString &ID, const QString &NUMERO_DOC) {
    return Executa(gConexaoPrincipal,
                   {QStringLiteral("update sequencia set codigo_zelimo = :pID"),
                    QStringLiteral("where sequencia = :pNumero and codigo_zelimo is null")},
                   {{"pID", StrToInt(ID.trimmed())}, {"pNumero", StrToInt(NUMERO_DOC.trimmed())}}) > 0;
}

// ---- The two sequence databases ---------------------------------------------------------------------------

namespace {

// A sequence database is reached through the connection module when there is one; without it (a caller that
// handed the connection down itself) the connection given is used as it stands.
bool ConectaSequencia(bool servidor) {
    if (DmConexao)
        return servidor ? DmConexao->ConectaDadosSequenciaSVR() : DmConexao->ConectaDadosSequencia();
    TSQLConnection *c = servidor ? gConexaoSequenciaSVR : gConexaoSequencia;
    return c && c->Connected();
}

QString CNPJEmpresa(TClientDataSet *empresa) {
    return SomenteNumeros(empresa->FieldByName(QStringLiteral("CNPJ_CPF"))->AsString());
}

} // namespace

int TDmVarnel::RetornaNumeroDocServidor(const QString &CNPJ) {
    if (!ConectaSequencia(true)) return 0;
    return Escalar(gConexaoSequenciaSVR,
                   {QStringLiteral("select numero_doc from proc_retorna_sequencia(:pCNPJ)")},
                   {{"pCNPJ", CNPJ}})
        .toInt();
}

void TDmVarnel::AtualizaContadorLocal(int Numero) {
    Executa(gConexaoSequencia,
            {QStringLiteral("update sequencia s set"), QStringLiteral("s.sequencia = :pSequencia"),
             QStringLiteral("where s.id_empresa = :pIDEmpresa")},
            {{"pSequencia", Numero}, {"pIDEmpresa", gIDEmpresa}});
}

void TDmVarnel::AtualizaContadorServidor(int Numero) {
    Dados_Empresa(gIDEmpresa);
    Executa(gConexaoSequenciaSVR,
            {QStringLiteral("update sequencia s set"), QStringLiteral("s.sequencia = :pSequencia"),
             QStringLiteral("where s.cnpj = :pCNPJ")},
            {{"pSequencia", Numero}, {"pCNPJ", CNPJEmpresa(CdsEmpresa)}});
}

// Without the local sequence database the server's number stands; without either, the number after the
// highest one the company's documents used (never one already used).
int TDmVarnel::RetornaNumeroDocRetaguarda() {
    Dados_Empresa(gIDEmpresa);
    const int n1 = RetornaNumeroDocServidor(CNPJEmpresa(CdsEmpresa));
    if (!ConectaSequencia(false)) return n1 > 0 ? n1 : RetornaUltimoNumNFe() + 1;
    const int n2 = Escalar(gConexaoSequencia,
                           {QStringLiteral("select numero_doc from proc_retorna_sequencia(:pIDEmpresa)")},
                           {{"pIDEmpresa", gIDEmpresa}})
                       .toInt();
    if (n1 < n2) {
        AtualizaContadorServidor(n2);
        return n2;
    }
    if (n2 < n1) {
        AtualizaContadorLocal(n1);
        return n1;
    }
    return n2;
}

namespace {

// The lowest or the highest document number of the company's documents that hold a key; 0 when none.
int NumeroNFeUsado(const char *agregado) {
    return Escalar(gConexaoPrincipal,
                   {QStringLiteral("select %1(p.numero_doc) from zelimo p").arg(QLatin1String(agregado)),
                    QStringLiteral("where p.idempresa = :pIDEmpresa"),
                    QStringLiteral("and (p.chave_nfe is not null and p.chave_nfe <> '')")},
                   {{"pIDEmpresa", gIDEmpresa}})
        .toString()
        .trimmed()
        .toInt();
}

} // namespace

int TDmVarnel::RetornaNumPriNFe() {
    return NumeroNFeUsado("min");
}

int TDmVarnel::RetornaUltimoNumNFe() {
    return NumeroNFeUsado("max");
}

bool TDmVarnel::VerificaDuplicidadeNFCe(const QString &NumDoc) {
    return Escalar(
               gConexaoPrincipal,
               {QStringLiteral("select x.id from zelimo x"), QStringLiteral("where x.numero_doc = :pNumDoc")},
               {{"pNumDoc", NumDoc}})
        .isValid();
}

// ---- Recording, cancelling and releasing ------------------------------------------------------------------

// VER_APLICACAO holds 15 characters while the authority's application version may have up to 20: the
// authorisation is recorded all the same, with the version cut to the column.
constexpr int cTamanhoVerAplicacao = 15;

void TDmVarnel::GravaChaveNFEZelimo(const QString &pChaveNFe, const QString &pProtocol,
                                    const QString &pRecibo, const QString &pDisgValue,
                                    const QString &pVersaoApp, const QString &NumLote,
                                    const QString &NomeArqXML, int TipoEmiss, int pIDZelimo,
                                    const QString &pStatus) {
    QStringList sql{QStringLiteral("update zelimo p set"),
                    QStringLiteral("p.CONFIRMADA = 'S',"),
                    QStringLiteral("p.CHAVE_NFE = :pChave,"),
                    QStringLiteral("p.STATUS_NFE = :pStatus,"),
                    QStringLiteral("p.PROTOCOLO_NFE = :pProtocolo,"),
                    QStringLiteral("p.RECIBO_NFE = :pRecibo,"),
                    QStringLiteral("p.digestvalue = :pDigValue,"),
                    QStringLiteral("p.ver_aplicacao = :pVersaoApp,"),
                    QStringLiteral("p.NFE_TIPOEMISS = :pTipoEmiss,")};
    TValores valores{{"pChave", pChaveNFe},     {"pStatus", pStatus},
                     {"pProtocolo", pProtocol}, {"pRecibo", pRecibo},
                     {"pDigValue", pDisgValue}, {"pVersaoApp", pVersaoApp.left(cTamanhoVerAplicacao)},
                     {"pTipoEmiss", TipoEmiss}};
    if (!NumLote.trimmed().isEmpty()) {
        sql << QStringLiteral("p.num_lote = :pnumlote,");
        valores.push_back({"pnumlote", NumLote});
    }
    if (!NomeArqXML.trimmed().isEmpty()) {
        sql << QStringLiteral("p.nome_arqxml = :pnome_arqxml,");
        valores.push_back({"pnome_arqxml", NomeArqXML});
    }
    sql << QStringLiteral("p.data_entrega = current_date,") << QStringLiteral("p.hora_entrega = current_time")
        << QStringLiteral("where p.ID = :pIDZel");
    valores.push_back({"pIDZel", pIDZelimo});
    // The key and the zelimo's digest in one transaction: the digest verification finds the recorded row
    // stamped, and a failure leaves the row as it was.
    TTransacao transacao;
    Executa(gConexaoPrincipal, sql, valores);
    TRegistroCarimbado registro("select * from zelimo\nwhere zelimo.id = :pID", CdsZelimos, pIDZelimo);
    if (!registro.Cds.IsEmpty())
        Executa(gConexaoPrincipal,
                {QStringLiteral("update zelimo p set p.MD5REGISTRO = :pMD5"), QStringLiteral("where p.ID = :pIDZel")},
                {{"pMD5", MD5Registro(registro.Cds)}, {"pIDZel", pIDZelimo}});
    transacao.Confirma();
}

// True when the zelimo of that authorised document (in time or out of time) was marked.
bool TDmVarnel::Grava_CancelamentoNFCe(const QString &ChaveNFe, const QString &Status) {
    return Executa(gConexaoPrincipal,
                   {QStringLiteral("update zelimo p set"), QStringLiteral("p.cancelado = 'S',"),
                    QStringLiteral("p.status_nfe = :pStatus"), QStringLiteral("where p.chave_nfe = :pChave"),
                    QStringLiteral("and p.status_nfe in ('100', '150')")},
                   {{"pStatus", Status}, {"pChave", ChaveNFe}}) > 0;
}

void TDmVarnel::LiberaNFCeNovaEmissao(int pID) {
    Executa(gConexaoPrincipal,
            {QStringLiteral("update zelimo p set"), QStringLiteral("p.chave_nfe = null,"),
             QStringLiteral("p.coo = null,"), QStringLiteral("p.nfe_tipoemiss = null,"),
             QStringLiteral("p.status_nfe = null"), QStringLiteral("where p.id = :pID")},
            {{"pID", pID}});
}

bool TDmVarnel::VerificaNFeContingencia() {
    return Escalar(gConexaoPrincipal, {QStringLiteral("select p.id,P.CHAVE_NFE from zelimo p"),
                                       QStringLiteral("where p.nfe_tipoemiss <> 1"),
                                       QStringLiteral("and (p.chave_nfe is not null and p.chave_nfe <> '')"),
                                       QStringLiteral("and p.cancelado = 'N'")})
        .isValid();
}

// ---- The XML store ----------------------------------------------------------------------------------------

void TDmVarnel::GravaArquivoXML(const QString &Chave_nfe, const QString &Arquivoxml) {
    Executa(gConexaoPrincipal,
            {QStringLiteral("execute procedure nfe_xml_iu(:Chave,"),
             QStringLiteral("                             :Usuario,"),
             QStringLiteral("                             :Arquivo)")},
            {{"Chave", Chave_nfe}, {"Usuario", QStringLiteral("USUÁRIO")}, {"Arquivo", Arquivoxml}});
}

bool TDmVarnel::LocalizaXMLBanco(QPlainTextEdit &MemoResp, const QString &ChaveNFe) {
    try {
        const QVariant xml = Escalar(gConexaoPrincipal,
                                     {QStringLiteral("select x.arquivo_xml from nfe_xml x"),
                                      QStringLiteral("where x.chave_nfe = :pChave")},
                                     {{"pChave", QStringLiteral("NFe") + SomenteNumeros(ChaveNFe)}});
        if (!xml.isValid()) return false;
        MemoResp.setPlainText(xml.toString());
        return true;
    } catch (const std::exception &e) {
        ShowMessage(TextoErro(e));
        return false;
    }
}

// The XML is shown as text in a read-only viewer: nothing is written to disk.
void TDmVarnel::LoadXML(const QPlainTextEdit &MyMemo, QPlainTextEdit &MyWebBrowser) {
    MyWebBrowser.setReadOnly(true);
    MyWebBrowser.setLineWrapMode(QPlainTextEdit::NoWrap);
    MyWebBrowser.setPlainText(MyMemo.toPlainText());
}

// ---- configNFe.ini ----------------------------------------------------------------------------------------

namespace {

const QString cConfigNFe = QStringLiteral("configNFe.ini");

QString ArquivoConfigNFe() {
    return ProgramFolder() + cConfigNFe;
}

// A sealed password opened under its key; a clear one of earlier versions as it is; one that does not
// open (another installation's key) reads as empty.
QString LeSenha(const TIniFile &ini, const QString &secao, const QString &chave) {
    try {
        return Desprotege(ini.ReadString(secao, chave, QString()), VinculoIni(cConfigNFe, secao, chave));
    } catch (const Exception &) {
        return QString();
    }
}

void GravaSenha(TIniFile &ini, const QString &secao, const QString &chave, const QString &valor) {
    ini.WriteString(secao, chave, Protege(valor, VinculoIni(cConfigNFe, secao, chave)));
}

} // namespace

void TDmVarnel::LeArqIniNFe() {
    const TIniFile ini(ArquivoConfigNFe());
    const QString geral = QStringLiteral("GERAL"), cert = QStringLiteral("CERTIFICADO"),
                  ws = QStringLiteral("WS"), email = QStringLiteral("EMAIL");
    sFormas = ini.ReadInteger(geral, QStringLiteral("FORMA_EMISSAO"), 0);
    sLogoMarca = ini.ReadString(geral, QStringLiteral("LOGOMARCA"), QStringLiteral("C:\\logo.jpg"));
    sSalvaArq = ini.ReadBool(geral, QStringLiteral("SALVA_ARQUIVO"), true);
    sPathArq = ini.ReadString(geral, QStringLiteral("PATH_ARQUIVO"), QStringLiteral("C:\\"));
    sVerProc = ini.ReadString(geral, QStringLiteral("VERPROC"), QStringLiteral("1.0.0.0"));
    sCertificado = ini.ReadString(cert, QStringLiteral("PATH_CERTIFICADO"), QString());
    sSenha = LeSenha(ini, cert, QStringLiteral("SENHA_CERT"));
    sSerial = ini.ReadString(cert, QStringLiteral("NUM_SERIE"), QString());
    sUFWS = ini.ReadString(ws, QStringLiteral("UFWS"), QString());
    sAmbiente = ini.ReadInteger(ws, QStringLiteral("AMBIENTE"), 0);
    sHost = ini.ReadString(ws, QStringLiteral("HOST"), QString());
    sPorta = ini.ReadString(ws, QStringLiteral("PORTA"), QString());
    sUsuario = ini.ReadString(ws, QStringLiteral("USUARIO"), QString());
    sSenhaWS = LeSenha(ini, ws, QStringLiteral("SENHA"));
    sSMPTHost = ini.ReadString(email, QStringLiteral("SMTPHOST"), QString());
    sSMTPPort = ini.ReadString(email, QStringLiteral("SMTPPORT"), QString());
    sSMTPUsu = ini.ReadString(email, QStringLiteral("SMTPUSU"), QString());
    sSMTPPass = LeSenha(ini, email, QStringLiteral("SMTPPASS"));
}

void TDmVarnel::GravaArqIniNFe() {
    TIniFile ini(ArquivoConfigNFe());
    const QString geral = QStringLiteral("GERAL"), cert = QStringLiteral("CERTIFICADO"),
                  ws = QStringLiteral("WS"), email = QStringLiteral("EMAIL");
    ini.WriteInteger(geral, QStringLiteral("FORMA_EMISSAO"), sFormas);
    ini.WriteString(geral, QStringLiteral("LOGOMARCA"), sLogoMarca);
    ini.WriteBool(geral, QStringLiteral("SALVA_ARQUIVO"), sSalvaArq);
    ini.WriteString(geral, QStringLiteral("PATH_ARQUIVO"), sPathArq);
    ini.WriteString(geral, QStringLiteral("VERPROC"), sVerProc);
    ini.WriteString(cert, QStringLiteral("PATH_CERTIFICADO"), sCertificado);
    GravaSenha(ini, cert, QStringLiteral("SENHA_CERT"), sSenha);
    ini.WriteString(cert, QStringLiteral("NUM_SERIE"), sSerial);
    ini.WriteString(ws, QStringLiteral("UFWS"), sUFWS);
    ini.WriteInteger(ws, QStringLiteral("AMBIENTE"), sAmbiente);
    ini.WriteString(ws, QStringLiteral("HOST"), sHost);
    ini.WriteString(ws, QStringLiteral("PORTA"), sPorta);
    ini.WriteString(ws, QStringLiteral("USUARIO"), sUsuario);
    GravaSenha(ini, ws, QStringLiteral("SENHA"), sSenhaWS);
    ini.WriteString(email, QStringLiteral("SMTPHOST"), sSMPTHost);
    ini.WriteString(email, QStringLiteral("SMTPPORT"), sSMTPPort);
    ini.WriteString(email, QStringLiteral("SMTPUSU"), sSMTPUsu);
    GravaSenha(ini, email, QStringLiteral("SMTPPASS"), sSMTPPass);
}
