#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class AnsiText;
class QMenu;
class SelectionMimeData;

// A plain text box that holds only what the ANSI code page can: anything else becomes "?" as
// it is typed, pasted or dropped. What is copied out of it is its text exactly, made only when
// it is pasted.
class MemoWidget : public QPlainTextEdit {
public:
    MemoWidget();
    ~MemoWidget() override;

    // Changes the text from the position From on, as the program does: the caret moves to the
    // change and the user's undo history is dropped, so that undo cannot bring back a state
    // the program never had.
    template <class Change> void ChangeByProgram(int From, Change&& change) {
        KeepCopiesFrom(From);
        QTextDocument* text = document();
        text->setUndoRedoEnabled(false);
        QTextCursor cursor(text);
        // Inside one edit block the cursor does not measure its place in the line after every
        // step, each a look-up in a document as long as the text; it does so when it next
        // moves up or down.
        cursor.beginEditBlock();
        change(cursor);
        cursor.endEditBlock();
        text->setUndoRedoEnabled(true);
        ShowCaretAt(cursor);
    }

    // The whole text in the ANSI code page, lines separated by CR LF.
    std::string AnsiLines() const;

protected:
    bool event(QEvent* Event) override;
    bool viewportEvent(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* Source) override;

private:
    // The part of the text a change may alter, from From up to To.
    struct Reach {
        int From;
        int To;
    };

    void KeepCopiesFrom(int Position);
    void KeepCopiesBetween(const Reach& Change);
    Reach ReachOfAKey() const;
    bool WithCopiesKept(const std::optional<Reach>& Change, const std::function<bool()>& Handle);
    void ShowCaretAt(const QTextCursor& Caret);
    void PaintPart(const QRect& Part);
    void RepaintFrom(const QTextBlock& Line, bool LinesRemoved);

    AnsiText* ansi;
    // What was copied or selected and not yet pasted, read from the text until it changes.
    mutable std::vector<QPointer<SelectionMimeData>> copies;
    // Set while handling input that may take the selection away right after copying it (a cut,
    // a drag, the context menu): the copy is then made at once.
    bool copyAtOnce = false;
    // The context menu runs its Cut after the event that opened it: while it is open, copies are
    // made at once too.
    QPointer<QMenu> openMenu;
};
