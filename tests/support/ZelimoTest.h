// Base fixture of the terminal's test cases: a fresh program folder, the scripted dialogs (every expected box
// must have been shown by the end of the case) and the test clock, with the application object as a program
// that has not run yet.
#pragma once

#include "Dialogs.h"
#include "Forms.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "TestClock.h"

#include <gtest/gtest.h>

class ZelimoTest : public ::testing::Test {
protected:
    ZelimoTest();
    ~ZelimoTest() override;
    void SetUp() override;
    void TearDown() override;

    // Where the case's till database lives: Dados/DADOS.FDB of the program folder, as the terminal finds it.
    // The per-case till database (TillDatabase) is copied there when a case asks for it.
    virtual QString TillDatabasePath() const;

    // Declared in this order: the folder is made first and removed last.
    TestProgramFolder Folder;
    ScriptedDialogs Dialogs;
    TestClock Clock;
};
