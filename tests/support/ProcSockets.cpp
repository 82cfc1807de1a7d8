/*
 * Reads Linux's /proc for the sockets a process holds and for the listening TCP sockets, both by
 * inode, so that a caller can match one result against the other. What cannot be read is skipped
 * without an error.
 */
#include "ProcSockets.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <unistd.h>

QSet<QString> socketInodes(qint64 pid)
{
    QSet<QString> out;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        // The link reads "socket:[N]", which is no path: it is read raw, where
        // QFile::symLinkTarget would make it one under the descriptors' folder.
        char target[64];
        // readlink() adds no closing zero, so its return value bounds the text; -1 gives an empty
        // link.
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        const QByteArray link = length > 0 ? QByteArray(target, length) : QByteArray();
        // "socket:[12345]" loses its first 8 characters and the bracket, leaving 12345.
        if (link.startsWith("socket:[") && link.endsWith(']'))
            out.insert(QString::fromLatin1(link.mid(8).chopped(1)));
    }
    return out;
}

QList<std::pair<QString, QString>> listeningSockets()
{
    QList<std::pair<QString, QString>> out;
    for (const QString& table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        QFile f(table);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QStringList cols = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
            // State 0A is listening; the heading line fails this test.
            if (cols.size() > 9 && cols.at(3) == QLatin1String("0A"))
                out.append({cols.at(1), cols.at(9)});
        }
    }
    return out;
}
