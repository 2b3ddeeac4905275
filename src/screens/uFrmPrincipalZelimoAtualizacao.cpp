// The self-update of the main window: the automatic and manual checks, the updater left by an update, the
// executable swap and the server address (Alt+X).
// Nothing downloaded is unpacked, run or installed before its detached signature ("<file>.sig" beside it)
// is checked against the public key of the installation, and before the signed manifest (UPDATE.INI) names it
// with its SHA-256 digest and a version above the running one: a signature covers a file's bytes, not its
// name or release, so an older signed package, updater or executable served beside a newer manifest is
// refused. A file that fails is deleted and the road stops as on a failed download.
#include "uFrmPrincipalZelimo.h"

#include "Assinatura.h"
#include "Forms.h"
#include "IniFiles.h"
#include "Instalacao.h"
#include "Paths.h"
#include "SingleInstance.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QInputDialog>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <optional>

namespace {

// The system's names of the update and executable files and their names here: executables carry no ".exe"
// on Linux. Names not in the table (UPDATE.INI, VersaoAtual.zip, zelimo.zip) are kept as they are.
struct TNomeArquivo {
    const char *Sistema;
    const char *Local;
};
constexpr TNomeArquivo kNomes[] = {
    {"zelimo.exe", "zelimo"},           // the terminal itself
    {"Zelimo.Exe", "zelimo"},           // the executable the package updater replaces
    {"zelimo_novo.exe", "zelimo_novo"}, // the new executable the manual updater leaves
    {"zelimo_old.exe", "zelimo_old"},   // the previous executable after the swap
    {"VersaoAtual.exe", "VersaoAtual"}, // updater inside the automatic package
    {"Atualizador.exe", "Atualizador"}, // updater of the manual update
    {"_updates.exe", "_updates"},       // updater run when the marker is present at show
    {"updates.exe", "updates"},         // its marker
};

const QString kSecaoUpdate = QStringLiteral("ZELIMO");
// The manifest's list of the files an update brings, by their system names: "version;SHA-256 in hex".
const QString kSecaoArquivos = QStringLiteral("ARQUIVOS");

QString ChavePublica() {
    return LeInstalacao(QString::fromLatin1(Instalacao::CHAVE_PUBLICA_ATUALIZACAO));
}

// A file and its signature: both downloads must arrive.
bool BaixaAssinado(const QString &url, const QString &arquivo) {
    return BaixaArquivoURL(url, arquivo) &&
           BaixaArquivoURL(url + cExtensaoAssinatura, arquivo + cExtensaoAssinatura);
}

// The wait dialog and the URL cache are always put back, however the check ends.
class TEtapaAtualizacao {
public:
    explicit TEtapaAtualizacao(QWidget *janela) : FJanela(janela) {}
    ~TEtapaAtualizacao() {
        LimpaCacheInternet();
        MostraAguarde(FJanela, false, QString());
    }
    TEtapaAtualizacao(const TEtapaAtualizacao &) = delete;
    TEtapaAtualizacao &operator=(const TEtapaAtualizacao &) = delete;

private:
    QWidget *FJanela;
};

// A version's fields ("2.0.4.7" → 2, 0, 4, 7) as digit texts without leading zeros, so two fields compare
// as numbers of any length; empty when the text is no version.
QStringList CamposVersao(const QString &texto) {
    QStringList campos = texto.trimmed().split(QLatin1Char('.'));
    for (QString &c : campos) {
        if (c.isEmpty() || SomenteNumeros(c) != c) return {};
        while (c.size() > 1 && c.at(0) == QLatin1Char('0'))
            c.remove(0, 1);
    }
    return campos;
}

// Field by field, a missing field counting 0: -1, 0 or 1; empty when either is no version.
std::optional<int> ComparaVersoes(const QString &a, const QString &b) {
    const QStringList x = CamposVersao(a), y = CamposVersao(b);
    if (x.isEmpty() || y.isEmpty()) return std::nullopt;
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const QString p = x.value(i, QStringLiteral("0")), q = y.value(i, QStringLiteral("0"));
        if (p.size() != q.size()) return p.size() < q.size() ? -1 : 1;
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

// What the manifest says of one file.
struct TEntradaManifesto {
    QString Versao;
    QByteArray Digest; // 32 bytes
};

std::optional<TEntradaManifesto> EntradaManifesto(const QString &manifesto, const QString &nomeSistema) {
    static const QRegularExpression forma(QStringLiteral("^\\s*([0-9.]+)\\s*;\\s*([0-9A-Fa-f]{64})\\s*$"));
    const QRegularExpressionMatch m =
        forma.match(TIniFile(manifesto).ReadString(kSecaoArquivos, nomeSistema, QString()));
    if (!m.hasMatch()) return std::nullopt;
    return TEntradaManifesto{m.captured(1), QByteArray::fromHex(m.captured(2).toLatin1())};
}

QByteArray DigestArquivo(const QString &arquivo) {
    QFile f(arquivo);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !digest.addData(&f)) return {};
    return digest.result();
}

// Whether a file is the one the signed manifest beside the program names under that system name (its digest).
bool DigestConfere(const QString &arquivo, const QString &nomeSistema) {
    const QString manifesto = FindFile(TFrmPrincipalZelimo::ArquivoPrograma(QStringLiteral("UPDATE.INI")));
    const std::optional<TEntradaManifesto> entrada = EntradaManifesto(manifesto, nomeSistema);
    return entrada && DigestArquivo(arquivo) == entrada->Digest;
}

void RegistraFalhaAtualizacao(const QString &falha) {
    try {
        GravaLogErro(QStringLiteral("Atualizacao"), QStringLiteral("Atualização do sistema"), falha);
    } catch (const std::exception &) {
        // The log is a help for support; the update road stops either way.
    }
}

} // namespace

