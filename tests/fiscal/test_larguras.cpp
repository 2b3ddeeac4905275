// Every tax file written from the longest and the formatted values a shop types (a dotted CNPJ and state
// registration, an 11-digit mobile, a "|" and accents in a description, the longest text each column holds,
// a classification of a kind the layouts have no code for), twice in one run of the program: every line at
// its layout's width in the file's own bytes, every count line counting its own file, and the second file
// equal to the first.
#include "FiscalTest.h"

#include "TestClock.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

#include <functional>
#include <map>
#include <QFile>

namespace {

QString S(const char *utf8) {
    return QString::fromUtf8(utf8);
}
// A text of exactly n characters: the start given, then the filler.
QString Longo(const char *inicio, int n, char16_t filler = u'Ç') {
    return (S(inicio) + QString(n, QChar(filler))).left(n);
}

// The lines of a file as its bytes, each ended by CR LF and none holding another line break.
QList<QByteArray> LinhasDoArquivo(const QString &caminho) {
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    QList<QByteArray> linhas = f.readAll().split('\n');
    EXPECT_TRUE(linhas.last().isEmpty()) << "the last line ends with CR LF";
    linhas.removeLast();
    for (QByteArray &l : linhas) {
        EXPECT_TRUE(l.endsWith('\r')) << l.toStdString();
        l.chop(1);
        EXPECT_FALSE(l.contains('\r')) << l.toStdString();
    }
    return linhas;
}

// The register of a fixed-width line and its layout width, by the register's leading code.
struct TLargura {
    const char *Registro;
    int Largura;
};
const TLargura cMovimento[] = {{"R01", 310}, {"R02", 101}, {"R03", 72}, {"R04", 191},
                               {"R05", 268}, {"R06", 84},  {"R07", 106}};
const TLargura cDav[] = {{"D1", 94}, {"D2", 155}, {"D3", 190}, {"D9", 42}};
const TLargura cEncerrantes[] = {{"C1", 94}, {"C2", 160}, {"C9", 36}};
const TLargura cBombas[] = {{"B1", 94}, {"B2", 171}, {"B9", 36}};

// The fields of each SPED register as this writer writes them.
const std::map<QByteArray, int> cCamposSped = {
    {"0000", 14}, {"0001", 1}, {"0005", 9}, {"0100", 13}, {"0190", 2}, {"0200", 11}, {"0990", 1},
    {"C001", 1},  {"C400", 4}, {"C405", 6}, {"C420", 4},  {"C460", 9}, {"C470", 10}, {"C490", 7},
    {"C990", 1},  {"D001", 1}, {"D990", 1}, {"E001", 1},  {"E100", 2}, {"E110", 14}, {"E116", 9},
    {"E990", 1},  {"G001", 1}, {"G990", 1}, {"H001", 1},  {"H005", 3}, {"H010", 9},  {"H990", 1},
    {"1001", 1},  {"1010", 9}, {"1990", 1}, {"9001", 1},  {"9900", 2}, {"9990", 1},  {"9999", 1}};

template <std::size_t N>
void ConfereLarguras(const QList<QByteArray> &linhas, const TLargura (&larguras)[N]) {
    for (const QByteArray &l : linhas) {
        const auto l0 = std::find_if(std::begin(larguras), std::end(larguras),
                                     [&l](const TLargura &t) { return l.startsWith(t.Registro); });
        if (l0 == std::end(larguras)) {
            ADD_FAILURE() << "a line of no register: " << l.toStdString();
            continue;
        }
        EXPECT_EQ(l.size(), l0->Largura) << l.toStdString();
    }
}

int Contam(const QList<QByteArray> &linhas, const char *registro) {
    return int(std::count_if(linhas.begin(), linhas.end(),
                             [registro](const QByteArray &l) { return l.startsWith(registro); }));
}

class Larguras : public FiscalTest {
protected:
    void SetUp() override {
        FiscalTest::SetUp();
        if (HasFatalFailure()) return;
        Clock.Set(TestClock::At(2025, 1, 15, 10, 0, 0));
        Classificacao(1, 1, 0);  // substitution
        Classificacao(2, 2, 18); // taxed 18 %
        Classificacao(3, 0, 0);  // exempt
        Classificacao(4, 7, 0);  // a kind the layouts have no code for
        Produto(11, "UN", 1, 1.5);
        Produto(12, "KG", 2, 2);
        Produto(13, "LTS", 4, 3);
        Produto(14, "PC", 3, 1);
        Produto(20, "LT", 1, 6, "S"); // fuel
        Exec(S("update produtos set descricao = :p0, codigo_ncm = '2202.10.'"),
             {Longo("CAFÉ | AÇÚCAR MOÍDO À VÁCUO ", 50)});
        Empresa();
        Exec(S("insert into contador (id, contabilidade, contador, cpf_contador, crc_contador, cnpj, cep, "
               "endereco, end_num, end_compl, bairro, fone, email, cod_municipio) values (1, 'CONTAB', "
               "'ANA | CONTADORA', '123.456.789-09', 'SP-123.456/O', '11.222.333/0001-81', '01310-100', "
               "'AV PAULISTA', '1000', 'SALA 5', 'BELA VISTA', '11944445555', 'ana@contab.com.br', "
               "'3550308')"));
        DadosTecnicos();
        TFuncoesPAF &p = *Dm->PAFECF;
        p.gSerial = S("BE091010100011200456");
        p.gCaixa = S("001");
        p.gModeloECF = 2;
        p.pLetraMFAds.clear(); // the printer's data not read
        p.pTipoECF = S("ECF-IF");
        p.pMarcaECF = S("BEMATECH");
        p.pModeloECF = S("MP-4000 TH FI");
        ASSERT_NO_FATAL_FAILURE(Vendas());
        ASSERT_NO_FATAL_FAILURE(Posto());
    }

