#include "toolkit/MemoWidget.h"

#include "toolkit/Ansi.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace {

// The box holds at least this many of the last lines of a long text, far more than any view
// shows, and at most twice as many, so that lines go out of it or come back only rarely.
constexpr int TailLines = 1000;

// Where the line that ends at End begins: after the CR LF before it.
std::size_t StartOfLineEndingAt(const std::string& Text, std::size_t End) {
    const std::size_t previousBreak = End == 0 ? std::string::npos : Text.rfind("\r\n", End - 1);
    return previousBreak == std::string::npos ? 0 : previousBreak + 2;
}

// Where the last Count lines before Start begin; Start is where a line begins.
std::size_t StartOfLinesBefore(const std::string& Text, std::size_t Start, int Count) {
    for (int line = 0; line < Count && Start > 0; ++line) {
        Start = StartOfLineEndingAt(Text, Start - 2);
    }
    return Start;
}

// Where the line Count lines after Start begins; Start is where a line begins.
std::size_t StartOfLinesAfter(const std::string& Text, std::size_t Start, int Count) {
    for (int line = 0; line < Count; ++line) {
        Start = Text.find("\r\n", Start) + 2;
    }
    return Start;
}

} // namespace

const std::string& MemoWidget::Ansi() {
    if (!ansiCurrent) {
        ansi.resize(bytesAbove);
        ansi += ToAnsiLines(document()->toRawText());
        ansiCurrent = true;
    }
    return ansi;
}

void MemoWidget::AppendAnsi(const std::string& Bytes) {
    if (ansiCurrent) {
        ansi += Bytes;
    }
}

void MemoWidget::EraseLastAnsiLine(bool EndedWithLineBreak) {
    if (ansiCurrent) {
        const bool lineBreakAtEnd = EndedWithLineBreak && !ansi.empty();
        ansi.erase(StartOfLineEndingAt(ansi, ansi.size() - (lineBreakAtEnd ? 2 : 0)));
    }
}

void MemoWidget::ReachIn() {
    if (linesAbove == 0) {
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ShowLinesAbove(linesAbove);
    QGuiApplication::restoreOverrideCursor();
}

// While the user is in the box or a screen reader reads it, any line may be reached next. The
// lines the view may show above the caret stay in the box.
void MemoWidget::KeepTail(const QTextCursor& Caret) {
    if (window()->focusWidget() == this || QAccessible::isActive()) {
        return;
    }
    const int lines = document()->blockCount();
    if (lines > 2 * TailLines) {
        const int linesToHide = std::min(lines, Caret.blockNumber()) - TailLines;
        if (linesToHide > 0) {
            HideFirstLines(linesToHide);
        }
    } else if (linesAbove > 0 && lines < TailLines / 2) {
        ShowLinesAbove(std::min(linesAbove, TailLines - lines));
    }
}

// The view counts its place from the box's first line: it moves down by the lines that come,
// so that it shows what it showed.
void MemoWidget::ShowLinesAbove(int Count) {
    const std::size_t start = StartOfLinesBefore(ansi, bytesAbove, Count);
    const QString lines = FromAnsiLines(std::string_view(ansi).substr(start, bytesAbove - start));
    const int firstShown = verticalScrollBar()->value();
    QTextCursor cursor(document());
    ChangeQuietly(cursor, [&lines](QTextCursor& Start) { Start.insertText(lines); });
    linesAbove -= Count;
    bytesAbove = start;
    verticalScrollBar()->setValue(firstShown + Count);
}

// The view needs no care: the caret, far below the lines that go, is shown next.
void MemoWidget::HideFirstLines(int Count) {
    const std::size_t end = StartOfLinesAfter(Ansi(), bytesAbove, Count);
    QTextCursor cursor(document());
    ChangeQuietly(cursor, [this, Count](QTextCursor& Start) {
        Start.setPosition(document()->findBlockByNumber(Count).position(), QTextCursor::KeepAnchor);
        Start.removeSelectedText();
    });
    linesAbove += Count;
    bytesAbove = end;
}

void MemoWidget::accessibilityActiveChanged(bool Active) {
    if (Active) {
        ReachIn();
    }
}

void MemoWidget::focusInEvent(QFocusEvent* Event) {
    ReachIn();
    QPlainTextEdit::focusInEvent(Event);
}

void MemoWidget::wheelEvent(QWheelEvent* Event) {
    ReachIn();
    QPlainTextEdit::wheelEvent(Event);
}

void MemoWidget::dragEnterEvent(QDragEnterEvent* Event) {
    ReachIn();
    QPlainTextEdit::dragEnterEvent(Event);
}
