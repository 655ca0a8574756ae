#include "toolkit/widgets/DesignedFont.h"

#include <QFont>
#include <QFontDatabase>

#ifdef Q_OS_WIN
#include <QApplication>

#include <windows.h>

namespace {

// The face Windows draws the system's font with. Qt matches a face it cannot open (the system's
// "MS Shell Dlg" where Tahoma is missing, as in Wine without its own fonts) to the first family it
// knows, which may be a serif one; the system's font mapper takes the nearest installed face.
QFont SystemFace() {
    const QFont system;
    LOGFONTW wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    system.family().left(LF_FACESIZE - 1).toWCharArray(wanted.lfFaceName);
    HFONT font = ::CreateFontIndirectW(&wanted);
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ earlier = ::SelectObject(screen, font);
    wchar_t face[LF_FACESIZE] = {};
    const int length = ::GetTextFaceW(screen, LF_FACESIZE, face);
    ::SelectObject(screen, earlier);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(font);
    QFont drawn = system;
    if (length > 1) {
        drawn.setFamily(QString::fromWCharArray(face, length - 1));
    }
    return drawn;
}

} // namespace

void TakeSystemFace() {
    QApplication::setFont(SystemFace());
}
#else
// Font matching here goes by the style hint, and the system's sans-serif face answers it.
void TakeSystemFace() {}
#endif

QFont DesignedFont() {
    // Where the designed font is missing, the system's own sans-serif font stands in; asking for
    // the missing family would only send the font matching on a longer search.
    const QString designed = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::hasFamily(designed) ? QFont(designed) : QFont();
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}
