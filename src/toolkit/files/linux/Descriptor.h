#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <unistd.h>

#include <utility>

// A file descriptor that is closed when it goes out of scope. Where a close can lose data, the
// owner releases it and closes it itself to see the outcome.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int Number)
        : number(Number) {}
    Descriptor(Descriptor&& Other) noexcept
        : number(std::exchange(Other.number, -1)) {}
    Descriptor& operator=(Descriptor&& Other) noexcept {
        std::swap(number, Other.number);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (number >= 0) {
            ::close(number);
        }
    }

    int Get() const { return number; }
    bool IsOpen() const { return number >= 0; }
    int Release() { return std::exchange(number, -1); }

private:
    int number = -1;
};
#endif
