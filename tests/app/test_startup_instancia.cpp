// The main block's first step: one running copy of the terminal.
#include "DialogosComuns.h"
#include "SingleInstance.h"
#include "uInicializacao.h"
#include "ZelimoTest.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using StartupInstancia = ZelimoTest;

// Two copies are played inside one process: the test holds the lock itself, then takes the
// terminal's first step as the second copy would. The refusal has to show both in the false result
// and in the application marked as terminated.
TEST_F(StartupInstancia, SecondCopyIsToldAndEnds) {
    // Has to live to the end of the case, since its lock is what the second attempt runs into.
    TInstanciaUnica primeira(cMutexZelimo);
    ASSERT_TRUE(primeira.Adquirida());
    // Queued before the call, because the box comes up inside AbreInstanciaUnica.
    Dialogs.ExpectBox(QStringLiteral("O aplicativo já esta aberto!!!"))
        .WithCaption(QStringLiteral("Emissor de Zelimo"))
        .WithIcon(mtWarning);
    EXPECT_FALSE(AbreInstanciaUnica());
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(primeira.Adquirida()) << "the first copy keeps its lock";
}

// Qt's own buttons speak the operator's language once the main block has loaded Qt's Brazilian texts.
TEST_F(StartupInstancia, QtButtonsReadInPortuguese) {
    ASSERT_TRUE(CarregaTraducaoQt()) << "Qt's Brazilian translation (qt6-translations-l10n) is not installed";
    QMessageBox caixa;
    caixa.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The '&' marks the shortcut letter in a button's text, so it is dropped and a label such as
    // "&Sim" compares as "Sim".
    EXPECT_EQ(caixa.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sim"));
    EXPECT_EQ(caixa.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Não"));
    EXPECT_EQ(caixa.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
    // The translation belongs to the application; dropping it gives the other tests Qt's own texts back.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly));
    // The default locale is global to the process and deleting the translators does not reset it,
    // so it is put back separately.
    QLocale::setDefault(QLocale::system());
    QMessageBox depois;
    depois.setStandardButtons(QMessageBox::Yes);
    EXPECT_EQ(depois.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Yes"));
}

// The file dialog the terminal opens (the tax table, the order import) reads Brazilian: its own texts, the
// kind of each entry and the dates dd/mm/yyyy, whatever the machine's locale.
TEST_F(StartupInstancia, TheFileDialogReadsInPortuguese) {
    ASSERT_TRUE(CarregaTraducaoQt());
    QTemporaryDir pasta;
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("Tabelas")));
    const QString csv = pasta.filePath(QStringLiteral("IBPT.csv"));
    QFile arquivo(csv);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // 1536 bytes are 1.5 times 1024, a size with a fraction, so the size column has to show the
    // decimal comma.
    arquivo.write(QByteArray(1536, 'x'));
    arquivo.close();
    // The time is set on a second opening, after the content is written and closed, because a
    // later write would stamp the file anew. With day 7 and month 3, a month-first date would read
    // 03/07 and fail.
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    arquivo.setFileTime(QDateTime(QDate(2026, 3, 7), QTime(14, 5)), QFileDevice::FileModificationTime);
    arquivo.close();

    QFileDialog dialogo(nullptr, QString(), pasta.path(), QStringLiteral("Tabela IBPT (*.csv)"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    PreparaListaArquivos(dialogo);
    // A QFileDialog has no proxy model until one is set, so this is read only after
    // PreparaListaArquivos.
    auto *lista = qobject_cast<QAbstractProxyModel *>(dialogo.proxyModel());
    ASSERT_NE(lista, nullptr);
    auto *arquivos = qobject_cast<QFileSystemModel *>(lista->sourceModel());
    ASSERT_NE(arquivos, nullptr);
    // QFileSystemModel reads folders in the background, so the cells are read only once both
    // entries, the folder and the CSV, are in.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return arquivos->index(csv).isValid() && arquivos->rowCount(arquivos->index(pasta.path())) == 2;
    }));
    // Finds the entry in the file model, then reads it through the proxy, whose text is what the
    // list shows. Columns: 1 size, 2 kind, 3 date.
    const auto celula = [&](const QString &caminho, int coluna) {
        const QModelIndex origem = arquivos->index(caminho);
        return lista->mapFromSource(origem.sibling(origem.row(), coluna)).data().toString();
    };
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Abrir"));
    EXPECT_EQ(lista->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Data de modificação"));
    EXPECT_EQ(celula(pasta.filePath(QStringLiteral("Tabelas")), 2), QStringLiteral("Pasta de arquivos"));
    EXPECT_EQ(celula(csv, 2), QStringLiteral("Arquivo CSV"));
    EXPECT_EQ(celula(csv, 3), QStringLiteral("07/03/2026 14:05"));
    EXPECT_EQ(celula(csv, 1), QStringLiteral("1,5 kB"));

    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly));
    QLocale::setDefault(QLocale::system());
}
