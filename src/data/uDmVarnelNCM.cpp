// Tax-burden table (NCM) and the tax reference data: the IBPT file reader and import, the loaders of
// NCM, PRODUTO_ALIQUOTA and the code tables, and the recalculation of a zelimo's taxes by delivery state.
#include "DBClient.h"
#include "DialogosComuns.h"
#include "Dialogs.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <cmath>
#include <memory>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace {

// The operator's file is usually Windows-1252 (as IBPT publishes it); a file saved again as UTF-8 reads too.
QString DecodificaArquivo(const QByteArray &bytes) {
    QByteArray corpo = bytes;
    if (corpo.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(corpo.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(corpo);
    if (!utf8.hasError()) return texto;
    return FromAnsi(corpo);
}

// Splits one line on ';', a field in double quotes may hold ';' and doubled quotes.
QStringList SeparaCampos(const QString &linha) {
    QStringList campos;
    QString atual;
    bool aspas = false;
    for (int i = 0; i < linha.size(); ++i) {
        const QChar c = linha.at(i);
        if (aspas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < linha.size() && linha.at(i + 1) == QLatin1Char('"')) {
                    atual += c;
                    ++i;
                } else {
                    aspas = false;
                }
            } else {
                atual += c;
            }
        } else if (c == QLatin1Char('"') && atual.isEmpty()) {
            aspas = true;
        } else if (c == QLatin1Char(';')) {
            campos << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    campos << atual;
    return campos;
}

// IBPT writes rates with a point; a comma is taken too. An empty rate is 0. A rate is a percentage: what is
// not a finite number from 0 to 100 would reach the tax burden of every sale.
bool LeTaxa(const QString &texto, double &valor) {
    QString t = texto.trimmed();
    if (t.isEmpty()) {
        valor = 0;
        return true;
    }
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    valor = t.toDouble(&ok); // QString::toDouble never reads the machine's locale
    return ok && std::isfinite(valor) && valor >= 0 && valor <= 100;
}

constexpr int cTamanhoDescricaoNCM = 512;
// The code is the table's key: cut to its column, two codes alike in their first characters would collide.
constexpr int cTamanhoCodigoNCM = 10;

} // namespace

bool TDmVarnel::LeTabelaIBPT(const QString &arquivo, QList<TRegistroIBPT> &registros, QString *falha) {
    registros.clear();
    auto recusa = [&](const QString &motivo) {
        registros.clear();
        if (falha) *falha = motivo;
        return false;
    };
    if (arquivo.trimmed().isEmpty()) return recusa(QStringLiteral("Nenhum arquivo informado."));
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        return recusa(
            QStringLiteral("não foi possível abrir o arquivo %1.").arg(QDir::toNativeSeparators(arquivo)));
    const QString texto = DecodificaArquivo(file.readAll());
    const QStringList linhas = texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Layout: codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;...
    for (int n = 0; n < linhas.size(); ++n) {
        const QString &linha = linhas.at(n);
        if (linha.trimmed().isEmpty()) continue;
        const QStringList campos = SeparaCampos(linha);
        if (n == 0 && campos.value(0).trimmed().compare(QLatin1String("codigo"), Qt::CaseInsensitive) == 0)
            continue; // the header line
        const QString onde = QStringLiteral("Linha %1 do arquivo: ").arg(n + 1);
        if (campos.size() < 8) return recusa(onde + QStringLiteral("faltam colunas."));
        TRegistroIBPT r;
        r.Codigo = campos.at(0).trimmed();
        r.Excecao = campos.at(1).trimmed();
        bool ok = false;
        // The exception is a number ("01"), or none.
        if (!r.Excecao.isEmpty() && (r.Excecao.toUInt(&ok), !ok))
            return recusa(onde + QStringLiteral("exceção \"%1\" inválida.").arg(r.Excecao));
        const QString tipo = campos.at(2).trimmed();
        r.Tabela = tipo.isEmpty() ? 0 : tipo.toInt(&ok);
        if (!tipo.isEmpty() && !ok) return recusa(onde + QStringLiteral("tipo inválido."));
        r.Descricao = campos.at(3);
        if (r.Codigo.isEmpty()) return recusa(onde + QStringLiteral("código vazio."));
        if (r.Codigo.size() > cTamanhoCodigoNCM)
            return recusa(onde + QStringLiteral("código \"%1\" com mais de %2 caracteres.")
                                     .arg(r.Codigo)
                                     .arg(cTamanhoCodigoNCM));
        if (!LeTaxa(campos.at(4), r.AliqNacional) || !LeTaxa(campos.at(5), r.AliqImportacao) ||
            !LeTaxa(campos.at(6), r.AliqEstadual) || !LeTaxa(campos.at(7), r.AliqMunicipal))
            return recusa(onde + QStringLiteral("alíquota inválida."));
        registros << r;
    }
    if (registros.isEmpty()) return recusa(QStringLiteral("o arquivo não traz nenhuma classificação."));
    if (falha) falha->clear();
    return true;
}

// ---- Loaders ---------------------------------------------------------------------------------------------

bool TDmVarnel::Dados_NCM() {
    return Carrega(CdsNCM, {QStringLiteral("select * from NCM")});
}

bool TDmVarnel::Dados_NCM(const QString &pCodigo, int pExcecao) {
    return Carrega(CdsNCM,
                   {QStringLiteral("select * from NCM"), QStringLiteral("where NCM.codigo = :pCodigo"),
                    QStringLiteral("and NCM.excecao = :pExcecao")},
                   {{"pCodigo", pCodigo}, {"pExcecao", pExcecao}});
}

bool TDmVarnel::Dados_Produto_Aliquota(int pIDProd, const QString &pUF) {
    QStringList sql = {QStringLiteral("select * from produto_aliquota"),
                       QStringLiteral("where produto_aliquota.idproduto = :pID")};
    TParametros parametros = {{"pID", pIDProd}};
    if (!pUF.isEmpty()) {
        sql << QStringLiteral("and produto_aliquota.uf = :pUF");
        parametros.push_back({"pUF", pUF});
    }
    return Carrega(CdsProduto_Aliquota, sql, parametros);
}

bool TDmVarnel::Dados_CST() {
    return Carrega(CdsCST, TParametros{});
}
bool TDmVarnel::Dados_CFOP() {
    return Carrega(CdsCFOP, TParametros{});
}
bool TDmVarnel::Dados_CSTPISCOFINS() {
    return Carrega(CdsCSTPISCOFINS, TParametros{});
}

bool TDmVarnel::Dados_Cest(const QString &pNCM) {
    return Carrega(CdsCest,
                   {QStringLiteral("select * from tab_cest c"), QStringLiteral("where c.ncm like :pNCM")},
                   {{"pNCM", pNCM + QLatin1Char('%')}});
}

void TDmVarnel::CdsProduto_AliquotaNewRecord(TDataSet *DataSet) {
    DataSet->FieldByName(QStringLiteral("ID"))
        ->SetAsInteger(RetornaProximoID(QStringLiteral("PRODUTO_ALIQUOTA")));
    const int produto = CdsProdutos->Active() && !CdsProdutos->IsEmpty()
                            ? CdsProdutos->FieldByName(QStringLiteral("ID"))->AsInteger()
                            : 0;
    DataSet->FieldByName(QStringLiteral("IDPRODUTO"))->SetAsInteger(produto);
    DataSet->FieldByName(QStringLiteral("ALIQUOTA"))->SetAsFloat(0);
    DataSet->FieldByName(QStringLiteral("REDUCAO_BASE"))->SetAsFloat(0);
}

// ---- Tax-burden import -----------------------------------------------------------------------------------

namespace {

// Emptiness without loading the whole table.
bool TabelaNCMVazia() {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select first 1 n.codigo from NCM n"));
    q.Open();
    return q.IsEmpty();
}

QString EscolheArquivoIBPT() {
    return EscolheArquivo(nullptr, QStringLiteral("Tabela do IBPT (arquivo .csv)"), QString(),
                          QStringLiteral("Tabela IBPT (*.csv);;Todos os arquivos (*)"));
}

const QString cFalhaImportacaoNCM = QStringLiteral("A tabela do IBPT não foi importada: ");

} // namespace

void TDmVarnel::ImportaDadosTabelaNCM() {
    if (!TabelaNCMVazia()) return;
    const QString arquivo = OpenDialog1 ? OpenDialog1() : EscolheArquivoIBPT();
    // No file chosen: the import waits for the next login, and nothing failed.
    if (arquivo.trimmed().isEmpty()) return;
    QList<TRegistroIBPT> registros;
    QString falha;
    if (!LeTabelaIBPT(arquivo, registros, &falha)) {
        MessageDlg(cFalhaImportacaoNCM + falha + QStringLiteral(" Nenhuma classificação foi importada."),
                   mtWarning, mbOK);
        return;
    }
    // The table is saved whole or not at all: a partial table would never be imported again, and the
    // missing codes would silently give a tax burden of 0.
    Dados_NCM(QString(), -1);
    QSet<QPair<QString, int>> chaves;
    try {
        for (const TRegistroIBPT &r : registros) {
            const int excecao = r.Excecao.isEmpty() ? 0 : StrToInt(r.Excecao);
            // The table holds one row per code and exception; a repeated one keeps the first.
            if (chaves.contains({r.Codigo, excecao})) continue;
            chaves.insert({r.Codigo, excecao});
            CdsNCM->Append();
            CdsNCM->FieldByName(QStringLiteral("CODIGO"))->SetAsString(r.Codigo);
            CdsNCM->FieldByName(QStringLiteral("EXCECAO"))->SetAsInteger(excecao);
            CdsNCM->FieldByName(QStringLiteral("TABELA"))->SetAsInteger(r.Tabela);
            CdsNCM->FieldByName(QStringLiteral("ALIQ_NACIONAL"))->SetAsFloat(r.AliqNacional);
            CdsNCM->FieldByName(QStringLiteral("ALIQ_IMPORTACAO"))->SetAsFloat(r.AliqImportacao);
            CdsNCM->FieldByName(QStringLiteral("ALIQ_ESTADUAL"))->SetAsFloat(r.AliqEstadual);
            CdsNCM->FieldByName(QStringLiteral("ALIQ_MUNICIPAL"))->SetAsFloat(r.AliqMunicipal);
            CdsNCM->FieldByName(QStringLiteral("DESCRICAO"))
                ->SetAsString(r.Descricao.left(cTamanhoDescricaoNCM));
            CdsNCM->Post();
        }
    } catch (...) {
        CdsNCM->Close();
        throw;
    }
    const bool gravou = GravaTransacao(CdsNCM); // a failed save tells why itself, and keeps nothing
    CdsNCM->Close();
    if (gravou)
        MessageDlg(
            QStringLiteral("Tabela do IBPT importada: %1 classificações fiscais (NCM).").arg(chaves.size()),
            mtInformation, mbOK);
}

// ---- Taxes of a zelimo by its delivery state -------------------------------------------------------------

bool TDmVarnel::CalcularTributoZelimo(int pIDZelimo, const QString &pCST, const QString &pCFOP) {
    try {
        TSQLQuery itens;
        itens.SQLConnection = gConexaoPrincipal;
        for (const char *l :
             {"select p.uf_end_entrega as uf,i.id,i.idproduto,",
              "i.quantidade,i.valor,i.desconto,i.acrescimo,", "i.valor_total,pr.mva,pr.aliquota_ipi,",
              "pr.aliquota_pis,pr.aliquota_cofins", "from zelimo p, zelimo_itens i, produtos pr",
              "where i.idzelimo = p.id", "and pr.id = i.idproduto", "and p.id = :pID"})
            itens.SQL().Add(QString::fromLatin1(l));
        itens.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
        itens.Open();
        for (itens.First(); !itens.Eof(); itens.Next()) {
            const double T = itens.FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat();
            const double mva = itens.FieldByName(QStringLiteral("MVA"))->AsFloat();
            const QString uf = itens.FieldByName(QStringLiteral("UF"))->AsString().trimmed();
            double aliqICMS = 0, baseICMS = 0, valICMS = 0, reducao = 0, aliqST = 0, baseST = 0, valST = 0;
            QString cst, cfop;
            // Without a delivery state no state's row applies.
            if (!uf.isEmpty() &&
                Dados_Produto_Aliquota(itens.FieldByName(QStringLiteral("IDPRODUTO"))->AsInteger(), uf)) {
                const double aliquota =
                    CdsProduto_Aliquota->FieldByName(QStringLiteral("ALIQUOTA"))->AsFloat();
                cst = CdsProduto_Aliquota->FieldByName(QStringLiteral("CST"))->AsString();
                cfop = CdsProduto_Aliquota->FieldByName(QStringLiteral("CFOP"))->AsString();
                if (aliquota > 0) {
                    aliqICMS = aliquota;
                    baseICMS = T;
                    valICMS = T * aliquota / 100;
                    reducao = CdsProduto_Aliquota->FieldByName(QStringLiteral("REDUCAO_BASE"))->AsFloat();
                }
                if (cst.mid(1, 2) == QLatin1String("60")) {
                    aliqST = aliquota;
                    if (aliqST > 0) {
                        baseST = T + T * mva / 100;
                        valST = baseST * aliqST / 100;
                    }
                    aliqICMS = baseICMS = valICMS = 0;
                }
            }
            TSQLQuery upd;
            upd.SQLConnection = gConexaoPrincipal;
            for (const char *l :
                 {"update zelimo_itens i set", "i.cst = :pCST,", "i.cfop = :pCFOP,", "i.MVA = :pMVA,",
                  "i.aliq_icms = :pAliqICMS,", "i.base_icms = :pBaseICMS,", "i.valor_icms = :pValICMS,",
                  "i.reducao_base = :pReducao,", "i.aliq_icms_st = :pAliqST,", "i.base_icms_st = :pBaseST,",
                  "i.valor_icms_st = :pValST,", "i.valor_pis = :ValPis,", "i.valor_cofins = :pValCofins,",
                  "i.valor_ipi = :pValIpi", "where i.id = :pID"})
                upd.SQL().Add(QString::fromLatin1(l));
            upd.ParamByName(QStringLiteral("pCST"))->SetAsString(cst);
            upd.ParamByName(QStringLiteral("pCFOP"))->SetAsString(cfop);
            upd.ParamByName(QStringLiteral("pMVA"))->SetAsFloat(mva);
            upd.ParamByName(QStringLiteral("pAliqICMS"))->SetAsFloat(aliqICMS);
            upd.ParamByName(QStringLiteral("pBaseICMS"))->SetAsFloat(baseICMS);
            upd.ParamByName(QStringLiteral("pValICMS"))->SetAsFloat(valICMS);
            upd.ParamByName(QStringLiteral("pReducao"))->SetAsFloat(reducao);
            upd.ParamByName(QStringLiteral("pAliqST"))->SetAsFloat(aliqST);
            upd.ParamByName(QStringLiteral("pBaseST"))->SetAsFloat(baseST);
            upd.ParamByName(QStringLiteral("pValST"))->SetAsFloat(valST);
            upd.ParamByName(QStringLiteral("ValPis"))
                ->SetAsFloat(T * itens.FieldByName(QStringLiteral("ALIQUOTA_PIS"))->AsFloat() / 100);
            upd.ParamByName(QStringLiteral("pValCofins"))
                ->SetAsFloat(T * itens.FieldByName(QStringLiteral("ALIQUOTA_COFINS"))->AsFloat() / 100);
            upd.ParamByName(QStringLiteral("pValIpi"))
                ->SetAsFloat(T * itens.FieldByName(QStringLiteral("ALIQUOTA_IPI"))->AsFloat() / 100);
            upd.ParamByName(QStringLiteral("pID"))
                ->SetAsInteger(itens.FieldByName(QStringLiteral("ID"))->AsInteger());
            upd.ExecSQL();
        }
        // The zelimo's totals count its lines that are not cancelled, as every other total does.
        TSQLQuery soma;
        soma.SQLConnection = gConexaoPrincipal;
        for (const char *l : {"select sum(i.base_icms) as base_icms,", "sum(i.valor_icms) as valor_icms,",
                              "sum(i.reducao_base) as reducao_base,", "sum(i.base_icms_st) as base_icms_st,",
                              "sum(i.valor_icms_st) as valor_icms_st,", "sum(i.valor_pis) as valor_pis,",
                              "sum(i.valor_cofins) as valor_cofins,", "sum(i.valor_ipi) as valor_ipi",
                              "from zelimo_itens i", "where i.idzelimo = :pID", "and i.cancelado = 'N'"})
            soma.SQL().Add(QString::fromLatin1(l));
        soma.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
        soma.Open();
        TSQLQuery upd;
        upd.SQLConnection = gConexaoPrincipal;
        for (const char *l :
             {"update zelimo p set", "p.CST = :pCST,", "p.CFOP = :pCFOP,", "p.base_icms = :pBase_Icms,",
              "p.valor_icms = :pValor_icms,", "p.base_icms_st = :pBase_icms_st,",
              "p.valor_icms_st = :pValor_icms_st,", "p.valor_pis = :pValor_pis,",
              "p.valor_cofins = :pValor_cofins,", "p.valor_ipi = :pValor_ipi", "where p.id = :pID"})
            upd.SQL().Add(QString::fromLatin1(l));
        upd.ParamByName(QStringLiteral("pCST"))->SetAsString(pCST);
        upd.ParamByName(QStringLiteral("pCFOP"))->SetAsString(pCFOP);
        const std::pair<const char *, const char *> totais[] = {
            {"pBase_Icms", "BASE_ICMS"},       {"pValor_icms", "VALOR_ICMS"},
            {"pBase_icms_st", "BASE_ICMS_ST"}, {"pValor_icms_st", "VALOR_ICMS_ST"},
            {"pValor_pis", "VALOR_PIS"},       {"pValor_cofins", "VALOR_COFINS"},
            {"pValor_ipi", "VALOR_IPI"}};
        for (const auto &[parametro, coluna] : totais)
            upd.ParamByName(QLatin1String(parametro))
                ->SetAsFloat(soma.FieldByName(QLatin1String(coluna))->AsFloat());
        upd.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
        upd.ExecSQL();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
