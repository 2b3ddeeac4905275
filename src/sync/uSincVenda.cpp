#include "uSincVenda.h"

#include "DB.h"
#include "SqlExpr.h"
#include "uLibrary.h"
#include "uSincServidor.h"

#include <cmath>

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

const QString cInsereItem = QStringLiteral(
    "INSERT INTO ITEM_VENDA (COD_ITEM_VENDA, COD_VENDA, CONTADOR, VALOR_PRODUTO, QUANTIDADE, ALIQUOTA_ICMS, "
    "VALOR_ICMS, BASE_CALCULO_ICMS, ALIQUOTA_ICMS_ST, VALOR_ICMS_ST, BASE_ICMS_ST, DESCONTO, VALOR_DESCONTO, "
    "VALOR_PIS, VALOR_COFINS, VALOR_BC_PIS, VALOR_BC_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS, "
    "VALOR_TOTAL_PRODUTO, "
    "COD_BARRA_ITEM, CANCELADO, ITEM, CST_ICMS, NATUREZA_PIS_COFINS, CFOP, DEVOLUCAO, CODIGO_NCM, "
    "USUARIO_CANC, "
    "BASE_CALCULO_FCP, ALIQUOTA_FCP, VALOR_FCP) VALUES (:COD_ITEM_VENDA, :COD_VENDA, :CONTADOR, "
    ":VALOR_PRODUTO, "
    ":QUANTIDADE, :ALIQUOTA_ICMS, :VALOR_ICMS, :BASE_CALCULO_ICMS, :ALIQUOTA_ICMS_ST, :VALOR_ICMS_ST, "
    ":BASE_ICMS_ST, :DESCONTO, :VALOR_DESCONTO, :VALOR_PIS, :VALOR_COFINS, :VALOR_BC_PIS, :VALOR_BC_COFINS, "
    ":ALIQUOTA_PIS, :ALIQUOTA_COFINS, :VALOR_TOTAL_PRODUTO, :COD_BARRA_ITEM, :CANCELADO, :ITEM, :COD_CST, "
    ":COD_NATUREZA_PIS_COFINS, :CFOP, :DEVOLUCAO, :CODIGO_NCM, :USUARIO_CANC, :BASE_CALCULO_FCP, "
    ":ALIQUOTA_FCP, :VALOR_FCP)");

// The values of the sale row, shared by the insert and the update.
TValores ValoresVenda(TSQLConnection *caixa, const TDataSet *z, int chaveFluxo, int ecf, TEnvio modo) {
    const bool completo = modo == TEnvio::Completo;
    const TRecebimentos r = Recebimentos(caixa, Int(z, "ID"));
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
    const QVariant atual = Primeiro(s, QStringLiteral("SELECT COO FROM VENDA WHERE COD_VENDA = :COD_VENDA"),
                                    {{"COD_VENDA", chave}});
    if (atual.isNull() || atual.toString().isEmpty())
        Executa(s, QStringLiteral("UPDATE VENDA SET COO = :COO WHERE COD_VENDA = :COD_VENDA"),
                {{"COO", coo}, {"COD_VENDA", chave}});
}

QVariant ValorDe(const TValores &valores, const char *nome) {
    for (const TValor &v : valores)
        if (qstrcmp(v.Nome, nome) == 0) return v.Valor;
    return {};
}

