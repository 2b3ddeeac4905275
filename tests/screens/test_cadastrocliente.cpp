// The customer registration on the case's upgraded till database: the document rules, an existing customer
// saved again, the postal code left (its length, the address book's pick list), the city code, and the web
// postal-code search against a SOAP peer on 127.0.0.1 (an address found in ISO-8859-1, streets by name, a
// fault, silence, no address set).
#include "DialogosTest.h"
#include "EventGuard.h"
#include "HttpServer.h"
#include "Instalacao.h"
#include "Paths.h"
#include "Soap.h"
#include "uFrmBuscaEnd.h"
#include "uFrmCadastroCliente.h"
#include "uFrmClientes.h"
#include "uFrmMunicipio.h"
#include "uFrmSelEndereco.h"
#include "uLibrary.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTableView>
#include <QTest>

#include "DBCtrls.h"
#include "SqlExpr.h"

namespace {

// The literals in this source are UTF-8, so accented messages and addresses are decoded explicitly
// before they are compared.
QString U(const char *s) {
    return QString::fromUtf8(s);
}

// Each case starts with two customers, 101 and 102, whose documents serve to provoke the duplicate
// refusal. The screen is created after those rows exist and destroyed before the base class cleans
// up, the reverse of the order of creation.
class CadastroClienteTest : public DialogosTest {
protected:
    void SetUp() override {
        DialogosTest::SetUp();
        Exec(U("insert into contato (id, nome, tipo_contato, ativo, cnpj_cpf) values (101, 'LOJA DO ZE', 'C', "
               "'T', "
               "'11222333000181')"));
        Exec(U("insert into contato (id, nome, tipo_contato, ativo, cnpj_cpf) values (102, 'MARIA', 'C', 'T', "
               "'52998224725')"));
        Exec(U("update or insert into uf (uf, descricao) values ('SP', 'SAO PAULO') matching (uf)"));
        Tela = std::make_unique<TFrmCadastroCliente>();
        Ativa(*Tela);
    }
    void TearDown() override {
        Tela.reset();
        DialogosTest::TearDown();
    }
    // The dataset belongs to the data module and is shared with the screen: the tests type into a
    // field by setting it here, and the screen's actions then work on the same record.
    TClientDataSet *Cds() const { return Dm->CdsContatos; }
    void Campo(const char *nome, const QString &valor) { Cds()->FieldByName(U(nome))->SetAsString(valor); }
    // Reads the column with its own query, so it shows what reached the table and not what the
    // dataset holds in memory. The field name and id go into the SQL text unescaped, so pass only
    // fixed names.
    QVariant Gravado(int id, const char *campo) {
        return Scalar(QStringLiteral("select %1 from contato where id = %2").arg(U(campo)).arg(id));
    }
    std::unique_ptr<TFrmCadastroCliente> Tela;
};

// All the documents are tried on one pending insert. A refusal leaves the dataset in dsInsert, so
// the next case just overwrites the field; the one accepted document has to come last, because
// saving ends the insert.
TEST_F(CadastroClienteTest, DocumentRulesOnConfirm) {
    struct Caso {
        const char *Documento;
        const char *Mensagem; // nullptr: saved
    };
    // 111444777 has the check digits 35, so an ending of 36 is refused, and twelve digits fit
    // neither kind of document. Repeated digits such as 111.111.111-11 satisfy the arithmetic and
    // must be refused separately. "ABC" holds no digit and counts as empty. The duplicate is found
    // with or without punctuation, though customer 101 is stored with digits only.
    const Caso casos[] = {
        {"", "É necessário informar o CPJ/CNPJ. Verifique!!!"},
        {"ABC", "É necessário informar o CPJ/CNPJ. Verifique!!!"},
        {"11144477736", "O CPF informado é inválido. Verifique!!!"},
        {"111444777350", "O Número do CPF/CNPJ informado é inválido. Verifique!!!"},
        {"11222333000182", "O CNPJ informado é inválido. Verifique!!!"},
        {"111.111.111-11", "O CPF informado é inválido. Verifique!!!"},
        {"00000000000000", "O CNPJ informado é inválido. Verifique!!!"},
        {"11222333000181", "O Número do CPF/CNPJ informado já existe no cadastro. Verifique!!!"},
        {"11.222.333/0001-81", "O Número do CPF/CNPJ informado já existe no cadastro. Verifique!!!"},
        {"111.444.777-35", nullptr},
    };
    Tela->ActIncluir->trigger();
    ASSERT_EQ(Cds()->State(), dsInsert);
    Campo("NOME", U("NOVO CLIENTE"));
    for (const Caso &c : casos) {
        Campo("CNPJ_CPF", U(c.Documento));
        if (c.Mensagem) Dialogs.ExpectBox(U(c.Mensagem)).WithIcon(mtWarning);
        Tela->ActConfirmar->trigger();
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Cds()->State(), c.Mensagem ? dsInsert : dsBrowse) << c.Documento;
        if (c.Mensagem) {
            // After a refusal the focus has to be back on the document field, ready for the
            // correction.
            EXPECT_EQ(Tela->focusWidget(), Tela->Edit(U("CNPJ_CPF"))) << c.Documento;
        }
    }
    const int id = Cds()->FieldByName(U("ID"))->AsInteger();
    EXPECT_EQ(Tela->sIDCliente, id);
    // The document is stored as typed, punctuation included; only the checks look past it.
    EXPECT_EQ(Gravado(id, "CNPJ_CPF").toString(), U("111.444.777-35"));
}

