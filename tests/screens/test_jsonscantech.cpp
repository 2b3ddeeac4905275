// The viewer of a refused cancellation's document: the text read-only, "Fechar" closes it.
#include "uFrmJsonScantech.h"

#include "ZelimoTest.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class JsonScantechTest : public ZelimoTest {};

TEST_F(JsonScantechTest, ShowsTheDocumentReadOnlyUntilClosed) {
    // The handler is registered before MostraJsonScantech runs, because that call is what opens
    // the form.
    Dialogs.ExpectForm<TFrmJsonScantech>([](TFrmJsonScantech &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Json integração Scantech"));
        EXPECT_EQ(f.MemoDados->toPlainText(), QStringLiteral("{\n    \"numero\": \"-123\"\n}"));
        EXPECT_TRUE(f.MemoDados->isReadOnly());
        EXPECT_EQ(f.Button1->text(), QStringLiteral("Fechar"));
        // Shown explicitly, so that the later isVisible check proves the click hid the form.
        f.show();
        f.Button1->click();
        EXPECT_FALSE(f.isVisible());
        return mrCancel;
    });
    // The input has CRLF line ends, but toPlainText joins lines with a bare \n, so the text
    // expected above has no \r.
    MostraJsonScantech(QStringLiteral("{\r\n    \"numero\": \"-123\"\r\n}"));
    Dialogs.VerifyAllShown();
}

} // namespace
