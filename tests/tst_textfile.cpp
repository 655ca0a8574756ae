#include "support/Files.h"
#include "support/SmallDisk.h"
#include "toolkit/Exceptions.h"
#include "toolkit/TextFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif

namespace {

// Given as the first argument, it makes the test program save one file and print the outcome: the
// unwritable-folder case runs it so as an unprivileged user.
constexpr const char* SaveSwitch = "--save-text-file";

// A save's outcome as one line to compare: "saved", or the exception's class and message.
QByteArray SaveOutcome(const QByteArray& FileName, const QByteArray& Bytes) {
    try {
        SaveTextFile(FileName.toStdString(), Bytes.toStdString());
        return "saved";
    } catch (const EFCreateError& error) {
        return "EFCreateError: " + QByteArray::fromStdString(error.Message());
    } catch (const EWriteError& error) {
        return "EWriteError: " + QByteArray::fromStdString(error.Message());
    }
}

QByteArray CreateErrorFor(const QString& Target) {
    return "EFCreateError: Cannot create file " + Target.toUtf8();
}

const QByteArray WriteErrorOutcome = "EWriteError: Stream write error";

const QByteArray TwoRecords = "tkf0101a001a\r\ntkf0101a002b\r\n";

// Permissions as the octal mode chmod takes, leaving out the bits Qt works out for the current
// user.
QFileDevice::Permissions PermissionsOf(int Mode) {
    const int owner = (Mode >> 6) & 07;
    const int group = (Mode >> 3) & 07;
    const int other = Mode & 07;
    return QFileDevice::Permissions::fromInt(owner << 12 | group << 4 | other);
}

int ModeOf(const QFileInfo& Entry) {
    const int permissions = Entry.permissions().toInt();
    return ((permissions >> 12) & 07) << 6 | ((permissions >> 4) & 07) << 3 | (permissions & 07);
}

bool WriteFile(const QString& Path, const QByteArray& Bytes, int Mode = 0644) {
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size() && file.flush() &&
           file.setPermissions(PermissionsOf(Mode));
}

QStringList EntriesOf(const QString& Folder) {
    return QDir(Folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// One entry as a snapshot records it. A link is recorded by where it points alone: the mode Qt
// gives for a link is its target's.
QString Describe(const QFileInfo& Entry) {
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
QStringList Snapshot(const QString& Folder) {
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

#ifdef Q_OS_UNIX
bool MakeFifo(const QString& Path) {
    return mkfifo(QFile::encodeName(Path).constData(), 0644) == 0;
}

// A socket's file stays in the folder after the socket is closed.
bool MakeSocketFile(const QString& Path) {
    const QByteArray nativePath = QFile::encodeName(Path);
    sockaddr_un address{};
    if (static_cast<std::size_t>(nativePath.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, nativePath.constData(), nativePath.size());
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    if (descriptor < 0)
        return false;
    const bool bound =
        bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(descriptor);
    return bound;
}
#endif

#ifdef Q_OS_LINUX
// A node for the null device, the same as /dev/null; making one needs root.
bool MakeNullDevice(const QString& Path) {
    return mknod(QFile::encodeName(Path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}
#endif

// Takes a folder's write permission away while it lives and gives it back after, so that the
// temporary folder can be removed.
class WriteProtectedFolder {
public:
    explicit WriteProtectedFolder(const QString& Path)
        : Path(Path) {
        QFile::setPermissions(Path, PermissionsOf(0555));
    }
    ~WriteProtectedFolder() { QFile::setPermissions(Path, PermissionsOf(0755)); }
    WriteProtectedFolder(const WriteProtectedFolder&) = delete;
    WriteProtectedFolder& operator=(const WriteProtectedFolder&) = delete;

private:
    QString Path;
};

// How a failure case is set up in its folder: the path to save to, or why this system cannot set
// the case up.
struct Arrangement {
    QString Target;
    QString Unavailable;
};
using Arrange = std::function<Arrangement(const QString& Folder)>;

} // namespace

Q_DECLARE_METATYPE(Arrange)

class TstTextFile : public QObject {
    Q_OBJECT

private slots:
    void writesBytesAsGiven_data();
    void writesBytesAsGiven();
    void replacesEarlierFileKeepingPermissions_data();
    void replacesEarlierFileKeepingPermissions();
    void replacesTargetOfSymbolicLink_data();
    void replacesTargetOfSymbolicLink();
    void savesUnderAwkwardPath_data();
    void savesUnderAwkwardPath();
    void refusesToCreate_data();
    void refusesToCreate();
    void refusesFolderWithoutWritePermission_data();
    void refusesFolderWithoutWritePermission();
    void fullDiskLeavesEarlierFile_data();
    void fullDiskLeavesEarlierFile();
};

void TstTextFile::writesBytesAsGiven_data() {
    QTest::addColumn<QByteArray>("bytes");

    QByteArray everyByteValue;
    for (int value = 0; value < 256; ++value)
        everyByteValue.append(static_cast<char>(value));

    QTest::newRow("two records") << TwoRecords;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no final line break") << QByteArray("tkf0101a001a\r\ntkf0101a002b");
    QTest::newRow("Windows-1252 e acute") << QByteArray("caf\xE9\r\n");
    QTest::newRow("every byte value, zero included") << everyByteValue;
    QTest::newRow("larger than a write buffer") << TwoRecords.repeated(5000);
}

void TstTextFile::writesBytesAsGiven() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath("history.txt");

    QCOMPARE(SaveOutcome(target.toUtf8(), bytes), QByteArray("saved"));

    QCOMPARE(ReadFile(target), bytes);
    QCOMPARE(EntriesOf(temp.path()), QStringList{"history.txt"});
}

void TstTextFile::replacesEarlierFileKeepingPermissions_data() {
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray oneRecord = "tkf0101a009c\r\n";
    QTest::newRow("longer earlier file") << TwoRecords.repeated(3) << 0644 << oneRecord;
    QTest::newRow("shorter earlier file") << oneRecord << 0644 << TwoRecords;
    QTest::newRow("nothing over records") << TwoRecords << 0644 << QByteArray();
    QTest::newRow("owner only") << TwoRecords << 0600 << oneRecord;
    QTest::newRow("group may read") << TwoRecords << 0640 << oneRecord;
    QTest::newRow("executable") << TwoRecords << 0755 << oneRecord;
    QTest::newRow("all may write") << TwoRecords << 0666 << oneRecord;
}

void TstTextFile::replacesEarlierFileKeepingPermissions() {
    QFETCH(QByteArray, earlier);
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath("history.txt");
    QVERIFY(WriteFile(target, earlier, mode));

    QCOMPARE(SaveOutcome(target.toUtf8(), bytes), QByteArray("saved"));

    QCOMPARE(ReadFile(target), bytes);
    QCOMPARE(QString::number(ModeOf(QFileInfo(target)), 8), QString::number(mode, 8));
    QCOMPARE(EntriesOf(temp.path()), QStringList{"history.txt"});
}

void TstTextFile::replacesTargetOfSymbolicLink_data() {
    // Links made in the folder "desk", in order, as "name=target"; "<store>" stands for the
    // absolute path of the folder that holds the earlier file.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<bool>("earlierFile");

    QTest::newRow("absolute link") << QStringList{"history.txt=<store>/history.txt"} << true;
    QTest::newRow("relative link") << QStringList{"history.txt=../store/history.txt"} << true;
    QTest::newRow("link to a link")
        << QStringList{"middle.txt=../store/history.txt", "history.txt=middle.txt"} << true;
    QTest::newRow("link to a file not there yet")
        << QStringList{"history.txt=../store/history.txt"} << false;
}

void TstTextFile::replacesTargetOfSymbolicLink() {
#ifdef Q_OS_UNIX
    QFETCH(QStringList, links);
    QFETCH(bool, earlierFile);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString desk = temp.filePath("desk");
    const QString store = temp.filePath("store");
    QVERIFY(QDir().mkdir(desk));
    QVERIFY(QDir().mkdir(store));
    if (earlierFile)
        QVERIFY(WriteFile(store + "/history.txt", "tkf0101a001a\r\n", 0640));
    for (const QString& link : links) {
        const QString name = link.section('=', 0, 0);
        const QString linkTarget = link.section('=', 1).replace("<store>", store);
        QVERIFY(QFile::link(linkTarget, desk + "/" + name));
    }
    const QStringList deskBefore = Snapshot(desk);

    QCOMPARE(SaveOutcome((desk + "/history.txt").toUtf8(), TwoRecords), QByteArray("saved"));

    QCOMPARE(ReadFile(store + "/history.txt"), TwoRecords);
    if (earlierFile)
        QCOMPARE(QString::number(ModeOf(QFileInfo(store + "/history.txt")), 8), QString("640"));
    QCOMPARE(EntriesOf(store), QStringList{"history.txt"});
    QCOMPARE(Snapshot(desk), deskBefore);
#else
    QSKIP("Symbolic links are tried on Unix only.");
#endif
}

void TstTextFile::savesUnderAwkwardPath_data() {
    // The path below the temporary folder; the folders on the way are made first.
    QTest::addColumn<QString>("path");

    QTest::newRow("blanks") << "my  history file .txt";
    QTest::newRow("quotes") << "it's \"mine\".txt";
    QTest::newRow("newline") << "two\nlines.txt";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Prüfung für Jürgen – 日本.txt");
    QTest::newRow("leading dash") << "-history.txt";
    QTest::newRow("hidden name") << ".history";
    QTest::newRow("in a folder with blanks and non-ASCII")
        << QString::fromUtf8("Année 2024 (été)/history.txt");

    QString nested;
    while (nested.size() <= 259)
        nested += QString("folder number %1 with a long name/").arg(nested.size());
    QTest::newRow("longer than 259 characters") << nested + "history.txt";
    while (nested.size() <= 1500)
        nested += QString("folder number %1 with a long name/").arg(nested.size());
    QTest::newRow("longer than 1500 characters") << nested + "history.txt";
}

void TstTextFile::savesUnderAwkwardPath() {
    QFETCH(QString, path);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath(path);
    const QString folder = QFileInfo(target).path();
    QVERIFY(QDir().mkpath(folder));

    QCOMPARE(SaveOutcome(target.toUtf8(), TwoRecords), QByteArray("saved"));

    QCOMPARE(EntriesOf(folder), QStringList{QFileInfo(target).fileName()});
    QCOMPARE(ReadFile(target), TwoRecords);
}

void TstTextFile::refusesToCreate_data() {
    QTest::addColumn<Arrange>("arrange");

    const auto nothing = [](const QString& Folder) {
        return Arrangement{Folder + "/missing/history.txt", {}};
    };
    QTest::newRow("missing folder") << Arrange(nothing);
    QTest::newRow("path kept as typed") << Arrange([](const QString& Folder) {
        WriteFile(Folder + "/history.txt", TwoRecords);
        return Arrangement{Folder + "/./missing//../history.txt", {}};
    });
    QTest::newRow("missing folder, awkward name") << Arrange([](const QString& Folder) {
        return Arrangement{Folder + QString::fromUtf8("/gone \"für\"/it's\nmine é.txt"), {}};
    });
    QTest::newRow("folder on the way is a file") << Arrange([](const QString& Folder) {
        WriteFile(Folder + "/notes.txt", TwoRecords);
        return Arrangement{Folder + "/notes.txt/history.txt", {}};
    });
    QTest::newRow("read-only file (a-w)") << Arrange([](const QString& Folder) {
        WriteFile(Folder + "/history.txt", TwoRecords, 0444);
        return Arrangement{Folder + "/history.txt", {}};
    });
    QTest::newRow("owner-only file made read-only") << Arrange([](const QString& Folder) {
        WriteFile(Folder + "/history.txt", TwoRecords, 0400);
        return Arrangement{Folder + "/history.txt", {}};
    });
    QTest::newRow("folder as target") << Arrange([](const QString& Folder) {
        QDir(Folder).mkdir("history.txt");
        WriteFile(Folder + "/history.txt/records.txt", TwoRecords);
        return Arrangement{Folder + "/history.txt", {}};
    });
    QTest::newRow("name longer than the file system takes") << Arrange([](const QString& Folder) {
        return Arrangement{Folder + "/" + QString(300, 'n'), {}};
    });
    QTest::newRow("path longer than the system takes") << Arrange([](const QString& Folder) {
        WriteFile(Folder + "/history.txt", TwoRecords);
        return Arrangement{Folder + QString("/.").repeated(2100) + "/history.txt", {}};
    });
#ifdef Q_OS_UNIX
    QTest::newRow("link to a read-only file") << Arrange([](const QString& Folder) {
        QDir(Folder).mkdir("store");
        WriteFile(Folder + "/store/history.txt", TwoRecords, 0444);
        QFile::link("store/history.txt", Folder + "/history.txt");
        return Arrangement{Folder + "/history.txt", {}};
    });
    QTest::newRow("link loop") << Arrange([](const QString& Folder) {
        QFile::link("other.txt", Folder + "/history.txt");
        QFile::link("history.txt", Folder + "/other.txt");
        return Arrangement{Folder + "/history.txt", {}};
    });
    QTest::newRow("link to a folder") << Arrange([](const QString& Folder) {
        QDir(Folder).mkdir("store");
        QFile::link("store", Folder + "/history.txt");
        return Arrangement{Folder + "/history.txt", {}};
    });
    QTest::newRow("FIFO") << Arrange([](const QString& Folder) {
        const QString target = Folder + "/history.txt";
        return Arrangement{target, MakeFifo(target) ? QString() : "mkfifo failed here"};
    });
    QTest::newRow("socket") << Arrange([](const QString& Folder) {
        const QString target = Folder + "/history.txt";
        return Arrangement{target, MakeSocketFile(target)
                                       ? QString()
                                       : "a socket could not be bound here (path too long?)"};
    });
#endif
#ifdef Q_OS_LINUX
    QTest::newRow("device") << Arrange([](const QString& Folder) {
        const QString target = Folder + "/history.txt";
        return Arrangement{target, MakeNullDevice(target)
                                       ? QString()
                                       : "making a device node needs root with CAP_MKNOD"};
    });
#endif
}

void TstTextFile::refusesToCreate() {
    QFETCH(Arrange, arrange);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const Arrangement arranged = arrange(temp.path());
    if (!arranged.Unavailable.isEmpty())
        QSKIP(qPrintable("Cannot set this case up: " + arranged.Unavailable));
    const QStringList before = Snapshot(temp.path());

    QCOMPARE(SaveOutcome(arranged.Target.toUtf8(), TwoRecords.repeated(2)),
             CreateErrorFor(arranged.Target));

    QCOMPARE(Snapshot(temp.path()), before);
}

void TstTextFile::refusesFolderWithoutWritePermission_data() {
    QTest::addColumn<bool>("earlierFile");

    // An earlier file the user may write shows that it is the folder that refuses.
    QTest::newRow("earlier file anyone may write") << true;
    QTest::newRow("no earlier file") << false;
}

void TstTextFile::refusesFolderWithoutWritePermission() {
#ifdef Q_OS_UNIX
    QFETCH(bool, earlierFile);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString locked = temp.filePath("locked");
    const QString target = locked + "/history.txt";
    QVERIFY(QDir().mkdir(locked));
    if (earlierFile)
        QVERIFY(WriteFile(target, TwoRecords, 0666));
    const WriteProtectedFolder protection(locked);
    const QStringList before = Snapshot(temp.path());

    QByteArray outcome;
    if (!RunsAsRoot()) {
        outcome = SaveOutcome(target.toUtf8(), TwoRecords.repeated(2));
    } else {
        // Root writes into any folder, so an unprivileged user runs the save: this program, copied
        // where that user can reach it.
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is needed to try this as an unprivileged user under root.");
        const QString helper = temp.filePath("helper");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), helper));
        QVERIFY(QFile::setPermissions(helper, PermissionsOf(0755)));
        QVERIFY(QFile::setPermissions(temp.path(), PermissionsOf(0755)));
        QProcess child;
        child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", helper,
                              SaveSwitch, target, QString::fromLatin1(TwoRecords.repeated(2))});
        QVERIFY2(child.waitForFinished(), qPrintable(child.errorString()));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());
        outcome = child.readAllStandardOutput();
        QVERIFY(QFile::remove(helper));
    }

