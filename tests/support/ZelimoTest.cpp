#include "ZelimoTest.h"

#include "CupsServer.h"
#include "uDmConexao.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

ZelimoTest::ZelimoTest() {
    Application->Reset();
    // Each case starts as a start does: nobody told of a server out of reach yet.
    MarcaServidorInacessivelAvisado(false);
    if (CupsServer *cups = CupsServer::Running()) FFilaPadrao = cups->DefaultQueue();
}

ZelimoTest::~ZelimoTest() {
    Application->Reset();
    if (CupsServer *cups = CupsServer::Running()) {
        EXPECT_TRUE(cups->Settle()) << cups->Error().toStdString();
        EXPECT_TRUE(cups->RestoreDefault(FFilaPadrao)) << cups->Error().toStdString();
    }
}

void ZelimoTest::SetUp() {}

void ZelimoTest::TearDown() {
    // Process what the case left queued (deferred deletes, replies) while its seams are still in place.
    Application->ProcessMessages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Dialogs.VerifyAllShown();
}

QString ZelimoTest::TillDatabasePath() const {
    return Folder.Path(QStringLiteral("Dados/DADOS.FDB"));
}

QProcessEnvironment ZelimoTest::AmbienteTerminal() {
    auto ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ambiente.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zelimo.caixas.info=true"));
    return ambiente;
}

void ZelimoTest::ProcessEventsFor(int ms) {
    WaitUntil([] { return false; }, ms);
}

bool ZelimoTest::WaitUntil(const std::function<bool()> &condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