    void Empresa() {
        Exec(S("insert into empresa (id, cnpj_cpf, inscricao_rg, insc_munic, razao_social, cidade, uf, "
               "telefax, "
               "endereco, numero, complemento, bairro, cep, contato, telefone, email, cod_municipio, "
               "idcontador, crt, cod_assin) values (1, '12.345.678/0001-90', '110.042.490.114', "
               "'1.234.567/001-8', :p0, 'SÃO JOSÉ DOS PINHAIS', 'PR', '41987654321', :p1, '1234-A', "
               ":p2, 'JARDIM DAS ACÁCIAS |', '83.005-000', :p3, '(41)98765432', 'loja@zelimo.com.br', "
               "'4125506', 1, 0, 0)"),
             {Longo("SUPERMERCADO SÃO JOSÉ | AÇOUGUE E PADARIA ", 50), Longo("AVENIDA DOS PINHEIROS ", 30),
              Longo("BLOCO B | SALA ", 20), Longo("JOÃO DA SILVA ", 50)});
        Dm->Dados_Empresa(1);
    }

    void DadosTecnicos() {
        Exec(S("delete from dados_tecnicos"));
        Dm->Dados_DadosTecnicos();
        TClientDataSet *t = Dm->CdsDadosTecnicos;
        t->Append();
        const std::pair<const char *, QString> campos[] = {{"EMPRESA", Longo("SOFTWARE HOUSE AÇAÍ | ", 100)},
                                                           {"NR_LAUDO_TECNICO", S("LAUDO 1")},
                                                           {"CNPJ", S("98.765.432/0001-10")},
                                                           {"INSCEST", S("123.456.789.110")},
                                                           {"INSCMUN", S("9.876.543-21")},
                                                           {"DENOMINACAO", S("ZELIMO")},
                                                           {"PAFECF", Longo("EMISSOR DE ZELIMO ", 40)},
                                                           {"VERSAO", S("1.2.3.4567")},
                                                           {"MD5", S("0123456789abcdef0123456789abcdef")},
                                                           {"VERSAO_ERPAFECF", S("01.09")},
                                                           {"CONTATO", S("SUPORTE")},
                                                           {"ENDERECO", S("RUA UM")},
                                                           {"TELEFONE", S("(41) 98765-4321")}};
        for (const auto &[campo, valor] : campos)
            t->FieldByName(QLatin1String(campo))->SetAsString(valor);
        ASSERT_TRUE(GravaTransacao(t)) << Dialogs.Texts().join(S("|")).toStdString();
    }

