// The SPED Fiscal file from the fiscal-printer reductions and receipts of a period on a real till database:
// the whole file against the one written by hand for that period, its counts and closings, every total it
// states against its own lines as written, the cases of the company, the period and the balance, and a
// failure that leaves no file.
#include "FiscalTest.h"

#include "TestClock.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <algorithm>
#include <functional>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace {

QString S(const char *utf8) {
    return QString::fromUtf8(utf8);
}

class Sped : public FiscalTest {
protected:
    void SetUp() override {
        FiscalTest::SetUp();
        if (HasFatalFailure()) return;
        Clock.Set(TestClock::At(2025, 2, 10, 10, 0, 0));
        Classificacao(1, 1, 0);  // substitution
        Classificacao(2, 2, 18); // taxed 18 %
        Classificacao(3, 0, 0);  // exempt
        Classificacao(4, 2, 7);  // taxed 7 %
        Produto(11, "UN", 1, 1.5);
        Produto(12, "KG", 2, 2);
        Produto(13, "UN", 3, 3);
        Produto(14, "PC", 4, 10);
        Produto(15, "", 2, 1); // no unit
        Exec(S("update produtos set aliquota_icms = 7 where id = 14"));
        Exec(S(
            "insert into contador (id, contabilidade, contador, cpf_contador, crc_contador, cnpj, cep, "
            "endereco, "
            "end_num, end_compl, bairro, fone, email, cod_municipio) values (1, 'CONTAB', ' ANA CONTADORA ', "
            "'123.456.789-09', 'SP123456', '11.222.333/0001-81', '01310-100', 'AV PAULISTA', '1000', 'SALA "
            "5', "
            "'BELA VISTA', '11 4444-5555', 'ana@contab.com.br', '3550308')"));
        Empresa(S("12.345.678/0001-90"), S("11 3333-5555"));
        Exec(S("update config set versao_layout = '9', cod_suframa = null, perfil_apresenta = 'A', "
               "indicador_atv = 1 where id_empresa = 1"));
        Dm->Dados_Config(1);
        Dm->PAFECF->gSerial = S("BE0000000000001");
        Dm->PAFECF->gModeloECF = 2;
    }

    void Empresa(const QString &documento, const QString &telefone) {
        Exec(S("delete from empresa"));
        Exec(S("insert into empresa (id, cnpj_cpf, inscricao_rg, razao_social, uf, endereco, numero, bairro, "
               "cep, "
               "telefone, email, insc_munic, cod_municipio, idcontador, crt, cod_assin) values (1, :p0, "
               "'110042490114', ' MERCADO ZELIMO LTDA ', 'SP', 'RUA DAS FLORES', '12', 'CENTRO', "
               "'01001-000', :p1, "
               "'loja@zelimo.com.br', '12345', '3550308', 1, 0, 0)"),
             {documento, telefone});
        Dm->Dados_Empresa(1);
    }

    // A Z reduction of this till's printer on its movement day, with its totalisers (code, value) in order.
    void Reducao(TDateTime movimento, int crz, int cooInicial, int cooFinal, double vendaBruta,
                 double grandeTotal, const QList<std::pair<const char *, double>> &totais) {
        Clock.Set(movimento + 1 + 0.0035); // the reduction is taken early the next day
        Dm->Dados_60M(-1);
        TClientDataSet *m = Dm->Cds60M;
        m->Append();
        m->FieldByName(S("DATA_MOVIMENTO"))->SetAsDateTime(movimento);
        m->FieldByName(S("CONTADOR_REINICIO"))->SetAsInteger(2);
        m->FieldByName(S("CONTADOR_REDUCAO"))->SetAsInteger(crz);
        m->FieldByName(S("COO_INICIAL"))->SetAsInteger(cooInicial);
        m->FieldByName(S("COO_FINAL"))->SetAsInteger(cooFinal);
        m->FieldByName(S("VENDA_BRUTA"))->SetAsFloat(vendaBruta);
        m->FieldByName(S("GRANDE_TOTAL"))->SetAsFloat(grandeTotal);
        ASSERT_TRUE(GravaTransacao(m)) << Dialogs.Texts().join(S("|")).toStdString();
        Dm->Cds60A->Close();
        for (const auto &[codigo, total] : totais)
            ASSERT_TRUE(Dm->CriaRegistro60A(QString::fromUtf8(codigo), total));
    }

