#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <cstddef>
#include <string_view>

// A save writes its temporary file under a name of its own, .zelmo- and ten lower-case letters
// or digits, and holds it locked until the save is over. A save cut off by a kill leaves its
// temporary behind, perhaps half written; the next save in that folder removes it.
constexpr std::string_view TemporaryPrefix = ".zelmo-";
constexpr std::size_t TemporaryNameLetters = 10;

bool IsTemporaryName(std::string_view Name);
// Locks the temporary file of the running save, so that no other save takes it for a stray;
// false where another save holds it already, to remove it.
bool HoldTemporary(int File);
// Removes the user's temporaries in Folder that no running save holds.
void RemoveStrayTemporaries(int Folder);
#endif
