#include "uSincVenda.h"

#include "DB.h"
#include "SqlExpr.h"
#include "uLibrary.h"
#include "uLibraryLancamento.h"
#include "uSincEnvio.h"
#include "uSincServidor.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace Sincroniza {

namespace {

QString Txt(const TDataSet *d, const char *nome) {
    return d->FieldByName(QLatin1String(nome))->AsString();
}
double Num(const TDataSet *d, const char *nome) {
    return d->FieldByName(QLatin1String(nome))->AsFloat();
}
int Int(const TDataSet *d, const char *nome) {
    return d->FieldByName(QLatin1String(nome))->AsInteger();
}
TDateTime Dt(const TDataSet *d, const char *nome) {
    return d->FieldByName(QLatin1String(nome))->AsDateTime();
}

const QString cInsereVenda = QStringLiteral(
    "INSERT INTO VENDA (COD_VENDA,COD_VENDA_ESTACAO,DATA,HORA,COO,CCF,DESCONTO,COD_CLIENTE,FECHADO,"
    "COD_FUNCIONARIO,ECF,NUM_SERIE_ECF,COD_FLUXO_CAIXA,TAXA_SERVICO,VALOR_PRODUTOS,TOTAL_VENDA,CANCELADO,"
    "TROCO,"
    "MODELO_ECF,REC_DINHEIRO,REC_CREDITO,REC_DEBITO,REC_TICKET,REC_CHEQUE,REC_PICPAY,REC_OUTROS,CHAVE_NFE, "
    "PROTOCOLO_NFE, RECIBO_NFE, NUMERO_DOC, VALOR_CARGA_TRIB, NUM_LOTE,IDCONSUMIDOR, NFE_TIPOEMISS,BASE_FCP,"
    "VALOR_FCP) VALUES (:COD_VENDA,:COD_VENDA_ESTACAO,:DATA,:HORA,:COO,:CCF,:DESCONTO,:COD_CLIENTE,:FECHADO,"
    ":COD_FUNCIONARIO,:ECF,:NUM_SERIE_ECF,:COD_FLUXO_CAIXA,:TAXA_SERVICO,:VALOR_PRODUTOS,:TOTAL_VENDA,"
    ":CANCELADO,:TROCO,:MODELO_ECF,:REC_DINHEIRO,:REC_CREDITO,:REC_DEBITO,:REC_TICKET,:REC_CHEQUE,:REC_"
    "PICPAY,"
    ":REC_OUTROS,:CHAVE_NFE,:PROTOCOLO_NFE,:RECIBO_NFE,:NUMERO_DOC,:VALOR_CARGA_TRIB,:NUM_LOTE,:IDCONSUMIDOR,"
    ":NFE_TIPOEMISS,:BASE_FCP,:VALOR_FCP)");

const QString cAtualizaVenda = QStringLiteral(
    " UPDATE VENDA SET  HORA = :HORA,COO = :COO,  CCF = :CCF,DESCONTO = :DESCONTO,  COD_CLIENTE = "
    ":COD_CLIENTE,"
    "  FECHADO = :FECHADO,  COD_FUNCIONARIO = :COD_FUNCIONARIO,  ECF = :ECF,  COD_FLUXO_CAIXA = "
    ":COD_FLUXO_CAIXA,"
    "  TAXA_SERVICO = :TAXA_SERVICO,  VALOR_PRODUTOS = :VALOR_PRODUTOS,  TOTAL_VENDA = :TOTAL_VENDA,"
    "  CANCELADO = :CANCELADO,  TROCO = :TROCO,  NUM_SERIE_ECF = :NUM_SERIE_ECF,  MODELO_ECF = :MODELO_ECF,"
    "  REC_DINHEIRO = :REC_DINHEIRO,  REC_CREDITO = :REC_CREDITO,  REC_DEBITO = :REC_DEBITO,"
    "  REC_TICKET = :REC_TICKET,  REC_CHEQUE = :REC_CHEQUE,  rec_picpay = :rec_picpay,  REC_OUTROS = "
    ":REC_OUTROS,"
    "  CHAVE_NFE = :CHAVE_NFE,  PROTOCOLO_NFE = :PROTOCOLO_NFE,  RECIBO_NFE = :RECIBO_NFE,"
    "  NUMERO_DOC = :NUMERO_DOC,  VALOR_CARGA_TRIB = :VALOR_CARGA_TRIB,  NUM_LOTE = :NUM_LOTE,"
    "  IDCONSUMIDOR = :IDCONSUMIDOR,  NFE_TIPOEMISS = :NFE_TIPOEMISS,  base_fcp = :base_fcp,"
    "  valor_fcp = :valor_fcp  WHERE COD_VENDA = :COD_VENDA");

// The server item row, in insert order; the positions the send fills in are named.
constexpr const char *cColunasItem[] = {
    "COD_ITEM_VENDA", "COD_VENDA",        "CONTADOR",         "VALOR_PRODUTO",       "QUANTIDADE",
    "ALIQUOTA_ICMS",  "VALOR_ICMS",       "BASE_CALCULO_ICMS", "ALIQUOTA_ICMS_ST",   "VALOR_ICMS_ST",
    "BASE_ICMS_ST",   "DESCONTO",         "VALOR_DESCONTO",   "VALOR_PIS",           "VALOR_COFINS",
    "VALOR_BC_PIS",   "VALOR_BC_COFINS",  "ALIQUOTA_PIS",     "ALIQUOTA_COFINS",     "VALOR_TOTAL_PRODUTO",
    "COD_BARRA_ITEM", "CANCELADO",        "ITEM",             "CST_ICMS",            "NATUREZA_PIS_COFINS",
    "CFOP",           "DEVOLUCAO",        "CODIGO_NCM",       "USUARIO_CANC",        "BASE_CALCULO_FCP",
    "ALIQUOTA_FCP",   "VALOR_FCP"};
constexpr int cColunaChaveItem = 0, cColunaVenda = 1, cColunaNatureza = 24, cColunaNCM = 27;
constexpr int cNumColunasItem = int(std::size(cColunasItem));

// The values of the sale row, shared by the insert and the update.
TValores ValoresVenda(const TDataSet *z, const TRecebimentos &r, int chaveFluxo, int ecf, TEnvio modo) {
    const bool completo = modo == TEnvio::Completo;
    const auto valor = [&](const char *nome) {
        return completo ? CortaDuasCasas(Num(z, nome)) : Num(z, nome);
    };
    return {
        {"COD_VENDA_ESTACAO", Int(z, "ID")},
        {"DATA", Data(Dt(z, "DATA_ZELIMO"))},
        {"HORA", Coluna(z, "HORA_ZELIMO")},
        {"COO", Coluna(z, "COO")},
        {"CCF", Coluna(z, "CCF")},
        {"DESCONTO", 0.0},
        {"COD_CLIENTE", Int(z, "IDCLIENTE")},
        {"FECHADO", true},
        {"COD_FUNCIONARIO", Int(z, "ID_VENDEDOR")},
        {"ECF", ecf},
        {"NUM_SERIE_ECF", Texto(Txt(z, "NUMSERIEECF"))},
        {"COD_FLUXO_CAIXA", chaveFluxo},
        {"TAXA_SERVICO", Dinheiro(Num(z, "ACRESCIMO"))},
        {"VALOR_PRODUTOS", Dinheiro(valor("VALOR"))},
        {"TOTAL_VENDA", Dinheiro(valor("VALOR_TOTAL"))},
        {"CANCELADO", completo && Txt(z, "CANCELADO") == QLatin1String("S")},
        {"TROCO", Dinheiro(Num(z, "VALOR_TROCO"))},
        {"MODELO_ECF", Texto(Txt(z, "MODELO_ECF"))},
        {"REC_DINHEIRO", r.Dinheiro.ToDouble()},
        {"REC_CREDITO", r.Credito.ToDouble()},
        {"REC_DEBITO", r.Debito.ToDouble()},
        {"REC_TICKET", r.Ticket.ToDouble()},
        {"REC_CHEQUE", 0.0},
        {"REC_PICPAY", r.PicPay.ToDouble()},
        {"REC_OUTROS", r.Outros.ToDouble()},
        {"CHAVE_NFE", Texto(ChaveNFe(Txt(z, "CHAVE_NFE")))},
        {"PROTOCOLO_NFE", Texto(Txt(z, "PROTOCOLO_NFE"))},
        {"RECIBO_NFE", Texto(Txt(z, "RECIBO_NFE"))},
        {"NUMERO_DOC", Texto(Txt(z, "NUMERO_DOC"))},
        {"VALOR_CARGA_TRIB", Dinheiro(Num(z, "VALOR_CARGA_TRIB"))},
        {"NUM_LOTE", Texto(Txt(z, "NUM_LOTE"))},
        {"IDCONSUMIDOR", Texto(Txt(z, "CNPJCPF"))},
        {"NFE_TIPOEMISS", Coluna(z, "NFE_TIPOEMISS")},
        {"BASE_FCP", Dinheiro(Num(z, "BASE_ICMS"))},
        {"VALOR_FCP", Dinheiro(Num(z, "VALOR_FCP"))},
    };
}

// An empty COO on the server row is completed with the one sent.
void CompletaCOO(TSQLConnection *s, int chave, const QVariant &coo) {
    Executa(s, QStringLiteral("UPDATE VENDA SET COO = :COO WHERE COD_VENDA = :COD_VENDA AND COO IS NULL"),
            {{"COO", coo}, {"COD_VENDA", chave}});
}

QVariant ValorDe(const TValores &valores, const char *nome) {
    for (const TValor &v : valores)
        if (qstrcmp(v.Nome, nome) == 0) return v.Valor;
    return {};
}

void GravaVendaServidor(TSQLConnection *s, int chave, TValores valores) {
    valores.push_back({"COD_VENDA", chave});
    Executa(s, cInsereVenda, valores);
    CompletaCOO(s, chave, ValorDe(valores, "COO"));
}

void AtualizaVendaServidor(TSQLConnection *s, int chave, const TDataSet *z, TValores valores) {
    for (TValor &v : valores) {
        if (qstrcmp(v.Nome, "COO") == 0) v.Valor = Int(z, "ID");
        if (qstrcmp(v.Nome, "CCF") == 0) v.Valor = Coluna(z, "ID_MESA");
        if (qstrcmp(v.Nome, "ECF") == 0) v.Valor = NumeroCaixa(Txt(z, "CAIXA"));
    }
    valores.push_back({"COD_VENDA", chave});
    Executa(s, cAtualizaVenda, valores);
    CompletaCOO(s, chave, ValorDe(valores, "COO"));
}

// The server product of an item: its PIS/COFINS nature and NCM; a product the run has read already, or
// found missing, is not read again. None when the server does not know it.
std::optional<TProdutosServidor::TProduto> ProdutoServidor(TSQLConnection *s, int produto,
                                                           TProdutosServidor &lidos) {
    if (const auto it = lidos.Lidos.find(produto); it != lidos.Lidos.end()) return it->second;
    if (lidos.Faltando.count(produto)) return std::nullopt;
    auto p = Abre(
        s,
        QStringLiteral("SELECT COD_CST, COD_NATUREZA_PIS_COFINS,        C.CFOP, CODIGO_NCM FROM PRODUTO P "
                       "LEFT JOIN CFOP C ON P.COD_CFOP = C.COD_CFOP WHERE CONTADOR = :CONTADOR "),
        {{"CONTADOR", produto}});
    if (p->IsEmpty()) {
        lidos.Faltando.insert(produto);
        return std::nullopt;
    }
    TProdutosServidor::TProduto r{Trim(Txt(p.get(), "COD_NATUREZA_PIS_COFINS")),
                                  Trim(Txt(p.get(), "CODIGO_NCM"))};
    lidos.Lidos[produto] = r;
    return r;
}

// The sale's items go as one value, a JSON array of rows that the server reads into item rows by the table's
// own column types: the statement is the same for any number of items, and planning it again after the
// trigger switch (which makes the server drop its plans of the table) costs little.
QString InsercaoItens() {
    QString colunas;
    for (int c = 0; c < cNumColunasItem; ++c) {
        if (c > 0) colunas += QStringLiteral(", ");
        colunas += QLatin1String(cColunasItem[c]);
    }
    return QStringLiteral("INSERT INTO ITEM_VENDA (") + colunas + QStringLiteral(") SELECT ") + colunas +
           QStringLiteral(" FROM json_populate_recordset(NULL::ITEM_VENDA, ?)");
}

void JsonTexto(QString &json, const QString &texto) {
    json += u'"';
    for (const QChar ch : texto) {
        if (ch == u'"' || ch == u'\\')
            json += u'\\', json += ch;
        else if (ch.unicode() < 0x20)
            json += QStringLiteral("\\u%1").arg(int(ch.unicode()), 4, 16, QLatin1Char('0'));
        else
            json += ch;
    }
    json += u'"';
}

// A value in the text it has as a statement parameter (the server reads both with the column type's input).
void JsonValor(QString &json, const QVariant &v) {
    if (!v.isValid() || v.isNull()) {
        json += QStringLiteral("null");
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        json += v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        json += v.toString();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        if (std::isfinite(v.toDouble()))
            json += v.toString();
        else
            JsonTexto(json, std::isnan(v.toDouble()) ? QStringLiteral("NaN")
                            : v.toDouble() < 0      ? QStringLiteral("-Infinity")
                                                    : QStringLiteral("Infinity"));
        break;
    default:
        JsonTexto(json, v.toString());
    }
}

// The sale's items, each with the server product's PIS/COFINS nature and NCM, in one insert; keys from the
// pool when one is given, else 0 for the server's key trigger. An item whose product the server lacks is left
// out (r.ItensPendentes) and goes with a later push.
void GravaItensVendaServidor(TSQLConnection *s, int chaveVenda, const std::vector<TVendaLocal::TItem> &itens,
                             TProdutosServidor &produtos, TChavesGerador *chaves, TVendaEnviada &r) {
    static const std::vector<QString> nomes = [] {
        std::vector<QString> n;
        for (const char *c : cColunasItem) n.push_back(QStringLiteral("\"%1\":").arg(QLatin1String(c).toString().toLower()));
        return n;
    }();
    QString json;
    json.reserve(int(itens.size()) * 700);
    json += u'[';
    for (const TVendaLocal::TItem &item : itens) {
        const std::optional<TProdutosServidor::TProduto> p = ProdutoServidor(s, item.Produto, produtos);
        (p ? r.ItensEnviados : r.ItensPendentes).push_back(item.Id);
        if (!p) continue;
        if (json.size() > 1) json += u',';
        json += u'{';
        for (int c = 0; c < cNumColunasItem; ++c) {
            if (c > 0) json += u',';
            json += nomes[c];
            if (c == cColunaChaveItem)
                JsonValor(json, chaves ? chaves->Toma(s) : 0);
            else if (c == cColunaVenda)
                JsonValor(json, chaveVenda);
            else if (c == cColunaNatureza)
                JsonValor(json, Texto(p->Natureza));
            else if (c == cColunaNCM)
                JsonValor(json, Texto(p->NCM));
            else
                JsonValor(json, item.Colunas.at(c));
        }
        json += u'}';
    }
    json += u']';
    if (!r.ItensEnviados.empty()) Executa(s, InsercaoItens(), TPosicionais{json});
}

// The item columns the push reads, in this order; the product's rates and the cancelling user's name come
// from their own tables.
constexpr const char *cLeituraItem =
    "SELECT I.IDZELIMO, I.IDPRODUTO, I.NUM_ITEM, I.VALOR, I.QUANTIDADE, I.ALIQ_ICMS, I.VALOR_ICMS, "
    "I.BASE_ICMS, I.ALIQ_ICMS_ST, I.VALOR_ICMS_ST, I.BASE_ICMS_ST, I.DESCONTO, I.VALOR_PIS, I.VALOR_COFINS, "
    "I.VALOR_TOTAL, I.EAN13, I.CANCELADO, I.CST, I.CFOP, I.PERC_FCP, I.VALOR_FCP, P.ALIQUOTA_PIS, "
    "P.ALIQUOTA_COFINS, U.NOME_USUARIO, I.ID FROM ZELIMO_ITENS I INNER JOIN PRODUTOS P ON I.IDPRODUTO = P.ID "
    "LEFT JOIN USUARIOS U ON I.ID_USUARIO_CANC = U.ID WHERE I.IDZELIMO IN ";
enum TLeituraItem {
    liZelimo,
    liProduto,
    liNumItem,
    liValor,
    liQuantidade,
    liAliqIcms,
    liValorIcms,
    liBaseIcms,
    liAliqIcmsSt,
    liValorIcmsSt,
    liBaseIcmsSt,
    liDesconto,
    liValorPis,
    liValorCofins,
    liValorTotal,
    liEan13,
    liCancelado,
    liCst,
    liCfop,
    liPercFcp,
    liValorFcp,
    liAliquotaPis,
    liAliquotaCofins,
    liNomeUsuario,
    liId
};

// An item row of that read as it travels (amounts cut to two decimals in the full push).
TVendaLocal::TItem LeItem(const TDataSet *i, TEnvio modo) {
    const bool completo = modo == TEnvio::Completo;
    const auto num = [&](TLeituraItem c) { return i->Fields(c)->AsFloat(); };
    const auto txt = [&](TLeituraItem c) { return i->Fields(c)->AsString(); };
    const auto valor = [&](TLeituraItem c) { return Dinheiro(completo ? CortaDuasCasas(num(c)) : num(c)); };
    TVendaLocal::TItem r;
    r.Id = i->Fields(liId)->AsInteger();
    r.Produto = i->Fields(liProduto)->AsInteger();
    r.Numero = i->Fields(liNumItem)->AsInteger();
    r.Colunas = {
        QVariant(),                                     // COD_ITEM_VENDA: given at the send
        QVariant(),                                     // COD_VENDA: the sale's key
        r.Produto,                                      // CONTADOR
        valor(liValor),                                 // VALOR_PRODUTO
        num(liQuantidade),                              // QUANTIDADE
        num(liAliqIcms),                                // ALIQUOTA_ICMS
        Dinheiro(num(liValorIcms)),                     // VALOR_ICMS
        Dinheiro(num(liBaseIcms)),                      // BASE_CALCULO_ICMS
        num(liAliqIcmsSt),                              // ALIQUOTA_ICMS_ST
        Dinheiro(num(liValorIcmsSt)),                   // VALOR_ICMS_ST
        Dinheiro(num(liBaseIcmsSt)),                    // BASE_ICMS_ST
        0.0,                                            // DESCONTO
        Dinheiro(num(liDesconto)),                      // VALOR_DESCONTO
        Dinheiro(num(liValorPis)),                      // VALOR_PIS
        Dinheiro(num(liValorCofins)),                   // VALOR_COFINS
        Dinheiro(num(liValor)),                         // VALOR_BC_PIS
        Dinheiro(num(liValor)),                         // VALOR_BC_COFINS
        num(liAliquotaPis),                             // ALIQUOTA_PIS
        num(liAliquotaCofins),                          // ALIQUOTA_COFINS
        valor(liValorTotal),                            // VALOR_TOTAL_PRODUTO
        Texto(Trim(txt(liEan13))),                      // COD_BARRA_ITEM
        txt(liCancelado) == QLatin1String("S"),         // CANCELADO
        r.Numero,                                       // ITEM
        Texto(Trim(txt(liCst).mid(1, 2))),              // CST_ICMS
        QVariant(),                                     // NATUREZA_PIS_COFINS: the server product's
        Texto(Trim(txt(liCfop))),                       // CFOP
        false,                                          // DEVOLUCAO
        QVariant(),                                     // CODIGO_NCM: the server product's
        Texto(Trim(txt(liNomeUsuario))),                // USUARIO_CANC
        Dinheiro(num(liBaseIcms)),                      // BASE_CALCULO_FCP
        num(liPercFcp),                                 // ALIQUOTA_FCP
        Dinheiro(num(liValorFcp)),                      // VALOR_FCP
    };
    return r;
}

// The ids as the values of an "IN (:ID0, ...)" list of a hundred, the last one repeated to fill it, so
// every read has the one text.
constexpr int cIdsPorLeitura = 100;
QString ListaIds() {
    QStringList marcas;
    for (int k = 0; k < cIdsPorLeitura; ++k) marcas << QStringLiteral(":ID%1").arg(k);
    return QStringLiteral("(") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
}
TValores ValoresIds(const std::vector<int> &ids, std::size_t inicio) {
    static const std::vector<QByteArray> nomes = [] {
        std::vector<QByteArray> n;
        for (int k = 0; k < cIdsPorLeitura; ++k) n.push_back("ID" + QByteArray::number(k));
        return n;
    }();
    TValores valores;
    for (int k = 0; k < cIdsPorLeitura; ++k)
        valores.push_back({nomes[k].constData(), ids[std::min(ids.size() - 1, inicio + std::size_t(k))]});
    return valores;
}

// The flags of the rows whose column holds one of the ids, a hundred ids a statement.
void MarcaSincronizados(TSQLConnection *caixa, const QString &tabela, const QString &coluna,
                        const std::vector<int> &ids) {
    const QString sql =
        QStringLiteral("UPDATE %1 SET SINCRONIZADO = 'S' WHERE %2 IN ").arg(tabela, coluna) + ListaIds();
    for (std::size_t inicio = 0; inicio < ids.size(); inicio += cIdsPorLeitura)
        Executa(caixa, sql, ValoresIds(ids, inicio));
}

void ApagaItens(TSQLConnection *s, int chave) {
    Executa(s, QStringLiteral("DELETE FROM ITEM_VENDA WHERE COD_VENDA = :COD_VENDA"), {{"COD_VENDA", chave}});
}

// The server's user triggers of ITEM_VENDA off for this transaction's item writes only: the switch is part
// of the transaction, so no other session sees them off and a failure puts them back with the rollback.
void TriggersItens(TSQLConnection *s, bool ligados) {
    s->ExecuteDirect(ligados ? QStringLiteral("ALTER TABLE ITEM_VENDA ENABLE TRIGGER USER")
                             : QStringLiteral("ALTER TABLE ITEM_VENDA DISABLE TRIGGER USER"));
}

// Change given on a ticket payment, once per sale.
void ContraVale(TSQLConnection *s, const TDataSet *z, const TVendaLocal &local, int chave) {
    if (!local.PagaEmTicket || !(Num(z, "VALOR_TROCO") > 0)) return;
    if (Primeiro(s, QStringLiteral("SELECT COD_VENDA FROM CONTRA_VALE WHERE COD_VENDA = :COD_VENDA"),
                 {{"COD_VENDA", chave}})
            .isValid())
        return;
    Executa(s,
            QStringLiteral("INSERT INTO CONTRA_VALE (     COD_VENDA,     VALOR,     VALOR_TICKET) VALUES "
                           "(:COD_VENDA, :VALOR, :VALOR_TICKET)"),
            {{"COD_VENDA", chave},
             {"VALOR", Dinheiro(Num(z, "VALOR"))},
             {"VALOR_TICKET", Dinheiro(Num(z, "VALOR_TROCO"))}});
}

} // namespace

