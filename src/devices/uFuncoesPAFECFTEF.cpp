// The card-payment exchange with the card-payment manager: folders per exchange kind, requests, the status
// and reply waits, the reply fields, the saved reply copies, confirmation and undo, the recovery of
// transactions left pending, the start of the manager and the clean-up.
//
// The manager is a peer we do not control, so no wait here is open-ended: every poll runs about every 100 ms
// up to a bound of [TEF] in ArqVerifica.ini, and a request counts as sent only when its rename to
// "IntPos.001" succeeded.
#include "uFuncoesPAFECF.h"

#include "Dialogs.h"
#include "Entrada.h"
#include "Forms.h"
#include "IniFiles.h"
#include "Paths.h"
#include "Programas.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <utility>

#include <unistd.h>

namespace {

constexpr unsigned cPasso = 100;         // ms between two looks at a file the manager is to write
constexpr int cTentativasSTS = 7;        // the status wait of the activity check: seven tries ...
constexpr unsigned cIntervaloSTS = 1000; // ... one second apart
constexpr int cEsperaCompleta = 10;      // looks at an unfinished reply whose size no longer changes

const QString cArqLog = QStringLiteral("TEF");

const QString cGerenciadorDesativado =
    QStringLiteral("Gerenciador padrão desativado e será ativado automaticamente!");
const QString cSolicitacaoPendente = QStringLiteral(
    "O gerenciador padrão não retirou a solicitação anterior. Verifique se o gerenciador está ativo!");
const QString cFalhaGravacao = QStringLiteral("Falha ao gravar a solicitação para o gerenciador padrão: ");
const QString cSemResposta =
    QStringLiteral("O gerenciador padrão não respondeu no tempo esperado. Transação não efetuada!");
const QString cSemConfirmacao = QStringLiteral(
    "O gerenciador padrão não confirmou o recebimento da solicitação. A transação será resolvida na próxima "
    "inicialização do sistema.");

// The manager programs: the system's names and this platform's (executables carry no ".exe").
struct TNomePrograma {
    const char *Sistema;
    const char *Plataforma;
};
const TNomePrograma cProgramas[] = {
    {"ClientSitef.exe", "ClientSitef"},
    {"Tef_dial.exe", "Tef_dial"},
    {"Tef_disk.exe", "Tef_disk"},
};

// The exchange's error log; a log that cannot be written never stops a card transaction.
void RegistraTEF(const QString &rotina, const QString &falha) {
    try {
        GravaLogErro(cArqLog, rotina, falha);
    } catch (const std::exception &) {
    }
}

QString Identificacao() {
    return FormatDateTime(QStringLiteral("hhnnss"), Now());
}

QString L(const char *campo, const QString &valor) {
    return QString::fromLatin1(campo) + QStringLiteral(" = ") + valor;
}

// One line of an exchange file: code of three digits, "-", sub-code, " = ", the value from the 11th
// character.
struct TLinhaTEF {
    int Codigo = -1; // -1: the line does not start with a number
    QString Sub;
    QString Valor;
    QString Texto;
};

TLinhaTEF Analisa(const QString &texto) {
    TLinhaTEF l;
    l.Texto = texto;
    bool ok = false;
    const int codigo = texto.left(3).toInt(&ok);
    if (ok && texto.size() >= 3 && texto.at(0).isDigit() && texto.at(1).isDigit() && texto.at(2).isDigit())
        l.Codigo = codigo;
    l.Sub = texto.mid(4, 3);
    l.Valor = texto.mid(10);
    return l;
}

QByteArray LeBytes(const QString &arquivo) {
    QFile f(FindFile(arquivo));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The lines of an exchange file (ANSI, CR LF); empty lines are left out.
QList<TLinhaTEF> LeLinhas(const QByteArray &bytes) {
    QList<TLinhaTEF> linhas;
    for (QByteArray linha : bytes.split('\n')) {
        if (linha.endsWith('\r')) linha.chop(1);
        if (!linha.isEmpty()) linhas.append(Analisa(FromAnsi(linha)));
    }
    return linhas;
}

bool TemFim(const QList<TLinhaTEF> &linhas) {
    return !linhas.isEmpty() && linhas.last().Codigo == 999;
}

bool GravaBytes(const QString &arquivo, const QByteArray &bytes) {
    QFile f(FindFile(arquivo));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool ok = f.write(bytes) == bytes.size();
    return f.flush() && ok;
}

// Looks for the file every cPasso ms until it exists or limiteMs have gone by.
bool EsperaArquivo(const QString &arquivo, qint64 limiteMs) {
    for (qint64 esperado = 0;; esperado += cPasso) {
        if (FileExists(arquivo)) return true;
        if (esperado >= limiteMs) return false;
        Sleep(cPasso);
    }
}

// Waits until the file is gone (the manager took it), up to limiteMs.
bool EsperaRemocao(const QString &arquivo, qint64 limiteMs) {
    for (qint64 esperado = 0;; esperado += cPasso) {
        if (!FileExists(arquivo)) return true;
        if (esperado >= limiteMs) return false;
        Sleep(cPasso);
    }
}

// Values of the dedicated manager: "25,50" and "25.50" as written, "2550" in cents. An unreadable value
// counts as 0 and is logged, so one bad field does not lose an approved reply.
double ValorTEF(const QString &valor) {
    QString texto = Trim(valor);
    double v = 0;
    if (texto.contains(QLatin1Char(',')) || texto.contains(QLatin1Char('.'))) {
        texto.replace(QLatin1Char('.'), QLatin1Char(','));
        if (TryStrToFloat(texto, v)) return v;
    } else if (TryStrToFloat(texto, v)) {
        return v / 100;
    }
    RegistraTEF(QStringLiteral("AnalizaArquivoRetorno"),
                QStringLiteral("Valor inválido na resposta do gerenciador: ") + valor);
    return 0;
}

double CentavosTEF(const QString &valor) {
    double v = 0;
    if (!TryStrToFloat(Trim(valor), v)) return 0;
    return v;
}

// The zelimo a saved copy belongs to, from its sidecar; -1 when the copy has none.
int ZelimoDaCopia(const QString &copia) {
    const QString lado = TFuncoesPAF::ArquivoZelimoTEF(copia);
    if (!FileExists(lado)) return -1;
    bool ok = false;
    const int id = QString::fromLatin1(LeBytes(lado)).trimmed().toInt(&ok);
    return ok ? id : -1;
}

void ApagaCopia(const QString &copia) {
    DeleteFile(copia);
    DeleteFile(TFuncoesPAF::ArquivoZelimoTEF(copia));
    DeleteFile(TFuncoesPAF::ArquivoRecargaTEF(copia));
}

// The top-up's row noted beside its copy, written whole under another name and then renamed, so a stop
// never leaves half a note.
const QString cSecaoRecarga = QStringLiteral("RECARGA");

// The note's text keys; the value and the payment kind stand beside them.
constexpr std::pair<const char *, QString TDadosRecarga::*> cTextosRecarga[] = {
    {"DDD", &TDadosRecarga::DDD},     {"CELULAR", &TDadosRecarga::Celular},
    {"NSU", &TDadosRecarga::NSU},     {"NOME_REDE", &TDadosRecarga::NomeRede},
    {"CAIXA", &TDadosRecarga::Caixa},
};

void AnotaRecarga(const QString &copia, const TDadosRecarga &r) {
    const QString nota = TFuncoesPAF::ArquivoRecargaTEF(copia);
    const QString parcial = ChangeFileExt(copia, QStringLiteral(".rtm"));
    try {
        DeleteFile(parcial);
        TIniFile ini(parcial);
        for (const auto &[chave, campo] : cTextosRecarga)
            ini.WriteString(cSecaoRecarga, QLatin1String(chave), r.*campo);
        ini.WriteFloat(cSecaoRecarga, QStringLiteral("VALOR"), r.Valor);
        ini.WriteInteger(cSecaoRecarga, QStringLiteral("TIPO_DOCUMENTO"), r.TipoDocumento);
        DeleteFile(nota);
        if (!RenameFile(parcial, nota)) throw Exception(QStringLiteral("Não é possível gravar em ") + nota);
    } catch (const std::exception &e) {
        DeleteFile(parcial);
        RegistraTEF(QStringLiteral("AnotaRecarga"), TextoErro(e));
    }
}

bool LeRecarga(const QString &copia, TDadosRecarga &r) {
    const QString nota = TFuncoesPAF::ArquivoRecargaTEF(copia);
    if (!FileExists(nota)) return false;
    const TIniFile ini(nota);
    for (const auto &[chave, campo] : cTextosRecarga)
        r.*campo = ini.ReadString(cSecaoRecarga, QLatin1String(chave), QString());
    r.Valor = ini.ReadFloat(cSecaoRecarga, QStringLiteral("VALOR"), 0);
    r.TipoDocumento = ini.ReadInteger(cSecaoRecarga, QStringLiteral("TIPO_DOCUMENTO"), 0);
    return true;
}

// After the recovery confirmed a copy: the top-up it noted is recorded. False keeps the copy for the next
// start (the row could not be written).
bool GravaRecargaDaCopia(TFuncoesPAF &paf, const QString &copia) {
    TDadosRecarga r;
    if (!LeRecarga(copia, r)) return true;
    if (paf.GravaRecargaConfirmada && paf.GravaRecargaConfirmada(r)) return true;
    RegistraTEF(QStringLiteral("VerificaResolvePendenciaTEF"),
                QStringLiteral("Recarga confirmada não gravada; NSU ") + r.NSU);
    return false;
}

// 'S' or 'N' of the zelimo's CONFIRMADA; empty when the zelimo is not there.
QString ConfirmacaoZelimo(int id) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select p.confirmada from zelimo p where p.id = :pID"));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(id);
    q.Open();
    if (q.IsEmpty()) return QString();
    return Trim(q.Fields(0)->AsString());
}

// After an undone transaction of a zelimo that was not confirmed: its unconfirmed payments go, and the card
// payment of the undone transaction (by its NSU) with them; payments confirmed otherwise stay.
void ApagaPagamentosDesfeitos(int id, const QString &nsu) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("delete from zelimo_formapag fp"));
    q.SQL().Add(QStringLiteral("where fp.idzelimo = :pID"));
    q.SQL().Add(QStringLiteral("and (fp.confirmado = ") + QuotedStr(QStringLiteral("N")) +
                QStringLiteral(" or (fp.vincular = ") + QuotedStr(QStringLiteral("S")) +
                QStringLiteral(" and fp.nsu_doc = :pNSU))"));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(id);
    q.ParamByName(QStringLiteral("pNSU"))->SetAsString(nsu);
    q.ExecSQL();
}

