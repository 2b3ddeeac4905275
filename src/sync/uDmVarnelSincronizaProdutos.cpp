// The pull's product steps: products with their tax classification and sale price, take-N-pay-M rules,
// promotions and their products, and the promotions service's tables.
#include "uDmVarnel.h"

#include "uLibrary.h"
#include "uSincServidor.h"

#include "ComandoPostgres.h"
#include "EsperaComando.h"

#include <bit>
#include <optional>
#include <QHash>
#include <string_view>
#include <unordered_map>
#include <utility>

using namespace Sincroniza;

namespace {

const QString cArquivoPromocoes = QStringLiteral("ImportaPromocoes");
const QString cRotinaPromocoes = QStringLiteral("BitBtn3Click (Exporta Promoções) ");

// A value the system writes with the picture "0.00": rounded to cents as that picture rounds.
double DuasCasas(double valor) {
    return StrToFloat(FormatFloat(QStringLiteral("0.00"), valor));
}

// A server price, read with four decimals.
double QuatroCasas(double valor) {
    return StrToFloat(FormatFloat(QStringLiteral("0.0000"), valor));
}

// A rounding of the rows of a pull, each value rounded once per run: a catalogue repeats few amounts (prices,
// rates, zeros), and the rounding goes through the picture's text. Keyed by the value's bits, so -0 and 0
// stay apart.
class TArredondados {
public:
    explicit TArredondados(double (*arredonda)(double)) : FArredonda(arredonda) {}
    double operator()(double valor) {
        const quint64 chave = std::bit_cast<quint64>(valor);
        const auto it = FFeitos.constFind(chave);
        if (it != FFeitos.constEnd()) return *it;
        const double feito = FArredonda(valor);
        FFeitos.insert(chave, feito);
        return feito;
    }

private:
    double (*FArredonda)(double);
    QHash<quint64, double> FFeitos;
};

// The columns of one piece of the product read, each found by name once per piece rather than once per row,
// read at the row being walked.
class TColunas {
public:
    explicit TColunas(const TPedacoPostgres &pedaco) : FPedaco(pedaco) {}
    void Linha(int linha) { FLinha = linha; }
    QString Texto(const char *campo) { return FPedaco.Texto(FLinha, Coluna(campo)); }
    double Numero(const char *campo) { return FPedaco.Numero(FLinha, Coluna(campo)); }
    int Inteiro(const char *campo) { return FPedaco.Inteiro(FLinha, Coluna(campo)); }

private:
    int Coluna(const char *campo) {
        const std::string_view nome(campo);
        auto it = FColunas.find(nome);
        if (it == FColunas.end()) it = FColunas.emplace(nome, FPedaco.Coluna(campo)).first;
        return it->second;
    }
    const TPedacoPostgres &FPedaco;
    int FLinha = 0;
    std::unordered_map<std::string_view, int> FColunas;
};

bool UmDe(const QString &codigo, std::initializer_list<const char *> formas) {
    for (const char *f : formas)
        if (codigo == QLatin1String(f)) return true;
    return false;
}

// PRODUTOS.TRIBUTACAO from the ICMS rate code and rate: 0 exempt, 1 tax substitution, 2 taxed, 3 not taxed;
// -1 when neither the code nor the rate says.
int CodigoTributacao(const QString &conteudo, double icms) {
    int tributacao = -1;
    if (icms > 0) tributacao = 2;
    const QString codigo = Trim(conteudo);
    if (UmDe(codigo, {"F", "FF", "F1"})) tributacao = 1;
    if (UmDe(codigo, {"I", "II", "I1"})) tributacao = 0;
    if (UmDe(codigo, {"N", "NN", "N1"})) tributacao = 3;
    return tributacao;
}

// A text cut to the width of the product procedure's parameter it fills (as wide as the server's column): a
// longer one would be refused by the procedure, which cuts it to the till's column itself.
QVariant Corta(const QString &texto, int largura) {
    return Texto(texto.left(largura));
}

QString Fracionado(const QString &pesoUnidade) {
    return pesoUnidade == QLatin1String("P") || pesoUnidade == QLatin1String("M") ? QStringLiteral("S")
                                                                                  : QStringLiteral("N");
}

// The current promotion price of a product: when promotions overlap, the one that started last.
const QString cPromocaoAtual = QStringLiteral(
    "(select preco_promocao from promocao         where contador = p.contador         and now() between "
    "data_inicial and data_final         order by data_inicial desc, cod_promocao desc limit 1)");

// A step's error guard: a failed read or delete is logged and the step goes on.
template <class F> void Protegido(const QString &mensagem, F &&passo) {
    try {
        passo();
    } catch (const std::exception &e) {
        GravaLogErro(cArquivoPromocoes, cRotinaPromocoes, mensagem + TextoFalha(e));
    }
}

// Rows of the product read fetched from the server at a time: the wait dialog repaints between pieces, and
// the run never holds the whole catalogue in memory.
constexpr int cPedacoProdutos = 1000;

// The server's mark of products taken into the till.
QString MarcaSincronizados(const char *codigos) {
    return QStringLiteral("update produto set sincronizado = 'S' where contador = any(cast(%1 as integer[]))")
        .arg(QLatin1String(codigos));
}

// A list of product codes as the server's integer array reads it.
QString Lista(const QStringList &codigos) {
    return u'{' + codigos.join(u',') + u'}';
}

// A read walked in pieces through a cursor of the server's, inside a server transaction of its own: the
// server works out each piece as it is asked for, and the next one while the till writes this one. The marks
// of the products committed on the till go in the same transaction, without waiting for them. Encerra
// closes it; a read left open (the run stopped) is rolled back with its transaction and its marks.
class TLeituraServidor {
public:
    TLeituraServidor(TDmVarnel::TSincronizacao &s, const QString &nome, const QString &sql)
        : FSincronizacao(s), FNome(nome), FTransacao(s.Servidor),
          FCursor(std::in_place, s.Servidor->Handle(), nome.toLatin1(), sql, cPedacoProdutos,
                  EsperaComandoMs(s.Servidor)) {}