    // A receipt of the fiscal printer on the clock's day, its buyer as given.
    int Cupom(int coo, const QList<std::pair<int, double>> &itens, const char *cnpjcpf = "",
              const char *cliente = "CONSUMIDOR") {
        Dm->PAFECF->gCOO = coo;
        const int id = Venda(false, itens);
        Exec(S("update zelimo set cnpjcpf = :p0, cliente = :p1 where id = :p2"),
             {QString::fromUtf8(cnpjcpf), QString::fromUtf8(cliente), id});
        return id;
    }

    // The period of February 2025 on till 001: two reductions, their receipts, and what stays out of the
    // file.
    void Fevereiro() {
        const TDateTime dia10 = TestClock::At(2025, 2, 10), dia11 = TestClock::At(2025, 2, 11);
        Clock.Set(dia10 + 0.4);
        Cupom(101, {{12, 50}, {15, 1}}, "123.456.789-01", "MARIA DA SILVA");
        const int comCancelado = Cupom(102, {{11, 4}, {13, 1}, {12, 1}});
        Exec(S("update zelimo_itens set cancelado = 'S' where idzelimo = :p0 and idproduto = 12"),
             {comCancelado});
        Exec(S("update zelimo set valor_total = 9 where id = :p0"), {comCancelado});
        const int cancelado = Cupom(103, {{14, 1}});
        Exec(S("update zelimo set cancelado = 'S' where id = :p0"), {cancelado});
        Cupom(0, {{14, 2}}); // no fiscal-printer receipt
        const int outroCaixa = Cupom(101, {{13, 1}});
        Exec(S("update zelimo set caixa = '002' where id = :p0"), {outroCaixa});
        Reducao(dia10, 41, 100, 103, 116.5, 5000.5,
                {{"1800", 101}, {"F", 6}, {"I", 3}, {"CANC", 1.5}, {"DESC", 0.5}, {"N", 0}});
        Clock.Set(dia11 + 0.4);
        Cupom(104, {{12, 5}, {14, 2}}, "12.345.678/0001-90", "EMPRESA COMPRADORA");
        Reducao(dia11, 42, 104, 104, 30, 5030.5, {{"1800", 10}, {"0700", 20}});
        Reducao(TestClock::At(2025, 3, 1), 43, 105, 110, 50, 5080.5, {{"1800", 50}}); // after the period
        // The inventory reads the products' stock and purchase price as they are now.
        const struct {
            int ID;
            double Estoque, Custo;
        } estoques[] = {{11, 10, 0.5}, {12, 12.5, 1.234567}, {13, 0, 3}, {14, 3, 7}};
        for (const auto &e : estoques)
            Exec(S("update produtos set estoque = :p0, preco_compra = :p1 where id = :p2"),
                 {e.Estoque, e.Custo, e.ID});
    }

    QStringList Gera(TDateTime inicio, TDateTime fim, const QString &nome = S("SPED.TXT")) {
        const QString arquivo = Folder.Path(nome);
        Dm->GeraArquivoSPED(arquivo, inicio, fim);
        const QByteArray bytes = LeArquivo(arquivo);
        QStringList linhas = QString::fromLatin1(bytes).split(S("\r\n"));
        EXPECT_EQ(linhas.last(), QString()) << "every line ends with CR LF";
        linhas.removeLast();
        return linhas;
    }

    static QString Codigo(const QString &linha) { return linha.section(QLatin1Char('|'), 1, 1); }

    // April 2025: two reductions whose receipts, totalisers and inventory hold values below the cent, so
    // that each line rounded on its own adds up to another cent than the values added before rounding.
    void AbrilComCentavosPartidos() {
        const double item = 10.024; // three of them: lines of 10,02 (30,06) against 30,072 (30,07)
        for (const int dia : {10, 11}) {
            const TDateTime movimento = TestClock::At(2025, 4, dia);
            Clock.Set(movimento + 0.4);
            const int coo = 191 + dia;
            const int id = Cupom(coo, {{12, 1}, {12, 1}, {12, 1}, {14, 1}});
            Exec(S("update zelimo_itens set valor_total = :p0 where idzelimo = :p1 and idproduto = 12"),
                 {item, id});
            // Two totalisers of one situation each, their values below the cent.
            Reducao(movimento, 41 + dia, coo, coo, 45, 9000 + dia,
                    {{"1800", 5.004}, {"1800", 6.004}, {"I", 1.006}, {"II", 2.006}, {"0700", 10}});
        }
        // Inventory lines of 2 × 0,167 = 0,334 each, written as 0,33.
        Exec(S("update produtos set estoque = 2, preco_compra = 0.167"));
    }
};

