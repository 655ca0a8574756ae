#include "toolkit/TextFile.h"

#include "toolkit/Exceptions.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include "toolkit/DescriptorSave.h"

void SaveTextFile(const std::string& FileName, const std::string& Bytes) {
    switch (SaveThroughDescriptors(FileName, Bytes)) {
    case DescriptorSaveResult::Saved:
        return;
    case DescriptorSaveResult::CannotCreate:
        throw EFCreateError("Cannot create file " + FileName);
    case DescriptorSaveResult::WriteFailed:
        break;
    }
    throw EWriteError("Stream write error");
}
#else
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

namespace {

// The system lets root write anything, so a file that carries no write permission at all counts as
// read-only too: the user made it so on purpose.
bool IsReadOnly(const QFileInfo& File) {
    constexpr QFileDevice::Permissions anyWritePermission =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !File.isWritable() || !(File.permissions() & anyWritePermission);
}

// Only a regular file, reached through any links, may be replaced: renaming over a folder, a
// device, a FIFO or a socket would destroy something that is not a history.
bool MayReplace(const QFileInfo& Target) {
    return Target.isFile() && !IsReadOnly(Target);
}

// Where the bytes end up: links are followed, as QSaveFile follows them.
QString FinalPath(const QString& Path) {
    constexpr int deepestLinkChain = 128;
    QFileInfo entry(Path);
    for (int depth = 0; entry.isSymLink() && depth < deepestLinkChain; ++depth) {
        entry.setFile(entry.symLinkTarget());
    }
    return entry.filePath();
}

// Whether the system takes the path for a new file: a name that is too long or a folder that is
// missing would otherwise read as a write error on commit; creating the file once and removing
// it asks up front.
bool MayCreate(const QString& Path) {
    QFile probe(Path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return false;
    }
    probe.close();
    probe.remove();
    return true;
}

} // namespace

void SaveTextFile(const std::string& FileName, const std::string& Bytes) {
    const EFCreateError createError("Cannot create file " + FileName);
    const EWriteError writeError("Stream write error");

    // The path comes from the save dialog in UTF-8; only the history's bytes are Windows-1252.
    const QString path = QString::fromStdString(FileName);
    const QFileInfo target(FinalPath(path));
    if (target.exists() ? !MayReplace(target) : !MayCreate(target.filePath())) {
        throw createError;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw createError;
    }

    // commit() would rename a short or unflushed write over the earlier file, so every count is
    // checked here; a cancelled file is removed when the file goes out of scope.
    const qint64 length = static_cast<qint64>(Bytes.size());
    if (file.write(Bytes.data(), length) != length || !file.flush()) {
        file.cancelWriting();
        throw writeError;
    }
    if (!file.commit()) {
        throw writeError;
    }
}
#endif
