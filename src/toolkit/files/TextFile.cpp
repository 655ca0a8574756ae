/*
 * Picks the platform's save routine at compile time behind one Save and one SaveResult, then turns
 * its result into a normal return or an exception.
 */
#include "toolkit/files/TextFile.h"

#include "toolkit/base/Exceptions.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include "toolkit/files/windows/WindowsSave.h"

namespace {
using SaveResult = WindowsSaveResult;
SaveResult Save(const std::string& FileName, const std::string& Bytes) {
    return SaveThroughWindows(FileName, Bytes);
}
} // namespace
#elif defined(Q_OS_LINUX)
#include "toolkit/files/linux/DescriptorSave.h"

namespace {
using SaveResult = DescriptorSaveResult;
SaveResult Save(const std::string& FileName, const std::string& Bytes) {
    return SaveThroughDescriptors(FileName, Bytes);
}
} // namespace
#else
#error "Zelmo saves files on Linux and Windows only"
#endif

void SaveTextFile(const std::string& FileName, const std::string& Bytes) {
    switch (Save(FileName, Bytes)) {
    case SaveResult::Saved:
        return;
    // On Linux this also covers an existing file that may not be replaced and a rename refused
    // after the bytes were written.
    case SaveResult::CannotCreate:
        throw EFCreateError("Cannot create file " + FileName);
    case SaveResult::WriteFailed:
        break;
    }
    // Outside the switch, so a result that matches no case throws too.
    throw EWriteError("Stream write error");
}