// ---- Rules ------------------------------------------------------------------------------------------------

// Versions compare field by field ("1.0.0.10" is below "2.0.0.0"), so an offered version lower than the
// running one is never taken as newer.
bool AtualizacaoDevida(const QString &versaoAtual, const QString &versaoOferecida) {
    return ComparaVersoes(versaoAtual, versaoOferecida) == -1;
}

bool VersaoManualMenor(const QString &versaoAtual, const QString &versaoOferecida) {
    for (const QString &v : {versaoAtual, versaoOferecida})
        if (CamposVersao(v).isEmpty())
            throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(QString(v).remove(QLatin1Char('.'))));
    return ComparaVersoes(versaoAtual, versaoOferecida) == -1;
}

bool EnderecoServidorValido(const QString &endereco) {
    static const QRegularExpression forma(
        QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9.-]+)(:([0-9]{1,5}))?$"));
    const QRegularExpressionMatch m = forma.match(endereco);
    if (!m.hasMatch()) return false;
    if (m.hasCaptured(3)) {
        const int porta = m.captured(3).toInt();
        if (porta < 1 || porta > 65535) return false;
    }
    const QString host = m.captured(1);
    if (host.startsWith(QLatin1Char('['))) {
        QHostAddress ip;
        return ip.setAddress(host.mid(1, host.size() - 2)) && ip.protocol() == QAbstractSocket::IPv6Protocol;
    }
    if (host.size() > 253) return false;
    static const QRegularExpression rotulo(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    const QStringList rotulos = host.split(QLatin1Char('.'));
    bool numerico = true;
    for (const QString &r : rotulos) {
        if (!rotulo.match(r).hasMatch()) return false;
        numerico = numerico && SomenteNumeros(r) == r;
    }
    // All-digit labels are an IPv4 address: four numbers up to 255.
    if (!numerico) return true;
    if (rotulos.size() != 4) return false;
    for (const QString &r : rotulos)
        if (r.size() > 3 || r.toInt() > 255) return false;
    return true;
}

// ---- Files ------------------------------------------------------------------------------------------------

QString TFrmPrincipalZelimo::NomeArquivo(const QString &nomeSistema) {
    for (const TNomeArquivo &n : kNomes)
        if (nomeSistema == QLatin1String(n.Sistema)) return QString::fromLatin1(n.Local);
    return nomeSistema;
}

