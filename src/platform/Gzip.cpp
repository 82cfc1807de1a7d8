/*
 * Unpacks and packs whole byte arrays through zlib, moving the output through a 16 KiB stack
 * buffer. Both directions loop until zlib reports the end of the stream, and any other ending
 * gives a null array.
 */
#include "Gzip.h"

#include <zlib.h>

bool Gzip::isGzip(const QByteArray& data)
{
    // The casts matter where char is signed: 0x8b would otherwise compare as a negative number.
    return data.size() >= 2 && quint8(data[0]) == 0x1f && quint8(data[1]) == 0x8b;
}

QByteArray Gzip::inflate(const QByteArray& data, qsizetype maxBytes)
{
    if (data.isEmpty() || maxBytes < 0)
        return {};
    z_stream zs {};
    // 32 + MAX_WBITS: accept gzip and zlib headers alike.
    if (inflateInit2(&zs, 32 + MAX_WBITS) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = ::inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const qsizetype produced = qsizetype(sizeof buffer - zs.avail_out);
        // Compared with the room left, so nothing past the bound is appended: with a bound of
        // 20000 the first 16384 bytes fit, leaving 3616, and a second full buffer stops the loop.
        if (produced > maxBytes - out.size()) {
            rc = Z_BUF_ERROR; // past the bound: stop before holding any more of it
            break;
        }
        out.append(buffer, produced);
        // Spare output room shows that zlib has nothing more to give. A full buffer may hide
        // pending output, so that case goes round again.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_BUF_ERROR; // input ended before the stream did
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return {};
    // A valid stream of no bytes must differ from a failure, which is null.
    if (out.isNull())
        out = QByteArray("");
    return out;
}

QByteArray Gzip::compress(const QByteArray& data)
{
    z_stream zs {};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[16384];
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = deflate(&zs, Z_FINISH);
        out.append(buffer, int(sizeof buffer - zs.avail_out));
    } while (rc == Z_OK);
    // Z_OK meant that output was still waiting; the loop ends on Z_STREAM_END or an error.
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}
