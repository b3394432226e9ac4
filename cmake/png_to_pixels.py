#!/usr/bin/env python3
"""Writes a PNG's pixels as a C++ array of RGBA bytes, so the first frame
draws a picture without decoding it (or asking the image plugins about it)."""
import argparse
import struct
import sys
import zlib


def decode(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, chunks, idat = 8, {}, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if depth != 8 or colour != 6 or interlace != 0:
        sys.exit(f"{path}: only 8-bit RGBA pictures without interlacing are taken")
    raw, stride, out = zlib.decompress(idat), width * 4, bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = previous[x]
            c = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            elif kind != 0:
                sys.exit(f"{path}: unknown row filter {kind}")
        out += line
        previous = line
    return width, height, bytes(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("png")
    parser.add_argument("header")
    parser.add_argument("name")
    args = parser.parse_args()
    width, height, pixels = decode(args.png)
    rows = ",\n".join(", ".join(str(v) for v in pixels[i:i + 24]) for i in range(0, len(pixels), 24))
    text = (f"// Generated from {args.png.rsplit('/', 1)[-1]} at build time.\n#pragma once\n\n"
            f"inline constexpr int {args.name}Width = {width};\n"
            f"inline constexpr int {args.name}Height = {height};\n"
            f"alignas(4) inline constexpr unsigned char {args.name}Rgba[] = {{\n{rows}}};\n")
    with open(args.header, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
