#include "toolkit/widgets/Ansi.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace {

constexpr char QuestionMark = '?';
constexpr std::size_t C1RangeSize = 32;
constexpr unsigned char FirstC1Byte = 0x80;
constexpr unsigned char LastC1Byte = 0x9F;

// The characters of bytes 0x80 to 0x9F. The five bytes Windows-1252 leaves unassigned stand for
// the control character of the same code, as Windows converts them, so every byte round-trips.
constexpr std::array<char16_t, C1RangeSize> C1RangeCharacters = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

struct C1ByteEntry {
    char16_t Character;
    unsigned char Byte;
};

// The same table sorted by character, for a binary search on the way back.
constexpr std::array<C1ByteEntry, C1RangeSize> C1BytesByCharacter = [] {
    std::array<C1ByteEntry, C1RangeSize> entries{};
    for (std::size_t index = 0; index < C1RangeSize; ++index) {
        entries[index] = {C1RangeCharacters[index],
                          static_cast<unsigned char>(FirstC1Byte + index)};
    }
    std::sort(entries.begin(), entries.end(),
              [](const C1ByteEntry& Left, const C1ByteEntry& Right) {
                  return Left.Character < Right.Character;
              });
    return entries;
}();

// A surrogate never has a byte, so a lone one and a whole pair alike turn out not to fit.
std::optional<unsigned char> AnsiByteOf(char16_t Character) {
    const bool isC1Code = Character >= FirstC1Byte && Character <= LastC1Byte;
    if (Character <= 0xFF && !isC1Code) {
        return static_cast<unsigned char>(Character);
    }
    const auto found = std::lower_bound(
        C1BytesByCharacter.begin(), C1BytesByCharacter.end(), Character,
        [](const C1ByteEntry& Entry, char16_t Wanted) { return Entry.Character < Wanted; });
    if (found != C1BytesByCharacter.end() && found->Character == Character) {
        return found->Byte;
    }
    return std::nullopt;
}

QChar CharacterOf(unsigned char Byte) {
    if (Byte >= FirstC1Byte && Byte <= LastC1Byte) {
        return QChar(C1RangeCharacters[Byte - FirstC1Byte]);
    }
    return QChar(Byte);
}

// Calls Emit with the byte of every character of the text, "?" for one that has none. A
// surrogate pair is one character and gives one "?". With LineBreaks, a paragraph separator
// gives CR LF.
template <bool LineBreaks = false, typename EmitByte>
void ForEachAnsiByte(const QString& Text, EmitByte Emit) {
    const QChar* const characters = Text.constData();
    const qsizetype length = Text.size();
    for (qsizetype index = 0; index < length; ++index) {
        const QChar character = characters[index];
        if (LineBreaks && character == QChar::ParagraphSeparator) {
            Emit('\r');
            Emit('\n');
            continue;
        }
        if (character.unicode() < FirstC1Byte) {
            Emit(static_cast<char>(character.unicode()));
            continue;
        }
        if (const auto byte = AnsiByteOf(character.unicode())) {
            Emit(static_cast<char>(*byte));
            continue;
        }
        const bool startsPair = character.isHighSurrogate() && index + 1 < length &&
                                characters[index + 1].isLowSurrogate();
        if (startsPair) {
            ++index;
        }
        Emit(QuestionMark);
    }
}

} // namespace

namespace {

// The bytes of the text, written in place: a surrogate pair only ever makes the text shorter.
template <bool LineBreaks> std::string AnsiBytes(const QString& Text, qsizetype Length) {
    std::string ansi(static_cast<std::size_t>(Length), '\0');
    char* next = ansi.data();
    ForEachAnsiByte<LineBreaks>(Text, [&next](char Byte) { *next++ = Byte; });
    ansi.resize(static_cast<std::size_t>(next - ansi.data()));
    return ansi;
}

} // namespace

std::string ToAnsi(const QString& Text) {
    return AnsiBytes<false>(Text, Text.size());
}

std::string ToAnsiLines(const QString& Text) {
    return AnsiBytes<true>(Text, Text.size() + Text.count(QChar::ParagraphSeparator));
}

QString FromAnsi(const std::string& Text) {
    return FromAnsi(std::string_view(Text));
}

QString FromAnsi(std::string_view Text) {
    QString unicode(static_cast<qsizetype>(Text.size()), Qt::Uninitialized);
    QChar* destination = unicode.data();
    for (const char byte : Text) {
        *destination++ = CharacterOf(static_cast<unsigned char>(byte));
    }
    return unicode;
}

std::optional<std::string> ToAnsiCharacters(const QString& Text) {
    std::string ansi(static_cast<std::size_t>(Text.size()), '\0');
    const QChar* const characters = Text.constData();
    for (std::size_t index = 0; index < ansi.size(); ++index) {
        const char16_t character = characters[index].unicode();
        if (character < FirstC1Byte) {
            ansi[index] = static_cast<char>(character);
        } else if (character == QChar::ParagraphSeparator) {
            ansi[index] = '\n';
        } else if (const auto byte = AnsiByteOf(character)) {
            ansi[index] = static_cast<char>(*byte);
        } else {
            return std::nullopt;
        }
    }
    return ansi;
}

std::string WithCrLf(std::string_view Lines) {
    const auto breaks = static_cast<std::size_t>(std::count(Lines.begin(), Lines.end(), '\n'));
    std::string text(Lines.size() + breaks, '\0');
    char* next = text.data();
    for (const char byte : Lines) {
        if (byte == '\n') {
            *next++ = '\r';
        }
        *next++ = byte;
    }
    return text;
}

QByteArray Utf8FromAnsi(std::string_view Text) {
    const auto beyondAscii =
        std::count_if(Text.begin(), Text.end(), [](char Byte) { return Byte < 0; });
    if (beyondAscii == 0) {
        return {Text.data(), static_cast<qsizetype>(Text.size())};
    }
    // Every byte beyond ASCII takes two bytes of UTF-8 or, above U+07FF, three.
    QByteArray utf8(static_cast<qsizetype>(Text.size()) + 2 * beyondAscii, Qt::Uninitialized);
    char* next = utf8.data();
    for (const char byte : Text) {
        if (byte >= 0) {
            *next++ = byte;
            continue;
        }
        const char16_t character = CharacterOf(static_cast<unsigned char>(byte)).unicode();
        if (character < 0x800) {
            *next++ = static_cast<char>(0xC0 | (character >> 6));
        } else {
            *next++ = static_cast<char>(0xE0 | (character >> 12));
            *next++ = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        }
        *next++ = static_cast<char>(0x80 | (character & 0x3F));
    }
    utf8.truncate(next - utf8.constData());
    return utf8;
}

bool FitsAnsi(const QString& Text) {
    return std::all_of(Text.cbegin(), Text.cend(),
                       [](QChar Character) { return AnsiByteOf(Character.unicode()).has_value(); });
}

QString AnsiOnly(const QString& Text) {
    // Most calls see text that already fits; handing it back shares it instead of copying.
    if (FitsAnsi(Text)) {
        return Text;
    }
    QString fitted;
    fitted.reserve(Text.size());
    // Every character that fits comes back unchanged from its byte.
    ForEachAnsiByte(Text, [&fitted](char Byte) {
        fitted.append(CharacterOf(static_cast<unsigned char>(Byte)));
    });
    return fitted;
}
