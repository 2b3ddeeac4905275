// The main block's first step: one running copy of the terminal.
#include "SingleInstance.h"
#include "uInicializacao.h"
#include "ZelimoTest.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTranslator>

using StartupInstancia = ZelimoTest;

TEST_F(StartupInstancia, SecondCopyIsToldAndEnds) {
    TInstanciaUnica primeira(cMutexZelimo);
    ASSERT_TRUE(primeira.Adquirida());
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
    EXPECT_EQ(caixa.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sim"));
    EXPECT_EQ(caixa.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Não"));
    EXPECT_EQ(caixa.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
    // The translation belongs to the application; dropping it gives the other tests Qt's own texts back.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly));
    QMessageBox depois;
    depois.setStandardButtons(QMessageBox::Yes);
    EXPECT_EQ(depois.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Yes"));
}
