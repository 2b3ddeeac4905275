// The reprint list of a day, the item value editor and the item note editor on zelimos of a real till
// database.
#include "test_dialogos_venda_base.h"

#include "uFrmAltItemZelimo.h"
#include "uFrmImpZelimo.h"
#include "uFrmZelimoObservacao.h"
#include "uLibrary.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// Drives three dialogs of the sale against rows seeded by SQL: picking a zelimo of a day, editing
// item values in a grid, and editing an item's note. Each fixture seeds its rows in SetUp, and
// each test builds the form, shows it through Mostra and acts on its widgets or grid model. The
// outcome is then read from the form's own fields, from the datasets shared through Dm, or from
// the database by SQL. Expected messages are registered with Dialogs before the action that raises
// them. The item form needs sIDZelimo set before it shows, and the note form works on a record
// that SetUp has already put in edit.
class ImpZelimoTest : public DialogosVendaTest {
protected:
    // One zelimo row; the text columns are SQL literals or null.
    void Zelimo(int id, const char *numero, const char *data, const char *cancelado, const char *chave,
                const char *coo, const char *tipoEmiss, const char *status) {
        // The id fills three places: the key, the client name and the total, so id 10 gives
        // 'CLIENTE 10' and 10.5. Number and date get their quotes here, while %4 to %8 stand bare
        // so that a caller can pass null; a text for them must bring its own quotes, as "'N'"
        // does.
        Exec(QStringLiteral(
                 "insert into zelimo (id, zelimo_num, idcliente, id_vendedor, id_classificacao, "
                 "idempresa, data_zelimo, data_entrega, cliente, valor_total, cancelado, chave_nfe, "
                 "coo, nfe_tipoemiss, status_nfe) values (%1, '%2', 1, 1, 1, 1, '%3', '%3', "
                 "'CLIENTE %1', %1.5, %4, %5, %6, %7, %8)")
                 .arg(id)
                 .arg(QLatin1String(numero), QLatin1String(data), QLatin1String(cancelado),
                      QLatin1String(chave), QLatin1String(coo), QLatin1String(tipoEmiss),
                      QLatin1String(status)));
    }
    void SetUp() override {
        DialogosVendaTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so without this check the
        // inserts would run on a fixture that is half built.
        if (HasFatalFailure()) return;
        // Set before a test builds its form, because the form takes its starting date from this
        // clock.
        Clock.Set(TestClock::At(2026, 3, 10, 9, 30));
        // id, number, date, cancelled, invoice key, receipt number, emission kind, invoice status
        Zelimo(1, "0000000001", "2026-03-10 08:00", "'N'", "null", "null", "null", "null");
        // Listed: an empty key, receipt number 0 and an empty status count as not sent, a null
        // cancelled flag counts as not cancelled, and 23:59 still belongs to the day.
        Zelimo(2, "0000000002", "2026-03-10 23:59", "null", "''", "0", "null", "''");
        Zelimo(3, "0000000003", "2026-03-10 10:00", "'S'", "null", "null", "null", "null");
        // This row and the next three carry one sign of emission each, with the other columns
        // null, so a filter that forgets one of the four columns lets exactly one extra id into
        // the list.
        Zelimo(4, "0000000004", "2026-03-10 10:00", "'N'", "'3526'", "null", "null", "null");
        Zelimo(5, "0000000005", "2026-03-10 10:00", "'N'", "null", "12", "null", "null");
        Zelimo(6, "0000000006", "2026-03-10 10:00", "'N'", "null", "null", "1", "null");
        Zelimo(7, "0000000007", "2026-03-10 10:00", "'N'", "null", "null", "null", "'100'");
        // This row and the next bound the day: the 9th falls before it, and midnight of the 11th
        // is already outside, so the upper limit must not include the next day's 00:00.
        Zelimo(8, "0000000008", "2026-03-09 10:00", "'N'", "null", "null", "null", "null");
        Zelimo(9, "0000000009", "2026-03-11 00:00", "'N'", "null", "null", "null", "null");
        // Listed: a receipt number of -1 counts as none, just like 0 and null.
        Zelimo(10, "0000000010", "2026-03-10 12:00", "'N'", "null", "-1", "null", "null");
    }
    // Collects the ids in dataset order, so comparing the result checks the sorting as well as the
    // filter. It moves the cursor and leaves it at the end of the dataset.
    static QList<int> Lista(TClientDataSet *cds) {
        QList<int> ids;
        for (cds->First(); !cds->Eof(); cds->Next())
            ids << cds->FieldByName(QStringLiteral("ID"))->AsInteger();
        return ids;
    }
};