TEST_F(CadastroClienteTest, AnExistingCustomerSavesAgainWithItsOwnDocument) {
    // Plays the user's part in the search window: search by name, then hand over the customer
    // found, which leaves the shared dataset on record 101.
    Dialogs.ExpectForm<TFrmClientes>([](TFrmClientes &busca) {
        busca.RgPesquisar->button(TFrmClientes::opNome)->setChecked(true);
        busca.EdtDado->setText(U("LOJA"));
        busca.ActPesquisarExecute();
        busca.ActTransfereClienteExecute();
        return int(mrOk);
    });
    Tela->ActPesquisar->trigger();
    ASSERT_EQ(Cds()->FieldByName(U("ID"))->AsInteger(), 101);
    Cds()->Edit();
    Campo("NOME", U("LOJA DO ZE LTDA"));
    // The duplicate check has to leave out the record being saved; otherwise customer 101 would be
    // refused because of its own document.
    Tela->ActConfirmar->trigger();
    EXPECT_EQ(Cds()->State(), dsBrowse);
    EXPECT_EQ(Gravado(101, "NOME").toString(), U("LOJA DO ZE LTDA"));
    EXPECT_EQ(Tela->sIDCliente, 101);
    // Another customer's document is still refused.
    Cds()->Edit();
    // This document belongs to customer 102, so the same check must now find it and keep the edit
    // open.
    Campo("CNPJ_CPF", U("52998224725"));
    Dialogs.ExpectBox(U("O Número do CPF/CNPJ informado já existe no cadastro. Verifique!!!"));
    Tela->ActConfirmar->trigger();
    EXPECT_EQ(Cds()->State(), dsEdit);
}

