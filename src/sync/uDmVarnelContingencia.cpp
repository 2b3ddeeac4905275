// Contingency forwarding: the zelimos issued offline go to the server's copies with their items and
// payments, the authorisation the back office obtained comes back, and the month's invoice XML follows.
#include "uDmVarnel.h"

#include "DB.h"
#include "DBClient.h"
#include "SqlExpr.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uSincEnvio.h"
#include "uSincServidor.h"

#include <QSet>

using namespace Sincroniza;

namespace {

// Columns of the server copies, in the order of their inserts.
const char *const cColunasZelimo[] = {
    "ID",
    "ZELIMO_NUM",
    "IDCLIENTE",
    "ID_VENDEDOR",
    "DATA_ZELIMO",
    "HORA_ZELIMO",
    "DATA_ENTREGA",
    "HORA_ENTREGA",
    "ID_CLASSIFICACAO",
    "CONFIRMADA",
    "ENTREGUE",
    "VALOR",
    "DESCONTO",
    "ACRESCIMO",
    "OUTRAS_DESPESAS",
    "VALOR_TOTAL",
    "CANCELADO",
    "ID_FORMAPAG",
    "CID_END_ENTREGA",
    "UF_END_ENTREGA",
    "CEP_END_ENTREGA",
    "CLIENTE",
    "TIPODOC",
    "TIPO_ZELIMO",
    "VALOR_REAL",
    "MARGEM_VENDA",
    "VALOR_COMISSAO",
    "TOTAL_GERAL",
    "COO",
    "CCF",
    "GNF",
    "DAV",
    "CNPJCPF",
    "INSCEST",
    "VALOR_TROCO",
    "CAIXA",
    "IDEMPRESA",
    "DAV_IMPRESSO",
    "CST",
    "CFOP",
    "BASE_ICMS",
    "VALOR_ICMS",
    "ALIQ_ICMS_ST",
    "BASE_ICMS_ST",
    "VALOR_ICMS_ST",
    "VALOR_PIS",
    "VALOR_COFINS",
    "VALOR_IPI",
    "MD5REGISTRO",
    "NUMPV",
    "CER",
    "ID_MESA",
    "CHAVE_NFE",
    "STATUS_NFE",
    "PROTOCOLO_NFE",
    "RECIBO_NFE",
    "DEVOLUCAO",
    "NUMERO_DOC",
    "SINCRONIZADO",
    "IDUSUARIOCANC",
    "MODELO_ECF",
    "VALOR_CARGA_TRIB",
    "NUMDAV",
    "TIPO_FRETE",
    "VALOR_FRETE",
    "VALOR_SEGURO",
    "VALOR_OUTROS",
    "BASE_ISS",
    "VALOR_ISS",
    "BASE_PIS",
    "BASE_COFINS",
    "BASE_IPI",
    "IDPLANOCONTAS",
    "IDCENTROCUSTO",
    "NFE_TIPOEMISS",
    "NAUTORIZA_VIDALINK",
    "NUM_LOTE",
    "NATOP",
    "VAL_CARGA_FED",
    "VAL_CARGA_EST",
    "VAL_CARGA_MUN",
    "DIGESTVALUE",
    "VER_APLICACAO",
    "RET_SEFAZ",
    "DESCONTO_PROD",
    "NOME_ARQXML",
};

// The columns of the copy update, in its order.
const char *const cColunasAtualizaZelimo[] = {
    "VALOR",
    "MARGEM_VENDA",
    "NFE_TIPOEMISS",
    "DESCONTO",
    "VALOR_COMISSAO",
    "CHAVE_NFE",
    "ACRESCIMO",
    "TOTAL_GERAL",
    "CANCELADO",
    "OUTRAS_DESPESAS",
    "VALOR_TROCO",
    "DATA_ZELIMO",
    "VALOR_TOTAL",
    "CAIXA",
    "HORA_ZELIMO",
    "ID_FORMAPAG",
    "IDEMPRESA",
    "DATA_ENTREGA",
    "CLIENTE",
    "CST",
    "HORA_ENTREGA",
    "TIPODOC",
    "CFOP",
    "CONFIRMADA",
    "TIPO_ZELIMO",
    "BASE_ICMS",
    "ENTREGUE",
    "VALOR_REAL",
    "VALOR_ICMS",
    "ALIQ_ICMS_ST",
    "PROTOCOLO_NFE",
    "BASE_ICMS_ST",
    "RECIBO_NFE",
    "VALOR_ICMS_ST",
    "DEVOLUCAO",
    "VALOR_PIS",
    "NUMERO_DOC",
    "VALOR_COFINS",
    "SINCRONIZADO",
    "VALOR_IPI",
    "VALOR_CARGA_TRIB",
    "MD5REGISTRO",
    "BASE_PIS",
    "NUMPV",
    "BASE_COFINS",
    "ID_MESA",
    "BASE_IPI",
    "STATUS_NFE",
    "NUM_LOTE",
    "NATOP",
    "VAL_CARGA_FED",
    "VAL_CARGA_EST",
    "VAL_CARGA_MUN",
    "NOME_ARQXML",
    "CNPJCPF",
};

// Texts of the copy that travel as NULL when blank, "'" or "''"; the others go as they are.
const char *const cTextosOuNulo[] = {
    "ZELIMO_NUM",
    "CONFIRMADA",
    "ENTREGUE",
    "CANCELADO",
    "CID_END_ENTREGA",
    "CEP_END_ENTREGA",
    "CLIENTE",
    "DAV",
    "CNPJCPF",
    "INSCEST",
    "CFOP",
    "MD5REGISTRO",
    "NUMPV",
    "CHAVE_NFE",
    "PROTOCOLO_NFE",
    "RECIBO_NFE",
    "DEVOLUCAO",
    "NUMERO_DOC",
    "SINCRONIZADO",
    "MODELO_ECF",
    "NUMDAV",
    "NAUTORIZA_VIDALINK",
    "NUM_LOTE",
    "NATOP",
    "DIGESTVALUE",
    "VER_APLICACAO",
    "RET_SEFAZ",
    "NOME_ARQXML",
};

const char *const cColunasItem[] = {
    "ID",        "IDZELIMO",     "IDPRODUTO",    "DESCRICAO",    "QUANTIDADE",     "VALOR",
    "DESCONTO",  "ACRESCIMO",    "VALOR_TOTAL",  "MARGEM",       "VALOR_REAL",     "TIPOPROD",
    "CANCELADO", "NUM_ITEM",     "EAN13",        "CST",          "CFOP",           "ALIQ_ICMS",
    "BASE_ICMS", "VALOR_ICMS",   "REDUCAO_BASE", "ALIQ_ICMS_ST", "BASE_ICMS_ST",   "VALOR_ICMS_ST",
    "VALOR_PIS", "VALOR_COFINS", "VALOR_IPI",    "MD5REGISTRO",  "ID_BICO",        "ID_TANQUE",
    "ID_BOMBA",  "EI",           "EF",           "MVA",          "ID_VENDEDOR",    "COO",
    "CCF",       "GNF",          "NUMSERIEECF",  "SINCRONIZADO", "DESCONTO_TOTAL", "CST_PIS",
    "BASE_PIS",  "ALIQ_PIS",     "CST_COFINS",   "BASE_COFINS",  "ALIQ_COFINS",
};

const char *const cColunasPagamento[] = {
    "ID",       "IDZELIMO", "VALOR", "TROCO", "TIPO_DOCUMENTO", "DESCRICAO", "CONFIRMADO", "MD5REGISTRO",
    "DESCONTO", "COO",      "CCF",   "GNF",   "NUMSERIEECF",    "VINCULAR",  "TIPO_TEF",   "NOME_REDE",
    "NSU_DOC",
};

const QString cOffline = QStringLiteral("CONT.OFFLINE");

template <std::size_t N> QString Lista(const char *const (&colunas)[N], const QString &prefixo) {
    QStringList l;
    for (const char *c : colunas)
        l << prefixo + QLatin1String(c);
    return l.join(QStringLiteral(", "));
}

// A column of the local zelimo as its copy takes it: dates as dates, times as times, the texts of the
// NULL rule as NULL when blank.
QVariant ValorZelimo(const TDataSet *z, const char *coluna) {
    static const QSet<QString> nulos = [] {
        QSet<QString> s;
        for (const char *c : cTextosOuNulo)
            s.insert(QLatin1String(c));
        return s;
    }();
    const QString nome = QLatin1String(coluna);
    const TField *f = z->FieldByName(nome);
    if (nome == QLatin1String("DATA_ZELIMO") || nome == QLatin1String("DATA_ENTREGA"))
        return f->IsNull() ? QVariant(QMetaType::fromType<QDate>()) : Data(f->AsDateTime());
    if (nome == QLatin1String("HORA_ZELIMO") || nome == QLatin1String("HORA_ENTREGA"))
        return f->IsNull() ? QVariant(QMetaType::fromType<QTime>()) : Hora(f->AsDateTime());
    if (nulos.contains(nome)) return TextoOuNulo(f->AsString());
    return Coluna(z, coluna);
}

template <std::size_t N> TValores ValoresZelimo(const TDataSet *z, const char *const (&colunas)[N]) {
    TValores v;
    for (const char *c : colunas)
        v.push_back({c, ValorZelimo(z, c)});
    return v;
}

template <std::size_t N> TValores ValoresLinha(const TDataSet *l, const char *const (&colunas)[N]) {
    TValores v;
    for (const char *c : colunas)
        v.push_back({c, Coluna(l, c)});
    return v;
}

void InsereCopia(TSQLConnection *s, const TDataSet *z) {
    Executa(s,
            QStringLiteral("INSERT INTO ZELIMO(  ") + Lista(cColunasZelimo, QString()) +
                QStringLiteral(") VALUES (  ") + Lista(cColunasZelimo, QStringLiteral(":")) +
                QLatin1Char(')'),
            ValoresZelimo(z, cColunasZelimo));
}

void AtualizaCopia(TSQLConnection *s, const TDataSet *z, int sequencial) {
    QStringList sets;
    for (const char *c : cColunasAtualizaZelimo)
        sets << QLatin1String(c) + QStringLiteral(" = :") + QLatin1String(c);
    TValores v = ValoresZelimo(z, cColunasAtualizaZelimo);
    v.push_back({"SEQUENCIAL", sequencial});
    // The copy of this till only: another till's zelimo of the same id is another copy.
    Executa(s,
            QStringLiteral(" UPDATE ZELIMO SET  ") + sets.join(QStringLiteral(",  ")) +
                QStringLiteral(" WHERE SEQUENCIAL = :SEQUENCIAL"),
            v);
}

// This till's copy of an item of a contingency zelimo: found by the till number and the local id, or a copy
// written before item copies carried their till that is this very row (same id, zelimo, product and digest),
// which then takes the till's number. True when the server holds it.
bool ItemNoServidor(TSQLConnection *s, const TDataSet *i, int ecf) {
    const int id = i->FieldByName(QStringLiteral("ID"))->AsInteger();
    if (Primeiro(s, QStringLiteral("SELECT ID FROM ZELIMO_ITENS WHERE ID = :ID AND ECF = :ECF"),
                 {{"ID", id}, {"ECF", ecf}})
            .isValid())
        return true;
    return Executa(s,
                   QStringLiteral("UPDATE ZELIMO_ITENS SET ECF = :ECF WHERE ECF IS NULL AND ID = :ID AND "
                                  "IDZELIMO = :IDZELIMO AND IDPRODUTO = :IDPRODUTO AND COALESCE(MD5REGISTRO, "
                                  "'') = :MD5REGISTRO"),
                   {{"ECF", ecf},
                    {"ID", id},
                    {"IDZELIMO", i->FieldByName(QStringLiteral("IDZELIMO"))->AsInteger()},
                    {"IDPRODUTO", i->FieldByName(QStringLiteral("IDPRODUTO"))->AsInteger()},
                    {"MD5REGISTRO", Texto(i->FieldByName(QStringLiteral("MD5REGISTRO"))->AsString())}}) > 0;
}

// The copies of one table the server lacks (items or payments), tied to the zelimo's copy and to this till,
// whose number they carry beside the local id. existe: whether the server holds this till's copy of a row.
struct TTabelaCopia {
    const char *Tabela;
    bool (*Existe)(TSQLConnection *, const TDataSet *, int);
    QString Consulta, Inclusao; // the step's words at the lookup and at the insert
};

template <std::size_t N>
void CopiaLinhas(TSQLConnection *s, const TTabelaCopia &t, const char *const (&colunas)[N], TDataSet *linhas,
                 int sequencial, int ecf, QString &passo) {
    const QString insercao = QStringLiteral("INSERT INTO ") + QLatin1String(t.Tabela) +
                             QStringLiteral("(  ") + Lista(colunas, QString()) +
                             QStringLiteral(", SEQUENCIAL, ECF) VALUES (  ") +
                             Lista(colunas, QStringLiteral(":")) + QStringLiteral(", :SEQUENCIAL, :ECF)");
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        const QString id = linhas->FieldByName(QStringLiteral("ID"))->AsString();
        passo = t.Consulta + id + QLatin1Char(' ');
        if (t.Existe(s, linhas, ecf)) continue;
        passo = t.Inclusao + id + QLatin1Char(' ');
        TValores v = ValoresLinha(linhas, colunas);
        v.push_back({"SEQUENCIAL", sequencial});
        v.push_back({"ECF", ecf});
        Executa(s, insercao, v);
    }
}

