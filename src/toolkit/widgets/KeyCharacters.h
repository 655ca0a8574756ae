#pragma once

#include <string>

class QKeyEvent;

// The characters a key sends to the focused control, in the ANSI code page, as Windows makes
// them: Backspace 8, Enter 13, Escape 27, Ctrl+A .. Ctrl+Z 1 .. 26, Ctrl+Enter 10,
// Ctrl+Backspace 127, printable characters as typed. Keys without a character (Delete, the
// arrows, Home, End, Insert) give none.
std::string TypedCharacters(const QKeyEvent& Event);

bool IsPrintable(char Character);
