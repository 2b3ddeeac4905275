#include "Bancada.h"

#include "ContagemFirebird.h"
#include "DBClient.h"
#include "Dialogs.h"
#include "SysUtils.h"
#include "uAtualizaBanco.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uMirrors.h"
#include "VendaBancada.h"

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

namespace {

std::vector<TSecaoBancada> &Secoes() {
    static std::vector<TSecaoBancada> secoes;
    return secoes;
}
std::vector<TFilhoBancada> &Filhos() {
    static std::vector<TFilhoBancada> filhos;
    return filhos;
}

// A box shown while measuring means the set-up is wrong: it is printed and answered with its default.
class TDialogosBancada : public TDialogProvider {
public:
    int Show(TDialogRequest &request) override {
        std::fprintf(stderr, "bench: box shown: %s\n", qPrintable(request.Text));
        ++Mostradas;
        if (request.DefaultButton != mrNone) return request.DefaultButton;
        return request.Buttons.isEmpty() ? mrOk : request.Buttons.first();
    }
    int Mostradas = 0;
};

void Executa(TSQLConnection &c, const QString &sql) {
    c.ExecuteDirect(sql);
}

// The master data of the sale road and the products with their stock rows (the customer and the
// classification a fresh till ships are kept to, with the values the figures use).
void Semeia(TSQLConnection &c) {
    Executa(c, QStringLiteral("update or insert into contato (id, nome, ativo, cnpj_cpf, uf_end) values (1, "
                              "'CONSUMIDOR FINAL', 'T', '00000000000', 'SP') matching (id)"));
    Executa(c,
            QStringLiteral("update or insert into zelimo_classificacao (id, descricao, tipo, tipo_movimento, "
                           "cst, cfop) values (1, 'VENDA', 1, 0, '000', '5102') matching (id)"));
    Executa(c, QStringLiteral("insert into produtos_classificacao (id, descricao, cst_interno, cfop_interno) "
                              "values (1, 'TRIBUTADO', '000', '5102')"));
    Executa(c, QStringLiteral("insert into grupo (id, descricao, ativo, ativo_venda) values (1, 'GERAL', "
                              "'T', 'T')"));
    Executa(c, QStringLiteral("insert into ncm (codigo, excecao, tabela, descricao, aliq_nacional, "
                              "aliq_importacao, aliq_estadual, aliq_municipal) values ('22021000', 0, 0, "
                              "'AGUAS', 13.45, 15.45, 18, 0)"));
    Executa(c, QStringLiteral(
                   "execute block as declare i integer = 1; begin while (i <= %1) do begin "
                   "insert into produtos (id, descricao, ean13, referencia, unidade, grupo, ativo, "
                   "edita_desc_zel, bens_consumo, prod_componente, produto_pai, preco_venda, preco_compra, "
                   "preco_atacado, quant_caixa, estoque, reducao_base, mva, aliquota_icms, cst_pis, "
                   "cst_cofins, aliquota_pis, aliquota_cofins, clasificacao_fiscal, margem_lucro, "
                   "codigo_ncm, excecao_ncm, tributacao, tipoprod, fracionado) values (:i, "
                   "'PRODUTO ' || lpad(:i, 5, '0'), '789' || lpad(:i, 10, '0'), 'REF' || :i, 'UN', 1, "
                   "'T', 'F', 'N', 'N', 'N', 4.99 + mod(:i, 50), 2.5, 0, 0, 1000, 0, 0, 18, '1', '1', "
                   "1.65, 7.6, 1, 30, '22021000', 0, 2, 0, 'N'); "
                   "insert into estoque (id, idempresa, idproduto, quantidade) values (:i, 1, :i, 1000); "
                   "i = i + 1; end end")
                   .arg(TBancada::cProdutos));
    Executa(c, QStringLiteral("set generator estoque_id to %1").arg(TBancada::cProdutos));
}

// filtro: the sections to run, by a part of their names (empty: every one).
int ExecutaSecoes(const QString &banco, const QString &programa, const QStringList &filtro) {
    {
        TSQLConnection c;
        TBancada::ConfiguraCaixa(c, banco);
        c.Open();
        AtualizaBanco(c, nullptr, {}, [](unsigned) {});
        Semeia(c);
        c.Close();
    }
    TBancada b;
    b.Banco = banco;
    b.Programa = programa;
    std::printf("Emissor de Zelimo benchmark: %d products with stock rows, forced writes, one run\n",
                TBancada::cProdutos);
    for (const TSecaoBancada &s : Secoes()) {
        const QString nome = QString::fromUtf8(s.Nome);
        if (!filtro.isEmpty() && std::none_of(filtro.begin(), filtro.end(), [&](const QString &parte) {
                return nome.contains(parte, Qt::CaseInsensitive);
            }))
            continue;
        std::printf("\n%s\n", s.Nome);
        std::fflush(stdout);
        // Each section on its own copy of the seeded database: the pull replaces the catalogue and the
        // sales sections leave zelimos behind, which the next section must not measure.
        const QString copia = TBancada::Copia(banco, QStringLiteral(".secao.fdb"));
        if (copia.isEmpty()) {
            std::printf("  failed: the database could not be copied beside %s\n", qPrintable(banco));
            ++b.Falhas;
            continue;
        }
        b.Banco = copia;
        TAmbienteDm ambiente(copia);
        b.Conexao = &ambiente.Conexao;
        b.Dm = ambiente.Dm.get();
        try {
            s.Mede(b);
        } catch (const std::exception &e) {
            std::printf("  failed: %s\n", e.what());
            ++b.Falhas;
        }
        b.Conexao = nullptr;
        b.Dm = nullptr;
    }
    QFile::remove(banco + QStringLiteral(".secao.fdb"));
    std::printf("\n%s\n",
                b.Falhas == 0 ? "every figure within its target" : "some figures miss their target");
    return b.Falhas == 0 ? 0 : 1;
}

} // namespace

