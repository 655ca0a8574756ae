#pragma once

#include <QString>

// Fills a shown window of Zelmo ("zelmo") or the bare window ("bare") with Records records and
// prints the resident memory it took per record, in bytes. Run in a process of its own, so
// that no memory freed by another measurement is reused. False where the system does not tell.
bool PrintResidentBytesPerRecord(const QString& Subject, int Records);