void Falha(const QString &mensagem, const std::exception &e) {
    ShowMessage(mensagem + TextoFalha(e));
    Registra(QStringLiteral("frmPrincipal"), QStringLiteral("ImportaNFCeXML "), TextoFalha(e));
}

// What the server holds of a zelimo's copy after its turn: the copy's own key, the local status the copy
// earned ("E" sent, "F" authorised, none) and, when authorised, the copy's invoice data.
struct TCopiaZelimo {
    int Sequencial = 0;
    QString Status;
    bool Completa = true; // false: the authorised copy has no id and the till takes nothing back
    std::unique_ptr<TSQLQuery> Lida;
};

std::unique_ptr<TSQLQuery> LeCopia(TSQLConnection *s, const TDataSet *z) {
    return Abre(s,
                QStringLiteral("SELECT ID, CHAVE_NFE, STATUS_NFE, PROTOCOLO_NFE,        RECIBO_NFE, "
                               "NUMERO_DOC, DIGESTVALUE, VER_APLICACAO,        NOME_ARQXML, CAIXA, "
                               "SEQUENCIAL  FROM ZELIMO WHERE  ID = :ID AND CAIXA = :CAIXA"),
                {{"ID", z->FieldByName(QStringLiteral("ID"))->AsInteger()},
                 {"CAIXA", Texto(z->FieldByName(QStringLiteral("CAIXA"))->AsString())}});
}

