// The connection data module: every database connection of the terminal and the settings file ConfigZel.ini.
// Created second by the main block, it connects the till and tables databases, offers the connection settings
// when that fails, connects the integration server and tops up the invoice-number pool.
#pragma once

#include "DB.h"

#include <exception>
#include <functional>
#include <memory>
#include <QString>

class TSQLConnection;
class TSQLQuery;
class TDmConexao;

inline const QString cConfigZel = QStringLiteral("ConfigZel.ini");
// The [SERVIDOR] password a new ConfigZel.ini carries until the real one is typed.
inline constexpr char cSenhaServidorModelo[] = "Senha do banco aqui";
// The [SERVIDOR] host a new ConfigZel.ini carries: while it stands there (or no host at all), the till has no
// integration server.
inline constexpr char cHostServidorModelo[] = "IP aqui";
// What a command that needs the integration server is told on a till that has none.
inline const QString cServidorNaoConfigurado =
    QStringLiteral("Servidor de integração não configurado. Informe-o em \"Configurar Conexão\" (botão "
                   "\"Configuração\" da tela de acesso).");

// Ends the program at once: no further start-up step and no message (the main block returns on it).
class EEncerraPrograma {};

// What the connection module needs of the floors above it, handed down by whoever creates it (the main
// block).
struct TLigacoesConexao {
    // Opens the connection settings form when the operator chooses to set the connection up.
    std::function<void(TDmConexao &)> AbreConfiguracao;
    // Takes the invoice component's SSL-library choice ([CRIPTOGRAFIA] SSLLIB) each time the file is read.
    std::function<void(const QString &)> BibliotecaSSL;
};

class TDmConexao {
public:
    // DataModuleCreate; throws EEncerraPrograma when the operator chooses to end
    explicit TDmConexao(TLigacoesConexao ligacoes = {});
    ~TDmConexao(); // DataModuleDestroy
    TDmConexao(const TDmConexao &) = delete;
    TDmConexao &operator=(const TDmConexao &) = delete;

    void DataModuleCreate();
    void DataModuleDestroy();

    static void CriaArquivoINIConexao();
    void LeArquivoINIConexao();
    void FDConexaoServerBeforeConnect();
    // Reconnects the integration server on demand (order entry); a failure is shown, not raised.
    void ConectaRetaguarda();
    void Sequencializa();
    static QString DataAmericana(const QString &sValor);
    bool ConectaDadosSequencia();
    bool ConectaDadosSequenciaSVR();
    void ReSequencializar();

    // Connects the integration server from the file (the before-connect handler runs first). A till without a
    // server (ServidorConfigurado false) is not connected: cServidorNaoConfigurado is raised.
    void ConectaServidor();
    // Whether ConfigZel.ini names an integration server: a host other than the new file's placeholder.
    static bool ServidorConfigurado();
    // Connects the till (ConexaoDBX) or the tables database (ConexaoRet) from the fields.
    void ConectaCaixa();
    void ConectaRetaguardaLocal();

    // The path of ConfigZel.ini, found case-insensitively in the program folder.
    static QString ArquivoINI();
    static bool ExisteArquivoINI();
    // The connections' database text: a Firebird server's "host:path" as it is, a file path made native.
    static QString CaminhoBanco(const QString &valor);

    std::unique_ptr<TSQLConnection> ConexaoDBX;
    std::unique_ptr<TSQLConnection> ConexaoSeq;
    std::unique_ptr<TSQLConnection> ConexaoRet;
    std::unique_ptr<TSQLConnection> ConexaoSeqSVR;
    std::unique_ptr<TSQLQuery> qryUpdate;
    std::unique_ptr<TSQLConnection> FDConexaoServer;

    QString sPathPAF, sUserPAF, sPassPAF;
    QString sPathRET, sUserRet, sPassRet;
    QString sPathSer, sDBSer, sUserSer, sPassSer, sDriveSer;
    QString sPathSeq, sUserSeq, sPassSeq;
    QString sPathSeqSVR, sUserSeqSVR, sPassSeqSVR;
    int igReservado = 0, igMinimo = 0;
    // [DADOS] ESPERA_BLOQUEIO: seconds a statement of the till and tables databases may wait (60).
    int igEsperaBloqueio = 60;
    // [DADOS] ESPERA_CONEXAO: seconds a connect to a database server (a Firebird server of the till or
    // tables database, the integration server) may wait for its answer (5); 0: the client library's own.
    int igEsperaConexao = 5;
    // [DADOS] ESPERA_SERVIDOR: seconds a call on the Firebird server of the till or tables database may wait
    // for the server's answer before the till cancels it and drops the attachment when the server is silent
    // (30); 0: unbounded.
    int igEsperaServidor = 30;

    TLigacoesConexao Ligacoes;

private:
    std::unique_ptr<TSQLQuery> FQrySequencia; // the pool query, kept for the life of the module
    bool TentaCompletarSequencia();
};

extern TDmConexao *DmConexao;

// Whether the till has an integration server: the settings file's when the connection module exists, else
// the connection gConexaoServidor as it stands.
bool ServidorIntegracaoConfigurado();

// Drops and reopens the integration server connection (the screens that read or write the server do so
// first): from the settings file when the connection module exists, else the connection gConexaoServidor
// as it stands. Raises on failure.
void ReconectaServidor();

// [SERVIDOR] values: plain when the driver is stored exactly "PostgreSql", scrambled otherwise.
bool ServidorEmTextoPuro(const QString &driverGravado);
QString LeValorServidor(const QString &gravado, bool textoPuro);
QString GravaValorServidor(const QString &valor, bool textoPuro);
// The binding of a sealed password of ConfigZel.ini: it opens only under its own section and key.
QString VinculoConfigZel(const QString &secao, const QString &chave);

// ---- The integration server out of reach ------------------------------------------------------------------

// A connect to the integration server refused or unanswered, its host unknown, the network down, or the
// connection lost on the way. The operator reads the terminal's words; the client library's own text is kept
// in Detalhe for the error log.
class EServidorInacessivel : public EDatabaseError {
public:
    explicit EServidorInacessivel(const QString &servidor, QString detalhe = {});
    QString Detalhe;
    // The failure e met reaching `servidor`: a connect given up at its bound keeps the bound's words (without
    // the client's text after them), any other says the server could not be reached.
    static EServidorInacessivel De(const std::exception &e, const QString &servidor);

private:
    EServidorInacessivel(QString mensagem, QString detalhe, bool);
};

// The server a connection reaches, as the operator knows it: "host:port", or a Firebird server's host part.
QString EnderecoServidor(const TSQLConnection &conexao);

// The operator's words for the integration server out of reach, naming it ("host:port") when known.
QString MensagemServidorInacessivel(const QString &servidor = {});

// Whether a failure met on the integration server means it could not be reached: EServidorInacessivel, a
// lost connection, or a client's text of a refused, unanswered or broken connection.
bool ServidorInacessivel(const std::exception &e);

// The text a failure met on the integration server shows the operator: the words above when the server
// could not be reached (the client's text goes to the error log), the failure's own text otherwise.
QString TextoFalhaServidor(const std::exception &e);

// Inside the catch block of a step on the integration server: raises the failure again, as
// EServidorInacessivel when it means the server could not be reached.
[[noreturn]] void RelancaFalhaServidor(const std::exception &e);

// Start-up tells an unreachable server once: the steps after the first that told it keep quiet. Set by
// whoever told it, cleared by the next connect to the server that succeeds.
bool ServidorInacessivelAvisado();
void MarcaServidorInacessivelAvisado(bool avisado = true);
