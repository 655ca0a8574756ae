#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/stat.h>

#include <string>

// Gives File, the replacement of the file Name in Folder, that file's access control list and
// user attributes; Earlier is that file as the save found it, its mode given to File already.
// Where the list cannot be given, the group keeps no more than the list granted it, and a
// list that File took over from the folder is dropped: the replacement never grants more than
// the file did. A user attribute the user may not read is left out. False when the earlier
// file's attributes cannot be read or given, or it is no longer the file the save found.
bool KeepAttributes(int Folder, const std::string& Name, const struct stat& Earlier, int File);
#endif
