#include "toolkit/files/linux/FileAttributes.h"

#ifdef Q_OS_LINUX
#include "toolkit/files/linux/Descriptor.h"
#include "toolkit/files/linux/SaveSystemCalls.h"

#include <fcntl.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* AccessList = "system.posix_acl_access";

// The kernel's form of an access control list: a version, then entries of a tag, permissions
// and an id, little-endian.
constexpr std::size_t ListHeaderSize = 4;
constexpr std::size_t ListEntrySize = 8;
constexpr unsigned GroupEntry = 0x04;
constexpr unsigned MaskEntry = 0x10;

bool NoAttributes(int Error) {
    return Error == ENODATA || Error == ENOTSUP || Error == EOPNOTSUPP;
}

// Reads one of the kernel's listings that may grow between asking for its size and reading it.
template <typename Read> std::optional<std::vector<char>> ReadGrowing(Read&& ReadInto) {
    for (;;) {
        const ssize_t size = ReadInto(nullptr, 0);
        if (size < 0) {
            return std::nullopt;
        }
        std::vector<char> buffer(static_cast<std::size_t>(size));
        const ssize_t read = ReadInto(buffer.data(), buffer.size());
        if (read >= 0) {
            buffer.resize(static_cast<std::size_t>(read));
            return buffer;
        }
        if (errno != ERANGE) {
            return std::nullopt;
        }
    }
}

// The names of the attributes worth keeping; none on a file system without attributes.
std::optional<std::vector<std::string>> KeptNames(const std::string& Earlier) {
    const auto listing = ReadGrowing(
        [&](char* Buffer, std::size_t Size) { return ::listxattr(Earlier.c_str(), Buffer, Size); });
    if (!listing) {
        return NoAttributes(errno) ? std::optional(std::vector<std::string>()) : std::nullopt;
    }
    std::vector<std::string> names;
    for (std::string_view rest(listing->data(), listing->size()); !rest.empty();) {
        const std::string_view name = rest.substr(0, rest.find('\0'));
        rest.remove_prefix(std::min(rest.size(), name.size() + 1));
        if (name == AccessList || name.starts_with("user.")) {
            names.emplace_back(name);
        }
    }
    return names;
}

unsigned ReadShort(const std::vector<char>& Bytes, std::size_t At) {
    return static_cast<unsigned char>(Bytes[At]) | static_cast<unsigned char>(Bytes[At + 1]) << 8;
}

// The group's rights as the list grants them: its own entry, held back by the mask.
mode_t GroupRights(const std::vector<char>& List, mode_t Mode) {
    unsigned group = (Mode >> 3) & 07;
    unsigned mask = 07;
    for (std::size_t at = ListHeaderSize; at + ListEntrySize <= List.size(); at += ListEntrySize) {
        const unsigned tag = ReadShort(List, at);
        const unsigned rights = ReadShort(List, at + 2) & 07;
        if (tag == GroupEntry) {
            group = rights;
        } else if (tag == MaskEntry) {
            mask = rights;
        }
    }
    return static_cast<mode_t>(group & mask);
}

// Drops any list File took from its folder's default list, which the earlier file never had.
bool DropTakenList(int File) {
    return ::fremovexattr(File, AccessList) == 0 || NoAttributes(errno);
}

// The list could not be given: File keeps the mode alone, its group bits no wider than the
// group's rights under the list, which leaves out every named user and group.
bool NarrowToList(int File, const std::vector<char>& List, const struct stat& Earlier) {
    const mode_t mode = (Earlier.st_mode & 07707) | GroupRights(List, Earlier.st_mode) << 3;
    return DropTakenList(File) && ::fchmod(File, mode) == 0;
}

} // namespace

bool KeepAttributes(int Folder, const std::string& Name, const struct stat& Earlier, int File) {
    // Read through the earlier file's own descriptor, so that it is the file the save found;
    // /proc names it for the reading calls, which take no descriptor opened for its path alone.
    const Descriptor earlier(::openat(Folder, Name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat now{};
    if (!earlier.IsOpen() || ::fstat(earlier.Get(), &now) != 0 || now.st_dev != Earlier.st_dev ||
        now.st_ino != Earlier.st_ino) {
        return false;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(earlier.Get());
    const std::optional<std::vector<std::string>> names = KeptNames(path);
    if (!names) {
        return false;
    }
    bool hadList = false;
    for (const std::string& name : *names) {
        const auto value = ReadGrowing([&](char* Buffer, std::size_t Size) {
            return ::getxattr(path.c_str(), name.c_str(), Buffer, Size);
        });
        // Gone since the listing, or a user attribute of a file the user may write but not read.
        if (!value && (errno == ENODATA || (errno == EACCES && name != AccessList))) {
            continue;
        }
        if (!value) {
            return false;
        }
        const bool given =
            SaveCalls().SetAttribute(File, name.c_str(), value->data(), value->size(), 0) == 0;
        if (name == AccessList) {
            hadList = true;
            if (!given && !NarrowToList(File, *value, Earlier)) {
                return false;
            }
        } else if (!given) {
            return false;
        }
    }
    return hadList || DropTakenList(File);
}
#endif
