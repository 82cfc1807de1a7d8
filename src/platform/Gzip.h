#pragma once
#include <QByteArray>

// gzip/zlib streams, for replies that the network layer hands over still compressed.
class Gzip
{
public:
    static bool isGzip(const QByteArray& data);
    // Null QByteArray when the data is not a complete gzip or zlib stream.
    static QByteArray inflate(const QByteArray& data);
    static QByteArray compress(const QByteArray& data);
};
