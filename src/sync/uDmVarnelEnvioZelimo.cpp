// The per-sale push of a closed zelimo and the server-row writers of cash sessions, supplies and withdrawals
// and on-account entries that the full push shares.
#include "uDmVarnel.h"

#include "DB.h"
#include "EsperaComando.h"
#include "SqlExpr.h"
#include "uDmConexao.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uLibraryCaixa.h"
#include "uSincEnvio.h"
#include "uSincServidor.h"
#include "uSincVenda.h"

using namespace Sincroniza;

namespace {

// Copies one till sale to the server together with the cash session it belongs to, and supplies
// the row writers used for sessions, movements and payments. EnviaZelimoServidor drives it: the
// open session is written first, its server key is read back, and that key is handed to the
// movements and then to the sale. The till's SINCRONIZADO flags are set only after the server step
// they stand for, so what fails is offered again. The member writers report a refusal to the
// operator and return false, while VerificaServidor turns a lost server into an exception that
// ends the run.
void Status(TDmVarnel &dm, const QString &texto) {
    if (dm.PAFECF) dm.PAFECF->ExibeMensagem(0, texto);
}

} // namespace

namespace Sincroniza {

// The error log must not turn a failure into another one.
void Registra(const QString &arquivo, const QString &rotina, const QString &texto) {
    // The catch takes every exception type, because this runs inside other catch blocks, where a
    // new exception would replace the failure being handled.
    try {
        GravaLogErro(arquivo, rotina, texto);
    } catch (...) {
    }
}

// A sale that did not reach the server, as the back office reads it; the log itself may fail too (the
// server is often the cause).
void RegistraFalhaVenda(TSQLConnection *s, int ecf, int idVenda, TDateTime data, const QString &texto) {
    // Callers run VerificaServidor first, so this insert is tried only when the failure was not a
    // lost connection.
    try {
        Executa(s,
                QStringLiteral(
                    "INSERT INTO LOG_SINC_VENDAS (     ECF,     ID_VENDA,     DATA_VENDA,     MENSAGEM)   "
                    "VALUES (:ECF, :ID_VENDA, :DATA_VENDA, :MENSAGEM)"),
                {{"ECF", ecf}, {"ID_VENDA", idVenda}, {"DATA_VENDA", Data(data)}, {"MENSAGEM", texto}});
    } catch (...) {
    }
}

// The server copy of a session: found by its till id, till and opening day, or inserted; closed when the
// session is closed, unless the server closed it already. True when the server holds it.
bool FluxoCaixa(TSQLConnection *s, int idFunc, int caixa, TDateTime data, bool fechado, int idCaixa) {
    // The same three values find the row here and select it again in the closing update, so both
    // statements must keep the same key columns.
    const TValores chave = {{"COD_FLUXO_CAIXA_ESTACAO", idCaixa}, {"CAIXA", caixa}, {"DATA", Data(data)}};
    auto achado = Abre(s,
                       QStringLiteral("SELECT * FROM FLUXO_CAIXA WHERE COD_FLUXO_CAIXA_ESTACAO = "
                                      ":COD_FLUXO_CAIXA_ESTACAO AND CAIXA = :CAIXA AND DATA = :DATA"),
                       chave);
    if (achado->IsEmpty()) {
        // CAIXA and ECF receive the same number. ChaveFluxoCaixa relies on this: it searches by
        // ECF for the row that was looked up here by CAIXA.
        Executa(
            s,
            QStringLiteral("INSERT INTO FLUXO_CAIXA (  COD_FLUXO_CAIXA,  DATA,  OPERADOR,  CAIXA,  FECHADO,  "
                           "ECF,  COD_FLUXO_CAIXA_ESTACAO)  VALUES (  :COD_FLUXO_CAIXA,  :DATA,  :OPERADOR,  "
                           ":CAIXA,  :FECHADO,  :ECF,  :COD_FLUXO_CAIXA_ESTACAO)"),
            {{"COD_FLUXO_CAIXA", 0},
             {"DATA", Data(data)},
             {"OPERADOR", idFunc},
             {"CAIXA", caixa},
             {"FECHADO", fechado},
             {"ECF", caixa},
             {"COD_FLUXO_CAIXA_ESTACAO", idCaixa}});
        return true;
    }
    const QVariant fechadoServidor = Primeiro(
        s, QStringLiteral("SELECT FECHADO FROM FLUXO_CAIXA WHERE COD_FLUXO_CAIXA = :COD_FLUXO_CAIXA"),
        {{"COD_FLUXO_CAIXA", achado->FieldByName(QStringLiteral("COD_FLUXO_CAIXA"))->AsInteger()}});
    if (fechadoServidor.toBool()) return true; // closed on the server: never touched again
    // A session still open at the till needs no write when its copy exists; the call then only
    // confirms that the server holds it.
    if (fechado)
        Executa(s,
                QStringLiteral("UPDATE FLUXO_CAIXA SET FECHADO = TRUE WHERE COD_FLUXO_CAIXA_ESTACAO = "
                               ":COD_FLUXO_CAIXA_ESTACAO AND CAIXA = :CAIXA AND DATA = :DATA"),
                chave);
    return true;
}

// Gives the server's key for a session copy, or 0 when there is none. Callers must test for a key
// above 0 before linking movements or a sale to it.
int ChaveFluxoCaixa(TSQLConnection *s, int idCaixa, int ecf, TDateTime data) {
    const QVariant chave =
        Primeiro(s,
                 QStringLiteral("SELECT COD_FLUXO_CAIXA FROM FLUXO_CAIXA WHERE "
                                "COD_FLUXO_CAIXA_ESTACAO = :ID AND ECF = :ECF AND DATA = :DATA"),
                 {{"ID", idCaixa}, {"ECF", ecf}, {"DATA", Data(data)}});
    return chave.isValid() ? chave.toInt() : 0;
}

// A supply ('T') or withdrawal ('R'), once: a movement the server holds already is not written again.
void TrocoRetirada(TSQLConnection *s, const QString &tipo, int chaveFluxo, double valor, int ecf, int idMov) {
    // The till movement id is unique only within its till, so ECF is part of the search. The check
    // matters when the server insert succeeded but the till's flag was not written: the next push
    // offers the same movement, finds it here, and the caller sets the flag without a second row.
    if (Primeiro(
            s,
            QStringLiteral("SELECT COD_TROCO_RETIRADA FROM TROCO_RETIRADA WHERE COD_TROCO_RETIRADA_ESTACAO = "
                           ":ID AND ECF = :ECF"),
            {{"ID", idMov}, {"ECF", ecf}})
            .isValid())
        return;
    Executa(s,
            QStringLiteral(
                "INSERT INTO TROCO_RETIRADA (COD_TROCO_RETIRADA, COD_FLUXO_CAIXA, VALOR, TROCO_RETIRADA, "
                "ECF, COD_TROCO_RETIRADA_ESTACAO) VALUES (:COD_TROCO_RETIRADA, :COD_FLUXO_CAIXA, :VALOR, "
                ":TROCO_RETIRADA, :ECF, :COD_TROCO_RETIRADA_ESTACAO)"),
            {{"COD_TROCO_RETIRADA", 0},
             {"COD_FLUXO_CAIXA", chaveFluxo},
             {"VALOR", Dinheiro(valor)},
             {"TROCO_RETIRADA", tipo},
             {"ECF", ecf},
             {"COD_TROCO_RETIRADA_ESTACAO", idMov}});
}

bool PagamentoNoServidor(TSQLConnection *s, const TDataSet *f, int ecf) {
    const int id = f->FieldByName(QStringLiteral("ID"))->AsInteger();
    // First looks for the payment under this till's number. For payment 15 of till 3, a row with
    // ID 15 and ECF 3 answers true at once, while a row with ID 15 and ECF 2 belongs to another
    // till and does not count.
    if (Primeiro(s, QStringLiteral("SELECT ID FROM ZELIMO_FORMAPAG WHERE ID = :ID AND ECF = :ECF"),
                 {{"ID", id}, {"ECF", ecf}})
            .isValid())
        return true;
    // This answer may also write: a row without a till number is claimed for this till when its
    // sale, type, value, NSU and MD5 all match. One updated row makes the result true; zero gives
    // false, and the caller then inserts the payment. COALESCE is needed because a null column
    // would never equal the bound text.
    return Executa(s,
                   QStringLiteral(
                       "UPDATE ZELIMO_FORMAPAG SET ECF = :ECF WHERE ECF IS NULL AND ID = :ID AND IDZELIMO = "
                       ":IDZELIMO AND TIPO_DOCUMENTO = :TIPO_DOCUMENTO AND VALOR = :VALOR AND "
                       "COALESCE(NSU_DOC, '') = :NSU_DOC AND COALESCE(MD5REGISTRO, '') = :MD5REGISTRO"),
                   {{"ECF", ecf},
                    {"ID", id},
                    {"IDZELIMO", f->FieldByName(QStringLiteral("IDZELIMO"))->AsInteger()},
                    {"TIPO_DOCUMENTO", f->FieldByName(QStringLiteral("TIPO_DOCUMENTO"))->AsInteger()},
                    {"VALOR", Dinheiro(f->FieldByName(QStringLiteral("VALOR"))->AsFloat())},
                    {"NSU_DOC", Texto(f->FieldByName(QStringLiteral("NSU_DOC"))->AsString())},
                    {"MD5REGISTRO", Texto(f->FieldByName(QStringLiteral("MD5REGISTRO"))->AsString())}}) > 0;
}

void VerificaServidor(TSQLConnection *s, const std::exception &e) {
    // Returning means the server still answers and the failure concerns the record alone, so the
    // caller goes on to report it. An exception already of the lost-server type is thrown on as it
    // is, before the connection tests, so that it is not wrapped twice.
    if (const auto *inacessivel = dynamic_cast<const EServidorInacessivel *>(&e)) throw *inacessivel;
    // The order of the tests matters: a null or disconnected connection settles the question
    // before its handle is used, and the live check is made only for Postgres.
    const bool perdido = !s || !s->Connected() || (s->IsPostgres() && !PostgresViva(s->Handle()));
    if (!perdido && !ServidorInacessivel(e)) return;
    throw EServidorInacessivel::De(e, s ? EnderecoServidor(*s) : QString());
}

void EnviaMovimento(TDmVarnel &dm, TSQLConnection *caixa, const TDataSet *movimento, int chaveFluxo,
                    int ecf) {
    const int id = movimento->FieldByName(QStringLiteral("ID"))->AsInteger();
    // DC 'D' becomes a withdrawal 'R'; whatever else the column holds goes as a supply 'T'.
    const QString tipo = movimento->FieldByName(QStringLiteral("DC"))->AsString() == QLatin1String("D")
                             ? QStringLiteral("R")
                             : QStringLiteral("T");
    // The flag follows a true result, which also covers a movement the server already had. After a
    // refusal it stays 'N' and the movement is picked up by the next push.
    if (dm.GravaTrocoRetiradaServidor(tipo, chaveFluxo,
                                      movimento->FieldByName(QStringLiteral("VALOR"))->AsFloat(), ecf, id))
        Executa(caixa, QStringLiteral("UPDATE CAIXA_MOV SET SINCRONIZADO = 'S' WHERE ID = :ID"),
                {{"ID", id}});
}

} // namespace Sincroniza

