#pragma once
#include <QByteArray>

// gzip/zlib streams, for replies that the network layer hands over still compressed.
class Gzip
{
public:
    // What a reply may unpack to. A few hundred KiB of gzip can unpack to
    // gigabytes; a stream that would grow past this counts as unreadable.
    static constexpr qsizetype kMaxInflatedBytes = 64 * 1024 * 1024;

    static bool isGzip(const QByteArray& data);
    // Null QByteArray when the data is not a complete gzip or zlib stream, or
    // when it unpacks to more than maxBytes.
    static QByteArray inflate(const QByteArray& data, qsizetype maxBytes = kMaxInflatedBytes);
    static QByteArray compress(const QByteArray& data);
};
