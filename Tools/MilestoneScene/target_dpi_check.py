#!/usr/bin/python3
# The milestone scene drawn at a target density against the same scene at the screen's own:
# the scaled frame is the full frame's size times the scale, and wherever a block of the full
# frame that one scaled pixel covers is one colour, the scaled pixel has that colour.
# Usage: target_dpi_check.py <full frame.png> <scaled frame.png> <scale numerator> <denominator>
import struct
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{path}: not a PNG')
    pos, chunks, width, height = 8, [], 0, 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            if depth != 8 or colour != 6:
                sys.exit(f'{path}: not 8-bit RGBA')
        elif kind == b'IDAT':
            chunks.append(body)
        pos += 12 + length
    raw = zlib.decompress(b''.join(chunks))
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def pixel(rows, x, y):
    return rows[y][x * 4:x * 4 + 4]


full_w, full_h, full = read_png(sys.argv[1])
scaled_w, scaled_h, scaled = read_png(sys.argv[2])
num, den = int(sys.argv[3]), int(sys.argv[4])
if (scaled_w, scaled_h) != (full_w * num // den, full_h * num // den):
    sys.exit(f'the scaled frame is {scaled_w} x {scaled_h}, want {full_w * num // den} x {full_h * num // den}')
block = den // num
checked = wrong = 0
colours = set()
for y in range(scaled_h):
    for x in range(scaled_w):
        # The full frame's block under the scaled pixel, one pixel more on each side.
        x0, y0 = max(x * block - 1, 0), max(y * block - 1, 0)
        x1, y1 = min((x + 1) * block + 1, full_w), min((y + 1) * block + 1, full_h)
        first = pixel(full, x0, y0)
        if any(pixel(full, u, v) != first for v in range(y0, y1) for u in range(x0, x1)):
            continue
        checked += 1
        colours.add(first)
        if pixel(scaled, x, y) != first:
            wrong += 1
            if wrong <= 5:
                print(f'pixel {x}, {y} is {tuple(pixel(scaled, x, y))}, want {tuple(first)}')
print(f'{scaled_w} x {scaled_h}: {checked} pixels of {len(colours)} colours probed, {wrong} wrong')
sys.exit(1 if wrong or checked < scaled_w * scaled_h // 2 or len(colours) < 3 else 0)
