#include "toolkit/widgets/AnsiText.h"

#include "toolkit/widgets/Ansi.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstddef>

namespace {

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

std::string_view Slice(std::string_view All, int From, int To) {
    const std::size_t from = std::min(static_cast<std::size_t>(std::max(0, From)), All.size());
    const std::size_t to = std::min(static_cast<std::size_t>(std::max({0, From, To})), All.size());
    return All.substr(from, to - from);
}

} // namespace

AnsiText::AnsiText(QTextDocument& Text)
    : QObject(&Text)
    , text(Text) {
    Bytes();
    connect(&Text, &QTextDocument::contentsChange, this, &AnsiText::Change);
}

void AnsiText::Change(int From, int Removed, int Added) {
    if (stale) {
        return;
    }
    // A change that reaches the end of the text may count the paragraph separator that ends
    // every document, which the bytes do not hold, as both removed and added.
    const int length = text.characterCount() - 1;
    const int beyondEnd = std::max(0, From + Added - length);
    Added -= beyondEnd;
    Removed -= beyondEnd;
    const bool inStep =
        From >= 0 && Removed >= 0 && Added >= 0 &&
        static_cast<std::size_t>(From + Removed) <= bytes.size() &&
        bytes.size() - static_cast<std::size_t>(Removed) + static_cast<std::size_t>(Added) ==
            static_cast<std::size_t>(length);
    const auto added =
        inStep ? ToAnsiCharacters(TextBetween(text, From, From + Added)) : std::nullopt;
    if (!added) {
        stale = true;
        bytes = {};
        return;
    }
    bytes.replace(static_cast<std::size_t>(From), static_cast<std::size_t>(Removed), *added);
}

std::optional<std::string_view> AnsiText::Bytes() const {
    if (stale) {
        auto made = ToAnsiCharacters(text.toRawText());
        if (!made) {
            return std::nullopt;
        }
        bytes = std::move(*made);
        stale = false;
    }
    return bytes;
}

QString AnsiText::Between(int From, int To) const {
    const auto all = Bytes();
    if (!all) {
        return TextBetween(text, From, To);
    }
    return FromAnsi(Slice(*all, From, To));
}

QByteArray AnsiText::Utf8Between(int From, int To) const {
    const auto all = Bytes();
    if (!all) {
        return TextBetween(text, From, To)
            .replace(QChar::ParagraphSeparator, u'\n')
            .replace(QChar::LineSeparator, u'\n')
            .toUtf8();
    }
    return Utf8FromAnsi(Slice(*all, From, To));
}
