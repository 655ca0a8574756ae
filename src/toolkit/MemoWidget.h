#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <string>

// A plain text box that holds only what the ANSI code page can: anything else becomes "?" as
// it is typed, pasted or dropped.
class MemoWidget : public QPlainTextEdit {
public:
    MemoWidget();

    // The whole text in the ANSI code page, CR LF between lines. The program's own changes
    // keep it up to date, so that saving a long history need not read the box; after a change
    // by the user it is read afresh when next asked for.
    const std::string& Ansi();
    void AppendAnsi(const std::string& Bytes);
    void EraseLastAnsiLine(bool EndedWithLineBreak);
    void ForgetAnsi() { ansiCurrent = false; }

    // Changes the text as the program does: the caret moves to the change and the user's undo
    // history is dropped, so that undo cannot bring back a state the program never had.
    template <class Change> void ChangeByProgram(Change&& change) {
        QTextDocument* text = document();
        QTextCursor cursor(text);
        text->setUndoRedoEnabled(false);
        changingByProgram = true;
        // Inside one edit block the cursor does not measure its place in the line after every
        // step, each a look-up in a document as long as the history; it does so when it next
        // moves up or down.
        cursor.beginEditBlock();
        change(cursor);
        cursor.endEditBlock();
        changingByProgram = false;
        text->setUndoRedoEnabled(true);
        ShowCaretAt(cursor);
    }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void insertFromMimeData(const QMimeData* Source) override;

private:
    void ShowCaretAt(const QTextCursor& Caret);
    void PaintPart(const QRect& Part);
    void RepaintFrom(const QTextBlock& Line, bool LinesRemoved);

    std::string ansi;
    bool ansiCurrent = true;
    bool changingByProgram = false;
};