// A money field in cents ("1181,63" is 118163).
qint64 Centavos(const QString &campo) {
    return QString(campo).remove(QLatin1Char(',')).toLongLong();
}

// The lines of a written file as their fields: [1] the register, [2] its first field, and so on.
using TLinhasSped = QList<QStringList>;

// A total as written beside what its lines add up to.
struct TConferencia {
    QString Linha;
    qint64 Escrito, Somado;
};

// The situation (CST, CFOP and rate as written) of a C420 totaliser's code; empty for cancellations and
// discounts, which no C490 line carries.
QString SituacaoDoTotalizador(const QString &parcial) {
    static const QRegularExpression tributado(S("^\\d\\dT(\\d\\d)(\\d\\d)$"));
    const QRegularExpressionMatch m = tributado.match(parcial);
    if (m.hasMatch()) return S("000|5102|%1,%2").arg(m.captured(1).toInt()).arg(m.captured(2));
    const std::pair<const char *, const char *> outros[] = {
        {"F", "060|5403|0,00"}, {"I", "040|5102|0,00"}, {"N", "041|5102|0,00"}};
    for (const auto &[letra, situacao] : outros)
        if (parcial.startsWith(QLatin1String(letra))) return S(situacao);
    return QString();
}

// Per C490 line, its operation value against its reduction's C420 totalisers of that situation, and its
// ICMS base against the reduction's C470 items of that situation (none for a situation without a rate).
std::pair<QList<TConferencia>, QList<TConferencia>> SomasDasReducoes(const TLinhasSped &linhas) {
    QList<TConferencia> operacoes, bases;
    QMap<QString, qint64> totalizadores, itens;
    for (const QStringList &l : linhas) {
        if (l[1] == QLatin1String("C400")) {
            totalizadores.clear();
            itens.clear();
        } else if (l[1] == QLatin1String("C420")) {
            const QString situacao = SituacaoDoTotalizador(l[2]);
            if (!situacao.isEmpty()) totalizadores[situacao] += Centavos(l[3]);
        } else if (l[1] == QLatin1String("C470")) {
            itens[l.mid(7, 3).join(QLatin1Char('|'))] += Centavos(l[6]);
        } else if (l[1] == QLatin1String("C490")) {
            const QString situacao = l.mid(2, 3).join(QLatin1Char('|'));
            const QString linha = l.join(QLatin1Char('|'));
            operacoes << TConferencia{linha, Centavos(l[5]), totalizadores.value(situacao)};
            bases << TConferencia{linha, Centavos(l[6]), Centavos(l[4]) > 0 ? itens.value(situacao) : 0};
        }
    }
    return {operacoes, bases};
}

QList<TConferencia> Cada(const TLinhasSped &linhas, const char *registro,
                         const std::function<TConferencia(const QStringList &)> &confere) {
    QList<TConferencia> c;
    for (const QStringList &l : linhas)
        if (l[1] == QLatin1String(registro)) c << confere(l);
    return c;
}

qint64 Soma(const TLinhasSped &linhas, const char *registro, int campo) {
    qint64 soma = 0;
    for (const QStringList &l : linhas)
        if (l[1] == QLatin1String(registro)) soma += Centavos(l[campo]);
    return soma;
}

template <typename TCondicao> qint64 Conta(const TLinhasSped &linhas, TCondicao condicao) {
    return std::count_if(linhas.begin(), linhas.end(), condicao);
}

// E110's fields by their place in the line: the debits, the credits, and what the balance makes of them.
qint64 Debitos(const QStringList &e110) {
    return Centavos(e110[2]) + Centavos(e110[3]) + Centavos(e110[4]) + Centavos(e110[5]);
}
qint64 Creditos(const QStringList &e110) {
    return Centavos(e110[6]) + Centavos(e110[7]) + Centavos(e110[8]) + Centavos(e110[9]) + Centavos(e110[10]);
}

