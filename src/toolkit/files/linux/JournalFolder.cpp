#include "toolkit/files/linux/JournalFolder.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

constexpr char JournalPrefix[] = "journal-";
// A journal being made: it takes its journal name only once it is locked.
constexpr char NewPrefix[] = ".new-";
// A file this size is no journal of keyed records.
constexpr off_t LargestJournal = off_t{1} << 30;

std::string SystemError(const std::string& What) {
    return What + ": " + std::strerror(errno);
}

bool StartsWith(const std::string& Text, const char* Prefix) {
    return Text.rfind(Prefix, 0) == 0;
}

// Makes each missing folder of the path, private to the user as a state folder should be.
void MakeFolders(const std::string& Path) {
    for (std::size_t slash = Path.find('/', 1); slash != std::string::npos;
         slash = Path.find('/', slash + 1)) {
        ::mkdir(Path.substr(0, slash).c_str(), 0700);
    }
    ::mkdir(Path.c_str(), 0700);
}

// A regular file of this user with one name, the one it was opened by.
bool IsOwnPlainFile(const struct stat& Status) {
    return S_ISREG(Status.st_mode) && Status.st_uid == ::geteuid() && Status.st_nlink == 1;
}

bool SameFile(const struct stat& Left, const struct stat& Right) {
    return Left.st_dev == Right.st_dev && Left.st_ino == Right.st_ino;
}

std::string UniqueSuffix() {
    std::random_device random;
    const auto number = (std::uint64_t{random()} << 32) | random();
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "%ld-%016llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(number));
    return suffix;
}

} // namespace

JournalFile::JournalFile(int Folder, std::string Name, Descriptor File)
    : folder(::fcntl(Folder, F_DUPFD_CLOEXEC, 0))
    , name(std::move(Name))
    , file(std::move(File)) {}

bool JournalFile::Append(const std::string& Bytes) {
    std::size_t written = 0;
    while (written < Bytes.size()) {
        const ssize_t result = ::write(file.Get(), Bytes.data() + written, Bytes.size() - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    return true;
}

bool JournalFile::Truncate(std::size_t Length) {
    return ::ftruncate(file.Get(), static_cast<off_t>(Length)) == 0 &&
           ::lseek(file.Get(), static_cast<off_t>(Length), SEEK_SET) >= 0;
}

bool JournalFile::Sync() {
    return ::fdatasync(file.Get()) == 0;
}

std::optional<std::string> JournalFile::Contents() const {
    struct stat status = {};
    if (::fstat(file.Get(), &status) != 0 || status.st_size > LargestJournal) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t read = 0;
    while (read < bytes.size()) {
        const ssize_t result =
            ::pread(file.Get(), bytes.data() + read, bytes.size() - read, static_cast<off_t>(read));
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            break;
        }
        read += static_cast<std::size_t>(result);
    }
    bytes.resize(read);
    return bytes;
}

void JournalFile::Remove() {
    ::unlinkat(folder.Get(), name.c_str(), 0);
}

std::unique_ptr<JournalFolder> JournalFolder::Open(const std::string& Parent,
                                                   const std::string& Name, std::string& Problem) {
    const std::string path = Parent + "/" + Name;
    MakeFolders(Parent);
    const Descriptor parent(::open(Parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.IsOpen()) {
        Problem = SystemError("cannot open " + Parent);
        return nullptr;
    }
    ::mkdirat(parent.Get(), Name.c_str(), 0700);
    // The folder itself is never followed as a link: one planted there by another user would
    // take the journal, and the records in it, wherever that user chose.
    Descriptor folder(
        ::openat(parent.Get(), Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.IsOpen()) {
        Problem = errno == ELOOP || errno == ENOTDIR ? path + " is not a folder but a link or file"
                                                     : SystemError("cannot open " + path);
        return nullptr;
    }
    struct stat status = {};
    if (::fstat(folder.Get(), &status) != 0) {
        Problem = SystemError("cannot look at " + path);
        return nullptr;
    }
    if (status.st_uid != ::geteuid()) {
        Problem = path + " belongs to another user";
        return nullptr;
    }
    if ((status.st_mode & 077) != 0 && ::fchmod(folder.Get(), 0700) != 0) {
        Problem = SystemError("cannot make " + path + " private");
        return nullptr;
    }
    return std::unique_ptr<JournalFolder>(new JournalFolder(path, std::move(folder)));
}

std::unique_ptr<JournalFile> JournalFolder::Create(std::string& Problem) {
    const std::string suffix = UniqueSuffix();
    const std::string made = NewPrefix + suffix;
    const std::string name = JournalPrefix + suffix;
    Descriptor file(::openat(folder.Get(), made.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.IsOpen()) {
        Problem = SystemError("cannot make a journal in " + path);
        return nullptr;
    }
    // Locked before it takes the name the next start looks for, so that no start takes a
    // running instance's journal for one left over.
    if (::fchmod(file.Get(), 0600) != 0 || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0 ||
        ::linkat(folder.Get(), made.c_str(), folder.Get(), name.c_str(), 0) != 0) {
        Problem = SystemError("cannot make a journal in " + path);
        ::unlinkat(folder.Get(), made.c_str(), 0);
        return nullptr;
    }
    ::unlinkat(folder.Get(), made.c_str(), 0);
    return std::make_unique<JournalFile>(folder.Get(), name, std::move(file));
}

std::vector<std::unique_ptr<JournalFile>> JournalFolder::TakeLeftOver() {
    std::vector<std::unique_ptr<JournalFile>> taken;
    const int listing = ::dup(folder.Get());
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (entries == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return taken;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        const bool journal = StartsWith(name, JournalPrefix);
        if (!journal && !StartsWith(name, NewPrefix)) {
            continue;
        }
        Descriptor file(
            ::openat(folder.Get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened = {};
        struct stat named = {};
        // Locked, the file must still be the one of that name: a journal removed between the
        // open and the lock is no left-over one.
        if (!file.IsOpen() || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0 ||
            ::fstat(file.Get(), &opened) != 0 || !IsOwnPlainFile(opened) ||
            ::fstatat(folder.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !SameFile(opened, named)) {
            continue;
        }
        if (journal) {
            taken.push_back(std::make_unique<JournalFile>(folder.Get(), name, std::move(file)));
        } else {
            // Made by an instance that ended before it could name it: it holds nothing yet.
            ::unlinkat(folder.Get(), name.c_str(), 0);
        }
    }
    ::closedir(entries);
    return taken;
}
