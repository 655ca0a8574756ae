/*
 * Reads this process's memory twice, from the kernel and from the allocator, around filling a
 * window, and prints each growth divided by the record count. The first readings wait until the
 * empty window is shown and active, so that what the window itself costs drops out of the result.
 */
#include "ResidentMemory.h"

#include "BareSubject.h"
#include "ZelmoSubject.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <memory>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

std::optional<double> ResidentBytes() {
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("VmRSS:")) {
                // A line such as "VmRSS:   2048 kB" loses its six-character label and the blanks,
                // and the first word, 2048, times 1024 gives 2097152 bytes.
                return line.mid(6).trimmed().split(' ').constFirst().toDouble() * 1024;
            }
        }
    }
#endif
    return std::nullopt;
}

std::optional<double> BytesInUse() {
#ifdef __GLIBC__
    const struct mallinfo2 use = mallinfo2();
    // uordblks leaves out the large blocks that malloc maps on their own; hblkhd adds them.
    return static_cast<double>(use.uordblks + use.hblkhd);
#else
    return std::nullopt;
#endif
}

} // namespace

bool PrintResidentBytesPerRecord(const QString& Subject, int Records) {
    std::unique_ptr<BenchWindow> window;
    if (Subject == QStringLiteral("zelmo")) {
        window = std::make_unique<ZelmoSubject>();
    } else {
        window = std::make_unique<BareSubject>();
    }
    window->Show(0, 0);
    window->Activate();
    const auto residentBefore = ResidentBytes();
    const auto inUseBefore = BytesInUse();
    window->FillTo(Records);
    QTest::mouseClick(static_cast<QAbstractScrollArea*>(window->HistoryList())->viewport(),
                      Qt::LeftButton);
    window->ShowChanges();
    window->Activate();
    QCoreApplication::processEvents();
    const auto residentAfter = ResidentBytes();
    const auto inUseAfter = BytesInUse();
    // Also keeps a record count of zero from reaching the divisions below.
    if (!residentBefore || !residentAfter || !inUseBefore || !inUseAfter || Records <= 0) {
        return false;
    }
    std::printf("%f %f\n", (*residentAfter - *residentBefore) / Records,
                (*inUseAfter - *inUseBefore) / Records);
    return true;
}
