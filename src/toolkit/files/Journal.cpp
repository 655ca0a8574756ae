#include "toolkit/files/Journal.h"

#include <QDateTime>
#include <QDir>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>

#ifdef Q_OS_WIN
#include "toolkit/files/windows/JournalFolder.h"
#else
#include "toolkit/files/linux/JournalFolder.h"
#endif

namespace {

// The user's folder for state that outlives a run but is no document.
QString StateHome() {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("LOCALAPPDATA");
#else
    // A relative XDG_STATE_HOME is to be ignored, as the base directory rules say.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(state)) {
        return state;
    }
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QString() : home + QStringLiteral("/.local/state");
#endif
}

#ifdef Q_OS_WIN
const char* const FolderName = "Zelmo";
#else
const char* const FolderName = "zelmo";
#endif

// Opened at each need, so that a state folder that could not be used at one can be at the next.
std::unique_ptr<JournalFolder> OpenFolder(std::string& Problem) {
    const QString home = StateHome();
    if (home.isEmpty()) {
        Problem = "no folder for it: HOME is not set";
        return nullptr;
    }
    return JournalFolder::Open(QDir::toNativeSeparators(home).toStdString(), FolderName, Problem);
}

std::int64_t Now() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The disk is asked at most this often, and a change is on it within this and one sync.
constexpr std::chrono::milliseconds SyncPause(250);
// The changes kept after a base; past this the next journal takes the whole state afresh.
constexpr std::size_t LargestSinceBase = std::size_t{1} << 20;

} // namespace

bool JournalTurnedOff() {
    return qEnvironmentVariable("ZELMO_JOURNAL") == QLatin1String("off");
}

RecoveryJournal::RecoveryJournal(std::function<JournalState()> CurrentState)
    : currentState(std::move(CurrentState))
    , syncer([this] { SyncLoop(); }) {}

RecoveryJournal::~RecoveryJournal() {
    Flush();
    {
        const std::lock_guard<std::mutex> guard(syncLock);
        stopping = true;
    }
    syncWanted.notify_one();
    syncer.join();
}

void RecoveryJournal::Start() {
    // Begun at the end of the input that asked for it: begun in its midst, the journal could
    // reach the disk holding a record without the sequence number's advance.
    startWanted = true;
}

void RecoveryJournal::StartNow() {
    // A journal already started takes the whole state after what it holds.
    if (file != nullptr) {
        WriteAfresh();
        return;
    }
    std::string problem;
    const std::unique_ptr<JournalFolder> folder = OpenFolder(problem);
    std::unique_ptr<JournalFile> made = folder != nullptr ? folder->Create(problem) : nullptr;
    if (made == nullptr) {
        Report(problem);
        return;
    }
    file = std::move(made);
    written = 0;
    failed = false;
    if (!hasBase) {
        WriteAfresh();
        return;
    }
    if (!pending.empty()) {
        sinceBase += ChangesEntry(Now(), pending);
        pending.clear();
    }
    std::string base;
    {
        std::unique_lock<std::mutex> guard(syncLock);
        baseDone.wait(guard, [this] { return baseReady; });
        base = std::move(encodedBase);
        baseReady = false;
    }
    const std::string since = std::move(sinceBase);
    DropBase();
    Write(base);
    Write(since);
}

void RecoveryJournal::PrepareBase() {
    JournalState state = currentState();
    state.ChangedAt = Now();
    pending.clear();
    sinceBase.clear();
    hasBase = true;
    {
        const std::lock_guard<std::mutex> guard(syncLock);
        baseToEncode = std::move(state);
        baseReady = false;
        encodedBase.clear();
    }
    syncWanted.notify_one();
}

void RecoveryJournal::DropBase() {
    hasBase = false;
    sinceBase.clear();
    const std::lock_guard<std::mutex> guard(syncLock);
    baseToEncode.reset();
    baseReady = false;
    encodedBase.clear();
}

void RecoveryJournal::SyncNow() {
    if (file != nullptr && !failed && !file->Sync()) {
        Report("the disk did not take it");
    }
}

void RecoveryJournal::ListChanged(int Position, int Removed, const QString& Added) {
    Take(ListChange(Position, Removed, Added));
}

void RecoveryJournal::FieldChanged(int Field, const QString& Text) {
    Take(FieldChange(Field, Text));
}

void RecoveryJournal::Take(const std::string& Change) {
    if (file == nullptr && hasBase &&
        sinceBase.size() + pending.size() + Change.size() > LargestSinceBase) {
        DropBase();
        std::string().swap(pending);
    }
    if (TakesChanges()) {
        pending += Change;
    }
}

