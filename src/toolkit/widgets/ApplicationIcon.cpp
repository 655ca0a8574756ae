#include "toolkit/widgets/ApplicationIcon.h"

#include <QDir>
#include <QIcon>
#include <QPixmap>

namespace {

QList<QImage> DecodeImages() {
    QList<QImage> decoded;
    const QDir icons(QStringLiteral(":/icons"));
    for (const QString& name : icons.entryList(QDir::Files)) {
        decoded.append(QImage(icons.filePath(name)));
    }
    return decoded;
}

} // namespace

ApplicationIcon::ApplicationIcon()
    : images(std::async(std::launch::async, DecodeImages)) {}

// Pixmaps belong to the thread of the user interface: they are made here.
QIcon ApplicationIcon::Take() {
    QIcon icon;
    for (const QImage& image : images.get()) {
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
