/*
 * Two output streams write straight to Win32 handles. Each write passes through StandardBuffer,
 * which expands the line ends, picks the target handle anew and hands everything over in one
 * WriteFile call. Both streams share one console handle, opened by the first write that finds its
 * standard handle unusable.
 */
#include "toolkit/desktop/WindowsConsole.h"

#include <windows.h>

#include <streambuf>
#include <string>

namespace {

bool Usable(HANDLE Handle) {
    return Handle != nullptr && Handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(Handle) != FILE_TYPE_UNKNOWN;
}

// The console the program was started from. Wine attaches even a window-subsystem program to its
// parent's console by itself, and AttachConsole then refuses.
HANDLE StartingConsole() {
    // The static keeps the outcome, a failure included: the attach is tried once per process.
    static const HANDLE console = [] {
        // Access denied means a console is already attached, so CONOUT$ can still be opened.
        if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED) {
            return INVALID_HANDLE_VALUE;
        }
        return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    }();
    return console;
}

class StandardBuffer : public std::streambuf {
public:
    explicit StandardBuffer(DWORD Which)
        : which(Which) {}

protected:
    // No put area is ever set, so single characters arrive here and nothing waits for a flush.
    int_type overflow(int_type Character) override {
        if (traits_type::eq_int_type(Character, traits_type::eof())) {
            return traits_type::not_eof(Character);
        }
        const char character = traits_type::to_char_type(Character);
        return xsputn(&character, 1) == 1 ? Character : traits_type::eof();
    }

    std::streamsize xsputn(const char* Text, std::streamsize Count) override {
        std::string lines;
        for (std::streamsize index = 0; index < Count; ++index) {
            if (Text[index] == '\n') {
                lines += '\r';
            }
            lines += Text[index];
        }
        const HANDLE target = Target();
        DWORD written = 0;
        if (!Usable(target) ||
            !::WriteFile(target, lines.data(), static_cast<DWORD>(lines.size()), &written,
                         nullptr) ||
            written != lines.size()) {
            // Zero makes the stream set badbit, which callers can test.
            return 0;
        }
        // Counts the caller's characters, not the bytes written: "a\n" sends three and returns 2.
        return Count;
    }

private:
    HANDLE Target() const {
        const HANDLE given = ::GetStdHandle(which);
        return Usable(given) ? given : StartingConsole();
    }

    DWORD which;
};

} // namespace

std::ostream& ConsoleOutput() {
    // Built before the stream that points to it, so destroyed after it.
    static StandardBuffer buffer(STD_OUTPUT_HANDLE);
    static std::ostream stream(&buffer);
    return stream;
}

std::ostream& ConsoleErrors() {
    static StandardBuffer buffer(STD_ERROR_HANDLE);
    static std::ostream stream(&buffer);
    return stream;
}
