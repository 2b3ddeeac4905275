// The connection data module: ConfigZel.ini, the till, tables and integration-server connections, and the
// top-up of the invoice-number pool.
#include "uDmConexao.h"

#include "Dialogs.h"
#include "EsperaComando.h"
#include "FalhaDisco.h"
#include "Forms.h"
#include "IniFiles.h"
#include "Instalacao.h"
#include "Paths.h"
#include "ProtectedStorage.h"
#include "SqlExpr.h"
#include "uConexaoTLS.h"
#include "uLibrary.h"
#include "uTextoINI.h"

#include <algorithm>
#include <array>
#include <optional>
#include <QApplication>
#include <QRegularExpression>

TDmConexao *DmConexao = nullptr;

namespace {

const QString sDADOS = QStringLiteral("DADOS");
const QString sRETAGUARDA = QStringLiteral("RETAGUARDA");
const QString sSERVIDOR = QStringLiteral("SERVIDOR");
const QString sCONTROLE = QStringLiteral("CONTROLE_SEQUENCIAL");

// The hourglass while a step runs; the normal cursor again however it ends.
class TCursorEspera {
public:
    TCursorEspera() {
        if (qApp) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TCursorEspera() { Normal(); }
    void Normal() {
        if (FAtivo && qApp) QApplication::restoreOverrideCursor();
        FAtivo = false;
    }

private:
    bool FAtivo = true;
};

QString CaminhoPadraoBanco() {
    return ProgramFolder() + QStringLiteral("Dados/DADOS.FDB");
}

QString SenhaPadraoBanco() {
    return LeInstalacao(QStringLiteral("SENHA_ADMIN_BANCO"));
}

// A "host:port" server address: the host and the port written after it.
void SeparaPorta(const QString &endereco, QString &host, QString &porta) {
    static const QRegularExpression re(QStringLiteral("^(.*):(\\d+)$"));
    const auto m = re.match(Trim(endereco));
    if (m.hasMatch() && !m.captured(1).contains(QLatin1Char(':'))) {
        host = m.captured(1);
        porta = m.captured(2);
    } else {
        host = Trim(endereco);
    }
}

// A database that did not open, for support: the operator's words and the engine's own text (whatever kind of
// failure kept it), in the error log. A log that cannot be written is no reason to lose the start's message.
void RegistraFalhaAbertura(const QString &arquivo, const std::exception &e) {
    QString falha = TextoErro(e);
    if (const QString detalhe = DetalheMotor(e); !detalhe.isEmpty()) falha += QStringLiteral(" - ") + detalhe;
    try {
        GravaLogErro(arquivo, QStringLiteral("DataModuleCreate"), falha);
    } catch (const std::exception &) {
    }
}

// The cause of a failed connect, after the start's own words.
QString ComCausa(const QString &texto, const std::exception &e) {
    return texto + QStringLiteral("\n\n") + TextoErro(e);
}

int ContaUm(TSQLQuery &q, const QString &sql, bool &temLinha) {
    q.Close();
    q.SQL().Clear();
    q.SQL().Add(sql);
    q.Open();
    temLinha = !q.IsEmpty();
    const int valor = temLinha ? q.Fields(0)->AsInteger() : 0;
    q.Close();
    return valor;
}

} // namespace

// ---- [SERVIDOR] forms -------------------------------------------------------------------------------------

bool ServidorEmTextoPuro(const QString &driverGravado) {
    return driverGravado == QLatin1String("PostgreSql");
}

QString LeValorServidor(const QString &gravado, bool textoPuro) {
    return textoPuro ? gravado : Criptografa(DesescapaTextoINI(gravado), cChaveServidor);
}

QString GravaValorServidor(const QString &valor, bool textoPuro) {
    return textoPuro ? valor : EscapaTextoINI(Criptografa(valor, cChaveServidor));
}

QString VinculoConfigZel(const QString &secao, const QString &chave) {
    return VinculoIni(cConfigZel, secao, chave);
}

namespace {

// A password typed into ConfigZel.ini in clear, or sealed in the first form, is sealed bound to its setting
// the next time the file is read. One that does not open (another installation's key) is left as it is.
void SelaSenhasConfigZel(TIniFile &ini) {
    auto sela = [](const QString &valor, const QString &vinculo) -> std::optional<QString> {
        if (valor.isEmpty() || EhProtegidoVinculado(valor)) return std::nullopt;
        try {
            return Protege(Desprotege(valor), vinculo);
        } catch (const Exception &) {
            return std::nullopt;
        }
    };
    for (const QString &secao : {sDADOS, sRETAGUARDA})
        if (const auto selada = sela(ini.ReadString(secao, QStringLiteral("SENHA"), QString()),
                                     VinculoConfigZel(secao, QStringLiteral("SENHA"))))
            ini.WriteString(secao, QStringLiteral("SENHA"), *selada);
    const QString gravada = ini.ReadString(sSERVIDOR, QStringLiteral("PASSWORD"), QString());
    const bool puro = ServidorEmTextoPuro(ini.ReadString(sSERVIDOR, QStringLiteral("DRIVERNAME"), QString()));
    // The placeholder of a new file is no password, whether in the section's own form or typed in clear.
    if (gravada == QLatin1String(cSenhaServidorModelo) ||
        LeValorServidor(gravada, puro) == QLatin1String(cSenhaServidorModelo))
        return;
    if (const auto selada =
            sela(LeValorServidor(gravada, puro), VinculoConfigZel(sSERVIDOR, QStringLiteral("PASSWORD"))))
        ini.WriteString(sSERVIDOR, QStringLiteral("PASSWORD"), GravaValorServidor(*selada, puro));
}

} // namespace

// ---- The module -------------------------------------------------------------------------------------------

TDmConexao::TDmConexao(TLigacoesConexao ligacoes)
    : ConexaoDBX(std::make_unique<TSQLConnection>()), ConexaoSeq(std::make_unique<TSQLConnection>()),
      ConexaoRet(std::make_unique<TSQLConnection>()), ConexaoSeqSVR(std::make_unique<TSQLConnection>()),
      qryUpdate(std::make_unique<TSQLQuery>()), FDConexaoServer(std::make_unique<TSQLConnection>()),
      Ligacoes(std::move(ligacoes)) {
    for (TSQLConnection *c : {ConexaoDBX.get(), ConexaoSeq.get(), ConexaoRet.get(), ConexaoSeqSVR.get()})
        c->DriverName = QStringLiteral("Firebird");
    for (TSQLConnection *c :
         {ConexaoDBX.get(), ConexaoSeq.get(), ConexaoRet.get(), ConexaoSeqSVR.get(), FDConexaoServer.get()})
        c->ConnectTimeout = igEsperaConexao;
    qryUpdate->SQLConnection = ConexaoDBX.get();
    // The integration server is PostgreSQL unless [SERVIDOR] names Firebird.
    FDConexaoServer->DriverName = QStringLiteral("PostgreSql");
    FDConexaoServer->Port = 5432;
    DmConexao = this;
    // An error that leaves the creation steps goes to the default error box, as for every data module; the
    // operator's choice to end goes on to the main block.
    try {
        DataModuleCreate();
    } catch (const EEncerraPrograma &) {
        DataModuleDestroy();
        DmConexao = nullptr;
        throw;
    } catch (const std::exception &e) {
        Application->HandleException(e);
    }
}

TDmConexao::~TDmConexao() {
    DataModuleDestroy();
    if (gConexaoPrincipal == ConexaoDBX.get()) gConexaoPrincipal = nullptr;
    if (gConexaoRetaguarda == ConexaoRet.get()) gConexaoRetaguarda = nullptr;
    if (gConexaoSequencia == ConexaoSeq.get()) gConexaoSequencia = nullptr;
    if (gConexaoSequenciaSVR == ConexaoSeqSVR.get()) gConexaoSequenciaSVR = nullptr;
    if (gConexaoServidor == FDConexaoServer.get()) gConexaoServidor = nullptr;
    if (DmConexao == this) DmConexao = nullptr;
}

QString TDmConexao::ArquivoINI() {
    return FindFile(ProgramFolder() + cConfigZel);
}

bool TDmConexao::ExisteArquivoINI() {
    return FileExists(ArquivoINI());
}

QString TDmConexao::CaminhoBanco(const QString &valor) {
    // "host:path" and "host/port:path" reach a Firebird server; a one-letter prefix is a drive.
    static const QRegularExpression servidor(QStringLiteral("^[^:/\\\\]{2,}(/\\d+)?:"));
    if (servidor.match(valor).hasMatch()) return valor;
    return NativePath(valor);
}

void TDmConexao::DataModuleCreate() {
    // Step A: the settings file, the till and the tables databases in one attempt.
    try {
        TCursorEspera cursor;
        if (!ExisteArquivoINI()) CriaArquivoINIConexao();
        LeArquivoINIConexao();
        ConectaCaixa();
        ConectaRetaguardaLocal();
        gConexaoPrincipal = ConexaoDBX.get();
        gConexaoRetaguarda = ConexaoRet.get();
    } catch (const std::exception &e) {
        RegistraFalhaAbertura(QStringLiteral("ConexaoDados"), e);
        if (!Confirma(ComCausa(QStringLiteral("Houve uma falha ao conectar ao Banco de Dados (Sessão Dados). "
                                              "Deseja configurar a conexão?"),
                               e),
                      true))
            throw EEncerraPrograma();
        if (Ligacoes.AbreConfiguracao) Ligacoes.AbreConfiguracao(*this);
        try {
            TCursorEspera cursor;
            LeArquivoINIConexao();
            ConectaCaixa();
        } catch (const std::exception &falha) {
            RegistraFalhaAbertura(QStringLiteral("ConexaoDados"), falha);
            Aviso(QStringLiteral("Atenção"),
                  ComCausa(QStringLiteral("Contate o suporte para verificar os motivos de não conseguir "
                                          "conectar ao banco de dados."),
                           falha));
        }
    }

    // Step B: without the tables database the program ends once creation is over.
    try {
        TCursorEspera cursor;
        ConectaRetaguardaLocal();
    } catch (const std::exception &e) {
        RegistraFalhaAbertura(QStringLiteral("ConexaoRetaguarda"), e);
        ShowMessage(QStringLiteral("Falha ao conectar a base de dados. Favor informar a suporte verifique "
                                   "sessão [RETAGUARDA]: ") +
                    TextoErro(e));
        Application->Terminate();
    }

    {
        TCursorEspera cursor;
        Sequencializa();
    }
    gConexaoPrincipal = ConexaoDBX.get();
    gConexaoRetaguarda = ConexaoRet.get();
}

void TDmConexao::DataModuleDestroy() {
    FQrySequencia.reset();
    if (qryUpdate) qryUpdate->Close();
    for (TSQLConnection *c : {ConexaoDBX.get(), ConexaoRet.get(), ConexaoSeq.get(), ConexaoSeqSVR.get()})
        if (c) c->Close();
    if (FDConexaoServer) FDConexaoServer->Close();
}

void TDmConexao::CriaArquivoINIConexao() {
    TIniFile ini(ProgramFolder() + cConfigZel);
    for (const QString &secao : {sDADOS, sRETAGUARDA}) {
        ini.WriteString(secao, QStringLiteral("PATH"), CaminhoPadraoBanco());
        ini.WriteString(secao, QStringLiteral("USUARIO"), QStringLiteral("SYSDBA"));
        ini.WriteString(secao, QStringLiteral("SENHA"),
                        Protege(SenhaPadraoBanco(), VinculoConfigZel(secao, QStringLiteral("SENHA"))));
    }
    // Placeholders only: the real server values are typed in the settings form. No driver is written, so the
    // section is read scrambled: the placeholders are written so too, and a server never configured reads
    // back as "IP aqui", not as a garbled host. The password placeholder stays unsealed: it is no password.
    const std::pair<const char *, QString> modelos[] = {
        {"HOSTNAME", QStringLiteral("IP aqui")},
        {"DATABASE", QStringLiteral("Nome Banco de Dados aqui")},
        {"USER_NAME", QStringLiteral("Usuario do banco")},
        {"PASSWORD", QLatin1String(cSenhaServidorModelo)},
    };
    for (const auto &[chave, modelo] : modelos)
        ini.WriteString(sSERVIDOR, QLatin1String(chave), GravaValorServidor(modelo, false));
    ini.WriteInteger(sCONTROLE, QStringLiteral("RESERVADO"), 1000);
    ini.WriteInteger(sCONTROLE, QStringLiteral("MINIMO"), 100);
}

void TDmConexao::LeArquivoINIConexao() {
    TIniFile ini(ArquivoINI());
    try {
        SelaSenhasConfigZel(ini);
    } catch (const EIniFileException &) {
        // A settings file the terminal may not write still reads.
    }
    const QString senhaPadrao = SenhaPadraoBanco();
    sPathPAF = ini.ReadString(sDADOS, QStringLiteral("PATH"), CaminhoPadraoBanco());
    sUserPAF = ini.ReadString(sDADOS, QStringLiteral("USUARIO"), QStringLiteral("SYSDBA"));
    sPassPAF = Desprotege(ini.ReadString(sDADOS, QStringLiteral("SENHA"), senhaPadrao),
                          VinculoConfigZel(sDADOS, QStringLiteral("SENHA")));
    sPathRET = ini.ReadString(sRETAGUARDA, QStringLiteral("PATH"), CaminhoPadraoBanco());
    sUserRet = ini.ReadString(sRETAGUARDA, QStringLiteral("USUARIO"), QStringLiteral("SYSDBA"));
    sPassRet = Desprotege(ini.ReadString(sRETAGUARDA, QStringLiteral("SENHA"), senhaPadrao),
                          VinculoConfigZel(sRETAGUARDA, QStringLiteral("SENHA")));
    // As stored: the before-connect handler unscrambles them.
    sPathSer = ini.ReadString(sSERVIDOR, QStringLiteral("HOSTNAME"), QStringLiteral("HOSTNAME"));
    sDBSer = ini.ReadString(sSERVIDOR, QStringLiteral("DATABASE"), QStringLiteral("DATABASE"));
    sUserSer = ini.ReadString(sSERVIDOR, QStringLiteral("USER_NAME"), QStringLiteral("USER_NAME"));
    sPassSer = ini.ReadString(sSERVIDOR, QStringLiteral("PASSWORD"), QStringLiteral("PASSWORD"));
    igReservado = ini.ReadInteger(sCONTROLE, QStringLiteral("RESERVADO"), 1000);
    igMinimo = ini.ReadInteger(sCONTROLE, QStringLiteral("MINIMO"), 100);
    igEsperaBloqueio = ini.ReadInteger(sDADOS, QStringLiteral("ESPERA_BLOQUEIO"), 60);
    igEsperaConexao = std::max(0, ini.ReadInteger(sDADOS, QStringLiteral("ESPERA_CONEXAO"), 5));
    igEsperaServidor = std::max(0, ini.ReadInteger(sDADOS, QStringLiteral("ESPERA_SERVIDOR"), 30));
    for (TSQLConnection *c :
         {ConexaoDBX.get(), ConexaoRet.get(), ConexaoSeq.get(), ConexaoSeqSVR.get(), FDConexaoServer.get()})
        c->ConnectTimeout = igEsperaConexao;
    // [DADOS] ESPERA_COMANDO: seconds a statement on the integration server may wait for its answer (30);
    // ESPERA_REDE: seconds its network may stay silent before the connection is given up (20); 0: unbounded.
    DefineEsperasPostgres(FDConexaoServer.get(),
                          std::max(0, ini.ReadInteger(sDADOS, QStringLiteral("ESPERA_COMANDO"), 30)) * 1000,
                          std::max(0, ini.ReadInteger(sDADOS, QStringLiteral("ESPERA_REDE"), 20)));
    gPausaTEF = ini.ReadInteger(QStringLiteral("TEF"), QStringLiteral("TIMER"), 1) * 1000;

    const QString ssl = ini.ReadString(QStringLiteral("CRIPTOGRAFIA"), QStringLiteral("SSLLIB"), QString());
    if (Ligacoes.BibliotecaSSL) Ligacoes.BibliotecaSSL(ssl);
}

void TDmConexao::ConectaCaixa() {
    ConexaoDBX->Close();
    ConexaoDBX->LockTimeout = igEsperaBloqueio > 0 ? igEsperaBloqueio * 1000 : 0;
    ConexaoDBX->ResponseTimeout = igEsperaServidor * 1000;
    ConexaoDBX->Database = CaminhoBanco(sPathPAF);
    NomeiaBancoDados(ConexaoDBX->Database, QStringLiteral("banco de dados do caixa"),
                     QStringLiteral("disco do caixa"));
    ConexaoDBX->User_Name = sUserPAF;
    ConexaoDBX->Password = sPassPAF;
    ConexaoDBX->Open();
}

void TDmConexao::ConectaRetaguardaLocal() {
    ConexaoRet->Close();
    ConexaoRet->LockTimeout = igEsperaBloqueio > 0 ? igEsperaBloqueio * 1000 : 0;
    ConexaoRet->ResponseTimeout = igEsperaServidor * 1000;
    ConexaoRet->Database = CaminhoBanco(sPathRET);
    // The same file as the till's keeps the till's name.
    if (ConexaoRet->Database != CaminhoBanco(sPathPAF))
        NomeiaBancoDados(ConexaoRet->Database, QStringLiteral("banco de dados das mesas"),
                         QStringLiteral("disco do banco de dados das mesas"));
    ConexaoRet->User_Name = sUserRet;
    ConexaoRet->Password = sPassRet;
    ConexaoRet->Open();
}

namespace {

// A host as stored and as read in the section's form: none, or the placeholder of a new file (in that form,
// or typed in clear by an older version), is no server.
bool HostDeServidor(const QString &gravado, const QString &lido) {
    const QString modelo = QLatin1String(cHostServidorModelo);
    return !Trim(lido).isEmpty() && Trim(lido) != modelo && Trim(gravado) != modelo;
}

} // namespace

bool TDmConexao::ServidorConfigurado() {
    if (!ExisteArquivoINI()) return false;
    TIniFile ini(ArquivoINI());
    if (!ini.ValueExists(sSERVIDOR, QStringLiteral("HOSTNAME"))) return false;
    const QString gravado = ini.ReadString(sSERVIDOR, QStringLiteral("HOSTNAME"), QString());
    const bool puro = ServidorEmTextoPuro(ini.ReadString(sSERVIDOR, QStringLiteral("DRIVERNAME"), QString()));
    return HostDeServidor(gravado, LeValorServidor(gravado, puro));
}

bool ServidorIntegracaoConfigurado() {
    return DmConexao ? TDmConexao::ServidorConfigurado() : gConexaoServidor != nullptr;
}

void TDmConexao::FDConexaoServerBeforeConnect() {
    TIniFile ini(ArquivoINI());
    const bool temHost = ini.ValueExists(sSERVIDOR, QStringLiteral("HOSTNAME"));
    sDriveSer = ini.ReadString(sSERVIDOR, QStringLiteral("DRIVERNAME"), QStringLiteral("DRIVERNAME"));
    sPathSer = ini.ReadString(sSERVIDOR, QStringLiteral("HOSTNAME"), QStringLiteral("HOSTNAME"));
    const QString hostGravado = sPathSer;
    sDBSer = ini.ReadString(sSERVIDOR, QStringLiteral("DATABASE"), QStringLiteral("DATABASE"));
    sUserSer = ini.ReadString(sSERVIDOR, QStringLiteral("USER_NAME"), QStringLiteral("USER_NAME"));
    sPassSer = ini.ReadString(sSERVIDOR, QStringLiteral("PASSWORD"), QStringLiteral("PASSWORD"));
    const bool puro = ServidorEmTextoPuro(sDriveSer);
    if (!puro)
        for (QString *v : {&sDriveSer, &sPathSer, &sDBSer, &sUserSer, &sPassSer})
            *v = LeValorServidor(*v, false);

    FDConexaoServer->Close();
    FDConexaoServer->Database.clear();
    FDConexaoServer->User_Name.clear();
    FDConexaoServer->Password.clear();
    FDConexaoServer->HostName.clear();
    // No server: nothing is connected, and no query reaches for a connection without a host.
    if (!temHost || !HostDeServidor(hostGravado, sPathSer)) {
        if (gConexaoServidor == FDConexaoServer.get()) gConexaoServidor = nullptr;
        throw Exception(cServidorNaoConfigurado);
    }
    try {
        const QString driver = UpperCase(Trim(sDriveSer));
        if (driver == QLatin1String("POSTGRESQL")) {
            FDConexaoServer->DriverName = QStringLiteral("PostgreSql");
            FDConexaoServer->Port = 5432;
        } else if (driver == QLatin1String("FIREBIRD")) {
            FDConexaoServer->DriverName = QStringLiteral("Firebird");
            FDConexaoServer->Port = 3050;
        }
        // The TLS the installation asks for; verified when a verify mode is set.
        FDConexaoServer->ConnectOptions =
            ComOpcoesTLS(FDConexaoServer->ConnectOptions,
                         OpcoesTLSServidor(ini, FDConexaoServer->DriverName == QLatin1String("PostgreSql")));
        QString host, porta;
        SeparaPorta(sPathSer, host, porta);
        if (!porta.isEmpty()) FDConexaoServer->Port = porta.toInt();
        FDConexaoServer->User_Name = sUserSer;
        FDConexaoServer->Password =
            Desprotege(sPassSer, VinculoConfigZel(sSERVIDOR, QStringLiteral("PASSWORD")));
        if (FDConexaoServer->DriverName == QLatin1String("Firebird")) {
            // A Firebird server is reached as "host/port:path".
            FDConexaoServer->Database =
                host + QLatin1Char('/') + IntToStr(FDConexaoServer->Port) + QLatin1Char(':') + sDBSer;
        } else {
            FDConexaoServer->HostName = host;
            FDConexaoServer->Database = sDBSer;
        }
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("Erro ao conectar dados\n") + TextoErro(e));
    }
    gConexaoServidor = FDConexaoServer.get();
}