int ChaveGerador(TSQLConnection *s, const char *gerador) {
    const QVariant id = Primeiro(
        s, QStringLiteral("SELECT GEN_ID(%1,1) as ID FROM RDB$DATABASE ").arg(QLatin1String(gerador)));
    if (!id.isValid() || id.toInt() <= 0)
        throw Exception(QStringLiteral("O servidor não forneceu a chave de %1.").arg(QLatin1String(gerador)));
    return id.toInt();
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

// One item of the sale; the server product gives its PIS/COFINS nature and NCM. A product the server does
// not know leaves the sale incomplete: that raises, and the sale waits for the product.
// The server product of an item; a product the run has read already is not read again.
TProdutosServidor::TProduto ProdutoServidor(TSQLConnection *s, int produto, int item,
                                            TProdutosServidor *lidos) {
    if (lidos)
        if (const auto it = lidos->Lidos.find(produto); it != lidos->Lidos.end()) return it->second;
    auto p = Abre(
        s,
        QStringLiteral("SELECT COD_CST, COD_NATUREZA_PIS_COFINS,        C.CFOP, CODIGO_NCM FROM PRODUTO P "
                       "LEFT JOIN CFOP C ON P.COD_CFOP = C.COD_CFOP WHERE CONTADOR = :CONTADOR "),
        {{"CONTADOR", produto}});
    if (p->IsEmpty())
        throw Exception(QStringLiteral("O produto %1 do item %2 não está cadastrado no servidor.")
                            .arg(produto)
                            .arg(item));
    TProdutosServidor::TProduto r{Trim(Txt(p.get(), "COD_NATUREZA_PIS_COFINS")),
                                  Trim(Txt(p.get(), "CODIGO_NCM"))};
    if (lidos) lidos->Lidos[produto] = r;
    return r;
}

// The full push's items take their keys from the item generator inside their insert (the key trigger is
// off while it writes them); the per-sale push's from that trigger.
const QString cInsereItemComChave =
    QString(cInsereItem)
        .replace(QStringLiteral(":COD_ITEM_VENDA"),
                 QStringLiteral("(SELECT GEN_ID(gen_item_venda,1) FROM RDB$DATABASE)"));

void GravaItemVendaServidor(TSQLConnection *s, int chaveVenda, const TDataSet *i, TEnvio modo,
                            TProdutosServidor *produtos) {
    const int produto = Int(i, "IDPRODUTO");
    const TProdutosServidor::TProduto p = ProdutoServidor(s, produto, Int(i, "NUM_ITEM"), produtos);
    const bool completo = modo == TEnvio::Completo;
    const auto valor = [&](const char *nome) {
        return Dinheiro(completo ? CortaDuasCasas(Num(i, nome)) : Num(i, nome));
    };
    Executa(s, completo ? cInsereItemComChave : cInsereItem,
            {
                {"COD_ITEM_VENDA", 0},
                {"COD_VENDA", chaveVenda},
                {"CONTADOR", produto},
                {"VALOR_PRODUTO", valor("VALOR")},
                {"QUANTIDADE", Num(i, "QUANTIDADE")},
                {"ALIQUOTA_ICMS", Num(i, "ALIQ_ICMS")},
                {"VALOR_ICMS", Dinheiro(Num(i, "VALOR_ICMS"))},
                {"BASE_CALCULO_ICMS", Dinheiro(Num(i, "BASE_ICMS"))},
                {"ALIQUOTA_ICMS_ST", Num(i, "ALIQ_ICMS_ST")},
                {"VALOR_ICMS_ST", Dinheiro(Num(i, "VALOR_ICMS_ST"))},
                {"BASE_ICMS_ST", Dinheiro(Num(i, "BASE_ICMS_ST"))},
                {"DESCONTO", 0.0},
                {"VALOR_DESCONTO", Dinheiro(Num(i, "DESCONTO"))},
                {"VALOR_PIS", Dinheiro(Num(i, "VALOR_PIS"))},
                {"VALOR_COFINS", Dinheiro(Num(i, "VALOR_COFINS"))},
                {"VALOR_BC_PIS", Dinheiro(Num(i, "VALOR"))},
                {"VALOR_BC_COFINS", Dinheiro(Num(i, "VALOR"))},
                {"ALIQUOTA_PIS", Num(i, "ALIQUOTA_PIS")},
                {"ALIQUOTA_COFINS", Num(i, "ALIQUOTA_COFINS")},
                {"VALOR_TOTAL_PRODUTO", valor("VALOR_TOTAL")},
                {"COD_BARRA_ITEM", Texto(Trim(Txt(i, "EAN13")))},
                {"CANCELADO", Txt(i, "CANCELADO") == QLatin1String("S")},
                {"ITEM", Int(i, "NUM_ITEM")},
                {"COD_CST", Texto(Trim(Txt(i, "CST").mid(1, 2)))},
                {"COD_NATUREZA_PIS_COFINS", Texto(p.Natureza)},
                {"CFOP", Texto(Trim(Txt(i, "CFOP")))},
                {"DEVOLUCAO", false},
                {"CODIGO_NCM", Texto(p.NCM)},
                {"USUARIO_CANC", Texto(Trim(Txt(i, "NOME_USUARIO")))},
                {"BASE_CALCULO_FCP", Dinheiro(Num(i, "BASE_ICMS"))},
                {"ALIQUOTA_FCP", Num(i, "PERC_FCP")},
                {"VALOR_FCP", Dinheiro(Num(i, "VALOR_FCP"))},
            });
}

std::unique_ptr<TSQLQuery> ItensZelimo(TSQLConnection *caixa, int id) {
    // The product's rates by name of their own: the item's columns keep theirs.
    return Abre(
        caixa,
        QStringLiteral("SELECT I.*, P.ALIQUOTA_PIS, P.ALIQUOTA_COFINS, U.NOME_USUARIO FROM ZELIMO_ITENS I "
                       "INNER JOIN PRODUTOS P ON I.IDPRODUTO = P.ID LEFT JOIN USUARIOS U ON "
                       "I.ID_USUARIO_CANC = U.ID WHERE I.IDZELIMO = :ID ORDER BY I.NUM_ITEM, I.ID"),
        {{"ID", id}});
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
void ContraVale(TSQLConnection *s, TSQLConnection *caixa, int id, int chave) {
    auto troco =
        Abre(caixa,
             QStringLiteral("SELECT P.VALOR_TROCO, P.VALOR FROM ZELIMO P LEFT JOIN ZELIMO_FORMAPAG F ON "
                            "P.ID = F.IDZELIMO WHERE P.ID = :ID AND P.VALOR_TROCO > 0 AND "
                            "F.TIPO_DOCUMENTO = 4"),
             {{"ID", id}});
    if (troco->IsEmpty()) return;
    if (Primeiro(s, QStringLiteral("SELECT COD_VENDA FROM CONTRA_VALE WHERE COD_VENDA = :COD_VENDA"),
                 {{"COD_VENDA", chave}})
            .isValid())
        return;
    Executa(s,
            QStringLiteral("INSERT INTO CONTRA_VALE (     COD_VENDA,     VALOR,     VALOR_TICKET) VALUES "
                           "(:COD_VENDA, :VALOR, :VALOR_TICKET)"),
            {{"COD_VENDA", chave},
             {"VALOR", Dinheiro(Num(troco.get(), "VALOR"))},
             {"VALOR_TICKET", Dinheiro(Num(troco.get(), "VALOR_TROCO"))}});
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
    const double saldo = SaldoContaCorrente(QString::number(cliente)) - valor;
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

TVendaEnviada EnviaVenda(TSQLConnection *s, TSQLConnection *caixa, const TDataSet *z, int chaveFluxo,
                         int clientePadrao, int ecf, TEnvio modo, int &chaveTomada,
                         TProdutosServidor *produtos) {
    TVendaEnviada r;
    chaveTomada = 0;
    const int id = Int(z, "ID");
    const bool completo = modo == TEnvio::Completo;
    TTransacao transacao(s);

    // The sale is found again by its till id, till and day, however its invoice texts changed since.
    auto achada =
        Abre(s,
             QStringLiteral("SELECT COD_VENDA, FECHADO FROM VENDA WHERE COD_VENDA_ESTACAO = "
                            ":COD_VENDA_ESTACAO AND ECF = :ECF AND DATA = :DATA ORDER BY COD_VENDA"),
             {{"COD_VENDA_ESTACAO", id}, {"ECF", ecf}, {"DATA", Data(Dt(z, "DATA_ZELIMO"))}});
    const bool nova = achada->IsEmpty();
    auto itens = ItensZelimo(caixa, id);
    const TValores valores = ValoresVenda(caixa, z, chaveFluxo, ecf, modo);

    if (nova) {
        r.Chave = chaveTomada = ChaveGerador(s, "gen_venda");
        GravaVendaServidor(s, r.Chave, valores);
        const double prazo = ValorDe(valores, "REC_OUTROS").toDouble();
        if (prazo != 0 && Int(z, "IDCLIENTE") != clientePadrao && chaveFluxo > 0)
            GravaContaCorrente(s, Dt(z, "DATA_ZELIMO"), chaveFluxo, prazo, r.Chave, QStringLiteral("D"),
                               Int(z, "IDCLIENTE"));
        ContraVale(s, caixa, id, r.Chave);
        if (!itens->IsEmpty()) {
            if (completo) TriggersItens(s, false);
            for (itens->First(); !itens->Eof(); itens->Next())
                GravaItemVendaServidor(s, r.Chave, itens.get(), modo, produtos);
            if (completo) TriggersItens(s, true);
            r.Itens = true;
        }
        if (completo && Txt(z, "CANCELADO") != QLatin1String("S"))
            Executa(s, QStringLiteral("UPDATE VENDA SET SAIDA = TRUE WHERE COD_VENDA = :COD_VENDA; "),
                    {{"COD_VENDA", r.Chave}});
    } else {
        r.Chave = achada->Fields(0)->AsInteger();
        const bool fechada = achada->Fields(1)->AsBoolean();
        if (completo && fechada && chaveFluxo == 0) {
            // On the server already, closed, and no session copy to tie it to: nothing more is sent.
        } else {
            if (completo && fechada) AtualizaVendaServidor(s, r.Chave, z, valores);
            if (!itens->IsEmpty()) {
                if (completo) {
                    TriggersItens(s, false);
                    ApagaItens(s, r.Chave);
                    TriggersItens(s, true);
                } else {
                    ApagaItens(s, r.Chave);
                }
                for (itens->First(); !itens->Eof(); itens->Next())
                    GravaItemVendaServidor(s, r.Chave, itens.get(), modo, produtos);
                r.Itens = true;
            }
        }
    }
    transacao.Confirma();
    r.Enviada = true;
    return r;
}

void MarcaVendaEnviada(TSQLConnection *caixa, int idZelimo, bool itens) {
    TTransacao transacao(caixa);
    if (itens)
        Executa(caixa, QStringLiteral("UPDATE ZELIMO_ITENS SET SINCRONIZADO = 'S' WHERE IDZELIMO = :ID"),
                {{"ID", idZelimo}});
    Executa(caixa, QStringLiteral("UPDATE ZELIMO SET ZELIMO.SINCRONIZADO = 'S' WHERE ZELIMO.ID = :ID"),
            {{"ID", idZelimo}});
    transacao.Confirma();
}

} // namespace Sincroniza
