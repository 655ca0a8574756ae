#include "toolkit/MemoWidget.h"

#include "toolkit/Ansi.h"
#include "toolkit/KeyCharacters.h"
#include "toolkit/MemoLayout.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>

MemoWidget::MemoWidget() {
    auto* text = new QTextDocument(this);
    text->setDocumentLayout(new MemoLayout(text, [this](const QTextBlock& Line, bool LinesRemoved) {
        RepaintFrom(Line, LinesRemoved);
    }));
    text->documentLayout()->setPaintDevice(viewport());
    text->setDefaultFont(font());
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
    connect(text, &QTextDocument::contentsChange, this, [this] {
        if (!changingByProgram) {
            ansiCurrent = false;
        }
    });
    QAccessible::installActivationObserver(this);
}

MemoWidget::~MemoWidget() {
    QAccessible::removeActivationObserver(this);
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
    ReachIn();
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
