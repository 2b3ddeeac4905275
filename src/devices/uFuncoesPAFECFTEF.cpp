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
#include "uLibraryLancamento.h"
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

const QString cArqLog = QStringLiteral("TEF");

const QString cGerenciadorDesativado =
    QStringLiteral("Gerenciador padrão desativado e será ativado automaticamente!");
const QString cSolicitacaoPendente = QStringLiteral(
    "O gerenciador padrão não retirou a solicitação anterior. Verifique se o gerenciador está ativo!");
const QString cFalhaGravacao = QStringLiteral("Falha ao gravar a solicitação para o gerenciador padrão: ");
const QString cSemGerenciador =
    QStringLiteral("Erro ao ativar gerenciador padrão automativamente. Proceda a ativação manual!!!");
const QString cSemResposta =
    QStringLiteral("O gerenciador padrão não respondeu no tempo esperado. Transação não efetuada!");
const QString cRespostaInvalida =
    QStringLiteral("A resposta do gerenciador padrão veio incompleta ou inválida. Transação não efetuada!");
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

// Whether a reply is complete: it holds its closing 999 line, whole (with its line end or its value). A piece
// of a reply still being written, or one the manager never finished, is not a reply.
bool TemFim(const QByteArray &bytes) {
    for (qsizetype inicio = 0; inicio < bytes.size();) {
        const qsizetype fim = bytes.indexOf('\n', inicio);
        const QByteArray linha = bytes.mid(inicio, fim < 0 ? -1 : fim - inicio).trimmed();
        if (linha.startsWith("999-999") && (fim >= 0 || linha.size() > 10)) return true;
        if (fim < 0) break;
        inicio = fim + 1;
    }
    return false;
}

