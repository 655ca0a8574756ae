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
    QByteArray History;
    History.reserve(Records * 14);
    for (int Record = 0; Record < Records; ++Record) {
        const char Grade = static_cast<char>(Reversed ? 'e' - Record % 5 : 'a' + Record % 5);
        History += "tkf0101a" + QByteArray::number(Record % 999 + 1).rightJustified(3, '0') +
                   Grade + "\r\n";
    }
    return History;
}

int SaveInALoop(const char* Path) {
    const std::string First = LongHistory(false).toStdString();
    const std::string Second = LongHistory(true).toStdString();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) {
        SaveTextFile(Path, First);
        SaveTextFile(Path, Second);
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
    QTemporaryDir Temp;
    QVERIFY(Temp.isValid());
    const QString Target = Temp.filePath("history.txt");
    const QByteArray First = LongHistory(false);
    const QByteArray Second = LongHistory(true);
    QCOMPARE(SaveOutcome(Target.toUtf8(), First), QByteArray("saved"));

    // Only the save that was cut off may leave its temporary file, holding one whole version.
    QSet<QString> Known{"history.txt"};
    for (int Kill = 0; Kill < Kills; ++Kill) {
        QProcess Saver;
        Saver.start(QCoreApplication::applicationFilePath(), {SaveLoopSwitch, Target});
        QVERIFY2(Saver.waitForReadyRead(30000), qPrintable(Saver.errorString()));
        QCOMPARE(Saver.readLine(), QByteArray("ready\n"));
        QThread::usleep(QRandomGenerator::global()->bounded(2000u, 150000u));
        Saver.kill();
        QVERIFY(Saver.waitForFinished());
        QCOMPARE(Saver.exitStatus(), QProcess::CrashExit);

        const QByteArray Saved = ReadFile(Target);
        QVERIFY2(Saved == First || Saved == Second,
                 qPrintable(QString("Kill %1 left a file of %2 bytes that is neither version.")
                                .arg(Kill)
                                .arg(Saved.size())));
        int Left = 0;
        for (const QString& Entry : EntriesOf(Temp.path())) {
            if (Known.contains(Entry))
                continue;
            const QByteArray Bytes = ReadFile(Temp.filePath(Entry));
            QVERIFY2(Bytes == First || Bytes == Second,
                     qPrintable(Entry + " holds neither version whole."));
            Known.insert(Entry);
            ++Left;
        }
        QVERIFY2(Left <= 1,
                 qPrintable(QString("Kill %1 left %2 files behind.").arg(Kill).arg(Left)));
    }
#else
    QSKIP("A save is killed with a Unix signal.");
#endif
}

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], SaveLoopSwitch) == 0)
        return SaveInALoop(argv[2]);
    QCoreApplication Application(argc, argv);
    TstSaveKill Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_savekill.moc"
