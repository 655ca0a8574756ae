#include "toolkit/widgets/MemoWidget.h"

#include "toolkit/widgets/Ansi.h"
#include "toolkit/widgets/AnsiText.h"
#include "toolkit/widgets/EditMenu.h"
#include "toolkit/widgets/KeyCharacters.h"
#include "toolkit/widgets/MemoLayout.h"
#include "toolkit/widgets/SelectionMimeData.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>
#include <limits>

namespace {

// The keys with which Qt's text box changes its text: what they type, and its editing keys.
bool KeyEdits(const QKeyEvent& Key) {
    if (Key.matches(QKeySequence::Copy) || Key.matches(QKeySequence::SelectAll)) {
        return false;
    }
    const QString text = Key.text();
    if (!text.isEmpty() && (text.front().isPrint() || text.front() == u'\r')) {
        return true;
    }
    for (const auto edit :
         {QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteStartOfWord,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::DeleteCompleteLine, QKeySequence::InsertParagraphSeparator,
          QKeySequence::InsertLineSeparator}) {
        if (Key.matches(edit)) {
            return true;
        }
    }
    return Key.key() == Qt::Key_Backspace || Key.key() == Qt::Key_Delete;
}

} // namespace

MemoWidget::MemoWidget() {
    auto* text = new QTextDocument(this);
    text->setDocumentLayout(new MemoLayout(text, [this](const QTextBlock& Line, bool LinesRemoved) {
        RepaintFrom(Line, LinesRemoved);
    }));
    text->documentLayout()->setPaintDevice(viewport());
    text->setDefaultFont(font());
    ansi = new AnsiText(*text);
    setDocument(text);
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

// What was copied stays pasteable once the box is gone.
MemoWidget::~MemoWidget() {
    KeepCopiesFrom(0);
}

QMimeData* MemoWidget::createMimeDataFromSelection() const {
    const QTextCursor selection = textCursor();
    auto* copy = new SelectionMimeData(*ansi, selection.selectionStart(), selection.selectionEnd());
    if (copyAtOnce || openMenu) {
        copy->KeepBetween(0, selection.selectionEnd());
        return copy;
    }
    std::erase_if(copies, [](const QPointer<SelectionMimeData>& Copy) { return Copy.isNull(); });
    copies.emplace_back(copy);
    return copy;
}

// A character without a byte, which only Qt's own menu of control characters types, has the
// text made from the box, as the bytes could not stand for it.
std::string MemoWidget::AnsiLines() const {
    const auto bytes = ansi->Bytes();
    return bytes ? WithCrLf(*bytes) : ToAnsiLines(document()->toRawText());
}

void MemoWidget::KeepCopiesFrom(int Position) {
    KeepCopiesBetween({Position, std::numeric_limits<int>::max()});
}

void MemoWidget::KeepCopiesBetween(const Reach& Change) {
    for (const QPointer<SelectionMimeData>& copy : copies) {
        if (copy) {
            copy->KeepBetween(Change.From, Change.To);
        }
    }
}

// Where a key may change the text: the selection, and around it the word and the line break
// that Backspace, Delete and their Ctrl forms may erase.
MemoWidget::Reach MemoWidget::ReachOfAKey() const {
    const QTextCursor selection = textCursor();
    QTextCursor start(document());
    start.setPosition(selection.selectionStart());
    start.movePosition(QTextCursor::PreviousWord);
    start.movePosition(QTextCursor::PreviousCharacter);
    start.movePosition(QTextCursor::StartOfBlock);
    QTextCursor end(document());
    end.setPosition(selection.selectionEnd());
    end.movePosition(QTextCursor::NextCharacter);
    end.movePosition(QTextCursor::NextWord);
    end.movePosition(QTextCursor::EndOfBlock);
    return {start.position(), end.position() + 1};
}

// Copies keep the part of their text that the input may change before it does, and find the
// rest of it where the change moved it.
bool MemoWidget::WithCopiesKept(const std::optional<Reach>& Change,
                                const std::function<bool()>& Handle) {
    const int lengthBefore = document()->characterCount();
    if (Change) {
        KeepCopiesBetween(*Change);
    }
    const bool handled = Handle();
    copyAtOnce = false;
    if (Change) {
        const int added = document()->characterCount() - lengthBefore;
        for (const QPointer<SelectionMimeData>& copy : copies) {
            if (copy) {
                copy->Shift(Change->To, added);
            }
        }
    }
    return handled;
}

bool MemoWidget::event(QEvent* Event) {
    const Reach anywhere{0, std::numeric_limits<int>::max()};
    std::optional<Reach> change;
    if (Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            change = anywhere;
        } else if (KeyEdits(*key)) {
            change = ReachOfAKey();
        }
        copyAtOnce = key->matches(QKeySequence::Cut);
    } else if (Event->type() == QEvent::InputMethod) {
        change = ReachOfAKey();
    } else if (Event->type() == QEvent::ContextMenu) {
        // The menu opened from the keyboard.
        change = anywhere;
        copyAtOnce = true;
    }
    return WithCopiesKept(change, [&] { return QPlainTextEdit::event(Event); });
}