double CortaDuasCasas(double valor) {
    QString t = FloatToStr(valor);
    if (!t.contains(QLatin1Char(','))) t += QStringLiteral(",00");
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    t = t.left(virgula + 3);
    bool ok = false;
    QString ponto = t;
    ponto.replace(QLatin1Char(','), QLatin1Char('.'));
    const double lido = ponto.toDouble(&ok);
    return ok ? lido : std::trunc(valor * 100.0) / 100.0;
}

void GravaContaCorrente(TSQLConnection *s, TDateTime data, int chaveFluxo, double valor, int chaveVenda,
                        const QString &dc, int cliente) {
    // In the push's transaction on the server, with the customer held: the balance is read where the entry
    // goes, as no other till is changing it.
    TravaContaCorrente(s, cliente);
    const double saldo = SaldoContaCorrente(s, QString::number(cliente)) - valor;
    const TValores chave = {{"VALOR", Dinheiro(valor)},      {"DATA", Data(data)},
                            {"COD_FLUXO_CAIXA", chaveFluxo}, {"COD_VENDA", chaveVenda},
                            {"DEBITO_CREDITO", dc},          {"COD_CLIENTE", cliente}};
    if (Primeiro(
            s,
            QStringLiteral("SELECT COD_CONTA_CORRENTE FROM CONTA_CORRENTE  WHERE VALOR = :VALOR AND DATA = "
                           ":DATA AND COD_FLUXO_CAIXA = :COD_FLUXO_CAIXA AND COD_VENDA = :COD_VENDA AND "
                           "DEBITO_CREDITO = :DEBITO_CREDITO AND COD_CLIENTE = :COD_CLIENTE"),
            chave)
            .isValid())
        return;
    TValores valores = chave;
    valores.push_back({"SALDO", Dinheiro(saldo)});
    Executa(s,
            QStringLiteral(
                "INSERT INTO CONTA_CORRENTE (VALOR,SALDO,DATA,COD_FLUXO_CAIXA,COD_VENDA,DEBITO_CREDITO,"
                "COD_CLIENTE)   VALUES (:VALOR,:SALDO,:DATA,:COD_FLUXO_CAIXA,:COD_VENDA,"
                ":DEBITO_CREDITO,:COD_CLIENTE)"),
            valores);
}

