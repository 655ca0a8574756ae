#include "toolkit/files/windows/WindowsSave.h"

#include "toolkit/files/windows/WindowsSaveCalls.h"

#include <algorithm>
#include <optional>
#include <random>
#include <utility>

namespace {

std::optional<std::wstring> Wide(const std::string& Utf8) {
    if (Utf8.empty()) {
        return std::wstring();
    }
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Utf8.data(),
                                             static_cast<int>(Utf8.size()), nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Utf8.data(), static_cast<int>(Utf8.size()),
                          wide.data(), length);
    return wide;
}

// The path made whole, with the prefix that lifts the 260-character limit: a folder and a name of
// 255 characters are longer than that together.
std::optional<std::wstring> FullPath(const std::wstring& Path) {
    if (Path.empty() || Path.find(L'\0') != std::wstring::npos) {
        return std::nullopt;
    }
    const DWORD length = ::GetFullPathNameW(Path.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return std::nullopt;
    }
    std::wstring full(length, L'\0');
    const DWORD written = ::GetFullPathNameW(Path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) {
        return std::nullopt;
    }
    full.resize(written);
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) {
        return full;
    }
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

// A short name of its own, so that even a name at the file system's limit can be replaced.
std::wstring TemporaryName() {
    static std::mt19937 generator{std::random_device{}()};
    static constexpr wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, std::size(letters) - 2);
    std::wstring name = L".zelmo-";
    for (int count = 0; count < 10; ++count) {
        name += letters[pick(generator)];
    }
    return name;
}

constexpr int NameAttempts = 100;

struct Temporary {
    std::wstring Path;
    HANDLE File = INVALID_HANDLE_VALUE;
};

// Closes the temporary file where it is still open and removes it.
void Discard(Temporary& File) {
    if (File.File != INVALID_HANDLE_VALUE) {
        ::CloseHandle(std::exchange(File.File, INVALID_HANDLE_VALUE));
    }
    ::DeleteFileW(File.Path.c_str());
}

// Nobody else may open the temporary file while it is written. It is hidden, and marked
// temporary, until it takes the target's name: one that a kill leaves behind stays out of sight.
bool CreateTemporary(const std::wstring& Folder, Temporary& Created) {
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const std::wstring path = Folder + L'\\' + TemporaryName();
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            Created = {path, file};
            return true;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    return false;
}

bool WriteAll(HANDLE File, const std::string& Bytes) {
    const char* next = Bytes.data();
    std::size_t left = Bytes.size();
    while (left > 0) {
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(left, 1 << 30));
        DWORD written = 0;
        if (!WindowsCalls().Write(File, next, asked, &written, nullptr) || written == 0) {
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

// The data on the disk and the handle closed, each checked: a network share reports a late
// write error only on close. The handle is gone once the close was tried.
bool Complete(Temporary& File, const std::string& Bytes) {
    return WriteAll(File.File, Bytes) && WindowsCalls().Flush(File.File) &&
           WindowsCalls().Close(std::exchange(File.File, INVALID_HANDLE_VALUE));
}

enum class Existing { None, File, Refused };

struct Earlier {
    Existing Kind;
    DWORD Attributes = 0;
};

// Only a regular file that may be written is replaced: a folder, a device or a read-only file is
// refused, since the user made it so or it is no history at all.
Earlier ExistingTarget(const std::wstring& Path) {
    const DWORD attributes = ::GetFileAttributesW(Path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return {error == ERROR_FILE_NOT_FOUND ? Existing::None : Existing::Refused};
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return {Existing::Refused};
    }
    // Opened as replacing it will open it: a file another program holds without sharing is
    // refused here, before Wine's ReplaceFileW would leave a backup of its own in the folder.
    const HANDLE file = ::CreateFileW(Path.c_str(), GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {Existing::Refused};
    }
    const bool onDisk = ::GetFileType(file) == FILE_TYPE_DISK;
    ::CloseHandle(file);
    return {onDisk ? Existing::File : Existing::Refused, attributes};
}

// The earlier file's attributes, access rights and creation time go to its replacement. The
// attributes are given to the new file first as well: Wine's ReplaceFileW does not carry them.
bool TakePlace(const Temporary& File, const std::wstring& Target, const Earlier& Replaced) {
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (Replaced.Kind == Existing::File) {
        const DWORD attributes = Replaced.Attributes & kept;
        return ::SetFileAttributesW(File.Path.c_str(),
                                    attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL) &&
               WindowsCalls().Replace(Target.c_str(), File.Path.c_str(), nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    }
    return ::SetFileAttributesW(File.Path.c_str(), FILE_ATTRIBUTE_NORMAL) &&
           WindowsCalls().Move(File.Path.c_str(), Target.c_str(), MOVEFILE_WRITE_THROUGH);
}

bool DiskFull(DWORD Error) {
    return Error == ERROR_DISK_FULL || Error == ERROR_HANDLE_DISK_FULL;
}

} // namespace

WindowsSaveCalls& WindowsCalls() {
    static WindowsSaveCalls calls;
    return calls;
}

WindowsSaveResult SaveThroughWindows(const std::string& Path, const std::string& Bytes) {
    const std::optional<std::wstring> wide = Wide(Path);
    const std::optional<std::wstring> target = wide ? FullPath(*wide) : std::nullopt;
    const std::size_t nameStart = target ? target->find_last_of(L'\\') : std::wstring::npos;
    if (!target || nameStart == std::wstring::npos || nameStart + 1 == target->size()) {
        return WindowsSaveResult::CannotCreate;
    }
    const Earlier earlier = ExistingTarget(*target);
    Temporary temporary;
    if (earlier.Kind == Existing::Refused ||
        !CreateTemporary(target->substr(0, nameStart), temporary)) {
        return WindowsSaveResult::CannotCreate;
    }
    if (!Complete(temporary, Bytes)) {
        Discard(temporary);
        return WindowsSaveResult::WriteFailed;
    }
    if (!TakePlace(temporary, *target, earlier)) {
        // The system refused the name itself (which a new file meets only when it is given it)
        // or the replacing of a file that is in use.
        const bool full = DiskFull(::GetLastError());
        Discard(temporary);
        return full ? WindowsSaveResult::WriteFailed : WindowsSaveResult::CannotCreate;
    }
    return WindowsSaveResult::Saved;
}