    // The next rows; nullptr once they are over.
    std::unique_ptr<TPedacoPostgres> Proximos() { return FCursor->Proximo(); }
    // Takes in what already came and sends what waits its turn (the server is never held up).
    void Recebe() { FCursor->Recebe(); }
    // Marks these products on the server, after what was asked before.
    void Marca(const QStringList &codigos) {
        if (codigos.isEmpty()) return;
        FCursor->Executa(MarcaSincronizados("$1").toLatin1(), {Lista(codigos).toLatin1()});
    }
    void Encerra() {
        FCursor->Conclui();
        FCursor.reset();
        FSincronizacao.Servidor->ExecuteDirect(QStringLiteral("close ") + FNome);
        FTransacao.Confirma();
    }

private:
    TDmVarnel::TSincronizacao &FSincronizacao;
    QString FNome;
    TTransacao FTransacao;
    // After the transaction: gone before it, so a piece still on its way is taken in before the rollback.
    std::optional<TCursorPostgres> FCursor;
};

// Marks products as synchronised on the server, a piece at a time, outside the read's transaction.
void MarcaProdutos(TDmVarnel::TSincronizacao &s, const QStringList &codigos) {
    for (qsizetype i = 0; i < codigos.size(); i += cPedacoProdutos) {
        Pinta(s);
        Executa(s.Servidor, MarcaSincronizados(":codigos"),
                {{"codigos", Lista(codigos.mid(i, cPedacoProdutos))}});
    }
}

// Products written in one till transaction: one commit (its waited disk writes with forced writes) per batch
// rather than per product. A pull that stops midway loses at most its open batch; a batch's commit writes its
// pages in a few tens of milliseconds, within the wait dialog's repaints.
constexpr int cLoteProdutos = 2000;

// One batch of the product step: its till transaction, in which the connection's client prepares the product
// procedure once, and the products written, handed on to be marked on the server once the batch is
// committed.
class TLoteProdutos {
public:
    TLoteProdutos(TDmVarnel::TSincronizacao &s, const QString &sql)
        : FSincronizacao(s), FSql(sql), FTransacao(s.Caixa) {}

