#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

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

// A tmpfs of 64 KiB mounted on a folder while it lives: a disk that fills up for real.
class SmallDisk {
public:
    explicit SmallDisk(const QString& MountPoint)
        : MountPoint(MountPoint) {
        Mounted =
            QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", MountPoint}) == 0;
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
