#pragma once

#include "toolkit/base/Classes.h"

#include <functional>
#include <optional>

// Where tests answer the modal boxes instead of a person. An empty answer shows the real box.
struct TModalAnswers {
    // Given the preset path, returns the chosen path, or nothing for a cancel.
    std::function<std::optional<Utf8String>(const Utf8String& Preset)> SaveDialog;
    std::function<TModalResult(const Utf8String& Message)> Confirm;
    std::function<void(const Utf8String& Title, const Utf8String& Text)> ErrorBox;
};

TModalAnswers& ModalAnswers();