TVendaLocal LeVendaLocal(TSQLConnection *caixa, int idZelimo, TEnvio modo) {
    return std::move(LeVendasLocais(caixa, {idZelimo}, modo)[idZelimo]);
}

std::map<int, TVendaLocal> LeVendasLocais(TSQLConnection *caixa, const std::vector<int> &ids, TEnvio modo) {
    std::map<int, TVendaLocal> vendas;
    for (const int id : ids) vendas[id];
    const QString sqlItens = QLatin1String(cLeituraItem) + ListaIds() +
                             QStringLiteral(" ORDER BY I.IDZELIMO, I.NUM_ITEM, I.ID");
    const QString sqlPagamentos =
        QStringLiteral("SELECT F.IDZELIMO, F.TIPO_DOCUMENTO, F.VALOR AS VALOR_PGTO, F.TIPO_TEF, F.ID FROM "
                       "ZELIMO_FORMAPAG F WHERE F.IDZELIMO IN ") +
        ListaIds();
    for (std::size_t inicio = 0; inicio < ids.size(); inicio += cIdsPorLeitura) {
        const TValores valores = ValoresIds(ids, inicio);
        auto itens = Abre(caixa, sqlItens, valores);
        for (itens->First(); !itens->Eof(); itens->Next())
            vendas[itens->Fields(liZelimo)->AsInteger()].Itens.push_back(LeItem(itens.get(), modo));
        auto pagamentos = Abre(caixa, sqlPagamentos, valores);
        for (pagamentos->First(); !pagamentos->Eof(); pagamentos->Next()) {
            if (pagamentos->FieldByName(QStringLiteral("TIPO_DOCUMENTO"))->IsNull()) continue;
            TVendaLocal &venda = vendas[Int(pagamentos.get(), "IDZELIMO")];
            const int tipo = Int(pagamentos.get(), "TIPO_DOCUMENTO");
            SomaRecebimento(venda.Recebimentos, tipo,
                            Currency::FromDouble(Num(pagamentos.get(), "VALOR_PGTO")),
                            Txt(pagamentos.get(), "TIPO_TEF"));
            if (tipo == 4) venda.PagaEmTicket = true;
            if (tipo == 2) venda.PagamentosCartao.push_back(Int(pagamentos.get(), "ID"));
        }
    }
    return vendas;
}

