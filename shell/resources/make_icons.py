#!/usr/bin/env python3
"""Draws the Pellucor program icon: a green-ruled ledger page with an arrow into a document.

Writes icons/pellucor-N.png (RGBA) for every size the program and the desktop use. Rectangles
are snapped to whole pixels at each size so the rules stay crisp down to 16 px; the two
triangles (arrow head, folded corner) are drawn with 4x4 supersampling.

Run from anywhere: python3 shell/resources/make_icons.py
"""
import os
import struct
import zlib

SIZES = (80, 64, 40, 32, 20, 16)
HERE = os.path.dirname(os.path.abspath(__file__))

PAPER = (255, 253, 238)
GREEN_DARK = (22, 101, 52)
GREEN_RULE = (60, 160, 90)
RED_MARGIN = (200, 60, 50)
DOC_FILL = (255, 255, 255)
DOC_EDGE = (29, 78, 137)
DOC_FOLD = (196, 214, 236)
DOC_TEXT = (120, 140, 170)
ARROW = (232, 115, 26)
ARROW_EDGE = (150, 64, 8)


def snap(v, size):
    return int(round(v * size))


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def blend(self, x, y, rgb, alpha):
        if not (0 <= x < self.size and 0 <= y < self.size) or alpha <= 0:
            return
        r0, g0, b0, a0 = self.px[y][x]
        a0 /= 255.0
        a = alpha + a0 * (1 - alpha)
        if a <= 0:
            return
        mix = [(c * alpha + c0 * a0 * (1 - alpha)) / a for c, c0 in zip(rgb, (r0, g0, b0))]
        self.px[y][x] = (int(round(mix[0])), int(round(mix[1])), int(round(mix[2])),
                         int(round(a * 255)))

    def rect(self, x0, y0, x1, y1, rgb):
        """Fills the unit-square rectangle, edges snapped to pixels (at least one pixel)."""
        s = self.size
        px0, py0 = snap(x0, s), snap(y0, s)
        px1, py1 = max(snap(x1, s), px0 + 1), max(snap(y1, s), py0 + 1)
        for y in range(py0, py1):
            for x in range(px0, px1):
                self.blend(x, y, rgb, 1.0)

    def frame(self, x0, y0, x1, y1, fill, edge, width):
        s = self.size
        w = max(1, int(round(width * s)))
        self.rect(x0, y0, x1, y1, edge)
        px0, py0, px1, py1 = snap(x0, s) + w, snap(y0, s) + w, snap(x1, s) - w, snap(y1, s) - w
        for y in range(py0, py1):
            for x in range(px0, px1):
                self.blend(x, y, fill, 1.0)

    def hline(self, x0, x1, y, rgb, width):
        s = self.size
        w = max(1, int(round(width * s)))
        py = snap(y, s)
        for yy in range(py, py + w):
            for x in range(snap(x0, s), snap(x1, s)):
                self.blend(x, yy, rgb, 1.0)

    def vline(self, x, y0, y1, rgb, width):
        s = self.size
        w = max(1, int(round(width * s)))
        px = snap(x, s)
        for xx in range(px, px + w):
            for y in range(snap(y0, s), snap(y1, s)):
                self.blend(xx, y, rgb, 1.0)

    def arrow_pixels(self, x0, y0, y1, xhead, rgb):
        """A right-pointing arrow drawn pixel by pixel: shaft rows y0..y1, a 45 degree head."""
        s = self.size
        r0, r1, bx = snap(y0, s), snap(y1, s), snap(xhead, s)
        for y in range(r0, r1):
            for x in range(snap(x0, s), bx):
                self.blend(x, y, rgb, 1.0)
        top, bottom, x = r0 - 2, r1 + 2, bx
        while top < bottom:
            for y in range(top, bottom):
                self.blend(x, y, rgb, 1.0)
            top, bottom, x = top + 1, bottom - 1, x + 1

    def coverage(self, pts, x, y, n=4):
        s = self.size
        (ax, ay), (bx, by), (cx, cy) = [(px * s, py * s) for px, py in pts]

        def inside(px, py):
            d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by)
            d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy)
            d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay)
            neg = d1 < 0 or d2 < 0 or d3 < 0
            pos = d1 > 0 or d2 > 0 or d3 > 0
            return not (neg and pos)

        hits = sum(inside(x + (i + 0.5) / n, y + (j + 0.5) / n) for i in range(n) for j in range(n))
        return hits / (n * n)

    def fold_pixels(self, right, top, k):
        """Folds the top right corner of a document over, k pixels, drawn pixel by pixel."""
        x_right, y_top = snap(right, self.size) - 1, snap(top, self.size)
        for i in range(k):
            for j in range(k):
                x, y = x_right - (k - 1) + j, y_top + i
                if j > i:
                    self.px[y][x] = (0, 0, 0, 0)
                elif j == i:
                    self.px[y][x] = DOC_EDGE + (255,)
                elif i == k - 1 or j == 0:
                    self.px[y][x] = DOC_EDGE + (255,)
                else:
                    self.px[y][x] = DOC_FOLD + (255,)

    def vector_fold(self, right, top, fold):
        """The same fold drawn as antialiased triangles, for the larger sizes."""
        self.erase_triangle([(right - fold, top), (right + 0.02, top), (right + 0.02, top + fold)])
        self.triangle([(right - fold, top), (right, top + fold), (right - fold, top + fold)],
                      DOC_FOLD)
        self.triangle([(right - fold - 0.03, top), (right - fold + 0.01, top),
                       (right + 0.01, top + fold + 0.03)], DOC_EDGE)
        self.triangle([(right - fold - 0.03, top), (right + 0.01, top + fold + 0.03),
                       (right + 0.01, top + fold - 0.01)], DOC_EDGE)

    def erase_triangle(self, pts):
        for y in range(self.size):
            for x in range(self.size):
                r, g, b, a = self.px[y][x]
                self.px[y][x] = (r, g, b, int(round(a * (1 - self.coverage(pts, x, y)))))

    def triangle(self, pts, rgb):
        for y in range(self.size):
            for x in range(self.size):
                self.blend(x, y, rgb, self.coverage(pts, x, y))


