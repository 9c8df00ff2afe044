"""The option pictures of the UI resource libraries, drawn from a table when the libraries are built.

Each row of a pictures table (tab-separated; # starts a comment) is one bitmap:

    id   width   height   drawing

and the drawing is one of

    box FRAME FILL [check]        a check box: a square frame on its fill, with a tick when checked
    forbidden LINE FILL           a round sign with a bar across, for an option that is not available
    ramp FROM TO                  a horizontal colour ramp, the track of a slider
    pattern dots|lines|grid|waves INK FILL
                                  a copy-guard pattern tile

Colours are six hex digits RRGGBB. The pictures are 24-bit packed DIBs (a BITMAPINFOHEADER and
bottom-up rows padded to four bytes), which the pages draw as they are, without a key colour.
"""

import math
import struct


class PictureError(Exception):
    pass


def colour(text, where):
    if len(text) != 6:
        raise PictureError(f"{where}: a colour is six hex digits, not {text!r}")
    try:
        value = int(text, 16)
    except ValueError:
        raise PictureError(f"{where}: a colour is six hex digits, not {text!r}") from None
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)


def draw(width, height, words, where):
    """The picture's pixels, rows top first, each pixel (r, g, b)."""
    kind = words[0] if words else ""
    if kind == "box" and len(words) in (3, 4):
        frame, fill = colour(words[1], where), colour(words[2], where)
        checked = len(words) == 4 and words[3] == "check"
        if len(words) == 4 and not checked:
            raise PictureError(f"{where}: a box is checked with the word check")
        pixels = [[fill] * width for _ in range(height)]
        side = min(width, height) - 1
        for i in range(side + 1):
            pixels[0][i] = pixels[side][i] = pixels[i][0] = pixels[i][side] = frame
        if checked:
            # A tick: down from the left third to the bottom third, then up to the right corner.
            for x in range(3, side - 2):
                y = (x + side // 2 - 1) if x <= side // 2 - 1 else (side - 3 - (x - side // 2 + 1) * (side - 6) // (side // 2))
                for t in (0, 1):
                    if 0 < y - t < side:
                        pixels[min(max(y - t, 1), side - 1)][x] = frame
        return pixels
    if kind == "forbidden" and len(words) == 3:
        line, fill = colour(words[1], where), colour(words[2], where)
        pixels = [[fill] * width for _ in range(height)]
        cx, cy, r = (width - 1) / 2, (height - 1) / 2, min(width, height) / 2 - 1
        for y in range(height):
            for x in range(width):
                d = math.hypot(x - cx, y - cy)
                on_ring = r - 2 <= d <= r
                on_bar = d <= r and abs((x - cx) - (y - cy)) <= 1.2
                if on_ring or on_bar:
                    pixels[y][x] = line
        return pixels
    if kind == "ramp" and len(words) == 3:
        start, end = colour(words[1], where), colour(words[2], where)
        row = [tuple(round(a + (b - a) * x / max(width - 1, 1)) for a, b in zip(start, end)) for x in range(width)]
        return [list(row) for _ in range(height)]
    if kind == "pattern" and len(words) == 4 and words[1] in ("dots", "lines", "grid", "waves"):
        ink, fill = colour(words[2], where), colour(words[3], where)
        shape = words[1]

        def inked(x, y):
            if shape == "dots":
                return x % 4 == 1 and y % 4 == 1
            if shape == "lines":
                return (x + y) % 5 == 0
            if shape == "grid":
                return x % 5 == 0 or y % 5 == 0
            return abs(y % 8 - (3.5 + 3 * math.sin(x / 2))) < 1

        return [[ink if inked(x, y) else fill for x in range(width)] for y in range(height)]
    raise PictureError(f"{where}: no drawing {' '.join(words)!r}")


def dib(width, height, pixels):
    """A 24-bit packed DIB of the pixels."""
    stride = (width * 3 + 3) & ~3
    bits = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        bits += line + bytes(stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    return header + bytes(bits)


def pictures(text, where_prefix):
    """[(id, packed DIB)] of a pictures table."""
    out = []
    for number, line in enumerate(text.split("\n"), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        where = f"{where_prefix}:{number}"
        cells = line.split("\t")
        if len(cells) != 4:
            raise PictureError(f"{where}: a picture has 4 fields, not {len(cells)}")
        try:
            pid, width, height = (int(c) for c in cells[:3])
        except ValueError:
            raise PictureError(f"{where}: id, width and height are numbers") from None
        if not (1 <= pid <= 0xFFFF and 1 <= width <= 512 and 1 <= height <= 512):
            raise PictureError(f"{where}: id {pid} or size {width} x {height} out of range")
        out.append((pid, dib(width, height, draw(width, height, cells[3].split(), where))))
    return out
