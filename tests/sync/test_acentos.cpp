// Accented texts as a Brazilian shop has them, through the real roads: the pull from the integration server
// into the till (a WIN1252 database the client reaches in UTF-8), a sale of what was pulled to the pulled
// customer with its order document (PDF read back) and raw slips (bytes on a CUPS raw queue), the
// contingency copy of that sale back to the server, and the SPED lines of that day.
#include "SincTest.h"

#include "ArquivoTexto.h"
#include "CupsServer.h"
#include "DBClient.h"
#include "Relatorio.h"
#include "TextoPdf.h"
#include "uDocumentosZelimo.h"
#include "uFuncoesPAFECF.h"
#include "Win1252.h"

#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString U(const char *texto) {
    return QString::fromUtf8(texto);
}

// The letters a shop types, each where it lives on the server and on the till.
struct TAcento {
    const char *Onde;
    const char *Texto;
    const char *Servidor; // table.column = key
    const char *Caixa;    // the till's column read back
};
constexpr int cCliente = 7;
const TAcento cAcentos[] = {
    {"product 1", "AÇAÍ NA TIGELA 500ML", "produto.nome", "select descricao from produtos where id = 1"},
    {"product 2", "PÃO FRANCÊS", "produto.nome", "select descricao from produtos where id = 2"},
    // Characters of WIN1252's own band (0x80..0x9F): the till holds them, ISO 8859-1 does not.
    {"product 3", "CAFÉ “ESPECIAL” – 250G €", "produto.nome", "select descricao from produtos where id = 3"},
    {"customer", "JOÃO DA CONCEIÇÃO", "cliente.nome", "select nome from contato where id = 7"},
    {"street", "RUA SÃO JOSÉ, 12 - APTO 3º", "cliente.rua_res", "select endereco from contato where id = 7"},
    {"city", "SÃO PAULO", "cliente.cidade_res", "select cidade_end from contato where id = 7"},
    {"note", "ENTREGAR À TARDE – 2ª VIA, Nº 3, AÇÚCAR À PARTE, €", "cliente.observacao",
     "select observacoes from contato where id = 7"},
};
// The kitchen note typed for the first item.
const char *const cNotaCozinha = "SEM AÇÚCAR – 2ª PORÇÃO, Nº 1";