bool AbertaParaOutros(const QString &pasta) {
    const QFileInfo info(FindFile(pasta));
    if (!info.exists()) return false;
    const QFile::Permissions p = info.permissions();
    if (p & QFileDevice::WriteOther) return true;
    // A group of the terminal's own is the one it shares with the manager.
    return (p & QFileDevice::WriteGroup) && info.groupId() != static_cast<uint>(getegid());
}

} // namespace

// ---- Files and folders ----------------------------------------------------------------------------------

QString TFuncoesPAF::PastaCopiasTEF() const {
    if (ArqTemp.isEmpty()) return ProgramFolder();
    return ExtractFilePath(NativePath(ArqTemp));
}

QString TFuncoesPAF::CopiaRespostaTEF(int pControle) const {
    return PastaCopiasTEF() + QStringLiteral("INTPOS%1.001").arg(pControle);
}

QString TFuncoesPAF::ArquivoZelimoTEF(const QString &copia) {
    return ChangeFileExt(copia, QStringLiteral(".zel"));
}

QString TFuncoesPAF::ArquivoRecargaTEF(const QString &copia) {
    return ChangeFileExt(copia, QStringLiteral(".rec"));
}

QString TFuncoesPAF::ArquivoImprimeTEF() const {
    return FindFile(ProgramFolder() + QStringLiteral("IMPRIME.000"));
}