// A money field of E110 against what the file's lines make of it.
QList<TConferencia> NoE110(const TLinhasSped &linhas, int campo,
                           const std::function<qint64(const QStringList &)> &somado) {
    return Cada(linhas, "E110", [&](const QStringList &e) {
        return TConferencia{e.join(QLatin1Char('|')), Centavos(e[campo]), somado(e)};
    });
}

// Every total the file states that its own lines make: amounts to the cent, counts to the line.
const struct {
    const char *Nome;
    std::function<QList<TConferencia>(const TLinhasSped &)> Confere;
} cTotaisSped[] = {
    {"H005 VL_INV: the sum of the H010 VL_ITEM",
     [](const TLinhasSped &l) {
         return Cada(l, "H005", [&](const QStringList &h) {
             return TConferencia{h.join(QLatin1Char('|')), Centavos(h[3]), Soma(l, "H010", 6)};
         });
     }},
    {"C490 VL_OPR: the sum of its reduction's C420 of its situation",
     [](const TLinhasSped &l) { return SomasDasReducoes(l).first; }},
    {"C490 VL_BC_ICMS: the sum of its reduction's C470 VL_ITEM of its situation",
     [](const TLinhasSped &l) { return SomasDasReducoes(l).second; }},
    {"E110 VL_TOT_DEBITOS: the sum of the C490 VL_ICMS",
     [](const TLinhasSped &l) {
         return NoE110(l, 2, [&](const QStringList &) { return Soma(l, "C490", 7); });
     }},
    {"E110 VL_SLD_APURADO: the debits less the credits, when above 0",
     [](const TLinhasSped &l) {
         return NoE110(l, 11,
                       [](const QStringList &e) { return std::max<qint64>(0, Debitos(e) - Creditos(e)); });
     }},
    {"E110 VL_ICMS_RECOLHER: the balance less the deductions",
     [](const TLinhasSped &l) {
         return NoE110(l, 13, [](const QStringList &e) { return Centavos(e[11]) - Centavos(e[12]); });
     }},
    {"E110 VL_SLD_CREDOR_TRANSPORTAR: the credits less the debits, when above 0",
     [](const TLinhasSped &l) {
         return NoE110(l, 14,
                       [](const QStringList &e) { return std::max<qint64>(0, Creditos(e) - Debitos(e)); });
     }},
    {"E116 VL_OR: all of them, the ICMS to pay and the special debits",
     [](const TLinhasSped &l) {
         return Cada(l, "E110", [&](const QStringList &e) {
             return TConferencia{e.join(QLatin1Char('|')), Soma(l, "E116", 3),
                                 Centavos(e[13]) + Centavos(e[15])};
         });
     }},
    {"x990 QTD_LIN: the lines of its block",
     [](const TLinhasSped &l) {
         QList<TConferencia> c;
         for (const QStringList &f : l)
             if (f[1].mid(1) == QLatin1String("990"))
                 c << TConferencia{f.join(QLatin1Char('|')), f[2].toLongLong(),
                                   Conta(l, [&](const QStringList &x) { return x[1].at(0) == f[1].at(0); })};
         return c;
     }},
    {"9900 QTD_REG_BLC: the lines of its register",
     [](const TLinhasSped &l) {
         return Cada(l, "9900", [&](const QStringList &f) {
             return TConferencia{f.join(QLatin1Char('|')), f[3].toLongLong(),
                                 Conta(l, [&](const QStringList &x) { return x[1] == f[2]; })};
         });
     }},
    {"9999 QTD_LIN: the lines of the file",
     [](const TLinhasSped &l) {
         return Cada(l, "9999", [&](const QStringList &f) {
             return TConferencia{f.join(QLatin1Char('|')), f[2].toLongLong(), l.size()};
         });
     }},
};

void ConfereTotais(const QStringList &arquivo) {
    TLinhasSped linhas;
    for (const QString &l : arquivo)
        linhas << l.split(QLatin1Char('|'));
    for (const auto &t : cTotaisSped) {
        const QList<TConferencia> conferencias = t.Confere(linhas);
        EXPECT_FALSE(conferencias.isEmpty()) << t.Nome << ": no such total in the file";
        for (const TConferencia &c : conferencias)
            EXPECT_EQ(c.Escrito, c.Somado) << t.Nome << "\n" << c.Linha.toStdString();
    }
}

