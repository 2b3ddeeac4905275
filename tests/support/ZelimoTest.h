// Base fixture of the terminal's test cases: a fresh program folder, the scripted dialogs (every expected box
// must have been shown by the end of the case) and the test clock, with the application object as a program
// that has not run yet.
#pragma once

#include "Dialogs.h"
#include "Forms.h"
#include "ProgramFolder.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "TestClock.h"

#include <functional>
#include <gtest/gtest.h>
#include <QProcessEnvironment>
#include <QString>

class ZelimoTest : public ::testing::Test {
protected:
    ZelimoTest();
    ~ZelimoTest() override;
    void SetUp() override;
    void TearDown() override;

    // Where the case's till database lives: Dados/DADOS.FDB of the program folder, as the terminal finds it.
    // The per-case till database (TillDatabase) is copied there when a case asks for it.
    virtual QString TillDatabasePath() const;

    // Lets the message loop run for real time (Qt timers of the screens, such as a one-shot check after 500
    // ms).
    static void ProcessEventsFor(int ms);
    // Lets the message loop run until the condition holds or the time is up; returns the condition.
    static bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);
    // The environment of the terminal started as a program by a case: no display of its own, and every box
    // and form it shows written to its standard error, to be read back.
    static QProcessEnvironment AmbienteTerminal();

    // Declared in this order: the folder is made first and removed last.
    TestProgramFolder Folder;
    ScriptedDialogs Dialogs;
    TestClock Clock;

private:
    // The test scheduler's default printer queue when the case began: put back at its end with the case's
    // print jobs gone, so no case depends on the printer settings or the jobs an earlier one left.
    QString FFilaPadrao;
};
