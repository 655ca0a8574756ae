#include "BenchWindow.h"

#include "BenchFailure.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#ifdef ZELMO_BENCH_X11
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {

// Waits for the X server to have handled every request sent so far, the backing store's last
// flush among them. Offscreen there is no server and nothing to wait for.
void RoundTripToServer() {
#ifdef ZELMO_BENCH_X11
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) {
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
#endif
}

} // namespace

QString RecordText(int Index) {
    return QStringLiteral("tkf0101a") + QString::asprintf("%03d", Index % 999 + 1) +
           QChar(u'a' + Index % 5);
}

void BenchWindow::Show(int Column, int Row) {
    constexpr int columnWidth = 620;
    constexpr int rowHeight = 520;
    Window()->move(20 + Column * columnWidth, 20 + Row * rowHeight);
    Window()->show();
    if (!QTest::qWaitForWindowExposed(Window())) {
        throw BenchFailure("a window was never shown");
    }
}

void BenchWindow::Activate() {
    Window()->activateWindow();
    if (!QTest::qWaitForWindowActive(Window())) {
        throw BenchFailure("a window never became active");
    }
    GradeField()->setFocus();
    ShowChanges();
}

void BenchWindow::FillTo(int Size) {
    while (Records() < Size) {
        AddRecord(RecordText(Records()));
    }
    ShowChanges();
}

// Handles what is still posted and paints what is left dirty, as the event loop would before
// the next key, then waits for the paint to reach the screen.
void BenchWindow::ShowChanges() {
    QCoreApplication::sendPostedEvents();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(Window(), &request);
    RoundTripToServer();
}