namespace {

// Opens the integration server's connection: a server out of reach raises EServidorInacessivel, any other
// failure as it is; once reached, the next loss is told again.
void AbreServidor(TSQLConnection &conexao) {
    try {
        conexao.Open();
    } catch (const EServidorInacessivel &) {
        throw;
    } catch (const std::exception &e) {
        if (!ServidorInacessivel(e)) throw;
        throw EServidorInacessivel::De(e, EnderecoServidor(conexao));
    }
    MarcaServidorInacessivelAvisado(false);
}

} // namespace

void TDmConexao::ConectaServidor() {
    FDConexaoServer->Close();
    FDConexaoServerBeforeConnect();
    AbreServidor(*FDConexaoServer);
}

void ReconectaServidor() {
    if (DmConexao && DmConexao->FDConexaoServer) {
        DmConexao->ConectaServidor();
        return;
    }
    if (!gConexaoServidor) throw Exception(cServidorNaoConfigurado);
    gConexaoServidor->Close();
    AbreServidor(*gConexaoServidor);
}

// ---- The integration server out of reach ------------------------------------------------------------------

namespace {

// What the PostgreSQL and Firebird clients say of a server they could not reach or lost on the way (a
// server that answers and refuses a login or a database is not among them).
constexpr const char *cFalhasDeRede[] = {
    "Connection refused",
    "could not connect to server",
    "could not translate host name",
    "Name or service not known",
    "Temporary failure in name resolution",
    "No route to host",
    "Network is unreachable",
    "Connection timed out",
    "timeout expired",
    "server closed the connection unexpectedly",
    "no connection to the server",
    "could not send data to server",
    "could not receive data from server",
    "SSL SYSCALL error",
    "terminating connection due to administrator command",
    "the database system is shutting down",
    "the database system is starting up",
    "Connection reset by peer",
    "Unable to complete network request",
    "Error writing data to the connection",
    "Error reading data from the connection",
};

bool gServidorInacessivelAvisado = false;

// How the message of a connect given up at its bound begins.
constexpr char cEsperaEsgotada[] = "Não foi possível falar com o servidor de banco de dados";

// The client's own text, for support: in the error log, never in a box. A log that cannot be written is no
// reason to lose the message.
void RegistraFalhaDeRede(const QString &detalhe) {
    if (detalhe.trimmed().isEmpty()) return;
    try {
        GravaLogErro(QStringLiteral("ServidorIntegracao"), QStringLiteral("Conexão"), detalhe);
    } catch (const std::exception &) {
    }
}

} // namespace