QString TFrmPrincipalZelimo::ArquivoPrograma(const QString &nomeSistema) {
    return ProgramFolder() + NomeArquivo(nomeSistema);
}

QString TFrmPrincipalZelimo::URLAtualizacao() {
    QString url = LeInstalacao(QString::fromLatin1(Instalacao::URL_ATUALIZACAO)).trimmed();
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
    return url;
}

QString TFrmPrincipalZelimo::EnderecoComEsquemaAtualizacao(const QString &endereco) {
    const QString esquema = QUrl(URLAtualizacao()).scheme();
    QUrl url(endereco);
    if (esquema.isEmpty() || !url.isValid() || url.scheme() == esquema) return endereco;
    url.setScheme(esquema);
    return url.toString();
}

QString TFrmPrincipalZelimo::RecusaDoManifesto(const QString &arquivo, const QString &nomeSistema) {
    const QString nome = ExtractFileName(arquivo);
    const QString manifesto = FindFile(ArquivoPrograma(QStringLiteral("UPDATE.INI")));
    if (!FileExists(manifesto) || !VerificaAssinaturaArquivo(manifesto, ChavePublica()))
        return QStringLiteral("Manifesto da atualização ausente ou com assinatura inválida: ") + nome;
    const std::optional<TEntradaManifesto> entrada = EntradaManifesto(manifesto, nomeSistema);
    if (!entrada) return QStringLiteral("Arquivo ausente do manifesto da atualização: ") + nome;
    if (DigestArquivo(arquivo) != entrada->Digest)
        return QStringLiteral("Arquivo diferente do que o manifesto da atualização descreve: ") + nome;
    if (!AtualizacaoDevida(VersaoExecutavel(), entrada->Versao))
        return QStringLiteral("Versão %1 de %2 não é posterior à instalada (%3)")
            .arg(entrada->Versao, nome, VersaoExecutavel());
    return {};
}

bool TFrmPrincipalZelimo::VerificaArquivo(const QString &arquivo, const QString &nomeSistema) {
    QString falha;
    if (!VerificaAssinaturaArquivo(arquivo, ChavePublica()))
        falha = QStringLiteral("Assinatura inválida ou ausente: ") + ExtractFileName(arquivo);
    else if (!nomeSistema.isEmpty())
        falha = RecusaDoManifesto(arquivo, nomeSistema);
    if (falha.isEmpty()) return true;
    RegistraFalhaAtualizacao(falha);
    DeleteFile(arquivo);
    DeleteFile(arquivo + cExtensaoAssinatura);
    return false;
}

void TFrmPrincipalZelimo::ExecutaAtualizador(const QString &arquivo, const QStringList &argumentos) {
    // Unpacked and downloaded files arrive without the execute permission.
    QFile::setPermissions(arquivo, QFile::permissions(arquivo) | QFile::ExeOwner | QFile::ExeUser);
    if (!ExecutaPrograma(arquivo, argumentos))
        throw Exception(QStringLiteral("Não foi possível executar ") + ExtractFileName(arquivo) +
                        QStringLiteral("!"));
}

// ---- Updater left at show ------------------------------------------------------------------------------

void TFrmPrincipalZelimo::ExecutaUpdatesPendente() {
    if (!FileExists(FindFile(ArquivoPrograma(QStringLiteral("updates.exe"))))) return;
    try {
        MostraAguarde(this, true, QStringLiteral("Procurando por atualizações do sistema!"));
        const QString updates = FindFile(ArquivoPrograma(QStringLiteral("_updates.exe")));
        if (VerificaArquivo(updates, QStringLiteral("_updates.exe"))) ExecutaAtualizador(updates, {});
        MostraAguarde(this, false, QString());
    } catch (const Exception &e) {
        MostraAguarde(this, false, QString());
        MessageDlg(e.Message(), mtError, mbOK);
    }
}

// ---- Automatic check -----------------------------------------------------------------------------------

