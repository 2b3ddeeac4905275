// The full push behind "Enviar dados servidor": sessions and their closing, unsent supplies and
// withdrawals, the unsent sales and the unsent payments of closed sales with the card receivables they
// create, whatever their day, then the contingency forwarding.
#include "uDmVarnel.h"

#include "DB.h"
#include "DBClient.h"
#include "SqlExpr.h"
#include "uDmConexao.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uLibraryCaixa.h"
#include "uSincEnvio.h"
#include "uSincServidor.h"
#include "uSincVenda.h"

#include <map>

using namespace Sincroniza;

namespace {

// The wait dialog of the run, closed however the run ends.
class TAguardeEnvio {
public:
    TAguardeEnvio() {
        MostraAguarde(nullptr, true, QStringLiteral("Integrando dados dos caixa com o servidor!"));
    }
    ~TAguardeEnvio() { MostraAguarde(nullptr, false, QString()); }
    TAguardeEnvio(const TAguardeEnvio &) = delete;
    TAguardeEnvio &operator=(const TAguardeEnvio &) = delete;
    void Texto(const QString &texto) { MostraAguarde(nullptr, true, texto); }
};

QString Txt(const TDataSet *d, const char *nome) {
    return d->FieldByName(QLatin1String(nome))->AsString();
}
int Int(const TDataSet *d, const char *nome) {
    return d->FieldByName(QLatin1String(nome))->AsInteger();
}

// A zelimo its booking closed, told as the booking tells it (SituacaoBaixaZelimo): only the booking writes
// its session (ID_CAIXA, 0 when none was open) or the session's sale movement of it. CONFIRMADA tells
// nothing: a pre-sale document carries 'S' long before it is closed.
const QString cZelimoBaixado =
    QStringLiteral("(P.ID_CAIXA IS NOT NULL OR EXISTS (SELECT 1 FROM CAIXA_MOV M WHERE M.IDZELIMO = P.ID))");

// The server key of a sale's session copy. The session is the one its booking wrote; for a sale whose booking
// wrote none (a booking of an older version, or one after midnight in a session opened the day before): the
// session of its sale movement, this till's session open at the sale's moment, or one of its sessions of
// the sale's day. The copy is found by the session itself (its id, till and opening), never by the sale's
// date, and looked up once per session for the run.
class TSessoesVendas {
public:
    TSessoesVendas(TSQLConnection *caixa, QString numeroCaixa)
        : FCaixa(caixa), FNumeroCaixa(std::move(numeroCaixa)) {}
    int Chave(TSQLConnection *s, const TDataSet *z) {
        const int sessao = Sessao(z);
        if (sessao <= 0) return 0;
        auto it = FChaves.find(sessao);
        if (it == FChaves.end()) it = FChaves.emplace(sessao, Busca(s, sessao)).first;
        return it->second;
    }

private:
    int Sessao(const TDataSet *z) {
        if (const int gravada = Int(z, "ID_CAIXA"); gravada > 0) return gravada;
        // The moment of the sale and of a session's opening and closing: the day of one column and the time
        // of the other, as the till writes them.
        static const QString venda = QStringLiteral(
            "(CAST(P.DATA_ZELIMO AS DATE) + CAST(COALESCE(P.HORA_ZELIMO, P.DATA_ZELIMO) AS TIME))");
        static const QString consultas[] = {
            QStringLiteral("SELECT FIRST 1 M.ID_CAIXA FROM CAIXA_MOV M WHERE M.IDZELIMO = :ID ORDER BY M.ID"),
            QStringLiteral(
                "SELECT FIRST 1 C.ID FROM CAIXA C INNER JOIN ZELIMO P ON P.ID = :ID WHERE C.CAIXA = "
                ":CAIXA AND CAST(C.DATA_ABERTURA AS DATE) + CAST(COALESCE(C.HORA_ABERTURA, "
                "C.DATA_ABERTURA) AS TIME) <= ") +
                venda +
                QStringLiteral(" AND (C.DATA_FECHAMENTO IS NULL OR CAST(C.DATA_FECHAMENTO AS DATE) + "
                               "CAST(COALESCE(C.HORA_FECHAMENTO, C.DATA_FECHAMENTO) AS TIME) >= ") +
                venda + QStringLiteral(") ORDER BY C.DATA_ABERTURA DESC, C.HORA_ABERTURA DESC, C.ID DESC"),
            QStringLiteral(
                "SELECT FIRST 1 C.ID FROM CAIXA C INNER JOIN ZELIMO P ON CAST(C.DATA_ABERTURA AS "
                "DATE) = CAST(P.DATA_ZELIMO AS DATE) AND C.CAIXA = :CAIXA WHERE P.ID = :ID ORDER BY "
                "C.ID"),
        };
        for (const QString &sql : consultas)
            if (const int sessao =
                    Primeiro(FCaixa, sql, {{"ID", Int(z, "ID")}, {"CAIXA", FNumeroCaixa}}).toInt();
                sessao > 0)
                return sessao;
        return 0;
    }
    // The copy EnviaSessoes wrote of the session: under its id, its own till's number and its opening.
    int Busca(TSQLConnection *s, int sessao) const {
        auto c = Abre(FCaixa, QStringLiteral("SELECT CAIXA, DATA_ABERTURA FROM CAIXA WHERE ID = :ID"),
                      {{"ID", sessao}});
        if (c->IsEmpty()) return 0;
        return ChaveFluxoCaixa(s, sessao, NumeroCaixa(Txt(c.get(), "CAIXA")),
                               c->FieldByName(QStringLiteral("DATA_ABERTURA"))->AsDateTime());
    }

