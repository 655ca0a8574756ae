#pragma once

#include <QString>

#include <string>

// The least a save that survives a crash or a full disk does: the bytes go to a new file beside
// the target, are flushed to the disk, and the file is renamed over the target; the folder is
// then flushed so that the rename itself is kept. Throws BenchFailure when any step fails.
void SaveSafely(const QString& Path, const std::string& Bytes);
// The same bytes through Qt's QSaveFile, as a plain Qt program saves a file safely.
void SaveThroughQSaveFile(const QString& Path, const std::string& Bytes);