void TFrmPrincipalZelimo::timeAtualizacaoTimer() {
    timeAtualizacao->stop();
    MostraAguarde(this, true, QStringLiteral("Verificando se tem atualizações"));
    LimpaCacheInternet();
    const TEtapaAtualizacao etapa(this);
    for (const char *nome : {"VersaoAtual.exe", "VersaoAtual.zip", "UPDATE.INI"}) {
        const QString arquivo = FindFile(ArquivoPrograma(QLatin1String(nome)));
        if (!FileExists(arquivo)) continue;
        DeleteFile(arquivo);
        Sleep(500);
    }
    MostraAguarde(this, true, QStringLiteral("Realizando download de parametros"));
    const QString base = URLAtualizacao();
    const QString ini = ArquivoPrograma(QStringLiteral("UPDATE.INI"));
    QString atual;
    bool devida = false;
    // UPDATE.INI decides whether an update runs: it is read only with a valid signature beside it.
    if (!base.isEmpty() && BaixaAssinado(base + QStringLiteral("UPDATE.INI"), ini) && VerificaArquivo(ini)) {
        atual = TIniFile(ini).ReadString(kSecaoUpdate, QStringLiteral("ATUAL"), QString());
        devida = AtualizacaoDevida(VersaoExecutavel(), atual);
    }
    if (!devida) {
        Timer1->start();
        return;
    }
    ShowMessage(QStringLiteral("O sistema será atualizado para a versão ") + atual + QStringLiteral("!"));
    const QString pacote = ArquivoPrograma(QStringLiteral("VersaoAtual.zip"));
    if (!FileExists(pacote)) {
        MostraAguarde(this, true, QStringLiteral("Realizando download do atualizador"));
        if (!BaixaAssinado(base + QStringLiteral("VersaoAtual.zip"), pacote)) {
            ShowMessage(
                QStringLiteral("Erro ao baixar o atualizador. Entre em contato com o suporte técnico!"));
            return;
        }
    }
    MostraAguarde(this, true, QStringLiteral("Preparando os arquivos"));
    if (!VerificaArquivo(pacote, QStringLiteral("VersaoAtual.zip"))) return;
    if (!ExtraiZip(pacote)) {
        RegistraFalhaAtualizacao(QStringLiteral("Pacote não pôde ser extraído: ") + ExtractFileName(pacote));
        return;
    }
    const QString atualizador = FindFile(ArquivoPrograma(QStringLiteral("VersaoAtual.exe")));
    if (!VerificaArquivo(atualizador, QStringLiteral("VersaoAtual.exe"))) return;
    MostraAguarde(this, false, QString());
    ExecutaAtualizador(atualizador,
                       {base + QStringLiteral("zelimo.zip"), NomeArquivo(QStringLiteral("Zelimo.Exe"))});
    Application->Terminate();
}

// ---- Manual update -------------------------------------------------------------------------------------

void TFrmPrincipalZelimo::ProcurarAtualizacaoClick() {
    timeAtualizacao->stop();
    const QString ini = ArquivoPrograma(QStringLiteral("UPDATE.INI"));
    // "update.ini" and "UPDATE.INI" are one file: names are matched without case.
    DeleteFile(FindFile(ini));
    // No proxy: the downloads go straight to the support address, in the update address's scheme (https
    // when it gives it), as the automatic check's.
    const QString suporte = EnderecoComEsquemaAtualizacao(gURLSuporte);
    const QString url = suporte + QStringLiteral("UPDATE.INI");
    if (!BaixaAssinado(url, ini)) throw Exception(QStringLiteral("Falha ao baixar o arquivo ") + url);
    if (!VerificaArquivo(ini)) return;
    const QString atualizador = ArquivoPrograma(QStringLiteral("Atualizador.exe"));
    // An updater left by an earlier update that is not the one this manifest names is fetched again.
    if (const QString presente = FindFile(atualizador);
        FileExists(presente) && !DigestConfere(presente, QStringLiteral("Atualizador.exe"))) {
        DeleteFile(presente);
        DeleteFile(presente + cExtensaoAssinatura);
    }
    if (!FileExists(FindFile(atualizador))) {
        const QString urlAtualizador = suporte + NomeArquivo(QStringLiteral("Atualizador.exe"));
        if (!BaixaAssinado(urlAtualizador, atualizador))
            throw Exception(QStringLiteral("Falha ao baixar o arquivo ") + urlAtualizador);
    }
    QString atual, data, correcao;
    if (FileExists(FindFile(ini))) {
        const TIniFile update(FindFile(ini));
        atual = update.ReadString(kSecaoUpdate, QStringLiteral("ATUAL"), QString());
        data = update.ReadString(kSecaoUpdate, QStringLiteral("DATA"), QString());
        correcao = update.ReadString(kSecaoUpdate, QStringLiteral("CORRECAO"), QString());
    }
    if (!VersaoManualMenor(VersaoExecutavel(), atual)) return;
    const QString pergunta = QStringLiteral("Existe uma nova versão disponivel.\n\rDo dia: ") + data +
                             QStringLiteral(" Alterações: ") + correcao;
    if (Application->MessageBox(pergunta, Application->Title, MB_OKCANCEL) != IDOK) return;
    const QString verificado = FindFile(atualizador);
    if (!VerificaArquivo(verificado, QStringLiteral("Atualizador.exe"))) return;
    ExecutaAtualizador(verificado,
                       {QStringLiteral("zelimo/"), NomeArquivo(QStringLiteral("zelimo_novo.exe")),
                        EnderecoComEsquemaAtualizacao(QStringLiteral("http://") + gIPServidor +
                                                      QStringLiteral("/suporte/"))});
}

