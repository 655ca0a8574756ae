#pragma once

#include <stdexcept>
#include <string>

// A failure that a handler cannot recover from; its message is shown in the error box.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& Message)
        : std::runtime_error(Message) {}
    std::string Message() const { return what(); }
};

// The file could not be created or replaced.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// Fewer bytes reached the file than were written.
class EWriteError : public Exception {
public:
    using Exception::Exception;
};