bool TDmVarnel::GravaFluxoCaixaServidor(int pIDFunc, int pCaixa, TDateTime pData, bool pFechado,
                                        int pIDCaixa) {
    // False means the server refused the session and the operator was told. A lost server does not
    // come back as false: VerificaServidor throws from inside the catch, before any message is
    // shown.
    try {
        return FluxoCaixa(gConexaoServidor, pIDFunc, pCaixa, pData, pFechado, pIDCaixa);
    } catch (const EDatabaseError &e) {
        VerificaServidor(gConexaoServidor, e);
        ShowMessage(QStringLiteral("Exceção 8: ") + e.Message());
    } catch (const std::exception &e) {
        VerificaServidor(gConexaoServidor, e);
        ShowMessage(QStringLiteral("Falha na importação do fluxo de caixa. Caixa onde houve o erro: ") +
                    IntToStr(pIDCaixa) + QStringLiteral(" Informe ao suporte: ") + TextoFalha(e));
    }
    return false;
}

bool TDmVarnel::GravaTrocoRetiradaServidor(const QString &pTipo, int pCodFluxoCaixa, double pValor,
                                           int pCaixa, int pIDMov) {
    try {
        TrocoRetirada(gConexaoServidor, pTipo, pCodFluxoCaixa, pValor, pCaixa, pIDMov);
        return true;
    } catch (const std::exception &e) {
        VerificaServidor(gConexaoServidor, e);
        ShowMessage(
            QStringLiteral("Falha ao tentar inserir registro na tabela TROCO_RETIRADA (Servidor). Falha:\n") +
            TextoFalha(e));
    }
    return false;
}

