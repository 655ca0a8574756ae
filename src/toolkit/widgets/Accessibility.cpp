#include "toolkit/widgets/Accessibility.h"

#include "toolkit/widgets/FormWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* FrameOfForm(const QString& ClassName, QObject* Object) {
    // A form's window has no meta-object of its own and goes by the class name of QWidget.
    if (ClassName != QLatin1String("QWidget")) {
        return nullptr;
    }
    auto* window = dynamic_cast<FormWindow*>(Object);
    return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

} // namespace

void ReportFormsAsFrames() {
    static const bool installed = [] {
        QAccessible::installFactory(FrameOfForm);
        return true;
    }();
    Q_UNUSED(installed);
}

void Describe(QWidget& Widget, const std::string& Description) {
    const QString described = QString::fromStdString(Description);
    if (Widget.accessibleDescription() == described) {
        return;
    }
    Widget.setAccessibleDescription(described);
}