// The zelimo's copy on the server: written when absent, brought up to the till's row while still offline
// there (its items and payments of this till go, to be copied again), read for its authorisation otherwise.
TCopiaZelimo GravaCopia(TSQLConnection *s, const TDataSet *z, int ecf, QString &passo) {
    passo = QStringLiteral("Houve uma falha ao tentar consultar se a venda já existe no servidor. ");
    TCopiaZelimo r;
    r.Lida = LeCopia(s, z);
    passo = QStringLiteral("Houve uma falha ao tentar gravar vendas em continguência no servidor. ");
    if (r.Lida->IsEmpty()) {
        InsereCopia(s, z);
        r.Sequencial = LeCopia(s, z)->FieldByName(QStringLiteral("SEQUENCIAL"))->AsInteger();
        r.Status = QStringLiteral("E");
        return r;
    }
    r.Sequencial = r.Lida->FieldByName(QStringLiteral("SEQUENCIAL"))->AsInteger();
    const QString protocolo = Trim(r.Lida->FieldByName(QStringLiteral("PROTOCOLO_NFE"))->AsString());
    if (!protocolo.isEmpty() && protocolo != cOffline) {
        if (r.Lida->FieldByName(QStringLiteral("ID"))->AsInteger() > 0) {
            r.Status = QStringLiteral("F");
        } else {
            ShowMessage(
                QStringLiteral("Houve uma falha ao tentar atualizar o caixa com protocolo e recibo de "
                               "NFE o código está vázio. Chave:") +
                z->FieldByName(QStringLiteral("CHAVE_NFE"))->AsString());
            r.Completa = false;
        }
        return r;
    }
    // Rows of another till's copy of the same local id are not this copy's.
    for (const char *t : {"ZELIMO_FORMAPAG", "ZELIMO_ITENS"})
        Executa(s,
                QStringLiteral("DELETE FROM %1 WHERE IDZELIMO = :ID AND SEQUENCIAL IN (:SEQUENCIAL, 0) AND "
                               "(ECF = :ECF OR ECF IS NULL)")
                    .arg(QLatin1String(t)),
                {{"ID", z->FieldByName(QStringLiteral("ID"))->AsInteger()},
                 {"SEQUENCIAL", r.Sequencial},
                 {"ECF", ecf}});
    AtualizaCopia(s, z, r.Sequencial);
    r.Status = QStringLiteral("E");
    return r;
}

