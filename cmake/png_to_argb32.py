#!/usr/bin/env python3
"""Writes an 8-bit RGBA PNG as raw premultiplied ARGB32 pixels (as Qt lays
them out in memory on a little-endian machine: B, G, R, A), halved in each
direction by averaging 2x2 blocks, so the program can show it without an
image decoder: usage png_to_argb32.py IN.png OUT.argb32 WIDTH HEIGHT."""

import struct
import sys
import zlib


def fail(message):
    sys.exit("png_to_argb32: " + message)


def read_rgba(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG file")
    pos, idat, header = 8, [], None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        fail(path + " has no header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        fail(path + " is not 8-bit RGBA without interlacing")
    raw = zlib.decompress(b"".join(idat))
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up = previous[x]
            corner = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[x] = (line[x] + pred) & 0xFF
            elif kind != 0:
                fail(path + " has an unknown row filter")
        rows.append(line)
        previous = line
    return width, height, rows


def main():
    if len(sys.argv) != 5:
        fail("usage: png_to_argb32.py IN.png OUT.argb32 WIDTH HEIGHT")
    width, height, rows = read_rgba(sys.argv[1])
    want = (int(sys.argv[3]), int(sys.argv[4]))
    if (width, height) != (want[0] * 2, want[1] * 2):
        fail("%s is %dx%d, not twice %dx%d" % (sys.argv[1], width, height, want[0], want[1]))
    out = bytearray()
    for y in range(want[1]):
        for x in range(want[0]):
            sums = [0, 0, 0, 0]
            for dy in (0, 1):
                line = rows[2 * y + dy]
                for dx in (0, 1):
                    i = (2 * x + dx) * 4
                    r, g, b, a = line[i:i + 4]
                    # Averaged premultiplied, as a smooth halving does.
                    sums[0] += r * a
                    sums[1] += g * a
                    sums[2] += b * a
                    sums[3] += a
            a = (sums[3] + 2) // 4
            r, g, b = ((s + 2 * 255) // (4 * 255) for s in sums[:3])
            out += bytes((min(b, a), min(g, a), min(r, a), a))
    with open(sys.argv[2], "wb") as f:
        f.write(out)


main()
