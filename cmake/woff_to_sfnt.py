#!/usr/bin/env python3
"""Unpacks a WOFF (1.0) font into the plain TrueType/OpenType file it wraps.

The font loader inflates every table of a WOFF file each time it opens the
face, at every start; the unpacked file opens without that work.

    woff_to_sfnt.py <in.woff> <out.ttf>
"""
import struct
import sys
import zlib


def unpack(data: bytes) -> bytes:
    if len(data) < 44 or data[:4] != b"wOFF":
        raise ValueError("not a WOFF 1.0 file")
    flavor, length, num_tables = struct.unpack(">IIH", data[4:14])
    if length != len(data) or num_tables == 0:
        raise ValueError("damaged WOFF header")
    tables = []
    for i in range(num_tables):
        at = 44 + 20 * i
        tag, offset, comp_length, orig_length, checksum = struct.unpack(">4sIIII", data[at:at + 20])
        if offset + comp_length > len(data) or comp_length > orig_length:
            raise ValueError("table %r out of bounds" % tag)
        body = data[offset:offset + comp_length]
        if comp_length < orig_length:
            body = zlib.decompress(body)
        if len(body) != orig_length:
            raise ValueError("table %r has the wrong length" % tag)
        tables.append((tag, checksum, body))
    tables.sort(key=lambda table: table[0])

    power = 1
    selector = 0
    while power * 2 <= num_tables:
        power *= 2
        selector += 1
    search_range = power * 16
    out = bytearray(struct.pack(">IHHHH", flavor, num_tables, search_range, selector,
                                num_tables * 16 - search_range))
    offset = 12 + 16 * num_tables
    bodies = bytearray()
    for tag, checksum, body in tables:
        out += struct.pack(">4sIII", tag, checksum, offset + len(bodies), len(body))
        bodies += body
        bodies += b"\0" * (-len(body) % 4)
    return bytes(out + bodies)


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as source:
        data = source.read()
    try:
        font = unpack(data)
    except (ValueError, zlib.error, struct.error) as error:
        print("%s: %s" % (sys.argv[1], error), file=sys.stderr)
        return 1
    with open(sys.argv[2], "wb") as target:
        target.write(font)
    return 0


if __name__ == "__main__":
    sys.exit(main())