TEST_F(ImpZelimoTest, ListaDoDiaSemCanceladosNemEnviadosDoMaiorNumero) {
    TFrmImpZelimo form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Lista de zelimos"));
    EXPECT_EQ(form.EdtData->date(), QDate(2026, 3, 10)); // today by the clock
    Mostra(form);
    // Highest number first. The numbers are padded to ten digits, so text order and numeric order
    // agree here.
    EXPECT_EQ(Lista(form.CdsNFCe), (QList<int>{10, 2, 1}));
    // The time of day is left out of the shown text. The three listed rows share the date, so it
    // does not matter which of them is current after the walk.
    EXPECT_EQ(form.CdsNFCe->FieldByName(QStringLiteral("DATA_ZELIMO"))->DisplayText(),
              QStringLiteral("10/03/2026"));

    form.EdtData->setDate(QDate(2026, 3, 9));
    form.BtnLocalizar->click();
    EXPECT_EQ(Lista(form.CdsNFCe), QList<int>{8});
}

TEST_F(ImpZelimoTest, EnterEscolheALinhaEEscNenhuma) {
    {
        TFrmImpZelimo form;
        Mostra(form);
        // Row 1 is the second one of the list 10, 2, 1, hence the id 2 expected below; picking a
        // row other than the first shows that the selection counts.
        form.GrdZelimos->setCurrentIndex(form.GrdZelimos->model()->index(1, 0));
        QTest::keyClick(form.GrdZelimos, Qt::Key_Return);
        EXPECT_EQ(form.sIDZelimo, 2);
        EXPECT_FALSE(form.isVisible());
    }
    {
        TFrmImpZelimo form;
        Mostra(form);
        QTest::keyClick(form.GrdZelimos, Qt::Key_Escape);
        // Zero stands for no choice. The list holds rows at this point, so Esc must not hand over
        // the highlighted one.
        EXPECT_EQ(form.sIDZelimo, 0);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(ImpZelimoTest, DiaSemZelimosEnterNaoEscolhe) {
    TFrmImpZelimo form;
    Mostra(form);
    form.EdtData->setDate(QDate(2026, 1, 1));
    form.BtnLocalizar->click();
    EXPECT_TRUE(form.CdsNFCe->IsEmpty());
    // With no row to take, Enter must neither set an id nor close the form, so the user can try
    // another date.
    QTest::keyClick(form.GrdZelimos, Qt::Key_Return);
    EXPECT_EQ(form.sIDZelimo, 0);
    EXPECT_TRUE(form.isVisible());
}

class AltItemZelimoTest : public DialogosVendaTest {
protected:
    void SetUp() override {
        DialogosVendaTest::SetUp();
        if (HasFatalFailure()) return;
        CadastraProdutos();
        IDZelimo = ZelimoComItens();
    }
    // Finds a column by its header text, which in this grid is the field name, so the tests do not
    // depend on column order. A missing column fails the test here, because the -1 could otherwise
    // satisfy the checks that expect a cell to refuse editing.
    int Coluna(QTableView *grade, const char *campo) {
        for (int i = 0; i < grade->model()->columnCount(); ++i)
            if (grade->model()->headerData(i, Qt::Horizontal).toString() == QLatin1String(campo)) return i;
        ADD_FAILURE() << "no column " << campo;
        return -1;
    }
    int IDZelimo = 0;
};

TEST_F(AltItemZelimoTest, ChavesEDigestoSaoSomenteLeitura) {
    TFrmAltItemZelimo form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Alterar valor do item do zelimo"));
    // The id goes in before the form shows, since the rows are expected to be loaded once Mostra
    // returns.
    form.sIDZelimo = IDZelimo;
    Mostra(form);
    QAbstractItemModel *modelo = form.GrdItens->model();
    ASSERT_EQ(modelo->rowCount(), 3);
    for (const char *campo : {"ID", "IDZELIMO", "IDPRODUTO", "NUM_ITEM", "MD5REGISTRO", "CANCELADO",
                              "VALOR_TOTAL", "VALOR_ICMS"}) {
        const QModelIndex celula = modelo->index(0, Coluna(form.GrdItens, campo));
        // The flag keeps a view from opening an editor, but a direct setData does not pass through
        // it, so the model has to refuse the write by itself too.
        EXPECT_FALSE(modelo->flags(celula) & Qt::ItemIsEditable) << campo;
        EXPECT_FALSE(modelo->setData(celula, QStringLiteral("99"))) << campo;
    }
    for (const char *campo : {"QUANTIDADE", "VALOR", "DESCONTO", "ACRESCIMO"})
        EXPECT_TRUE(modelo->flags(modelo->index(0, Coluna(form.GrdItens, campo))) & Qt::ItemIsEditable)
            << campo;
    form.BtnFechar->click();
    // 99 is the text tried on each locked column, ID among them, so a write that slipped through
    // to the key would be found as a line with that id.
    EXPECT_EQ(
        Scalar(
            QStringLiteral("select count(*) from zelimo_itens where idzelimo = %1 and id = 99").arg(IDZelimo))
            .toInt(),
        0);
}

TEST_F(AltItemZelimoTest, ValorEditadoSalvoAoFecharComTotalEDigesto) {
    TFrmAltItemZelimo form;
    form.sIDZelimo = IDZelimo;
    Mostra(form);
    QAbstractItemModel *modelo = form.GrdItens->model();
    // Second line: 2 x 10,00 becomes 2 x 12,50.
    const QModelIndex valor = modelo->index(1, Coluna(form.GrdItens, "VALOR"));
    EXPECT_TRUE(modelo->setData(valor, QStringLiteral("12,5")));
    form.BtnFechar->click();
    EXPECT_FALSE(form.isVisible());

    // A separate query reads the stored row, so the check does not rest on the dataset the grid
    // has just edited.
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SQL().Add(QStringLiteral("select * from zelimo_itens where idzelimo = :pID and num_item = 2"));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(IDZelimo);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 12.5);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat(), 25);
    // The digest of the saved line is the one its values give.
    Dm->Dados_ZelimoItens(IDZelimo);
    // Both sides of the digest comparison read the current record, so the cursor must stand on the
    // edited line first.
    ASSERT_TRUE(Dm->CdsZelimoItens->Locate(QStringLiteral("NUM_ITEM"), 2));
    EXPECT_EQ(Dm->CdsZelimoItens->FieldByName(QStringLiteral("MD5REGISTRO"))->AsString(),
              DigestoEsperado(Dm->CdsZelimoItens));
    EXPECT_DOUBLE_EQ(Dm->CdsZelimoItens->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat(), 25);
}