QString TFuncoesPAF::NomeGerenciadorTEF(const QString &nomeSistema) {
    for (const TNomePrograma &p : cProgramas)
        if (nomeSistema.compare(QString::fromLatin1(p.Sistema), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(p.Plataforma);
    return nomeSistema;
}

void TFuncoesPAF::CarregarDadosPathTEF() {
    QString base;
    QString programa;
    switch (gBandeira) {
    case 0:
        base = gPathTEFDial;
        programa = sTipoTef != 0 ? QStringLiteral("ClientSitef.exe") : QStringLiteral("Tef_dial.exe");
        break;
    case 1:
        base = gPathTECBAN;
        programa = QStringLiteral("Tef_disk.exe");
        break;
    case 2:
        base = gPathHiperTEF;
        programa = QStringLiteral("Tef_dial.exe");
        break;
    default:
        return;
    }
    gPathReqTEF = base + QStringLiteral("Req\\");
    gPathRespTEF = base + QStringLiteral("Resp\\");
    gPathGT = gPathTEFDial + NomeGerenciadorTEF(programa);
}

// ---- Requests -------------------------------------------------------------------------------------------

namespace {

// Writes the request as "IntPos.tmp" and renames it to "IntPos.001". A request of before still waiting in
// the folder is given the status bound to be taken; when it is not, or the file cannot be written, the step
// fails with its reason in sErroTEF and nothing is sent.
bool EnviaSolicitacao(TFuncoesPAF &paf, const QStringList &linhas) {
    paf.sErroTEF.clear();
    const QString tmp = paf.gPathReqTEF + QStringLiteral("IntPos.tmp");
    const QString req = paf.gPathReqTEF + QStringLiteral("IntPos.001");
    QString texto;
    for (const QString &l : linhas)
        texto += l + QStringLiteral("\r\n");
    DeleteFile(tmp);
    if (!GravaBytes(tmp, ToAnsi(texto))) {
        paf.sErroTEF = cFalhaGravacao + NativePath(tmp);
        RegistraTEF(QStringLiteral("EnviaSolicitacao"), paf.sErroTEF);
        return false;
    }
    if (!EsperaRemocao(req, qint64(qMax(paf.gEsperaStatusTEF, 0)) * 1000) || !RenameFile(tmp, req)) {
        DeleteFile(tmp);
        paf.sErroTEF = cSolicitacaoPendente;
        RegistraTEF(QStringLiteral("EnviaSolicitacao"), paf.sErroTEF);
        return false;
    }
    Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
    return true;
}

// Waits for the acknowledgement of a CNF or NCN and deletes it; false at the bound.
bool EsperaConfirmacaoSTS(TFuncoesPAF &paf) {
    const QString sts = paf.gPathRespTEF + QStringLiteral("INTPOS.STS");
    if (!EsperaArquivo(sts, qint64(qMax(paf.gEsperaStatusTEF, 0)) * 1000)) {
        paf.sErroTEF = cSemConfirmacao;
        RegistraTEF(QStringLiteral("EsperaConfirmacaoSTS"), paf.sErroTEF);
        return false;
    }
    DeleteFile(sts);
    return true;
}

// Confirmation step 4: the manager must be active before the CNF or NCN goes.
void AtivaGerenciador(TFuncoesPAF &paf) {
    Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
    if (paf.VerificaGerenciadorPadrao()) return;
    paf.RestauraAplicativo();
    MessageDlg(cGerenciadorDesativado, mtInformation, mbOK);
    paf.AbreGerenciadorPadrao();
}

} // namespace

bool TFuncoesPAF::VerificaArquivoSTS() {
    const QString sts = gPathRespTEF + QStringLiteral("INTPOS.STS");
    for (int i = 0; i < cTentativasSTS; ++i) {
        if (FileExists(sts)) {
            DeleteFile(sts);
            return true;
        }
        Sleep(cIntervaloSTS);
    }
    return false;
}

bool TFuncoesPAF::VerificaGerenciadorPadrao() {
    ExibeMensagem(0, QStringLiteral("verifica GP ativo"));
    gIdentifica = Identificacao();
    DeleteFile(gPathRespTEF + QStringLiteral("INTPOS.STS"));
    if (!EnviaSolicitacao(*this, {L("000-000", QStringLiteral("ATV")), L("001-000", gIdentifica),
                                  L("999-999", QStringLiteral("0"))}))
        return false;
    return VerificaArquivoSTS();
}

bool TFuncoesPAF::FuncaoVendaTEF(int pTipo) {
    ExibeMensagem(0, QStringLiteral("Realizando TEF venda."));
    Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
    gIdentifica = Identificacao();
    const QString tipo = pTipo == 1 ? QStringLiteral("CHQ") : QStringLiteral("CRT");
    QStringList linhas;
    if (sTipoTef == 0) {
        linhas = {L("000-000", tipo),
                  L("001-000", gIdentifica),
                  L("002-000", gNumeroCupom),
                  L("003-000", gValor),
                  L("004-000", QStringLiteral("0")),
                  L("701-000", gNOME_APLICACAO + QStringLiteral(" v") + gVERSAO),
                  L("706-000", QStringLiteral("3")),
                  L("716-000", gRazao_social),
                  L("999-999", QStringLiteral("0"))};
    } else if (pTipo == 1 || !xQualidade) {
        linhas = {
            L("000-000", tipo),
            L("001-000", gIdentifica),
            L("002-000", gNumeroCupom),
            L("003-000", gValor),
            L("004-000", QStringLiteral("R$")),
            L("210-084", gNOME_APLICACAO.left(6) + SomenteNumeros(gVERSAO).left(2) + QStringLiteral("10")),
            L("701-034", QStringLiteral("4")),
            L("999-999", QStringLiteral("0"))};
    } else {
        linhas = {L("000-000", QStringLiteral("ICI")),
                  L("001-000", gIdentifica),
                  L("002-000", gNumeroCupom),
                  L("003-000", FormatFloat(QStringLiteral("0.00"), CentavosTEF(gValor) / 100)),
                  L("004-000", QStringLiteral("0")),
                  L("701-000", QStringLiteral("1")),
                  L("999-999", QStringLiteral("0"))};
    }
    return EnviaSolicitacao(*this, linhas);
}

bool TFuncoesPAF::FuncaoAdministrativaTEF() {
    ExibeMensagem(0, QStringLiteral("Realizando TEF administrativo."));
    gIDZelimoTEF = 0;
    gIdentifica = Identificacao();
    QStringList linhas;
    if (sTipoTef == 0)
        linhas = {L("000-000", QStringLiteral("ADM")),
                  L("001-000", gIdentifica),
                  L("701-000", gNOME_EXECUTAVEL + QStringLiteral(" v") + gVERSAO),
                  L("706-000", QStringLiteral("3")),
                  L("716-000", gRazao_social),
                  L("999-999", QStringLiteral("0"))};
    else
        linhas = {
            L("000-000", QStringLiteral("ADM")),
            L("001-000", gIdentifica),
            L("210-084", gSoftwareHouseTEF.left(10)),
            L("210-084", gNOME_EXECUTAVEL.left(6) + SomenteNumeros(gVERSAO).left(2) + QStringLiteral("10")),
            L("701-034", QStringLiteral("4")),
            L("999-999", QStringLiteral("0"))};
    return EnviaSolicitacao(*this, linhas);
}

bool TFuncoesPAF::FuncaoVendaRecarga(const QString &pDDD, const QString &pNumTel, const QString &pCEP) {
    ExibeMensagem(0, QStringLiteral("Realizando Recarga de Pré pago."));
    Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
    gIDZelimoTEF = 0;
    gIdentifica = Identificacao();
    return EnviaSolicitacao(*this, {L("000-000", QStringLiteral("CEL")), L("001-000", gIdentifica),
                                    L("150-001", pDDD), L("150-002", pNumTel), L("210-036", pCEP),
                                    L("999-999", QStringLiteral("0"))});
}

bool TFuncoesPAF::CancelarTransacaoTEF() {
    ExibeMensagem(0, QStringLiteral("Cancelamento de transação."));
    const bool enviado = EnviaSolicitacao(
        *this,
        {L("000-000", QStringLiteral("CNC")), L("001-000", gIdentifica), L("003-000", gValor),
         L("004-000", sTipoTef != 0 ? QStringLiteral("R$") : QStringLiteral("0")), L("010-000", gNomeRede),
         L("012-000", gNSU), L("022-000", gData), L("023-000", gHora), L("999-999", QStringLiteral("0"))});
    if (!enviado) return false;
    QString mensagem;
    return AnalizaArquivoRetorno(gAprovado, mensagem, 1);
}

// ---- The reply ------------------------------------------------------------------------------------------

bool TFuncoesPAF::AnalizaArquivoRetorno(bool &Aprovado, QString &Mensagem, int pControle) {
    gVrOriginalTEF = gVrSaqueTEF = gVrDescontoTEF = 0;
    gCodTrans.clear();
    gBinCartao.clear();
    gNomeRede.clear();
    gNSU.clear();
    if (!sErroTEF.isEmpty()) {
        // The request never reached the manager: there is no reply to wait for.
        Aprovado = false;
        Mensagem = sErroTEF;
        return false;
    }
    const QString sts = gPathRespTEF + QStringLiteral("INTPOS.STS");
    const QString resposta = gPathRespTEF + QStringLiteral("INTPOS.001");
    // A late acknowledgement is not a refusal: the same seven seconds as the activity check.
    if (!EsperaArquivo(sts, qint64(cTentativasSTS) * cIntervaloSTS)) return false;

    // One bound for the whole wait, replies of other transactions and unfinished ones included.
    const qint64 limite = qint64(qMax(gEsperaRespostaTEF, 0)) * 1000;
    qint64 esperado = 0;
    const auto chegou = [&] {
        for (;;) {
            if (FileExists(resposta)) return true;
            if (esperado >= limite) return false;
            Sleep(cPasso);
            esperado += cPasso;
        }
    };
    for (;;) {
        if (!chegou()) {
            Aprovado = false;
            Mensagem = cSemResposta;
            RegistraTEF(QStringLiteral("AnalizaArquivoRetorno"), Mensagem);
            return false;
        }
        Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
        // A reply is complete with its 999 line; one still being written is read again until it is, or until
        // its size stops changing.
        QByteArray bytes = LeBytes(resposta);
        QList<TLinhaTEF> linhas = LeLinhas(bytes);
        for (int parado = 0; !TemFim(linhas) && parado < cEsperaCompleta && esperado < limite;) {
            Sleep(cPasso);
            esperado += cPasso;
            const QByteArray novo = LeBytes(resposta);
            parado = novo.size() == bytes.size() ? parado + 1 : 0;
            bytes = novo;
            linhas = LeLinhas(bytes);
        }

        Aprovado = true;
        bool outra = false;
        bool copia = false; // the reply is kept for the slip and the recovery

        for (const TLinhaTEF &l : linhas) {
            if (l.Codigo < 0) {
                RegistraTEF(QStringLiteral("AnalizaArquivoRetorno"),
                            QStringLiteral("Linha ignorada na resposta do gerenciador: ") + l.Texto);
                continue;
            }
            switch (l.Codigo) {
            case 0:
                gOperacao = l.Valor;
                break;
            case 1:
                outra = l.Valor != gIdentifica;
                break;
            case 3:
                if (sTipoTef == 1 && l.Sub == QLatin1String("000")) gVrOriginalTEF = ValorTEF(l.Valor);
                break;
            case 9:
                if (l.Valor != QLatin1String("0")) Aprovado = false;
                break;
            case 10:
                if (Aprovado && l.Sub == QLatin1String("000")) gNomeRede = l.Valor;
                if (Aprovado && l.Sub == QLatin1String("004")) gBinCartao = l.Valor;
                break;
            case 11:
                if (Aprovado) gCodTrans = l.Valor;
                break;
            case 12:
                if (Aprovado) gNSU = l.Valor;
                break;
            case 22:
                if (Aprovado) gData = l.Valor;
                break;
            case 23:
                if (Aprovado) gHora = l.Valor;
                break;
            case 25:
                if (Aprovado) gTransacao = l.Valor;
                break;
            case 27:
                if (Aprovado) gFinalizacao = l.Valor;
                break;
            case 28: {
                gQuantLinhas = 0;
                const int quant = Trim(l.Valor).toInt();
                if (quant > 0 && Aprovado) {
                    gQuantLinhas = quant;
                    gImprimeCampo29 = true;
                    copia = true;
                }
                if (l.Sub == QLatin1String("001")) gLinhaCorte = Trim(l.Valor).toInt();
                break;
            }
            case 30:
                Mensagem = l.Valor;
                break;
            case 200:
                if (sTipoTef == 1 && l.Sub == QLatin1String("000")) gVrSaqueTEF = ValorTEF(l.Valor);
                break;
            case 210:
                if (sTipoTef == 1 && l.Sub == QLatin1String("081"))
                    gVrDescontoTEF = gVrOriginalTEF - ValorTEF(l.Valor);
                break;
            case 707:
            case 708:
            case 709:
                if (sTipoTef == 0) {
                    const double v = CentavosTEF(l.Valor);
                    if (v > 0) {
                        double &campo = l.Codigo == 707   ? gVrOriginalTEF
                                        : l.Codigo == 708 ? gVrSaqueTEF
                                                          : gVrDescontoTEF;
                        campo = v / 100;
                    }
                }
                break;
            case 710:
            case 712:
            case 714:
                if (Aprovado && Trim(l.Valor).toInt() >= 1) gImprimeCampo29 = false;
                break;
            default:
                break;
            }
            if (outra) break;
        }
        if (!outra) {
            // Kept once the whole reply is read, and only as an approval: a refusal later in it leaves no
            // slip to print and no transaction to confirm.
            if (copia && Aprovado) {
                const QString arquivo = CopiaRespostaTEF(pControle);
                GravaBytes(arquivo, bytes);
                GravaBytes(ArquivoZelimoTEF(arquivo), QByteArray::number(gIDZelimoTEF) + "\r\n");
                DeleteFile(ArquivoRecargaTEF(arquivo));
            } else if (copia) {
                gQuantLinhas = 0;
                gImprimeCampo29 = false;
            }
            return false;
        }
        // A reply of another transaction: it goes, and the wait goes on.
        Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
        DeleteFile(resposta);
    }
}

// ---- Confirmation and undo ------------------------------------------------------------------------------

bool TFuncoesPAF::ConfirmaTransacao(int pControle, const QString &pArquivo) {
    ExibeMensagem(0, QStringLiteral("Confirma a Transação"));
    const QString copia = pArquivo.isEmpty() ? CopiaRespostaTEF(pControle) : pArquivo;
    if (!FileExists(copia)) return false;
    QStringList linhas = {L("000-000", QStringLiteral("CNF")), L("001-000", Identificacao())};
    QString fim = L("999-999", QStringLiteral("0"));
    for (const TLinhaTEF &l : LeLinhas(LeBytes(copia))) {
        if (l.Codigo == 0) gTransacao = l.Valor;
        if (l.Codigo == 12) gNSU = l.Valor;
        if (l.Codigo == 2 || l.Codigo == 10 || l.Codigo == 12 || l.Codigo == 27) linhas << l.Texto;
        if (l.Codigo == 999) fim = l.Texto;
    }
    linhas << fim;
    AtivaGerenciador(*this);
    if (gNSU.isEmpty()) return true;
    if (!EnviaSolicitacao(*this, linhas) || !EsperaConfirmacaoSTS(*this)) {
        // The numbered copy is cleaned up with its transaction number (the next sale reuses it): it is kept
        // under a name of its own, which the recovery at the next start settles like any other copy.
        if (pArquivo.isEmpty()) {
            const QString pendente =
                PastaCopiasTEF() + QStringLiteral("INTPOSP%1%2.001")
                                       .arg(FormatDateTime(QStringLiteral("yymmddhhnnss"), Now()))
                                       .arg(pControle);
            RenameFile(ArquivoZelimoTEF(copia), ArquivoZelimoTEF(pendente));
            RenameFile(ArquivoRecargaTEF(copia), ArquivoRecargaTEF(pendente));
            RenameFile(copia, pendente);
        }
        MessageDlg(sErroTEF, mtWarning, mbOK);
        return false;
    }
    return true;
}

namespace {

// The undo of NaoConfirmaTransacao; limpa: clean the exchange files and every copy afterwards (the
// recovery cleans once, after each pending copy was settled). found tells whether the copy existed.
bool DesfazTransacao(TFuncoesPAF &paf, int pControle, const QString &pArquivo, bool pExibeMensagemTef,
                     bool limpa) {
    paf.ExibeMensagem(0, QStringLiteral("Não confirma a transação"));
    const QString copia = pArquivo.isEmpty() ? paf.CopiaRespostaTEF(pControle) : pArquivo;
    const bool existe = FileExists(copia);
    if (existe) {
        QStringList linhas = {L("000-000", QStringLiteral("NCN")), L("001-000", Identificacao())};
        QString fim = L("999-999", QStringLiteral("0"));
        for (const TLinhaTEF &l : LeLinhas(LeBytes(copia))) {
            switch (l.Codigo) {
            case 0:
                paf.gTransacao = l.Valor;
                break;
            case 3:
                paf.gValor = l.Valor;
                break;
            case 10:
                // Every 010 line goes along; the network is 010-000 (010-004 is the card's BIN).
                linhas << l.Texto;
                if (l.Sub == QLatin1String("000")) paf.gNomeRede = l.Valor;
                break;
            case 12:
                linhas << l.Texto;
                paf.gNSU = l.Valor;
                break;
            case 27:
                linhas << l.Texto;
                break;
            case 999:
                fim = l.Texto;
                break;
            default:
                break;
            }
        }
        linhas << fim;
        AtivaGerenciador(paf);
        if (!EnviaSolicitacao(paf, linhas) || !EsperaConfirmacaoSTS(paf))
            MessageDlg(paf.sErroTEF, mtWarning, mbOK);
    }
    if (!Trim(paf.gValor).isEmpty() && !paf.gValor.contains(QLatin1Char(',')))
        paf.gValor = FormatFloat(QStringLiteral("0.00"), CentavosTEF(paf.gValor) / 100);
    if (paf.sTipoTef == 0) {
        QString texto =
            QStringLiteral("Cancelada a Transação\r\rRede:   ") + paf.gNomeRede + QStringLiteral("\r");
        if (!paf.gNSU.isEmpty()) texto += QStringLiteral("NSU:    ") + paf.gNSU + QStringLiteral("\r");
        if (!Trim(paf.gValor).isEmpty()) texto += QStringLiteral("Valor:  ") + paf.gValor;
        MessageDlg(texto, mtWarning, mbOK);
    } else if (pExibeMensagemTef) {
        MessageDlg(QStringLiteral("Transação nao efetuada. Favor reter o cupom!!!"), mtWarning, mbOK);
    }
    paf.gNSU.clear();
    if (limpa) {
        paf.ApagaArquivosTEF(pControle);
        paf.ApagaArquivosTemporariosTEF();
    }
    return existe;
}

} // namespace

bool TFuncoesPAF::NaoConfirmaTransacao(int pControle, const QString &pArquivo, bool pExibeMensagemTef) {
    return DesfazTransacao(*this, pControle, pArquivo, pExibeMensagemTef, true);
}

// ---- Clean-up and the manager program -------------------------------------------------------------------

void TFuncoesPAF::ApagaArquivosTEF(int pControle) {
    ExibeMensagem(0, QStringLiteral("Aguarde processamento..."));
    Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
    for (int kind = 0; kind <= 2; ++kind) {
        gBandeira = kind;
        CarregarDadosPathTEF();
        DeleteFile(gPathRespTEF + QStringLiteral("INTPOS.STS"));
        DeleteFile(gPathRespTEF + QStringLiteral("INTPOS.001"));
        DeleteFile(gPathReqTEF + QStringLiteral("INTPOS.001"));
    }
    DeleteFile(ArquivoImprimeTEF());
    ApagaCopia(CopiaRespostaTEF(pControle));
}

void TFuncoesPAF::ApagaArquivosTemporariosTEF() {
    for (int i = 1; i <= gCartoes; ++i)
        ApagaCopia(CopiaRespostaTEF(i));
}

bool TFuncoesPAF::AbreGerenciadorPadrao() {
    try {
        // The kind's folders and program come back before the program is looked for (the clean-up leaves
        // the last kind's, whose program is another).
        const int bandeira = gBandeira;
        ApagaArquivosTEF(0);
        gBandeira = bandeira;
        CarregarDadosPathTEF();
        if (!FileExists(gPathGT)) return false;
        if (!ExecutaPrograma(FindFile(gPathGT))) return false;
        Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
        return true;
    } catch (const std::exception &) {
        MessageDlg(QStringLiteral("Applicativo GP não encontrado!"), mtWarning, mbOK);
        return false;
    }
}

// ---- Start-up checks and the recovery -------------------------------------------------------------------

int TFuncoesPAF::RetornaNumeroBandeiraTEF(const QString &fArquivo) {
    if (!FileExists(fArquivo)) return 0;
    // The network name of 010-000; a copy without it is told by its last 010 line of any sub-code (010-004,
    // the card's BIN, follows the network name and would hide it).
    QString rede, ultima;
    for (const TLinhaTEF &l : LeLinhas(LeBytes(fArquivo)))
        if (l.Codigo == 10) {
            ultima = l.Valor;
            if (l.Sub == QLatin1String("000")) rede = l.Valor;
        }
    if (rede.isEmpty()) rede = ultima;
    rede = rede.toUpper();
    if (rede == QLatin1String("TECBAN")) return 1;
    if (rede == QLatin1String("HCARD")) return 2;
    return 0;
}

void TFuncoesPAF::Verifica_Campo9() {
    // At start nothing has chosen the exchange kind yet: the kind-0 folders are the ones examined.
    gBandeira = 0;
    CarregarDadosPathTEF();
    const QString resposta = gPathRespTEF + QStringLiteral("INTPOS.001");
    if (!FileExists(resposta)) return;
    for (const TLinhaTEF &l : LeLinhas(LeBytes(resposta)))
        if (l.Codigo == 9 && l.Valor.contains(QLatin1String("FF"))) {
            DeleteFile(resposta);
            DeleteFile(gPathRespTEF + QStringLiteral("INTPOS.STS"));
            return;
        }
}

void TFuncoesPAF::VerificaPermissaoPastasTEF() {
    const int bandeira = gBandeira;
    QStringList pastas;
    for (int kind = 0; kind <= 2; ++kind) {
        gBandeira = kind;
        CarregarDadosPathTEF();
        const QString base = kind == 0 ? gPathTEFDial : kind == 1 ? gPathTECBAN : gPathHiperTEF;
        if (base.isEmpty()) continue;
        for (const QString &pasta : {base, gPathReqTEF, gPathRespTEF})
            if (AbertaParaOutros(pasta) && !pastas.contains(NativePath(pasta))) pastas << NativePath(pasta);
    }
    gBandeira = bandeira;
    CarregarDadosPathTEF();
    if (!pastas.isEmpty())
        RegistraTEF(QStringLiteral("VerificaPermissaoPastasTEF"),
                    QStringLiteral("Pastas do gerenciador padrão com gravação permitida a outros usuários "
                                   "(uma resposta falsa poderia aprovar uma transação): ") +
                        pastas.join(QStringLiteral(", ")));
}

void TFuncoesPAF::VerificaResolvePendenciaTEF() {
    gBandeira = 0;
    CarregarDadosPathTEF();
    const QString resposta = gPathRespTEF + QStringLiteral("INTPOS.001");
    const QString pasta = PastaCopiasTEF();
    const QString temp = ArqTemp.isEmpty() ? pasta + QStringLiteral("INTPOS.001") : NativePath(ArqTemp);
    if (FileExists(resposta) && !FileExists(temp)) {
        const QByteArray bytes = LeBytes(resposta);
        GravaBytes(temp, bytes);
        // The kept reply belongs to the zelimo of the saved copy it repeats, when there is one.
        const QStringList copias = QDir(pasta).entryList({QStringLiteral("*.001")}, QDir::Files, QDir::Name);
        for (const QString &nome : copias) {
            const QString copia = pasta + nome;
            if (nome.compare(ExtractFileName(temp), Qt::CaseInsensitive) != 0 && LeBytes(copia) == bytes &&
                FileExists(ArquivoZelimoTEF(copia))) {
                GravaBytes(ArquivoZelimoTEF(temp), LeBytes(ArquivoZelimoTEF(copia)));
                break;
            }
        }
    }

    QDir dir(pasta);
    dir.setNameFilters({QStringLiteral("*.001")});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QStringList arquivos = dir.entryList();

    bool achou = true;    // no file at all counts as found
    bool mantida = false; // a confirmation the manager did not take: its copy stays for the next start
    QString nsus;
    QList<std::pair<int, QString>> desfeitos; // zelimo and NSU of each undone transaction
    for (const QString &nome : arquivos) {
        const QString arquivo = pasta + nome;
        gBandeira = RetornaNumeroBandeiraTEF(arquivo);
        CarregarDadosPathTEF();
        // The transaction follows its zelimo: confirmed with it, undone when the zelimo was not confirmed
        // (the closing confirms its transactions only once the sale is booked). With the first kind of
        // manager every other copy is undone; with the others a copy of no zelimo (administrative function,
        // top-up) is confirmed and a copy whose zelimo cannot be told is undone, so nothing unbooked is
        // charged.
        const int zelimo = ZelimoDaCopia(arquivo);
        bool confirma = false;
        if (sTipoTef == 0)
            confirma = zelimo > 0 && ConfirmacaoZelimo(zelimo) == QLatin1String("S");
        else
            confirma = zelimo == 0 || (zelimo > 0 && ConfirmacaoZelimo(zelimo) != QLatin1String("N"));
        if (confirma) {
            achou = ConfirmaTransacao(1, arquivo);
            if (achou && !gNSU.isEmpty()) nsus += gNSU + QStringLiteral(",");
            // A top-up is recorded once the manager took its confirmation; kept for the next start when the
            // manager did not take it or its row could not be written.
            if ((!achou && FileExists(arquivo)) || (achou && !GravaRecargaDaCopia(*this, arquivo))) {
                mantida = true;
                Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
                continue;
            }
        } else {
            QString nsu;
            for (const TLinhaTEF &l : LeLinhas(LeBytes(arquivo)))
                if (l.Codigo == 12) nsu = l.Valor;
            achou = DesfazTransacao(*this, 1, arquivo, sTipoTef == 0, false);
            desfeitos.append({qMax(zelimo, 0), nsu});
        }
        Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
        if (achou) ApagaCopia(arquivo);
    }
    if (!achou && !mantida) return;
    if (!mantida) {
        ApagaArquivosTEF(1);
        ApagaArquivosTemporariosTEF();
    }
    // A card undone on a zelimo still open is no longer paid, with either kind of manager: the next closing
    // charges it again.
    for (const auto &[zelimo, nsu] : desfeitos)
        if (zelimo > 0 && ConfirmacaoZelimo(zelimo) == QLatin1String("N"))
            ApagaPagamentosDesfeitos(zelimo, nsu);

    if (sTipoTef != 1) return;
    if (!desfeitos.isEmpty())
        MessageDlg(QStringLiteral("Transação nao efetuada. Favor reter o cupom!!!"), mtWarning, mbOK);
    if (!nsus.isEmpty()) {
        nsus.chop(1);
        MessageDlg(QStringLiteral("Transação TEF efetuada. Favor re-imprimir último cupom.\r\nNSU(s): ") +
                       nsus + QStringLiteral("\r\nPara Rede Cielo utilizar últimos 6 digitos"),
                   mtWarning, mbOK);
    }
}

// ---- Administrative function and top-up ------------------------------------------------------------------

namespace {

// The conversation of transaction 1 the screens run for the administrative function and a top-up: the
// request, the reply, then the receipt and its confirmation. With the dial manager the input is blocked from
// the approval on and released before every question and before the confirmation.
bool TransacaoUnicaTEF(TFuncoesPAF &paf, const std::function<bool()> &pedido,
                       const std::function<void()> &aprovada, const std::function<void()> &anota = nullptr) {
    const auto libera = qScopeGuard([] { BlockInput(false); });
    paf.ApagaArquivosTEF(1);
    paf.gBandeira = 0;
    paf.CarregarDadosPathTEF();
    if (!paf.VerificaGerenciadorPadrao()) {
        paf.RestauraAplicativo();
        MessageDlg(cGerenciadorDesativado, mtInformation, mbOK);
        paf.AbreGerenciadorPadrao();
    }
    pedido();
    bool aprovado = false;
    QString mensagem;
    paf.AnalizaArquivoRetorno(aprovado, mensagem, 1);
    paf.RestauraAplicativo();
    if (!aprovado) {
        paf.ApagaArquivosTEF(1);
        paf.RestauraAplicativo();
        ShowMessage(mensagem);
        return false;
    }
    // A top-up is recorded only once the manager took its confirmation: an undone one never counts. Its row
    // is noted beside the copy until then, for the recovery at start when the manager does not take it now.
    if (anota) anota();
    const auto confirma = [&](const QString &arquivo) {
        if (!paf.ConfirmaTransacao(1, arquivo) || !aprovada) return;
        aprovada();
        if (arquivo.isEmpty()) DeleteFile(TFuncoesPAF::ArquivoRecargaTEF(paf.CopiaRespostaTEF(1)));
    };
    const bool discado = paf.sTipoTef == 0;
    const auto bloqueia = [discado](bool b) {
        if (discado) BlockInput(b);
    };
    bloqueia(true);
    if (paf.gQuantLinhas < 1) {
        bloqueia(false);
        // A reply without receipt lines leaves no saved copy: the reply itself, still in place, is confirmed.
        const QString copia = paf.CopiaRespostaTEF(1);
        confirma(FileExists(copia) ? copia : paf.gPathRespTEF + QStringLiteral("INTPOS.001"));
        paf.ApagaArquivosTEF(1);
        ShowMessage(mensagem);
        return true;
    }
    paf.ExibeMensagem(2, mensagem);
    const int vias = paf.sTEFViaUnica && paf.gImprimeCampo29 ? 2 : 1;
    for (;;) {
        if (paf.ImprimeTransacaoTEFNFCe(1, vias, 1, QStringLiteral("0"), QStringLiteral("0"), 0)) {
            bloqueia(false);
            confirma(QString());
            break;
        }
        bloqueia(false);
        if (Confirma(QStringLiteral("Impressora não responde. Tentar novamente? "), true)) {
            bloqueia(true);
            continue;
        }
        if (discado) {
            paf.NaoConfirmaTransacao(1, QString(), true);
        } else {
            confirma(QString());
            MessageDlg(QStringLiteral("Transação TEF confirmada. Favor reimprimir a ultima transação!"),
                       mtInformation, mbOK);
        }
        break;
    }
    paf.ApagaArquivosTEF(1);
    paf.ApagaArquivosTemporariosTEF();
    return true;
}

} // namespace

bool TFuncoesPAF::ExecutaTEFAdministrativo() {
    return TransacaoUnicaTEF(
        *this, [this] { return FuncaoAdministrativaTEF(); }, nullptr);
}

bool TFuncoesPAF::ExecutaRecargaTEF(const QString &pDDD, const QString &pNumTel, const QString &pCEP,
                                    const std::function<void()> &GravaRecarga) {
    return TransacaoUnicaTEF(
        *this, [&] { return FuncaoVendaRecarga(pDDD, pNumTel, pCEP); }, GravaRecarga,
        [&] {
            const QString copia = CopiaRespostaTEF(1);
            if (FileExists(copia)) AnotaRecarga(copia, DadosRecarga(pDDD, pNumTel));
        });
}

TDadosRecarga TFuncoesPAF::DadosRecarga(const QString &pDDD, const QString &pCelular) const {
    return {.DDD = pDDD,
            .Celular = pCelular,
            .Valor = gVrOriginalTEF,
            .NSU = gNSU,
            .NomeRede = gNomeRede,
            .Caixa = gCaixa,
            .TipoDocumento = Trim(gBinCartao).isEmpty() ? 0 : 2};
}
