/*
 * Builds the database and printer state that the fiscal cases run on, and checks a finished
 * Sintegra file as a whole. SetUp writes the customer and classification a sale needs;
 * Classificacao and Produto then add goods with plain SQL, while Venda and DocumentoECF go through
 * the module's own datasets. Cases read the written files back with LeArquivo, and ConfereSintegra
 * works on the lines alone, without the database.
 */
#include "FiscalTest.h"

#include "TestClock.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uMirrors.h"

#include <QFile>
#include <QMap>
#include <QSet>

void FiscalTest::SetUp() {
    DmVarnelTest::SetUp();
    // A fatal assertion in the base SetUp ends only that function, so the flag is tested here
    // before the module is created on a base that is not ready.
    if (HasFatalFailure()) return;
    CriaModulo(&Impressora);
    ECF = &Impressora;
    Exec(QStringLiteral(
        "update or insert into contato (id, nome, ativo, cnpj_cpf, uf_end) values (1, 'CONSUMIDOR FINAL', "
        "'T', '12345678901', 'SP')"));
    Exec(QStringLiteral(
        "update or insert into zelimo_classificacao (id, descricao, tipo, tipo_movimento, cst, cfop) values "
        "(1, 'VENDA', 1, 0, '000', '5102')"));
    ASSERT_NO_FATAL_FAILURE(ConfigVenda());
    AjustesVenda();
}