    // Writes one product. A product the till refuses ends the pull like any other failure of the step, named:
    // the engine undoes the failed statement, the open batch is rolled back, the committed batches stay.
    void Grava(int contador, const QString &nome, const TPosicionais &valores) {
        GravaNoCaixa(FSincronizacao.Caixa, FSql, valores,
                     QStringLiteral("o produto %1 (%2)").arg(QString::number(contador), nome));
        FGravados << QString::number(contador);
    }
    bool Cheio() const { return FGravados.size() >= cLoteProdutos; }

    // Commits the batch; its products join the committed ones, and are answered.
    QStringList Fecha(QStringList &confirmados) {
        Pinta(FSincronizacao);
        FTransacao.Confirma();
        confirmados << FGravados;
        return std::exchange(FGravados, {});
    }

private:
    TDmVarnel::TSincronizacao &FSincronizacao;
    QString FSql;
    TTransacao FTransacao;
    QStringList FGravados;
};

} // namespace

// ---- Tax classification --------------------------------------------------------------------------------

int TDmVarnel::RetornaClassificacaoTributaria(const QString &pCodigo, double pAliquota) {
    QString codigo = Trim(pCodigo);
    double aliquota = pAliquota;
    // The substitution, exempt and not-taxed forms are found by their one-letter index, whatever the rate.
    if (UmDe(codigo, {"F1", "FF", "F"}))
        codigo = QStringLiteral("F");
    else if (UmDe(codigo, {"I1", "II", "I"}))
        codigo = QStringLiteral("I");
    else if (UmDe(codigo, {"N1", "NN", "N"}))
        codigo = QStringLiteral("N");
    if (codigo.length() == 1 && QStringLiteral("FIN").contains(codigo)) aliquota = 0;
    TSQLConnection *caixa = gConexaoPrincipal;
    TSQLQuery q;
    q.SQLConnection = caixa;
    if (aliquota <= 0) {
        q.SQL().Add(QStringLiteral("select max(p.id) as id from produtos_classificacao p where (p.indicea = "
                                   ":pCodigo or p.indiceb = :pCodigo)"));
        q.ParamByName(QStringLiteral("pCodigo"))->SetAsString(codigo);
        q.Open();
        return q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
    }
    const auto procura = [&] {
        q.Close();
        q.SQL().Clear();
        q.SQL().Add(
            QStringLiteral("select p.id from produtos_classificacao p where p.aliquota = :pAliquota"));
        q.ParamByName(QStringLiteral("pAliquota"))->SetAsFloat(aliquota);
        q.Open();
        return q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
    };
    if (const int id = procura(); id > 0) return id;
    Executa(
        caixa,
        QStringLiteral("insert into produtos_classificacao (descricao, aliquota, reducao, aliquota_efetiva, "
                       "tipo_tributacao, indicea, indiceb, cst_interno, cfop_interno, cst_externo, "
                       "cfop_externo) values ('TRIBUTADO 16', ?, 0, ?, 2, '1600', 'TH', '000', '5102', "
                       "'000', '6102')"),
        TPosicionais{DuasCasas(aliquota), DuasCasas(aliquota)});
    return procura();
}

// ---- Step 6: products ----------------------------------------------------------------------------------