// The file of February 2025, written by hand from the reductions, receipts and products above.
const char *const kFevereiro[] = {
    "|0000|009|1|01022025|28022025|MERCADO ZELIMO "
    "LTDA|12345678000190||SP|110042490114|3550308|12345|000000000|A|1|",
    "|0001|0|",
    "|0005|MERCADO ZELIMO LTDA|01001000|RUA DAS FLORES|12||CENTRO|1133335555|0000000000|loja@zelimo.com.br|",
    "|0100|ANA CONTADORA|12345678909|SP123456|11222333000181|01310100|AV PAULISTA|1000|SALA 5|BELA "
    "VISTA|1144445555|"
    "0000000000|ana@contab.com.br|3550308|",
    "|0190|KG|Descrição KG|",
    "|0190|PC|Descrição PC|",
    "|0190|UN|Descrição UN|",
    "|0200|11|PRODUTO 11|7890000000011||UN|00|22021000||00||18,00|",
    "|0200|12|PRODUTO 12|7890000000012||KG|00|22021000||00||18,00|",
    "|0200|13|PRODUTO 13|7890000000013||UN|00|22021000||00||18,00|",
    "|0200|14|PRODUTO 14|7890000000014||PC|00|22021000||00||7,00|",
    "|0990|12|",
    "|C001|0|",
    "|C400|2D|Bematech|BE0000000000001|001|",
    "|C405|10022025|002|000041|000103|5000,50|116,50|",
    "|C420|01T1800|101,00|01||",
    "|C420|F1|6,00|||",
    "|C420|I2|3,00|||",
    "|C420|Can-T|1,50|||",
    "|C420|DT|0,50|||",
    "|C460|2D|00|101|10022025|101,00|||12345678901|MARIA DA SILVA|",
    "|C470|12|50,000||KG|100,00|000|5102|18,00|||",
    "|C470|15|1,000|||1,00|000|5102|18,00|||",
    "|C460|2D|00|102|10022025|9,00||||CONSUMIDOR|",
    "|C470|11|4,000||UN|6,00|060|5403|18,00|||",
    "|C470|13|1,000||UN|3,00|040|5102|18,00|||",
    "|C490|000|5102|18,00|101,00|101,00|18,18||",
    "|C490|060|5403|0,00|6,00|0,00|0,00||",
    "|C490|040|5102|0,00|3,00|0,00|0,00||",
    "|C400|2D|Bematech|BE0000000000001|001|",
    "|C405|11022025|002|000042|000104|5030,50|30,00|",
    "|C420|01T1800|10,00|01||",
    "|C420|02T0700|20,00|02||",
    "|C460|2D|00|104|11022025|30,00|||12345678000190|EMPRESA COMPRADORA|",
    "|C470|12|5,000||KG|10,00|000|5102|18,00|||",
    "|C470|14|2,000||PC|20,00|000|5102|7,00|||",
    "|C490|000|5102|18,00|10,00|10,00|1,80||",
    "|C490|000|5102|7,00|20,00|20,00|1,40||",
    "|C990|27|",
    "|D001|1|",
    "|D990|2|",
    "|E001|0|",
    "|E100|01022025|28022025|",
    "|E110|21,38|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|21,38|0,00|21,38|0,00|0,00|",
    "|E116|000|21,38|28022025|1111|||||022025|",
    "|E990|5|",
    "|G001|1|",
    "|G990|2|",
    "|H001|0|",
    "|H005|31012025|41,43|01|",
    "|H010|11|UN|10,000|0,500000|5,00|0|||00000|",
    "|H010|12|KG|12,500|1,234567|15,43|0|||00000|",
    "|H010|13|UN|0,000|3,000000|0,00|0|||00000|",
    "|H010|14|PC|3,000|7,000000|21,00|0|||00000|",
    "|H990|7|",
    "|1001|0|",
    "|1010|N|N|N|N|N|N|N|N|N|",
    "|1990|3|",
    "|9001|0|",
    "|9900|0000|1|",
    "|9900|0001|1|",
    "|9900|0005|1|",
    "|9900|0100|1|",
    "|9900|0190|3|",
    "|9900|0200|4|",
    "|9900|0990|1|",
    "|9900|C001|1|",
    "|9900|C400|2|",
    "|9900|C405|2|",
    "|9900|C420|7|",
    "|9900|C460|3|",
    "|9900|C470|6|",
    "|9900|C490|5|",
    "|9900|C990|1|",
    "|9900|D001|1|",
    "|9900|D990|1|",
    "|9900|E001|1|",
    "|9900|E100|1|",
    "|9900|E110|1|",
    "|9900|E116|1|",
    "|9900|E990|1|",
    "|9900|G001|1|",
    "|9900|G990|1|",
    "|9900|H001|1|",
    "|9900|H005|1|",
    "|9900|H010|4|",
    "|9900|H990|1|",
    "|9900|1001|1|",
    "|9900|1010|1|",
    "|9900|1990|1|",
    "|9900|9001|1|",
    "|9900|9900|35|",
    "|9900|9990|1|",
    "|9900|9999|1|",
    "|9990|38|",
    "|9999|96|",
};

} // namespace

