/*
 * Replaces a file's contents in one step, by system calls on Unix and through QSaveFile elsewhere.
 * A failed step throws BenchFailure before the next begins, so the target keeps its old contents
 * until the rename or commit.
 */
#include "SafeSave.h"

#include "BenchFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#endif

#ifdef Q_OS_UNIX
namespace {

void Check(bool Succeeded, const char* Step) {
    if (!Succeeded) {
        throw BenchFailure(std::string("the baseline save cannot ") + Step);
    }
}

void WriteAll(int File, const std::string& Bytes) {
    std::size_t written = 0;
    while (written < Bytes.size()) {
        // One call may take fewer bytes than asked: of 10 bytes, if 4 are taken, the next call
        // starts at offset 4 with 6 left.
        const ssize_t count = ::write(File, Bytes.data() + written, Bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, since a call that makes no progress would repeat forever.
        Check(count > 0, "write its file");
        written += static_cast<std::size_t>(count);
    }
}

} // namespace

void SaveSafely(const QString& Path, const std::string& Bytes) {
    const QByteArray target = QFile::encodeName(Path);
    const QByteArray temporary = target + ".part";
    // O_EXCL makes this fail when the .part file already exists, rather than write into it.
    const int file = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    Check(file >= 0, "create its file");
    WriteAll(file, Bytes);
    // Flushed before the rename, or a crash could leave the target's name on incomplete data.
    Check(::fsync(file) == 0, "flush its file");
    Check(::close(file) == 0, "close its file");
    Check(std::rename(temporary.constData(), target.constData()) == 0, "rename its file");
    const QByteArray folderPath = QFile::encodeName(QFileInfo(Path).absolutePath());
    const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(folder >= 0, "open its folder");
    Check(::fsync(folder) == 0, "flush its folder");
    ::close(folder);
}
#else
void SaveSafely(const QString& Path, const std::string& Bytes) {
    SaveThroughQSaveFile(Path, Bytes);
}
#endif

void SaveThroughQSaveFile(const QString& Path, const std::string& Bytes) {
    // If an exception leaves before commit, the destructor discards the temporary file.
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(Bytes.data(), static_cast<qint64>(Bytes.size())) !=
            static_cast<qint64>(Bytes.size()) ||
        !file.commit()) {
        throw BenchFailure("the baseline save failed");
    }
}
