#include "toolkit/files/linux/DescriptorSave.h"

#ifdef Q_OS_LINUX
#include "toolkit/files/linux/FileAttributes.h"
#include "toolkit/files/linux/SaveSystemCalls.h"
#include "toolkit/files/linux/SaveTarget.h"
#include "toolkit/files/linux/StrayTemporaries.h"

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
    std::string name(TemporaryPrefix);
    for (std::size_t count = 0; count < TemporaryNameLetters; ++count) {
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

// Another save may have taken the file for a stray before it was held: it is tried again under
// another name then.
bool HeldUnderItsName(const Temporary& File, int Folder) {
    struct stat held{};
    struct stat named{};
    return HoldTemporary(File.File.Get()) && ::fstat(File.File.Get(), &held) == 0 &&
           ::fstatat(Folder, File.Name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// A file with a name of its own where unnamed ones cannot be made, unless MayName forbids it.
std::optional<Temporary> CreateTemporary(int Folder, mode_t Mode, bool MayName) {
    Temporary temporary{CreateUnnamed(Folder, Mode), {}};
    if (temporary.File.IsOpen()) {
        HoldTemporary(temporary.File.Get());
        return temporary;
    }
    if (!MayName || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return std::nullopt;
    }
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        temporary.Name = TemporaryName();
        temporary.File = Descriptor(RetryInterrupted([&] {
            return SaveCalls().OpenAt(Folder, temporary.Name.c_str(),
                                      O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, Mode);
        }));
        if (temporary.File.IsOpen() && HeldUnderItsName(temporary, Folder)) {
            return temporary;
        }
        if (!temporary.File.IsOpen() && errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Names an unnamed file: FinalName where it is given, a temporary name of its own otherwise.
bool GiveName(Temporary& File, int Folder, const std::string& FinalName) {
    const std::string self = "/proc/self/fd/" + std::to_string(File.File.Get());
    const int attempts = FinalName.empty() ? NameAttempts : 1;
    for (int attempt = 0; File.Name.empty() && attempt < attempts; ++attempt) {
        const std::string name = FinalName.empty() ? TemporaryName() : FinalName;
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

// The system refuses the name itself (which a new file meets only when it is given it) or the
// replacing of another user's file in a sticky folder.
bool Refused(int Error) {
    return Error == EACCES || Error == EPERM || Error == EROFS || Error == EINVAL ||
           Error == ENAMETOOLONG || Error == EILSEQ;
}

// A name made in an append-only folder can never be taken away again, by a rename or a removal.
bool IsAppendOnly(int Folder) {
    struct statx folder{};
    return ::statx(Folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &folder) == 0 &&
           (folder.stx_attributes & folder.stx_attributes_mask & STATX_ATTR_APPEND) != 0;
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
// owners refuses both. Where the new file has them already, as on a file system that gives every
// file the same, nothing is asked: such a system may know no such calls at all.
bool KeepOwnerAndMode(int File, const struct stat& Earlier) {
    struct stat now{};
    if (::fstat(File, &now) != 0) {
        return false;
    }
    const bool ownerKept = now.st_uid == Earlier.st_uid && now.st_gid == Earlier.st_gid;
    if (!ownerKept && ::fchown(File, Earlier.st_uid, Earlier.st_gid) != 0 &&
        (errno != EPERM ||
         (::fchown(File, static_cast<uid_t>(-1), Earlier.st_gid) != 0 && errno != EPERM))) {
        return false;
    }
    // A change of owner may take the set-user and set-group bits away: the mode is given again.
    return (ownerKept && (now.st_mode & 07777) == (Earlier.st_mode & 07777)) ||
           ::fchmod(File, Earlier.st_mode & 07777) == 0;
}

// The data, its metadata and its name on the disk and the descriptor closed, each checked: a
// network file system reports a late write error only on close. The file has a name once this
// succeeds, FinalName where it is given.
DescriptorSaveResult Complete(Temporary& File, const SaveTarget& Target, const std::string& Bytes,
                              const std::string& FinalName) {
    const int file = File.File.Get();
    if (!WriteAll(file, Bytes) ||
        (Target.Existing &&
         (!KeepOwnerAndMode(file, *Target.Existing) ||
          !KeepAttributes(Target.Folder.Get(), Target.Name, *Target.Existing, file))) ||
        RetryInterrupted([&] { return SaveCalls().Sync(file); }) != 0) {
        return DescriptorSaveResult::WriteFailed;
    }
    if (!GiveName(File, Target.Folder.Get(), FinalName)) {
        return !FinalName.empty() && (Refused(errno) || errno == EEXIST)
                   ? DescriptorSaveResult::CannotCreate
                   : DescriptorSaveResult::WriteFailed;
    }
    // Linux releases the descriptor even when close is interrupted, so it is never closed twice;
    // the data is on the disk already.
    return SaveCalls().Close(File.File.Release()) == 0 || errno == EINTR
               ? DescriptorSaveResult::Saved
               : DescriptorSaveResult::WriteFailed;
}

void Remove(int Folder, const std::string& Name) {
    if (!Name.empty()) {
        ::unlinkat(Folder, Name.c_str(), 0);
    }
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
    // There only a new file can be saved, linked straight under its name from an unnamed one.
    const bool appendOnly = IsAppendOnly(folder);
    if (appendOnly && target->Existing) {
        return DescriptorSaveResult::CannotCreate;
    }

    if (target->FolderReadable && !appendOnly) {
        RemoveStrayTemporaries(folder);
    }
    // The earlier file's mode is given once the data is written; until then only the user reads.
    std::optional<Temporary> temporary =
        CreateTemporary(folder, target->Existing ? 0600 : 0666, !appendOnly);
    if (!temporary) {
        return DescriptorSaveResult::CannotCreate;
    }
    const std::string finalName = appendOnly ? target->Name : std::string();
    const DescriptorSaveResult completed = Complete(*temporary, *target, Bytes, finalName);
    if (completed != DescriptorSaveResult::Saved) {
        Remove(folder, temporary->Name);
        return completed;
    }

    if (finalName.empty()) {
        if (RetryInterrupted([&] {
                return SaveCalls().RenameAt(folder, temporary->Name.c_str(), folder,
                                            target->Name.c_str());
            }) != 0) {
            const bool refused = Refused(errno);
            Remove(folder, temporary->Name);
            return refused ? DescriptorSaveResult::CannotCreate : DescriptorSaveResult::WriteFailed;
        }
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