    // Two receipts and a DAV of the day, their reduction with every kind of totaliser, model-2 slips, a
    // control document and the payments of a receipt.
    void Vendas() {
        Dm->PAFECF->gCOO = 101;
        Dm->PAFECF->gCCF = 7;
        const int primeira = Venda(false, {{11, 4}, {12, 1.5}, {13, 2}});
        Dm->PAFECF->gCOO = 102;
        Venda(false, {{14, 1}, {12, 2}});
        Venda(true, {{11, 2}, {12, 1}, {13, 1}, {14, 1}});
        Exec(S("update zelimo set cliente = :p0, cnpjcpf = '98.765.432/0001-10'"),
             {Longo("MARIA JOSÉ | DA CONCEIÇÃO ", 50)});
        Dm->Dados_60M(-1);
        TClientDataSet *m = Dm->Cds60M;
        m->Append();
        m->FieldByName(S("CONTADOR_REDUCAO"))->SetAsInteger(41);
        m->FieldByName(S("CONTADOR_REINICIO"))->SetAsInteger(2);
        m->FieldByName(S("COO_INICIAL"))->SetAsInteger(100);
        m->FieldByName(S("COO_FINAL"))->SetAsInteger(102);
        m->FieldByName(S("VENDA_BRUTA"))->SetAsFloat(20.5);
        m->FieldByName(S("GRANDE_TOTAL"))->SetAsFloat(5000.5);
        ASSERT_TRUE(GravaTransacao(m)) << Dialogs.Texts().join(S("|")).toStdString();
        for (const auto &[codigo, total] :
             {std::pair{"1800", 10.0}, std::pair{"F", 6.0}, std::pair{"I", 1.0}, std::pair{"N", 1.0},
              std::pair{"CANC", 2.0}, std::pair{"DESC", 1.0}})
            ASSERT_TRUE(Dm->CriaRegistro60A(S(codigo), total));
        Exec(S("update registro60m set seriaecf = :p0"), {Longo("BE0910101000112004567", 30, u'9')});
        for (int n = 1; n <= 2; ++n)
            Exec(S("insert into registro61 (id, data_emissao, num_ordem, serie, idproduto, descricao, "
                   "quantidade, "
                   "valor, total, aliquota, caixa, idempresa) values (%1, '2025-01-15', '123456789%1', '02', "
                   "%2, "
                   ":p0, 2, 3, 6, 18, '001', 1)")
                     .arg(n)
                     .arg(n == 1 ? 12 : 13),
                 {Longo("CAFÉ | MOÍDO ", 50)});
        ASSERT_NO_FATAL_FAILURE(DocumentoECF(150, "R"));
        for (const QString &descricao : {Longo("CARTÃO DE CRÉDITO | ", 20), S("DINHEIRO")}) {
            Dm->Dados_ZelimoFP(primeira);
            Dm->CdsZelimoFP->Append();
            Dm->CdsZelimoFP->FieldByName(S("IDZELIMO"))->SetAsInteger(primeira);
            Dm->CdsZelimoFP->FieldByName(S("DESCRICAO"))->SetAsString(descricao);
            Dm->CdsZelimoFP->FieldByName(S("VALOR"))->SetAsFloat(5);
            ASSERT_TRUE(GravaTransacao(Dm->CdsZelimoFP)) << Dialogs.Texts().join(S("|")).toStdString();
        }
    }

    // A delivery issued with an invoice (its zelimo number of ten digits) and a pump intervention with the
    // technician's formatted CNPJ and CPF and seals of the longest number.
    void Posto() {
        Exec(S("insert into bombas_abastec (id, descricao, bomba_numero) values (1, 'BOMBA 1', 12)"));
        Exec(S("insert into tanques_abastec (id, tanque_numero, id_produto, descricao) values (1, 3, 20, "
               "'TQ')"));
        Exec(S("insert into bicos_abastec (id, id_tanque, id_bomba, bico_concentrador, preco, encerrante) "
               "values "
               "(1, 1, 1, '03', 6, 0)"));
        Dm->RegistraAbastecimentos(S("03"), S("15/01/2025"), S("08:15:00"), 1020.5, 20.5, 6, 123);
        const int id = Dm->CdsZelimos->FieldByName(S("ID"))->AsInteger();
        ASSERT_EQ(Scalar(S("select char_length(zelimo_num) from zelimo where id = %1").arg(id)).toInt(), 10);
        Exec(S("update zelimo set data_entrega = '2025-01-15', hora_entrega = '2025-01-15 08:20:01', "
               "numserieecf = :p0, status_abastec = 3, coo = 123456 where id = %1")
                 .arg(id),
             {Longo("BE0910101000112004567", 30, u'9')});
        Exec(S("insert into placas_abastec (id, id_tanque, id_bomba, id_bico, data, hora, motivo, cnpj, cpf, "
               "num_lacre_out, num_lacre_in, encerrante_out, encerrante_in, vespeb) values (1, 1, 1, 1, "
               "'2025-01-10', '2025-01-10 14:03:59', :p0, '98.765.432/0001-10', '123.456.789-01', :p1, :p1, "
               "500.25, 500.25, 0)"),
             {Longo("TROCA DA PLACA | MANUTENÇÃO ", 50), Longo("LACRE-", 20, u'7')});
    }

    QString Caminho(const char *nome, int vez) { return Folder.Path(S(nome) + QString::number(vez)); }

    void Sintegra(const QString &arquivo, TDateTime i, TDateTime f) {
        Dm->sArquivo = std::make_unique<TArquivoTexto>(arquivo);
        Dm->ProcessaRegistro10(i, f, S("3"), S("3"), S("1"));
        Dm->ProcessaRegistro11();
        Dm->ProcessaRegistro60m(i, f, true, true, true);
        Dm->ProcessaRegistro61(i, f);
        Dm->ProcessaRegistro61r(i, f);
        Dm->ProcessaRegistro70();
        Dm->ProcessaRegistro75(i, f);
        Dm->ProcessaRegistro90();
        Dm->sArquivo->Conclui();
        Dm->sArquivo.reset();
    }
};

} // namespace

