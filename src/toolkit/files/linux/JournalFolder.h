#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include "toolkit/files/linux/Descriptor.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One journal of the folder, open and locked by this process until it is destroyed.
class JournalFile {
public:
    // Keeps a folder descriptor of its own, so that it can outlive the folder object.
    JournalFile(int Folder, std::string Name, Descriptor File);
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // Writes every byte at the end of the file; false when not all of them went.
    bool Append(const std::string& Bytes);
    // Cuts the file back to Length bytes, dropping a torn end.
    bool Truncate(std::size_t Length);
    // Puts what was written on the disk.
    bool Sync();
    // The whole file; nothing when it cannot be read or is too large to be a journal.
    std::optional<std::string> Contents() const;
    // Takes the file out of the folder; the lock goes when this is destroyed.
    void Remove();

private:
    Descriptor folder;
    std::string name;
    Descriptor file;
};

// The private folder the journals live in: made if missing, refused when it is a link, belongs
// to another user, or cannot be made private.
class JournalFolder {
public:
    // Opens Name inside Parent, making both as needed; nothing, with Problem said, when it cannot.
    static std::unique_ptr<JournalFolder> Open(const std::string& Parent, const std::string& Name,
                                               std::string& Problem);

    // A new journal for this process, locked before any other process can see it.
    std::unique_ptr<JournalFile> Create(std::string& Problem);
    // The journals that no running process holds, each now locked by this one.
    std::vector<std::unique_ptr<JournalFile>> TakeLeftOver();

private:
    JournalFolder(std::string Path, Descriptor Folder)
        : path(std::move(Path))
        , folder(std::move(Folder)) {}

    std::string path;
    Descriptor folder;
};
#endif
