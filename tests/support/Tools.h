#pragma once

#include "Patience.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// What a program run by a test printed, or why it failed.
struct ChildRun {
    QByteArray Output;
    QString Failure;
};

inline ChildRun RunProgram(const QString& Program, const QStringList& Arguments) {
    QProcess child;
    child.start(Program, Arguments);
    if (!child.waitForFinished(PatienceMs))
        return {{}, child.errorString()};
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {{},
                Arguments.join(' ') + ": " + QString::fromLocal8Bit(child.readAllStandardError())};
    return {child.readAllStandardOutput(), {}};
}

// What a tool of the acl, attr or e2fsprogs packages printed, or why it failed.
inline ChildRun RunTool(const QString& Tool, const QStringList& Arguments) {
    const QString program = QStandardPaths::findExecutable(Tool);
    if (program.isEmpty())
        return {{}, Tool + " is not installed (scripts/install-deps.sh test installs it)"};
    const ChildRun run = RunProgram(program, Arguments);
    return run.Failure.isEmpty() ? run : ChildRun{{}, Tool + " " + run.Failure};
}

// The file's access control list and user attributes as getfacl and getfattr print them.
inline QByteArray AccessOf(const QString& Path) {
    const ChildRun list = RunTool("getfacl", {"--omit-header", "--numeric", Path});
    const ChildRun attributes = RunTool("getfattr", {"--dump", "--match=^user\\.", Path});
    return list.Output + list.Failure.toUtf8() + attributes.Output + attributes.Failure.toUtf8();
}
