#pragma once

#include <QMargins>
#include <QScrollArea>
#include <QWidget>

class TForm;

// The top-level window behind a TForm: a scroll area around the client area that holds the
// controls at fixed places.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm& Form);

    QWidget* Client() const { return client; }
    // Outer position and size, frame included; the frame is known only once the window is shown.
    void SetOuterBounds(const QRect& Bounds);
    // Lets the scroll area show scroll bars when the window is smaller than the controls need.
    void FitClientToControls();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool focusNextPrevChild(bool Next) override;
    bool event(QEvent* Event) override;

private:
    void ApplyOuterSize();

    TForm& form;
    QScrollArea* scrollArea;
    QWidget* client;
    QRect outerBounds;
    QMargins appliedFrame;
};
