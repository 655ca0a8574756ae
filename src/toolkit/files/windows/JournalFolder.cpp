/*
 * Keeps append-only journals in one folder and uses a file lock to tell a running process's
 * journal from one left behind. Open settles the folder, Create makes a journal under a passing
 * name, locks it and renames it, and TakeLeftOver claims the journals whose lock is free. Both
 * hand the locked handle to a JournalFile, which reads, writes and cuts through it. The lock lasts
 * as long as that handle, so closing it gives the journal up.
 */
#include "toolkit/files/windows/JournalFolder.h"

#include <cstdio>
#include <random>

namespace {

const std::wstring JournalPrefix = L"journal-";
// A journal being made: it takes its journal name only once it is locked.
const std::wstring NewPrefix = L".new-";
// A file this size is no journal of keyed records.
constexpr LONGLONG LargestJournal = LONGLONG{1} << 30;

std::wstring Wide(const std::string& Utf8) {
    // The first call only measures, and the second fills the string. The size is passed
    // explicitly, so no terminating null is counted; empty text gives length 0.
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), wide.data(),
                          length);
    return wide;
}

// Reads the thread's last error, so it has to run before another system call can replace the code.
std::string SystemError(const std::string& What) {
    return What + ": Windows error " + std::to_string(::GetLastError());
}

// The lock is on a byte far past any journal's end: Windows keeps other processes from reading
// locked bytes, and the next start must read the journals it cannot take.
bool Lock(HANDLE File) {
    OVERLAPPED place = {};
    // OffsetHigh is the upper half of a 64-bit offset, so one byte at 0x7FFFFFFF00000000 is
    // locked. A lock already held fails at once instead of waiting.
    place.OffsetHigh = 0x7FFFFFFF;
    return ::LockFileEx(File, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                        &place) != 0;
}

// Sharing for reading and writing lets a second process open a held journal, so the byte lock, not
// the open, decides who owns it. A link is opened itself, not what it points to.
HANDLE OpenJournal(const std::wstring& Path, DWORD Disposition) {
    // Shared for deleting, so that it can be renamed and removed while open.
    return ::CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         Disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
}

