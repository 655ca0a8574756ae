#include "toolkit/files/linux/SaveTarget.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace {

// As many links as Linux follows in one path.
constexpr int DeepestLinkChain = 40;

#ifdef O_PATH
// Passing through a folder needs only search permission, as in the kernel's own walk.
constexpr int SearchOnly = O_PATH;
#else
constexpr int SearchOnly = O_RDONLY;
#endif

// Puts Path's names on Pending so that the first is at the back. A final slash asks for a
// folder, which "." stands for.
void PushNames(std::vector<std::string>& Pending, const std::string& Path) {
    if (!Path.empty() && Path.back() == '/') {
        Pending.push_back(".");
    }
    std::size_t end = Path.size();
    while (end > 0) {
        const std::size_t slash = Path.rfind('/', end - 1);
        const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        if (end > start) {
            Pending.push_back(Path.substr(start, end - start));
        }
        end = start == 0 ? 0 : start - 1;
    }
}

// Opens a folder for reading where the user may read it, so that it can be synced, and for
// searching only where not. Never through a link: links are followed by the walk alone.
bool EnterFolder(SaveTarget& Target, int Parent, const char* Name) {
    constexpr int folderOnly = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    Descriptor folder(::openat(Parent, Name, O_RDONLY | folderOnly));
    Target.FolderReadable = folder.IsOpen();
    if (!folder.IsOpen() && errno == EACCES) {
        folder = Descriptor(::openat(Parent, Name, SearchOnly | folderOnly));
    }
    Target.Folder = std::move(folder);
    return Target.Folder.IsOpen();
}

// The kernel's rules with fs.protected_symlinks=1 and fs.protected_regular=1, applied whatever
// the machine sets: in a sticky folder that anyone may write, another user's link may have been
// planted to redirect the save, and another user's file to be handed the history, as its owner is
// kept.
bool MayTrust(int Folder, const struct stat& Entry) {
    struct stat folder{};
    if (::fstat(Folder, &folder) != 0) {
        return false;
    }
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || Entry.st_uid == folder.st_uid || Entry.st_uid == ::geteuid();
}

std::optional<std::string> ReadLink(int Folder, const std::string& Name) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(Folder, Name.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

} // namespace

std::optional<SaveTarget> LocateSaveTarget(const std::string& Path) {
    SaveTarget target;
    if (Path.empty() || Path.size() >= PATH_MAX ||
        !EnterFolder(target, AT_FDCWD, Path.front() == '/' ? "/" : ".")) {
        return std::nullopt;
    }
    std::vector<std::string> pending;
    PushNames(pending, Path);
    int linksFollowed = 0;
    bool nameFromLink = false;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        const bool last = pending.empty();
        struct stat entry{};
        if (::fstatat(target.Folder.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (!last || errno != ENOENT || nameFromLink) {
                return std::nullopt;
            }
            target.Name = name;
            return target;
        }
        if (S_ISLNK(entry.st_mode)) {
            if (++linksFollowed > DeepestLinkChain || !MayTrust(target.Folder.Get(), entry)) {
                return std::nullopt;
            }
            const std::optional<std::string> linkTarget = ReadLink(target.Folder.Get(), name);
            if (!linkTarget ||
                (linkTarget->front() == '/' && !EnterFolder(target, AT_FDCWD, "/"))) {
                return std::nullopt;
            }
            nameFromLink = nameFromLink || last;
            PushNames(pending, *linkTarget);
            continue;
        }
        if (last) {
            if (!MayTrust(target.Folder.Get(), entry)) {
                return std::nullopt;
            }
            target.Name = name;
            target.Existing = entry;
            return target;
        }
        if (!EnterFolder(target, target.Folder.Get(), name.c_str())) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
#endif