// The zelimo's items and payments the server lacks, copied beside its copy.
void CopiaItensPagamentos(TSQLConnection *caixa, TSQLConnection *s, int id, int sequencial, int ecf,
                          QString &passo) {
    const QString idTexto = IntToStr(id) + QLatin1Char(' ');
    passo = QStringLiteral("Houve uma falha ao tentar no caixa consultar os itens da venda:  ") + idTexto;
    auto itens = Abre(caixa, QStringLiteral("SELECT * FROM ZELIMO_ITENS  WHERE IDZELIMO = :ID ORDER BY ID"),
                      {{"ID", id}});
    CopiaLinhas(s,
                {"ZELIMO_ITENS", ItemNoServidor,
                 QStringLiteral("Houve uma falha no servidor ao tentar consultar o item:  "),
                 QStringLiteral("Houve uma falha no servidor ao tentar incluir o item:  ")},
                cColunasItem, itens.get(), sequencial, ecf, passo);
    passo = QStringLiteral("Houve uma falha no caixa ao tentar consultar forma de pagamento do zelimo:  ") +
            idTexto;
    auto pagamentos =
        Abre(caixa, QStringLiteral("SELECT * FROM ZELIMO_FORMAPAG  WHERE IDZELIMO = :ID ORDER BY ID"),
             {{"ID", id}});
    CopiaLinhas(s,
                {"ZELIMO_FORMAPAG", PagamentoNoServidor,
                 QStringLiteral("Houve uma falha no servidor ao tentar consultar forma de pagamento:  "),
                 QStringLiteral("Houve uma falha no servidor ao tentar gravar forma de pagamento:  ")},
                cColunasPagamento, pagamentos.get(), sequencial, ecf, passo);
}

