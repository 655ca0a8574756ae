/*
 * Checks that killing a process in the middle of a save leaves the target file holding one whole
 * version of the text. The test starts its own executable again as a child, and main turns that
 * child into an endless save loop when it gets the switch and a path. The child prints one line
 * when it is ready, and only then does the parent wait a random time and kill it. Both sides build
 * the same two histories with LongHistory, so the parent can compare bytes without being sent
 * them.
 */
#include "support/Patience.h"
#include "support/SaveChecks.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstring>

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

class TstSaveKill : public QObject {
    Q_OBJECT

private slots:
    void killLeavesOneWholeFile();
};

void TstSaveKill::killLeavesOneWholeFile() {
#ifdef Q_OS_UNIX
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath("history.txt");
    const QByteArray first = LongHistory(false);
    const QByteArray second = LongHistory(true);
    // A whole version is in place before the first kill, which may strike before the child has
    // finished any save.
    QCOMPARE(SaveOutcome(target.toUtf8(), first), QByteArray("saved"));

    // Only the save that was cut off may leave its temporary file, holding one whole version.
    QSet<QString> known{"history.txt"};
    for (int kill = 0; kill < Kills; ++kill) {
        QProcess saver;
        saver.start(QCoreApplication::applicationFilePath(), {SaveLoopSwitch, target});
        QVERIFY2(saver.waitForReadyRead(PatienceMs), qPrintable(saver.errorString()));
        QCOMPARE(saver.readLine(), QByteArray("ready\n"));
        QThread::usleep(QRandomGenerator::global()->bounded(2000u, 150000u));
        saver.kill();
        QVERIFY(saver.waitForFinished(PatienceMs));
        // A crash exit shows that the child was still running when the kill reached it.
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

        const QByteArray saved = ReadFile(target);
        QVERIFY2(saved == first || saved == second,
                 qPrintable(QString("Kill %1 left a file of %2 bytes that is neither version.")
                                .arg(kill)
                                .arg(saved.size())));
        int left = 0;
        for (const QString& entry : EntriesOf(temp.path())) {
            if (known.contains(entry))
                continue;
            const QByteArray bytes = ReadFile(temp.filePath(entry));
            QVERIFY2(bytes == first || bytes == second,
                     qPrintable(entry + " holds neither version whole."));
            // Files left by earlier kills stay in the folder, so each is remembered and counted
            // only once.
            known.insert(entry);
            ++left;
        }
        QVERIFY2(left <= 1,
                 qPrintable(QString("Kill %1 left %2 files behind.").arg(kill).arg(left)));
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
