/*
 * Fills a table with the Linux calls a save makes and hands out one shared copy that can be
 * changed.
 */
#include "toolkit/files/linux/SaveSystemCalls.h"

#ifdef Q_OS_LINUX
#include <cstdio>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

SaveSystemCalls SystemSaveCalls() {
    return {
        [](int Folder, const char* Name, int Flags, mode_t Mode) {
            // openat is variadic, so its address does not fit the pointer type.
            return ::openat(Folder, Name, Flags, Mode);
        },
        ::write,
        ::fsync,
        ::close,
        ::linkat,
        ::renameat,
        ::fsetxattr,
    };
}

SaveSystemCalls& SaveCalls() {
    static SaveSystemCalls calls = SystemSaveCalls();
    return calls;
}
#endif