int TChavesGerador::Toma(TSQLConnection *s) {
    if (FChaves.empty()) {
        // A thousand keys at most a round trip; the generator form the server answers, once a row.
        const std::size_t quantas = std::clamp<std::size_t>(FRestantes, 1, 1000);
        auto q = Abre(s,
                      QStringLiteral("SELECT GEN_ID(%1,1) as ID FROM RDB$DATABASE, generate_series(1, "
                                     "CAST(:QUANTAS AS INTEGER))")
                          .arg(QLatin1String(FGerador)),
                      {{"QUANTAS", int(quantas)}});
        for (q->First(); !q->Eof(); q->Next()) FChaves.push_back(q->Fields(0)->AsInteger());
        if (FChaves.empty() || std::any_of(FChaves.begin(), FChaves.end(), [](int c) { return c <= 0; })) {
            FChaves.clear();
            throw Exception(
                QStringLiteral("O servidor não forneceu a chave de %1.").arg(QLatin1String(FGerador)));
        }
        std::sort(FChaves.begin(), FChaves.end(), std::greater<>());
    }
    const int chave = FChaves.back();
    FChaves.pop_back();
    if (FRestantes > 0) --FRestantes;
    return chave;
}

namespace {

// Runs one step of a sale's push; a failure reaches the caller as the step's text followed by the error's.
// An inner step's failure goes as it is, but for the server's refusal of the sale's row or items, which is no
// step's own text.
template <class F> void Etapa(const QString &texto, F &&passo) {
    try {
        passo();
    } catch (const EFalhaEtapaVenda &e) {
        if (!e.Registra) throw;
        throw EFalhaEtapaVenda(texto + e.Message());
    } catch (const std::exception &e) {
        throw EFalhaEtapaVenda(texto + TextoFalha(e));
    }
}

// The items of a sale; a refused item is also written to the error log, as the back office's support reads
// it (the per-sale push tells no more).
void ItensVenda(TSQLConnection *s, int chaveVenda, const std::vector<TVendaLocal::TItem> &itens,
                TProdutosServidor &produtos, TChavesGerador *chaves, TVendaEnviada &r) {
    r.ItensEnviados.clear();
    r.ItensPendentes.clear();
    try {
        GravaItensVendaServidor(s, chaveVenda, itens, produtos, chaves, r);
    } catch (const EDatabaseError &e) {
        Registra(QStringLiteral("DataModulo"), QStringLiteral("Itens Cupom Retaguarda"),
                 QStringLiteral("Exceção 6:  ") + e.Message());
        throw EFalhaEtapaVenda(e.Message(), false, true);
    }
    r.Itens = true;
}

// The sale row; a refusal of the server's is the sale's own failure (the per-sale push only logs it).
void GravaVenda(TSQLConnection *s, int chave, const TValores &valores) {
    try {
        GravaVendaServidor(s, chave, valores);
    } catch (const EDatabaseError &e) {
        throw EFalhaEtapaVenda(e.Message(), false, true);
    }
}

// The on-account debit of a sale cancelled after it reached the server, reversed once: each customer's
// entries of the sale that still stand against him are met by a credit tied to the sale (a push run again
// finds them met).
void EstornaContaCorrente(TSQLConnection *s, int chaveVenda) {
    auto clientes = Abre(s,
                         QStringLiteral("SELECT DISTINCT COD_CLIENTE FROM CONTA_CORRENTE WHERE COD_VENDA = "
                                        ":COD_VENDA AND COD_CLIENTE IS NOT NULL"),
                         {{"COD_VENDA", chaveVenda}});
    for (clientes->First(); !clientes->Eof(); clientes->Next()) {
        const int cliente = clientes->Fields(0)->AsInteger();
        TravaContaCorrente(s, cliente);
        const TPosicionais aberto = PrimeiraLinha(
            s,
            QStringLiteral("SELECT SUM(CASE WHEN DEBITO_CREDITO = 'D' THEN VALOR ELSE -VALOR END), "
                           "MAX(COD_FLUXO_CAIXA) FROM CONTA_CORRENTE WHERE COD_VENDA = :COD_VENDA AND "
                           "COD_CLIENTE = :COD_CLIENTE"),
            {{"COD_VENDA", chaveVenda}, {"COD_CLIENTE", cliente}});
        const Currency valor = Currency::FromDouble(aberto.value(0).toDouble());
        if (!(valor > Currency())) continue;
        const double saldo = SaldoContaCorrente(s, QString::number(cliente)) + valor.ToDouble();
        Executa(s,
                QStringLiteral("INSERT INTO CONTA_CORRENTE (VALOR,SALDO,DATA,COD_FLUXO_CAIXA,COD_VENDA,"
                               "DEBITO_CREDITO,COD_CLIENTE,OBS) VALUES (:VALOR,:SALDO,:DATA,:COD_FLUXO_CAIXA,"
                               ":COD_VENDA,'C',:COD_CLIENTE,:OBS)"),
                {{"VALOR", valor.ToDouble()},
                 {"SALDO", Dinheiro(saldo)},
                 {"DATA", Data(Date())},
                 {"COD_FLUXO_CAIXA", aberto.value(1)},
                 {"COD_VENDA", chaveVenda},
                 {"COD_CLIENTE", cliente},
                 {"OBS", QStringLiteral("Estorno da venda cancelada no caixa.")}});
    }
}

// A sale cancelled at the till, on the server as one cancelled before its push: cancelled, without the exit
// mark, and the receivables of its cards cancelled (those written afterwards are written cancelled). A run
// again finds nothing left to change.
void CancelaVendaServidor(TSQLConnection *s, int chaveVenda, const TVendaLocal &local, int ecf) {
    Executa(s,
            QStringLiteral("UPDATE VENDA SET CANCELADO = TRUE, SAIDA = FALSE WHERE COD_VENDA = :COD_VENDA AND "
                           "(CANCELADO IS NOT TRUE OR SAIDA IS NOT FALSE)"),
            {{"COD_VENDA", chaveVenda}});
    for (const int pagamento : local.PagamentosCartao)
        Executa(s,
                QStringLiteral("UPDATE contas SET cancelado = TRUE WHERE ecf = :ecf AND cod_formapag_estacao = "
                               ":cod_formapag_estacao AND cancelado IS NOT TRUE"),
                {{"ecf", ecf}, {"cod_formapag_estacao", pagamento}});
}

// The update of a sale the server holds closed: a refusal of the server's is a warning to the operator, any
// other failure a support case; what follows the update is the push's own guard.
void AtualizaVendaFechada(TSQLConnection *s, int chave, const TDataSet *z, const TValores &valores) {
    Etapa(QStringLiteral("Houve uma falha ao atualizar essa venda já gravada. "), [&] {
        try {
            AtualizaVendaServidor(s, chave, z, valores);
        } catch (const EDatabaseError &e) {
            throw EFalhaEtapaVenda(
                QStringLiteral("Houve uma falha ao tentar sincronizar os cupons de venda. Falha: ") + e.Message(),
                true);
        } catch (const EFalhaEtapaVenda &) {
            throw;
        } catch (const std::exception &e) {
            throw EFalhaEtapaVenda(QStringLiteral("Falha na atualização de cupons retaguarda. Informe ao suporte: ") +
                                   TextoFalha(e));
        }
    });
}

} // namespace

