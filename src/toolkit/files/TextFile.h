#pragma once

#include <string>

// Replaces the file with Bytes as a whole: they go to a temporary file beside it, which is
// renamed over the file only when every byte is written and on the disk. A failure throws
// EFCreateError ("Cannot create file <path>") or EWriteError ("Stream write error") and leaves
// an earlier file as it was, unless only the folder could not be synced after the rename.
void SaveTextFile(const std::string& FileName, const std::string& Bytes);
