#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The file's bytes; a file that cannot be read says why in their place, so that a comparison
// shows the reason.
inline QByteArray ReadFile(const QString& Path) {
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable: " + file.errorString().toUtf8() + ">";
    return file.readAll();
}
