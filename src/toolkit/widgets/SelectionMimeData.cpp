/*
 * Holds a selection as a row of parts in text order, at first a single one read live from the box.
 * KeepBetween turns what a coming change may alter into stored text, Shift then moves the live
 * parts behind the change, and retrieveData joins stored and live parts when the text is asked
 * for. KeepBetween has to run before the change and Shift after it, or live positions would name
 * the wrong text.
 */
#include "toolkit/widgets/SelectionMimeData.h"

#include "toolkit/widgets/AnsiText.h"

#include <algorithm>
#include <utility>

namespace {

const QString PlainText = QStringLiteral("text/plain");

} // namespace

SelectionMimeData::SelectionMimeData(const AnsiText& Text, int From, int To)
    : text(&Text)
    , parts{{From, To, false, {}}} {}

void SelectionMimeData::KeepBetween(int From, int To) {
    // Once the box's text is gone there is nothing left to store, and live parts add nothing to a
    // paste.
    if (!text) {
        return;
    }
    std::vector<Part> split;
    for (Part& part : parts) {
        const int start = std::max(part.Start, From);
        const int end = std::min(part.End, To);
        // A part already kept or outside the range passes through whole; a live one is cut into up
        // to three. With a part from 10 to 30 and a change from 15 to 20, 10 to 15 and 20 to 30
        // stay live and 15 to 20 is kept.
        if (part.Kept || start >= end) {
            split.push_back(std::move(part));
            continue;
        }
        if (part.Start < start) {
            split.push_back({part.Start, start, false, {}});
        }
        split.push_back({start, end, true, text->Between(start, end)});
        if (end < part.End) {
            split.push_back({end, part.End, false, {}});
        }
    }
    parts = std::move(split);
}

void SelectionMimeData::Shift(int Position, int Added) {
    for (Part& part : parts) {
        // Kept parts no longer depend on positions. With Position 20 and 3 characters added, a
        // live part from 20 to 30 becomes 23 to 33, while one from 10 to 15 stays.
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
// The window system asks for bytes, which are made as UTF-8 at once, not through the text.
QVariant SelectionMimeData::retrieveData(const QString& MimeType, QMetaType Type) const {
    if (MimeType != PlainText) {
        return {};
    }
    const auto withLf = [](QString Lines) {
        return Lines.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    };
    if (Type == QMetaType::fromType<QByteArray>()) {
        QByteArray utf8;
        for (const Part& part : parts) {
            if (part.Kept) {
                utf8 += withLf(part.Text).toUtf8();
            } else if (text) {
                utf8 += text->Utf8Between(part.Start, part.End);
            }
        }
        return utf8;
    }
    QString plain;
    for (const Part& part : parts) {
        if (part.Kept) {
            plain += part.Text;
        } else if (text) {
            plain += text->Between(part.Start, part.End);
        }
    }
    return withLf(std::move(plain));
}