TEST_F(Sped, FileOfAPeriodLineByLine) {
    Fevereiro();
    const TDateTime inicio = TestClock::At(2025, 2, 1), fim = TestClock::At(2025, 2, 28);
    const QStringList linhas = Gera(inicio, fim);
    QStringList esperadas;
    for (const char *l : kFevereiro)
        esperadas << QString::fromUtf8(l);
    ASSERT_EQ(linhas.size(), esperadas.size()) << linhas.join(S("\n")).toStdString();
    for (int i = 0; i < linhas.size(); ++i)
        EXPECT_EQ(linhas[i], esperadas[i]) << "line " << i + 1;
    // Single-byte text: "Descrição" is written in Windows-1252.
    EXPECT_TRUE(LeArquivo(Folder.Path(S("SPED.TXT"))).contains("|Descri\xe7\xe3o KG|"));

    // The totals agree with what was written: each register's 9900 count with its lines, each block's
    // closing with the block's lines, 9999 with the file.
    QMap<QString, int> porRegistro, porBloco;
    for (const QString &l : linhas) {
        ++porRegistro[Codigo(l)];
        ++porBloco[Codigo(l).left(1)];
    }
    int linhas9900 = 0;
    for (const QString &l : linhas) {
        const QString codigo = Codigo(l);
        if (codigo == QLatin1String("9900")) {
            ++linhas9900;
            EXPECT_EQ(l.section(QLatin1Char('|'), 3, 3).toInt(),
                      porRegistro.value(l.section(QLatin1Char('|'), 2, 2)))
                << l.toStdString();
        } else if (codigo.mid(1) == QLatin1String("990")) {
            EXPECT_EQ(l.section(QLatin1Char('|'), 2, 2).toInt(), porBloco.value(codigo.left(1)))
                << l.toStdString();
        }
    }
    EXPECT_EQ(linhas9900, porRegistro.size()) << "one 9900 line per register written";
    EXPECT_EQ(linhas.last(), S("|9999|%1|").arg(linhas.size()));

    // A second file of the same process starts its counts afresh.
    EXPECT_EQ(Gera(inicio, fim, S("SPED2.TXT")), linhas);
}

// Every total the file states from its own lines equals those lines as written, on the month written by hand
// and on a month whose values fall below the cent.
TEST_F(Sped, EveryTotalEqualsItsLinesAsWritten) {
    Fevereiro();
    {
        SCOPED_TRACE("February");
        ConfereTotais(Gera(TestClock::At(2025, 2, 1), TestClock::At(2025, 2, 28)));
    }
    AbrilComCentavosPartidos();
    const QStringList abril = Gera(TestClock::At(2025, 4, 1), TestClock::At(2025, 4, 30), S("ABRIL.TXT"));
    SCOPED_TRACE("April");
    ConfereTotais(abril);
    // The lines that the values below the cent make: two inventory lines of 0,33; per reduction the two
    // rate totalisers of 5,00 and 6,00 in one operation value, the exempt ones of 1,01 and 2,01, three items
    // of 10,02; and the ICMS of both reductions at 18 % (5,41 each) and at 7 % (0,70 each).
    const auto linha = [&abril](const char *registro) {
        return abril.filter(QRegularExpression(S("^\\|%1\\|").arg(S(registro))));
    };
    EXPECT_EQ(linha("H005"), QStringList{S("|H005|31032025|0,66|01|")});
    EXPECT_EQ(linha("C490"),
              QStringList(
                  {S("|C490|000|5102|18,00|11,00|30,06|5,41||"), S("|C490|040|5102|0,00|3,02|0,00|0,00||"),
                   S("|C490|000|5102|7,00|10,00|10,00|0,70||"), S("|C490|000|5102|18,00|11,00|30,06|5,41||"),
                   S("|C490|040|5102|0,00|3,02|0,00|0,00||"), S("|C490|000|5102|7,00|10,00|10,00|0,70||")}));
    EXPECT_EQ(linha("E110").value(0).section(QLatin1Char('|'), 2, 2), S("12,22"));
    EXPECT_EQ(linha("E116").value(0).section(QLatin1Char('|'), 3, 3), S("12,22"));
}