    QCOMPARE(outcome, CreateErrorFor(target));
    QCOMPARE(Snapshot(temp.path()), before);
#else
    QSKIP("A folder without write permission is made with Unix permissions.");
#endif
}

void TstTextFile::fullDiskLeavesEarlierFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fillFirst");
    QTest::addColumn<bool>("earlierFile");

    // One large write is cut short; a small one fails only when the buffer is flushed.
    const QByteArray moreThanFits = TwoRecords.repeated(40000);
    QTest::newRow("one write larger than the disk") << moreThanFits << false << true;
    QTest::newRow("disk already full") << TwoRecords << true << true;
    QTest::newRow("no earlier file") << moreThanFits << false << false;
}

void TstTextFile::fullDiskLeavesEarlierFile() {
#ifdef Q_OS_LINUX
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fillFirst);
    QFETCH(bool, earlierFile);
    if (!RunsAsRoot())
        QSKIP(
            "Mounting a small tmpfs as a full disk needs root; run the tests as root, as CI does.");
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString disk = temp.filePath("disk");
    QVERIFY(QDir().mkdir(disk));
    const SmallDisk mount(disk);
    if (!mount.IsMounted())
        QSKIP("mount -t tmpfs failed (no CAP_SYS_ADMIN here?), so no full disk can be made.");
    const QString target = disk + "/history.txt";
    if (earlierFile)
        QVERIFY(WriteFile(target, "tkf0101a001a\r\n", 0640));
    if (fillFirst) {
        mount.FillUp();
        QCOMPARE(QStorageInfo(disk).bytesAvailable(), 0);
    }
    const QStringList before = Snapshot(disk);

    QCOMPARE(SaveOutcome(target.toUtf8(), bytes), WriteErrorOutcome);

    QCOMPARE(Snapshot(disk), before);
#else
    QSKIP("A small full disk is made with a Linux tmpfs mount.");
#endif
}

int main(int argc, char* argv[]) {
    if (argc == 4 && std::strcmp(argv[1], SaveSwitch) == 0) {
        const QByteArray outcome = SaveOutcome(argv[2], argv[3]);
        std::fwrite(outcome.constData(), 1, static_cast<std::size_t>(outcome.size()), stdout);
        return 0;
    }
    QCoreApplication application(argc, argv);
    TstTextFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_textfile.moc"
