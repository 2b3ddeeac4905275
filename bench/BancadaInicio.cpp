// Start-up work on an up-to-date till database: the schema check and the central data module, with the
// fixed pauses of the upgrade counted apart, in a process of its own as the terminal starts.
#include "Bancada.h"

#include "uAtualizaBanco.h"
#include "uDmVarnel.h"
#include "uLibrary.h"

#include <cstdio>

namespace {

void Inicio(TBancada &b) {
    const QStringList v = b.ExecutaFilho({QStringLiteral("inicio")}).trimmed().split(QLatin1Char(' '));
    if (v.size() != 5) throw Exception(QStringLiteral("start-up step answered: ") + v.join(QLatin1Char(' ')));
    b.Figura(QStringLiteral("start-up: connection"), v[0].toDouble(), QStringLiteral("ms"));
    b.Figura(QStringLiteral("start-up: schema check of an up-to-date database"), v[1].toDouble(),
             QStringLiteral("ms"));
    b.Figura(QStringLiteral("start-up: central data module"), v[2].toDouble(), QStringLiteral("ms"));
    b.Figura(QStringLiteral("start-up: fixed pauses (%1, not slept here)").arg(v[3]), v[4].toDouble(),
             QStringLiteral("ms"));
}

int PassoInicio(const QString &banco) {
    TSQLConnection conexao;
    TBancada::ConfiguraCaixa(conexao, banco);
    const double conecta = TBancada::Mede([&] { conexao.Open(); });
    int pausas = 0;
    double pausado = 0;
    const double esquema = TBancada::Mede([&] {
        AtualizaBanco(conexao, nullptr, {}, [&](unsigned ms) {
            ++pausas;
            pausado += ms;
        });
    });
    gConexaoPrincipal = &conexao;
    gIDEmpresa = 1;
    std::unique_ptr<TDmVarnel> dm;
    const double modulo = TBancada::Mede([&] {
        dm = std::make_unique<TDmVarnel>();
        DmVarnel = dm.get();
    });
    DmVarnel = nullptr;
    dm.reset();
    gConexaoPrincipal = nullptr;
    std::printf("%.2f %.2f %.2f %d %.0f\n", conecta, esquema, modulo, pausas, pausado);
    return 0;
}

} // namespace

REGISTRA_SECAO("Start-up", Inicio);
REGISTRA_FILHO("inicio", PassoInicio);