QString EnderecoServidor(const TSQLConnection &conexao) {
    if (conexao.IsFirebird()) return conexao.Database.section(QLatin1Char(':'), 0, 0);
    if (conexao.HostName.isEmpty()) return QString();
    return conexao.HostName +
           (conexao.Port > 0 ? QLatin1Char(':') + QString::number(conexao.Port) : QString());
}

EServidorInacessivel::EServidorInacessivel(const QString &servidor, QString detalhe)
    : EDatabaseError(MensagemServidorInacessivel(servidor)), Detalhe(std::move(detalhe)) {}

EServidorInacessivel::EServidorInacessivel(QString mensagem, QString detalhe, bool)
    : EDatabaseError(std::move(mensagem)), Detalhe(std::move(detalhe)) {}

namespace {

// The failure e met on the integration server of the connection at hand, as EServidorInacessivel.
EServidorInacessivel DoServidorIntegracao(const std::exception &e) {
    return EServidorInacessivel::De(e, gConexaoServidor ? EnderecoServidor(*gConexaoServidor) : QString());
}

} // namespace

EServidorInacessivel EServidorInacessivel::De(const std::exception &e, const QString &servidor) {
    const QString texto = TextoErro(e);
    const QString detalhe = DetalheMotor(e);
    if (texto.startsWith(QString::fromUtf8(cEsperaEsgotada)))
        return EServidorInacessivel(texto.section(QLatin1Char('\n'), 0, 0),
                                    detalhe.isEmpty() ? texto : detalhe, true);
    return EServidorInacessivel(servidor, detalhe.isEmpty() ? texto : detalhe);
}