void TDmVarnel::SincronizaProdutos(TSincronizacao &s, bool Produtos) {
    MostraAguarde(nullptr, true, QStringLiteral("Integrando produtos entre o servidor no caixa!"));
    QString sql =
        QStringLiteral("select p.*,a.conteudo,a.porcentagem as icms, a.cod_aliquota,        "
                       "aa.porcentagem as pis,aaa.porcentagem as cofins,        ") +
        cPromocaoAtual +
        QStringLiteral(" as preco_promocao from produto p left join aliquota a on p. cod_aliquota = "
                       "a.cod_aliquota left join aliquota aa on p. cod_aliquota_pis = aa.cod_aliquota "
                       "left join aliquota aaa on p. cod_aliquota_cofins = aaa.cod_aliquota where "
                       "p.inativo = false ");
    if (!Produtos) sql += QStringLiteral("and data_alterado = current_date ");
    // In the order of their code: a batch then writes neighbouring rows of the till's table.
    sql += QStringLiteral("order by p.contador");
    const QString produtosIU = QStringLiteral("execute procedure PRODUTOS_IU ( ") +
                               QStringList(43, QStringLiteral("?")).join(QStringLiteral(", ")) +
                               QStringLiteral(") ");
    // Products committed on the till. Their marks go in the read's server transaction; when the run stops
    // midway that transaction is rolled back, and they are marked again after it.
    QStringList confirmados;
    try {
        std::optional<TLoteProdutos> lote;
        // The classification of a code and rate found or made once per run.
        QHash<QString, int> classificacoes;
        TArredondados duasCasas(DuasCasas), quatroCasas(QuatroCasas);
        TLeituraServidor leitura(s, QStringLiteral("leitura_produtos"), sql);
        for (;;) {
            Pinta(s);
            const auto q = leitura.Proximos();
            if (!q) break;
            TColunas c(*q);
            for (int linha = 0; linha < q->Linhas(); ++linha, Respira(s)) {
                c.Linha(linha);
                if (linha % 100 == 99) leitura.Recebe();
                const int contador = c.Inteiro("contador");
                double preco = quatroCasas(c.Numero("preco_venda"));
                const double icms = c.Numero("icms");
                const QString conteudo = c.Texto("conteudo");
                const int tributacao = CodigoTributacao(conteudo, icms);
                if (!lote) lote.emplace(s, produtosIU);
                const QString chave = Trim(conteudo) + QLatin1Char('|') + QString::number(icms, 'g', 17);
                int classificacao = classificacoes.value(chave);
                if (classificacao <= 0) {
                    classificacao = RetornaClassificacaoTributaria(conteudo, icms);
                    if (classificacao > 0) classificacoes.insert(chave, classificacao);
                }
                if (classificacao <= 0 || tributacao == -1) continue;
                if (c.Numero("preco_promocao") > 0) preco = c.Numero("preco_promocao");
                const QString barras = StrZero(c.Texto("cod_barra"), 13);
                const QString cst = c.Texto("cod_cst_pis_cofins_saida");
                const QVector<QVariant> valores{
                    contador,
                    Corta(c.Texto("nome"), 120),
                    Corta(c.Texto("referencia"), 40),
                    Corta(barras, 60),
                    Corta(barras, 60),
                    c.Inteiro("cod_setor"),
                    0,
                    Corta(c.Texto("unidade"), 10),
                    duasCasas(c.Numero("qtd_atacado")),
                    duasCasas(icms),
                    0.0,
                    classificacao,
                    0.0,
                    duasCasas(c.Numero("valor_custo")),
                    duasCasas(preco),
                    0,
                    0.0,
                    duasCasas(c.Numero("comissao")),
                    0,
                    tributacao,
                    Fracionado(c.Texto("peso_unidade")),
                    Corta(c.Texto("codigo_ncm"), 60),
                    0.0,
                    duasCasas(c.Numero("base_calculo_st")),
                    QStringLiteral("N"),
                    QStringLiteral("N"),
                    0,
                    QStringLiteral("T"),
                    QStringLiteral("T"),
                    0.0,
                    duasCasas(c.Numero("pis")),
                    duasCasas(c.Numero("cofins")),
                    QStringLiteral(""),
                    0,
                    QStringLiteral("000"),
                    QStringLiteral("5102"),
                    Corta(c.Texto("cod_cest"), 10),
                    Corta(cst, 2),
                    Corta(cst, 2),
                    duasCasas(c.Numero("preco_atacado")),
                    Corta(c.Texto("cod_benef"), 20),
                    duasCasas(c.Numero("perc_fcp")),
                    gIDEmpresa,
                };
                // The procedure cuts the texts to the columns; a product the till still refuses ends the
                // pull naming it, unmarked on the server.
                lote->Grava(contador, Trim(c.Texto("nome")), valores);
                if (lote->Cheio()) {
                    leitura.Marca(lote->Fecha(confirmados));
                    lote.reset();
                }
            }
        }
        if (lote) leitura.Marca(lote->Fecha(confirmados));
        leitura.Encerra();
    } catch (...) {
        try {
            MarcaProdutos(s, confirmados);
        } catch (...) {
            // The failure that stopped the run is the one reported.
        }
        throw;
    }
}

