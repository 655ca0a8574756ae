#pragma once

#include <QPlainTextDocumentLayout>
#include <QTimer>

#include <functional>

// The line layout of a multi-line text box. For a change that leaves no old text after it, such
// as a line added at the end or the last line removed, it hands the repaint to the box: only the
// lines from the change down need it, where Qt would repaint every line in view.
class MemoLayout : public QPlainTextDocumentLayout {
public:
    // The line the change starts in, and whether it took lines away.
    using RepaintFromLine = std::function<void(const QTextBlock& Line, bool LinesRemoved)>;

    MemoLayout(QTextDocument* Text, RepaintFromLine RepaintFrom);

protected:
    void documentChanged(int From, int CharsRemoved, int CharsAdded) override;

private:
    void PrepareLinesBetween(int First, int Last);
    void PrepareSomeLines();
    static void ForgetLinesOf(const QTextBlock& Line);

    RepaintFromLine repaintFrom;
    int lines;
    // The lines, by number, that came in many at once and may still lack their layout.
    int firstUnprepared = 0;
    int lastUnprepared = -1;
    QTimer preparing;
};
