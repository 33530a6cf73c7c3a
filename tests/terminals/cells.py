"""Reads a terminal's cell grid out of a screenshot of its window.

The shell in the terminal prints a marker screen before the program starts: row 1 holds 80
cells whose backgrounds cycle through the indexed colours 1 to 7, row 2 the 16 indexed
background colours in order. Row 1 gives the grid (where the cells lie, how large they are),
row 2 the terminal's own palette for the indexed colours.
"""

from dataclasses import dataclass

ROWS = 25
COLUMNS = 80

# The PC text screen's 16 colours.
PC_PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]

# The PC numbers blue, green, red; the terminal's indexed colours red, green, blue.
INDEXED_FAMILY = [0, 4, 2, 6, 1, 5, 3, 7]


def terminal_index(pc_colour):
    """The indexed terminal colour that stands for a PC colour in the 16-colour tier."""
    return INDEXED_FAMILY[pc_colour & 7] + (8 if pc_colour >= 8 else 0)


def distance(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2]))


@dataclass
class Grid:
    x0: float
    y0: int
    width: float  # of a cell, in pixels
    height: int

    def box(self, row, column, part="all"):
        """The pixel box of a cell (rows and columns from 1), or of a part of it."""
        left = round(self.x0 + (column - 1) * self.width)
        right = round(self.x0 + column * self.width)
        top = self.y0 + (row - 1) * self.height
        bottom = top + self.height
        w, h = right - left, bottom - top
        if part == "top":
            return (left + 1, top + 1, right - 1, top + max(2, h // 3))
        if part == "bottom":
            return (left + 1, bottom - max(2, h // 3), right - 1, bottom - 1)
        if part == "left":
            return (left + 1, top + 1, left + max(2, w // 3), bottom - 1)
        if part == "right":
            return (right - max(2, w // 3), top + 1, right - 1, bottom - 1)
        return (left, top, right, bottom)


def _runs(pixels, y, width):
    """The runs of equal colour along row y: (start, length, colour)."""
    runs = []
    start = 0
    colour = pixels[0, y]
    for x in range(1, width):
        p = pixels[x, y]
        if p != colour:
            runs.append((start, x - start, colour))
            start, colour = x, p
    runs.append((start, width - start, colour))
    return runs


def _swatch_runs(runs):
    """The 80 runs of the geometry row, if this pixel row crosses it."""
    for i in range(len(runs) - COLUMNS + 1):
        window = runs[i:i + COLUMNS]
        colours = [r[2] for r in window[:7]]
        if len(set(colours)) != 7:
            continue
        widths = [r[1] for r in window]
        if max(widths) - min(widths) > 1 or min(widths) < 4:
            continue
        if all(window[k][2] == colours[k % 7] for k in range(COLUMNS)):
            return window
    return None


def _may_cross_swatches(image, y):
    """Whether pixel row y may cross the geometry row: it shows 7 colours of at least 44
    pixels each (every colour in 11 of its 80 cells, each at least 4 pixels wide). Most rows
    are ruled out here, without going through their pixels one by one."""
    width = image.size[0]
    colours = image.crop((0, y, width, y + 1)).getcolors(width)
    return sum(1 for n, _ in colours if n >= 44) >= 7


def find_grid(image):
    """The grid of the marker screen in a screenshot, or None when it is not there."""
    rgb = image.convert("RGB")
    pixels = rgb.load()
    width, height = rgb.size
    for y in range(height):
        if not _may_cross_swatches(rgb, y):
            continue
        window = _swatch_runs(_runs(pixels, y, width))
        if window is None:
            continue
        x0 = window[0][0]
        x1 = window[-1][0] + window[-1][1]
        top = y
        bottom = y
        while bottom + 1 < height and _swatch_runs(_runs(pixels, bottom + 1, width)) == window:
            bottom += 1
        return Grid(x0=x0, y0=top, width=(x1 - x0) / COLUMNS, height=bottom - top + 1)
    return None


def colour_counts(image, box):
    """(pixels, colour) of every colour in the box, most frequent first."""
    part = image.crop(box)
    # As many colours as the box has pixels: getcolors' table is made that large, and a
    # table for every possible colour takes longer to set up than the cell takes to count.
    return sorted(part.getcolors(max(1, part.size[0] * part.size[1])), reverse=True)


def main_colour(image, box):
    """The colour most of the box shows."""
    return colour_counts(image, box)[0][1]


def ink(image, box, background):
    """How many pixels of the box stand out from the background."""
    return sum(n for n, c in colour_counts(image, box) if distance(c, background) > 48)


def palette(image, grid):
    """The terminal's 16 indexed colours, read from row 2 of the marker screen."""
    return [main_colour(image, grid.box(2, i + 1)) for i in range(16)]


def cell_image(image, grid, row, column):
    return image.crop(grid.box(row, column)).tobytes()