class Acentos : public SincTest {
protected:
    void SetUp() override {
        SincTest::SetUp();
        if (HasFatalFailure()) return;
        ExecServidor(QStringLiteral("insert into aliquota (cod_aliquota, conteudo, porcentagem) values (2, "
                                    "'T18', 18), (10, 'PIS', 1.65), (11, 'COFINS', 7.6)"));
        for (int id = 1; id <= 3; ++id)
            ExecServidor(QStringLiteral("insert into produto (contador, nome, cod_barra, cod_aliquota, "
                                        "cod_aliquota_pis, cod_aliquota_cofins, preco_venda, unidade, "
                                        "peso_unidade, codigo_ncm, data_alterado) values (%1, 'P', "
                                        "'789100010000%1', 2, 10, 11, 10, 'UN', 'P', '2202.10.00', "
                                        "current_date)")
                             .arg(id));
        ExecServidor(QStringLiteral("insert into cliente (cod_cliente, nome, cpf_cnpj, estado_res, "
                                    "data_alterado) values (%1, 'C', '123.456.789-09', 'SP', current_date)")
                         .arg(cCliente));
        for (const TAcento &a : cAcentos) {
            const QString alvo = QLatin1String(a.Servidor);
            const QString tabela = alvo.section(u'.', 0, 0);
            ServidorTexto(tabela, alvo.section(u'.', 1),
                          tabela == QLatin1String("produto")
                              ? QStringLiteral("contador = %1").arg(QLatin1String(a.Onde).right(1))
                              : QStringLiteral("cod_cliente = %1").arg(cCliente),
                          U(a.Texto));
        }
    }
    // A text column of one server row, bound.
    void ServidorTexto(const QString &tabela, const QString &coluna, const QString &chave,
                       const QString &texto) {
        if (!FDono.isOpen()) FDono = Pg.Open(QStringLiteral("acentos_") + Pg.DatabaseName());
        QSqlQuery q(FDono);
        ASSERT_TRUE(q.prepare(QStringLiteral("update %1 set %2 = ? where %3").arg(tabela, coluna, chave)));
        q.addBindValue(texto);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    QSqlDatabase FDono;
    void Puxa() { ASSERT_NO_THROW(Dm->SincronizaDadosCaixa(true, true)); }
    // A confirmed sale of the three products to the customer, delivered to his address, issued in
    // contingency (so it is forwarded to the server's copies), with a kitchen note and its ticket number.
    int Venda() {
        const int id = 40;
        const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        Zelimo(id, hoje, QStringLiteral("30"),
               QStringLiteral("recibo_nfe = 'CONT.OFFLINE', protocolo_nfe = 'CONT.OFFLINE', chave_nfe = "
                              "'3525000000', idcliente = %1, data_entrega = '%2', hora_entrega = "
                              "'1899-12-30 10:15:30', coo = 40")
                   .arg(cCliente)
                   .arg(hoje));
        // The customer's letters as the till holds them, copied by the engine (as the sales screen does).
        Exec(QStringLiteral(
                 "update zelimo z set cliente = (select nome from contato where id = %1), "
                 "end_entrega = (select endereco from contato where id = %1), cid_end_entrega = "
                 "(select cidade_end from contato where id = %1), uf_end_entrega = 'SP' where id = %2")
                 .arg(cCliente)
                 .arg(id));
        for (int p = 1; p <= 3; ++p) {
            Item(id * 10 + p, id, p, QStringLiteral("1"), QStringLiteral("10"));
            Exec(
                QStringLiteral("update zelimo_itens set descricao = (select descricao from produtos where id "
                               "= %1) where id = %2")
                    .arg(p)
                    .arg(id * 10 + p));
        }
        Pagamento(id * 10 + 1, id, 0, QStringLiteral("30"));
        TSQLQuery q;
        q.SQLConnection = &Caixa;
        q.SQL().Add(
            QStringLiteral("insert into zelimo_item_observacao (id, idzelimo, idzelimoitem, observacao) "
                           "values (1, :pZelimo, :pItem, :pObs)"));
        q.ParamByName(QStringLiteral("pZelimo"))->SetAsInteger(id);
        q.ParamByName(QStringLiteral("pItem"))->SetAsInteger(id * 10 + 1);
        q.ParamByName(QStringLiteral("pObs"))->SetAsString(U(cNotaCozinha));
        q.ExecSQL();
        Exec(QStringLiteral(
                 "insert into senha (id, idzelimo, data, senha) values (1, %1, current_timestamp, 5)")
                 .arg(id));
        Exec(QStringLiteral("insert into empresa (id, cnpj_cpf, inscricao_rg, razao_social, uf, endereco, "
                            "numero, bairro, cep, cod_municipio, idcontador, crt, cod_assin) values (1, "
                            "'12.345.678/0001-90', '110042490114', 'PADARIA SÃO JOÃO – CENTRO', 'SP', "
                            "'AV. DA CONCEIÇÃO', '1º', 'CENTRO', '01001-000', '3550308', 0, 0, 0)"));
        return id;
    }
    // The bytes of a slip with the text where the printer's code page (Windows-1252) puts it.
    static void NosBytes(const QByteArray &slip, const QString &texto) {
        EXPECT_TRUE(slip.contains(ToAnsi(texto))) << texto.toStdString() << "\n" << slip.toStdString();
    }
};

// The till stores the server's letters as they are, also where a column is cut (the width counts
// characters, not UTF-8 bytes: the street of 26 characters and 31 bytes fits its 30).
TEST_P(Acentos, PulledProductsAndCustomersKeepTheirLetters) {
    ASSERT_NO_FATAL_FAILURE(Puxa());
    for (const TAcento &a : cAcentos) {
        SCOPED_TRACE(a.Onde);
        EXPECT_EQ(Trim(Scalar(QLatin1String(a.Caixa)).toString()), Trim(U(a.Texto)));
    }
    EXPECT_EQ(ScalarServidor(QStringLiteral("select count(*) from produto where sincronizado = 'S'")).toInt(),
              3);
}

// A character the till's character set cannot hold (outside WIN1252) ends the pull with a message that names
// the row and the character, in our words; the rows before it are kept.
TEST_P(Acentos, ARowWithACharacterTheTillCannotHoldEndsThePullNamingIt) {
    struct Caso {
        const char *Nome;
        const char *Tabela, *Coluna, *Chave, *Texto;
        const char *Mensagem;
    };
    const Caso casos[] = {
        {"product name", "produto", "nome", "contador = 2", "PÃO DE QUEIJO 🧀",
         "Não foi possível gravar o produto 2 (PÃO DE QUEIJO 🧀) no caixa: o caractere \"🧀\" de "
         "\"PÃO "
         "DE "
         "QUEIJO 🧀\" não existe no conjunto de caracteres do banco de dados do caixa (WIN1252). Corrija "
         "o "
         "cadastro no servidor."},
        {"customer note", "cliente", "observacao", "cod_cliente = 7", "LIGAR ANTES ☎",
         "Não foi possível gravar o cliente 7 (JOÃO DA CONCEIÇÃO) no caixa: o caractere \"☎\" de \"LIGAR "
         "ANTES "
         "☎\" não existe no conjunto de caracteres do banco de dados do caixa (WIN1252). Corrija o cadastro "
         "no "
         "servidor."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        ServidorTexto(QLatin1String(c.Tabela), QLatin1String(c.Coluna), QLatin1String(c.Chave), U(c.Texto));
        QString mensagem;
        try {
            Dm->SincronizaDadosCaixa(true, true);
        } catch (const EDatabaseError &e) {
            mensagem = e.Message();
        }
        EXPECT_EQ(mensagem, U(c.Mensagem));
        EXPECT_TRUE(Dialogs.Texts().isEmpty()) << "the caller's error box tells it, once";
        ServidorTexto(QLatin1String(c.Tabela), QLatin1String(c.Coluna), QLatin1String(c.Chave), U("OK"));
    }
    // Put right on the server, the pull goes through.
    ASSERT_NO_FATAL_FAILURE(Puxa());
    EXPECT_EQ(Trim(Scalar(QStringLiteral("select descricao from produtos where id = 2")).toString()),
              U("OK"));
}

// What was pulled is sold: the order document (PDF) and the raw slips (kitchen ticket, order slip) carry the
// letters, the slips in Windows-1252 and never in UTF-8; the contingency copy gives the server the letters
// sold; the SPED lines of the day are ISO 8859-1 (a character it lacks becomes its plain form).
TEST_P(Acentos, ASaleOfThemPrintsPushesAndFilesTheSameLetters) {
    ASSERT_NO_FATAL_FAILURE(Puxa());
    const int id = Venda();
    const QStringList nomes{U(cAcentos[0].Texto), U(cAcentos[1].Texto), U(cAcentos[2].Texto)};
    const QString cliente = U("JOÃO DA CONCEIÇÃO");

    ASSERT_TRUE(Dm->Dados_Zelimo(id, 0));
    Dm->Dados_ZelimoItens(id);
    Dm->Dados_ZelimoFP(id);
    Dm->Dados_Empresa(1);
    {
        const QString pdf = Pasta.filePath(QStringLiteral("documento.pdf"));
        ExportaPDF(ModeloDocumentoZelimo(Dm->CdsZelimos, Dm->CdsZelimoItens, Dm->CdsZelimoFP, Dm->CdsEmpresa)
                       .Prepara(),
                   pdf);
        const QString texto = TextoPdfArquivo(pdf);
        for (const QString &n : nomes + QStringList{cliente})
            EXPECT_TRUE(texto.contains(n)) << n.toStdString() << "\n" << texto.toStdString();
    }

    CupsServer *cups = CupsServer::Shared();
    ASSERT_NE(cups, nullptr);
    CaptureListener *fila = cups->AddRawQueue(QStringLiteral("AcentosSlip"));
    ASSERT_NE(fila, nullptr) << cups->Error().toStdString();
    Dm->PAFECF->gImpressora = QStringLiteral("AcentosSlip");
    TClientDataSet *senha = Dm->cdsZelimoSenha;
    senha->Close();
    senha->FetchParams();
    senha->ParamByName(QStringLiteral("pID"))->SetAsInteger(id);
    senha->Open();
    Dm->Dados_ZelimoItemObs(id, id * 10 + 1);
    ASSERT_TRUE(Dm->PAFECF->EmiteSenhaCozinha(Dm->CdsZelimos, Dm->CdsZelimoItens, senha, Dm->cdsZelimoItemObs,
                                              Dm->CdsEmpresa));
    ASSERT_TRUE(Dm->PAFECF->EmiteGerencialZelimo(Dm->CdsZelimos, Dm->CdsZelimoItens, Dm->CdsZelimoFP,
                                                 Dm->CdsEmpresa));
    const QByteArray cozinha = fila->NextJob();
    const QByteArray gerencial = fila->NextJob();
    for (const QString &n : nomes)
        NosBytes(cozinha, n), NosBytes(gerencial, n);
    NosBytes(cozinha, U(cNotaCozinha));
    NosBytes(gerencial, U("CLIENTE: ") + cliente);
    NosBytes(gerencial, U("ENDERECO: RUA SÃO JOSÉ, 12 - APTO 3º,"));
    NosBytes(gerencial, U("CIDADE: SÃO PAULO - SP"));
    for (const QByteArray &slip : {cozinha, gerencial})
        for (const char *utf8 : {"Ç", "Ã", "º", "–"})
            EXPECT_FALSE(slip.contains(utf8)) << "UTF-8 of " << utf8 << " on the slip";

    // The contingency copy of the sale: the server's rows hold the letters sold.
    Dm->ImportaNFCeXML();
    EXPECT_EQ(ScalarServidor(QStringLiteral("select cliente from zelimo where id = %1").arg(id)).toString(),
              cliente);
    EXPECT_EQ(
        ScalarServidor(QStringLiteral("select cid_end_entrega from zelimo where id = %1").arg(id)).toString(),
        U("SÃO PAULO"));
    EXPECT_EQ(ScalarServidor(QStringLiteral("select string_agg(trim(descricao), '|' order by id) from "
                                            "zelimo_itens where idzelimo = %1")
                                 .arg(id))
                  .toString(),
              nomes.join(u'|'));

    // The SPED block 0 of the day: the company and the products sold, in ISO 8859-1.
    const QString arquivo = Pasta.filePath(QStringLiteral("SPED.TXT"));
    Dm->sArquivo = std::make_unique<TArquivoTexto>(arquivo);
    const TDateTime dia = QDateToDateTime(QDate::currentDate());
    ASSERT_NO_THROW(Dm->GeraBloco0(arquivo, dia, dia));
    Dm->sArquivo->Conclui();
    Dm->sArquivo.reset();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray sped = f.readAll();
    for (const char b : sped)
        EXPECT_FALSE(static_cast<unsigned char>(b) >= 0x80 && static_cast<unsigned char>(b) <= 0x9F)
            << "a byte ISO 8859-1 has no character for: " << int(static_cast<unsigned char>(b));
    const QString texto = QString::fromLatin1(sped);
    EXPECT_TRUE(texto.contains(U("|PADARIA SÃO JOÃO - CENTRO|"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(U("|AV. DA CONCEIÇÃO|1º|"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(U("|1|AÇAÍ NA TIGELA 500ML|"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(U("|2|PÃO FRANCÊS|"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(U("|3|CAFÉ \"ESPECIAL\" - 250G EUR|"))) << texto.toStdString();

    // Sintegra's register 75 of the day, Windows-1252 as the till's other files: every field keeps its width
    // in characters, one byte each, so each line is 126 bytes with the description at columns 41 to 93.
    const QString sintegra = Pasta.filePath(QStringLiteral("SINTEGRA.TXT"));
    Dm->sArquivo = std::make_unique<TArquivoTexto>(sintegra);
    Dm->sTotalReg = 0;
    ASSERT_NO_THROW(Dm->ProcessaRegistro75(dia, dia));
    Dm->sArquivo->Conclui();
    Dm->sArquivo.reset();
    QFile fs(sintegra);
    ASSERT_TRUE(fs.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = fs.readAll().split('\n');
    ASSERT_EQ(linhas.size(), 4); // three lines and the empty rest after the last line end
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(linhas[k].size(), 127) << "126 bytes and the CR";
        EXPECT_EQ(linhas[k].mid(40, 53), ToAnsi(nomes[k]).leftJustified(53, ' '));
    }
}

INSTANTIATE_TEST_SUITE_P(DateStyle, Acentos, testing::Values("ISO, DMY"));

} // namespace