TEST_F(AltItemZelimoTest, ValorRecusadoPelasRegrasVoltaAoQueEra) {
    TFrmAltItemZelimo form;
    form.sIDZelimo = IDZelimo;
    Mostra(form);
    QAbstractItemModel *modelo = form.GrdItens->model();
    const QModelIndex quantidade = modelo->index(0, Coluna(form.GrdItens, "QUANTIDADE"));
    // Registered before setData because the box comes up inside that call. Zero gets the message
    // about negative values too.
    Dialogs.ExpectBox(QStringLiteral("Não é permitido valores negativos!!!"));
    EXPECT_FALSE(modelo->setData(quantidade, QStringLiteral("0")));
    Dialogs.ExpectError(QStringLiteral("'x' não é um valor de ponto flutuante válido"));
    EXPECT_FALSE(modelo->setData(quantidade, QStringLiteral("x")));
    Dialogs.VerifyAllShown();
    // A refused value must cancel the edit. If the record stayed in edit, closing the form could
    // still save it.
    EXPECT_EQ(Dm->CdsZelimoItens->State(), dsBrowse);
    form.BtnFechar->click();
    EXPECT_DOUBLE_EQ(
        Scalar(QStringLiteral("select quantidade from zelimo_itens where idzelimo = %1 and num_item = 1")
                   .arg(IDZelimo))
            .toDouble(),
        1);
}

