// The start-up baseline: the least a Qt Widgets program does to put a window on the screen.
#include <QApplication>
#include <QLineEdit>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("BareLineEdit"));
    edit.show();
    return QApplication::exec();
}
