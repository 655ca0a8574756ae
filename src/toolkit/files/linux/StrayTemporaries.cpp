#include "toolkit/files/linux/StrayTemporaries.h"

#ifdef Q_OS_LINUX
#include "toolkit/files/linux/Descriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace {

bool IsNameLetter(char Letter) {
    return (Letter >= 'a' && Letter <= 'z') || (Letter >= '0' && Letter <= '9');
}

// A regular file of this user under Name that no save holds, and that is still under Name once
// this holds it. Never through a link, and a FIFO planted under the name does not block the open.
void RemoveIfStray(int Folder, const char* Name) {
    const Descriptor file(
        ::openat(Folder, Name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat held{};
    if (!file.IsOpen() || ::fstat(file.Get(), &held) != 0 || !S_ISREG(held.st_mode) ||
        held.st_uid != ::geteuid() || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    struct stat named{};
    if (::fstatat(Folder, Name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
        ::unlinkat(Folder, Name, 0);
    }
}

} // namespace

bool IsTemporaryName(std::string_view Name) {
    return Name.size() == TemporaryPrefix.size() + TemporaryNameLetters &&
           Name.starts_with(TemporaryPrefix) &&
           std::all_of(Name.begin() + TemporaryPrefix.size(), Name.end(), IsNameLetter);
}

bool HoldTemporary(int File) {
    // Where the file system has no locks, no save can hold a file, and none is taken for a stray.
    return ::flock(File, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

void RemoveStrayTemporaries(int Folder) {
    Descriptor listing(::openat(Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* entries = listing.IsOpen() ? ::fdopendir(listing.Get()) : nullptr;
    if (entries == nullptr) {
        return;
    }
    // The listing closes the descriptor now.
    listing.Release();
    while (const dirent* entry = ::readdir(entries)) {
        if (IsTemporaryName(entry->d_name)) {
            RemoveIfStray(Folder, entry->d_name);
        }
    }
    ::closedir(entries);
}
#endif
