/*
 * Turns a key event into ANSI bytes by trying Ctrl combinations, then fixed control keys, then the
 * event's own text, and separately tells printable bytes from control codes.
 */
#include "toolkit/widgets/KeyCharacters.h"

#include "toolkit/widgets/Ansi.h"

#include <QKeyEvent>

std::string TypedCharacters(const QKeyEvent& Event) {
    // Shift and the keypad flag don't count, so Ctrl+Shift+A still gives 1.
    const auto modifiers = Event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const int key = Event.key();
    if (modifiers == Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            return std::string(1, static_cast<char>(key - Qt::Key_A + 1));
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            return "\n";
        }
        if (key == Qt::Key_Backspace) {
            return "\x7f";
        }
        return {};
    }
    switch (key) {
    case Qt::Key_Backspace:
        return "\b";
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return "\r";
    case Qt::Key_Escape:
        return "\x1b";
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return {};
    default:
        break;
    }
    // Group switch selects characters on some layouts, so its text still counts; Alt or Meta stops
    // here.
    if (modifiers != Qt::NoModifier && modifiers != Qt::GroupSwitchModifier) {
        return {};
    }
    // A character beyond the first plane comes as two halves; the whole one decides.
    const QList<uint> characters = Event.text().toUcs4();
    if (characters.isEmpty() || !QChar::isPrint(characters.front())) {
        return {};
    }
    return ToAnsi(Event.text());
}

bool IsPrintable(char Character) {
    // Where char is signed, byte 0xE9 would compare as -23 and fail; unsigned, it is 233.
    const auto code = static_cast<unsigned char>(Character);
    return code >= 32 && code != 127;
}
