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
    } catch (const EFCreateError& Error) {
        return "EFCreateError: " + QByteArray::fromStdString(Error.Message());
    } catch (const EWriteError& Error) {
        return "EWriteError: " + QByteArray::fromStdString(Error.Message());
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
    const int Owner = (Mode >> 6) & 07;
    const int Group = (Mode >> 3) & 07;
    const int Other = Mode & 07;
    return QFileDevice::Permissions::fromInt(Owner << 12 | Group << 4 | Other);
}

int ModeOf(const QFileInfo& Entry) {
    const int Permissions = Entry.permissions().toInt();
    return ((Permissions >> 12) & 07) << 6 | ((Permissions >> 4) & 07) << 3 | (Permissions & 07);
}

bool WriteFile(const QString& Path, const QByteArray& Bytes, int Mode = 0644) {
    QFile File(Path);
    return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size() && File.flush() &&
           File.setPermissions(PermissionsOf(Mode));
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
QStringList Snapshot(const QString& Folder) {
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

#ifdef Q_OS_UNIX
bool MakeFifo(const QString& Path) {
    return mkfifo(QFile::encodeName(Path).constData(), 0644) == 0;
}

// A socket's file stays in the folder after the socket is closed.
bool MakeSocketFile(const QString& Path) {
    const QByteArray NativePath = QFile::encodeName(Path);
    sockaddr_un Address{};
    if (static_cast<std::size_t>(NativePath.size()) >= sizeof Address.sun_path)
        return false;
    Address.sun_family = AF_UNIX;
    std::memcpy(Address.sun_path, NativePath.constData(), NativePath.size());
    const int Socket = socket(AF_UNIX, SOCK_STREAM, 0);
    if (Socket < 0)
        return false;
    const bool Bound =
        bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0;
    close(Socket);
    return Bound;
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

    QByteArray EveryByteValue;
    for (int Value = 0; Value < 256; ++Value)
        EveryByteValue.append(static_cast<char>(Value));

    QTest::newRow("two records") << TwoRecords;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no final line break") << QByteArray("tkf0101a001a\r\ntkf0101a002b");
    QTest::newRow("Windows-1252 e acute") << QByteArray("caf\xE9\r\n");
    QTest::newRow("every byte value, zero included") << EveryByteValue;
    QTest::newRow("larger than a write buffer") << TwoRecords.repeated(5000);
}

void TstTextFile::writesBytesAsGiven() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir Temp;
    QVERIFY(Temp.isValid());
    const QString Target = Temp.filePath("history.txt");

    QCOMPARE(SaveOutcome(Target.toUtf8(), bytes), QByteArray("saved"));

    QCOMPARE(ReadFile(Target), bytes);
    QCOMPARE(EntriesOf(Temp.path()), QStringList{"history.txt"});
}

void TstTextFile::replacesEarlierFileKeepingPermissions_data() {
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray OneRecord = "tkf0101a009c\r\n";
    QTest::newRow("longer earlier file") << TwoRecords.repeated(3) << 0644 << OneRecord;
    QTest::newRow("shorter earlier file") << OneRecord << 0644 << TwoRecords;
    QTest::newRow("nothing over records") << TwoRecords << 0644 << QByteArray();
    QTest::newRow("owner only") << TwoRecords << 0600 << OneRecord;
    QTest::newRow("group may read") << TwoRecords << 0640 << OneRecord;
    QTest::newRow("executable") << TwoRecords << 0755 << OneRecord;
    QTest::newRow("all may write") << TwoRecords << 0666 << OneRecord;
}

void TstTextFile::replacesEarlierFileKeepingPermissions() {
    QFETCH(QByteArray, earlier);
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QTemporaryDir Temp;
    QVERIFY(Temp.isValid());
    const QString Target = Temp.filePath("history.txt");
    QVERIFY(WriteFile(Target, earlier, mode));

    QCOMPARE(SaveOutcome(Target.toUtf8(), bytes), QByteArray("saved"));

    QCOMPARE(ReadFile(Target), bytes);
    QCOMPARE(QString::number(ModeOf(QFileInfo(Target)), 8), QString::number(mode, 8));
    QCOMPARE(EntriesOf(Temp.path()), QStringList{"history.txt"});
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
    QTemporaryDir Temp;
    QVERIFY(Temp.isValid());
    const QString Desk = Temp.filePath("desk");
    const QString Store = Temp.filePath("store");
    QVERIFY(QDir().mkdir(Desk));
    QVERIFY(QDir().mkdir(Store));
    if (earlierFile)
        QVERIFY(WriteFile(Store + "/history.txt", "tkf0101a001a\r\n", 0640));
    for (const QString& Link : links) {
        const QString Name = Link.section('=', 0, 0);
        const QString LinkTarget = Link.section('=', 1).replace("<store>", Store);
        QVERIFY(QFile::link(LinkTarget, Desk + "/" + Name));
    }
    const QStringList DeskBefore = Snapshot(Desk);

    QCOMPARE(SaveOutcome((Desk + "/history.txt").toUtf8(), TwoRecords), QByteArray("saved"));

    QCOMPARE(ReadFile(Store + "/history.txt"), TwoRecords);
    if (earlierFile)
        QCOMPARE(QString::number(ModeOf(QFileInfo(Store + "/history.txt")), 8), QString("640"));
    QCOMPARE(EntriesOf(Store), QStringList{"history.txt"});
    QCOMPARE(Snapshot(Desk), DeskBefore);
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

    QString Nested;
    while (Nested.size() <= 259)
        Nested += QString("folder number %1 with a long name/").arg(Nested.size());
    QTest::newRow("longer than 259 characters") << Nested + "history.txt";
    while (Nested.size() <= 1500)
        Nested += QString("folder number %1 with a long name/").arg(Nested.size());
    QTest::newRow("longer than 1500 characters") << Nested + "history.txt";
}

void TstTextFile::savesUnderAwkwardPath() {
    QFETCH(QString, path);
    QTemporaryDir Temp;
    QVERIFY(Temp.isValid());
    const QString Target = Temp.filePath(path);
    const QString Folder = QFileInfo(Target).path();
    QVERIFY(QDir().mkpath(Folder));

    QCOMPARE(SaveOutcome(Target.toUtf8(), TwoRecords), QByteArray("saved"));

    QCOMPARE(EntriesOf(Folder), QStringList{QFileInfo(Target).fileName()});
    QCOMPARE(ReadFile(Target), TwoRecords);
}

void TstTextFile::refusesToCreate_data() {
    QTest::addColumn<Arrange>("arrange");

    const auto Nothing = [](const QString& Folder) {
        return Arrangement{Folder + "/missing/history.txt", {}};
    };
    QTest::newRow("missing folder") << Arrange(Nothing);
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
        const QString Target = Folder + "/history.txt";
        return Arrangement{Target, MakeFifo(Target) ? QString() : "mkfifo failed here"};
    });
    QTest::newRow("socket") << Arrange([](const QString& Folder) {
        const QString Target = Folder + "/history.txt";
        return Arrangement{Target, MakeSocketFile(Target)
                                       ? QString()
                                       : "a socket could not be bound here (path too long?)"};
    });
