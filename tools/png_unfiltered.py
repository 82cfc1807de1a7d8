#!/usr/bin/env python3
"""Rewrites PNG files so that every row is stored unfiltered (filter type 0).

The pixels stay the same; only the rows' prediction filters go, which the
decoder would otherwise undo byte by byte on every load. Other chunks are
kept as they are. Interlaced files are left alone.

    python3 tools/png_unfiltered.py resources/images/new_image.png ...
"""
import os
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)


def unfilter(raw, height, stride, bpp):
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                raise ValueError('unknown filter %d' % kind)
        rows.append(bytes(line))
        prev = line
    if at != len(raw):
        raise ValueError('image data longer than its rows')
    return rows


def rewrite(path):
    data = open(path, 'rb').read()
    if not data.startswith(b'\x89PNG\r\n\x1a\n'):
        raise ValueError('not a PNG')
    parts = list(chunks(data))
    width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', parts[0][1])
    if interlace:
        return 'interlaced, left alone'
    stride = (width * CHANNELS[colour] * depth + 7) // 8
    raw = zlib.decompress(b''.join(body for kind, body in parts if kind == b'IDAT'))
    if all(raw[y * (stride + 1)] == 0 for y in range(height)):
        return 'already unfiltered'
    rows = unfilter(raw, height, stride, max(1, CHANNELS[colour] * depth // 8))
    pixels = zlib.compress(b''.join(b'\0' + row for row in rows), 9)
    out, placed = bytearray(data[:8]), False
    for kind, body in parts:
        if kind != b'IDAT':
            out += chunk(kind, body)
        elif not placed:
            out += chunk(b'IDAT', pixels)
            placed = True
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(out)
    os.replace(tmp, path)
    return '%d -> %d bytes' % (len(data), len(out))


if __name__ == '__main__':
    for name in sys.argv[1:]:
        print(name + ': ' + rewrite(name))