// ---- Executable swap -----------------------------------------------------------------------------------

bool TFrmPrincipalZelimo::TrocaExecutavel() {
    const QString novo = FindFile(ArquivoPrograma(QStringLiteral("zelimo_novo.exe")));
    if (!FileExists(novo)) return false;
    // The new executable replaces the terminal: it is installed only with a valid signature, as the manifest
    // beside it names it, and newer than the running one.
    if (!VerificaArquivo(novo, QStringLiteral("zelimo_novo.exe"))) return false;
    const QString atual = ArquivoPrograma(QStringLiteral("zelimo.exe"));
    const QString antigo = ArquivoPrograma(QStringLiteral("zelimo_old.exe"));
    if (FileExists(atual) && !RenameFile(atual, antigo)) return false;
    if (!RenameFile(novo, atual)) return false;
    DeleteFile(novo + cExtensaoAssinatura);
    QFile::setPermissions(atual, QFile::permissions(atual) | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

void TFrmPrincipalZelimo::VerificaNovaVersao() {
    DeleteFile(FindFile(ArquivoPrograma(QStringLiteral("zelimo_old.exe"))));
    if (!FileExists(FindFile(ArquivoPrograma(QStringLiteral("zelimo_novo.exe"))))) return;
    ShowMessage(QStringLiteral(
        "Existe uma nova versão do zelimo, esse sistema irá reiniciar para iniciar sua nova versão."));
    if (!TrocaExecutavel()) return;
    // The new copy must find the single-instance mutex free.
    LiberaMutexInstanciaUnica();
    ExecutaPrograma(ArquivoPrograma(QStringLiteral("zelimo.exe")));
    Application->Terminate();
}

bool TFrmPrincipalZelimo::FormCloseQuery() {
    DeleteFile(FindFile(ArquivoPrograma(QStringLiteral("zelimo_old.exe"))));
    if (TrocaExecutavel()) Application->Terminate();
    return true;
}

// ---- Server address ------------------------------------------------------------------------------------

void TFrmPrincipalZelimo::ActAlteraIPServerExecute() {
    const QString endereco =
        InputBox(QStringLiteral("Alterar IP Servidor"), QStringLiteral("Novo IP:"), gIPServidor).trimmed();
    if (!EnderecoServidorValido(endereco)) {
        MessageDlg(QStringLiteral("Endereço do servidor inválido! Informe o IP ou o nome do servidor, com a "
                                  "porta se houver (exemplo: 192.168.0.10 ou servidor:8080)."),
                   mtWarning, mbOK);
        return;
    }
    gIPServidor = endereco;
    if (FPAF) FPAF->GravaArqINI(FPAF->gSerial, FPAF->gGT, FPAF->gMD5, FPAF->gModeloECF);
}
