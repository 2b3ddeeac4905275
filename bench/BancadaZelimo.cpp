// Opening a zelimo and entering its items, each against one plain INSERT + COMMIT of the same row.
#include "Bancada.h"
#include "ContagemFirebird.h"

#include "DBClient.h"
#include "uDmVarnel.h"
#include "uLibrary.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

constexpr int cItens = 60;

int AbreZelimo(TDmVarnel *dm) {
    dm->CdsZelimos->Close();
    dm->CdsZelimoItens->Close();
    QString mensagem;
    if (!dm->IncluirCupomExecute(mensagem, false, false))
        throw Exception(QStringLiteral("the zelimo was not opened: ") + mensagem);
    return dm->CdsZelimos->FieldByName(QStringLiteral("ID"))->AsInteger();
}

// One item as the sales screen enters it: the product by its code, its fiscal check, its tax-burden row,
// the item.
void EntraItem(TDmVarnel *dm, int idProduto) {
    if (!dm->Dados_Produto(TBancada::EAN(idProduto))) throw Exception(QStringLiteral("product not found"));
    if (!dm->VerificaDadosProduto()) throw Exception(QStringLiteral("product refused"));
    TClientDataSet *p = dm->CdsProdutos;
    dm->Dados_NCM(p->FieldByName(QStringLiteral("CODIGO_NCM"))->AsString(),
                  p->FieldByName(QStringLiteral("EXCECAO_NCM"))->AsInteger());
    if (!dm->InsereItemCupom(1, 0, 0, p->FieldByName(QStringLiteral("PRECO_VENDA"))->AsFloat()))
        throw Exception(QStringLiteral("the item was not entered"));
}

// The floor of a row: one INSERT of all its stored values with a fresh key, prepared, run and committed.
class TPiso {
public:
    // idZelimo: the zelimo the copies hang on (0: the row's own).
    TPiso(TSQLConnection &c, const QString &tabela, int id, int idZelimo = 0) : FConexao(c), FTabela(tabela) {
        QSqlQuery q(c.Handle());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select * from %1 where id = %2").arg(tabela).arg(id)) || !q.next())
            throw Exception(QStringLiteral("floor row not found"));
        const QSqlRecord r = q.record();
        QStringList marcas;
        for (int i = 0; i < r.count(); ++i) {
            if (q.isNull(i)) continue;
            FColunas << r.fieldName(i);
            marcas << QStringLiteral("?");
            FValores << q.value(i);
        }
        FTexto = QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(tabela, FColunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
        FColunaID = int(FColunas.indexOf(QStringLiteral("ID")));
        const int colunaZelimo = int(FColunas.indexOf(QStringLiteral("IDZELIMO")));
        if (idZelimo > 0 && colunaZelimo >= 0) FValores[colunaZelimo] = idZelimo;
    }
    double Mede(int vezes) {
        std::vector<double> tempos;
        for (int k = 0; k < vezes; ++k) {
            FValores[FColunaID] = RetornaProximoID(FTabela);
            tempos.push_back(TBancada::Mede([&] {
                QSqlDatabase &db = FConexao.Handle();
                db.transaction();
                QSqlQuery q(db);
                q.prepare(FTexto);
                for (const QVariant &v : FValores)
                    q.addBindValue(v);
                if (!q.exec()) throw Exception(QStringLiteral("floor insert failed"));
                q.finish();
                db.commit();
            }));
        }
        return TBancada::Mediana(tempos);
    }

private:
    TSQLConnection &FConexao;
    QString FTabela, FTexto;
    QStringList FColunas;
    QVector<QVariant> FValores;
    int FColunaID = -1;
};

void ItensZelimo(TBancada &b) {
    TDmVarnel *dm = b.Dm;
    TBancada::ConfiguraVenda(dm);
    AbreZelimo(dm); // the first opening after start pays for the data module's first statements
    std::vector<double> aberturas;
    for (int k = 0; k < 10; ++k)
        aberturas.push_back(TBancada::Mede([&] { AbreZelimo(dm); }));
    const int idZelimo = dm->CdsZelimos->FieldByName(QStringLiteral("ID"))->AsInteger();

    // The floor is measured between the entries, so both meet the same disk: its rows go to another
    // zelimo, copied from the first item.
    const int idOutro = idZelimo;
    AbreZelimo(dm);
    EntraItem(dm, cItens + 1);
    TPiso pisoLinha(*b.Conexao, QStringLiteral("ZELIMO_ITENS"),
                    dm->CdsZelimoItens->FieldByName(QStringLiteral("ID"))->AsInteger(), idOutro);
    const int idMedido = AbreZelimo(dm);
    std::vector<double> itens, pisos;
    TContagemFirebird contagem;
    for (int i = 1; i <= cItens; ++i) {
        const TContagemFirebird antes = ContagemFirebird();
        itens.push_back(TBancada::Mede([&] { EntraItem(dm, i); }));
        contagem += ContagemFirebird() - antes;
        pisos.push_back(pisoLinha.Mede(1));
    }
    const double pisoItem = TBancada::Mediana(pisos);
    const double pisoZelimo = TPiso(*b.Conexao, QStringLiteral("ZELIMO"), idMedido).Mede(11);

    const auto faixa = [&](int de, int ate) {
        return TBancada::Mediana(std::vector<double>(itens.begin() + de - 1, itens.begin() + ate));
    };
    const QString piso = QStringLiteral("floor");
    b.Figura(QStringLiteral("floor: one INSERT + COMMIT of an item row"), pisoItem, QStringLiteral("ms"));
    b.Razao(QStringLiteral("item entry, items 1-60 (median)"), faixa(1, cItens), pisoItem, piso, 3);
    b.Razao(QStringLiteral("item entry, items 1-10 (median)"), faixa(1, 10), pisoItem, piso);
    b.Razao(QStringLiteral("item entry, items 50-60 (median)"), faixa(50, 60), faixa(1, 10),
            QStringLiteral("items 1-10"), 1.1);
    b.Razao(QStringLiteral("item entry, item 1"), itens.front(), pisoItem, piso);
    b.Razao(QStringLiteral("item entry, item 60"), itens.back(), pisoItem, piso);
    b.Contagem(QStringLiteral("item entry, per item"), contagem, cItens);
    b.Figura(QStringLiteral("floor: one INSERT + COMMIT of a zelimo row"), pisoZelimo, QStringLiteral("ms"));
    b.Razao(QStringLiteral("opening a zelimo (median of 10)"), TBancada::Mediana(aberturas), pisoZelimo, piso);
}

} // namespace

REGISTRA_SECAO("Zelimo and item entry", ItensZelimo);
