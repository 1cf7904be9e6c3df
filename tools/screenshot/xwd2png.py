#!/usr/bin/env python3
"""Turns the screen of a virtual X server into a PNG, without other tools.

Xvfb started with "-fbdir DIR" keeps its screen as DIR/Xvfb_screen0, an XWD
image (24- or 32-bit true colour) that it updates as it draws:

    xwd2png.py DIR/Xvfb_screen0 shot.png
"""
import struct
import sys
import zlib

HEADER_FIELDS = 25  # CARD32 fields of an XWD file header, version 7


def read_header(data):
    # The server writes the header in its own byte order: version 7 tells.
    for order in (">", "<"):
        fields = struct.unpack(order + "%dI" % HEADER_FIELDS, data[: 4 * HEADER_FIELDS])
        if fields[1] == 7:
            return fields
    raise SystemExit("not an XWD image (version 7)")


def mask_shift(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    return shift


def rgb_rows(data, h):
    (header_size, _, pixmap_format, _, width, height, _, byte_order, _, _, _, bits_per_pixel,
     bytes_per_line, _, red, green, blue, _, _, ncolors) = h[:20]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise SystemExit("only true-colour images of 24 or 32 bits per pixel are read")
    step = bits_per_pixel // 8
    start = header_size + 12 * ncolors
    endian = "little" if byte_order == 0 else "big"
    shifts = [(mask, mask_shift(mask)) for mask in (red, green, blue)]
    for y in range(height):
        line = data[start + y * bytes_per_line : start + y * bytes_per_line + width * step]
        row = bytearray(b"\0")  # PNG filter: none
        for x in range(0, width * step, step):
            pixel = int.from_bytes(line[x : x + step], endian)
            row += bytes((pixel & mask) >> shift for mask, shift in shifts)
        yield bytes(row)


def png(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 6))
            + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: xwd2png.py XWD_FILE PNG_FILE")
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    h = read_header(data)
    with open(sys.argv[2], "wb") as f:
        f.write(png(h[4], h[5], rgb_rows(data, h)))


if __name__ == "__main__":
    main()