// The value columns read an amount as the cashier types it; the quantity takes no thousand points.
TEST_F(AltItemZelimoTest, ValoresDigitadosComPontosDeMilhar) {
    TFrmAltItemZelimo form;
    form.sIDZelimo = IDZelimo;
    Mostra(form);
    QAbstractItemModel *modelo = form.GrdItens->model();
    // Points group the thousands and the comma starts the decimals: this is 1250, and with the
    // line's quantity of 2 the total checked at the end is 2500.
    EXPECT_TRUE(
        modelo->setData(modelo->index(1, Coluna(form.GrdItens, "VALOR")), QStringLiteral("1.250,00")));
    // A group of two digits after the point is malformed, so the text is refused rather than read
    // as 100. The 2500 read at the end also shows that the earlier 1.250,00 was kept.
    Dialogs.ExpectError(QStringLiteral("'1.00,00' não é um valor de ponto flutuante válido"));
    EXPECT_FALSE(
        modelo->setData(modelo->index(1, Coluna(form.GrdItens, "VALOR")), QStringLiteral("1.00,00")));
    Dialogs.ExpectError(QStringLiteral("'1.000' não é um valor de ponto flutuante válido"));
    EXPECT_FALSE(
        modelo->setData(modelo->index(1, Coluna(form.GrdItens, "QUANTIDADE")), QStringLiteral("1.000")));
    Dialogs.VerifyAllShown();
    form.BtnFechar->click();
    EXPECT_DOUBLE_EQ(
        Scalar(QStringLiteral("select valor_total from zelimo_itens where idzelimo = %1 and num_item = 2")
                   .arg(IDZelimo))
            .toDouble(),
        2500);
}

// A line edited in place is held to the entry's bounds: its price, and its total after the surcharge.
TEST_F(AltItemZelimoTest, ValoresAlemDoQueOCaixaGuardaSaoRecusadosNaGrade) {
    TFrmAltItemZelimo form;
    form.sIDZelimo = IDZelimo;
    Mostra(form);
    QAbstractItemModel *modelo = form.GrdItens->model();
    // First line: 1 x 10,00.
    const QModelIndex valor = modelo->index(0, Coluna(form.GrdItens, "VALOR"));
    const QModelIndex acrescimo = modelo->index(0, Coluna(form.GrdItens, "ACRESCIMO"));
    // The order matters, as each step starts from what the ones before it saved. With
    // 99.999.999,99 as the price, a surcharge of 0,01 makes 100.000.000,00 and is refused; once
    // the price drops to 99.999.999,98, the same surcharge lands exactly on the limit and is
    // saved.
    const struct {
        QModelIndex Celula;
        const char *Texto;
        const char *Recusa; // null: saved
    } casos[] = {
        {valor, "1e15", "Preço inválido. O preço deve ser maior que zero e até 99.999.999,99!"},
        {valor, "99999999,99", nullptr},
        {acrescimo, "99999999,99",
         "Total do item inválido. O total com o acréscimo deve ser até 99.999.999,99!"},
        {acrescimo, "0,01", "Total do item inválido. O total com o acréscimo deve ser até 99.999.999,99!"},
        {valor, "99999999,98", nullptr},
        {acrescimo, "0,01", nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Texto);
        if (c.Recusa) Dialogs.ExpectBox(QString::fromUtf8(c.Recusa));
        EXPECT_EQ(modelo->setData(c.Celula, QString::fromUtf8(c.Texto)), c.Recusa == nullptr);
        // Checked inside the loop so that a missing box is reported under the case that should
        // have raised it.
        Dialogs.VerifyAllShown();
        EXPECT_EQ(Dm->CdsZelimoItens->State(), dsBrowse);
    }
    form.BtnFechar->click();
    // These are the last two accepted edits and their sum, so none of the refused values has
    // reached the row. Inside this loop valor is the expected amount and hides the cell index of
    // the same name.
    for (const auto &[coluna, valor] : {std::pair{"valor", 99999999.98}, std::pair{"acrescimo", 0.01},
                                        std::pair{"valor_total", 99999999.99}})
        EXPECT_DOUBLE_EQ(
            Scalar(QStringLiteral("select %1 from zelimo_itens where idzelimo = %2 and num_item = 1")
                       .arg(QLatin1String(coluna))
                       .arg(IDZelimo))
                .toDouble(),
            valor)
            << coluna;
}

