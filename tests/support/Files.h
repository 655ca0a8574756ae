#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The file's bytes; a file that cannot be read says why in their place, so that a comparison
// shows the reason.
inline QByteArray ReadFile(const QString& Path) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return "<unreadable: " + File.errorString().toUtf8() + ">";
    return File.readAll();
}
