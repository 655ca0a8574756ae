#include "toolkit/widgets/SelectionMimeData.h"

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
    , parts{{From, To, false, {}}} {}

void SelectionMimeData::KeepBetween(int From, int To) {
    if (!text) {
        return;
    }
    std::vector<Part> split;
    for (Part& part : parts) {
        const int start = std::max(part.Start, From);
        const int end = std::min(part.End, To);
        if (part.Kept || start >= end) {
            split.push_back(std::move(part));
            continue;
        }
        if (part.Start < start) {
            split.push_back({part.Start, start, false, {}});
        }
        split.push_back({start, end, true, TextBetween(*text, start, end)});
        if (end < part.End) {
            split.push_back({end, part.End, false, {}});
        }
    }
    parts = std::move(split);
}

void SelectionMimeData::Shift(int Position, int Added) {
    for (Part& part : parts) {
        if (!part.Kept && part.Start >= Position) {
            part.Start += Added;
            part.End += Added;
        }
    }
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
    QString plain;
    for (const Part& part : parts) {
        if (part.Kept) {
            plain += part.Text;
        } else if (text) {
            plain += TextBetween(*text, part.Start, part.End);
        }
    }
    plain.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return plain;
}
