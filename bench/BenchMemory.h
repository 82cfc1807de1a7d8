#pragma once
// Resident-memory figures for the benchmarks, read from /proc/self.
#include <QByteArray>
#include <QFile>
#include <malloc.h>

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 where there is none.
inline qint64 statusKiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Gives freed heap back to the system and resets the peak mark, so what a
// step adds at its peak is not hidden by what the process held before.
// Returns the resident size to measure from, or -1 when the mark could not
// be reset (then a peak would describe the whole process, not the step).
inline qint64 resetPeak()
{
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        return -1;
    refs.close();
    return statusKiB("VmRSS");
}

// What a step added to the resident memory at its peak since resetPeak()
// gave `before`; -1 when the mark could not be reset.
inline qint64 peakSince(qint64 before)
{
    return before < 0 ? -1 : statusKiB("VmHWM") - before;
}