QString MensagemServidorInacessivel(const QString &servidor) {
    const QString nome =
        servidor.trimmed().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(servidor.trimmed());
    return QStringLiteral("Não foi possível conectar ao servidor de integração%1. Verifique se o computador "
                          "está ligado na rede corretamente e se o servidor de retaguarda está ligado.")
        .arg(nome);
}

bool ServidorInacessivel(const std::exception &e) {
    if (dynamic_cast<const EServidorInacessivel *>(&e) || dynamic_cast<const EConexaoPerdida *>(&e))
        return true;
    const QString texto = TextoErro(e);
    // A connect given up at its bound says so in our words, with the client's text after them.
    if (texto.startsWith(QString::fromUtf8(cEsperaEsgotada))) return true;
    return std::any_of(std::begin(cFalhasDeRede), std::end(cFalhasDeRede), [&texto](const char *falha) {
        return texto.contains(QLatin1String(falha), Qt::CaseInsensitive);
    });
}

QString TextoFalhaServidor(const std::exception &e) {
    if (!ServidorInacessivel(e) || dynamic_cast<const EConexaoPerdida *>(&e)) return TextoErro(e);
    if (const auto *inacessivel = dynamic_cast<const EServidorInacessivel *>(&e)) {
        RegistraFalhaDeRede(inacessivel->Detalhe);
        return inacessivel->Message();
    }
    const EServidorInacessivel inacessivel = DoServidorIntegracao(e);
    RegistraFalhaDeRede(inacessivel.Detalhe);
    return inacessivel.Message();
}

