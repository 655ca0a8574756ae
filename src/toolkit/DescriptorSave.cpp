#include "toolkit/DescriptorSave.h"

#ifdef Q_OS_UNIX
#include "toolkit/SaveSystemCalls.h"
#include "toolkit/SaveTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <random>

namespace {

// The temporary file; its name stays empty while it has none.
struct Temporary {
    Descriptor File;
    std::string Name;
};

template <typename Call> auto RetryInterrupted(Call&& SystemCall) {
    for (;;) {
        const auto result = SystemCall();
        if (result != -1 || errno != EINTR) {
            return result;
        }
    }
}

// A short name of its own, so that even a name at the file system's limit can be replaced.
std::string TemporaryName() {
    static std::mt19937 generator{std::random_device{}()};
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string name = ".zelmo-";
    for (int count = 0; count < 10; ++count) {
        name += letters[pick(generator)];
    }
    return name;
}

constexpr int NameAttempts = 100;

// An unnamed file where the system makes them, so that a save cut off by a kill leaves nothing
// behind; it is named through /proc, which any user may do.
Descriptor CreateUnnamed([[maybe_unused]] int Folder, [[maybe_unused]] mode_t Mode) {
#ifdef O_TMPFILE
    static const bool nameable = ::access("/proc/self/fd", X_OK) == 0;
    if (nameable) {
        return Descriptor(RetryInterrupted([&] {
            return SaveCalls().OpenAt(Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, Mode);
        }));
    }
#endif
    errno = EOPNOTSUPP;
    return Descriptor();
}

std::optional<Temporary> CreateTemporary(int Folder, mode_t Mode) {
    Temporary temporary{CreateUnnamed(Folder, Mode), {}};
    if (temporary.File.IsOpen()) {
        return temporary;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return std::nullopt;
    }
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        temporary.Name = TemporaryName();
        temporary.File = Descriptor(RetryInterrupted([&] {
            return SaveCalls().OpenAt(Folder, temporary.Name.c_str(),
                                      O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, Mode);
        }));
        if (temporary.File.IsOpen()) {
            return temporary;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool GiveName(Temporary& File, int Folder) {
    const std::string self = "/proc/self/fd/" + std::to_string(File.File.Get());
    for (int attempt = 0; File.Name.empty() && attempt < NameAttempts; ++attempt) {
        const std::string name = TemporaryName();
        if (RetryInterrupted([&] {
                return SaveCalls().LinkAt(AT_FDCWD, self.c_str(), Folder, name.c_str(),
                                          AT_SYMLINK_FOLLOW);
            }) == 0) {
            File.Name = name;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return !File.Name.empty();
}

bool WriteAll(int File, const std::string& Bytes) {
    const char* next = Bytes.data();
    std::size_t left = Bytes.size();
    while (left > 0) {
        const ssize_t written = RetryInterrupted(
            [&] { return SaveCalls().Write(File, next, std::min<std::size_t>(left, SSIZE_MAX)); });
        if (written <= 0) {
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Only root may give a file away; a user may still keep its group, and a file system without
// owners refuses both.
bool KeepOwnerAndMode(int File, const struct stat& Earlier) {
    if (::fchown(File, Earlier.st_uid, Earlier.st_gid) != 0 &&
        (errno != EPERM ||
         (::fchown(File, static_cast<uid_t>(-1), Earlier.st_gid) != 0 && errno != EPERM))) {
        return false;
    }
    return ::fchmod(File, Earlier.st_mode & 07777) == 0;
}

// The data and its metadata on the disk and the descriptor closed, each checked: a network file
// system reports a late write error only on close. The file has a name once this succeeds.
bool Complete(Temporary& File, int Folder, const std::string& Bytes,
              const std::optional<struct stat>& Earlier) {
    if (!WriteAll(File.File.Get(), Bytes) ||
        (Earlier && !KeepOwnerAndMode(File.File.Get(), *Earlier)) ||
        RetryInterrupted([&] { return SaveCalls().Sync(File.File.Get()); }) != 0 ||
        !GiveName(File, Folder)) {
        return false;
    }
    // Linux releases the descriptor even when close is interrupted, so it is never closed twice;
    // the data is on the disk already.
    return SaveCalls().Close(File.File.Release()) == 0 || errno == EINTR;
}

void Remove(int Folder, const std::string& Name) {
    if (!Name.empty()) {
        ::unlinkat(Folder, Name.c_str(), 0);
    }
}

// The system refuses the name itself (which a new file meets only when it is given it) or the
// replacing of another user's file in a sticky folder.
bool Refused(int Error) {
    return Error == EACCES || Error == EPERM || Error == EROFS || Error == EINVAL ||
           Error == ENAMETOOLONG || Error == EILSEQ;
}

bool MayReplace(const SaveTarget& Target) {
    const mode_t mode = Target.Existing->st_mode;
    return S_ISREG(mode) && (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::faccessat(Target.Folder.Get(), Target.Name.c_str(), W_OK, AT_EACCESS) == 0;
}

} // namespace

DescriptorSaveResult SaveThroughDescriptors(const std::string& Path, const std::string& Bytes) {
    const std::optional<SaveTarget> target = LocateSaveTarget(Path);
    if (!target || (target->Existing && !MayReplace(*target))) {
        return DescriptorSaveResult::CannotCreate;
    }
    const int folder = target->Folder.Get();

    // The earlier file's mode is given once the data is written; until then only the user reads.
    std::optional<Temporary> temporary = CreateTemporary(folder, target->Existing ? 0600 : 0666);
    if (!temporary) {
        return DescriptorSaveResult::CannotCreate;
    }
    if (!Complete(*temporary, folder, Bytes, target->Existing)) {
        Remove(folder, temporary->Name);
        return DescriptorSaveResult::WriteFailed;
    }

    if (RetryInterrupted([&] {
            return SaveCalls().RenameAt(folder, temporary->Name.c_str(), folder,
                                        target->Name.c_str());
        }) != 0) {
        const bool refused = Refused(errno);
        Remove(folder, temporary->Name);
        return refused ? DescriptorSaveResult::CannotCreate : DescriptorSaveResult::WriteFailed;
    }
    // The new file has its name now but may lose it in a power cut; the earlier one cannot come
    // back without a second name, which a kill during this sync would leave in the folder. Save
    // stays on, so the history can be saved again.
    if (target->FolderReadable && RetryInterrupted([&] { return SaveCalls().Sync(folder); }) != 0) {
        return DescriptorSaveResult::WriteFailed;
    }
    return DescriptorSaveResult::Saved;
}
#endif
