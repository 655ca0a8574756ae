#include "support/Patience.h"
#include "support/SaveChecks.h"
#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Given as the first argument with a path, it makes the test program save two long histories to
// the path in turn until it is killed.
constexpr const char* SaveLoopSwitch = "--save-in-a-loop";

constexpr int Records = 100000;
constexpr int Kills = 25;

// A history of 100,000 records; the two versions differ in every grade.
QByteArray LongHistory(bool Reversed) {
    QByteArray history;
    // A record is 14 bytes: 8 of prefix, 3 digits, the grade and CR LF. Both versions are
    // therefore 1,400,000 bytes long, and only their content tells them apart.
    history.reserve(Records * 14);
    for (int record = 0; record < Records; ++record) {
        const char grade = static_cast<char>(Reversed ? 'e' - record % 5 : 'a' + record % 5);
        history += "tkf0101a" + QByteArray::number(record % 999 + 1).rightJustified(3, '0') +
                   grade + "\r\n";
    }
    return history;
}

int SaveInALoop(const char* Path) {
    // Both histories are built before the ready line, so the parent's wait is spent on saves and
    // not on setup.
    const std::string first = LongHistory(false).toStdString();
    const std::string second = LongHistory(true).toStdString();
    std::fputs("ready\n", stdout);
    // Output to a pipe is buffered, so without the flush the parent would wait in vain for the
    // line.
    std::fflush(stdout);
    for (;;) {
        SaveTextFile(Path, first);
        SaveTextFile(Path, second);
    }
}

} // namespace

// A file system of its own in an image file, mounted through FUSE on a folder while it lives.
// Neither fuse2fs nor fusefat makes unnamed files, so each save names its temporary at once.
class FuseDisk {
public:
    FuseDisk(const QString& Tool, const QString& Folder)
        : mountPoint(Folder + "/mounted") {
        const QString image = Folder + "/disk.img";
        const bool made = QDir().mkdir(mountPoint) && QFile(image).open(QIODevice::WriteOnly) &&
                          QFile::resize(image, 64 << 20);
        const QStringList format = Tool == "fuse2fs"
                                       ? QStringList{"mke2fs", "-q", "-t", "ext4", "-F", image}
                                       : QStringList{"mkfs.fat", image};
        const QStringList mount = Tool == "fuse2fs" ? QStringList{image, mountPoint}
                                                    : QStringList{"-o", "rw+", image, mountPoint};
        mounted = made && Run(format) == 0 && Run(QStringList{Tool} + mount) == 0;
        // Only what the saves leave is looked at.
        QDir(mountPoint).rmdir("lost+found");
    }
    ~FuseDisk() {
        if (mounted)
            Run({"umount", mountPoint});
    }
    FuseDisk(const FuseDisk&) = delete;
    FuseDisk& operator=(const FuseDisk&) = delete;

    bool IsMounted() const { return mounted; }
    QString MountPoint() const { return mountPoint; }

private:
    static int Run(const QStringList& Command) {
        QProcess run;
        // The tools tell of the file system they make and mount; a failure shows in the test.
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.setStandardOutputFile(QProcess::nullDevice());
        run.start(Command.front(), Command.mid(1));
        return run.waitForFinished(PatienceMs) && run.exitStatus() == QProcess::NormalExit
                   ? run.exitCode()
                   : -1;
    }

    QString mountPoint;
    bool mounted = false;
};

class TstSaveKill : public QObject {
    Q_OBJECT

private slots:
    void killLeavesOneWholeFile_data();
    void killLeavesOneWholeFile();
};

void TstSaveKill::killLeavesOneWholeFile_data() {
    // The FUSE tool that mounts the folder, none for the tests' own; whether a kill may leave
    // only whole versions behind, as where a save's temporary is named once it is written.
    QTest::addColumn<QString>("mount");
    QTest::addColumn<bool>("wholeStrays");
    QTest::newRow("a local folder") << QString() << true;
    QTest::newRow("FUSE ext4 (fuse2fs)") << "fuse2fs" << false;
    QTest::newRow("FUSE FAT (fusefat)") << "fusefat" << false;
}

void TstSaveKill::killLeavesOneWholeFile() {
#ifdef Q_OS_UNIX
    QFETCH(QString, mount);
    QFETCH(bool, wholeStrays);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    std::optional<FuseDisk> disk;
    if (!mount.isEmpty()) {
        if (!RunsAsRoot())
            QSKIP("Mounting a FUSE file system here takes root.");
        disk.emplace(mount, temp.path());
        if (!disk->IsMounted())
            QSKIP(qPrintable(mount + " mounted nothing (no /dev/fuse or CAP_SYS_ADMIN here?)."));
    }
    const QString folder = disk ? disk->MountPoint() : temp.path();
    const QString target = folder + "/history.txt";
    const QByteArray first = LongHistory(false);
    const QByteArray second = LongHistory(true);
    QCOMPARE(SaveOutcome(target.toUtf8(), first), QByteArray("saved"));

    for (int kill = 0; kill < Kills; ++kill) {
        QProcess saver;
        saver.start(QCoreApplication::applicationFilePath(), {SaveLoopSwitch, target});
        QVERIFY2(saver.waitForReadyRead(PatienceMs), qPrintable(saver.errorString()));
        QCOMPARE(saver.readLine(), QByteArray("ready\n"));
        QThread::usleep(QRandomGenerator::global()->bounded(2000u, 150000u));
        saver.kill();
        QVERIFY(saver.waitForFinished(PatienceMs));
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

        const QByteArray saved = ReadFile(target);
        QVERIFY2(saved == first || saved == second,
                 qPrintable(QString("Kill %1 left a file of %2 bytes that is neither version.")
                                .arg(kill)
                                .arg(saved.size())));
        // Only the save that was cut off may leave its temporary file.
        const QStringList strays = EntriesOf(folder).filter(QRegularExpression("^\\.zelmo-"));
        QVERIFY2(strays.size() + 1 == EntriesOf(folder).size(),
                 qPrintable(EntriesOf(folder).join(", ")));
        QVERIFY2(strays.size() <= 1,
                 qPrintable(QString("Kill %1 left %2 files behind.").arg(kill).arg(strays.size())));
        for (const QString& stray : strays) {
            const QByteArray bytes = ReadFile(folder + "/" + stray);
            QVERIFY2(!wholeStrays || bytes == first || bytes == second,
                     qPrintable(stray + " holds neither version whole."));
        }

        // The next save takes away what the killed one left.
        QCOMPARE(SaveOutcome(target.toUtf8(), second), QByteArray("saved"));
        QCOMPARE(EntriesOf(folder), QStringList{"history.txt"});
    }
#else
    QSKIP("A save is killed with a Unix signal.");
#endif
}

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], SaveLoopSwitch) == 0)
        return SaveInALoop(argv[2]);
    QCoreApplication application(argc, argv);
    TstSaveKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savekill.moc"