bool TDmVarnel::GravaContaCorrenteServidor(const QString &pData, int pCodFluxoCaixa, double pValor,
                                           int pCodVenda, const QString &pDC, int pCodCliente) {
    // The transaction object is destroyed before the catch body runs, so the message box does not
    // wait for the operator inside it. The date conversion is within the try too, so its failure
    // also ends as a message and false.
    try {
        // A transaction of its own on the server: the customer's row stays held from the balance read to
        // the entry's commit.
        TTransacao transacao(gConexaoServidor);
        GravaContaCorrente(gConexaoServidor, StrToDate(pData), pCodFluxoCaixa, pValor, pCodVenda, pDC,
                           pCodCliente);
        transacao.Confirma();
        return true;
    } catch (const std::exception &e) {
        VerificaServidor(gConexaoServidor, e);
        ShowMessage(QStringLiteral("Exceção 5: ") + TextoFalha(e));
    }
    return false;
}

void TDmVarnel::EnviaZelimoServidor(int IDZelimo) {
    TReusoComandos reuso;
    TSQLConnection *caixa = gConexaoPrincipal;
    Status(*this, QStringLiteral("Integrando dados dos caixa com o servidor!"));
    const QString numeroCaixa = PAFECF ? PAFECF->gCaixa : QString();
    const int ecf = NumeroCaixa(numeroCaixa);

    auto sessao =
        Abre(caixa,
             QStringLiteral("select c.id,c.data_abertura,c.idoperador,c.idfunc,c.caixa from caixa c where "
                            "c.data_fechamento is null and c.caixa = :CAIXA and c.fechado = 'N'"),
             {{"CAIXA", numeroCaixa}});
    if (sessao->IsEmpty()) return; // no open session of this till: nothing is sent
    const int idCaixa = sessao->FieldByName(QStringLiteral("ID"))->AsInteger();
    const TDateTime abertura = sessao->FieldByName(QStringLiteral("DATA_ABERTURA"))->AsDateTime();
    const int caixaSessao = NumeroCaixa(sessao->FieldByName(QStringLiteral("CAIXA"))->AsString());

    TSQLConnection *s = ConectaServidor();
    // The result is not tested because the key lookup below decides. If this write is refused but
    // an earlier push left a copy, the key is found and the sale still goes; with no copy the key
    // is 0 and the method stops. The query took only open sessions, hence the fixed false.
    GravaFluxoCaixaServidor(sessao->FieldByName(QStringLiteral("IDFUNC"))->AsInteger(), caixaSessao, abertura,
                            false, idCaixa);
    int chave = 0;
    try {
        chave = ChaveFluxoCaixa(s, idCaixa, caixaSessao, abertura);
    } catch (const std::exception &e) {
        VerificaServidor(s, e);
        throw;
    }
    if (chave <= 0) return;
    EnviaMovimentosSessao(idCaixa, chave, ecf);
    // Marking the session does not hide a refused movement: each movement has its own flag, and
    // the full push selects by that one.
    Executa(caixa, QStringLiteral("UPDATE CAIXA SET SINCRONIZADO = 'S' WHERE ID = :ID"), {{"ID", idCaixa}});

    Status(*this, QStringLiteral("Enviando o cupom fiscal para o retaguarda!"));
    EnviaVendaZelimo(IDZelimo, chave, ecf);
}

