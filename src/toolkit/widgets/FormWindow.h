#pragma once

#include <QMargins>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AccessKeys;

// The top-level window behind a TForm: a scroll area around the client area that holds the
// controls at fixed places, the path the focus takes between them and their access keys.
class FormWindow : public QWidget {
public:
    // MayClose is asked by every close of the window, and decides it.
    explicit FormWindow(std::function<bool()> MayClose);
    ~FormWindow() override;

    // Outer position and size, frame included; the frame is known only once the window is shown.
    void SetOuterBounds(const QRect& Bounds);
    // Shows the window as the program was asked to when it was started.
    void ShowAsStarted();
    // Lets the scroll area show scroll bars when the window is smaller than the controls need.
    void FitClientToControls();

    // Places a control's widget on the client area. PressAccessKey clicks the control when the
    // letter is its access key, and says whether it was.
    void AddControl(QWidget& Widget, std::function<bool(char Letter)> PressAccessKey);
    void SetTabOrder(const QWidget& Widget, int Order);
    // Moves the focus along the tab order; the arrow keys on a button also reach controls that
    // are no tab stops.
    void FocusNext(bool Forward, bool TabStopsOnly);
    void AddAccessKey(char Letter);
    // While the widget has the focus, plain letters are access keys.
    void TakePlainAccessKeys(QWidget& Widget);

protected:
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool focusNextPrevChild(bool Next) override;
    bool event(QEvent* Event) override;

private:
    struct Control {
        QPointer<QWidget> Widget;
        int TabOrder;
        std::function<bool(char Letter)> PressAccessKey;
    };

    void ApplyOuterSize();
    // Clicks the first control whose access key this is.
    void PressAccessKey(char Letter);

    std::function<bool()> mayClose;
    QScrollArea* scrollArea;
    QWidget* client;
    std::unique_ptr<AccessKeys> accessKeys;
    std::vector<Control> controls;
    QRect outerBounds;
    QMargins appliedFrame;
};
