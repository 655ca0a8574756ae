#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Converts a text to a signed 32-bit integer as the platform does: leading blanks, then a signed
// decimal number, or hexadecimal digits after "$", "x", "X", "0x" or "0X" (at most eight
// significant ones, taken as a 32-bit pattern). Nothing may follow. Returns nothing on failure.
std::optional<std::int32_t> TryStrToInt(const std::string& Text);
