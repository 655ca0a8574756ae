#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One journal of the folder, open and locked by this process until it is destroyed.
class JournalFile {
public:
    JournalFile(std::wstring Path, HANDLE File);
    ~JournalFile();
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
    // Takes the file out of the folder once it is closed.
    void Remove();

private:
    std::wstring path;
    HANDLE file;
};

// The folder the journals live in, under the user's local application data: made if missing,
// refused when it is a link or junction.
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
    explicit JournalFolder(std::wstring Path)
        : path(std::move(Path)) {}

    std::wstring path;
};
#endif
