#include "toolkit/FormWindow.h"

#include "toolkit/Accessibility.h"
#include "toolkit/Forms.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Keys that reach the client area were left by the control that had them: they end here, so
// that no arrow key scrolls the window and no Escape or Enter presses anything.
class ClientArea : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* Event) override { Event->accept(); }
};

} // namespace

FormWindow::FormWindow(TForm& Form)
    : form(Form)
    , scrollArea(new QScrollArea(this))
    , client(new ClientArea) {
    ReportFormsAsFrames();
    // Where the designed font is missing, the system's own sans-serif font stands in; asking for
    // the missing family would only send the font matching on a longer search.
    const QString designed = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::hasFamily(designed) ? QFont(designed) : QFont();
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(client);
}

void FormWindow::SetOuterBounds(const QRect& Bounds) {
    outerBounds = Bounds;
    move(Bounds.topLeft());
    ApplyOuterSize();
}

void FormWindow::ApplyOuterSize() {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    appliedFrame = frame;
    resize(outerBounds.width() - frame.left() - frame.right(),
           outerBounds.height() - frame.top() - frame.bottom());
}

void FormWindow::FitClientToControls() {
    QRect extent;
    for (const QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        extent |= child->geometry();
    }
    client->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
}

bool FormWindow::event(QEvent* Event) {
    // The window manager tells the frame's size late; the outer size is kept as given.
    if ((Event->type() == QEvent::Move || Event->type() == QEvent::Show) && windowHandle() &&
        windowHandle()->frameMargins() != appliedFrame && !outerBounds.isNull()) {
        ApplyOuterSize();
    }
    return QWidget::event(Event);
}

void FormWindow::keyPressEvent(QKeyEvent* Event) {
    // With the focus on the window itself, keys other than its access keys do nothing.
    Event->accept();
}

bool FormWindow::focusNextPrevChild(bool Next) {
    form.FocusNext(Next, true);
    return true;
}