class ZelimoObservacaoTest : public DialogosVendaTest {
protected:
    void SetUp() override {
        DialogosVendaTest::SetUp();
        if (HasFatalFailure()) return;
        CadastraProdutos();
        IDZelimo = ZelimoComItens();
        Dm->Dados_ZelimoItens(IDZelimo);
        Dm->CdsZelimoItens->First();
        IDItem = Dm->CdsZelimoItens->FieldByName(QStringLiteral("ID"))->AsInteger();
        // The note gets the fixed id 1, which is the one Gravada looks up.
        Exec(QStringLiteral(
                 "insert into zelimo_item_observacao (id, idzelimo, idzelimoitem, observacao) values "
                 "(1, %1, %2, 'SEM CEBOLA')")
                 .arg(IDZelimo)
                 .arg(IDItem));
        ASSERT_TRUE(Dm->Dados_ZelimoItemObs(IDZelimo, IDItem));
        // The dialog is handed a record already in edit; Ok has to save that edit and Sair has to
        // cancel it.
        Dm->cdsZelimoItemObs->Edit();
    }
    // Reads the stored note from the database, so text still pending in the dataset does not show
    // up here.
    QString Gravada() {
        return Scalar(QStringLiteral("select observacao from zelimo_item_observacao where id = 1"))
            .toString();
    }
    int IDZelimo = 0, IDItem = 0;
};

TEST_F(ZelimoObservacaoTest, OkGravaANotaDoItem) {
    TfrmZelimoObservacao form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Observação do Item"));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    Mostra(form);
    EXPECT_EQ(form.MmObservacao->toPlainText(), QStringLiteral("SEM CEBOLA"));
    EXPECT_EQ(QApplication::focusWidget(), form.MmObservacao);
    // With the old text selected, the typed keys replace it instead of adding to it.
    form.MmObservacao->selectAll();
    QTest::keyClicks(form.MmObservacao, QStringLiteral("BEM PASSADO"));
    form.BtnOk->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Gravada(), QStringLiteral("BEM PASSADO"));
}

// A note typed with a character the till's database cannot hold is told in the terminal's words; the
// stored note stays, and the typed one stays on the screen for another try.
TEST_F(ZelimoObservacaoTest, NotaComCaractereQueOBancoNaoGuardaEhRecusadaEmPortugues) {
    TfrmZelimoObservacao form;
    Mostra(form);
    // The last character takes four bytes in UTF-8 and two code units in a QString, so the message
    // has to quote both units to show it whole.
    const QString nota = QString::fromUtf8("SEM QUEIJO \xF0\x9F\xA7\x80");
    form.MmObservacao->setPlainText(nota);
    Dialogs
        .ExpectBox(QStringLiteral("o caractere \"%1\" não existe no conjunto de caracteres do banco de "
                                  "dados (WIN1252). Corrija o texto.")
                       .arg(QString::fromUtf8("\xF0\x9F\xA7\x80")))
        .Containing();
    form.BtnOk->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.MmObservacao->toPlainText(), nota);
    EXPECT_EQ(Gravada(), QStringLiteral("SEM CEBOLA"));
}

TEST_F(ZelimoObservacaoTest, SairDesfazANota) {
    TfrmZelimoObservacao form;
    Mostra(form);
    form.MmObservacao->setPlainText(QStringLiteral("OUTRA"));
    form.BtnSair->click();
    EXPECT_FALSE(form.isVisible());
    // SetUp left the record in edit, so browse here means that the pending change was dropped
    // rather than left for a later save.
    EXPECT_EQ(Dm->cdsZelimoItemObs->State(), dsBrowse);
    EXPECT_EQ(Gravada(), QStringLiteral("SEM CEBOLA"));
}

TEST_F(ZelimoObservacaoTest, NotaLimitadaA255Caracteres) {
    TfrmZelimoObservacao form;
    Mostra(form);
    form.MmObservacao->setPlainText(QString(300, QLatin1Char('A')));
    // The limit holds for text set by code as well as for typed keys: of 300 characters the first
    // 255 stay, and the row stored below has the same length.
    EXPECT_EQ(form.MmObservacao->toPlainText().length(), 255);
    form.BtnOk->click();
    EXPECT_EQ(Gravada(), QString(255, QLatin1Char('A')));
}
