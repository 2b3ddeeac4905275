// The customer of the open zelimo from F8 of the sales and closing screens, on the sales screen's till
// database: a registered customer chosen fills the zelimo and stays its customer; fields typed afterwards
// leave it without one; F3 drops what was typed; Esc does nothing; the service-time printout.
#include "test_emizelimo.h"

#include "Relatorio.h"
#include "uFrmClientes.h"
#include "uFrmFecharCupom.h"
#include "uFrmHoraAtende.h"
#include "uFrmIdenticaCliente.h"
#include "uFuncoesPAFECF.h"

#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "DBCtrls.h"

namespace {

class IdenticaClienteTest : public EmiZelimoTest {
protected:
    void SetUp() override {
        EmiZelimoTest::SetUp();
        Exec(U(
            "insert into contato (id, nome, tipo_contato, ativo, endereco, num_end, complemento, bairro_end, "
            "cidade_end, uf_end, cep_end, cnpj_cpf, insc_rg) values (12, 'MARIA SOUZA', 'C', 'T', "
            "'RUA DAS FLORES', '100', 'APTO 2', 'CENTRO', 'CAMPINAS', 'SP', '13010000', '11144477735', "
            "'123456')"));
        Exec(U("update or insert into uf (uf, descricao) values ('SP', 'SAO PAULO') matching (uf)"));
        Zelimo(2);
    }
    // The customer search answers with MARIA (by name); `escolhe` false: closed without a choice.
    void ExpectBusca(bool escolhe = true) {
        Dialogs.ExpectForm<TFrmClientes>([escolhe](TFrmClientes &busca) {
            if (escolhe) {
                busca.RgPesquisar->button(TFrmClientes::opNome)->setChecked(true);
                busca.EdtDado->setText(U("MARIA"));
                busca.ActPesquisarExecute();
                busca.ActTransfereClienteExecute();
            }
            return int(mrCancel);
        });
    }
    QVariant Gravado(const char *campo) {
        return Scalar(
            QStringLiteral("select %1 from zelimo where id = %2").arg(QLatin1String(campo)).arg(IDZelimo()));
    }
};

TEST_F(IdenticaClienteTest, TheChosenCustomerFillsTheZelimoAndStaysItsCustomer) {
    Dialogs.ExpectForm<TFrmIdenticaCliente>([](TFrmIdenticaCliente &tela) {
        EXPECT_EQ(tela.Edit(U("CLIENTE"))->text(), U("MARIA SOUZA"));
        QTest::keyClick(tela.Edit(U("CLIENTE")), Qt::Key_F2);
        return int(mrNone);
    });
    ExpectBusca(); // F4 runs as the dialog opens
    Tela->ActIdentifica->trigger();
    EXPECT_EQ(Gravado("IDCLIENTE").toInt(), 12);
    const char *const esperados[][2] = {
        {"CLIENTE", "MARIA SOUZA"},      {"END_ENTREGA", "RUA DAS FLORES"}, {"NUM_END_ENTREGA", "100"},
        {"COMPL_END_ENTREGA", "APTO 2"}, {"BAIRRO_END_ENTREGA", "CENTRO"},  {"CID_END_ENTREGA", "CAMPINAS"},
        {"UF_END_ENTREGA", "SP"},        {"CEP_END_ENTREGA", "13010000"},   {"CNPJCPF", "11144477735"},
        {"INSCEST", "123456"},
    };
    for (const auto &e : esperados)
        EXPECT_EQ(Gravado(e[0]).toString().trimmed(), U(e[1])) << e[0];
    // The screen reloaded the zelimo and its items.
    EXPECT_EQ(Dm->CdsZelimos->FieldByName(U("IDCLIENTE"))->AsInteger(), 12);
    EXPECT_EQ(Dm->CdsZelimoItens->RecordCount(), 1);
}

TEST_F(IdenticaClienteTest, ANameTypedAfterTheChoiceLeavesNoRegisteredCustomer) {
    Dialogs.ExpectForm<TFrmIdenticaCliente>([](TFrmIdenticaCliente &tela) {
        TDBEdit *nome = tela.Edit(U("CLIENTE"));
        nome->setFocus();
        nome->selectAll();
        QTest::keyClicks(nome, U("JOAO BALCAO"));
        QTest::keyClick(nome, Qt::Key_Escape); // no Esc on this window
        EXPECT_TRUE(tela.isVisible());
        QTest::keyClick(nome, Qt::Key_F2);
        EXPECT_FALSE(tela.isVisible());
        return int(mrNone);
    });
    ExpectBusca();
    Tela->ActIdentifica->trigger();
    EXPECT_EQ(Gravado("IDCLIENTE").toInt(), 0);
    EXPECT_EQ(Gravado("CLIENTE").toString(), U("JOAO BALCAO"));
    EXPECT_EQ(Gravado("END_ENTREGA").toString(), U("RUA DAS FLORES")) << "the rest stays as chosen";
}

TEST_F(IdenticaClienteTest, F3DropsWhatWasTypedAndKeepsTheSavedChoice) {
    Dialogs.ExpectForm<TFrmIdenticaCliente>([](TFrmIdenticaCliente &tela) {
        TDBEdit *nome = tela.Edit(U("CLIENTE"));
        nome->setFocus();
        nome->selectAll();
        QTest::keyClicks(nome, U("OUTRO"));
        QTest::keyClick(nome, Qt::Key_F3);
        return int(mrNone);
    });
    ExpectBusca();
    Tela->ActIdentifica->trigger();
    EXPECT_EQ(Gravado("IDCLIENTE").toInt(), 12);
    EXPECT_EQ(Gravado("CLIENTE").toString(), U("MARIA SOUZA"));
}

TEST_F(IdenticaClienteTest, F8OfTheClosingScreenReloadsTheZelimo) {
    Dm->PAFECF->gMascaraDec = U("###,###,###,##0.00");
    TFrmFecharCupom fechamento;
    Dialogs.ExpectForm<TFrmIdenticaCliente>([](TFrmIdenticaCliente &tela) {
        tela.ActConfirmarExecute();
        return int(mrNone);
    });
    ExpectBusca();
    EXPECT_TRUE(fechamento.ActIdentificaCliente->isEnabled());
    fechamento.ActIdentificaCliente->trigger();
    EXPECT_EQ(Gravado("IDCLIENTE").toInt(), 12);
    EXPECT_EQ(Dm->CdsZelimos->FieldByName(U("CLIENTE"))->AsString(), U("MARIA SOUZA"));
    EXPECT_FALSE(Dm->CdsZelimos->IsEditing());
}

TEST_F(IdenticaClienteTest, ServiceTimeIsRequiredAndPrintedWithTheItems) {
    Exec(U("update or insert into empresa (id, razao_social, crt, cod_assin) values (1, 'PADARIA BOM PAO', "
           "0, 0) "
           "matching (id)"));
    Clock.Set(TestClock::At(2026, 12, 3, 9, 5, 0));
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(U("atendimento.pdf"));
    Dialogs.ExpectForm<TFrmIdenticaCliente>([this, &pdf](TFrmIdenticaCliente &tela) {
        Dialogs.ExpectForm<TFrmHoraAtende>([this, &pdf](TFrmHoraAtende &hora) {
            EXPECT_EQ(hora.EdtHora->text(), U("09:05")) << "the current time";
            hora.EdtHora->clear();
            Dialogs.ExpectBox(U("É necessário informar um horário de atendimento"));
            hora.BtnConfirmarClick();
            EXPECT_EQ(hora.result(), 0) << "still open";
            hora.EdtHora->setText(U("09:30"));
            Dialogs.ExpectForm<QPrintDialog>([&pdf](QPrintDialog &d) {
                d.printer()->setOutputFormat(QPrinter::PdfFormat);
                d.printer()->setOutputFileName(pdf);
                return int(mrOk);
            });
            hora.BtnConfirmarClick();
            return int(mrNone);
        });
        tela.ActAgendaServ->trigger();
        EXPECT_EQ(tela.vHoraAtende, U("09:30"));
        tela.ActCancelarExecute();
        return int(mrNone);
    });
    ExpectBusca(false);
    Tela->ActIdentifica->trigger();
    QProcess p;
    p.start(U("pdftotext"), {U("-layout"), pdf, U("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).simplified(),
              U("PADARIA BOM PAO Data: 03 dez 2026 Hora: 09:30 Cliente: CONSUMIDOR FINAL ") +
                  Dm->CdsZelimoItens->FieldByName(U("DESCRICAO"))->AsString() + U(" 10,00"));
}

} // namespace
