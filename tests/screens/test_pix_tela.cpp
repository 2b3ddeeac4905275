// The PIX QR codes as a customer's phone meets them: the static dialog and the dynamic charge screen painted
// on a till screen of each size the sales screen is made for, grabbed as shown and read by zbarimg, which
// must give back the payload; and Enter confirming the static dialog. Each screen size runs in a process of
// its own (the headless platform takes its screen from a configuration file when the process starts).
#include "LeituraQR.h"
#include "uControlesTela.h"
#include "uFrmFecharCupom.h"
#include "uFrmPixOnline.h"
#include "uFrmQrCode.h"
#include "uPixCD.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const char *const cTelaQR = "ZELIMO_TELA_QR";

QByteArray Carregado(const QString &payload) {
    return QByteArray("\xEF\xBB\xBF") + payload.toUtf8();
}

// What a phone needs of the picture on screen: the whole code in the picture at whole pixels per module, big
// enough to read, and the window within the screen.
void ConfereQuadro(const TQuadroQRCode &quadro, const QWidget &janela) {
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(tela.contains(janela.frameGeometry()))
        << janela.frameGeometry().width() << "x" << janela.frameGeometry().height();
    const QPixmap imagem = quadro.pixmap();
    ASSERT_FALSE(imagem.isNull());
    EXPECT_LE(imagem.width(), quadro.contentsRect().width());
    EXPECT_LE(imagem.height(), quadro.contentsRect().height());
    EXPECT_GE(quadro.PixelsPorModulo(), 3);
    EXPECT_EQ(imagem.width() % quadro.PixelsPorModulo(), 0);
}

// The checks on this process's screen (run by the case below in a child process).
void ConfereNestaTela() {
    const QString estatico = TFrmFecharCupom::MontaPayloadPix(
        QStringLiteral("123e4567-e89b-12d3-a456-426614174000"), QStringLiteral("PADARIA SÃO JOÃO"),
        QStringLiteral("SÃO PAULO"), 98.54);
    {
        TFrmQrCode qr;
        qr.xChavePix = estatico;
        qr.DefineDados({estatico, QString(), QStringLiteral("Empresa: PADARIA"), QString(),
                        QStringLiteral("Valor: 98.54")});
        qr.show();
        QApplication::processEvents();
        SCOPED_TRACE("static");
        ConfereQuadro(*qr.imFluxoQRCode, qr);
        EXPECT_EQ(BytesDoQR(qr.grab().toImage()), Carregado(estatico));
        qr.hide();
    }
    TACBrPixCD pix;
    pix.RecebedorNome = QStringLiteral("PADARIA SÃO JOÃO");
    pix.RecebedorCidade = QStringLiteral("SÃO PAULO");
    const QString dinamico = pix.GerarQRCodeDinamico(
        QStringLiteral("https://pix.example.invalid/qr/v2/cob/0123456789abcdef0123456789abcdef"));
    TFrmPixOnline online;
    online.show();
    online.TimerGerar->stop(); // no charge is created here: the picture alone is looked at
    // As an active charge shows it: the picture and the copy-and-paste text under it.
    online.imFluxoQRCode->DefineCodigo(TFrmQrCode::ImagemQRCode(dinamico, 1));
    online.edFluxoCopiaECola->setText(dinamico);
    online.pnFluxoQRCode->show();
    online.pnFluxoCopiaECola->show();
    QApplication::processEvents();
    SCOPED_TRACE("dynamic");
    ConfereQuadro(*online.imFluxoQRCode, online);
    EXPECT_EQ(BytesDoQR(online.grab().toImage()), Carregado(dinamico));
    online.hide();
}

} // namespace

TEST(PixTela, TheQrOnScreenScansToThePayloadOnEveryTillScreen) {
    if (qEnvironmentVariableIsSet(cTelaQR)) {
        EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(),
                  QSize(qEnvironmentVariable(cTelaQR).section(QLatin1Char('x'), 0, 0).toInt(),
                        qEnvironmentVariable(cTelaQR).section(QLatin1Char('x'), 1, 1).toInt()));
        ConfereNestaTela();
        return;
    }
    QTemporaryDir pasta;
    for (const QSize tela : {QSize(1024, 768), QSize(1366, 768)}) {
        const QString nome = QStringLiteral("%1x%2").arg(tela.width()).arg(tela.height());
        SCOPED_TRACE(nome.toStdString());
        const QString configuracao = pasta.filePath(nome + QStringLiteral(".json"));
        QFile arquivo(configuracao);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(
            QStringLiteral(R"({"screens": [{"name": "caixa", "x": 0, "y": 0, "width": %1, "height": %2,
                                      "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(tela.width())
                .arg(tela.height())
                .toUtf8());
        arquivo.close();
        QProcess filho;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"),
                        QStringLiteral("offscreen:configfile=") + configuracao);
        ambiente.insert(QLatin1String(cTelaQR), nome);
        filho.setProcessEnvironment(ambiente);
        filho.setProcessChannelMode(QProcess::MergedChannels);
        filho.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=PixTela.TheQrOnScreenScansToThePayloadOnEveryTillScreen")});
        ASSERT_TRUE(filho.waitForFinished(120000));
        const QString saida = QString::fromUtf8(filho.readAll());
        EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString();
        EXPECT_TRUE(saida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << saida.toStdString();
    }
}

// Enter confirms the payment wherever the focus is but on another button, which Enter presses.
TEST(PixTela, EnterConfirmsTheStaticDialog) {
    const struct {
        const char *Foco;
        bool Confirmado;
    } casos[] = {{"BtnConfirmar", true}, {"MemoDados", true}, {"BtnCancelar", false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Foco);
        TFrmQrCode qr;
        qr.xChavePix = QStringLiteral("000201");
        qr.show();
        QApplication::processEvents();
        qr.activateWindow();
        QWidget *foco = qr.findChild<QWidget *>(QLatin1String(c.Foco));
        ASSERT_NE(foco, nullptr);
        foco->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), foco);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(foco, &enter);
        EXPECT_EQ(qr.sOk, c.Confirmado);
        EXPECT_FALSE(qr.isVisible());
        if (c.Foco == std::string("BtnConfirmar")) {
            // Opened, the dialog's focus is on "Confirmar": Enter at once confirms.
            TFrmQrCode outro;
            outro.xChavePix = QStringLiteral("000201");
            outro.show();
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), outro.BtnConfirmar);
        }
    }
}