#endif
#ifdef Q_OS_LINUX
    QTest::newRow("device") << Arrange([](const QString& Folder) {
        const QString Target = Folder + "/history.txt";
        return Arrangement{Target, MakeNullDevice(Target)
                                       ? QString()
                                       : "making a device node needs root with CAP_MKNOD"};
    });
#endif
}

void TstTextFile::refusesToCreate() {
    QFETCH(Arrange, arrange);
    QTemporaryDir Temp;
    QVERIFY(Temp.isValid());
    const Arrangement Case = arrange(Temp.path());
    if (!Case.Unavailable.isEmpty())
        QSKIP(qPrintable("Cannot set this case up: " + Case.Unavailable));
    const QStringList Before = Snapshot(Temp.path());

    QCOMPARE(SaveOutcome(Case.Target.toUtf8(), TwoRecords.repeated(2)),
             CreateErrorFor(Case.Target));

    QCOMPARE(Snapshot(Temp.path()), Before);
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
    QTemporaryDir Temp;
    QVERIFY(Temp.isValid());
    const QString Locked = Temp.filePath("locked");
    const QString Target = Locked + "/history.txt";
    QVERIFY(QDir().mkdir(Locked));
    if (earlierFile)
        QVERIFY(WriteFile(Target, TwoRecords, 0666));
    const WriteProtectedFolder Protection(Locked);
    const QStringList Before = Snapshot(Temp.path());

    QByteArray Outcome;
    if (!RunsAsRoot()) {
        Outcome = SaveOutcome(Target.toUtf8(), TwoRecords.repeated(2));
    } else {
        // Root writes into any folder, so an unprivileged user runs the save: this program, copied
        // where that user can reach it.
        const QString Setpriv = QStandardPaths::findExecutable("setpriv");
        if (Setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is needed to try this as an unprivileged user under root.");
        const QString Helper = Temp.filePath("helper");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), Helper));
        QVERIFY(QFile::setPermissions(Helper, PermissionsOf(0755)));
        QVERIFY(QFile::setPermissions(Temp.path(), PermissionsOf(0755)));
        QProcess Child;
        Child.start(Setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", Helper,
                              SaveSwitch, Target, QString::fromLatin1(TwoRecords.repeated(2))});
        QVERIFY2(Child.waitForFinished(), qPrintable(Child.errorString()));
        QVERIFY2(Child.exitStatus() == QProcess::NormalExit && Child.exitCode() == 0,
                 Child.readAllStandardError().constData());
        Outcome = Child.readAllStandardOutput();
        QVERIFY(QFile::remove(Helper));
    }

    QCOMPARE(Outcome, CreateErrorFor(Target));
    QCOMPARE(Snapshot(Temp.path()), Before);