// The local row takes what the server holds, and leaves the forwarding once all of it went.
void AtualizaZelimoLocal(TSQLConnection *caixa, int id, const TCopiaZelimo &copia) {
    TTransacao transacao(caixa);
    if (copia.Status == QLatin1String("F")) {
        const auto texto = [&](const char *c) {
            return Texto(copia.Lida->FieldByName(QLatin1String(c))->AsString());
        };
        Executa(caixa,
                QStringLiteral("UPDATE ZELIMO SET  STATUS_CONTING_SRV = 'F' ,CONFIRMADA = 'S'  ,ENTREGUE = "
                               "'S'  ,NFE_TIPOEMISS = 1 ,CHAVE_NFE = :CHAVE_NFE ,STATUS_NFE = :STATUS_NFE "
                               ",PROTOCOLO_NFE = :PROTOCOLO_NFE ,RECIBO_NFE = :RECIBO_NFE ,NUMERO_DOC = "
                               ":NUMERO_DOC ,DIGESTVALUE = :DIGESTVALUE ,VER_APLICACAO = :VER_APLICACAO "
                               ",NOME_ARQXML = :NOME_ARQXML WHERE ID = :ID"),
                {{"CHAVE_NFE", texto("CHAVE_NFE")},
                 {"STATUS_NFE", texto("STATUS_NFE")},
                 {"PROTOCOLO_NFE", texto("PROTOCOLO_NFE")},
                 {"RECIBO_NFE", texto("RECIBO_NFE")},
                 {"NUMERO_DOC", texto("NUMERO_DOC")},
                 {"DIGESTVALUE", texto("DIGESTVALUE")},
                 {"VER_APLICACAO", texto("VER_APLICACAO")},
                 {"NOME_ARQXML", texto("NOME_ARQXML")},
                 {"ID", id}});
    } else if (copia.Status == QLatin1String("E")) {
        Executa(caixa,
                QStringLiteral("UPDATE ZELIMO SET STATUS_CONTING_SRV = 'E' WHERE PROTOCOLO_NFE = "
                               "'CONT.OFFLINE' AND RECIBO_NFE = 'CONT.OFFLINE' AND STATUS_CONTING_SRV <> 'F' "
                               "AND ID = :ID"),
                {{"ID", id}});
    }
    Executa(caixa, QStringLiteral("UPDATE ZELIMO SET cont_sinc = 'S' WHERE id = :ID"), {{"ID", id}});
    transacao.Confirma();
}

