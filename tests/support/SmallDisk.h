#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// Mounting a small disk needs root, and root writes into any folder whatever its permissions.
inline bool RunsAsRoot() {
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

// A tmpfs of 64 KiB mounted on a folder while it lives: a disk that fills up for real. A ramfs in
// its place has no size limit and holds no extended attributes or access control lists.
class SmallDisk {
public:
    explicit SmallDisk(const QString& MountPoint, const QString& Type = "tmpfs")
        : MountPoint(MountPoint) {
        const QStringList size = Type == "tmpfs" ? QStringList{"-o", "size=64k"} : QStringList();
        Mounted = QProcess::execute("mount", QStringList{"-t", Type} + size +
                                                 QStringList{Type, MountPoint}) == 0;
    }
    ~SmallDisk() {
        if (Mounted)
            QProcess::execute("umount", {MountPoint});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool IsMounted() const { return Mounted; }

    // Writes a filler file until the disk takes no more.
    bool FillUp() const {
        QFile filler(MountPoint + "/filler");
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        return true;
    }

private:
    QString MountPoint;
    bool Mounted = false;
};
