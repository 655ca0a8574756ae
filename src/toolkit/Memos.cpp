#include "toolkit/Memos.h"

#include "toolkit/Ansi.h"
#include "toolkit/KeyCharacters.h"
#include "toolkit/TextFile.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// A plain text box that holds only what the ANSI code page can: anything else becomes "?" as
// it is typed, pasted or dropped.
class MemoWidget : public QPlainTextEdit {
public:
    MemoWidget() {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTabChangesFocus(true);
        // The selection is hidden while the box does not have the focus.
        QPalette colours = palette();
        colours.setColor(QPalette::Inactive, QPalette::Highlight,
                         colours.color(QPalette::Inactive, QPalette::Base));
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         colours.color(QPalette::Inactive, QPalette::Text));
        setPalette(colours);
    }

    // Changes the text as the program does: the caret moves to the change and the user's undo
    // history is dropped, so that undo cannot bring back a state the program never had.
    template <class Change> void ChangeByProgram(Change&& change) {
        QTextDocument* text = document();
        QTextCursor cursor(text);
        text->setUndoRedoEnabled(false);
        change(cursor);
        text->setUndoRedoEnabled(true);
        setTextCursor(cursor);
        ensureCursorVisible();
    }

protected:
    void keyPressEvent(QKeyEvent* Event) override {
        // Shift+Enter would break the line inside the line, a break that no line count or file
        // can hold; with Shift or Ctrl, Enter breaks it as Enter alone does.
        const auto lineModifiers = Qt::ShiftModifier | Qt::ControlModifier;
        if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
            (Event->modifiers() & lineModifiers)) {
            QKeyEvent enter(Event->type(), Event->key(), Event->modifiers() & ~lineModifiers, "\r",
                            Event->isAutoRepeat());
            QPlainTextEdit::keyPressEvent(&enter);
            Event->setAccepted(enter.isAccepted());
            return;
        }
        const QString text = Event->text();
        if (!text.isEmpty() && !FitsAnsi(text) && !TypedCharacters(*Event).empty()) {
            insertPlainText(AnsiOnly(text));
            Event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(Event);
    }

    void inputMethodEvent(QInputMethodEvent* Event) override {
        if (FitsAnsi(Event->commitString())) {
            QPlainTextEdit::inputMethodEvent(Event);
            return;
        }
        QInputMethodEvent ansi(Event->preeditString(), Event->attributes());
        ansi.setCommitString(AnsiOnly(Event->commitString()), Event->replacementStart(),
                             Event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&ansi);
    }

    void insertFromMimeData(const QMimeData* Source) override {
        if (Source->hasText()) {
            insertPlainText(AnsiOnly(Source->text()));
        }
    }
};

namespace {

bool EndsWithLineBreak(const QTextDocument& Text) {
    return Text.lastBlock().length() == 1;
}

} // namespace

int TMemoLines::Count() const {
    const QTextDocument& text = *memo.document();
    return text.blockCount() - (EndsWithLineBreak(text) ? 1 : 0);
}

void TMemoLines::Add(const std::string& Line) {
    const bool endsWithLineBreak = EndsWithLineBreak(*memo.document());
    memo.ChangeByProgram([&](QTextCursor& cursor) {
        cursor.movePosition(QTextCursor::End);
        if (endsWithLineBreak) {
            cursor.insertText(FromAnsi(Line));
            cursor.insertBlock();
        } else {
            cursor.insertBlock();
            cursor.insertText(FromAnsi(Line));
        }
    });
}

void TMemoLines::Delete(int Index) {
    const QTextBlock line = memo.document()->findBlockByNumber(Index);
    if (!line.isValid()) {
        return;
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
    // One pass over the raw text, whose lines are apart by paragraph separators.
    return ToAnsiLines(memo.document()->toRawText());
}

void TMemoLines::SaveToFile(const std::string& FileName) const {
    SaveTextFile(FileName, Text());
}

TMemo::TMemo(TForm& Owner)
    : TControl(Owner, new MemoWidget)
    , Lines(std::make_unique<TMemoLines>(*static_cast<MemoWidget*>(Widget()))) {}