void RelancaFalhaServidor(const std::exception &e) {
    if (!ServidorInacessivel(e) || dynamic_cast<const EServidorInacessivel *>(&e) ||
        dynamic_cast<const EConexaoPerdida *>(&e))
        throw;
    throw DoServidorIntegracao(e);
}

bool ServidorInacessivelAvisado() {
    return gServidorInacessivelAvisado;
}

void MarcaServidorInacessivelAvisado(bool avisado) {
    gServidorInacessivelAvisado = avisado;
}

void TDmConexao::ConectaRetaguarda() {
    TCursorEspera cursor;
    try {
        ConectaServidor();
    } catch (const std::exception &e) {
        cursor.Normal();
        ShowMessage(QStringLiteral("Erro ao conectar servidor para integração. Entre em contato com o supoer "
                                   "tecnico:\n") +
                    TextoFalhaServidor(e));
    }
}

QString TDmConexao::DataAmericana(const QString &sValor) {
    return FormatDateTime(QStringLiteral("yyyy-mm-dd"), StrToDate(sValor));
}

bool TDmConexao::TentaCompletarSequencia() {
    TSQLQuery &q = *FQrySequencia;
    bool linha = false;
    const int a = ContaUm(q,
                          QStringLiteral("Select count(*) From sequencia where codigo_zelimo is null and "
                                         "(sequencia_temp = 0 or sequencia <> sequencia_temp)"),
                          linha);
    int b = a;
    if (igMinimo >= a)
        b = ContaUm(q,
                    QStringLiteral("select count(*) from sequencia where sequencia = sequencia_temp and "
                                   "codigo_zelimo is null"),
                    linha);
    if (!(igMinimo >= b && igMinimo >= a)) return false;
    int codigo = ContaUm(q, QStringLiteral("Select max(codigo) From sequencia"), linha);
    int sequencia = ContaUm(q, QStringLiteral("Select max(sequencia) From sequencia"), linha);
    const QString hoje = QuotedStr(DataAmericana(DateToStr(DataAtual())));
    // Each number is its own statement, committed on its own: a failure keeps what was added.
    for (int i = 0; i < igReservado; ++i) {
        ++codigo;
        ++sequencia;
        q.Close();
        q.SQL().Clear();
        q.SQL().Add(
            QStringLiteral("Insert into sequencia (codigo, sequencia, sequencia_temp, data) values (") +
            IntToStr(codigo) + QLatin1Char(',') + IntToStr(sequencia) + QLatin1Char(',') +
            IntToStr(sequencia) + QLatin1Char(',') + hoje + QLatin1Char(')'));
        q.ExecSQL();
    }
    return true;
}