TEST_F(Sped, CasesOfTheCompanyThePeriodAndTheBalance) {
    struct TCaso {
        const char *Nome;
        std::function<void()> Prepara;
        TDateTime Inicio, Fim;
        QMap<QString, QString> Linhas; // register code: its (first) line; an empty line: no such register
    };
    const TCaso casos[] = {
        {"company with a CPF and no phone",
         [this] { Empresa(S("123.456.789-01"), QString()); },
         TestClock::At(2025, 2, 1),
         TestClock::At(2025, 2, 28),
         {{S("0000"),
           S("|0000|009|1|01022025|28022025|MERCADO ZELIMO LTDA||12345678901|SP|110042490114|3550308|"
             "12345|000000000|A|1|")},
          {S("0005"), S("|0005|MERCADO ZELIMO LTDA|01001000|RUA DAS FLORES|12||CENTRO|0000000000|0000000000|"
                        "loja@zelimo.com.br|")}}},
        {"company without an accountant",
         [this] {
             Exec(S("update empresa set idcontador = null"));
             Dm->Dados_Empresa(1);
         },
         TestClock::At(2025, 2, 1),
         TestClock::At(2025, 2, 28),
         {{S("0100"), S("|0100||00000000000|||00000000|||||0000000000|0000000000||0000000|")}}},
        {"January without reductions: block C opened and closed, no debit, inventory of 31 December",
         [] {},
         TestClock::At(2025, 1, 1),
         TestClock::At(2025, 1, 31),
         {{S("C001"), S("|C001|0|")},
          {S("C990"), S("|C990|2|")},
          {S("C400"), QString()},
          {S("E110"), S("|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|")},
          {S("E116"), QString()},
          {S("H005"), S("|H005|31122024|0,00|01|")},
          {S("0190"), QString()}}},
        {"reduction with only exempt, cancelled and discount totalisers: no ICMS to pay",
         [this] {
             Clock.Set(TestClock::At(2025, 2, 10, 9));
             Cupom(101, {{13, 2}});
             Exec(S("update produtos set estoque = 1000, preco_compra = 1"));
             Reducao(TestClock::At(2025, 2, 10), 41, 101, 101, 6, 100, {{"I", 6}, {"CANC", 2}, {"DESC", 1}});
         },
         TestClock::At(2025, 2, 1),
         TestClock::At(2025, 2, 28),
         {{S("C420"), S("|C420|I1|6,00|||")},
          {S("C490"), S("|C490|040|5102|0,00|6,00|0,00|0,00||")},
          {S("E110"), S("|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|")},
          {S("E116"), QString()},
          {S("H010"), S("|H010|13|UN|1000,000|1,000000|1000,00|0|||00000|")}}},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Nome);
        Exec(S("delete from registro60a"));
        Exec(S("delete from registro60m"));
        Exec(S("delete from zelimo_itens"));
        Exec(S("delete from zelimo"));
        Exec(S("update produtos set estoque = 1000, preco_compra = 1"));
        Empresa(S("12.345.678/0001-90"), S("11 3333-5555"));
        c.Prepara();
        const QStringList linhas = Gera(c.Inicio, c.Fim);
        for (auto it = c.Linhas.cbegin(); it != c.Linhas.cend(); ++it) {
            const auto l = std::find_if(linhas.cbegin(), linhas.cend(),
                                        [&](const QString &x) { return Codigo(x) == it.key(); });
            EXPECT_EQ(l == linhas.cend() ? QString() : *l, it.value()) << it.key().toStdString();
        }
        EXPECT_EQ(linhas.last(), S("|9999|%1|").arg(linhas.size()));
    }
}

