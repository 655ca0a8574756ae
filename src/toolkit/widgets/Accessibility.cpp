#include "toolkit/widgets/Accessibility.h"

#include "toolkit/widgets/FormWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QRegularExpression>

namespace {

const char* const AlertProperty = "reportedAsAlert";

// An alert label: Qt's bridge to the Linux screen readers passes on no alert event, but a
// screen reader announces an alert as it shows.
class AlertLabel : public QAccessibleWidget {
public:
    explicit AlertLabel(QLabel* Label)
        : QAccessibleWidget(Label, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text Kind) const override {
        if (Kind != QAccessible::Name) {
            return QAccessibleWidget::text(Kind);
        }
        const auto* label = static_cast<const QLabel*>(widget());
        if (!label->accessibleName().isEmpty()) {
            return label->accessibleName();
        }
        // A label tied to a control shows "&&" as "&", and a lone "&" not at all.
        QString name = label->text().trimmed();
        if (label->buddy() != nullptr) {
            name.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        }
        return name;
    }

    QAccessible::State state() const override {
        QAccessible::State shown = QAccessibleWidget::state();
        shown.invisible = shown.invisible || text(QAccessible::Name).isEmpty();
        return shown;
    }

    // The label speaks for the control it is the buddy of.
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation Match) const override {
        QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> related =
            QAccessibleWidget::relations(Match);
        QWidget* buddy = static_cast<const QLabel*>(widget())->buddy();
        if ((Match & QAccessible::Labelled) && buddy != nullptr) {
            related.append({QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
        }
        return related;
    }
};

QAccessibleInterface* AccessibleOfOwnWidget(const QString& ClassName, QObject* Object) {
    if (ClassName == QLatin1String("QLabel") && Object->property(AlertProperty).toBool()) {
        return new AlertLabel(static_cast<QLabel*>(Object));
    }
    // A form's window has no meta-object of its own and goes by the class name of QWidget.
    if (ClassName != QLatin1String("QWidget")) {
        return nullptr;
    }
    auto* window = dynamic_cast<FormWindow*>(Object);
    return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

void InstallFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleOfOwnWidget);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void ReportFormsAsFrames() {
    InstallFactory();
}

void ReportAsAlert(QLabel& Label) {
    InstallFactory();
    Label.setProperty(AlertProperty, true);
    // One that was asked for already is made again, as an alert.
    QAccessible::deleteAccessibleInterface(
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&Label)));
}

void AlertShown(QLabel& Label, bool Shown) {
    QAccessibleEvent shown(&Label, Shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&shown);
}

void Describe(QWidget& Widget, const std::string& Description) {
    const QString described = QString::fromStdString(Description);
    if (Widget.accessibleDescription() == described) {
        return;
    }
    Widget.setAccessibleDescription(described);
}
