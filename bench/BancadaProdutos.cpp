// The product search of the sales screen against its raw query, and the memory of the full product loader.
#include "Bancada.h"

#include "DBClient.h"
#include "LeituraFirebird.h"
#include "uDmVarnel.h"
#include "uFrmProdutos.h"

#include <sys/resource.h>

#include <cstdio>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Runs of each side: a search of one row takes a few hundredths of a millisecond, which the shared
// machine's load swings from run to run; the median of many runs is steady (the same count both sides).
constexpr int cVezes = 25;

// The search's statement run straight on the connection's reader (prepared once, as the least the client
// does), every value of every row read; and, for the record, on the driver, which prepares it each time.
double ConsultaCrua(TBancada &b, double *peloDriver) {
    TClientDataSet *cds = b.Dm->CdsConsulta;
    const TParsedSQL texto = ParseSQLParams(b.Dm->QryConsulta->SQL().Text());
    QVector<QVariant> valores;
    for (const QString &nome : texto.Names)
        valores << cds->ParamByName(nome)->BindValue();
    const double crua = TBancada::Mediana(cVezes, [&] {
        auto cursor = b.Conexao->AbreLeitura(texto.Text, valores);
        if (!cursor) throw Exception(QStringLiteral("raw search not run by the reader"));
        const int colunas = cursor->Registro().count();
        while (cursor->Proxima())
            for (int c = 0; c < colunas; ++c)
                if (!cursor->Nula(c)) (void)cursor->Valor(c);
    });
    *peloDriver = TBancada::Mediana(cVezes, [&] {
        QSqlQuery q(b.Conexao->Handle());
        q.setForwardOnly(true);
        q.prepare(texto.Text);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        if (!q.exec()) throw Exception(QStringLiteral("raw search failed"));
        const int colunas = q.record().count();
        while (q.next())
            for (int c = 0; c < colunas; ++c)
                (void)q.value(c);
        q.finish();
    });
    return crua;
}

void Busca(TBancada &b, const QString &nome, int tipo, const QString &texto) {
    TFrmProdutos::TFiltroConsulta filtro;
    filtro.TipoConsulta = tipo;
    filtro.Texto = texto;
    const double busca = TBancada::Mediana(cVezes, [&] { TFrmProdutos::MontaConsulta(filtro); });
    const int linhas = b.Dm->CdsConsulta->RecordCount();
    double driver = 0;
    const double crua = ConsultaCrua(b, &driver);
    b.Figura(QStringLiteral("%1: raw query on the driver").arg(nome), driver, QStringLiteral("ms"));
    b.Razao(QStringLiteral("%1 (%2 rows)").arg(nome).arg(linhas), busca, crua, QStringLiteral("raw query"),
            1.5);
}

void Produtos(TBancada &b) {
    Busca(b, QStringLiteral("product search by code"), 0, QStringLiteral("12345"));
    Busca(b, QStringLiteral("product search by description"), 1, QStringLiteral("PRODUTO 01"));
    const QString saida = b.ExecutaFilho({QStringLiteral("memoria")});
    const QStringList partes = saida.trimmed().split(QLatin1Char(' '));
    if (partes.size() != 2) throw Exception(QStringLiteral("memory step answered: ") + saida);
    b.Limite(QStringLiteral("peak memory, %1 products loaded").arg(partes[1]), partes[0].toDouble(),
             QStringLiteral("MB"), 150);
}

// In a process of its own: start as the terminal does, load every product, the peak resident size.
int Memoria(const QString &banco) {
    TAmbienteDm ambiente(banco);
    ambiente.Dm->Dados_Produto();
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    std::printf("%.1f %d\n", double(uso.ru_maxrss) / 1024.0, ambiente.Dm->CdsProdutos->RecordCount());
    return 0;
}

} // namespace

REGISTRA_SECAO("Products", Produtos);
REGISTRA_FILHO("memoria", Memoria);