// ---- Step 7: take-N-pay-M rules, promotions and their products -----------------------------------------

void TDmVarnel::SincronizaPromocoes(TSincronizacao &s) {
    MostraAguarde(nullptr, true, QStringLiteral("Integrando promoções entre o servidor no caixa!"));
    {
        // The rules are replaced as a whole: a refused row leaves the till's earlier rules.
        TTransacao transacao(s.Caixa);
        std::unique_ptr<TSQLQuery> q;
        Protegido(QStringLiteral("Falha ao tentar consultar ou deletar tabela leva_paga. "), [&] {
            q = LeServidor(s, QStringLiteral("SELECT * FROM LEVA_PAGA "));
            Executa(s.Caixa, QStringLiteral("DELETE FROM leva_paga"));
        });
        for (q ? q->First() : void(); q && !q->Eof(); q->Next()) {
            Executa(s.Caixa,
                    QStringLiteral("INSERT INTO LEVA_PAGA (  COD_LEVA_PAGA,   QTDE_LEVADA,   QTDE_PAGA,   "
                                   "DESCRICAO,   CONTADOR)  VALUES (?, ?, ?, ?, ?)"),
                    TPosicionais{Inteiro(*q, "cod_leva_paga"), Numero(*q, "qtde_levada"),
                                 Numero(*q, "qtde_paga"), Texto(*q, "descricao").left(20),
                                 ValorOuNulo(Inteiro(*q, "contador"), Nulo(*q, "contador"))});
        }
        transacao.Confirma();
    }

    const auto q = LeServidor(
        s, QStringLiteral("SELECT R.COD_PROMOCAO, R.CONTADOR, R.DATA_INICIAL,        R.DATA_FINAL, "
                          "R.PRECO_PROMOCAO, R.COD_LEVA_PAGA,        R.USA_QTDE_MINIMA, R.QTDE_MINIMA, "
                          "R.VALOR_PROMOCAO FROM PROMOCAO R INNER JOIN PRODUTO P ON P.CONTADOR = R.CONTADOR "
                          "WHERE R.DATA_FINAL >= (CURRENT_DATE - INTERVAL '2 days')"));
    TTransacao transacao(s.Caixa);
    Executa(s.Caixa, QStringLiteral("DELETE FROM PROMOCAO"));
    for (q->First(); !q->Eof(); q->Next()) {
        Executa(
            s.Caixa,
            QStringLiteral("INSERT INTO PROMOCAO (  COD_PROMOCAO,  CONTADOR,   DATA_INICIAL,   DATA_FINAL,   "
                           "PRECO_PROMOCAO,   COD_LEVA_PAGA,   USA_QTDE_MINIMA,   QTDE_MINIMA,   "
                           "VALOR_PROMOCAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            TPosicionais{Inteiro(*q, "cod_promocao"), Inteiro(*q, "contador"), Data(*q, "data_inicial"),
                         Data(*q, "data_final"), Numero(*q, "preco_promocao"),
                         ValorOuNulo(Inteiro(*q, "cod_leva_paga"), Nulo(*q, "cod_leva_paga")),
                         Booleano(*q, "usa_qtde_minima") ? QStringLiteral("T") : QStringLiteral("F"),
                         Numero(*q, "qtde_minima"), Numero(*q, "valor_promocao")});
    }
    transacao.Confirma();
}