TEST_F(CadastroClienteTest, PostalCodeLeftPicksFromTheAddressBook) {
    Exec(U("insert into endereco (id, endereco, bairro, cidade, uf, cep) values (1, 'RUA A', 'CENTRO', "
           "'CAMPINAS', "
           "'SP', '13010000')"));
    Tela->ActIncluir->trigger();
    Campo("CEP_END", U("13010-000"));
    Dialogs.ExpectBox(U("No CEP deve ser informado apenas numeros!!!"));
    // After the message the exit is aborted without a second box; Guard catches that abort and
    // reports it as false.
    EXPECT_FALSE(Guard([this] { Tela->CepExit(false); })) << "a silent abort";
    Dialogs.VerifyAllShown();

    Campo("CEP_END", U("13010000"));
    // Enter on the grid takes the current row and sets sOK. The handler returns mrNone because the
    // key press, not its return value, makes the choice.
    Dialogs.ExpectForm<TFrmSelEndereco>([](TFrmSelEndereco &lista) {
        EXPECT_EQ(lista.GrdEnderecos->model()->rowCount(), 1);
        Ativa(lista);
        lista.GrdEnderecos->setFocus();
        QTest::keyClick(lista.GrdEnderecos, Qt::Key_Return);
        EXPECT_TRUE(lista.sOK);
        return int(mrNone);
    });
    // The argument tells which address is being left: false fills the main address fields, true
    // the delivery ones.
    Tela->CepExit(false);
    EXPECT_EQ(Cds()->FieldByName(U("ENDERECO"))->AsString(), U("RUA A"));
    EXPECT_EQ(Cds()->FieldByName(U("BAIRRO_END"))->AsString(), U("CENTRO"));
    EXPECT_EQ(Cds()->FieldByName(U("CIDADE_END"))->AsString(), U("CAMPINAS"));
    EXPECT_EQ(Cds()->FieldByName(U("UF_END"))->AsString(), U("SP"));

    // The delivery address; a character other than Enter closes the list without taking it.
    Campo("CEP_END_ENTREGA", U("13010000"));
    Dialogs.ExpectForm<TFrmSelEndereco>([](TFrmSelEndereco &lista) {
        Ativa(lista);
        lista.GrdEnderecos->setFocus();
        QTest::keyClicks(lista.GrdEnderecos, U("x"));
        EXPECT_FALSE(lista.sOK);
        return int(mrNone);
    });
    Tela->CepExit(true);
    EXPECT_TRUE(Cds()->FieldByName(U("END_ENTREGA"))->AsString().isEmpty());
    Campo("CEP_END", U("99999999"));
    // No form is expected at this point, so the list must stay closed when the address book has no
    // row for the code.
    Tela->CepExit(false); // no address of that code: no list
}

TEST_F(CadastroClienteTest, CityCodeCheckedOrSearched) {
    // The city code is the state code followed by the municipality code: '35' and '99001' give
    // 3599001. The 3599999 tried first has a valid state part but no such row.
    Exec(U("insert into cod_mun_ibge (cod_uf, cod_municipio, uf, municipio, uf_sigla) values ('35', '99001', "
           "'SAO PAULO', 'VILA ZELIMO', 'SP')"));
    Tela->ActIncluir->trigger();
    Campo("CODCIDADE", U("3599999"));
    Dialogs.ExpectBox(U("O código da cidade informado é inválido. Verifique!!!"));
    Tela->CodCidadeExit();
    Dialogs.VerifyAllShown();
    Campo("CODCIDADE", U("3599001"));
    Tela->CodCidadeExit(); // found: no box
    // An empty code is not an error: leaving the field then opens the city search instead of
    // showing the box.
    Cds()->FieldByName(U("CODCIDADE"))->Clear();
    Dialogs.ExpectForm<TFrmMunicipio>([](TFrmMunicipio &m) {
        m.ComboUF->setCurrentIndex(m.ComboUF->findText(U("SP")));
        // Lower case and only the second word of the name, so the search has to match inside VILA
        // ZELIMO whatever the case. Leaving the field runs the search, and Seleciona takes the row
        // found.
        m.EdtCidade->setText(U("zelimo"));
        m.EdtCidadeExit();
        m.Seleciona();
        return int(mrOk);
    });
    Tela->CodCidadeExit();
    EXPECT_EQ(Cds()->FieldByName(U("CODCIDADE"))->AsString(), U("3599001"));
}

TEST_F(CadastroClienteTest, AdditionalContactsNeedASavedCustomer) {
    // No customer has been inserted or picked yet, so the action must stop at this box without
    // opening the contacts.
    Dialogs.ExpectBox(U("É necessário inserir contato antes dos adcionais!!!"));
    Tela->ActContatosADC->trigger();
}