bool IsPlainFolder(const std::wstring& Path) {
    const DWORD attributes = ::GetFileAttributesW(Path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

std::wstring UniqueSuffix() {
    std::random_device random;
    wchar_t suffix[40];
    // At most 10 digits, a dash and 16 hex digits: 27 characters, well within 40. The random part
    // keeps names apart when a process id is used again.
    std::swprintf(suffix, std::size(suffix), L"%lu-%08x%08x",
                  static_cast<unsigned long>(::GetCurrentProcessId()), random(), random());
    return suffix;
}

} // namespace

JournalFile::JournalFile(std::wstring Path, HANDLE File)
    : path(std::move(Path))
    , file(File) {}

// Closing the handle also drops the lock, after which TakeLeftOver can claim the file.
JournalFile::~JournalFile() {
    ::CloseHandle(file);
}

// Writes from the handle's current position, which Truncate sets. After a false return part of
// Bytes may be in the file.
bool JournalFile::Append(const std::string& Bytes) {
    std::size_t written = 0;
    while (written < Bytes.size()) {
        DWORD wrote = 0;
        // WriteFile takes a 32-bit count, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const DWORD asked =
            static_cast<DWORD>(std::min<std::size_t>(Bytes.size() - written, 1 << 30));
        if (!::WriteFile(file, Bytes.data() + written, asked, &wrote, nullptr) || wrote == 0) {
            return false;
        }
        written += wrote;
    }
    return true;
}

bool JournalFile::Truncate(std::size_t Length) {
    LARGE_INTEGER place;
    // SetEndOfFile cuts at the file position, so the position moves first; the next Append then
    // starts at Length.
    place.QuadPart = static_cast<LONGLONG>(Length);
    return ::SetFilePointerEx(file, place, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

bool JournalFile::Sync() {
    return ::FlushFileBuffers(file) != 0;
}

std::optional<std::string> JournalFile::Contents() const {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file, &size) || size.QuadPart > LargestJournal) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t read = 0;
    while (read < bytes.size()) {
        OVERLAPPED place = {};
        // The size limit of 1 GiB keeps each offset within the low 32 bits, so OffsetHigh stays
        // zero.
        place.Offset = static_cast<DWORD>(read);
        DWORD got = 0;
        if (!::ReadFile(file, bytes.data() + read, static_cast<DWORD>(bytes.size() - read), &got,
                        &place) ||
            got == 0) {
            break;
        }
        read += got;
    }
    // A read that stopped early leaves zero bytes at the end, which are cut off here.
    bytes.resize(read);
    return bytes;
}

void JournalFile::Remove() {
    ::DeleteFileW(path.c_str());
}

std::unique_ptr<JournalFolder> JournalFolder::Open(const std::string& Parent,
                                                   const std::string& Name, std::string& Problem) {
    // The results of making the folders are not looked at, since an existing folder fails too; the
    // check afterwards decides. Only one level is made per call, so the folder above Parent must
    // exist.
    const std::wstring parent = Wide(Parent);
    const std::wstring path = parent + L"\\" + Wide(Name);
    ::CreateDirectoryW(parent.c_str(), nullptr);
    ::CreateDirectoryW(path.c_str(), nullptr);
    // A junction or link there would take the journal wherever it points.
    if (!IsPlainFolder(path)) {
        Problem = Parent + "\\" + Name + " is missing, or is a link and not a folder";
        return nullptr;
    }
    return std::unique_ptr<JournalFolder>(new JournalFolder(path));
}

std::unique_ptr<JournalFile> JournalFolder::Create(std::string& Problem) {
    const std::wstring suffix = UniqueSuffix();
    const std::wstring made = path + L"\\" + NewPrefix + suffix;
    const std::wstring name = path + L"\\" + JournalPrefix + suffix;
    const HANDLE file = OpenJournal(made, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) {
        Problem = SystemError("cannot make a journal");
        return nullptr;
    }
    // Locked before it takes the name the next start looks for, so that no start takes a
    // running instance's journal for one left over.
    if (!Lock(file) || !::MoveFileExW(made.c_str(), name.c_str(), 0)) {
        // The message is built before the clean-up calls, which could change the last error.
        Problem = SystemError("cannot make a journal");
        ::CloseHandle(file);
        ::DeleteFileW(made.c_str());
        return nullptr;
    }
    return std::make_unique<JournalFile>(name, file);
}

std::vector<std::unique_ptr<JournalFile>> JournalFolder::TakeLeftOver() {
    std::vector<std::unique_ptr<JournalFile>> taken;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return taken;
    }
    do {
        const std::wstring name = found.cFileName;
        const bool journal = name.starts_with(JournalPrefix);
        if ((!journal && !name.starts_with(NewPrefix)) ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
                0) {
            // In a do-while loop this still runs FindNextFileW, so a skipped entry does not stall
            // the search.
            continue;
        }
        const std::wstring full = path + L"\\" + name;
        const HANDLE file = OpenJournal(full, OPEN_EXISTING);
        if (file == INVALID_HANDLE_VALUE) {
            continue;
        }
        BY_HANDLE_FILE_INFORMATION information;
        // The lock belongs to the handle, so a journal this process already holds is passed over
        // too. The attributes are asked of the open file again because the name may have changed
        // hands since the listing.
        if (!Lock(file) || !::GetFileInformationByHandle(file, &information) ||
            (information.dwFileAttributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
            ::CloseHandle(file);
            continue;
        }
        if (journal) {
            taken.push_back(std::make_unique<JournalFile>(full, file));
        } else {
            // Made by an instance that ended before it could name it: it holds nothing yet.
            ::CloseHandle(file);
            ::DeleteFileW(full.c_str());
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return taken;
}