TEST_F(Sped, LineWriterAndFieldSplitter) {
    const struct {
        const char *Texto;
        int Posicao;
        const char *Campo;
    } campos[] = {
        {"|C400|2D|Bematech|", 2, "C400"},
        {"|C400|2D|Bematech|", 3, "2D"},
        {"|C400|2D|Bematech|", 1, ""},
        {"|0001", 2, "0001"},
        {"|0001", 5, "0001"},
        {"sem delimitador", 2, "sem delimitador"},
    };
    for (const auto &c : campos)
        EXPECT_EQ(TDmVarnel::RetornaCampoDelimitado(S(c.Texto), S("|"), c.Posicao), S(c.Campo))
            << c.Texto << " @" << c.Posicao;

    // A register code with no field is neither written nor counted.
    const QString arquivo = Folder.Path(S("LINHAS.TXT"));
    Dm->sArquivo = std::make_unique<TArquivoTexto>(arquivo);
    Dm->sLBloco = 1;
    Dm->sLArquivo = 0;
    Dm->GravaLinhaArquivo(S("|0015"));
    Dm->GravaLinhaArquivo(S("|0001|0"));
    Dm->sArquivo->Conclui();
    Dm->sArquivo.reset();
    EXPECT_EQ(LeArquivo(arquivo), QByteArray("|0001|0|\r\n"));
    EXPECT_EQ(Dm->sLArquivo, 1);
    EXPECT_EQ(Dm->sLBloco, 2);
}

TEST_F(Sped, FailureLeavesTheEarlierFileAsItWas) {
    const QString arquivo = Folder.Path(S("SPED.TXT"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("arquivo anterior\r\n");
    }
    // A totaliser code that is no rate stops the file in block C.
    Reducao(TestClock::At(2025, 2, 10), 41, 100, 100, 1, 1, {{"X9", 1}});
    EXPECT_ANY_THROW(Dm->GeraArquivoSPED(arquivo, TestClock::At(2025, 2, 1), TestClock::At(2025, 2, 28)));
    EXPECT_EQ(LeArquivo(arquivo), QByteArray("arquivo anterior\r\n"));
    EXPECT_EQ(Dm->sArquivo, nullptr);
    EXPECT_ANY_THROW(Dm->GeraArquivoSPED(Folder.Path(S("nao/existe/SPED.TXT")), TestClock::At(2025, 2, 1),
                                         TestClock::At(2025, 2, 28)));
}

// A "|" or a line break inside a text would end its field or its line: it goes as a blank, and every line
// keeps the fields of the same file written from plain texts. The state registration goes in its digits.
TEST_F(Sped, TextFieldsNeverCarryTheDelimiter) {
    Fevereiro();
    const TDateTime inicio = TestClock::At(2025, 2, 1), fim = TestClock::At(2025, 2, 28);
    const QStringList simples = Gera(inicio, fim, S("SIMPLES.TXT"));
    Exec(S("update empresa set inscricao_rg = '110.042.490.114', razao_social = 'MERCADO | ZELIMO|', "
           "bairro = '|CENTRO' where id = 1"));
    Dm->Dados_Empresa(1);
    Exec(S("update produtos set descricao = :p0 where id = 12"), {S("CAFE | 500G\r\nEXTRA")});
    Exec(S("update zelimo set cliente = 'MARIA|DA SILVA' where cliente = 'MARIA DA SILVA'"));
    const QStringList linhas = Gera(inicio, fim);
    ASSERT_EQ(linhas.size(), simples.size());
    for (int i = 0; i < linhas.size(); ++i)
        EXPECT_EQ(linhas[i].count(QLatin1Char('|')), simples[i].count(QLatin1Char('|')))
            << linhas[i].toStdString();
    const QStringList r0000 = linhas[0].split(QLatin1Char('|'));
    EXPECT_EQ(r0000.value(6), S("MERCADO   ZELIMO"));
    EXPECT_EQ(r0000.value(10), S("110042490114"));
    EXPECT_TRUE(linhas.join(QLatin1Char('\n')).contains(S("|CAFE   500G  EXTRA|")));
    EXPECT_TRUE(linhas.join(QLatin1Char('\n')).contains(S("|MARIA DA SILVA|")));
    EXPECT_TRUE(linhas.join(QLatin1Char('\n')).contains(S("|CENTRO|")));
}