TVendaEnviada EnviaVenda(TSQLConnection *s, const TDataSet *z, const TVendaLocal &local, int chaveFluxo,
                         int clientePadrao, int ecf, TEnvio modo, int &chaveTomada,
                         TProdutosServidor &produtos, TChavesEnvio *chaves) {
    TVendaEnviada r;
    chaveTomada = 0;
    const int id = Int(z, "ID");
    const bool completo = modo == TEnvio::Completo;
    const bool cancelada = Txt(z, "CANCELADO") == QLatin1String("S");
    // The full push's items take their keys from the item generator (the key trigger is off while it writes
    // them); the per-sale push's from that trigger.
    TChavesGerador *itens = completo ? &chaves->Itens : nullptr;
    TTransacao transacao(s);

    // The sale is found again by its till id, till and day, however its invoice texts changed since.
    const TPosicionais achada = PrimeiraLinha(
        s,
        QStringLiteral("SELECT COD_VENDA, FECHADO FROM VENDA WHERE COD_VENDA_ESTACAO = "
                       ":COD_VENDA_ESTACAO AND ECF = :ECF AND DATA = :DATA ORDER BY COD_VENDA"),
        {{"COD_VENDA_ESTACAO", id}, {"ECF", ecf}, {"DATA", Data(Dt(z, "DATA_ZELIMO"))}});
    const bool nova = achada.isEmpty();
    const TValores valores = ValoresVenda(z, local.Recebimentos, chaveFluxo, ecf, modo);
    const double prazo = ValorDe(valores, "REC_OUTROS").toDouble();
    // The on-account debit of a sale that stands, under its session's key, once: a sale the server held
    // already gets one only when it has none yet (under whatever session key it was written).
    const auto debito = [&](bool existente) {
        if (prazo == 0 || cancelada || Int(z, "IDCLIENTE") == clientePadrao || chaveFluxo <= 0) return;
        Etapa(QStringLiteral("Exceção 5: "), [&] {
            if (existente &&
                Primeiro(s,
                         QStringLiteral("SELECT COD_CONTA_CORRENTE FROM CONTA_CORRENTE WHERE COD_VENDA = "
                                        ":COD_VENDA AND DEBITO_CREDITO = 'D'"),
                         {{"COD_VENDA", r.Chave}})
                    .isValid())
                return;
            GravaContaCorrente(s, Dt(z, "DATA_ZELIMO"), chaveFluxo, prazo, r.Chave, QStringLiteral("D"),
                               Int(z, "IDCLIENTE"));
        });
    };

    if (nova && !local.Baixada) {
        // Cancelled while still open and never on the server: nothing of it is a sale.
    } else if (nova) {
        r.Chave = chaveTomada = chaves ? chaves->Vendas.Toma(s) : TChavesGerador("gen_venda", 1).Toma(s);
        GravaVenda(s, r.Chave, valores);
        // A sale cancelled before it reached the server leaves the customer no debt.
        debito(false);
        ContraVale(s, z, local, r.Chave);
        if (!local.Itens.empty()) {
            if (completo) TriggersItens(s, false);
            ItensVenda(s, r.Chave, local.Itens, produtos, itens, r);
            if (completo) TriggersItens(s, true);
        }
        if (completo && !cancelada)
            Executa(s, QStringLiteral("UPDATE VENDA SET SAIDA = TRUE WHERE COD_VENDA = :COD_VENDA; "),
                    {{"COD_VENDA", r.Chave}});
        // Receivables of its cards may be on the server before the sale (its payments went in a push whose
        // sale step failed).
        if (completo && cancelada) CancelaVendaServidor(s, r.Chave, local, ecf);
    } else {
        r.Chave = achada.at(0).toInt();
        const bool fechada = achada.at(1).toBool();
        // A closed sale with no session copy to tie it to keeps the server's row (and its session)
        // as it is; its items still go, so an item that waited for its product is not left behind.
        if (completo && fechada && chaveFluxo > 0) AtualizaVendaFechada(s, r.Chave, z, valores);
        // A debit that could not be written before (no session copy then) is written now.
        debito(true);
        if (!local.Itens.empty()) {
            const auto reescreve = [&] {
                if (completo) {
                    TriggersItens(s, false);
                    ApagaItens(s, r.Chave);
                    TriggersItens(s, true);
                } else {
                    ApagaItens(s, r.Chave);
                }
                ItensVenda(s, r.Chave, local.Itens, produtos, itens, r);
            };
            // The rewrite of a closed sale's items is guarded as a whole.
            if (completo && fechada)
                Etapa(QStringLiteral("Houve uma falha ao tentar incluir Itens da venda. "), reescreve);
            else
                reescreve();
        }
        // A sale cancelled after it reached the server is cancelled there, whatever else went with it, and
        // its on-account debit is reversed.
        if (completo && cancelada) {
            CancelaVendaServidor(s, r.Chave, local, ecf);
            Etapa(QStringLiteral("Exceção 5: "), [&] { EstornaContaCorrente(s, r.Chave); });
        }
    }
    transacao.Confirma();
    r.Enviada = true;
    return r;
}

