#!/usr/bin/env python3
"""Measures where an editor window's text is drawn in a screenshot.

    screen_ink.py SHOT.ppm X,Y,W,H [X,Y,W,H ...]

SHOT.ppm is a binary PPM of the whole screen; X,Y,W,H is the window in screen coordinates;
further rectangles are other windows lying over it, whose pixels are ignored.

The editor's text area is the largest connected region of white pixels inside the window (the
rest of a window is drawn in the grey of the style; the glyphs are holes in the region). Ink is
every pixel of that area darker than INK_LEVEL. Rows holding ink are grouped into bands, one per
drawn line of text. Everything is printed in window coordinates, one record a line:

    view LEFT TOP RIGHT BOTTOM | view none (no white region of a tenth of the window)
    ink LEFT TOP RIGHT BOTTOM | ink none
    band TOP BOTTOM LEFT RIGHT UPPER_LEFT UPPER_RIGHT

UPPER_LEFT and UPPER_RIGHT are the extent of the ink in the upper half of the band, where a
full stop on the base line has no pixels: a stop standing beside the letters shows as a LEFT
well left of UPPER_LEFT, or a RIGHT well right of UPPER_RIGHT. RIGHT and BOTTOM are inclusive.
"""

import sys
from collections import deque

WHITE_LEVEL = 250  # every channel at least this: the text area's background
INK_LEVEL = 200    # darkest channel below this: a pixel of a glyph (or of the caret)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6":
        sys.exit(f"{path}: not a binary PPM")
    width, height, maxval = (int(v) for v in fields[1:])
    pixels = data[pos + 1:]
    if maxval > 255:  # two bytes a sample, most significant first: keep the first
        pixels = pixels[0::2]
    return width, height, pixels


def rect(text):
    x, y, w, h = (int(v) for v in text.split(","))
    return x, y, w, h


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    sw, sh, pixels = read_ppm(argv[1])
    wx, wy, ww, wh = rect(argv[2])
    covers = [rect(a) for a in argv[3:]]

    # The window's part of the screen, in window coordinates.
    x0, y0 = max(wx, 0), max(wy, 0)
    x1, y1 = min(wx + ww, sw), min(wy + wh, sh)
    w, h = x1 - x0, y1 - y0
    if w <= 0 or h <= 0:
        sys.exit("the window is not on the screen")

    hidden = bytearray(w * h)
    for cx, cy, cw, ch in covers:
        for y in range(max(cy - y0, 0), min(cy + ch - y0, h)):
            lo, hi = max(cx - x0, 0), min(cx + cw - x0, w)
            if lo < hi:
                hidden[y * w + lo:y * w + hi] = b"\1" * (hi - lo)

    white = bytearray(w * h)
    dark = bytearray(w * h)
    for y in range(h):
        row = pixels[3 * ((y0 + y) * sw + x0):3 * ((y0 + y) * sw + x1)]
        for x in range(w):
            i = y * w + x
            if hidden[i]:
                continue
            least = min(row[3 * x], row[3 * x + 1], row[3 * x + 2])
            if least >= WHITE_LEVEL:
                white[i] = 1
            elif least < INK_LEVEL:
                dark[i] = 1

    # Largest 4-connected white region and its bounding box.
    seen = bytearray(w * h)
    best = (0, None)
    for start in range(w * h):
        if not white[start] or seen[start]:
            continue
        seen[start] = 1
        queue = deque([start])
        size, left, top, right, bottom = 0, w, h, -1, -1
        while queue:
            i = queue.popleft()
            size += 1
            y, x = divmod(i, w)
            left, right = min(left, x), max(right, x)
            top, bottom = min(top, y), max(bottom, y)
            for j in (i - w if y else -1, i + w if y + 1 < h else -1,
                      i - 1 if x else -1, i + 1 if x + 1 < w else -1):
                if j >= 0 and white[j] and not seen[j]:
                    seen[j] = 1
                    queue.append(j)
        if size > best[0]:
            best = (size, (left, top, right, bottom))
    if best[0] * 10 < w * h:
        print("view none")  # not drawn yet, or no editor to be seen
        return
    vl, vt, vr, vb = best[1]
    print(f"view {vl + x0 - wx} {vt + y0 - wy} {vr + x0 - wx} {vb + y0 - wy}")

    ink_rows = {}
    for y in range(vt, vb + 1):
        xs = [x for x in range(vl, vr + 1) if dark[y * w + x]]
        if xs:
            ink_rows[y] = (xs[0], xs[-1])
    if not ink_rows:
        print("ink none")
        return
    rows = sorted(ink_rows)
    print("ink {} {} {} {}".format(min(ink_rows[y][0] for y in rows) + x0 - wx, rows[0] + y0 - wy,
                                   max(ink_rows[y][1] for y in rows) + x0 - wx, rows[-1] + y0 - wy))

    bands, current = [], [rows[0]]
    for y in rows[1:]:
        if y == current[-1] + 1:
            current.append(y)
        else:
            bands.append(current)
            current = [y]
    bands.append(current)
    for band in bands:
        upper = band[:max(1, len(band) // 2)]
        print("band {} {} {} {} {} {}".format(
            band[0] + y0 - wy, band[-1] + y0 - wy,
            min(ink_rows[y][0] for y in band) + x0 - wx, max(ink_rows[y][1] for y in band) + x0 - wx,
            min(ink_rows[y][0] for y in upper) + x0 - wx, max(ink_rows[y][1] for y in upper) + x0 - wx))


if __name__ == "__main__":
    main(sys.argv)