void TDmConexao::Sequencializa() {
    TCursorEspera cursor;
    try {
        if (!ExisteArquivoINI()) CriaArquivoINIConexao();
        LeArquivoINIConexao();
        // A till without an integration server is told so here, once: without it the pool gets no numbers.
        // The connect raises cServidorNaoConfigurado, which says where the server is set.
        if (!FDConexaoServer->Connected()) ConectaServidor();
        if (!FQrySequencia) FQrySequencia = std::make_unique<TSQLQuery>();
        FQrySequencia->SQLConnection = ConexaoDBX.get();
        TSQLQuery &q = *FQrySequencia;

        bool encontrou = false;
        try {
            q.Close();
            q.SQL().Clear();
            q.SQL().Add(
                QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL AND "
                               "(RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0) AND RDB$RELATION_NAME = "
                               "'SEQUENCIA' "));
            q.Open();
            encontrou =
                !q.IsEmpty() && UpperCase(Trim(q.Fields(0)->AsString())) == QLatin1String("SEQUENCIA");
            q.Close();
        } catch (const std::exception &) {
            Aviso(QStringLiteral("Atenção"),
                  QStringLiteral(
                      "Falha ao tentar consultar sequencia no banco de dados. O sistema irá criar uma "
                      "tabela sequencia para gerenciamento."));
            encontrou = false;
        }
        if (!encontrou) {
            try {
                q.Close();
                q.SQL().Clear();
                q.SQL().Add(
                    QStringLiteral("Create table sequencia (codigo integer not null, codigo_zelimo integer, "
                                   "sequencia integer not null, sequencia_temp integer not null, data "
                                   "timestamp, primary key (codigo) );"));
                q.ExecSQL();
            } catch (const std::exception &) {
                q.Close();
            }
        }

        try {
            bool linha = false;
            const int livres =
                ContaUm(q,
                        QStringLiteral("Select count(*) From sequencia where codigo_zelimo is null "
                                       "and (sequencia_temp = 0 or sequencia <> sequencia_temp)"),
                        linha);
            if (linha && igMinimo >= livres) {
                try {
                    TentaCompletarSequencia();
                } catch (const std::exception &) {
                    try {
                        TentaCompletarSequencia();
                    } catch (const std::exception &e) {
                        cursor.Normal();
                        ShowMessage(
                            QStringLiteral("Falha no processo de geração dos novos sequências. Falha: ") +
                            TextoErro(e));
                    }
                }
            }
        } catch (const std::exception &) {
            // The counts fail silently: the pool stays as it is.
        }
    } catch (const std::exception &e) {
        cursor.Normal();
        ShowMessage(
            QStringLiteral("Houve uma falha ao tentar conectar a base de dados. Favor informar a suporte: ") +
            TextoFalhaServidor(e));
        // The start's later steps that need the server do not tell it again.
        if (ServidorInacessivel(e)) MarcaServidorInacessivelAvisado();
        return;
    }
    cursor.Normal();
    gConexaoPrincipal = ConexaoDBX.get();
    gConexaoSequencia = ConexaoSeq.get();
    gConexaoRetaguarda = ConexaoRet.get();
}

