/*
 * Runs this same executable again as a child process with a platform and display of its own, and
 * collects what it prints. The constructor starts it without waiting; Output() blocks with no time
 * limit and gives nothing after a failed start, a crash or a non-zero exit code.
 */
#include "Measurer.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

Measurer::Measurer(const QStringList& Arguments, const QString& Platform, const QString& Display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), Platform);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!Display.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), Display);
        environment.remove(QStringLiteral("XAUTHORITY"));
    }
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), Arguments);
}

std::optional<QByteArray> Measurer::Output() {
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}
