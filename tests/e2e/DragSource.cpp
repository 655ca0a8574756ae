// Another program's window to drag text from, as a person drags it out of an editor: a press in
// the window starts a drag of the text of the file given on the command line. It prints "accepted"
// once the window under the pointer takes the drag, so that the test releases the button only then,
// and "dropped" or "refused" when the drag is over.
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace {

void Say(const char* Line) {
    std::printf("%s\n", Line);
    std::fflush(stdout);
}

class DragSource : public QWidget {
public:
    explicit DragSource(QString Text)
        : text(std::move(Text)) {
        setWindowTitle(QStringLiteral("Drag source"));
        // Clear of the main window, which the window manager puts in the middle of the screen.
        setGeometry(40, 40, 200, 100);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        data->setText(text);
        // The drag lives on after exec returns, until the target has taken the data: Qt deletes
        // it then.
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction Action) {
            if (Action == Qt::CopyAction) {
                Say("accepted");
            }
        });
        Say(drag->exec(Qt::CopyAction) == Qt::CopyAction ? "dropped" : "refused");
    }

private:
    QString text;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 2;
    }
    DragSource window(QString::fromUtf8(file.readAll()));
    window.show();
    return application.exec();
}