QString TProdutosServidor::Aviso() const {
    if (Faltando.empty()) return {};
    QStringList codigos;
    for (const int p : Faltando)
        codigos << QString::number(p);
    if (codigos.size() == 1)
        return QStringLiteral("O produto %1 não está cadastrado no servidor. Os itens com esse produto ficam "
                              "pendentes e serão enviados ao servidor depois que ele for cadastrado.")
            .arg(codigos.first());
    return QStringLiteral("Os produtos %1 não estão cadastrados no servidor. Os itens com esses produtos "
                          "ficam pendentes e serão enviados ao servidor depois que eles forem cadastrados.")
        .arg(codigos.join(QStringLiteral(", ")));
}

void MarcaVendaEnviada(TSQLConnection *caixa, int idZelimo, const TVendaEnviada &venda) {
    TMarcasVendas marcas(caixa);
    marcas.Adiciona(idZelimo, venda, {});
    marcas.Grava();
}

TMarcasVendas::~TMarcasVendas() {
    try {
        Grava();
    } catch (...) {
        // Those sales go again with the next push, which finds them on the server.
    }
}

void TMarcasVendas::Adiciona(int idZelimo, const TVendaEnviada &venda, const QString &numeroDoc) {
    if (venda.Itens && !venda.ItensPendentes.empty()) {
        // The zelimo waits for its other items: only those written are flagged.
        FItens.insert(FItens.end(), venda.ItensEnviados.begin(), venda.ItensEnviados.end());
    } else {
        FZelimos.push_back(idZelimo);
        if (venda.Itens) FComItens.push_back(idZelimo);
    }
    FDocumentos << numeroDoc;
}

