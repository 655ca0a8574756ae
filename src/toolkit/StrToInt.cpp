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
    constexpr int MaxSignificantDigits = 8;
    if (Digits.empty()) {
        return std::nullopt;
    }
    std::uint32_t Pattern = 0;
    int SignificantDigits = 0;
    for (const char Character : Digits) {
        const int DigitValue = HexDigitValue(Character);
        if (DigitValue == NotAHexDigit) {
            return std::nullopt;
        }
        if (SignificantDigits > 0 || DigitValue != 0) {
            if (++SignificantDigits > MaxSignificantDigits) {
                return std::nullopt;
            }
        }
        Pattern = (Pattern << 4) | static_cast<std::uint32_t>(DigitValue);
    }
    return static_cast<std::int32_t>(Pattern);
}

std::optional<std::int32_t> ParseDecimal(std::string_view Digits, bool Negative) {
    // The magnitude of the most negative value; any longer run of digits stops here, so the
    // accumulator never overflows.
    constexpr std::int64_t MagnitudeLimit = 2147483648;
    if (Digits.empty()) {
        return std::nullopt;
    }
    std::int64_t Magnitude = 0;
    for (const char Character : Digits) {
        if (!IsDecimalDigit(Character)) {
            return std::nullopt;
        }
        Magnitude = Magnitude * 10 + (Character - '0');
        if (Magnitude > MagnitudeLimit) {
            return std::nullopt;
        }
    }
    const std::int64_t Value = Negative ? -Magnitude : Magnitude;
    if (Value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(Value);
}

} // namespace

std::optional<std::int32_t> TryStrToInt(const std::string& Text) {
    std::string_view Rest = Text;
    Rest.remove_prefix(std::min(Rest.find_first_not_of(' '), Rest.size()));

    if (const std::size_t MarkLength = HexMarkLength(Rest); MarkLength > 0) {
        return ParseHex(Rest.substr(MarkLength));
    }
    if (Rest.starts_with('+') || Rest.starts_with('-')) {
        return ParseDecimal(Rest.substr(1), Rest.front() == '-');
    }
    return ParseDecimal(Rest, false);
}