void TDmVarnel::SincronizaProdutosPromocao(TSincronizacao &s) {
    const auto q =
        LeServidor(s, QStringLiteral("SELECT P.* FROM PROMOCAO PR INNER JOIN PRODUTO P ON "
                                     "PR.CONTADOR = P.CONTADOR WHERE  DATA_FINAL >= (CURRENT_DATE - "
                                     "INTERVAL '2 days') ORDER BY CONTADOR "));
    for (q->First(); !q->Eof(); q->Next()) {
        const int contador = Inteiro(*q, "contador");
        const auto taxas = LeServidor(
            s,
            QStringLiteral(
                "SELECT a.conteudo,A.PORCENTAGEM AS ICMS, A.COD_ALIQUOTA,        AA.PORCENTAGEM AS "
                "PIS, AAA.PORCENTAGEM AS COFINS FROM PRODUTO P LEFT JOIN ALIQUOTA A ON P. "
                "COD_ALIQUOTA = A.COD_ALIQUOTA LEFT JOIN ALIQUOTA AA ON P. COD_ALIQUOTA_PIS = "
                "AA.COD_ALIQUOTA LEFT JOIN ALIQUOTA AAA ON P. COD_ALIQUOTA_COFINS = AAA.COD_ALIQUOTA "
                "WHERE P.CONTADOR = ?"),
            {contador});
        const QString conteudo = taxas->IsEmpty() ? QString() : Texto(*taxas, "conteudo");
        const double icms = taxas->IsEmpty() ? 0 : Numero(*taxas, "icms");
        TProdutoServidor p;
        p.Nome = Texto(*q, "nome");
        p.Fracionado = Fracionado(Texto(*q, "peso_unidade"));
        p.Tributacao = CodigoTributacao(conteudo, icms);
        p.Classificacao = RetornaClassificacaoTributaria(conteudo, icms);
        if (p.Classificacao <= 0 || p.Tributacao == -1) {
            ShowMessage(QStringLiteral("Erro ao enviar produto: ") + p.Nome +
                        QStringLiteral(", para o caixa.") + QStringLiteral("\r\n") +
                        QStringLiteral("Erro na tributação: ") + conteudo);
            continue;
        }
        p.AliquotaICMS = icms;
        p.AliquotaPIS = taxas->IsEmpty() ? 0 : Numero(*taxas, "pis");
        p.AliquotaCOFINS = taxas->IsEmpty() ? 0 : Numero(*taxas, "cofins");
        // Price, CEST, CST and parent product; a product without a barcode has none of these in that read,
        // and keeps the values of its own row rather than a zero price.
        const auto precos = LeServidor(
            s,
            QStringLiteral(
                "SELECT P.PRECO_VENDA, P.COD_CEST, P.COD_CST_PIS_COFINS_SAIDA,        PRODUTO_PAI, "
                "COD_PRODUTO_PAI FROM PRODUTO P WHERE TRIM(COD_BARRA,'') <> '' AND P.CONTADOR = ?"),
            {contador});
        const TDataSet &origem = precos->IsEmpty() ? static_cast<const TDataSet &>(*q) : *precos;
        p.Preco = QuatroCasas(Numero(origem, "preco_venda"));
        p.CodCest = Texto(origem, "cod_cest");
        p.CstPisCofins = Texto(origem, "cod_cst_pis_cofins_saida");
        p.ProdutoPai = Booleano(origem, "produto_pai");
        p.CodProdutoPai = Inteiro(origem, "cod_produto_pai");
        p.CodProdutoPaiNulo = Nulo(origem, "cod_produto_pai");
        const auto promocao = LeServidor(
            s,
            QStringLiteral("SELECT PRECO_PROMOCAO FROM PROMOCAO WHERE CONTADOR = ? AND CURRENT_DATE BETWEEN "
                           "DATA_INICIAL AND DATA_FINAL ORDER BY DATA_INICIAL DESC, COD_PROMOCAO DESC"),
            {contador});
        if (!promocao->IsEmpty() && Numero(*promocao, "preco_promocao") > 0)
            p.Preco = Numero(*promocao, "preco_promocao");
        p.Referencia = Texto(*q, "referencia");
        p.CodBarra = Texto(*q, "cod_barra");
        p.Setor = Inteiro(*q, "cod_setor");
        p.PesoUnidade = Texto(*q, "peso_unidade");
        p.QtdAtacado = Numero(*q, "qtd_atacado");
        p.ValorCusto = Numero(*q, "valor_custo");
        p.Comissao = Numero(*q, "comissao");
        p.MargemLucro = Numero(*q, "margem_lucro");
        p.CodigoNCM = Texto(*q, "codigo_ncm");
        p.BaseST = Numero(*q, "base_calculo_st");
        p.PrecoAtacado = Numero(*q, "preco_atacado");
        p.CodBenef = Texto(*q, "cod_benef");
        p.PercFCP = Numero(*q, "perc_fcp");
        Grava_ProdutoCaixa(contador, p, true);
        Respira(s);
    }
}