bool TDmConexao::ConectaDadosSequencia() {
    try {
        ConexaoSeq->Close();
        ConexaoSeq->Database = CaminhoBanco(sPathSeq);
        ConexaoSeq->User_Name = sUserSeq;
        ConexaoSeq->Password = sPassSeq;
        ConexaoSeq->Open();
        gConexaoSequencia = ConexaoSeq.get();
    } catch (const std::exception &e) {
        Aviso(QStringLiteral("Atenção"),
              QStringLiteral("Erro ao conectar banco de dados de sequencia NFe.\n") + TextoErro(e));
        return false;
    }
    return ConexaoSeq->Connected();
}

bool TDmConexao::ConectaDadosSequenciaSVR() {
    try {
        ConexaoSeqSVR->Close();
        ConexaoSeqSVR->Database = CaminhoBanco(sPathSeqSVR);
        ConexaoSeqSVR->User_Name = sUserSeqSVR;
        ConexaoSeqSVR->Password = sPassSeqSVR;
        ConexaoSeqSVR->Open();
        gConexaoSequenciaSVR = ConexaoSeqSVR.get();
    } catch (const std::exception &) {
        return false;
    }
    return ConexaoSeqSVR->Connected();
}

void TDmConexao::ReSequencializar() {
    TCursorEspera cursor;
    try {
        if (!ExisteArquivoINI()) CriaArquivoINIConexao();
        LeArquivoINIConexao();
        TSQLQuery conta, linhas;
        conta.SQLConnection = linhas.SQLConnection = ConexaoDBX.get();
        bool temLinha = false;
        const int n =
            ContaUm(conta, QStringLiteral("Select count(*) from sequencia where sequencia = sequencia_temp"),
                    temLinha);
        if (n <= 0) return;
        try {
            linhas.SQL().Add(
                QStringLiteral("Select codigo, codigo_zelimo, sequencia, sequencia_temp, data from "
                               "sequencia where sequencia = sequencia_temp"));
            linhas.Open();
            TSQLQuery servidor;
            servidor.SQLConnection = FDConexaoServer.get();
            auto proximo = [&] {
                servidor.Close();
                servidor.SQL().Clear();
                servidor.SQL().Add(QStringLiteral("select nextval( 'seq_nfce_sequencia_seq' );"));
                servidor.Open();
                return servidor.Fields(0)->AsInteger();
            };
            int valor = proximo();
            for (int i = 0; i < n && !linhas.Eof(); ++i) {
                TSQLQuery upd;
                upd.SQLConnection = ConexaoDBX.get();
                upd.SQL().Add(
                    QStringLiteral("Update sequencia set sequencia = :pSeq where sequencia_temp = :pTemp"));
                upd.ParamByName(QStringLiteral("pSeq"))->SetAsInteger(valor);
                upd.ParamByName(QStringLiteral("pTemp"))
                    ->SetAsInteger(linhas.FieldByName(QStringLiteral("SEQUENCIA_TEMP"))->AsInteger());
                upd.ExecSQL();
                upd.Close();
                upd.SQL().Clear();
                upd.SQL().Add(QStringLiteral("Update zelimo set numero_doc = :pNum where ID = :pID"));
                upd.ParamByName(QStringLiteral("pNum"))->SetAsString(StrZero(IntToStr(valor), 10));
                upd.ParamByName(QStringLiteral("pID"))
                    ->SetAsInteger(linhas.FieldByName(QStringLiteral("CODIGO_ZELIMO"))->AsInteger());
                upd.ExecSQL();
                linhas.Next();
                valor = proximo();
            }
        } catch (const std::exception &) {
            linhas.Close();
            conta.Close();
        }
    } catch (const std::exception &e) {
        cursor.Normal();
        ShowMessage(QStringLiteral("Houve ao Resequencializar o Caixa. Favor informar a suporte: ") +
                    Trim(TextoErro(e)));
        Application->Terminate();
    }
}
