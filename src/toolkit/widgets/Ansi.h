#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

// The ANSI code page, Windows-1252, at the boundary between the widgets and the handlers.

// A character that Windows-1252 cannot hold becomes "?".
std::string ToAnsi(const QString& Text);
// The same for a document's text, whose paragraph separators become CR LF.
std::string ToAnsiLines(const QString& Text);
QString FromAnsi(const std::string& Text);
QString FromAnsi(std::string_view Text);
// A byte for every character of a document's text, LF for a paragraph separator: nothing when a
// character has no byte, since then the bytes no longer stand one for one for the characters.
std::optional<std::string> ToAnsiCharacters(const QString& Text);
// Bytes whose lines are separated by LF, with CR LF instead.
std::string WithCrLf(std::string_view Lines);
// The UTF-8 of ANSI bytes.
QByteArray Utf8FromAnsi(std::string_view Text);
// Whether every character of the text has a place in Windows-1252.
bool FitsAnsi(const QString& Text);
// The text with every character that Windows-1252 cannot hold turned into "?".
QString AnsiOnly(const QString& Text);
