#pragma once

#include <string>

enum class WindowsSaveResult { Saved, CannotCreate, WriteFailed };

// Replaces the file at Path (UTF-8) with Bytes as a whole and on the disk, as Windows replaces a
// document: a temporary file with a short name in the target's folder is written and flushed,
// then takes the target's place, keeping the replaced file's attributes and access rights. A
// failure leaves the folder as it was.
WindowsSaveResult SaveThroughWindows(const std::string& Path, const std::string& Bytes);
