/*
 * Sets the program's mouse cursor through Qt's override cursor: assigning to Screen's Cursor maps
 * the value to a Qt shape and pushes, changes or restores one override.
 */
#include "Controls.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

Qt::CursorShape Shape(TCursor cursor) {
    switch (cursor) {
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crArrow:
    case crDefault:
        break;
    }
    return Qt::ArrowCursor;
}

TScreen TheScreen;

} // namespace

TScreen *const Screen = &TheScreen;

TScreen::TCursorProperty &TScreen::TCursorProperty::operator=(TCursor cursor) {
    FValue = cursor;
    if (cursor == crDefault) {
        if (FOverridden) QGuiApplication::restoreOverrideCursor();
        FOverridden = false;
    } else if (FOverridden) {
        // Qt stacks override cursors, so a second push would need two restores; changing the top
        // keeps one.
        QGuiApplication::changeOverrideCursor(QCursor(Shape(cursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(Shape(cursor)));
        FOverridden = true;
    }
    return *this;
}
