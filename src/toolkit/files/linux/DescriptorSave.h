#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <string>

enum class DescriptorSaveResult { Saved, CannotCreate, WriteFailed };

// Replaces the file at Path with Bytes as a whole and on the disk: a temporary file in the
// target's folder is written, synced and renamed over it, and the folder synced, all through
// descriptors of that one folder, so that nobody can swap the path between a check and its use.
// A failure leaves the folder as it was.
DescriptorSaveResult SaveThroughDescriptors(const std::string& Path, const std::string& Bytes);
#endif