TEST_F(Larguras, EveryLineOfEveryFileAtItsLayoutsWidthTwiceInOneRun) {
    const TDateTime i = TestClock::At(2025, 1, 1), f = TestClock::At(2025, 1, 31);
    struct TEscrita {
        const char *Nome;
        std::function<void(const QString &)> Escreve;
        std::function<void(const QList<QByteArray> &)> Confere;
    };
    const TEscrita escritas[] = {
        {"SINTEGRA", [&](const QString &a) { Sintegra(a, i, f); },
         [](const QList<QByteArray> &l) {
             QStringList linhas; // single-byte text: a byte is a character
             for (const QByteArray &linha : l)
                 linhas << QString::fromLatin1(linha);
             ConfereSintegra(linhas);
             for (const char *r : {"60M", "60A", "60D", "60I", "60R", "61", "61R", "75"})
                 EXPECT_GT(Contam(l, r), 0) << r;
             EXPECT_EQ(Contam(l, "90"), 3);
         }},
        {"MOVIMENTO", [&](const QString &a) { ASSERT_TRUE(Dm->MovimentacaoECF(a, S("001"), i, f)); },
         [](const QList<QByteArray> &l) {
             ConfereLarguras(l, cMovimento);
             for (const TLargura &r : cMovimento)
                 EXPECT_GT(Contam(l, r.Registro), 0) << r.Registro;
             EXPECT_EQ(l[1].mid(23, 1), " ") << "the letter of a printer whose data was not read";
         }},
        {"DAV", [&](const QString &a) { Dm->DavEmitidos(a, i, f, true, Dm->CdsEmpresa); },
         [](const QList<QByteArray> &l) {
             ConfereLarguras(l, cDav);
             EXPECT_EQ(l.last().mid(30, 6).toInt(), Contam(l, "D2"));
             EXPECT_EQ(l.last().mid(36, 6).toInt(), Contam(l, "D3"));
             EXPECT_EQ(Contam(l, "D3"), 4);
         }},
        {"SPED", [&](const QString &a) { Dm->GeraArquivoSPED(a, i, f); },
         [](const QList<QByteArray> &l) {
             for (const QByteArray &linha : l) {
                 const QByteArray registro = linha.mid(1, 4);
                 ASSERT_TRUE(cCamposSped.count(registro)) << linha.toStdString();
                 EXPECT_EQ(linha.count('|'), cCamposSped.at(registro) + 2) << linha.toStdString();
                 if (registro != "9900") continue;
                 const QList<QByteArray> campos = linha.split('|');
                 EXPECT_EQ(campos[3].toInt(), Contam(l, ("|" + campos[2] + "|").constData()))
                     << linha.toStdString();
             }
             EXPECT_EQ(l.last(), "|9999|" + QByteArray::number(l.size()) + "|");
             EXPECT_GT(Contam(l, "|C470|"), 0);
         }},
        {"ENCERRANTES", [&](const QString &a) { ASSERT_TRUE(Dm->Encerrantes(i, f, a)); },
         [](const QList<QByteArray> &l) {
             ConfereLarguras(l, cEncerrantes);
             EXPECT_EQ(l.last().mid(30, 6).toInt(), Contam(l, "C2"));
             EXPECT_EQ(Contam(l, "C2"), 1);
         }},
        {"BOMBAS", [&](const QString &a) { ASSERT_TRUE(Dm->ManutencaoBombas(i, f, a)); },
         [](const QList<QByteArray> &l) {
             ConfereLarguras(l, cBombas);
             EXPECT_EQ(l.last().mid(30, 6).toInt(), Contam(l, "B2"));
             EXPECT_EQ(Contam(l, "B2"), 1);
         }},
    };
    for (int vez = 1; vez <= 2; ++vez) {
        for (const TEscrita &e : escritas) {
            SCOPED_TRACE(std::string(e.Nome) + " " + std::to_string(vez));
            e.Escreve(Caminho(e.Nome, vez));
            if (HasFatalFailure()) return;
            e.Confere(LinhasDoArquivo(Caminho(e.Nome, vez)));
        }
    }
    for (const TEscrita &e : escritas) {
        SCOPED_TRACE(e.Nome);
        EXPECT_EQ(LinhasDoArquivo(Caminho(e.Nome, 2)), LinhasDoArquivo(Caminho(e.Nome, 1)))
            << "the second file of the run is the first again";
    }
}
