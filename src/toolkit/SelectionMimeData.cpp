#include "toolkit/SelectionMimeData.h"

#include <QTextCursor>

#include <algorithm>

namespace {

const QString PlainText = QStringLiteral("text/plain");

// A cursor finds each piece of the text it walks from the start of the text; for much of a long
// text it is quicker to take the text whole.
QString TextBetween(const QTextDocument& Text, int From, int To) {
    if (From >= To) {
        return {};
    }
    if (4 * (To - From) > Text.characterCount()) {
        return Text.toRawText().mid(From, To - From);
    }
    QTextCursor part(const_cast<QTextDocument*>(&Text));
    part.setPosition(From);
    part.setPosition(To, QTextCursor::KeepAnchor);
    return part.selectedText();
}

} // namespace

SelectionMimeData::SelectionMimeData(QTextDocument& Text, int From, int To)
    : text(&Text)
    , from(From)
    , to(To) {}

void SelectionMimeData::KeepFrom(int Position) {
    if (Position >= to || !text) {
        return;
    }
    const int start = std::max(from, Position);
    kept.prepend(TextBetween(*text, start, to));
    to = start;
}

QStringList SelectionMimeData::formats() const {
    return {PlainText};
}

bool SelectionMimeData::hasFormat(const QString& MimeType) const {
    return MimeType == PlainText;
}

// Lines are joined by LF, as in Qt's own plain text; unlike Qt's, a no-break space stays one.
QVariant SelectionMimeData::retrieveData(const QString& MimeType, QMetaType) const {
    if (MimeType != PlainText) {
        return {};
    }
    QString plain = (text ? TextBetween(*text, from, to) : QString()) + kept;
    plain.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return plain;
}