// A drop or a middle-click paste may change the text anywhere, and the context menu's Cut,
// Delete and Undo too.
bool MemoWidget::viewportEvent(QEvent* Event) {
    const QEvent::Type type = Event->type();
    const bool mayChangeAnywhere = type == QEvent::Drop || type == QEvent::ContextMenu ||
                                   (type == QEvent::MouseButtonRelease &&
                                    static_cast<QMouseEvent*>(Event)->button() == Qt::MiddleButton);
    std::optional<Reach> change;
    if (mayChangeAnywhere) {
        change = Reach{0, std::numeric_limits<int>::max()};
    }
    copyAtOnce = type == QEvent::ContextMenu || type == QEvent::MouseMove;
    const bool mayStartDrag =
        type == QEvent::MouseMove && (static_cast<QMouseEvent*>(Event)->buttons() & Qt::LeftButton);
    if (!mayStartDrag) {
        return WithCopiesKept(change, [&] { return QPlainTextEdit::viewportEvent(Event); });
    }
    // A drag out of the list offers its text to be copied, never moved, so that no record
    // leaves the history by it; dropped back onto the list it is refused.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    const bool handled =
        WithCopiesKept(change, [&] { return QPlainTextEdit::viewportEvent(Event); });
    setTextInteractionFlags(Qt::TextEditorInteraction);
    return handled;
}

void MemoWidget::contextMenuEvent(QContextMenuEvent* Event) {
    QMenu* menu = createStandardContextMenu(Event->pos());
    RemoveRedo(*menu);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    openMenu = menu;
    menu->popup(Event->globalPos());
}

void MemoWidget::ShowCaretAt(const QTextCursor& Caret) {
    // A caret at the end is carried along by a change there; setting it again would only
    // measure its place once more.
    const QTextCursor current = textCursor();
    if (current.hasSelection() || current.position() != Caret.position()) {
        setTextCursor(Caret);
    }
    ensureCursorVisible();
}

// Qt paints every line that crosses the bounding rectangle of what needs painting: a line
// changed at the bottom and one scrolled in at the top would repaint the whole view.
void MemoWidget::paintEvent(QPaintEvent* Event) {
    for (const QRect& part : Event->region()) {
        PaintPart(part);
    }
}

// Without caret or selection to show, only the lines inside the part are drawn; Qt would also
// draw the line that ends where the part begins, clipped away to nothing.
void MemoWidget::PaintPart(const QRect& Part) {
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    if (context.cursorPosition != -1 || !context.selections.isEmpty()) {
        QPaintEvent partEvent(Part);
        QPlainTextEdit::paintEvent(&partEvent);
        return;
    }
    QPainter painter(viewport());
    QPointF offset = contentOffset();
    const qreal textRight =
        offset.x() - document()->documentMargin() + cursorWidth() +
        qMax(qreal(viewport()->width()), document()->documentLayout()->documentSize().width());
    QRect clip = Part;
    clip.setRight(qMin(clip.right(), static_cast<int>(textRight)));
    painter.setClipRect(clip);
    painter.setPen(context.palette.text().color());
    for (QTextBlock line = firstVisibleBlock(); line.isValid(); line = line.next()) {
        const QRectF bounds = blockBoundingRect(line).translated(offset);
        if (bounds.top() > clip.bottom()) {
            break;
        }
        if (line.isVisible() && bounds.bottom() > clip.top()) {
            line.layout()->draw(&painter, offset, {}, clip);
        }
        offset.ry() += bounds.height();
    }
}

// Below the text there is nothing to paint: lines that were added need painting down to the
// new end of the text, lines that were removed leave blank what they covered, down to the end
// of the view at most.
void MemoWidget::RepaintFrom(const QTextBlock& Line, bool LinesRemoved) {
    const int viewBottom = viewport()->height();
    const qreal top = blockBoundingGeometry(Line).translated(contentOffset()).top();
    qreal bottom = LinesRemoved ? viewBottom : top;
    for (QTextBlock line = Line; line.isValid() && bottom < viewBottom; line = line.next()) {
        bottom += blockBoundingRect(line).height();
    }
    viewport()->update(QRectF(0, top, viewport()->width(), bottom - top).toAlignedRect());
}

void MemoWidget::keyPressEvent(QKeyEvent* Event) {
    // Shift+Enter would break the line inside the line, a break that no line count or file can
    // hold; with Shift or Ctrl, Enter breaks it as Enter alone does.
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

void MemoWidget::inputMethodEvent(QInputMethodEvent* Event) {
    if (FitsAnsi(Event->commitString())) {
        QPlainTextEdit::inputMethodEvent(Event);
        return;
    }
    QInputMethodEvent ansiEvent(Event->preeditString(), Event->attributes());
    ansiEvent.setCommitString(AnsiOnly(Event->commitString()), Event->replacementStart(),
                              Event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&ansiEvent);
}

void MemoWidget::insertFromMimeData(const QMimeData* Source) {
    if (Source->hasText()) {
        insertPlainText(AnsiOnly(Source->text()));
    }
}
