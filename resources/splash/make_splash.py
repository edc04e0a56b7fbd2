#!/usr/bin/env python3
"""Draws the splash picture of the QELT drafting tools: qelt-splash.bmp.

A 531 by 165 pixel, 8 bits per pixel, bottom-up, uncompressed BMP with 236
colours: navy behind a set square, fading to white on the right (where the splash
window writes the names of the starting programs), the letters QELT, a set
square and a line of text. Run it to make the picture again:

    python3 make_splash.py qelt-splash.bmp
"""
import struct
import sys

WIDTH, HEIGHT = 531, 165
RAMP = 228                      # palette 0..227: navy to white
WHITE = RAMP - 1
ORANGE, ORANGE_DARK, GOLD, INK, GREY, PALE = range(RAMP, RAMP + 6)
COLOURS = RAMP + 8              # 236 entries; the last two stay unused

def palette():
    entries = []
    navy, white = (24, 40, 88), (255, 255, 255)
    for i in range(RAMP):
        t = i / (RAMP - 1)
        entries.append(tuple(round(a + (b - a) * t) for a, b in zip(navy, white)))
    entries += [(240, 128, 32), (176, 80, 16), (250, 200, 60), (16, 16, 24),
                (128, 136, 152), (220, 228, 240), (0, 0, 0), (0, 0, 0)]
    assert len(entries) == COLOURS
    return entries

# A 5 by 7 block font for the few letters the picture needs.
GLYPHS = {
    'Q': ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'L': ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    'T': ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    'D': ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'F': ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    'I': ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    'N': ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    'G': ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    ' ': ["00000"] * 7,
}

def draw_text(pixels, text, x, y, scale, colour, shadow=None):
    for ch in text:
        rows = GLYPHS[ch]
        for r, row in enumerate(rows):
            for c, bit in enumerate(row):
                if bit != "1":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        px, py = x + c * scale + dx, y + r * scale + dy
                        if shadow is not None and 0 <= px + 3 < WIDTH and 0 <= py + 3 < HEIGHT:
                            pixels[py + 3][px + 3] = shadow
                for dy in range(scale):
                    for dx in range(scale):
                        pixels[y + r * scale + dy][x + c * scale + dx] = colour
        x += 6 * scale

def picture():
    # Background: navy behind the set square, fading to white by x = 210.
    pixels = [[min(WHITE, max(0, int((x - 120) / 90 * WHITE))) for x in range(WIDTH)]
              for _ in range(HEIGHT)]
    # A set square (right triangle) in orange with a darker hypotenuse edge.
    left, bottom, size = 18, 146, 118
    for y in range(bottom - size, bottom):
        reach = y - (bottom - size)
        for x in range(left, left + reach):
            inner = (x - left) > 22 and (bottom - 1 - y) > 22 and (reach - (x - left)) > 32
            pixels[y][x] = PALE if inner else ORANGE
        pixels[y][left + reach] = ORANGE_DARK
    # Drafting line along the bottom, with tick marks.
    for x in range(left, WIDTH - 20):
        pixels[bottom + 6][x] = INK if x < 300 else GREY
        if (x - left) % 20 == 0:
            for y in range(bottom + 2, bottom + 6):
                pixels[y][x] = INK if x < 300 else GREY
    draw_text(pixels, "QELT", 160, 30, 11, 0, shadow=ORANGE)
    draw_text(pixels, "DRAFTING TOOLS", 162, 118, 2, ORANGE_DARK)
    return pixels

def write_bmp(path):
    colours = palette()
    stride = (WIDTH + 3) & ~3
    header_size = 14 + 40 + 4 * COLOURS
    image_size = stride * HEIGHT
    with open(path, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", header_size + image_size, 0, 0, header_size))
        out.write(struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, image_size,
                              2835, 2835, COLOURS, COLOURS))
        for r, g, b in colours:
            out.write(struct.pack("<BBBB", b, g, r, 0))
        rows = picture()
        for row in reversed(rows):          # bottom-up
            out.write(bytes(row) + bytes(stride - WIDTH))

if __name__ == "__main__":
    write_bmp(sys.argv[1] if len(sys.argv) > 1 else "qelt-splash.bmp")
