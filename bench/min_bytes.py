#!/usr/bin/env python3
"""The fewest bytes that draw the cells changed between two headless dumps of a screen.

Usage: min_bytes.py BEFORE.screen BEFORE.attrs AFTER.screen AFTER.attrs

Each row's changed cells are grouped into runs (a gap of up to 4 unchanged cells is cheaper to redraw
than to skip); a run costs one cursor address (ESC [ row ; col H), one colour change for each change
of attribute inside it (ESC [ fg ; bg m, with 1; for a bright foreground), and the UTF-8 bytes of its
glyphs. This is the lower bound the terminal front end is measured against.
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


def sgr(attr):
    a = int(attr, 16)
    fg, bg = a & 15, (a >> 4) & 7
    ansi = [0, 4, 2, 6, 1, 5, 3, 7]
    parts = (["1"] if fg >= 8 else []) + [str(30 + ansi[fg & 7]), str(40 + ansi[bg])]
    return 3 + len(";".join(parts))


def main():
    before = load(sys.argv[1], sys.argv[2])
    after = load(sys.argv[3], sys.argv[4])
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
