/*
 * Keeps the text of the latest error box until a check throws it as a BenchFailure;
 * RecordErrorBoxes() must run first.
 */
#include "BenchFailure.h"

#include "toolkit/ModalSeam.h"

namespace {

std::string errorBoxText;

} // namespace

void RecordErrorBoxes() {
    ModalAnswers().ErrorBox = [](const std::string&, const std::string& Text) {
        errorBoxText = Text;
    };
}

void ThrowIfErrorBoxCameUp() {
    if (!errorBoxText.empty()) {
        throw BenchFailure("the error box came up: " + errorBoxText);
    }
}
