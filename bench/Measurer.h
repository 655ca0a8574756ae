#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// A measuring process of this program, started on the platform its figures are taken on:
// "offscreen", or "xcb" on Display.
class Measurer {
public:
    Measurer(const QStringList& Arguments, const QString& Platform, const QString& Display = {});

    // What it printed; nothing when it failed.
    std::optional<QByteArray> Output();

private:
    QProcess process;
};
