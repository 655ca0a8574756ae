#include "toolkit/TextFile.h"

#include "toolkit/Exceptions.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

namespace {

// The system lets root write anything, so a file that carries no write permission at all counts as
// read-only too: the user made it so on purpose.
bool IsReadOnly(const QFileInfo& File) {
    constexpr QFileDevice::Permissions AnyWritePermission =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !File.isWritable() || !(File.permissions() & AnyWritePermission);
}

// Only a regular file, reached through any links, may be replaced: renaming over a folder, a
// device, a FIFO or a socket would destroy something that is not a history.
bool MayReplace(const QFileInfo& Target) {
    return Target.isFile() && !IsReadOnly(Target);
}

// Where the bytes end up: links are followed, as QSaveFile follows them.
QString FinalPath(const QString& Path) {
    constexpr int DeepestLinkChain = 128;
    QFileInfo Entry(Path);
    for (int Depth = 0; Entry.isSymLink() && Depth < DeepestLinkChain; ++Depth)
        Entry.setFile(Entry.symLinkTarget());
    return Entry.filePath();
}

// Whether the system takes the path for a new file. On Linux QSaveFile writes to an unnamed file
// and gives it the name only on commit, where a name that is too long or a folder that is missing
// would read as a write error; creating the file once and removing it asks up front.
bool MayCreate(const QString& Path) {
    QFile Probe(Path);
    if (!Probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    Probe.close();
    Probe.remove();
    return true;
}

} // namespace

void SaveTextFile(const std::string& FileName, const std::string& Bytes) {
    const EFCreateError CreateError("Cannot create file " + FileName);
    const EWriteError WriteError("Stream write error");

    // The path comes from the save dialog in UTF-8; only the history's bytes are Windows-1252.
    const QString Path = QString::fromStdString(FileName);
    const QFileInfo Target(FinalPath(Path));
    if (Target.exists() ? !MayReplace(Target) : !MayCreate(Target.filePath()))
        throw CreateError;

    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly))
        throw CreateError;

    // commit() would rename a short or unflushed write over the earlier file, so every count is
    // checked here; a cancelled file is removed when File goes out of scope.
    const qint64 Length = static_cast<qint64>(Bytes.size());
    if (File.write(Bytes.data(), Length) != Length || !File.flush()) {
        File.cancelWriting();
        throw WriteError;
    }
    if (!File.commit())
        throw WriteError;
}
