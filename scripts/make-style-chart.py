#!/usr/bin/env python3
"""Writes the style chart: one object for every pen pattern, pen width, fill
pattern, classic symbol and font symbol style, as MIF/MID files, plus a
layer of captions (the codes, as font symbols) for the README's picture.

Map units are the chart's pixels: rendered 720 pixels wide at zoom 0.5 with
the default extents, one unit is one pixel; y grows upwards, so rows go to
negative y.

    scripts/make-style-chart.py [OUTPUT_DIR]   (default tests/data/styles)
"""
import os
import sys

WIDTH = 720
HEIGHT = 720

INK = 0x1F3F8F  # MIF colours are 0xRRGGBB
SYMBOL_INK = 0xB01010
FONT_INK = 0x106010
BAND = 0xD8D8D8
BACKGROUND = 0xFFE680


class Chart:
    def __init__(self):
        self.mif = []
        self.mid = []
        self.captions = []

    def record(self, name):
        self.mid.append(f'"{name}"')

    def pline(self, name, points, pen):
        self.mif.append(f"Pline {len(points)}")
        self.mif += [f"{x} {y}" for x, y in points]
        self.mif.append(f"    Pen ({pen[0]},{pen[1]},{pen[2]})")
        self.record(name)

    def box(self, name, x, y, w, h, brush, pen=(1, 2, 0)):
        self.mif += ["Region 1", "  5", f"{x} {y}", f"{x + w} {y}", f"{x + w} {y - h}",
                     f"{x} {y - h}", f"{x} {y}"]
        self.mif.append(f"    Pen ({pen[0]},{pen[1]},{pen[2]})")
        self.mif.append("    Brush (" + ",".join(str(v) for v in brush) + ")")
        self.record(name)

    def symbol(self, name, x, y, clause):
        self.mif.append(f"Point {x} {y}")
        self.mif.append(f"    Symbol ({clause})")
        self.record(name)

    def caption(self, x, y, text, size=7):
        """Text as font symbols, one point per character, left-aligned at x."""
        advance = 5 if size <= 7 else 7
        for index, char in enumerate(text):
            self.captions.append(
                (x + index * advance + advance // 2, y, f'{ord(char)},0,{size},"DejaVu Sans",0,0'))

    def write(self, directory):
        head = ['Version 300', 'Charset "WindowsLatin1"', 'Delimiter ","', "Columns 1",
                "  Name Char(20)", "Data", ""]
        with open(os.path.join(directory, "chart.mif"), "w") as out:
            out.write("\n".join(head + self.mif) + "\n")
        with open(os.path.join(directory, "chart.mid"), "w") as out:
            out.write("\n".join(self.mid) + "\n")
        lines = head[:3] + ["Columns 1", "  Name Char(4)", "Data", ""]
        for x, y, clause in self.captions:
            lines += [f"Point {x} {y}", f"    Symbol ({clause})"]
        with open(os.path.join(directory, "chart-captions.mif"), "w") as out:
            out.write("\n".join(lines) + "\n")


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "styles")
    os.makedirs(directory, exist_ok=True)
    chart = Chart()

    # Pen patterns 1-118 at width 1: four columns of 30 rows, 9 units apart.
    for pattern in range(1, 119):
        column, row = divmod(pattern - 1, 30)
        x = 8 + column * 180
        y = -(12 + row * 9)
        chart.pline(f"pen {pattern}", [(x + 22, y), (x + 170, y)], (1, pattern, INK))
        chart.caption(x, y + 3, str(pattern))

    # Pen widths: pixels 1-7, then tenths of a point; and dashes that widen.
    top = -290
    widths = [1, 2, 3, 4, 5, 6, 7, 15, 20, 30, 40, 60]
    for index, width in enumerate(widths):
        x = 8 + index * 59
        chart.pline(f"width {width}", [(x + 16, top), (x + 48, top)], (width, 2, INK))
        chart.caption(x, top + 3, str(width))
    for index, (width, pattern) in enumerate([(2, 5), (3, 9), (4, 14), (2, 17), (3, 25),
                                              (25, 13)]):
        x = 8 + index * 118
        chart.pline(f"dash {width} {pattern}", [(x + 36, top - 18), (x + 114, top - 18)],
                    (width, pattern, INK))
        chart.caption(x, top - 15, f"{width}/{pattern}")

    # Fill patterns 1-8 and 12-71, on nothing: 18 boxes a row.
    top = -330
    patterns = list(range(1, 9)) + list(range(12, 72))
    for index, pattern in enumerate(patterns):
        row, column = divmod(index, 18)
        x = 8 + column * 39
        y = top - row * 40
        chart.box(f"brush {pattern}", x, y - 10, 32, 24, (pattern, INK))
        chart.caption(x, y - 4, str(pattern))

    # The hatches on a band: without a background the band shows through,
    # with one (yellow) it does not.
    top = -500
    chart.box("band", 8, top, 704, 36, (2, BAND), (1, 1, 0))
    for index, pattern in enumerate([3, 4, 5, 6, 7, 8, 12, 14, 16, 18, 20, 40, 68, 69, 70, 71]):
        back = index % 2 == 1
        x = 14 + index * 44
        brush = (pattern, INK, BACKGROUND) if back else (pattern, INK)
        chart.box(f"brush {pattern}{' on' if back else ''}", x, top - 6, 36, 24, brush)

    # Classic symbols 31-67 at 12 points: 19 a row.
    top = -560
    for index, shape in enumerate(range(31, 68)):
        column, row = index % 19, index // 19
        x = 8 + column * 37
        y = top - row * 40
        chart.symbol(f"symbol {shape}", x + 18, y - 20, f"{shape},{SYMBOL_INK},12")
        chart.caption(x + 8, y - 4, str(shape))

    # Font symbols: the letter R with each style bit, then turned.
    top = -650
    chart.box("font band", 8, top, 704, 50, (2, BAND), (1, 1, 0))
    styles = [(0, 0), (1, 0), (16, 0), (32, 0), (256, 0), (273, 0), (0, 30), (0, 90),
              (0, 180), (256, 45)]
    for index, (style, rotation) in enumerate(styles):
        x = 40 + index * 70
        chart.symbol(f"font {style} {rotation}", x, top - 25,
                     f'82,{FONT_INK},18,"DejaVu Sans",{style},{rotation}')
        chart.caption(x - 26, top - 3, f"{style}/{rotation}")

    chart.write(directory)


if __name__ == "__main__":
    main()
