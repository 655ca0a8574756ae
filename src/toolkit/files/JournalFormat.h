#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

// What a journal keeps: the history list's text as the list holds it (lines parted by
// U+2029), the code fields, and when it last changed.
struct JournalState {
    QString List;
    QStringList Fields;
    // Milliseconds since 1970, UTC.
    std::int64_t ChangedAt = 0;
};

// The journal is a header and then entries, each its payload's length and checksum before the
// payload, so that a reader finds where a torn or damaged end begins. The first entry is the
// whole state; each after it holds the changes one piece of input made, read all or none, so
// that no state is restored that the window never showed.
std::string JournalHeader();
std::string SnapshotEntry(const JournalState& State);
// One change, for a changes entry. Position and Removed count the list's UTF-16 units, as the
// list measures them.
std::string ListChange(int Position, int Removed, const QString& Added);
std::string FieldChange(int Field, const QString& Text);
std::string ChangesEntry(std::int64_t ChangedAt, const std::string& Changes);

// The state the journal's entries build up to, up to the first entry that is torn, damaged or
// does not fit the state before it; nothing when not even the first entry is whole.
std::optional<JournalState> ReadJournal(const std::string& Bytes);
