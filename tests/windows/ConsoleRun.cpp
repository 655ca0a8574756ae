// Starts a program as from a console window, with no standard handles of its own (as Windows
// starts a program of the window subsystem there), waits for it and prints what the console
// then shows, line by line, to this program's own standard output. Exits with the program's
// exit status. Usage: zelmo_console_run <program> [argument...]
#include <windows.h>

#include <string>

namespace {

void Print(HANDLE Output, const std::wstring& Text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), bytes.data(),
                          size, nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(Output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        return 2;
    }
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    std::wstring command;
    for (int index = 1; index < argc; ++index) {
        command += (index > 1 ? L" \"" : L"\"") + std::wstring(argv[index]) + L"\"";
    }
    ::FreeConsole();
    if (!::AllocConsole()) {
        return 3;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        return 4;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 4;
    ::GetExitCodeProcess(process.hProcess, &status);

    const HANDLE screen =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO buffer;
    if (screen == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(screen, &buffer)) {
        return 5;
    }
    for (SHORT row = 0; row <= buffer.dwCursorPosition.Y; ++row) {
        std::wstring line(static_cast<std::size_t>(buffer.dwSize.X), L' ');
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()),
                                      COORD{0, row}, &read);
        line.resize(read);
        line.erase(line.find_last_not_of(L' ') + 1);
        Print(output, line + L"\n");
    }
    return static_cast<int>(status);
}