QString TMarcasVendas::Documentos() const {
    return FDocumentos.join(QStringLiteral(", "));
}

void TMarcasVendas::Grava() {
    if (FZelimos.empty() && FItens.empty()) return;
    const std::vector<int> zelimos = std::move(FZelimos), comItens = std::move(FComItens),
                           itens = std::move(FItens);
    FZelimos.clear();
    FComItens.clear();
    FItens.clear();
    FDocumentos.clear();
    TTransacao transacao(FCaixa);
    MarcaSincronizados(FCaixa, QStringLiteral("ZELIMO_ITENS"), QStringLiteral("IDZELIMO"), comItens);
    MarcaSincronizados(FCaixa, QStringLiteral("ZELIMO_ITENS"), QStringLiteral("ID"), itens);
    MarcaSincronizados(FCaixa, QStringLiteral("ZELIMO"), QStringLiteral("ID"), zelimos);
    transacao.Confirma();
}

TMarcasEnviados::~TMarcasEnviados() {
    try {
        Grava();
    } catch (...) {
        // Those rows go again with the next push, which finds them on the server.
    }
}

void TMarcasEnviados::Adiciona(int id) {
    FIds.push_back(id);
    if (FIds.size() >= TMarcasVendas::cLote) Grava();
}

void TMarcasEnviados::Grava() {
    if (FIds.empty()) return;
    const std::vector<int> ids = std::move(FIds);
    FIds.clear();
    TTransacao transacao(FCaixa);
    MarcaSincronizados(FCaixa, FTabela, QStringLiteral("ID"), ids);
    transacao.Confirma();
}

} // namespace Sincroniza