// ---- The web postal-code search ---------------------------------------------------------------------------

QByteArray RespostaConsultarCEP() {
    const QString xml =
        U("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
          "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
          "<SOAP-ENV:Body><ns1:ConsultarCEPResponse xmlns:ns1=\"urn:cepwsdl\">"
          "<endereco>Praça da Sé</endereco><bairro>Sé</bairro><cidade>São Paulo</cidade><uf>SP</uf>"
          "</ns1:ConsultarCEPResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>");
    // The bytes must agree with the encoding declared in the first line of the XML: in Latin-1 the
    // ç of Praça is one byte, where UTF-8 would use two.
    return xml.toLatin1();
}

// Builds the street service's answer, which carries all its addresses as plain text in a single
// element. The text is escaped so that a character such as < cannot break the surrounding XML; an
// empty text stands for a search without results.
QByteArray RespostaLogradouros(const QString &texto) {
    return (U("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
              "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
              "<SOAP-ENV:Body><NS1:LogradourosPorNomeResponse xmlns:NS1=\"urn:CEPIntf-ICEP\">"
              "<return>") +
            texto.toHtmlEscaped() +
            U("</return></NS1:LogradourosPorNomeResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>"))
        .toUtf8();
}

// The text in faultstring is what the error box is expected to show.
const QByteArray kFalha = "<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
                          "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                          "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>CEP "
                          "inexistente</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";

// Points both postal-code services at the local server, each on its own path, so the path that is
// called shows which service the form chose. The low time limit keeps the case without an answer
// short.
class BuscaEndTest : public DialogosTest {
protected:
    void SetUp() override {
        DialogosTest::SetUp();
        GravaInstalacao(U(Instalacao::CEP_SERVICO_CEPWSDL), Servidor.Url(U("/cepwsdl")));
        GravaInstalacao(U(Instalacao::CEP_SERVICO_ICEP), Servidor.Url(U("/soap/ICEP")));
        GravaInstalacao(U(Instalacao::CEP_TEMPO_MAXIMO), U("2"));
    }
    HttpServer Servidor;
};

