#pragma once

#include "toolkit/base/Classes.h"

#include <functional>
#include <optional>
#include <string>

// Where tests answer the modal boxes instead of a person. An empty answer shows the real box.
struct TModalAnswers {
    // Given the preset path, returns the chosen path, or nothing for a cancel.
    std::function<std::optional<std::string>(const std::string& Preset)> SaveDialog;
    std::function<TModalResult(const std::string& Message)> Confirm;
    std::function<void(const std::string& Title, const std::string& Text)> ErrorBox;
};

TModalAnswers& ModalAnswers();
