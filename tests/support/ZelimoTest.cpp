#include "ZelimoTest.h"

#include <QCoreApplication>
#include <QEvent>

ZelimoTest::ZelimoTest() {
    Application->Reset();
}

ZelimoTest::~ZelimoTest() {
    Application->Reset();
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