TEST_F(BuscaEndTest, ByPostalCodeTheLatinServiceAnswersOneAddress) {
    Servidor.On("POST", U("/cepwsdl"),
                HttpResponse::Text(RespostaConsultarCEP(), 200, "text/xml; charset=ISO-8859-1"));
    TFrmBuscaEnd busca;
    Ativa(busca);
    busca.EdLocalizar->setText(U("01001000"));
    busca.ActBuscaCepExecute();
    ASSERT_EQ(Servidor.RequestCount(), 1);
    busca.GrdResultado->setFocus();
    const HttpRequest pedido = Servidor.LastRequest();
    EXPECT_EQ(pedido.Method, QByteArray("POST"));
    // The action is the namespace and the operation joined by '#', and the quotes are part of the
    // header value.
    EXPECT_EQ(pedido.Header("SOAPAction"), QByteArray("\"urn:cepwsdl#ConsultarCEP\""));
    EXPECT_EQ(pedido.Header("Content-Type"), QByteArray("text/xml; charset=ISO-8859-1"));
    EXPECT_TRUE(pedido.Body.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_TRUE(pedido.Body.contains("<cep xsi:type=\"xsd:string\">01001000</cep>"))
        << pedido.Body.toStdString();
    EXPECT_TRUE(pedido.Body.contains("xmlns:NS1=\"urn:cepwsdl\"")) << pedido.Body.toStdString();
    ASSERT_EQ(busca.CdsEndereco->RecordCount(), 1);
    // Enter on the result grid copies the row into the form's public fields. The answer has no
    // postal code in it, so sCEP can only come from the code that was searched for.
    QTest::keyClick(busca.GrdResultado, Qt::Key_Return);
    EXPECT_EQ(busca.sCEP, U("01001000"));
    EXPECT_EQ(busca.sEndereco, U("Praça da Sé"));
    EXPECT_EQ(busca.sBairro, U("Sé"));
    EXPECT_EQ(busca.sCidade, U("São Paulo"));
    EXPECT_EQ(busca.sUF, U("SP"));
}

TEST_F(BuscaEndTest, ByStreetEachLineIsOneAddress) {
    Servidor.On("POST", U("/soap/ICEP"), [](const HttpRequest &) {
        return HttpResponse::Text(
            RespostaLogradouros(U("01001000 - Praça da Sé - Sé - São Paulo - SP\r\n"
                                  "01002000 - Rua Direita - Sé - São Paulo - SP -\r\n")),
            200, "text/xml; charset=utf-8");
    });
    TFrmBuscaEnd busca;
    Ativa(busca);
    busca.RgOpcao->button(TFrmBuscaEnd::opLogradouro)->click();
    busca.EdLocalizar->setText(U("sé"));
    // A street search needs the state as well; without it the form stops at this box, and the
    // request count of zero shows that nothing was sent.
    Dialogs.ExpectBox(U("É necessário informar a UF!!!"));
    busca.ActBuscaCepExecute();
    EXPECT_EQ(Servidor.RequestCount(), 0);
    busca.EdtUF->setText(U("SP"));
    busca.ActBuscaCepExecute();
    const HttpRequest pedido = Servidor.LastRequest();
    EXPECT_EQ(pedido.Header("SOAPAction"), QByteArray("\"urn:CEPIntf-ICEP#LogradourosPorNome\""));
    EXPECT_EQ(pedido.Header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    EXPECT_TRUE(pedido.Body.contains("<Descricao xsi:type=\"xsd:string\">sé</Descricao>"));
    // The request also limits how many addresses the service may return.
    EXPECT_TRUE(
        pedido.Body.contains("<TotalRegistrosRetorno xsi:type=\"xsd:string\">50</TotalRegistrosRetorno>"));
    // Each line is split into code, street, district, city and state. The extra " -" that ends the
    // second line must not disturb its state, and the line break after it must not produce a third
    // row.
    ASSERT_EQ(busca.CdsEndereco->RecordCount(), 2);
    busca.CdsEndereco->First();
    const auto f = [&busca](const char *n) { return busca.CdsEndereco->FieldByName(U(n))->AsString(); };
    EXPECT_EQ(f("CEP") + "|" + f("ENDERECO") + "|" + f("BAIRRO") + "|" + f("CIDADE") + "|" + f("UF"),
              U("01001000|Praça da Sé|Sé|São Paulo|SP"));
    busca.CdsEndereco->Next();
    EXPECT_EQ(f("CEP") + "|" + f("ENDERECO") + "|" + f("UF"), U("01002000|Rua Direita|SP"));

    // Replaces the earlier answer for this path with an empty one. The two rows of the previous
    // search must disappear, so that no old address can be picked after a search that found
    // nothing.
    Servidor.On("POST", U("/soap/ICEP"),
                HttpResponse::Text(RespostaLogradouros(QString()), 200, "text/xml; charset=utf-8"));
    Dialogs.ExpectBox(U("Não foram encontrado dados com as informações passadas!!!"));
    busca.ActBuscaCepExecute();
    EXPECT_EQ(busca.CdsEndereco->RecordCount(), 0);
}

TEST_F(BuscaEndTest, FaultSilenceAndNoAddressReachTheErrorBox) {
    TFrmBuscaEnd busca;
    Ativa(busca);
    busca.EdLocalizar->setText(U("00000000"));
    // The fault comes with status 500, yet the box must show the service's own text and not the
    // bare status.
    Servidor.On("POST", U("/cepwsdl"), HttpResponse::Text(kFalha, 500, "text/xml; charset=utf-8"));
    Dialogs.ExpectError(U("CEP inexistente"));
    busca.BtnPesquisar->click();
    Servidor.On("POST", U("/cepwsdl"), HttpResponse::NoAnswer());
    // Nothing answers, so the request ends at the time limit. Containing compares only this part
    // of the message, since what follows it is not fixed.
    Dialogs.ExpectError(U("Falha ao consultar o serviço de CEP")).Containing();
    busca.BtnPesquisar->click();
    // With the address emptied there is nowhere to send the request, and the message names the
    // missing setting instead of a connection failure.
    GravaInstalacao(U(Instalacao::CEP_SERVICO_CEPWSDL), QString());
    Dialogs.ExpectError(U("O endereço do serviço de consulta de CEP não foi configurado."));
    busca.BtnPesquisar->click();
    EXPECT_EQ(busca.CdsEndereco->RecordCount(), 0);
}

// An answer cut short (a whole HTTP answer whose document ends early), an error page, or a page that is no
// envelope: the box gives the status in our words, the page goes to the error log, and nothing of it is
// taken: no address row, and the customer keeps the fields it had.
TEST_F(BuscaEndTest, AnAnswerCutShortOrAnErrorPageGivesNoAddress) {
    const QString log = NativePath(U("C:\\nfce\\exec\\log\\") + DataParaNomeArquivo() + U("\\BuscaEnd.log"));
    const QByteArray inteira = RespostaConsultarCEP();
    // The cut falls after a complete <endereco> element, so a reader that took fields as they came
    // would already have a street. The whole document has to be read before anything is used.
    const QByteArray cortada = inteira.left(inteira.indexOf("<bairro>"));
    const QByteArray logradouros = RespostaLogradouros(U("01001000 - Praça da Sé - Sé - São Paulo - SP\r\n"));
    const QString invalida =
        U("Falha ao consultar o serviço de CEP: resposta incompleta ou inválida do serviço (HTTP 200)");
    // PorCep chooses the service and the way of searching; NoLog is a piece of the raw answer that
    // must turn up in the log beside the message.
    struct Caso {
        const char *Nome;
        bool PorCep;
        HttpResponse Resposta;
        QString Mensagem;
        const char *NoLog;
    };
    // A 503 is explained by its status. A page or a cut document sent with 200 has a status that
    // reveals nothing, so these share the message about an incomplete or invalid answer.
    const Caso casos[] = {
        {"postal code, cut", true, HttpResponse::Text(cortada, 200, "text/xml; charset=ISO-8859-1"), invalida,
         "<endereco>"},
        {"postal code, page", true,
         HttpResponse::Text("<html><body>Service Unavailable</body></html>", 503, "text/html"),
         U("Falha ao consultar o serviço de CEP: HTTP 503 (serviço indisponível no momento)"),
         "Service Unavailable"},
        {"postal code, page with 200", true,
         HttpResponse::Text("<html><body>Login</body></html>", 200, "text/html"), invalida, "Login"},
        {"street, cut", false,
         HttpResponse::Text(logradouros.left(logradouros.indexOf("</return>")), 200,
                            "text/xml; charset=utf-8"),
         invalida, "Praça da Sé"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The log is removed before every case, so the text checked below can only come from this
        // one.
        QFile::remove(log);
        TFrmBuscaEnd busca;
        Ativa(busca);
        if (caso.PorCep) {
            Servidor.On("POST", U("/cepwsdl"), caso.Resposta);
            busca.EdLocalizar->setText(U("01001000"));
        } else {
            Servidor.On("POST", U("/soap/ICEP"), caso.Resposta);
            busca.RgOpcao->button(TFrmBuscaEnd::opLogradouro)->click();
            busca.EdLocalizar->setText(U("sé"));
            busca.EdtUF->setText(U("SP"));
        }
        Dialogs.ExpectError(caso.Mensagem);
        busca.BtnPesquisar->click();
        Dialogs.VerifyAllShown();
        EXPECT_EQ(busca.CdsEndereco->RecordCount(), 0);
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file is read as Latin-1, so the accented message matches only if it was written that
        // way. The same holds for the street answer: it arrives in UTF-8 and has to be converted
        // before it is logged.
        const QString registrado = QString::fromLatin1(f.readAll());
        EXPECT_TRUE(registrado.contains(caso.Mensagem)) << registrado.toStdString();
        EXPECT_TRUE(registrado.contains(U(caso.NoLog))) << registrado.toStdString();
    }

    // Through the registration: the search finds nothing, the customer's address stays as it was.
    Servidor.On("POST", U("/cepwsdl"), HttpResponse::Text(cortada, 200, "text/xml; charset=ISO-8859-1"));
    TFrmCadastroCliente tela;
    Ativa(tela);
    tela.ActIncluir->trigger();
    // The search fails inside the window, so the error box appears while the form is still open.
    // Seleciona is then called with no row to take, and must leave the registration alone.
    Dialogs.ExpectForm<TFrmBuscaEnd>([](TFrmBuscaEnd &busca) {
        busca.EdLocalizar->setText(U("01001000"));
        busca.BtnPesquisar->click();
        busca.Seleciona();
        return int(mrCancel);
    });
    Dialogs.ExpectError(invalida);
    tela.ActConsultarCep->trigger();
    // The record is a fresh insert, so keeping what it had means that these five fields are still
    // empty, the street of the cut answer included.
    for (const char *campo : {"CEP_END", "ENDERECO", "BAIRRO_END", "CIDADE_END", "UF_END"})
        EXPECT_TRUE(Dm->CdsContatos->FieldByName(U(campo))->AsString().isEmpty()) << campo;
}

TEST_F(BuscaEndTest, TheRegistrationTakesTheAddressInUpperCase) {
    Servidor.On("POST", U("/cepwsdl"),
                HttpResponse::Text(RespostaConsultarCEP(), 200, "text/xml; charset=ISO-8859-1"));
    TFrmCadastroCliente tela;
    Ativa(tela);
    tela.ActIncluir->trigger();
    Dialogs.ExpectForm<TFrmBuscaEnd>([](TFrmBuscaEnd &busca) {
        busca.EdLocalizar->setText(U("01001000"));
        busca.ActBuscaCepExecute();
        busca.Seleciona();
        return int(mrOk);
    });
    tela.ActConsultarCep->trigger();
    TClientDataSet *c = Dm->CdsContatos;
    EXPECT_EQ(c->FieldByName(U("CEP_END"))->AsString(), U("01001000"));
    // The accented letters must change too: Praça da Sé becomes PRAÇA DA SÉ, which a conversion
    // limited to ASCII would not give.
    EXPECT_EQ(c->FieldByName(U("ENDERECO"))->AsString(), U("PRAÇA DA SÉ"));
    EXPECT_EQ(c->FieldByName(U("BAIRRO_END"))->AsString(), U("SÉ"));
    EXPECT_EQ(c->FieldByName(U("CIDADE_END"))->AsString(), U("SÃO PAULO"));
    EXPECT_EQ(c->FieldByName(U("UF_END"))->AsString(), U("SP"));
}

// The euro sign has no place in Latin-1, so it must travel as its decimal reference: U+20AC is
// 8364, giving &#8364;. The ã exists in Latin-1 and stays a plain character, while < and > are
// escaped as in any XML text.
TEST(SoapEnvelope, ACharacterOutsideLatin1TravelsAsAReference) {
    TChamadaSoap c;
    c.Namespace = U("urn:cepwsdl");
    c.Operacao = U("ConsultarCEP");
    c.Codificacao = U("ISO-8859-1");
    c.Argumentos = {{U("cep"), U("São € <1>")}};
    const QByteArray corpo = EnvelopeSoap(c);
    // The envelope is bytes in the encoding asked for, so it is decoded as Latin-1 before the
    // comparison; read as UTF-8, the ã would be lost.
    QStringDecoder latin1(QStringDecoder::Latin1);
    const QString texto = latin1.decode(corpo);
    EXPECT_TRUE(texto.contains(U("<cep xsi:type=\"xsd:string\">São &#8364; &lt;1&gt;</cep>")))
        << texto.toStdString();
}

} // namespace
