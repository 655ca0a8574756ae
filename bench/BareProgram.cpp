// The start-up baseline: Zelmo's window built from plain Qt widgets, and nothing else.
#include "BareWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    BareWindow window;
    window.show();
    return QApplication::exec();
}
