#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

class QTextDocument;

// A text box's text in the ANSI code page, a byte for each character and LF for each line
// break, kept in step with every change: saving or copying a long history then need not walk
// the box's text piece by piece, which takes longer than writing it to the disk.
class AnsiText : public QObject {
public:
    // Follows the changes of Text, which owns it.
    explicit AnsiText(QTextDocument& Text);

    // Nothing while the text holds a character that has no byte.
    std::optional<std::string_view> Bytes() const;
    // The text between the positions From and To, lines separated by LF or, read from the box,
    // by paragraph separators.
    QString Between(int From, int To) const;
    // The same in UTF-8, lines separated by LF.
    QByteArray Utf8Between(int From, int To) const;

private:
    void Change(int From, int Removed, int Added);

    QTextDocument& text;
    mutable std::string bytes;
    // Set when the bytes are no longer the text's: they are made again when next asked for.
    mutable bool stale = true;
};