    TSQLConnection *FCaixa;
    QString FNumeroCaixa;
    std::map<int, int> FChaves; // local session -> server key
};

// The server copy of a payment row of this till and, for a card whose sales create receivables, the
// receivable, in one server transaction; both carry the till number beside the local payment id. The
// receivable's key comes from the server's generator; that of a sale cancelled at the till is written
// cancelled.
void CopiaPagamento(TSQLConnection *s, const TDataSet *f, int ecf, TChavesGerador &contas) {
    TTransacao transacao(s);
    Executa(
        s,
        QStringLiteral("INSERT INTO ZELIMO_FORMAPAG(  ID, IDZELIMO, VALOR, TROCO, TIPO_DOCUMENTO, DESCRICAO, "
                       "CONFIRMADO,  MD5REGISTRO, DESCONTO, COO, CCF, GNF, NUMSERIEECF, VINCULAR,  TIPO_TEF, "
                       "NOME_REDE, NSU_DOC, ECF) VALUES (  :ID, :IDZELIMO, :VALOR, :TROCO, :TIPO_DOCUMENTO, "
                       ":DESCRICAO, :CONFIRMADO,  :MD5REGISTRO, :DESCONTO, :COO, :CCF, :GNF, :NUMSERIEECF, "
                       ":VINCULAR,  :TIPO_TEF, :NOME_REDE, :NSU_DOC, :ECF); "),
        {{"ECF", ecf},
         {"ID", Coluna(f, "ID")},
         {"IDZELIMO", Coluna(f, "IDZELIMO")},
         {"VALOR", Dinheiro(f->FieldByName(QStringLiteral("VALOR"))->AsFloat())},
         {"TROCO", Dinheiro(f->FieldByName(QStringLiteral("TROCO"))->AsFloat())},
         {"TIPO_DOCUMENTO", Coluna(f, "TIPO_DOCUMENTO")},
         {"DESCRICAO", Coluna(f, "DESCRICAO")},
         {"CONFIRMADO", Coluna(f, "CONFIRMADO")},
         {"MD5REGISTRO", Coluna(f, "MD5REGISTRO")},
         {"DESCONTO", Dinheiro(f->FieldByName(QStringLiteral("DESCONTO"))->AsFloat())},
         {"COO", Coluna(f, "COO")},
         {"CCF", Coluna(f, "CCF")},
         {"GNF", Coluna(f, "GNF")},
         {"NUMSERIEECF", Coluna(f, "NUMSERIEECF")},
         {"VINCULAR", Coluna(f, "VINCULAR")},
         {"TIPO_TEF", Coluna(f, "TIPO_TEF")},
         {"NOME_REDE", Coluna(f, "NOME_REDE")},
         {"NSU_DOC", Coluna(f, "NSU_DOC")}});
    if (Int(f, "TIPO_DOCUMENTO") == 2) {
        auto cartao =
            Abre(s,
                 QStringLiteral("SELECT cod_cartao, descricao, parcela, contas_pagar_receber,        "
                                "debito_credito, taxa, dias FROM cartao where upper(descricao) = "
                                ":DESCRICAO"),
                 {{"DESCRICAO", Trim(Txt(f, "NOME_REDE")).toUpper()}});
        if (!cartao->IsEmpty() && cartao->FieldByName(QStringLiteral("contas_pagar_receber"))->AsBoolean()) {
            const TDateTime data = f->FieldByName(QStringLiteral("DATA_ZELIMO"))->AsDateTime();
            const int conta = contas.Toma(s);
            Executa(s,
                    QStringLiteral(
                        "INSERT INTO contas(             cod_conta, pagar_receber, data_vencimento, "
                        "data_inclusao,             num_parcela, observacao, valor_total,             "
                        "valor_parcela, qtde_parcelas, baixado, documento,             cod_cartao, "
                        "tipo, data_emissao, serie,             subserie, ecf, cod_formapag_estacao, "
                        "cancelado)     VALUES (:cod_conta, "
                        ":pagar_receber, :data_vencimento, :data_inclusao,             :num_parcela, "
                        ":observacao, :valor_total,             :valor_parcela, :qtde_parcelas, false, "
                        ":documento,             :cod_cartao, :tipo, :data_emissao, :serie,             "
                        ":subserie, :ecf, :cod_formapag_estacao, :cancelado); "),
                    {{"cod_conta", conta},
                     {"cancelado", Txt(f, "ZELIMO_CANCELADO") == QLatin1String("S")},
                     {"ecf", ecf},
                     {"cod_formapag_estacao", Int(f, "ID")},
                     {"pagar_receber", QStringLiteral("R")},
                     {"data_vencimento", Data(IncDay(data, Int(cartao.get(), "dias")))},
                     {"data_inclusao", Data(data)},
                     {"num_parcela", QStringLiteral("01")},
                     {"observacao", QStringLiteral("Importado do sistema de caixa.")},
                     {"valor_total", Dinheiro(f->FieldByName(QStringLiteral("VALOR"))->AsFloat())},
                     {"valor_parcela", Dinheiro(f->FieldByName(QStringLiteral("VALOR"))->AsFloat())},
                     {"qtde_parcelas", 1},
                     {"documento", Coluna(f, "NSU_DOC")},
                     {"cod_cartao", Int(cartao.get(), "cod_cartao")},
                     {"tipo", QStringLiteral("N")},
                     {"data_emissao", Data(data)},
                     {"serie", QString(QLatin1String(""))},
                     {"subserie", 0}});
        }
    }
    transacao.Confirma();
}

// Cash sessions: those of the last 30 days (todas) or the unsent ones; each closed on the server once it is
// closed at the till.
void EnviaSessoes(TDmVarnel &dm, TSQLConnection *caixa, bool todas) {
    auto sessoes =
        Abre(caixa, todas ? QStringLiteral("SELECT * FROM CAIXA WHERE CAST(DATA_ABERTURA AS DATE) BETWEEN "
                                           "CURRENT_DATE - 30 AND CURRENT_DATE")
                          : QStringLiteral("SELECT * FROM CAIXA WHERE SINCRONIZADO = 'N'"));
    for (sessoes->First(); !sessoes->Eof(); sessoes->Next()) {
        const TDataSet *c = sessoes.get();
        const bool fechado = Txt(c, "FECHADO") != QLatin1String("N");
        const bool completa = !Trim(Txt(c, "DATA_ABERTURA")).isEmpty() && !Trim(Txt(c, "IDFUNC")).isEmpty() &&
                              !Trim(Txt(c, "CAIXA")).isEmpty() && !Trim(Txt(c, "ID")).isEmpty();
        // A session that cannot be sent is marked as handled; one the server did not take waits.
        const bool enviada = !completa || dm.GravaFluxoCaixaServidor(
                                              Int(c, "IDFUNC"), NumeroCaixa(Txt(c, "CAIXA")),
                                              c->FieldByName(QStringLiteral("DATA_ABERTURA"))->AsDateTime(),
                                              fechado, Int(c, "ID"));
        if (enviada)
            Executa(caixa, QStringLiteral("UPDATE CAIXA SET  SINCRONIZADO = 'S' WHERE ID = :id"),
                    {{"id", Int(c, "ID")}});
    }
}

// Supplies and withdrawals, and the refunds of sales cancelled after their session (a withdrawal of the
// session that handed them back): only those whose session has a server copy go, once each.
void EnviaMovimentos(TDmVarnel &dm, TSQLConnection *caixa, TSQLConnection *s) {
    auto movimentos =
        Abre(caixa, QStringLiteral("SELECT CM.*, C.CAIXA, C.DATA_ABERTURA FROM CAIXA_MOV CM INNER JOIN "
                                   "CAIXA C ON CM.ID_CAIXA = C.ID WHERE CM.SINCRONIZADO = 'N' AND "
                                   "(HISTORICO = 'SUPRIMENTO DE CAIXA' OR HISTORICO = 'SANGRIA DE "
                                   "CAIXA' OR ORIGEM = '%1')")
                        .arg(QLatin1String(cOrigemCancelamento)));
    for (movimentos->First(); !movimentos->Eof(); movimentos->Next()) {
        const TDataSet *m = movimentos.get();
        const int caixaSessao = NumeroCaixa(Txt(m, "CAIXA"));
        const int chave = ChaveFluxoCaixa(s, Int(m, "ID_CAIXA"), caixaSessao,
                                          m->FieldByName(QStringLiteral("DATA_ABERTURA"))->AsDateTime());
        if (chave > 0) EnviaMovimento(dm, caixa, m, chave, caixaSessao);
    }
}

// A sale the server did not take, told in its step's words; it stays unsent and the next sale follows. A
// server gone away ends the run instead, told once.
void FalhaVenda(TSQLConnection *s, const std::exception &e, int id, int ecf, int chaveTomada,
                TDateTime data) {
    VerificaServidor(s, e);
    const QString texto = TextoFalha(e);
    const auto *etapa = dynamic_cast<const EFalhaEtapaVenda *>(&e);
    // The server's refusal of the sale's row or items is no step's own text: the sale is named, as for any
    // other failure, unless its new key was taken.
    const bool textoDaEtapa = etapa && !etapa->Registra;
    if (etapa && etapa->Aviso)
        Aviso(QStringLiteral("Atenção"), texto);
    else
        ShowMessage(chaveTomada > 0 || textoDaEtapa
                        ? texto
                        : QStringLiteral("Houve uma falha ao sincronizar a venda ") + IntToStr(id) +
                              QStringLiteral(". ") + texto);
    RegistraFalhaVenda(s, ecf, id, data, texto);
}

// The unsent sales of any day that their booking closed, and the cancelled zelimos (a sale cancelled after
// its push is unsent again; one cancelled while it was still open goes only as the cancellation of a copy
// the server holds). A pre-sale still open waits for its closing. Their till rows are read in a few reads;
// the flags of the sales the server took are set a hundred sales at a time.
void EnviaVendas(TSQLConnection *caixa, TSQLConnection *s, const QString &numeroCaixa, int ecf) {
    auto zelimos = Abre(
        caixa, QStringLiteral("SELECT P.*, IIF(") + cZelimoBaixado +
                   QStringLiteral(", 'S', 'N') AS BAIXADO_ENVIO FROM ZELIMO P  WHERE P.CAIXA IS "
                                  "NOT NULL  AND P.SINCRONIZADO = 'N'  AND (") +
                   cZelimoBaixado + QStringLiteral(" OR P.CANCELADO = 'S')  ORDER BY P.DATA_ZELIMO, P.ID"));
    const int clientePadrao = Primeiro(caixa, QStringLiteral("SELECT CLIENTE_PADRAO FROM CONFIG")).toInt();
    std::vector<int> ids;
    for (zelimos->First(); !zelimos->Eof(); zelimos->Next())
        ids.push_back(Int(zelimos.get(), "ID"));
    std::map<int, TVendaLocal> locais = LeVendasLocais(caixa, ids, TEnvio::Completo);
    for (zelimos->First(); !zelimos->Eof(); zelimos->Next())
        locais.at(Int(zelimos.get(), "ID")).Baixada =
            Txt(zelimos.get(), "BAIXADO_ENVIO") == QLatin1String("S");
    TSessoesVendas sessoesVendas(caixa, numeroCaixa);
    std::size_t itens = 0;
    for (const auto &[id, local] : locais)
        itens += local.Itens.size();
    TChavesEnvio chaves{{"gen_venda", ids.size()}, {"gen_item_venda", itens}};
    TProdutosServidor produtos;
    TMarcasVendas marcas(caixa);
    const auto marca = [&] {
        const QString documentos = marcas.Documentos();
        try {
            marcas.Grava();
        } catch (const std::exception &e) {
            ShowMessage(QStringLiteral("Erro ao sincronizar dados do zelimo: ") + documentos +
                        QLatin1Char('\n') + TextoFalha(e));
        }
    };
    for (zelimos->First(); !zelimos->Eof(); zelimos->Next()) {
        const TDataSet *z = zelimos.get();
        const int id = Int(z, "ID");
        const TDateTime data = z->FieldByName(QStringLiteral("DATA_ZELIMO"))->AsDateTime();
        const int chaveFluxo = sessoesVendas.Chave(s, z);
        int chaveTomada = 0;
        TVendaEnviada venda;
        try {
            venda = EnviaVenda(s, z, locais.at(id), chaveFluxo, clientePadrao, ecf, TEnvio::Completo,
                               chaveTomada, produtos, &chaves);
        } catch (const std::exception &e) {
            FalhaVenda(s, e, id, ecf, chaveTomada, data);
            continue;
        }
        marcas.Adiciona(id, venda, Txt(z, "NUMERO_DOC"));
        if (marcas.Cheio()) marca();
    }
    marca();
    if (const QString aviso = produtos.Aviso(); !aviso.isEmpty()) ShowMessage(aviso);
}

// The unsent payments of the booked sales (cancelled afterwards or not), whatever their day, with the
// receivables of their cards; each flagged once the server holds it. Those of a pre-sale still open (a
// server document's copy brings its payments along) wait for its closing. A payment the server refused is
// told in the terminal's words (the server's own text goes to the error log) and waits for the next push.
void EnviaPagamentos(TSQLConnection *caixa, TSQLConnection *s, int ecf) {
    auto pagamentos =
        Abre(caixa, QStringLiteral("SELECT F.*,P.DATA_ZELIMO,P.CANCELADO AS ZELIMO_CANCELADO FROM ZELIMO P "
                                   "INNER JOIN ZELIMO_FORMAPAG F ON F.IDZELIMO = P.ID WHERE F.SINCRONIZADO = "
                                   "'N' AND ") +
                        cZelimoBaixado + QStringLiteral(" ORDER BY F.ID"));
    std::size_t cartoes = 0;
    for (pagamentos->First(); !pagamentos->Eof(); pagamentos->Next())
        if (Int(pagamentos.get(), "TIPO_DOCUMENTO") == 2) ++cartoes;
    TChavesGerador contas("gen_contas", cartoes);
    TMarcasEnviados pagos(caixa, QStringLiteral("ZELIMO_FORMAPAG"));
    const auto falha = [&](const QString &texto, const QString &id, const std::exception &e) {
        VerificaServidor(s, e);
        ShowMessage(texto + id +
                    QStringLiteral(". O pagamento fica pendente e será enviado no próximo envio de dados ao "
                                   "servidor; o motivo foi gravado no log de erros."));
        Registra(QStringLiteral("frmPrincipal"), QStringLiteral("ImportaNFCeXML "), TextoFalha(e));
    };
    for (pagamentos->First(); !pagamentos->Eof(); pagamentos->Next()) {
        const QString id = Txt(pagamentos.get(), "ID");
        try {
            if (PagamentoNoServidor(s, pagamentos.get(), ecf)) {
                pagos.Adiciona(Int(pagamentos.get(), "ID"));
                continue;
            }
        } catch (const std::exception &e) {
            // Not known whether the server holds it: it waits for the next push.
            falha(QStringLiteral("Houve uma falha no servidor ao tentar consultar forma de pagamento:  "), id,
                  e);
            continue;
        }
        try {
            CopiaPagamento(s, pagamentos.get(), ecf, contas);
            pagos.Adiciona(Int(pagamentos.get(), "ID"));
        } catch (const std::exception &e) {
            falha(QStringLiteral("Houve uma falha no servidor ao tentar gravar forma de pagamento:  "), id,
                  e);
        }
    }
    pagos.Grava();
}

} // namespace