// A line of the exchange's format: a code and a sub-code of three digits each, joined by "-".
bool LinhaValida(const TLinhaTEF &l) {
    if (l.Codigo < 0 || l.Texto.size() < 7 || l.Texto.at(3) != QLatin1Char('-')) return false;
    for (int i = 4; i < 7; ++i)
        if (!l.Texto.at(i).isDigit()) return false;
    return true;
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

// The sidecars of a saved copy: its zelimo, its top-up's row, the decision sent for it (CNF or NCN and the
// request's identification, noted before the request is written) and the mark that the manager acknowledged
// that decision (written before the acknowledgement goes). A stop anywhere leaves the next start knowing
// what was decided and whether the manager has it, so no transaction is settled twice.
const char *const cLados[] = {".zel", ".rec", ".dec", ".fim"};

QString Lado(const QString &copia, const char *ext) {
    return ChangeFileExt(copia, QLatin1String(ext));
}

QString ArquivoDecisao(const QString &copia) {
    return Lado(copia, ".dec");
}

QString ArquivoLiquidada(const QString &copia) {
    return Lado(copia, ".fim");
}

// The copy goes first: a sidecar left alone is harmless, a copy without its sidecars is not.
void ApagaCopia(const QString &copia) {
    DeleteFile(copia);
    for (const char *ext : cLados)
        DeleteFile(Lado(copia, ext));
}

// A copy kept under a safe name ("INTPOSP" + time + number): no later transaction's clean-up touches it.
bool EhCopiaSegura(const QString &copia) {
    return ExtractFileName(copia).startsWith(QLatin1String("INTPOSP"), Qt::CaseInsensitive);
}

// The copy's sidecars are written under the new name before the copy moves and removed from the old one
// after, so at every moment the copy has its own.
void MoveCopia(const QString &de, const QString &para) {
    for (const char *ext : cLados)
        if (FileExists(Lado(de, ext))) GravaBytes(Lado(para, ext), LeBytes(Lado(de, ext)));
    if (!RenameFile(de, para)) return;
    for (const char *ext : cLados)
        DeleteFile(Lado(de, ext));
}

// The identification (001-000) and the NSU (012-000) of an exchange file: what tells one transaction.
QString ChaveTransacao(const QByteArray &bytes) {
    QString id, nsu;
    for (const TLinhaTEF &l : LeLinhas(bytes)) {
        if (l.Codigo == 1) id = l.Valor;
        if (l.Codigo == 12) nsu = l.Valor;
    }
    return id + QLatin1Char('|') + nsu;
}

// The decision noted beside a copy: its kind ("CNF" or "NCN") and its request's identification.
struct TDecisao {
    QString Tipo, Id;
};

TDecisao LeDecisao(const QString &nota) {
    const QList<QByteArray> linhas = LeBytes(nota).split('\n');
    return {QString::fromLatin1(linhas.value(0)).trimmed(), QString::fromLatin1(linhas.value(1)).trimmed()};
}

// The value of one field of an exchange file; empty when it has none.
QString CampoDe(const QByteArray &bytes, int codigo) {
    for (const TLinhaTEF &l : LeLinhas(bytes))
        if (l.Codigo == codigo) return l.Valor;
    return QString();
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

// Whether an acknowledgement or a request is the one of the request identified by id (a manager that does
// not repeat the identification is taken at its word).
bool DoPedido(const QByteArray &bytes, const QString &tipo, const QString &id) {
    const QString seuTipo = CampoDe(bytes, 0).toUpper(), seu = CampoDe(bytes, 1);
    return (seuTipo.isEmpty() || tipo.isEmpty() || seuTipo == tipo) && (seu.isEmpty() || seu == id);
}

// Takes back a request of ours the manager has not taken: nobody waits for its answer any more.
bool RetiraPedido(TFuncoesPAF &paf, const QString &id) {
    const QString req = paf.gPathReqTEF + QStringLiteral("IntPos.001");
    return FileExists(req) && DoPedido(LeBytes(req), QString(), id) && DeleteFile(req);
}

// Waits for the acknowledgement of the decision noted beside copia; once it is there the copy is marked
// settled, and only then the acknowledgement goes. At the bound the request, when still untaken, is taken
// back, so the manager never takes a decision the till counts as not sent.
bool EsperaConfirmacaoSTS(TFuncoesPAF &paf, const QString &copia, const QString &tipo, const QString &id) {
    const QString sts = paf.gPathRespTEF + QStringLiteral("INTPOS.STS");
    const qint64 limite = qint64(qMax(paf.gEsperaStatusTEF, 0)) * 1000;
    for (qint64 esperado = 0;; esperado += cPasso) {
        if (FileExists(sts)) {
            if (DoPedido(LeBytes(sts), tipo, id)) {
                DeleteFile(ArquivoLiquidada(copia));
                RenameFile(ArquivoDecisao(copia), ArquivoLiquidada(copia));
                DeleteFile(sts);
                return true;
            }
            DeleteFile(sts); // the acknowledgement of another request
        }
        if (esperado >= limite) break;
        Sleep(cPasso);
    }
    RetiraPedido(paf, id);
    paf.sErroTEF = cSemConfirmacao;
    RegistraTEF(QStringLiteral("EsperaConfirmacaoSTS"), paf.sErroTEF);
    return false;
}

// Sends the decision (CNF or NCN) on a saved copy and waits for the manager to acknowledge it. The decision
// is noted beside the copy before its request is written.
bool EnviaDecisao(TFuncoesPAF &paf, const QString &copia, const QString &tipo, const QStringList &linhas) {
    const QString id = linhas.value(1).mid(10);
    DeleteFile(ArquivoLiquidada(copia));
    if (!GravaBytes(ArquivoDecisao(copia),
                    (tipo + QStringLiteral("\r\n") + id + QStringLiteral("\r\n")).toLatin1())) {
        paf.sErroTEF = cFalhaGravacao + NativePath(ArquivoDecisao(copia));
        RegistraTEF(QStringLiteral("EnviaDecisao"), paf.sErroTEF);
        return false;
    }
    return EnviaSolicitacao(paf, linhas) && EsperaConfirmacaoSTS(paf, copia, tipo, id);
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

namespace {

// What the reading of one reply found besides the reply fields.
struct TLeitura {
    bool &Aprovado;
    QString &Mensagem;
    bool Outra = false; // the reply of another transaction
    bool Copia = false; // it carries receipt lines: kept for the slip and the recovery
};

// One line of the reply into the reply fields (step 3 of the reading).
void LeCampoResposta(TFuncoesPAF &paf, const TLinhaTEF &l, TLeitura &r) {
    const bool aprovado = r.Aprovado;
    const bool dedicado = paf.sTipoTef == 1;
    switch (l.Codigo) {
    case 0:
        paf.gOperacao = l.Valor;
        break;
    case 1:
        r.Outra = l.Valor != paf.gIdentifica;
        break;
    case 3:
        if (dedicado && l.Sub == QLatin1String("000")) paf.gVrOriginalTEF = ValorTEF(l.Valor);
        break;
    case 9:
        if (l.Valor != QLatin1String("0")) r.Aprovado = false;
        break;
    case 10:
        if (aprovado && l.Sub == QLatin1String("000")) paf.gNomeRede = l.Valor;
        if (aprovado && l.Sub == QLatin1String("004")) paf.gBinCartao = l.Valor;
        break;
    case 11:
        if (aprovado) paf.gCodTrans = l.Valor;
        break;
    case 12:
        if (aprovado) paf.gNSU = l.Valor;
        break;
    case 22:
        if (aprovado) paf.gData = l.Valor;
        break;
    case 23:
        if (aprovado) paf.gHora = l.Valor;
        break;
    case 25:
        if (aprovado) paf.gTransacao = l.Valor;
        break;
    case 27:
        if (aprovado) paf.gFinalizacao = l.Valor;
        break;
    case 28: {
        paf.gQuantLinhas = 0;
        const int quant = Trim(l.Valor).toInt();
        if (quant > 0 && aprovado) {
            paf.gQuantLinhas = quant;
            paf.gImprimeCampo29 = true;
            r.Copia = true;
        }
        if (l.Sub == QLatin1String("001")) paf.gLinhaCorte = Trim(l.Valor).toInt();
        break;
    }
    case 30:
        r.Mensagem = l.Valor;
        break;
    case 200:
        if (dedicado && l.Sub == QLatin1String("000")) paf.gVrSaqueTEF = ValorTEF(l.Valor);
        break;
    case 210:
        if (dedicado && l.Sub == QLatin1String("081"))
            paf.gVrDescontoTEF = paf.gVrOriginalTEF - ValorTEF(l.Valor);
        break;
    case 707:
    case 708:
    case 709:
        if (paf.sTipoTef == 0 && CentavosTEF(l.Valor) > 0) {
            double &campo = l.Codigo == 707   ? paf.gVrOriginalTEF
                            : l.Codigo == 708 ? paf.gVrSaqueTEF
                                              : paf.gVrDescontoTEF;
            campo = CentavosTEF(l.Valor) / 100;
        }
        break;
    case 710:
    case 712:
    case 714:
        if (aprovado && Trim(l.Valor).toInt() >= 1) paf.gImprimeCampo29 = false;
        break;
    default:
        break;
    }
}

// Waits for the reply within what is left of the bound, and for its closing 999 line: the manager may write
// it in pieces, seconds apart, so neither the file's presence nor a size that stops changing tells a whole
// reply.
enum class TEsperaResposta { Completa, Ausente, Incompleta };

TEsperaResposta EsperaResposta(const QString &resposta, qint64 limite, qint64 &esperado, QByteArray &bytes) {
    while (!FileExists(resposta)) {
        if (esperado >= limite) return TEsperaResposta::Ausente;
        Sleep(cPasso);
        esperado += cPasso;
    }
    Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
    for (bytes = LeBytes(resposta); !TemFim(bytes); bytes = LeBytes(resposta)) {
        if (esperado >= limite) return TEsperaResposta::Incompleta;
        Sleep(cPasso);
        esperado += cPasso;
    }
    return TEsperaResposta::Completa;
}

// The manager said nothing in time: the request, when still untaken, is taken back, and the cashier is told.
void SemResposta(TFuncoesPAF &paf, bool &Aprovado, QString &Mensagem) {
    RetiraPedido(paf, paf.gIdentifica);
    Aprovado = false;
    Mensagem = paf.sErroTEF = cSemResposta;
    RegistraTEF(QStringLiteral("AnalizaArquivoRetorno"), Mensagem);
}

// A reply without its closing line by the bound, or with a line out of the exchange's format, approves
// nothing: no field of it is kept, no copy, nothing is confirmed (the manager undoes what it does not see
// confirmed).
void RespostaInvalida(TFuncoesPAF &paf, bool &Aprovado, QString &Mensagem, const QString &motivo) {
    paf.gVrOriginalTEF = paf.gVrSaqueTEF = paf.gVrDescontoTEF = 0;
    paf.gQuantLinhas = 0;
    paf.gImprimeCampo29 = false;
    paf.gCodTrans.clear();
    paf.gBinCartao.clear();
    paf.gNomeRede.clear();
    paf.gNSU.clear();
    Aprovado = false;
    Mensagem = paf.sErroTEF = cRespostaInvalida;
    RegistraTEF(QStringLiteral("AnalizaArquivoRetorno"), Mensagem + QStringLiteral(" ") + motivo);
}

} // namespace

void TFuncoesPAF::SalvaCopiaTEF(int pControle, const QByteArray &bytes) {
    // Its sidecars first (a stale one of an older copy goes), so the copy never stands without them.
    const QString copia = GuardaPendenteTEF(CopiaRespostaTEF(pControle), pControle);
    ApagaCopia(copia);
    GravaBytes(ArquivoZelimoTEF(copia), QByteArray::number(gIDZelimoTEF) + "\r\n");
    if (xRecargaTEF) AnotaRecarga(copia, DadosRecarga(sRecargaDDDTEF, sRecargaCelularTEF));
    GravaBytes(copia, bytes);
}

bool TFuncoesPAF::AnalizaArquivoRetorno(bool &Aprovado, QString &Mensagem, int pControle) {
    // 1. The fields of the last reply are cleared; its receipt lines too (a reply without field 028 has
    // none, whatever the reply before it had).
    gVrOriginalTEF = gVrSaqueTEF = gVrDescontoTEF = 0;
    gQuantLinhas = 0;
    gImprimeCampo29 = false;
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
    // 2. The acknowledgement; a late one is not a refusal: the same seven seconds as the activity check.
    const QString resposta = gPathRespTEF + QStringLiteral("INTPOS.001");
    if (!EsperaArquivo(gPathRespTEF + QStringLiteral("INTPOS.STS"), qint64(cTentativasSTS) * cIntervaloSTS)) {
        SemResposta(*this, Aprovado, Mensagem);
        return false;
    }
    // 3. The reply, read line by line up to its closing line; one bound for the whole wait, other
    // transactions' replies included.
    const qint64 limite = qint64(qMax(gEsperaRespostaTEF, 0)) * 1000;
    qint64 esperado = 0;
    for (;;) {
        QByteArray bytes;
        const TEsperaResposta espera = EsperaResposta(resposta, limite, esperado, bytes);
        if (espera == TEsperaResposta::Ausente) {
            SemResposta(*this, Aprovado, Mensagem);
            return false;
        }
        if (espera == TEsperaResposta::Incompleta) {
            RespostaInvalida(*this, Aprovado, Mensagem,
                             QStringLiteral("(sem a linha 999-999, %1 bytes)").arg(bytes.size()));
            return false;
        }
        Aprovado = true;
        TLeitura leitura{Aprovado, Mensagem};
        QString invalida;
        for (const TLinhaTEF &l : LeLinhas(bytes)) {
            if (!LinhaValida(l)) {
                invalida = l.Texto;
                break;
            }
            if (l.Codigo == 999) break;
            LeCampoResposta(*this, l, leitura);
            if (leitura.Outra) break;
        }
        if (!invalida.isNull()) {
            RespostaInvalida(*this, Aprovado, Mensagem, QStringLiteral("Linha inválida: ") + invalida);
            return false;
        }
        if (!leitura.Outra) {
            // 4. Kept once the whole reply is read, and only as an approval: a refusal later in it leaves no
            // slip to print and no transaction to confirm. The reply itself stays until the next clean-up.
            if (leitura.Copia && Aprovado) {
                SalvaCopiaTEF(pControle, bytes);
            } else if (leitura.Copia) {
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

QString TFuncoesPAF::CopiaSeguraTEF(int pControle) const {
    // A name of its own: the time of day, then later seconds when the name is taken.
    for (int s = 0;; ++s) {
        const QString nome =
            PastaCopiasTEF() + QStringLiteral("INTPOSP%1%2.001")
                                   .arg(FormatDateTime(QStringLiteral("yymmddhhnnss"), Now() + s / 86400.0))
                                   .arg(pControle);
        bool livre = !FileExists(nome);
        for (const char *ext : cLados)
            livre = livre && !FileExists(Lado(nome, ext));
        if (livre) return nome;
    }
}

QString TFuncoesPAF::GuardaPendenteTEF(const QString &copia, int pControle) {
    if (!FileExists(copia) || EhCopiaSegura(copia)) return copia;
    const QString pendente = CopiaSeguraTEF(pControle);
    MoveCopia(copia, pendente);
    return FileExists(pendente) ? pendente : copia;
}

bool TFuncoesPAF::ConfirmaTransacao(int pControle, const QString &pArquivo) {
    ExibeMensagem(0, QStringLiteral("Confirma a Transação"));
    const QString copia = pArquivo.isEmpty() ? CopiaRespostaTEF(pControle) : pArquivo;
    if (!FileExists(copia)) return false;
    QStringList linhas = {L("000-000", QStringLiteral("CNF")), L("001-000", Identificacao())};
    QString fim = L("999-999", QStringLiteral("0"));
    // The NSU is this copy's own: a copy without one (an administrative function) is not confirmed with the
    // NSU of the copy settled before it.
    gNSU.clear();
    for (const TLinhaTEF &l : LeLinhas(LeBytes(copia))) {
        if (l.Codigo == 0) gTransacao = l.Valor;
        if (l.Codigo == 12) gNSU = l.Valor;
        if (l.Codigo == 2 || l.Codigo == 10 || l.Codigo == 12 || l.Codigo == 27) linhas << l.Texto;
        if (l.Codigo == 999) fim = l.Texto;
    }
    linhas << fim;
    AtivaGerenciador(*this);
    if (gNSU.isEmpty()) return true;
    if (EnviaDecisao(*this, copia, QStringLiteral("CNF"), linhas)) return true;
    // Kept, with its decision, under a name no later transaction cleans up: the next start settles it.
    GuardaPendenteTEF(copia, pControle);
    MessageDlg(sErroTEF, mtWarning, mbOK);
    return false;
}

namespace {

// The outcome of an undone transaction as the cashier is told it, once the manager took the undo.
void AvisaDesfeita(TFuncoesPAF &paf, bool pExibeMensagemTef) {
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
}

// The NCN built from a copy, with the reply fields it sets.
QStringList PedidoNCN(TFuncoesPAF &paf, const QString &copia) {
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
    return linhas;
}

// The undo of NaoConfirmaTransacao; limpa: clean the exchange files and this transaction's copy afterwards
// (the recovery cleans once, after each pending copy was settled). The copies of the sale's other cards are
// left alone: each is deleted only once its own card is settled. found tells whether the copy existed. An
// undo the manager does not take keeps its copy, with its decision, for the next start, which tells the
// outcome then: the cashier is told it once.
bool DesfazTransacao(TFuncoesPAF &paf, int pControle, const QString &pArquivo, bool pExibeMensagemTef,
                     bool limpa, bool *pLevada = nullptr) {
    paf.ExibeMensagem(0, QStringLiteral("Não confirma a transação"));
    // The fields the undo's box shows are this copy's own: never those of the copy undone before it.
    paf.gNomeRede.clear();
    paf.gNSU.clear();
    paf.gValor.clear();
    const QString copia = pArquivo.isEmpty() ? paf.CopiaRespostaTEF(pControle) : pArquivo;
    const bool existe = FileExists(copia);
    bool levada = true;
    if (existe) {
        const QStringList linhas = PedidoNCN(paf, copia);
        AtivaGerenciador(paf);
        levada = EnviaDecisao(paf, copia, QStringLiteral("NCN"), linhas);
        if (!levada) {
            paf.GuardaPendenteTEF(copia, pControle);
            MessageDlg(paf.sErroTEF, mtWarning, mbOK);
        }
    }
    if (levada) AvisaDesfeita(paf, pExibeMensagemTef);
    if (pLevada) *pLevada = levada;
    paf.sDesfechoTEF = !existe  ? TDesfechoNCN::SemCopia
                       : levada ? TDesfechoNCN::Desfeita
                                : TDesfechoNCN::Pendente;
    paf.gNSU.clear();
    if (limpa) paf.ApagaArquivosTEF(pControle);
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
    LimpaCopiaTEF(pControle);
}

void TFuncoesPAF::ApagaArquivosTemporariosTEF() {
    // Only a settled copy goes (its decision acknowledged by the manager); a card still pending keeps its
    // copy, under a name no later transaction's clean-up touches, for the recovery at the next start.
    for (int i = 1; i <= gCartoes; ++i) {
        const QString copia = CopiaRespostaTEF(i);
        if (FileExists(copia) && !FileExists(ArquivoLiquidada(copia)))
            GuardaPendenteTEF(copia, i);
        else
            ApagaCopia(copia);
    }
}

void TFuncoesPAF::LimpaCopiaTEF(int pControle) {
    // A copy whose decision the manager has not acknowledged is still pending: it is kept aside, never lost.
    const QString copia = CopiaRespostaTEF(pControle);
    if (FileExists(copia) && FileExists(ArquivoDecisao(copia)) && !FileExists(ArquivoLiquidada(copia)))
        GuardaPendenteTEF(copia, pControle);
    else
        ApagaCopia(copia);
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

namespace {

// What the exchange folders held when the recovery began: the acknowledgements the manager left ("CNF|id")
// and the requests it had not taken, taken back now (nobody waits for their answers any more).
struct TEstadoPastas {
    QStringList Confirmados, Retirados;
};

TEstadoPastas LePastas(TFuncoesPAF &paf) {
    TEstadoPastas e;
    const auto chave = [](const QByteArray &bytes) {
        return CampoDe(bytes, 0).toUpper() + QLatin1Char('|') + CampoDe(bytes, 1);
    };
    for (int kind = 0; kind <= 2; ++kind) {
        paf.gBandeira = kind;
        paf.CarregarDadosPathTEF();
        const QString sts = paf.gPathRespTEF + QStringLiteral("INTPOS.STS");
        if (FileExists(sts)) e.Confirmados << chave(LeBytes(sts));
        const QString req = paf.gPathReqTEF + QStringLiteral("IntPos.001");
        const QByteArray pedido = LeBytes(req);
        if (FileExists(req) && DeleteFile(req)) e.Retirados << chave(pedido);
        DeleteFile(paf.gPathReqTEF + QStringLiteral("IntPos.tmp"));
    }
    paf.gBandeira = 0;
    paf.CarregarDadosPathTEF();
    return e;
}

QStringList ListaCopias(const QString &pasta) {
    QDir dir(pasta);
    dir.setNameFilters({QStringLiteral("*.001")});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList arquivos;
    for (const QString &nome : dir.entryList())
        arquivos << pasta + nome;
    return arquivos;
}

// Step 2: a reply left in the reply folder is kept beside the program, unless a saved copy already holds its
// transaction (it is then settled once, with that copy).
void GuardaRespostaPendente(TFuncoesPAF &paf, const QString &temp) {
    const QString resposta = paf.gPathRespTEF + QStringLiteral("INTPOS.001");
    if (!FileExists(resposta)) return;
    const QByteArray bytes = LeBytes(resposta);
    const QString chave = ChaveTransacao(bytes);
    for (const QString &copia : ListaCopias(paf.PastaCopiasTEF()))
        if (ChaveTransacao(LeBytes(copia)) == chave) return;
    GravaBytes(FileExists(temp) ? paf.CopiaSeguraTEF(0) : temp, bytes);
}

// How much a copy knows of its transaction: the mark of its acknowledged decision, its decision, its zelimo,
// its top-up.
int Conhece(const QString &copia) {
    constexpr std::pair<const char *, int> cPesos[] = {{".fim", 8}, {".dec", 4}, {".zel", 2}, {".rec", 1}};
    int peso = 0;
    for (const auto &[ext, p] : cPesos)
        if (FileExists(Lado(copia, ext))) peso += p;
    return peso;
}

// Step 3's files, one per transaction (by identification and NSU): of two copies of one transaction (the
// numbered copy and its kept reply, a copy and its safe copy) the one that knows more stays, with what the
// other knew besides. Sidecars without their copy go.
QStringList CopiasPendentes(TFuncoesPAF &paf) {
    QStringList copias;
    QHash<QString, qsizetype> porChave;
    for (const QString &arquivo : ListaCopias(paf.PastaCopiasTEF())) {
        const QString chave = ChaveTransacao(LeBytes(arquivo));
        const qsizetype i = porChave.value(chave, -1);
        if (chave.startsWith(QLatin1Char('|')) || i < 0) {
            porChave.insert(chave, copias.size());
            copias << arquivo;
            continue;
        }
        const bool fica = Conhece(arquivo) > Conhece(copias[i]);
        const QString mantida = fica ? arquivo : copias[i], outra = fica ? copias[i] : arquivo;
        for (const char *ext : cLados)
            if (!FileExists(Lado(mantida, ext)) && FileExists(Lado(outra, ext)))
                GravaBytes(Lado(mantida, ext), LeBytes(Lado(outra, ext)));
        ApagaCopia(outra);
        copias[i] = mantida;
    }
    QDir dir(paf.PastaCopiasTEF());
    for (const char *ext : cLados)
        for (const QString &nome :
             dir.entryList({QStringLiteral("INTPOS*") + QLatin1String(ext)}, QDir::Files))
            if (!FileExists(dir.filePath(ChangeFileExt(nome, QStringLiteral(".001")))))
                DeleteFile(dir.filePath(nome));
    return copias;
}

// What the recovery did, for the payments it undoes and the cashier's messages.
struct TRecuperacao {
    QString NSUs;
    QList<std::pair<int, QString>> Desfeitos; // zelimo and NSU of each undone transaction
    bool Avisa = false;                       // an undo to tell (the dedicated manager's warning)
};

// Whether the copy is to be confirmed: as the manager already has it decided; else an undo once decided
// stands; else by its zelimo: confirmed with it, undone when the zelimo was not confirmed (the closing
// confirms its transactions only once the sale is booked). With the first kind of manager every other copy is
// undone; with the others a copy of no zelimo (administrative function, top-up) is confirmed and a copy whose
// zelimo cannot be told is undone, so nothing unbooked is charged.
bool ConfirmaCopia(const TFuncoesPAF &paf, const TDecisao &d, bool levada, int zelimo) {
    if (levada) return d.Tipo == QLatin1String("CNF");
    if (d.Tipo == QLatin1String("NCN")) return false;
    if (paf.sTipoTef == 0) return zelimo > 0 && SituacaoBaixaZelimo(zelimo) == TSituacaoBaixa::Baixado;
    return zelimo == 0 || (zelimo > 0 && SituacaoBaixaZelimo(zelimo) != TSituacaoBaixa::Aberto);
}

// Whether the manager already has the copy's decision: acknowledged before the stop, in the folders at
// start, or within the status bound now (a request it took just before the stop). A request taken back at
// start was never delivered.
bool DecisaoLevada(TFuncoesPAF &paf, const QString &arquivo, const TDecisao &d, const TEstadoPastas &pastas) {
    if (FileExists(ArquivoLiquidada(arquivo))) return true;
    if (d.Tipo.isEmpty()) return false;
    const QString chave = d.Tipo + QLatin1Char('|') + d.Id;
    if (pastas.Retirados.contains(chave)) return false;
    if (pastas.Confirmados.contains(chave) || pastas.Confirmados.contains(d.Tipo + QLatin1Char('|'))) {
        RenameFile(ArquivoDecisao(arquivo), ArquivoLiquidada(arquivo));
        return true;
    }
    return EsperaConfirmacaoSTS(paf, arquivo, d.Tipo, d.Id);
}

// Step 3 for one copy: settled once, by its decision or its zelimo; kept aside for the next start when the
// manager does not take it or its top-up's row cannot be written.
void LiquidaCopia(TFuncoesPAF &paf, const QString &arquivo, const TEstadoPastas &pastas, TRecuperacao &r) {
    paf.gBandeira = paf.RetornaNumeroBandeiraTEF(arquivo);
    paf.CarregarDadosPathTEF();
    const int zelimo = ZelimoDaCopia(arquivo);
    const QString nsu = CampoDe(LeBytes(arquivo), 12);
    const TDecisao d = LeDecisao(FileExists(ArquivoLiquidada(arquivo)) ? ArquivoLiquidada(arquivo)
                                                                       : ArquivoDecisao(arquivo));
    // A decision the manager has was told to the cashier then: what is left is done without a word.
    const bool levada = DecisaoLevada(paf, arquivo, d, pastas);
    const bool confirma = ConfirmaCopia(paf, d, levada, zelimo);
    if (confirma) {
        if (!levada) {
            if (!paf.ConfirmaTransacao(1, arquivo)) return; // kept aside by the confirmation
            if (!paf.gNSU.isEmpty()) r.NSUs += paf.gNSU + QStringLiteral(",");
        }
        // A top-up is recorded once the manager took its confirmation.
        if (!GravaRecargaDaCopia(paf, arquivo)) {
            paf.GuardaPendenteTEF(arquivo, 1);
            return;
        }
    } else {
        bool desfeita = true;
        if (!levada) DesfazTransacao(paf, 1, arquivo, paf.sTipoTef == 0, false, &desfeita);
        if (!desfeita) return; // kept aside by the undo
        r.Desfeitos.append({qMax(zelimo, 0), nsu});
        r.Avisa = r.Avisa || !levada;
    }
    Sleep(static_cast<unsigned>(qMax(gPausaTEF, 0)));
    ApagaCopia(arquivo);
}

} // namespace

void TFuncoesPAF::VerificaResolvePendenciaTEF() {
    const TEstadoPastas pastas = LePastas(*this);
    const QString temp =
        ArqTemp.isEmpty() ? PastaCopiasTEF() + QStringLiteral("INTPOS.001") : NativePath(ArqTemp);
    GuardaRespostaPendente(*this, temp);
    TRecuperacao r;
    for (const QString &arquivo : CopiasPendentes(*this))
        LiquidaCopia(*this, arquivo, pastas, r);
    // Whatever is still pending stands under a safe name: the clean-up touches none of it.
    ApagaArquivosTEF(1);
    ApagaArquivosTemporariosTEF();
    // A card undone on a zelimo still open is no longer paid, with either kind of manager: the next closing
    // charges it again.
    for (const auto &[zelimo, nsu] : r.Desfeitos)
        if (zelimo > 0 && SituacaoBaixaZelimo(zelimo) == TSituacaoBaixa::Aberto)
            ApagaPagamentosDesfeitos(zelimo, nsu);

    if (sTipoTef != 1) return;
    if (r.Avisa)
        MessageDlg(QStringLiteral("Transação nao efetuada. Favor reter o cupom!!!"), mtWarning, mbOK);
    if (!r.NSUs.isEmpty()) {
        r.NSUs.chop(1);
        MessageDlg(QStringLiteral("Transação TEF efetuada. Favor re-imprimir último cupom.\r\nNSU(s): ") +
                       r.NSUs + QStringLiteral("\r\nPara Rede Cielo utilizar últimos 6 digitos"),
                   mtWarning, mbOK);
    }
}

// ---- Administrative function and top-up ------------------------------------------------------------------

namespace {

// The manager must answer before a transaction is asked of it: started when it does not, and when it
// cannot be started the cashier is told so, as on the sale road. False: nothing is asked.
bool GerenciadorAtivo(TFuncoesPAF &paf) {
    if (paf.VerificaGerenciadorPadrao()) return true;
    paf.RestauraAplicativo();
    MessageDlg(cGerenciadorDesativado, mtInformation, mbOK);
    if (paf.AbreGerenciadorPadrao()) return true;
    MessageDlg(cSemGerenciador, mtInformation, mbOK);
    return false;
}

// A message of the manager or of the exchange, shown only when there is one.
void MostraMensagem(const QString &mensagem) {
    if (!Trim(mensagem).isEmpty()) ShowMessage(mensagem);
}

// The conversation of transaction 1 the screens run for the administrative function and a top-up: the
// request, the reply, then the receipt and its confirmation. With the dial manager the input is blocked from
// the approval on and released before every question and before the confirmation.
bool TransacaoUnicaTEF(TFuncoesPAF &paf, const std::function<bool()> &pedido,
                       const std::function<void()> &aprovada) {
    const auto libera = qScopeGuard([] { BlockInput(false); });
    paf.ApagaArquivosTEF(1);
    paf.gBandeira = 0;
    paf.CarregarDadosPathTEF();
    if (!GerenciadorAtivo(paf)) return false;
    pedido();
    bool aprovado = false;
    QString mensagem;
    paf.AnalizaArquivoRetorno(aprovado, mensagem, 1);
    paf.RestauraAplicativo();
    if (!aprovado) {
        paf.ApagaArquivosTEF(1);
        paf.RestauraAplicativo();
        MostraMensagem(mensagem.isEmpty() ? paf.sErroTEF : mensagem);
        return false;
    }
    // A reply without receipt lines is kept as the copy too: a confirmation the manager does not take then
    // leaves it for the next start, as the message says.
    if (paf.gQuantLinhas < 1) paf.SalvaCopiaTEF(1, LeBytes(paf.gPathRespTEF + QStringLiteral("INTPOS.001")));
    // A top-up is recorded only once the manager took its confirmation: an undone one never counts. Its row
    // is noted beside the copy until then, for the recovery at start when the manager does not take it now.
    const auto confirma = [&] {
        if (!paf.ConfirmaTransacao(1) || !aprovada) return;
        aprovada();
        DeleteFile(TFuncoesPAF::ArquivoRecargaTEF(paf.CopiaRespostaTEF(1)));
    };
    const bool discado = paf.sTipoTef == 0;
    const auto bloqueia = [discado](bool b) {
        if (discado) BlockInput(b);
    };
    bloqueia(true);
    if (paf.gQuantLinhas < 1) {
        bloqueia(false);
        confirma();
        paf.ApagaArquivosTEF(1);
        MostraMensagem(mensagem);
        return true;
    }
    paf.ExibeMensagem(2, mensagem);
    const int vias = paf.sTEFViaUnica && paf.gImprimeCampo29 ? 2 : 1;
    for (;;) {
        if (paf.ImprimeTransacaoTEFNFCe(1, vias, 1, QStringLiteral("0"), QStringLiteral("0"), 0)) {
            bloqueia(false);
            confirma();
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
            confirma();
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
    xRecargaTEF = true;
    sRecargaDDDTEF = pDDD;
    sRecargaCelularTEF = pNumTel;
    const auto fim = qScopeGuard([this] { xRecargaTEF = false; });
    return TransacaoUnicaTEF(
        *this, [&] { return FuncaoVendaRecarga(pDDD, pNumTel, pCEP); }, GravaRecarga);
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
