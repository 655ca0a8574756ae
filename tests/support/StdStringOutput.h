#pragma once

#include <QTest>

#include <string>

// Failure messages show a handler's text, its bytes above 127 escaped.
namespace QTest {
template <> inline char* toString(const std::string& Text) {
    return toPrettyCString(Text.data(), static_cast<qsizetype>(Text.size()));
}
} // namespace QTest
