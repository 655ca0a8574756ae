#pragma once

#include "Files.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/files/TextFile.h"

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
    } catch (const EFCreateError& error) {
        return "EFCreateError: " + QByteArray::fromStdString(error.Message());
    } catch (const EWriteError& error) {
        return "EWriteError: " + QByteArray::fromStdString(error.Message());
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
    const int owner = (Mode >> 6) & 07;
    const int group = (Mode >> 3) & 07;
    const int other = Mode & 07;
    return QFileDevice::Permissions::fromInt(owner << 12 | group << 4 | other);
}

inline int ModeOf(const QFileInfo& Entry) {
    const int permissions = Entry.permissions().toInt();
    return ((permissions >> 12) & 07) << 6 | ((permissions >> 4) & 07) << 3 | (permissions & 07);
}

inline bool WriteFile(const QString& Path, const QByteArray& Bytes, int Mode = 0644) {
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size() && file.flush() &&
           file.setPermissions(PermissionsOf(Mode));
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
    const QString mode = ", mode " + QString::number(ModeOf(Entry), 8);
    if (Entry.isDir())
        return "folder" + mode;
    if (!Entry.isFile())
        return "neither file nor folder" + mode;
    const QByteArray bytes = ReadFile(Entry.filePath());
    return QString("file of %1 bytes, sha1 %2")
               .arg(bytes.size())
               .arg(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()) +
           mode;
}

// Everything under the folder, one line per entry: equal snapshots mean a save left the folder
// exactly as it was, earlier file and all, with no temporary file behind.
inline QStringList Snapshot(const QString& Folder) {
    QStringList lines;
    QDirIterator entries(Folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        lines << QDir(Folder).relativeFilePath(entry.filePath()) + ": " + Describe(entry);
    }
    lines.sort();
    return lines;
}
