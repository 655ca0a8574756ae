#include "support/Files.h"
#include "support/MainWindow.h"
#include "support/Patience.h"
#include "toolkit/files/Journal.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// Given as the first argument with a file for the synced lengths, it makes the test program
// key records into the window until it is killed, printing each step once it is shown.
constexpr const char* KeySwitch = "--key-until-killed";

constexpr int Steps = 900;
constexpr int Kills = 200;
// The runs stop early past this, on a slow machine, once enough of them have run.
constexpr int KillsAtLeast = 25;
constexpr qint64 KillingBudgetMs = 60000;

#ifdef Q_OS_UNIX
// What the window holds after each step: every 37th is Remove Last, every other a grade key.
struct StepState {
    QString List;
    QString Sequence;
};

std::vector<StepState> StatesOfSteps() {
    std::vector<StepState> states{{{}, "001"}};
    QStringList records;
    int sequence = 1;
    for (int step = 1; step <= Steps; ++step) {
        if (step % 37 == 0) {
            records.removeLast();
        } else {
            records << QString("tkf0101a%1%2")
                           .arg(sequence, 3, 10, QChar('0'))
                           .arg(QChar('a' + step % 5));
            ++sequence;
        }
        QString list;
        for (const QString& record : records) {
            list += record + QChar(QChar::ParagraphSeparator);
        }
        states.push_back({list, QString("%1").arg(sequence, 3, 10, QChar('0'))});
    }
    return states;
}

// Where the keying program notes the journal's length each time it is on the disk.
int syncedLengths = -1;
#endif

int KeyUntilKilled(int argc, char** argv) {
#ifdef Q_OS_UNIX
    syncedLengths = ::open(argv[2], O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
#endif
    QApplication application(argc, argv);
    ModalAnswers().Confirm = [](const std::string&) { return mrNo; };
    TZelmof1 form;
    if (!ShowActive(form)) {
        return 2;
    }
    QWidget* grades = WidgetOf(*form.Edit6);
    for (int step = 1; step <= Steps; ++step) {
        if (step % 37 == 0) {
            form.buRemove->Click();
        } else {
            QTest::keyClick(grades, static_cast<char>('1' + step % 5));
        }
        // The step is shown once the window has drawn it.
        QCoreApplication::processEvents();
        std::printf("%d\n", step);
        std::fflush(stdout);
    }
    // Held here, all keyed, until the kill.
    for (;;) {
        QThread::sleep(1);
    }
}

#ifdef Q_OS_UNIX
// This test program keying with its journal on, in StateFolder, noting in Synced how far its
// journal is synced.
void StartKeying(QProcess& Keyer, const QString& StateFolder, const QString& Synced) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_STATE_HOME", StateFolder);
    environment.remove("ZELMO_JOURNAL");
    Keyer.setProcessEnvironment(environment);
    Keyer.start(QCoreApplication::applicationFilePath(), {KeySwitch, Synced});
}
#endif

} // namespace

#ifdef Q_OS_UNIX
// Stands in for the system's: notes how much of the file is on the disk after each sync, the
// journal a power cut would leave.
extern "C" int fdatasync(int Descriptor) {
    const int result = static_cast<int>(::syscall(SYS_fdatasync, Descriptor));
    struct stat status = {};
    if (result == 0 && syncedLengths >= 0 && ::fstat(Descriptor, &status) == 0) {
        const long long length = status.st_size;
        [[maybe_unused]] const auto written = ::pwrite(syncedLengths, &length, sizeof length, 0);
    }
    return result;
}
#endif

class TstJournalKill : public QObject {
    Q_OBJECT

private slots:
    void killLosesNothingShown();
    void everythingKeyedReachesTheDiskAndOutlivesTheKill();
};

