#include "toolkit/Memos.h"

#include "toolkit/Ansi.h"
#include "toolkit/MemoWidget.h"
#include "toolkit/TextFile.h"

#include <QTextBlock>

namespace {

bool EndsWithLineBreak(const QTextDocument& Text) {
    return Text.lastBlock().length() == 1;
}

// The box breaks a line at every CR, LF or CR LF in it.
std::string WithCrLf(const std::string& Line) {
    std::string text;
    text.reserve(Line.size());
    for (std::size_t index = 0; index < Line.size(); ++index) {
        if (Line[index] != '\r' && Line[index] != '\n') {
            text += Line[index];
            continue;
        }
        if (Line[index] == '\r' && index + 1 < Line.size() && Line[index + 1] == '\n') {
            ++index;
        }
        text += "\r\n";
    }
    return text;
}

} // namespace

int TMemoLines::Count() const {
    const QTextDocument& text = *memo.document();
    return memo.LinesAbove() + text.blockCount() - (EndsWithLineBreak(text) ? 1 : 0);
}

// The ANSI text changes first: a change by the program may move lines out of the box, and
// these are then taken from it.
void TMemoLines::Add(const std::string& Line) {
    const QString line = FromAnsi(Line);
    const QChar lineBreak = QChar::ParagraphSeparator;
    const bool endsWithLineBreak = EndsWithLineBreak(*memo.document());
    memo.AppendAnsi(endsWithLineBreak ? WithCrLf(Line) + "\r\n" : "\r\n" + WithCrLf(Line));
    memo.ChangeByProgram([&](QTextCursor& cursor) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(endsWithLineBreak ? line + lineBreak : lineBreak + line);
    });
}

void TMemoLines::Delete(int Index) {
    if (Index >= 0 && Index < memo.LinesAbove()) {
        memo.ReachIn();
    }
    const QTextBlock line = memo.document()->findBlockByNumber(Index - memo.LinesAbove());
    if (!line.isValid()) {
        return;
    }
    const int count = Count();
    if (Index == count - 1) {
        memo.EraseLastAnsiLine(EndsWithLineBreak(*memo.document()));
    } else if (Index < count - 1) {
        memo.ForgetAnsi();
    }
    memo.ChangeByProgram([&](QTextCursor& cursor) {
        cursor.setPosition(line.position());
        // The line goes with the line break that ends it; a last line has none.
        const QTextBlock next = line.next();
        const int end = next.isValid() ? next.position() : line.position() + line.length() - 1;
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
}

std::string TMemoLines::Text() const {
    return memo.Ansi();
}

void TMemoLines::SaveToFile(const std::string& FileName) const {
    SaveTextFile(FileName, memo.Ansi());
}

TMemo::TMemo(TForm& Owner)
    : TControl(Owner, new MemoWidget)
    , Lines(std::make_unique<TMemoLines>(*static_cast<MemoWidget*>(Widget()))) {}