void TDmVarnel::Grava_ProdutoCaixa(int pID, const TProdutoServidor &p, bool pAtualizaServidor) {
    TSQLConnection *caixa = gConexaoPrincipal;
    const QDate hoje = DateTimeToQDate(DataAtual());
    try {
        TTransacao transacao(caixa);
        Executa(caixa, QStringLiteral("DELETE FROM PRODUTOS WHERE PRODUTOS.ID = ?"), TPosicionais{pID});
        try {
            Executa(
                caixa,
                QStringLiteral(
                    "INSERT INTO PRODUTOS (ID, DESCRICAO, ATIVO, CODIGO_NCM, EDITA_DESC_ZEL, BENS_CONSUMO, "
                    "PROD_COMPONENTE, PRODUTO_PAI, REFERENCIA, EAN13, DUN14, GRUPO, UNIDADE, QUANT_CAIXA, "
                    "ALIQUOTA_ICMS, ALIQUOTA_IPI, CLASIFICACAO_FISCAL, ESTOQUE, PRECO_COMPRA, PRECO_VENDA, "
                    "TIPOPROD, PERC_DESC, PERC_COM, TIPO_PRODUTO, MARGEM_LUCRO, CONTROLAR_ESTOQUE, "
                    "TRIBUTACAO, FRACIONADO, REDUCAO_BASE, BASE_ST, DATA_ESTOQUE, HORA_ESTOQUE, "
                    "COMBUSTIVEL, IPPT, IAT, MVA, ALIQUOTA_PIS, ALIQUOTA_COFINS, SUBSTANCIA, COD_CEST, "
                    "CST_PIS, CST_COFINS, COD_PRODUTO_PAI, PRECO_ATACADO, COD_BENEF, PERC_FCP) VALUES (?, "
                    "?, 'T', ?, 'N', 'N', 'N', ?, ?, ?, '', ?, ?, ?, ?, 0, ?, 0, ?, ?, 0, 0, ?, 0, ?, 'N', "
                    "?, ?, 0, ?, ?, ?, 'N', 'T', 'F', 0, ?, ?, '', ?, ?, ?, ?, ?, ?, ?)"),
                TPosicionais{pID,
                             p.Nome.left(45),
                             Texto(p.CodigoNCM.left(8)),
                             p.ProdutoPai ? QStringLiteral("T") : QStringLiteral("F"),
                             Texto(p.Referencia.left(20)),
                             Texto(StrZero(p.CodBarra, 13).left(14)),
                             p.Setor,
                             Texto(p.PesoUnidade.left(3)),
                             p.QtdAtacado,
                             p.AliquotaICMS,
                             p.Classificacao,
                             p.ValorCusto,
                             p.Preco,
                             p.Comissao,
                             p.MargemLucro,
                             p.Tributacao,
                             Texto(p.Fracionado),
                             p.BaseST,
                             hoje,
                             hoje,
                             p.AliquotaPIS,
                             p.AliquotaCOFINS,
                             Texto(p.CodCest.left(7)),
                             Texto(p.CstPisCofins.left(2)),
                             Texto(p.CstPisCofins.left(2)),
                             ValorOuNulo(p.CodProdutoPai, p.CodProdutoPaiNulo),
                             p.PrecoAtacado,
                             Texto(p.CodBenef.left(20)),
                             p.PercFCP});
        } catch (const EDatabaseError &e) {
            // The transaction goes back: the till keeps the product as it was.
            ShowMessage(QStringLiteral("Falha ao gravar no PDV. Informe ao suporte: ") + e.Message());
            return;
        }
        transacao.Confirma();
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("Erro ao gravar. ") + TextoFalha(e));
        return;
    }
    if (!pAtualizaServidor) return;
    try {
        if (!gConexaoServidor)
            throw EDatabaseError(QStringLiteral("Servidor de integração não configurado."));
        Executa(gConexaoServidor, QStringLiteral("UPDATE PRODUTO SET SINCRONIZADO = 'S' WHERE CONTADOR = ?"),
                TPosicionais{pID});
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("Falha ao atualizar sincronimos de produto. Informe ao suporte: ") +
                    TextoFalha(e));
    }
}

