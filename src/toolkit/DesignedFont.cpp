#include "toolkit/DesignedFont.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

namespace {

// Windows maps a font it does not have to a serif face when no face of the kind asked for is
// installed under the usual names (Wine without its own fonts): the first sans-serif face that
// is there takes the place of the system's.
QFont InstalledSansSerif(const QFont& System) {
#ifdef Q_OS_WIN
    if (QFontDatabase::hasFamily(System.family())) {
        return System;
    }
    const QStringList faces = {"Microsoft Sans Serif", "Tahoma",      "Segoe UI",   "Arial",
                               "Liberation Sans",      "DejaVu Sans", "Nimbus Sans"};
    const auto installed = std::find_if(faces.begin(), faces.end(), [](const QString& Face) {
        return QFontDatabase::hasFamily(Face);
    });
    return installed != faces.end() ? QFont(*installed) : System;
#else
    return System;
#endif
}

} // namespace

QFont DesignedFont() {
    // Where the designed font is missing, the system's own sans-serif font stands in; asking for
    // the missing family would only send the font matching on a longer search.
    const QString designed = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::hasFamily(designed) ? QFont(designed) : InstalledSansSerif(QFont());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}
