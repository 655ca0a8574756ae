#include "toolkit/widgets/MemoLayout.h"

#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>

#include <utility>

MemoLayout::MemoLayout(QTextDocument* Text, RepaintFromLine RepaintFrom)
    : QPlainTextDocumentLayout(Text)
    , repaintFrom(std::move(RepaintFrom))
    , lines(Text->blockCount()) {}

void MemoLayout::documentChanged(int From, int CharsRemoved, int CharsAdded) {
    const int linesBefore = std::exchange(lines, document()->blockCount());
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
}
