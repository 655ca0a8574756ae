#pragma once

#include "toolkit/Classes.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;
class TControl;
class FormWindow;
class AccessKeys;

// Something the form creates, owns and frees.
class TComponent : public TObject {
public:
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

protected:
    TComponent() = default;
};

// The window: it owns its components and raises OnCreate and OnCloseQuery.
class TForm : public TObject {
public:
    TForm();
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    TNotifyEvent OnCreate;
    TCloseQueryEvent OnCloseQuery;

    // Asks the window to close; OnCloseQuery decides. Returns whether it closed.
    bool Close();
    // Runs OnCloseQuery as a closing would, without closing. Returns whether closing may go on.
    bool CloseQuery();

    void SetCaption(const std::string& Caption);
    // Outer position and size, frame included.
    void SetBounds(TBounds Bounds);
    void Show();
    // The window itself has the focus, no control of it.
    bool Focused() const;
    void SetFocus();

    // Creates a component owned by this form.
    template <class T> T* Create() {
        auto component = std::make_unique<T>(*this);
        T* created = component.get();
        components.push_back(std::move(component));
        return created;
    }

protected:
    // Runs OnCreate; called once the components exist, before the first show.
    void DoCreate();

private:
    friend class TControl;
    friend class FormWindow;
    friend QWidget* WindowOf(const TForm& Form);
    void AddControl(TControl* Control);
    QWidget* Client() const;
    // Moves the focus along the tab order; the arrow keys on a button also reach controls that
    // are no tab stops.
    void FocusNext(bool Forward, bool TabStopsOnly);
    // Clicks the button whose access key this is, if it is enabled.
    void PressAccessKey(char Letter);
    void AddAccessKey(char Letter);
    // While the control has the focus, plain letters are access keys.
    void TakePlainAccessKeys(const TControl& Control);

    std::unique_ptr<FormWindow> window;
    std::unique_ptr<AccessKeys> accessKeys;
    std::vector<std::unique_ptr<TComponent>> components;
    std::vector<TControl*> controls;
    // The closing question is open.
    bool closing = false;
    // Close has had its question answered; the close event does not ask again.
    bool closeAgreed = false;
};
