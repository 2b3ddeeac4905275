// A sixty-item zelimo entered on the sales screen with taxed, substituted, reduced, fractional and wholesale
// products, then trimmed by two removals: every stored column of the zelimo and of its items is compared
// with the reference file kept beside the tests, so a change in how item entry is carried out can never
// change what it stores. ZELIMO_GRAVA_REFERENCIA=1 writes the file anew from the running code.
#include "test_emizelimo.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString cReferencia = QStringLiteral(ZELIMO_SOURCE_DIR "/tests/screens/referencias/zelimo60.txt");

// Stored values as text: every digit of a double, nulls marked.
QString Texto(const QVariant &v, bool nulo) {
    if (nulo) return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

} // namespace

class EmiZelimoLinhasTest : public EmiZelimoTest {
protected:
    void SetUp() override {
        EmiZelimoTest::SetUp();
        if (HasFatalFailure()) return;
        Exec(U("insert into produtos_classificacao (id, descricao, cst_interno, cfop_interno) values "
               "(2, 'SUBSTITUICAO', '060', '5405')"));
        Exec(U("insert into produtos_classificacao (id, descricao, cst_interno, cfop_interno) values "
               "(3, 'TRIBUTADO COM ST', '010', '5401')"));
        Exec(U("insert into ncm (codigo, excecao, tabela, descricao, aliq_nacional, aliq_importacao, "
               "aliq_estadual, aliq_municipal) values ('19053100', 0, 0, 'BISCOITOS', 13.45, 15.45, 18, 0)"));
        // id, code, sale, purchase, wholesale, box, ICMS, reduction, MVA, classification, PIS/COFINS, NCM,
        // fractions
        const char *const produtos[] = {
            "20, '0000000000020', 7.35, 3.10, 0, 0, 18, 0, 40, 2, '', '', 0, 0, '19053100', 'N'",
            "21, '0000000000021', 12.90, 6.00, 0, 0, 12, 33.33, 0, 1, '1', '1', 1.65, 7.6, '22021000', 'N'",
            "22, '0000000000022', 5.25, 2.00, 4.50, 6, 18, 0, 0, 1, '5', '2', 0.65, 3, '19053100', 'N'",
            "23, '0000000000023', 9.99, 4.00, 0, 0, 17, 0, 30, 3, '01', '3', 1.65, 7.6, '22021000', 'N'",
            "24, '0000000000024', 3.99, 1.00, 0, 0, 18, 10, 0, 1, '', '', 0, 0, '19053100', 'S'",
            "25, '0000000000025', 8.00, 2.00, 6.50, 3, 18, 0, 0, 1, '1', '1', 1.65, 7.6, '22021000', 'N'",
        };
        for (const char *p : produtos) {
            const QStringList v = QString::fromLatin1(p).split(QStringLiteral(", "));
            Exec(QStringLiteral("insert into produtos (id, ean13, descricao, ativo, edita_desc_zel, "
                                "bens_consumo, prod_componente, produto_pai, preco_venda, preco_compra, "
                                "preco_atacado, quant_caixa, aliquota_icms, reducao_base, mva, "
                                "clasificacao_fiscal, cst_pis, cst_cofins, aliquota_pis, aliquota_cofins, "
                                "codigo_ncm, fracionado, estoque, margem_lucro, excecao_ncm, tributacao) "
                                "values (%1, %2, 'PRODUTO %1', 'T', 'F', 'N', 'N', 'N', %3, %4, %5, %6, %7, "
                                "%8, %9, %10, %11, %12, %13, %14, %15, %16, 1000, 30, 0, 2)")
                     .arg(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8])
                     .arg(v[9], v[10], v[11], v[12], v[13], v[14], v[15]));
        }
        Clock.Set(TestClock::At(2025, 3, 14, 9, 26, 53));
    }


    // The zelimo's row and its items' rows, every column.
    QStringList Linhas(int idZelimo) {
        QStringList linhas;
        for (const QString &sql :
             {QStringLiteral("select * from zelimo where id = %1").arg(idZelimo),
              QStringLiteral("select * from zelimo_itens where idzelimo = %1 order by id").arg(idZelimo)}) {
            QSqlQuery q(Conexao.Handle());
            q.setForwardOnly(true);
            EXPECT_TRUE(q.exec(sql));
            while (q.next()) {
                const QSqlRecord r = q.record();
                QStringList colunas;
                for (int c = 0; c < r.count(); ++c)
                    colunas << r.fieldName(c) + QLatin1Char('=') + Texto(q.value(c), q.isNull(c));
                linhas << colunas.join(QLatin1Char('|'));
            }
        }
        return linhas;
    }
};

TEST_F(EmiZelimoLinhasTest, ASixtyItemZelimoStoresTheReferenceRows) {
    // Entries in turn: plain, "x" quantities, fractions, substitution, reduced base with PIS and COFINS,
    // a wholesale box reached after three entries, ICMS with ST, and a box of three reached once.
    const QStringList ciclo = {U("7896054409988"), U("1,5x77"), U("20"), U("2x21"), U("2x22"),
                               U("23"),            U("0,755x24"), U("3x88")};
    for (int i = 0; i < 60; ++i) {
        const QString codigo = i == 10 || i == 40 ? U("2x25") : ciclo[i % ciclo.size()];
        Digita(codigo);
        Tela->TimerItensTimer();
        ASSERT_EQ(Tela->CdsListaProd().size(), 0u) << codigo.toStdString();
    }
    const int id = IDZelimo();
    ASSERT_EQ(ItensGravados().size(), 60);
    RemoveItem(11); // the first box of three goes: the other line falls back to the retail price
    RemoveItem(3);
    ASSERT_EQ(ItensGravados().size(), 58);

    const QStringList linhas = Linhas(id);
    if (qEnvironmentVariableIntValue("ZELIMO_GRAVA_REFERENCIA") == 1) {
        QFile f(cReferencia);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((linhas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    QFile f(cReferencia);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "reference file missing";
    const QStringList referencia =
        QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), referencia.size());
    for (int i = 0; i < linhas.size(); ++i)
        EXPECT_EQ(linhas[i], referencia[i]) << "row " << i;
}
