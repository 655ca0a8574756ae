#include "toolkit/widgets/MemoLayout.h"

#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace {

// Lines given their layout at a time while the program waits for input: a few milliseconds.
constexpr int LinesPerSlice = 20000;
// Lines at the end, where records are added and the view follows them, that keep their lines
// laid out: more than any screen shows.
constexpr int LinesKeptLaidOut = 1000;

} // namespace

MemoLayout::MemoLayout(QTextDocument* Text, RepaintFromLine RepaintFrom)
    : QPlainTextDocumentLayout(Text)
    , repaintFrom(std::move(RepaintFrom))
    , lines(Text->blockCount()) {
    preparing.setSingleShot(true);
    connect(&preparing, &QTimer::timeout, this, &MemoLayout::PrepareSomeLines);
}

void MemoLayout::documentChanged(int From, int CharsRemoved, int CharsAdded) {
    const int linesBefore = std::exchange(lines, document()->blockCount());
    if (lines > linesBefore + 1) {
        const int first = document()->findBlock(From).blockNumber();
        PrepareLinesBetween(first, first + lines - linesBefore);
    }
    const bool oldTextFollows = From + CharsAdded < document()->characterCount() - 1;
    if (oldTextFollows) {
        QPlainTextDocumentLayout::documentChanged(From, CharsRemoved, CharsAdded);
        return;
    }
    {
        // The lines before the change keep their text and their places; the repaint that Qt
        // asks for here covers them all.
        const QSignalBlocker quiet(this);
        QPlainTextDocumentLayout::documentChanged(From, CharsRemoved, CharsAdded);
    }
    emit documentSizeChanged(documentSize());
    repaintFrom(document()->findBlock(From), lines < linesBefore);
    if (lines == linesBefore + 1) {
        ForgetLinesOf(document()->findBlockByNumber(lines - 1 - LinesKeptLaidOut));
    }
}

// When the widest line narrows, Qt measures every line laid out: a million records added one by
// one took a Backspace 115 ms. A line far above the end lets its lines go, and Qt lays it out
// again once it is shown; its place and height do not change, one line each.
void MemoLayout::ForgetLinesOf(const QTextBlock& Line) {
    if (Line.isValid() && Line.layout()->lineCount() > 0) {
        Line.layout()->clearLayout();
    }
}

// Lines that came in many at once, by a paste, have no layout yet, and when the widest line
// narrows Qt looks through every line's layout for the new widest, making each one missing:
// the first Backspace after pasting a long history took a fifth of a second. Each line is one
// added or typed by itself is laid out as it is shown at the end.
void MemoLayout::PrepareLinesBetween(int First, int Last) {
    if (firstUnprepared > lastUnprepared) {
        firstUnprepared = First;
        lastUnprepared = Last;
    } else {
        firstUnprepared = std::min(firstUnprepared, First);
        lastUnprepared = std::max(lastUnprepared, Last);
    }
    preparing.start(0);
}

// Only the layout is made, not the lines in it, as Qt's look for the widest line does.
void MemoLayout::PrepareSomeLines() {
    const int slice = std::min(LinesPerSlice, lastUnprepared - firstUnprepared + 1);
    QTextBlock line = document()->findBlockByNumber(firstUnprepared);
    for (int count = 0; count < slice && line.isValid(); ++count) {
        line.layout();
        line = line.next();
    }
    firstUnprepared += slice;
    if (!line.isValid() || firstUnprepared > lastUnprepared) {
        firstUnprepared = 0;
        lastUnprepared = -1;
        return;
    }
    preparing.start(0);
}