// A file that cannot be opened gives the same empty array as an empty one. Opening without the
// text flag keeps each CR LF, which callers split on.
QByteArray FiscalTest::LeArquivo(const QString &caminho) const {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void FiscalTest::Classificacao(int id, int tipo, double aliquota) {
    Exec(QStringLiteral(
             "insert into produtos_classificacao (id, descricao, cst_interno, cfop_interno, "
             "tipo_tributacao, aliquota, aliquota_efetiva) values (%1, 'CLASSE %1', '000', '5102', %2, "
             "%3, %3)")
             .arg(id)
             .arg(tipo)
             .arg(aliquota));
}

// The barcode has 13 digits only for a two-digit id: 11 gives 7890000000011.
void FiscalTest::Produto(int id, const char *unidade, int classificacao, double preco,
                         const char *combustivel) {
    Exec(QStringLiteral(
             "insert into produtos (id, descricao, ean13, ativo, edita_desc_zel, bens_consumo, "
             "prod_componente, produto_pai, preco_venda, preco_compra, estoque, aliquota_icms, "
             "clasificacao_fiscal, margem_lucro, codigo_ncm, tributacao, unidade, combustivel) values "
             "(%1, 'PRODUTO %1', '78900000000%1', 'T', 'F', 'N', 'N', 'N', %2, 1, 1000, 18, %3, 30, "
             "'22021000', 2, '%4', '%5')")
             .arg(id)
             .arg(preco)
             .arg(classificacao)
             .arg(QLatin1String(unidade), QLatin1String(combustivel)));
}

// Uses EXPECT throughout because ASSERT needs a function returning void; the id is therefore
// returned even when a step has failed.
int FiscalTest::Venda(bool dav, const QList<std::pair<int, double>> &itens) {
    Dm->CdsZelimos->Close();
    QString mensagem;
    EXPECT_TRUE(Dm->IncluirCupomExecute(mensagem, dav, false))
        << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    const int id = Dm->CdsZelimos->FieldByName(QStringLiteral("ID"))->AsInteger();
    for (const auto &[produto, quant] : itens) {
        // InsereItemCupom takes no product argument, so the product has to be loaded first.
        Dm->Dados_Produto(produto);
        EXPECT_TRUE(Dm->InsereItemCupom(quant, 0, 0, 0))
            << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    }
    // Loaded again by its id once the items are in; the total is also read only then, so it covers
    // them all.
    Dm->Dados_Zelimo(id, 0);
    Dm->CdsZelimos->Edit();
    Dm->CdsZelimos->FieldByName(QStringLiteral("CONFIRMADA"))->SetAsString(QStringLiteral("S"));
    // The closing's totals.
    const double total = Dm->RetornaTotalCupom(id);
    Dm->CdsZelimos->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(total);
    Dm->CdsZelimos->FieldByName(QStringLiteral("VALOR_TOTAL"))->SetAsFloat(total);
    // An open zelimo of a sales classification is no DAV; the confirmed one keeps what it is given.
    Dm->CdsZelimos->FieldByName(QStringLiteral("DAV"))
        ->SetAsString(dav ? QStringLiteral("S") : QStringLiteral("N"));
    EXPECT_TRUE(GravaTransacao(Dm->CdsZelimos)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    return id;
}

void FiscalTest::DocumentoECF(int coo, const char *sigla) {
    Dm->Dados_DocECF(-1);
    TClientDataSet *d = Dm->CdsControleDoc;
    d->Append();
    d->FieldByName(QStringLiteral("COO"))->SetAsInteger(coo);
    d->FieldByName(QStringLiteral("GNF"))->SetAsInteger(3);
    d->FieldByName(QStringLiteral("GRG"))->SetAsInteger(2);
    d->FieldByName(QStringLiteral("CDC"))->SetAsInteger(1);
    d->FieldByName(QStringLiteral("SIGLA"))->SetAsString(QString::fromLatin1(sigla));
    d->FieldByName(QStringLiteral("DATA"))->SetAsDateTime(TestClock::At(2025, 1, 15));
    // 30/12/1899 is day zero of TDateTime, so the value holds nothing but the time of day.
    d->FieldByName(QStringLiteral("HORA"))->SetAsDateTime(TestClock::At(1899, 12, 30, 14, 5, 9));
    d->FieldByName(QStringLiteral("CAIXA"))->SetAsString(QStringLiteral("001"));
    ASSERT_TRUE(GravaTransacao(d)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
}

namespace {

// The register of a Sintegra line: "60M", "61R" and the like where the layout has subtypes, else two digits.
QString TipoSintegra(const QString &linha) {
    // The size test keeps at(2) inside the string. A plain 61 line has a blank in that place and
    // falls through to its two digits.
    if (linha.size() > 2 && linha.startsWith(QLatin1Char('6')) && linha.at(2).isLetter())
        return linha.left(3);
    return linha.left(2);
}

} // namespace

void FiscalTest::ConfereSintegra(const QStringList &linhas) {
    static const QSet<QString> cRegistros = {
        QStringLiteral("10"),  QStringLiteral("11"),  QStringLiteral("60M"), QStringLiteral("60A"),
        QStringLiteral("60D"), QStringLiteral("60I"), QStringLiteral("60R"), QStringLiteral("61"),
        QStringLiteral("61R"), QStringLiteral("75"),  QStringLiteral("90")};
    QMap<QString, int> porTipo; // by the two characters register 90 counts under
    QStringList r90;
    for (const QString &l : linhas) {
        EXPECT_TRUE(cRegistros.contains(TipoSintegra(l))) << "a line of no register: " << l.toStdString();
        EXPECT_EQ(l.size(), 126) << l.toStdString();
        // Registers 10 and 11 are left out of the counts, and subtypes fall together: 60M, 60A and
        // 60D all add to "60".
        if (l.startsWith(QLatin1String("90")))
            r90 << l;
        else if (!l.startsWith(QLatin1String("10")) && !l.startsWith(QLatin1String("11")))
            ++porTipo[l.left(2)];
    }
    // Fatal, since r90.last() below needs at least one line.
    ASSERT_FALSE(r90.isEmpty()) << "register 90 closes the file";
    // Equal only if the register 90 lines stand together at the very end.
    EXPECT_EQ(linhas.mid(linhas.size() - r90.size()), r90) << "register 90 closes the file";
    QMap<QString, int> contados;
    for (const QString &l : r90) {
        // The type follows the 30 characters of register, CNPJ and state registration (2 + 14 +
        // 14); toInt reads "00000009" as decimal 9.
        contados[l.mid(30, 2)] = l.mid(32, 8).toInt();
        // Compares a single character, so it can match only up to nine register 90 lines.
        EXPECT_EQ(l.right(1), QString::number(r90.size())) << l.toStdString();
    }
    EXPECT_EQ(contados, porTipo) << "each counted type with the lines of its type";
    EXPECT_EQ(r90.last().mid(40, 2), QStringLiteral("99"));
    // This total does include registers 10, 11 and 90: 2 + 9 + 2 + 2 + 3 = 18 for a file with nine
    // 60, two 61, two 75 and three 90 lines.
    EXPECT_EQ(r90.last().mid(42, 8).toInt(), linhas.size()) << "the file's lines, register 90 among them";
}
