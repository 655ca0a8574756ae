/*
 * Skips leading blanks, then lets the first characters choose between the hexadecimal and the
 * decimal parser. Either must use up the whole rest: no digits, a foreign character or a value out
 * of range gives nullopt. A sign is taken only before decimal digits, so "-$10" fails.
 */
#include "toolkit/StrToInt.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace {

constexpr int NotAHexDigit = -1;

bool IsDecimalDigit(char Character) {
    return Character >= '0' && Character <= '9';
}

int HexDigitValue(char Character) {
    if (IsDecimalDigit(Character)) {
        return Character - '0';
    }
    if (Character >= 'A' && Character <= 'F') {
        return Character - 'A' + 10;
    }
    if (Character >= 'a' && Character <= 'f') {
        return Character - 'a' + 10;
    }
    return NotAHexDigit;
}

// The length of the hexadecimal mark at the start of the text, or 0 when there is none.
std::size_t HexMarkLength(std::string_view Text) {
    if (Text.starts_with('$') || Text.starts_with('x') || Text.starts_with('X')) {
        return 1;
    }
    if (Text.starts_with("0x") || Text.starts_with("0X")) {
        return 2;
    }
    return 0;
}

// Eight significant digits fill the 32 bits; the pattern is then read as signed, so $FFFFFFFF
// is -1.
std::optional<std::int32_t> ParseHex(std::string_view Digits) {
    constexpr int maxSignificantDigits = 8;
    if (Digits.empty()) {
        return std::nullopt;
    }
    std::uint32_t pattern = 0;
    int significantDigits = 0;
    for (const char character : Digits) {
        const int digitValue = HexDigitValue(character);
        if (digitValue == NotAHexDigit) {
            return std::nullopt;
        }
        // Leading zeros do not count towards the eight: "$0000000001" is 1, while "$100000000" has
        // nine significant digits and is refused.
        if (significantDigits > 0 || digitValue != 0) {
            if (++significantDigits > maxSignificantDigits) {
                return std::nullopt;
            }
        }
        pattern = (pattern << 4) | static_cast<std::uint32_t>(digitValue);
    }
    return static_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> ParseDecimal(std::string_view Digits, bool Negative) {
    // The magnitude of the most negative value; any longer run of digits stops here, so the
    // accumulator never overflows.
    constexpr std::int64_t magnitudeLimit = 2147483648;
    if (Digits.empty()) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (const char character : Digits) {
        if (!IsDecimalDigit(character)) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (character - '0');
        if (magnitude > magnitudeLimit) {
            return std::nullopt;
        }
    }
    const std::int64_t value = Negative ? -magnitude : magnitude;
    // The limit lets 2147483648 through for both signs, but it fits only as a negative:
    // "-2147483648" converts, "2147483648" is refused here.
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<std::int32_t> TryStrToInt(const std::string& Text) {
    std::string_view rest = Text;
    // In an empty or all-blank text the search returns npos; the minimum cuts that to the size, as
    // removing more than the view holds is undefined. ParseDecimal then refuses the empty rest.
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));

    // The mark is looked for first because "0x1F" also starts with a decimal digit and would fail
    // at the "x".
    if (const std::size_t markLength = HexMarkLength(rest); markLength > 0) {
        return ParseHex(rest.substr(markLength));
    }
    if (rest.starts_with('+') || rest.starts_with('-')) {
        return ParseDecimal(rest.substr(1), rest.front() == '-');
    }
    return ParseDecimal(rest, false);
}
