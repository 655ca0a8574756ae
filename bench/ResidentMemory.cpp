#include "ResidentMemory.h"

#include "BareSubject.h"
#include "ZelmoSubject.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

std::optional<double> ResidentBytes() {
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').constFirst().toDouble() * 1024;
            }
        }
    }
#endif
    return std::nullopt;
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
    const auto before = ResidentBytes();
    window->FillTo(Records);
    QCoreApplication::processEvents();
    const auto after = ResidentBytes();
    if (!before || !after || Records <= 0) {
        return false;
    }
    std::printf("%f\n", (*after - *before) / Records);
    return true;
}