#else
    QSKIP("A folder without write permission is made with Unix permissions.");
#endif
}

void TstTextFile::fullDiskLeavesEarlierFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fillFirst");
    QTest::addColumn<bool>("earlierFile");

    // One large write is cut short; a small one fails only when the buffer is flushed.
    const QByteArray MoreThanFits = TwoRecords.repeated(40000);
    QTest::newRow("one write larger than the disk") << MoreThanFits << false << true;
    QTest::newRow("disk already full") << TwoRecords << true << true;
    QTest::newRow("no earlier file") << MoreThanFits << false << false;
}

void TstTextFile::fullDiskLeavesEarlierFile() {
#ifdef Q_OS_LINUX
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fillFirst);
    QFETCH(bool, earlierFile);
    if (!RunsAsRoot())
        QSKIP(
            "Mounting a small tmpfs as a full disk needs root; run the tests as root, as CI does.");
    QTemporaryDir Temp;
    QVERIFY(Temp.isValid());
    const QString Disk = Temp.filePath("disk");
    QVERIFY(QDir().mkdir(Disk));
    const SmallDisk Mount(Disk);
    if (!Mount.IsMounted())
        QSKIP("mount -t tmpfs failed (no CAP_SYS_ADMIN here?), so no full disk can be made.");
    const QString Target = Disk + "/history.txt";
    if (earlierFile)
        QVERIFY(WriteFile(Target, "tkf0101a001a\r\n", 0640));
    if (fillFirst) {
        Mount.FillUp();
        QCOMPARE(QStorageInfo(Disk).bytesAvailable(), 0);
    }
    const QStringList Before = Snapshot(Disk);

    QCOMPARE(SaveOutcome(Target.toUtf8(), bytes), WriteErrorOutcome);

    QCOMPARE(Snapshot(Disk), Before);
#else
    QSKIP("A small full disk is made with a Linux tmpfs mount.");
#endif
}

int main(int argc, char* argv[]) {
    if (argc == 4 && std::strcmp(argv[1], SaveSwitch) == 0) {
        const QByteArray Outcome = SaveOutcome(argv[2], argv[3]);
        std::fwrite(Outcome.constData(), 1, static_cast<std::size_t>(Outcome.size()), stdout);
        return 0;
    }
    QCoreApplication Application(argc, argv);
    TstTextFile Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_textfile.moc"
