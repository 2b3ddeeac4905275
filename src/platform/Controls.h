// The screen's cursor: Screen->Cursor = crHourGlass while a long step runs, crDefault when it ends.
#pragma once

enum TCursor : int {
    crDefault = 0,
    crArrow = -2,
    crHourGlass = -11,
    crSQLWait = -17,
    crHandPoint = -21,
};

class TScreen {
public:
    // Assigning sets the cursor of every window of the program; crDefault gives each window its own back.
    class TCursorProperty {
    public:
        TCursorProperty &operator=(TCursor cursor);
        operator TCursor() const { return FValue; }

    private:
        TCursor FValue = crDefault;
        bool FOverridden = false;
    };

    TCursorProperty Cursor;
};

extern TScreen *const Screen;
