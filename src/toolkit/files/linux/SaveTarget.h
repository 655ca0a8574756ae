#pragma once

#include "toolkit/files/linux/Descriptor.h"

#ifdef Q_OS_LINUX
#include <sys/stat.h>

#include <optional>
#include <string>

// Where a save lands: the folder, held open, and the name in it that the save replaces or creates.
struct SaveTarget {
    Descriptor Folder;
    // A folder opened for searching only cannot be synced.
    bool FolderReadable = false;
    std::string Name;
    // The entry under Name, never a link; none when the save creates the file.
    std::optional<struct stat> Existing;
};

// Walks Path one name at a time through folder descriptors, following a link only where the
// kernel's link protection would follow it for this user: in a sticky folder that anyone may
// write, only a link of this user or of the folder's owner, and only such a file is replaced
// there. A link that leads to nothing is never followed to create a file. None when the path
// cannot be followed.
std::optional<SaveTarget> LocateSaveTarget(const std::string& Path);
#endif
