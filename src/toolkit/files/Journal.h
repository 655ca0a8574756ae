#pragma once

#include "toolkit/files/JournalFormat.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class JournalFile;
class JournalFolder;

// Whether the user has turned the journal off (ZELMO_JOURNAL=off).
bool JournalTurnedOff();

// The journal of this instance's unsaved work. The changes one piece of input makes are written
// together at Flush, which the caller runs before the next input and before the window shows
// them, so that they outlive the process; a thread of its own puts them on the disk within a
// second. A journal that cannot be written is said once on the error output and never stops
// the caller.
class RecoveryJournal {
public:
    // CurrentState gives the whole state whenever the journal starts afresh.
    explicit RecoveryJournal(std::function<JournalState()> CurrentState);
    // The journal stays behind, on the disk, for the next start to offer.
    ~RecoveryJournal();
    RecoveryJournal(const RecoveryJournal&) = delete;
    RecoveryJournal& operator=(const RecoveryJournal&) = delete;

    // Starts a journal with the current state at the next flush; a journal already started takes
    // it afresh.
    void Start();
    // Puts what is written on the disk before returning, rather than within the second.
    void SyncNow();
    bool Started() const { return file != nullptr; }
    // Whether changes are taken: into the journal, or after a base.
    bool TakesChanges() const { return file != nullptr || hasBase; }
    void ListChanged(int Position, int Removed, const QString& Added);
    void FieldChanged(int Field, const QString& Text);
    // Writes the changes made since the last flush as one entry.
    void Flush();
    // Removes the journal: nothing in it needs keeping.
    void Discard();
    // Takes the current state as the start of the next journal, encoded off this thread, and
    // keeps the changes made after it: the key that starts the journal then writes it at once.
    // At a million records the whole state takes tens of milliseconds to encode.
    void PrepareBase();

private:
    void StartNow();
    void Write(const std::string& Entry);
    // Writes the whole state after a failure, for the changes the journal missed.
    void WriteAfresh();
    void Report(const std::string& Problem);
    void SyncLoop();
    void DropBase();
    // Keeps a change for the next flush, as long as the changes after a base stay small.
    void Take(const std::string& Change);

    std::function<JournalState()> currentState;
    std::shared_ptr<JournalFile> file;
    // The changes not yet written.
    std::string pending;
    // The bytes of the file known to be whole entries.
    std::size_t written = 0;
    // A write failed: the next change tries the whole state again, at most once a second.
    bool failed = false;
    std::int64_t lastAttempt = 0;
    bool reported = false;
    bool startWanted = false;

    // A base is being made ready, and the changes since it are kept here.
    bool hasBase = false;
    std::string sinceBase;

    std::mutex syncLock;
    std::condition_variable syncWanted;
    std::shared_ptr<JournalFile> unsynced;
    // The base for the thread to encode, and what it made of it.
    std::optional<JournalState> baseToEncode;
    std::string encodedBase;
    bool baseReady = false;
    std::condition_variable baseDone;
    bool stopping = false;
    std::thread syncer;
};

// A journal left by an instance that is no longer running, held by this one until it goes.
struct LeftOverJournal {
    JournalState State;
    std::shared_ptr<JournalFile> File;
    void Remove() const;
};

// The journals of ended instances that hold records, newest first; those that hold nothing
// that can be restored are removed.
std::vector<LeftOverJournal> TakeLeftOverJournals();