void RecoveryJournal::Flush() {
    if (startWanted) {
        startWanted = false;
        StartNow();
    }
    if (pending.empty()) {
        return;
    }
    const std::string entry = ChangesEntry(Now(), pending);
    // The room a long run of changes by the program took is given back.
    if (pending.capacity() > LargestSinceBase) {
        std::string().swap(pending);
    } else {
        pending.clear();
    }
    if (file != nullptr) {
        Write(entry);
    } else if (hasBase && sinceBase.size() + entry.size() <= LargestSinceBase) {
        sinceBase += entry;
    } else {
        DropBase();
    }
}

void RecoveryJournal::Discard() {
    startWanted = false;
    if (file == nullptr) {
        return;
    }
    file->Remove();
    file.reset();
    pending.clear();
    const std::lock_guard<std::mutex> guard(syncLock);
    unsynced.reset();
}

void RecoveryJournal::Write(const std::string& Entry) {
    if (failed) {
        // The changes missed since the failure are all in the whole state.
        if (Now() - lastAttempt >= 1000) {
            WriteAfresh();
        }
        return;
    }
    if (!file->Append(Entry)) {
        // What went of the entry is cut off again, so that the entries after it can be read.
        file->Truncate(written);
        failed = true;
        lastAttempt = Now();
        Report("it could not be written, the disk full or failing");
        return;
    }
    written += Entry.size();
    {
        const std::lock_guard<std::mutex> guard(syncLock);
        unsynced = file;
    }
    syncWanted.notify_one();
}

void RecoveryJournal::WriteAfresh() {
    JournalState state = currentState();
    state.ChangedAt = Now();
    pending.clear();
    // After the entries that went whole, so that a failure again leaves them as they were.
    failed = false;
    if (written == 0) {
        Write(JournalHeader());
    }
    Write(SnapshotEntry(state));
    if (!failed && reported) {
        std::fputs("zelmo: the recovery journal is written again\n", stderr);
        reported = false;
    }
}

void RecoveryJournal::Report(const std::string& Problem) {
    if (reported) {
        return;
    }
    reported = true;
    std::fprintf(stderr,
                 "zelmo: cannot keep the recovery journal (%s); the records not saved are only "
                 "in the window\n",
                 Problem.c_str());
}

void RecoveryJournal::SyncLoop() {
    std::unique_lock<std::mutex> guard(syncLock);
    bool syncFailed = false;
    for (;;) {
        syncWanted.wait(
            guard, [this] { return stopping || unsynced != nullptr || baseToEncode.has_value(); });
        if (baseToEncode && !stopping) {
            JournalState base = std::move(*baseToEncode);
            baseToEncode.reset();
            guard.unlock();
            std::string encoded = JournalHeader() + SnapshotEntry(base);
            guard.lock();
            // A newer base asked for meanwhile makes this one useless.
            if (!baseToEncode) {
                encodedBase = std::move(encoded);
                baseReady = true;
                baseDone.notify_all();
            }
            continue;
        }
        std::shared_ptr<JournalFile> target = std::move(unsynced);
        unsynced.reset();
        if (target == nullptr) {
            return;
        }
        guard.unlock();
        const bool synced = target->Sync();
        if (!synced && !syncFailed) {
            std::fputs("zelmo: the disk did not take the recovery journal; a power cut may lose "
                       "the records not saved\n",
                       stderr);
        }
        syncFailed = !synced;
        target.reset();
        guard.lock();
        syncWanted.wait_for(guard, SyncPause,
                            [this] { return stopping || baseToEncode.has_value(); });
    }
}

void LeftOverJournal::Remove() const {
    File->Remove();
}

std::vector<LeftOverJournal> TakeLeftOverJournals() {
    std::vector<LeftOverJournal> found;
    std::string problem;
    const std::unique_ptr<JournalFolder> folder = OpenFolder(problem);
    if (folder == nullptr) {
        return found;
    }
    for (std::unique_ptr<JournalFile>& file : folder->TakeLeftOver()) {
        const std::optional<std::string> bytes = file->Contents();
        const std::optional<JournalState> state = bytes ? ReadJournal(*bytes) : std::nullopt;
        if (!state || state->List.isEmpty()) {
            file->Remove();
            continue;
        }
        found.push_back({*state, std::move(file)});
    }
    std::sort(found.begin(), found.end(),
              [](const LeftOverJournal& Left, const LeftOverJournal& Right) {
                  return Left.State.ChangedAt > Right.State.ChangedAt;
              });
    return found;
}
