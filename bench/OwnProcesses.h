#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

// What the clipboard's owner is started with: the records, in a process of its own.
inline constexpr char HoldClipboardOption[] = "--clipboard";

// How a history is filled before the clock runs: one grade key after another, as a user adds
// the records, or by one paste of the same records into the list.
enum class Filling { ByAdds, ByPaste };

// A program as its users start it, found by its window's title.
struct OwnProgram {
    QString Path;
    QByteArray Title;
    // Zelmo's list ends each record with a line break; the bare window's last has none.
    bool EndsWithLineBreak;
    // Set in its environment, each as NAME=value.
    QStringList Environment;
    // Started again after a crash, it offers to restore the records it had not saved.
    bool OffersRecovery;
};

// Each interaction's samples, in microseconds, by its name.
using Costs = std::map<std::string, std::vector<double>>;

// One session of Measured as a person meets it, a process of its own on Display driven only
// through the X server, once its history holds Size records: a visit to the list, the first
// showing of every dialog, later saves, grade keys and Remove Last; for a program that offers it,
// the recovery of its records after a crash.
// Filling by adds waits for the window manager, WindowManagerPid, as for the program.
Costs MeasureSession(const QString& Display, long long WindowManagerPid, const OwnProgram& Measured,
                     int Size, Filling Filled);

// What the clipboard's owner runs: the records, until it is ended. With EndsWithLineBreak the
// last record ends with a line break, as Zelmo's list leaves it.
int HoldRecordsOnClipboard(int Size, bool EndsWithLineBreak);
