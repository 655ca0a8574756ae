#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/types.h>

// The system calls of a save through which a failing disk reports itself. A save makes them
// through this table, so that a test can put failing ones in their place.
struct SaveSystemCalls {
    int (*OpenAt)(int Folder, const char* Name, int Flags, mode_t Mode);
    ssize_t (*Write)(int File, const void* Bytes, size_t Length);
    int (*Sync)(int File);
    int (*Close)(int File);
    int (*LinkAt)(int FromFolder, const char* FromName, int ToFolder, const char* ToName,
                  int Flags);
    int (*RenameAt)(int FromFolder, const char* FromName, int ToFolder, const char* ToName);
    // An extended attribute given to the temporary file, an access control list among them.
    int (*SetAttribute)(int File, const char* Name, const void* Value, size_t Length, int Flags);
};

// The table in use; it starts as the system's own calls.
SaveSystemCalls& SaveCalls();

// The system's own calls, to put back after a test.
SaveSystemCalls SystemSaveCalls();
#endif