// One contingency zelimo's turn: its copy with its items and payments in one server transaction (nothing of
// it stays on the server when a step fails, and it is forwarded again by the next run), then the local row.
void EncaminhaZelimo(TSQLConnection *caixa, TSQLConnection *s, const TDataSet *z, int ecf) {
    const int id = z->FieldByName(QStringLiteral("ID"))->AsInteger();
    QString passo;
    TCopiaZelimo copia;
    try {
        TTransacao transacao(s);
        copia = GravaCopia(s, z, ecf, passo);
        CopiaItensPagamentos(caixa, s, id, copia.Sequencial, ecf, passo);
        transacao.Confirma();
    } catch (const std::exception &e) {
        Falha(passo, e);
        return;
    }
    if (!copia.Completa) return;
    try {
        AtualizaZelimoLocal(caixa, id, copia);
    } catch (const std::exception &e) {
        Registra(QStringLiteral("FrmPricipal"), QStringLiteral("ImportaNFCeXML"),
                 QStringLiteral("Falha ao tentar atualizar caixa com novo status contingência server. ") +
                     TextoFalha(e));
    }
}

// The till's zelimos issued offline and not yet forwarded, in id order; none when the read fails (told).
std::unique_ptr<TSQLQuery> ZelimosContingencia(TSQLConnection *caixa) {
    try {
        return Abre(
            caixa,
            QStringLiteral("SELECT * FROM ZELIMO WHERE DATA_ZELIMO <= :HOJE AND RECIBO_NFE = "
                           "'CONT.OFFLINE' AND PROTOCOLO_NFE = 'CONT.OFFLINE' and (CONT_SINC is null or "
                           "CONT_SINC <> 'S') ORDER BY ID"),
            {{"HOJE", DataHora(DataAtual())}});
    } catch (const std::exception &e) {
        Falha(QStringLiteral("Houve uma falha ao tentar consultar zelimo no caixa e ou limpar registros da "
                             "tabela zelimo do servidor.\r\r"),
              e);
    }
    return nullptr;
}

