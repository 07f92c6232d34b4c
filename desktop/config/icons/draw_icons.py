#!/usr/bin/env python3
"""Draws the program's icons: a rounded square in steel blue with a white open ring (a "C").

Run it from this folder; it rewrites the PNG files beside it. Only the standard library is used.
"""
import math
import struct
import zlib

SIZES = {"16x16.png": 16, "24x24.png": 24, "32x32.png": 32, "48x48.png": 48, "64x64.png": 64,
         "128x128.png": 128, "128x128@2x.png": 256, "256x256.png": 256}
SAMPLES = 4  # per axis, for smooth edges


def coverage(x, y):
    """Colour (r, g, b, a) at a point of the unit square."""
    # Rounded square.
    r = 0.2
    dx = max(abs(x - 0.5) - (0.5 - r), 0.0)
    dy = max(abs(y - 0.5) - (0.5 - r), 0.0)
    if dx * dx + dy * dy > r * r:
        return (0, 0, 0, 0)
    # Open ring, its gap facing right.
    d = math.hypot(x - 0.5, y - 0.5)
    angle = math.degrees(math.atan2(y - 0.5, x - 0.5))
    if 0.2 <= d <= 0.32 and abs(angle) > 40:
        return (255, 255, 255, 255)
    # Vertical gradient from steel blue to a darker shade.
    t = y
    return (int(40 - 20 * t), int(110 - 50 * t), int(170 - 60 * t), 255)


def render(size):
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = coverage((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    for i in range(3):
                        acc[i] += c[i] * c[3]
                    acc[3] += c[3]
            a = acc[3]
            pixel = [int(acc[i] / a) if a else 0 for i in range(3)] + [a // (SAMPLES * SAMPLES)]
            row.extend(pixel)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(render(size), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    for name, size in SIZES.items():
        with open(name, "wb") as f:
            f.write(png(size))
