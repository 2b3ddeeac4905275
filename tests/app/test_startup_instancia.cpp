// The main block's first step: one running copy of the terminal.
#include "SingleInstance.h"
#include "uInicializacao.h"
#include "ZelimoTest.h"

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
