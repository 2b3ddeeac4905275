// Test entry: one application object for the whole run, headless, with the terminal's guarded event dispatch.
#include "Forms.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    TGuardedApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