void TDmVarnel::EnviaMovimentosSessao(int idCaixa, int chaveFluxo, int ecf) {
    TSQLConnection *caixa = gConexaoPrincipal;
    auto movimentos =
        Abre(caixa,
             QStringLiteral("select * from caixa_mov cm where cm.id_caixa = :ID and cm.sincronizado = "
                            "'N' and (historico = 'SUPRIMENTO DE CAIXA' or      historico = 'SANGRIA "
                            "DE CAIXA' or origem = '%1')")
                 .arg(QLatin1String(cOrigemCancelamento)),
             {{"ID", idCaixa}});
    // A refused movement is reported and the loop goes on to the next; a lost server leaves the
    // loop as an exception, so the sale is not tried.
    for (movimentos->First(); !movimentos->Eof(); movimentos->Next())
        EnviaMovimento(*this, caixa, movimentos.get(), chaveFluxo, ecf);
}

// Works on gConexaoServidor as it stands, so the connection must be made first, and chaveFluxo
// must be a key that ChaveFluxoCaixa found.
void TDmVarnel::EnviaVendaZelimo(int IDZelimo, int chaveFluxo, int ecf) {
    TSQLConnection *caixa = gConexaoPrincipal;
    TSQLConnection *s = gConexaoServidor;
    // The sale's reads on the till and its flags share one till transaction: each transaction of the
    // embedded engine costs forced writes of its own, and the operator waits for this one.
    TTransacao local(caixa);
    auto zelimo = Abre(caixa, QStringLiteral("SELECT * FROM ZELIMO P  WHERE P.ID = :ID"), {{"ID", IDZelimo}});
    const int clientePadrao = Primeiro(caixa, QStringLiteral("SELECT CLIENTE_PADRAO FROM CONFIG")).toInt();
    if (zelimo->IsEmpty()) return;

    // Declared outside the try because the catch reads chaveTomada, and the code after it needs
    // venda and produtos.
    int chaveTomada = 0;
    TVendaEnviada venda;
    TProdutosServidor produtos;
    try {
        const TVendaLocal linhas = LeVendaLocal(caixa, IDZelimo, TEnvio::PorVenda);
        venda = EnviaVenda(s, zelimo.get(), linhas, chaveFluxo, clientePadrao, ecf, TEnvio::PorVenda,
                           chaveTomada, produtos);
    } catch (const std::exception &e) {
        VerificaServidor(s, e);
        // The sale stays unsent and the server holds nothing of it. The server's refusal of the sale or its
        // items is only logged; a refused step of its own is shown in its words; anything else reaches the
        // caller.
        const QString texto = TextoFalha(e);
        Registra(QStringLiteral("Datamodulo"), QStringLiteral("sistema"), texto);
        RegistraFalhaVenda(s, ecf, chaveTomada,
                           zelimo->FieldByName(QStringLiteral("DATA_ZELIMO"))->AsDateTime(), texto);
        const auto *etapa = dynamic_cast<const EFalhaEtapaVenda *>(&e);
        // The bare throw passes on the original exception with its own type. For a failed sale
        // step the method returns normally instead, so the caller sees no exception.
        if (!etapa) throw;
        if (!etapa->Registra) ShowMessage(texto);
        Status(*this, QStringLiteral("Falha ao enviar o zelimo ao servidor; ele será enviado depois."));
        return;
    }
    // Comes only after EnviaVenda has returned; marking earlier would hide a sale the server then
    // refused. By now the server has the sale, so a till failure here is logged and not raised as
    // a failed push.
    try {
        MarcaVendaEnviada(caixa, IDZelimo, venda);
        local.Confirma();
    } catch (const std::exception &e) {
        Registra(QStringLiteral("Sincroniza caixa"), QString(),
                 QStringLiteral("Erro ao sincronizar dados do zelimo: ") +
                     zelimo->FieldByName(QStringLiteral("NUMERO_DOC"))->AsString() + QLatin1Char('\n') +
                     TextoFalha(e));
    }
    // Shown after the till transaction is confirmed, so that an open message box does not delay
    // the commit. An empty text means there is nothing to tell.
    if (const QString aviso = produtos.Aviso(); !aviso.isEmpty()) ShowMessage(aviso);
}
