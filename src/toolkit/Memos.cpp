/*
 * Works on a memo's lines directly in its widget's document and keeps no line list, so counts and
 * indexes follow what the user types. Edits go through ChangeByProgram; saving hands the whole
 * text to SaveTextFile, whose exceptions reach the caller.
 */
#include "toolkit/Memos.h"

#include "toolkit/files/TextFile.h"
#include "toolkit/widgets/Ansi.h"
#include "toolkit/widgets/MemoWidget.h"

#include <QTextBlock>

namespace {

bool EndsWithLineBreak(const QTextDocument& Text) {
    // A block's length includes its separator, so 1 means an empty last block; an empty text
    // therefore counts as ending with a break.
    return Text.lastBlock().length() == 1;
}

} // namespace

int TMemoLines::Count() const {
    const QTextDocument& text = *memo.document();
    return text.blockCount() - (EndsWithLineBreak(text) ? 1 : 0);
}

void TMemoLines::Add(const std::string& Line) {
    const QString line = FromAnsi(Line);
    const QChar lineBreak = QChar::ParagraphSeparator;
    const QTextDocument& text = *memo.document();
    const bool endsWithLineBreak = EndsWithLineBreak(text);
    // characterCount() includes Qt's final separator, so one less is the end of the text.
    memo.ChangeByProgram(text.characterCount() - 1, [&](QTextCursor& cursor) {
        cursor.movePosition(QTextCursor::End);
        // "a" becomes "a¶b", while "a¶" becomes "a¶b¶".
        cursor.insertText(endsWithLineBreak ? line + lineBreak : lineBreak + line);
    });
}

void TMemoLines::Delete(int Index) {
    const QTextBlock line = memo.document()->findBlockByNumber(Index);
    // An Index out of range changes nothing.
    if (!line.isValid()) {
        return;
    }
    memo.ChangeByProgram(line.position(), [&](QTextCursor& cursor) {
        cursor.setPosition(line.position());
        // The line goes with the line break that ends it; a last line has none.
        const QTextBlock next = line.next();
        const int end = next.isValid() ? next.position() : line.position() + line.length() - 1;
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
}

std::string TMemoLines::Text() const {
    return memo.AnsiLines();
}

void TMemoLines::SaveToFile(const std::string& FileName) const {
    SaveTextFile(FileName, Text());
}

TMemo::TMemo(TForm& Owner)
    : TControl(Owner, new MemoWidget)
    , Lines(std::make_unique<TMemoLines>(*static_cast<MemoWidget*>(Widget()))) {}
