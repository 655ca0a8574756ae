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

// Where the last line starts: after the line break that ends the line before it.
std::size_t StartOfLastLine(const std::string& Text, bool EndedWithLineBreak) {
    const std::size_t end = Text.size() - (EndedWithLineBreak && !Text.empty() ? 2 : 0);
    const std::size_t previousBreak = end == 0 ? std::string::npos : Text.rfind("\r\n", end - 1);
    return previousBreak == std::string::npos ? 0 : previousBreak + 2;
}

} // namespace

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
        connect(document(), &QTextDocument::contentsChange, this, [this] {
            if (!changingByProgram) {
                ansiCurrent = false;
            }
        });
    }

    // The whole text in the ANSI code page, CR LF between lines. The program's own changes
    // keep it up to date, so that saving a long history need not read the box; after a change
    // by the user it is read afresh when next asked for.
    const std::string& Ansi() {
        if (!ansiCurrent) {
            ansi = ToAnsiLines(document()->toRawText());
            ansiCurrent = true;
        }
        return ansi;
    }
    void AppendAnsi(const std::string& Bytes) {
        if (ansiCurrent) {
            ansi += Bytes;
        }
    }
    void EraseLastAnsiLine(bool EndedWithLineBreak) {
        if (ansiCurrent) {
            ansi.erase(StartOfLastLine(ansi, EndedWithLineBreak));
        }
    }
    void ForgetAnsi() { ansiCurrent = false; }

    // Changes the text as the program does: the caret moves to the change and the user's undo
    // history is dropped, so that undo cannot bring back a state the program never had.
    template <class Change> void ChangeByProgram(Change&& change) {
        QTextDocument* text = document();
        QTextCursor cursor(text);
        text->setUndoRedoEnabled(false);
        changingByProgram = true;
        change(cursor);
        changingByProgram = false;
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

private:
    std::string ansi;
    bool ansiCurrent = true;
    bool changingByProgram = false;
};

int TMemoLines::Count() const {
    const QTextDocument& text = *memo.document();
    return text.blockCount() - (EndsWithLineBreak(text) ? 1 : 0);
}

void TMemoLines::Add(const std::string& Line) {
    const QString line = FromAnsi(Line);
    const QChar lineBreak = QChar::ParagraphSeparator;
    const bool endsWithLineBreak = EndsWithLineBreak(*memo.document());
    // One change that reaches into the last line: the box then lays out and repaints only the
    // lines that changed and scrolls the others, instead of repainting every line in view.
    memo.ChangeByProgram([&](QTextCursor& cursor) {
        cursor.movePosition(QTextCursor::End);
        if (!endsWithLineBreak) {
            cursor.insertText(lineBreak + line);
        } else if (cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor)) {
            // The line break before the empty last line is written anew.
            cursor.insertText(lineBreak + line + lineBreak);
        } else {
            cursor.insertText(line + lineBreak);
        }
    });
    memo.AppendAnsi(endsWithLineBreak ? WithCrLf(Line) + "\r\n" : "\r\n" + WithCrLf(Line));
}

void TMemoLines::Delete(int Index) {
    const QTextBlock line = memo.document()->findBlockByNumber(Index);
    if (!line.isValid()) {
        return;
    }
    const int count = Count();
    const bool endsWithLineBreak = EndsWithLineBreak(*memo.document());
    memo.ChangeByProgram([&](QTextCursor& cursor) {
        cursor.setPosition(line.position());
        // The line goes with the line break that ends it; a last line has none.
        const QTextBlock next = line.next();
        const int end = next.isValid() ? next.position() : line.position() + line.length() - 1;
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
    if (Index == count - 1) {
        memo.EraseLastAnsiLine(endsWithLineBreak);
    } else if (Index < count - 1) {
        memo.ForgetAnsi();
    }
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