bool RegistraSecao(TSecaoBancada secao) {
    Secoes().push_back(secao);
    return true;
}

bool RegistraFilho(TFilhoBancada filho) {
    Filhos().push_back(filho);
    return true;
}

void TBancada::ConfiguraCaixa(TSQLConnection &c, const QString &banco) {
    c.DriverName = QStringLiteral("Firebird");
    c.Database = banco;
    c.User_Name = QStringLiteral("SYSDBA");
}

QString TBancada::Copia(const QString &banco, const QString &sufixo) {
    const QString copia = banco + sufixo;
    QFile::remove(copia);
    return QFile::copy(banco, copia) ? copia : QString();
}

QString TBancada::EAN(int idProduto) {
    return VendaBancada::EAN(idProduto);
}

double TBancada::Mede(const std::function<void()> &f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

double TBancada::Mediana(std::vector<double> tempos) {
    if (tempos.empty()) return 0;
    std::sort(tempos.begin(), tempos.end());
    const size_t n = tempos.size();
    return n % 2 ? tempos[n / 2] : (tempos[n / 2 - 1] + tempos[n / 2]) / 2;
}

double TBancada::Mediana(int n, const std::function<void()> &f) {
    std::vector<double> tempos;
    double total = 0;
    while (int(tempos.size()) < n && (tempos.empty() || total < 2000)) {
        tempos.push_back(Mede(f));
        total += tempos.back();
    }
    return Mediana(tempos);
}

QString TBancada::ExecutaFilho(const QStringList &argumentos, const QString &outro) {
    const QString arquivo = !outro.isEmpty() ? outro : Conexao ? Conexao->Database : Banco;
    const bool conectado = Conexao && Conexao->Connected();
    if (conectado) Conexao->Close();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(Programa, QStringList{QStringLiteral("--filho")} + argumentos + QStringList{arquivo});
    p.waitForFinished(-1);
    const QString saida = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (conectado) Conexao->Open();
    if (p.exitCode() != 0) throw Exception(QStringLiteral("child step failed: ") + saida);
    return saida;
}

void TBancada::Figura(const QString &nome, double valor, const QString &unidade) {
    std::printf("  %-52s %10.2f %s\n", qPrintable(nome), valor, qPrintable(unidade));
    std::fflush(stdout);
}

void TBancada::Razao(const QString &nome, double valor, double base, const QString &contra, double meta) {
    const double r = base > 0 ? valor / base : 0;
    const bool ok = meta <= 0 || r <= meta;
    if (!ok) ++Falhas;
    std::printf("  %-52s %10.2f ms %8.2fx %s", qPrintable(nome), valor, r, qPrintable(contra));
    if (meta > 0) std::printf("  (target <= %.1fx) %s", meta, ok ? "ok" : "MISSED");
    std::printf("\n");
    std::fflush(stdout);
}

void TBancada::Limite(const QString &nome, double valor, const QString &unidade, double meta) {
    const bool ok = valor <= meta;
    if (!ok) ++Falhas;
    std::printf("  %-52s %10.2f %s  (target <= %.0f %s) %s\n", qPrintable(nome), valor, qPrintable(unidade),
                meta, qPrintable(unidade), ok ? "ok" : "MISSED");
    std::fflush(stdout);
}

void TBancada::Minimo(const QString &nome, double valor, const QString &unidade, double meta) {
    const bool ok = valor >= meta;
    if (!ok) ++Falhas;
    std::printf("  %-52s %10.2f %s  (target >= %.2f %s) %s\n", qPrintable(nome), valor, qPrintable(unidade),
                meta, qPrintable(unidade), ok ? "ok" : "MISSED");
    std::fflush(stdout);
}

void TBancada::Contagem(const QString &nome, const TContagemFirebird &contagem, int n) {
    const auto por = [n](long v) { return n > 0 ? double(v) / n : 0.0; };
    std::printf("  %-52s %10.1f statements, %.1f prepared, %.1f savepoints, %.1f commits, %.1f rollbacks\n",
                qPrintable(nome), por(contagem.Execucoes), por(contagem.Preparos), por(contagem.Savepoints),
                por(contagem.Commits), por(contagem.Rollbacks));
    std::fflush(stdout);
}

void TBancada::ConfiguraVenda(TDmVarnel *dm) {
    dm->Dados_Config(1);
    TClientDataSet *c = dm->CdsConfig;
    if (c->IsEmpty())
        c->Append();
    else
        c->Edit();
    for (const char *campo : {"CLIENTE_PADRAO", "VENDEDOR_PADRAO", "CLASSIFICA_PADRAO", "FORMAPAG_PADRAO"})
        c->FieldByName(QLatin1String(campo))->SetAsInteger(1);
    c->FieldByName(QStringLiteral("TIPODOC_PADRAO"))->SetAsInteger(0);
    if (!GravaTransacao(c)) throw Exception(QStringLiteral("the configuration was not saved"));
}

TAmbienteDm::TAmbienteDm(const QString &banco) {
    TBancada::ConfiguraCaixa(Conexao, banco);
    Conexao.Open();
    gConexaoPrincipal = &Conexao;
    gIDEmpresa = 1;
    Dm = std::make_unique<TDmVarnel>();
    DmVarnel = Dm.get();
    gNumZelSeq = QStringLiteral("S");
    gEstoqueNegativo = QStringLiteral("S");
    gPermitirValorNegativo = QStringLiteral("S");
    gModoNFCe = 1;
    Dm->sZelIncObs = QStringLiteral("F");
    Dm->PAFECF->gCaixa = QStringLiteral("001");
    Dm->PAFECF->gDecimais = 2;
}

TAmbienteDm::~TAmbienteDm() {
    DmVarnel = nullptr;
    Dm.reset();
    gConexaoPrincipal = nullptr;
    Conexao.Close();
}

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    TDialogosBancada dialogos;
    SetDialogProvider(&dialogos);
    const QStringList args = QCoreApplication::arguments();
    try {
        if (args.size() >= 4 && args[1] == QLatin1String("--filho")) {
            for (const TFilhoBancada &f : Filhos())
                if (args[2] == QLatin1String(f.Nome)) return f.Executa(args[3]);
            std::fprintf(stderr, "bench: no child step %s\n", qPrintable(args[2]));
            return 2;
        }
        if (args.size() < 2) {
            std::fprintf(stderr, "usage: zelimo_bench TILL.FDB [SECTION...] (a new file from scripts/mkdb; "
                                 "scripts/bench makes one; sections by a part of their names)\n");
            return 2;
        }
        return ExecutaSecoes(args[1], args[0], args.mid(2));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
}
