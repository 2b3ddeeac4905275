// The splash: its texts, the picture from the program folder when present, and a bar that never overflows.
#include "uFrmSplash.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

namespace {

// A program folder of its own for the case.
class PastaPrograma {
public:
    PastaPrograma() : FAnterior(qgetenv("ZELIMO_HOME")) { qputenv("ZELIMO_HOME", FDir.path().toUtf8()); }
    ~PastaPrograma() {
        if (FAnterior.isEmpty())
            qunsetenv("ZELIMO_HOME");
        else
            qputenv("ZELIMO_HOME", FAnterior);
    }
    QString Caminho(const QString &relativo) const { return FDir.filePath(relativo); }

private:
    QTemporaryDir FDir;
    QByteArray FAnterior;
};

} // namespace

TEST(StartupSplash, ShowsItsTextsAndKeepsTheBuiltInPictureWithoutAFile) {
    PastaPrograma pasta;
    TFrmSplash splash;
    const QImage antes = splash.Image1->pixmap().toImage();
    splash.show();
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Controle Comercial de Zelimos"));
    EXPECT_EQ(splash.lblTitulo->text(), QStringLiteral("Controle de Zelimos"));
    EXPECT_EQ(splash.lblCarregando->text(), QStringLiteral("Carregando: "));
    EXPECT_EQ(splash.size(), QSize(376, 380));
    EXPECT_EQ(splash.Image1->pixmap().toImage(), antes);
}

TEST(StartupSplash, LoadsTheBackgroundFromTheProgramFolder) {
    PastaPrograma pasta;
    ASSERT_TRUE(QDir().mkpath(pasta.Caminho(QStringLiteral("imagens"))));
    QImage fundo(20, 10, QImage::Format_RGB32);
    fundo.fill(Qt::red);
    // Found whatever the case of its name.
    ASSERT_TRUE(fundo.save(pasta.Caminho(QStringLiteral("imagens/fundosplash.JPG")), "JPG"));
    TFrmSplash splash;
    splash.show();
    EXPECT_EQ(splash.Image1->pixmap().size(), QSize(20, 10));
}

TEST(StartupSplash, ProgressIsClampedByItsMaximum) {
    TFrmSplash splash;
    splash.Progresso(0, 82, 0);
    splash.Avanca(80);
    splash.Avanca(3);
    EXPECT_EQ(splash.ProgressBar1->value(), 82);
    splash.Carregando(QStringLiteral("Carregando: Aplicando Update 5 no BD."));
    EXPECT_EQ(splash.lblCarregando->text(), QStringLiteral("Carregando: Aplicando Update 5 no BD."));
}