void TDmVarnel::SincronizaDadosServidor(bool Caixas) {
    if (CdsZelimos && CdsZelimos->IsEditing()) return;
    TAguardeEnvio aguarde;
    TReusoComandos reuso;
    TSQLConnection *caixa = gConexaoPrincipal;
    const QString numeroCaixa = PAFECF ? PAFECF->gCaixa : QString();
    const int ecf = NumeroCaixa(numeroCaixa);
    // A server lost at a step no writer guards (a session key's read) is told as one out of reach, in the
    // terminal's words, as the pull tells it.
    try {
        TSQLConnection *s = ConectaServidor();
        aguarde.Texto(QStringLiteral("Integrando fluxo de caixa entre o servidor no caixa!"));
        EnviaSessoes(*this, caixa, Caixas);
        EnviaMovimentos(*this, caixa, s);
        aguarde.Texto(QStringLiteral("Integrando zelimos entre o servidor no caixa!"));
        EnviaVendas(caixa, s, numeroCaixa, ecf);
        EnviaPagamentos(caixa, s, ecf);
        aguarde.Texto(QStringLiteral("Integrando arquivos XML entre o servidor no caixa!"));
        ImportaNFCeXML();
    } catch (const std::exception &e) {
        RelancaFalhaServidor(e);
    }
}
