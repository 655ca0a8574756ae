#pragma once

#include "Files.h"
#include "toolkit/Exceptions.h"
#include "toolkit/TextFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// A save's outcome as one line to compare: "saved", or the exception's class and message.
inline QByteArray SaveOutcome(const QByteArray& FileName, const QByteArray& Bytes) {
    try {
        SaveTextFile(FileName.toStdString(), Bytes.toStdString());
        return "saved";
    } catch (const EFCreateError& Error) {
        return "EFCreateError: " + QByteArray::fromStdString(Error.Message());
    } catch (const EWriteError& Error) {
        return "EWriteError: " + QByteArray::fromStdString(Error.Message());
    }
}

inline const QByteArray TwoRecords = "tkf0101a001a\r\ntkf0101a002b\r\n";

inline QByteArray CreateErrorFor(const QString& Target) {
    return "EFCreateError: Cannot create file " + Target.toUtf8();
}

inline const QByteArray WriteErrorOutcome = "EWriteError: Stream write error";

// Permissions as the octal mode chmod takes, leaving out the bits Qt works out for the current
// user.
inline QFileDevice::Permissions PermissionsOf(int Mode) {
    const int Owner = (Mode >> 6) & 07;
    const int Group = (Mode >> 3) & 07;
    const int Other = Mode & 07;
    return QFileDevice::Permissions::fromInt(Owner << 12 | Group << 4 | Other);
}

inline int ModeOf(const QFileInfo& Entry) {
    const int Permissions = Entry.permissions().toInt();
    return ((Permissions >> 12) & 07) << 6 | ((Permissions >> 4) & 07) << 3 | (Permissions & 07);
}

inline bool WriteFile(const QString& Path, const QByteArray& Bytes, int Mode = 0644) {
    QFile File(Path);
    return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size() && File.flush() &&
           File.setPermissions(PermissionsOf(Mode));
}

inline QStringList EntriesOf(const QString& Folder) {
    return QDir(Folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// One entry as a snapshot records it. A link is recorded by where it points alone: the mode Qt
// gives for a link is its target's.
inline QString Describe(const QFileInfo& Entry) {
    if (Entry.isSymLink())
        return "link to " + Entry.symLinkTarget();
    const QString Mode = ", mode " + QString::number(ModeOf(Entry), 8);
    if (Entry.isDir())
        return "folder" + Mode;
    if (!Entry.isFile())
        return "neither file nor folder" + Mode;
    const QByteArray Bytes = ReadFile(Entry.filePath());
    return QString("file of %1 bytes, sha1 %2")
               .arg(Bytes.size())
               .arg(QCryptographicHash::hash(Bytes, QCryptographicHash::Sha1).toHex()) +
           Mode;
}

// Everything under the folder, one line per entry: equal snapshots mean a save left the folder
// exactly as it was, earlier file and all, with no temporary file behind.
inline QStringList Snapshot(const QString& Folder) {
    QStringList Lines;
    QDirIterator Entries(Folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (Entries.hasNext()) {
        const QFileInfo Entry(Entries.next());
        Lines << QDir(Folder).relativeFilePath(Entry.filePath()) + ": " + Describe(Entry);
    }
    Lines.sort();
    return Lines;
}
