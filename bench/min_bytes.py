#!/usr/bin/env python3
"""The fewest bytes that draw the cells changed between two headless dumps of a screen.

Usage: min_bytes.py [--colours 8|256] BEFORE.screen BEFORE.attrs AFTER.screen AFTER.attrs

Each row's changed cells are grouped into runs (a gap of up to 4 unchanged cells is cheaper to redraw
than to skip); a run costs one cursor address (ESC [ row ; col H), one colour change for each change
of attribute inside it, and the UTF-8 bytes of its glyphs. A colour change is written as the front end
colours cells on that terminal: with 8 colours ESC [ 1 ; 3f ; 4b m (1; for a bright foreground, the
default), with 256 the VGA palette's own colours, ESC [ 38 ; 5 ; f ; 48 ; 5 ; b m. This is the lower
bound the terminal front end is measured against.
"""
import sys

GAP = 4


def load(screen, attrs):
    with open(screen, encoding="utf-8") as f:
        rows = [line.rstrip("\n") for line in f]
    with open(attrs) as f:
        arows = [line.strip() for line in f]
    cells = []
    for r, (text, hexes) in enumerate(zip(rows, arows)):
        text = text.ljust(80)
        for c in range(80):
            cells.append((r, c, text[c], hexes[2 * c:2 * c + 2]))
    return cells


VGA_IN_CUBE = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]
COLOURS = 8


def sgr(attr):
    a = int(attr, 16)
    fg, bg = a & 15, (a >> 4) & 7
    if COLOURS == 256:
        parts = ["38", "5", str(VGA_IN_CUBE[fg]), "48", "5", str(VGA_IN_CUBE[bg])]
    else:
        ansi = [0, 4, 2, 6, 1, 5, 3, 7]
        parts = (["1"] if fg >= 8 else []) + [str(30 + ansi[fg & 7]), str(40 + ansi[bg])]
    return 3 + len(";".join(parts))


def main():
    global COLOURS
    args = sys.argv[1:]
    if args[:1] == ["--colours"]:
        COLOURS = int(args[1])
        args = args[2:]
    before = load(args[0], args[1])
    after = load(args[2], args[3])
    total = 0
    runs = 0
    rows = {}
    for b, a in zip(before, after):
        if b[2:] != a[2:]:
            rows.setdefault(a[0], []).append(a[1])
    for r, cols in rows.items():
        start = prev = cols[0]
        groups = []
        for c in cols[1:]:
            if c - prev > GAP + 1:
                groups.append((start, prev))
                start = c
            prev = c
        groups.append((start, prev))
        for s, e in groups:
            runs += 1
            total += len(f"\x1b[{r + 1};{s + 1}H")
            attr = None
            for c in range(s, e + 1):
                cell = after[r * 80 + c]
                if cell[3] != attr:
                    total += sgr(cell[3])
                    attr = cell[3]
                total += len(cell[2].encode("utf-8"))
    print(f"{total} {runs}")


if __name__ == "__main__":
    main()
