#pragma once

#include <QString>

// Fills a shown window of Zelmo ("zelmo") or the bare window ("bare") with Records records, lets
// the user click into the history list and back into the grade field, and prints the memory it
// took per record, in bytes: resident memory, then the bytes in use of the allocator. Run in a
// process of its own, so that no memory freed by another measurement is reused. False where
// the system does not tell.
bool PrintResidentBytesPerRecord(const QString& Subject, int Records);
