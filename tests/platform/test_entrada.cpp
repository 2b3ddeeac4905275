/*
 * Checks that blocking input is a switch, not a count: keys typed meanwhile are lost, not kept for
 * later, and one release undoes two blocks.
 */
#include "Entrada.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>

TEST(BloqueioEntrada, KeysDoNotReachTheWindowsWhileBlocked) {
    QLineEdit campo;
    campo.show();
    BlockInput(true);
    BlockInput(true); // twice is once
    EXPECT_TRUE(InputBlocked());
    QTest::keyClicks(&campo, QStringLiteral("12"));
    EXPECT_TRUE(campo.text().isEmpty());
    BlockInput(false);
    EXPECT_FALSE(InputBlocked());
    QTest::keyClicks(&campo, QStringLiteral("34"));
    EXPECT_EQ(campo.text(), QStringLiteral("34"));
}