// One invoice file, unless the server has its key; True when the server holds it.
bool EnviaArquivoXml(TSQLConnection *s, const TDataSet *arquivo) {
    const QString chave = arquivo->FieldByName(QStringLiteral("CHAVE_NFE"))->AsString();
    try {
        if (Primeiro(s, QStringLiteral("SELECT CHAVE_NFE FROM NFCE_XML  WHERE CHAVE_NFE = :CHAVE_NFE"),
                     {{"CHAVE_NFE", chave}})
                .isValid())
            return true;
    } catch (const std::exception &e) {
        Falha(QStringLiteral("Houve uma falha no servidor ao tentar consultar o arquivo xml: ") + chave +
                  QLatin1Char(' '),
              e);
        return false;
    }
    try {
        Executa(
            s,
            QStringLiteral("INSERT INTO NFCE_XML (  CHAVE_NFE,  DATA_GRAVACAO,  USUARIO,  ARQUIVO_XML)VALUES "
                           "(  :CHAVE_NFE,  :DATA_GRAVACAO,  :USUARIO,  :ARQUIVO_XML)"),
            {{"CHAVE_NFE", chave},
             {"DATA_GRAVACAO", Coluna(arquivo, "DATA_GRAVACAO")},
             {"USUARIO", Coluna(arquivo, "USUARIO")},
             {"ARQUIVO_XML", Coluna(arquivo, "ARQUIVO_XML")}});
    } catch (const std::exception &e) {
        // Stays unsent for the next run.
        Falha(QStringLiteral("Houve uma falha no servidor ao tentar gravar o arquivo xml: ") + chave +
                  QLatin1Char(' '),
              e);
        return false;
    }
    return true;
}

// The month's invoice files not yet on the server.
void EnviaArquivosXml(TSQLConnection *caixa, TSQLConnection *s) {
    MostraAguarde(nullptr, true, QStringLiteral("Integrando arquivos XML entre o servidor no caixa!"));
    std::unique_ptr<TSQLQuery> arquivos;
    try {
        arquivos =
            Abre(caixa,
                 QStringLiteral("SELECT * FROM NFE_XML  WHERE EXTRACT(YEAR FROM DATA_GRAVACAO) = :ANO AND "
                                "EXTRACT(MONTH FROM DATA_GRAVACAO) = :MES and (sincronizado is null or "
                                "sincronizado <> 'S') "),
                 {{"ANO", YearOf(DataAtual())}, {"MES", MonthOf(DataAtual())}});
    } catch (const std::exception &e) {
        Falha(QStringLiteral("Houve uma falha no caixa ao tentar consultar arquivos xml  "), e);
        return;
    }
    for (arquivos->First(); !arquivos->Eof(); arquivos->Next())
        if (EnviaArquivoXml(s, arquivos.get()))
            Executa(caixa,
                    QStringLiteral("UPDATE NFE_XML SET sincronizado = 'S' WHERE CHAVE_NFE = :CHAVE_NFE"),
                    {{"CHAVE_NFE", arquivos->FieldByName(QStringLiteral("CHAVE_NFE"))->AsString()}});
}

} // namespace

void TDmVarnel::ImportaNFCeXML() {
    TSQLConnection *caixa = gConexaoPrincipal;
    TSQLConnection *s = gConexaoServidor;
    if (!s) return;
    const int ecf = NumeroCaixa(PAFECF ? PAFECF->gCaixa : QString());
    if (!s->Connected()) ConectaServidor();

    auto zelimos = ZelimosContingencia(caixa);
    MostraAguarde(nullptr, true,
                  QStringLiteral("Integrando zelimos em contingencia entre o servidor no caixa!"));
    if (zelimos)
        for (zelimos->First(); !zelimos->Eof(); zelimos->Next())
            EncaminhaZelimo(caixa, s, zelimos.get(), ecf);
    EnviaArquivosXml(caixa, s);
}

void TDmVarnel::GravaPDVNaoSincronizado() {
    if (!Dados_PDV(PAFECF ? PAFECF->gCaixa : QString())) return;
    for (CdsPDV->First(); !CdsPDV->Eof(); CdsPDV->Next()) {
        CdsPDV->Edit();
        CdsPDV->FieldByName(QStringLiteral("SINCRONIZADO"))->SetAsString(QStringLiteral("N"));
        GravaTransacao(CdsPDV);
    }
}
