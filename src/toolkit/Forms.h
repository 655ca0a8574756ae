#pragma once

#include "toolkit/base/Classes.h"

#include <functional>
#include <memory>
#include <vector>

class FormWindow;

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

    void SetCaption(const Utf8String& Caption);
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
    friend FormWindow& FormWindowOf(const TForm& Form);
    friend class TRecoveryJournal;

    std::unique_ptr<FormWindow> window;
    std::vector<std::unique_ptr<TComponent>> components;
    // The closing question is open.
    bool closing = false;
    // Close has had its question answered; the close event does not ask again.
    bool closeAgreed = false;
    // Runs when a closing has been agreed to, the user's answer given.
    std::function<void()> onCloseAgreed;
};