void TstJournalKill::killLosesNothingShown() {
#ifdef Q_OS_UNIX
    const std::vector<StepState> states = StatesOfSteps();
    // The state a journal holds is the window's after some step; which one is found here.
    const auto stepOf = [&states](const JournalState& Journal) {
        for (std::size_t step = 0; step < states.size(); ++step) {
            if (states[step].List == Journal.List && Journal.Fields.size() == 5 &&
                Journal.Fields[4] == states[step].Sequence) {
                return static_cast<int>(step);
            }
        }
        return -1;
    };
    QDeadlineTimer budget(KillingBudgetMs);
    int kill = 0;
    for (; kill < Kills && (kill < KillsAtLeast || !budget.hasExpired()); ++kill) {
        QTemporaryDir state;
        QVERIFY(state.isValid());
        QProcess keyer;
        const QString synced = state.filePath("synced");
        StartKeying(keyer, state.path(), synced);
        QVERIFY2(keyer.waitForReadyRead(PatienceMs), qPrintable(keyer.errorString()));
        // Killed anywhere in the burst, now and then once all of it is handled.
        QThread::usleep(QRandomGenerator::global()->bounded(0u, 40000u));
        keyer.kill();
        QVERIFY(keyer.waitForFinished(PatienceMs));
        int shown = 0;
        for (const QByteArray& line : keyer.readAllStandardOutput().split('\n')) {
            shown = line.isEmpty() ? shown : line.toInt();
        }

        const QDir folder(state.filePath("zelmo"));
        const QStringList journals = folder.entryList({"journal-*"}, QDir::Files);
        QCOMPARE(journals.size(), 1);
        const QByteArray bytes = ReadFile(folder.filePath(journals.constFirst()));
        const auto journal = ReadJournal(bytes.toStdString());
        QVERIFY2(journal, qPrintable(QString("kill %1: no state in the journal").arg(kill)));
        const int step = stepOf(*journal);
        QVERIFY2(step >= shown, qPrintable(QString("kill %1: the journal holds step %2 of %3 shown")
                                               .arg(kill)
                                               .arg(step)
                                               .arg(shown)));

        // A power cut keeps only what was synced: whatever the sync reached is a whole state.
        long long syncedLength = 0;
        const QByteArray syncedBytes = ReadFile(synced);
        if (syncedBytes.size() == sizeof syncedLength) {
            std::memcpy(&syncedLength, syncedBytes.constData(), sizeof syncedLength);
            const auto onDisk = ReadJournal(bytes.left(syncedLength).toStdString());
            QVERIFY2(
                onDisk && stepOf(*onDisk) >= 0 && stepOf(*onDisk) <= step,
                qPrintable(
                    QString("kill %1: the synced journal is no step (%2 of %3 bytes synced, %4)")
                        .arg(kill)
                        .arg(syncedLength)
                        .arg(bytes.size())
                        .arg(onDisk ? stepOf(*onDisk) : -2)));
        }
    }
    qInfo("%d kills", kill);
#else
    QSKIP("The keying is killed with a Unix signal.");
#endif
}

void TstJournalKill::everythingKeyedReachesTheDiskAndOutlivesTheKill() {
#ifdef Q_OS_UNIX
    QTemporaryDir state;
    QVERIFY(state.isValid());
    QProcess keyer;
    const QString synced = state.filePath("synced");
    StartKeying(keyer, state.path(), synced);
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT(
        (output += keyer.readAllStandardOutput()).endsWith(QByteArray::number(Steps) + "\n"),
        PatienceMs);
    const QDir folder(state.filePath("zelmo"));
    const QStringList journals = folder.entryList({"journal-*"}, QDir::Files);
    QCOMPARE(journals.size(), 1);
    const QString journal = folder.filePath(journals.constFirst());
    // With no key coming, the sync thread puts the whole journal on the disk by itself.
    const auto syncedLength = [&synced] {
        long long length = -1;
        const QByteArray bytes = ReadFile(synced);
        if (bytes.size() == sizeof length) {
            std::memcpy(&length, bytes.constData(), sizeof length);
        }
        return length;
    };
    QTRY_COMPARE_WITH_TIMEOUT(syncedLength(), QFileInfo(journal).size(), PatienceMs);

    // Another instance leaves the running one's journal alone, and takes it once it is killed.
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    QVERIFY(TakeLeftOverJournals().empty());
    keyer.kill();
    QVERIFY(keyer.waitForFinished(PatienceMs));
    const std::vector<LeftOverJournal> left = TakeLeftOverJournals();
    QCOMPARE(left.size(), std::size_t{1});
    QCOMPARE(left.front().State.List, StatesOfSteps().back().List);
#else
    QSKIP("The sync is watched through the POSIX call.");
#endif
}

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], KeySwitch) == 0) {
        return KeyUntilKilled(argc, argv);
    }
    QCoreApplication application(argc, argv);
    TstJournalKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journalkill.moc"