def draw(size):
    c = Canvas(size)
    edge = 1.0 / 32
    # Ledger page on the left: green header band, green rules, red margin line.
    c.frame(0.03, 0.03, 0.62, 0.97, PAPER, GREEN_DARK, edge)
    c.rect(0.03, 0.03, 0.62, 0.17, GREEN_DARK)
    for y in (0.30, 0.46, 0.62, 0.78):
        c.hline(0.06, 0.59, y, GREEN_RULE, 1.0 / 24)
    c.vline(0.17, 0.17, 0.94, RED_MARGIN, 1.0 / 40)
    # Document on the right, its top right corner folded over.
    c.frame(0.48, 0.30, 0.97, 0.97, DOC_FILL, DOC_EDGE, edge)
    if size < 32:
        c.fold_pixels(0.97, 0.30, 3 if size < 20 else 4)
    else:
        c.vector_fold(0.97, 0.30, 0.18)
    if size >= 32:
        for y in (0.66, 0.76, 0.86):
            c.hline(0.68, 0.90, y, DOC_TEXT, 1.0 / 40)
    # The arrow from the ledger into the document.
    if size >= 32:
        c.rect(0.12, 0.50, 0.52, 0.66, ARROW_EDGE)
        c.rect(0.12, 0.52, 0.52, 0.64, ARROW)
        c.triangle([(0.50, 0.34), (0.80, 0.58), (0.50, 0.82)], ARROW_EDGE)
        c.triangle([(0.525, 0.39), (0.76, 0.58), (0.525, 0.77)], ARROW)
    else:
        c.arrow_pixels(0.12, 0.50, 0.64, 0.52, ARROW)
    return c


def write_png(path, canvas):
    size = canvas.size
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in canvas.px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def main():
    out = os.path.join(HERE, "icons")
    os.makedirs(out, exist_ok=True)
    for size in SIZES:
        write_png(os.path.join(out, "pellucor-%d.png" % size), draw(size))


if __name__ == "__main__":
    main()
