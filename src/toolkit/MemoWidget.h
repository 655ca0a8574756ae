#pragma once

#include <QAccessible>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <string>

// A plain text box that holds only what the ANSI code page can: anything else becomes "?" as
// it is typed, pasted or dropped.
//
// While only the program writes a long text, the box holds its last lines alone and the lines
// above them are kept as ANSI text: every change then costs what it costs in a short text,
// however long the history grows. They come back into the box before the user can reach them:
// as it takes the focus (a click gives it), with the wheel, a key or a drag, or a screen reader.
class MemoWidget : public QPlainTextEdit, private QAccessible::ActivationObserver {
public:
    MemoWidget();
    ~MemoWidget() override;

    // The whole text in the ANSI code page, CR LF between lines. The program's own changes
    // keep it up to date, so that saving a long history need not read the box; after a change
    // by the user it is read afresh when next asked for.
    const std::string& Ansi();
    void AppendAnsi(const std::string& Bytes);
    void EraseLastAnsiLine(bool EndedWithLineBreak);
    void ForgetAnsi() { ansiCurrent = false; }

    // The lines of the text above the box's first line, held only as ANSI text.
    int LinesAbove() const { return linesAbove; }
    // Brings every line above back into the box; the view shows what it showed.
    void ReachIn();

    // Changes the text as the program does: the caret moves to the change and the user's undo
    // history is dropped, so that undo cannot bring back a state the program never had.
    template <class Change> void ChangeByProgram(Change&& change) {
        QTextCursor cursor(document());
        ChangeQuietly(cursor, change);
        KeepTail(cursor);
        ShowCaretAt(cursor);
    }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void insertFromMimeData(const QMimeData* Source) override;
    void focusInEvent(QFocusEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;

private:
    // A change for which the caller keeps the ANSI text itself, leaving no undo step behind.
    template <class Change> void ChangeQuietly(QTextCursor& Cursor, Change&& change) {
        QTextDocument* text = document();
        text->setUndoRedoEnabled(false);
        changingByProgram = true;
        // Inside one edit block the cursor does not measure its place in the line after every
        // step, each a look-up in a document as long as the text; it does so when it next
        // moves up or down.
        Cursor.beginEditBlock();
        change(Cursor);
        Cursor.endEditBlock();
        changingByProgram = false;
        text->setUndoRedoEnabled(true);
    }

    void accessibilityActiveChanged(bool Active) override;
    void KeepTail(const QTextCursor& Caret);
    void ShowLinesAbove(int Count);
    void HideFirstLines(int Count);
    void ShowCaretAt(const QTextCursor& Caret);
    void PaintPart(const QRect& Part);
    void RepaintFrom(const QTextBlock& Line, bool LinesRemoved);

    std::string ansi;
    bool ansiCurrent = true;
    bool changingByProgram = false;
    int linesAbove = 0;
    std::size_t bytesAbove = 0;
};