// ---- Step 8: the promotions service's tables -----------------------------------------------------------

void TDmVarnel::SincronizaPromocoesScantech(TSincronizacao &s) {
    MostraAguarde(nullptr, true, QStringLiteral("Integrando promoções Scantech entre o servidor no caixa!"));
    const QString falha = QStringLiteral("Falha ao tentar consultar ou deletar tabela scantech. ");
    // Items name their promotion by the server's code; locally they carry the id the promotion got here.
    QHash<int, int> idLocal;
    {
        TTransacao transacao(s.Caixa);
        std::unique_ptr<TSQLQuery> q;
        Protegido(falha, [&] {
            q = LeServidor(s, QStringLiteral("select * from sca_promocoes "));
            Executa(s.Caixa, QStringLiteral("delete from sca_promocoes"));
        });
        for (q ? q->First() : void(); q && !q->Eof(); q->Next()) {
            const int id = RetornaProximoID(QStringLiteral("SCA_PROMOCOES"));
            idLocal.insert(Inteiro(*q, "cod_promocao"), id);
            Executa(s.Caixa,
                    QStringLiteral(
                        "insert into sca_promocoes (     id,     cod_promocao,     titulo,     "
                        "descricao,     tipo,     autor,     vigencia_desde,     vigencia_ate,     "
                        "limite_promo,     preco,     desconto,     paga,     situacao)   values (     "
                        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    TPosicionais{id, Inteiro(*q, "cod_promocao"), Texto(*q, "titulo").left(50),
                                 Texto(*q, "descricao").left(150), Inteiro(*q, "tipo"),
                                 Texto(*q, "autor").left(100), Data(*q, "vigencia_desde"),
                                 Data(*q, "vigencia_ate"), Inteiro(*q, "limite_promo"),
                                 DuasCasas(Numero(*q, "preco")), DuasCasas(Numero(*q, "desconto")),
                                 Inteiro(*q, "paga"), Inteiro(*q, "situacao")});
        }
        transacao.Confirma();
    }
    struct TItens {
        const char *Tabela;
        const char *Sequencia;
        bool Quantidade;
    };
    for (const TItens &itens : {TItens{"sca_det_bene_itens", "SCA_DET_BENE_ITENS", false},
                                TItens{"sca_det_cond_itens", "SCA_DET_COND_ITENS", true}}) {
        const QString tabela = QLatin1String(itens.Tabela);
        TTransacao transacao(s.Caixa);
        std::unique_ptr<TSQLQuery> q;
        Protegido(falha, [&] {
            q = LeServidor(s, QStringLiteral("select * from ") + tabela + QLatin1Char(' '));
            Executa(s.Caixa, QStringLiteral("delete from ") + tabela);
        });
        const QString insere =
            QStringLiteral("insert into ") + tabela +
            (itens.Quantidade ? QStringLiteral(" (     id,     id_sca_promocoes,     "
                                               "cod_barra,     descricao,     quantidade)   "
                                               "values (     ?, ?, ?, ?, ?)")
                              : QStringLiteral(" (     id,     id_sca_promocoes,     "
                                               "cod_barra,     descricao)   values (     ?, "
                                               "?, ?, ?)"));
        for (q ? q->First() : void(); q && !q->Eof(); q->Next()) {
            // An item whose promotion did not come in this run has nothing to belong to.
            const auto promocao = idLocal.constFind(Inteiro(*q, "cod_promocao"));
            if (promocao == idLocal.constEnd()) continue;
            QVector<QVariant> valores{RetornaProximoID(QLatin1String(itens.Sequencia)), *promocao,
                                      Texto(*q, "cod_barra").left(14), Texto(*q, "descricao").left(50)};
            if (itens.Quantidade) valores << qRound(DuasCasas(Numero(*q, "quantidade")));
            Executa(s.Caixa, insere, valores);
        }
        transacao.Confirma();
    }
}
