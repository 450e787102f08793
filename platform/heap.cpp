#include "platform/heap.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdlib>   // defines __GLIBC__ with the C library's features
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>

namespace pryx::platform {

namespace {

#ifdef MADV_PAGEOUT
constexpr int kPageOut = MADV_PAGEOUT;
#else
constexpr int kPageOut = 21;   // Linux 5.4 on; older kernels refuse it
#endif

// A mapping of a regular file: not anonymous memory, shared memory or a device.
bool mapsRegularFile(const QByteArray &path)
{
    return path.startsWith('/') && !path.startsWith("/memfd:") && !path.startsWith("/dev/")
           && !path.startsWith("/SYSV") && !path.endsWith("(deleted)");
}

} // namespace

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseRestingPages()
{
    releaseFreeHeap();
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    // Read whole first: advising while reading would change the file.
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || !mapsRegularFile(fields.mid(5).join(' ')))
            continue;
        const QList<QByteArray> range = fields.first().split('-');
        bool okFrom = false, okTo = false;
        const quintptr from = range.value(0).toULongLong(&okFrom, 16);
        const quintptr to = range.value(1).toULongLong(&okTo, 16);
        if (!okFrom || !okTo || to <= from)
            continue;
        // Only a hint: pages other processes map too, and pages this
        // process wrote to, are left where they are.
        madvise(reinterpret_cast<void *>(from), to - from, kPageOut);
    }
}

} // namespace pryx::platform
