#pragma once

#include <string>

// Replaces the file with Bytes as a whole: they go to a temporary file beside it, which is
// renamed over the file only when every byte is written. A failure leaves an earlier file as it
// was and throws EFCreateError ("Cannot create file <path>") or EWriteError ("Stream write
// error").
void SaveTextFile(const std::string& FileName, const std::string& Bytes);
