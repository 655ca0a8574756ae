#pragma once

#include <QString>

#include <string>

// The ANSI code page, Windows-1252, at the boundary between the widgets and the handlers.

// A character that Windows-1252 cannot hold becomes "?".
std::string ToAnsi(const QString& Text);
// The same for a document's text, whose paragraph separators become CR LF.
std::string ToAnsiLines(const QString& Text);
QString FromAnsi(const std::string& Text);
// Whether every character of the text has a place in Windows-1252.
bool FitsAnsi(const QString& Text);
// The text with every character that Windows-1252 cannot hold turned into "?".
QString AnsiOnly(const QString& Text);
