"""The option pictures of the UI resource libraries, drawn from a table when the libraries are built.

Each row of a pictures table (tab-separated; # starts a comment) is one bitmap:

    id   width   height   drawing

or one icon, when its drawing starts with the word icon (icon lying upright): an icon group of
one image, drawn as the rest of the row says, whose pixels in the key colour (CC0033) are left
out by its mask. The drawing is one of

    box FRAME FILL [check]        a check box: a square frame on its fill, with a tick when checked
    forbidden LINE FILL           a round sign with a bar across, for an option that is not available
    ramp FROM TO                  a horizontal colour ramp, the track of a slider
    set N FRAME FILL              a user set's tile: a framed square showing the digit N (1-9)
    page N                        a sheet of paper with N pages laid out on it (1 shows lines of
                                  text), the sheet's shape the picture's, with a shadow
    swatches                      the colour-balance sample: eight colour blocks in two rows
                                  (red, green, blue, yellow; cyan, magenta, a skin tone, grey)
    arrow INK FILL                an arrow pointing right across the picture's middle
    device printer|copier INK FILL
                                  a small machine: a printer with a sheet coming out of its
                                  top, or a copier with its lid raised over the glass
    lying upright|sideways        a sheet standing upright or lying on its side in the middle of
                                  the picture, on the key colour: how a tray's paper lies, or the
                                  orientation of a document
    machine base|rolla|rollb|cut|fanfold
                                  a part of the picture of the printer with its options, each on
                                  the key colour so that the parts fitted lie over the base: the
                                  base is the body on its stand with a sheet coming out of its
                                  slot; under the body, one above the other between the legs,
                                  the first and the second roll feeder, the cut-sheet feeder's
                                  drawer and the fan-fold unit's stack of folded paper
    sorted standard|rotation|shift
                                  how a device sorts the sets of a job, on the key colour: three
                                  sets' top sheets, one behind the other, in one straight pile
                                  (standard), each set turned across the one below (rotation), or
                                  each set moved sideways from the one below (shift)
    window presets|tabs           a small property sheet: its tabs over a page holding the
                                  tiles of the presets, or rows of settings
    fit                           fitting a large page to A4 or Letter: a large sheet's frame
                                  over the whole picture and a smaller sheet, filled, in its lower
                                  left corner, with an arrow from the one's top right corner to
                                  the other's
    leaf blank|front|both upright|sideways
                                  one cover or slip sheet, on coloured paper, with its lower right
                                  corner turned over to show its back: blank on both sides, printed
                                  on the front, or printed on both sides (lines on the turned corner)
    stack cover|slip upright|sideways
                                  a job's sheets one behind the other with its coloured cover in
                                  front of them (cover) or its slip sheet between them (slip)
    overlay same|turned upright|sideways
                                  a sheet with an overlay form on it: the form's heading band along
                                  the top of the sheet as its text runs (same), or down its left
                                  side, the form turned to the page (turned)
    trays input|output|upperbin|finisher|pick1|pick2|pick3|pickbypass
                                  a part of the tray pictures, laid out as the model's tray hot
                                  spots are: the paper sources (the bypass tray down the left 22
                                  pixels, trays 1 and 2 stacked beside it, 72 x 36 in all), or,
                                  measured from the right edge, the standard output tray (the
                                  lower 24 x 18), the upper tray above it and the finisher in
                                  the 48 pixels left of them; each output part alone, so that
                                  the parts of the options fitted lie over the standard tray;
                                  a pick part is one paper source in light blue where it lies
                                  among the sources (tray 3 under trays 1 and 2, 72 x 54), to lie
                                  over them and show the source a sheet is taken from

Colours are six hex digits RRGGBB. The pictures are 24-bit packed DIBs (a BITMAPINFOHEADER and
bottom-up rows padded to four bytes), which the pages draw as they are, without a key colour;
except pictures of paper (the sheets and how a tray's paper lies) and of trays, which lie over other pictures: they are 8-bit DIBs whose
parts in the pages' key colour (CC0033) show what lies below; and the colour-balance sample, an
8-bit DIB too, whose palette the pages recolour to preview the colour settings.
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
    if kind == "set" and len(words) == 4 and words[1] in DIGITS:
        frame, fill = colour(words[2], where), colour(words[3], where)
        pixels = [[fill] * width for _ in range(height)]
        for x in range(width):
            pixels[0][x] = pixels[height - 1][x] = frame
        for y in range(height):
            pixels[y][0] = pixels[y][width - 1] = frame
        # The digit, three by five cells, as large as the square allows, in its middle.
        cell = max(1, min((width - 4) // 3, (height - 4) // 5))
        left, top = (width - 3 * cell) // 2, (height - 5 * cell) // 2
        for row, bits in enumerate(DIGITS[words[1]]):
            for column in range(3):
                if bits[column] == "#":
                    for y in range(top + row * cell, top + (row + 1) * cell):
                        for x in range(left + column * cell, left + (column + 1) * cell):
                            pixels[y][x] = frame
        return pixels
    if kind == "page" and len(words) == 2 and words[1] in ("1", "2", "4", "9", "16"):
        return sheet(width, height, int(words[1]))
    if kind == "swatches" and len(words) == 1:
        if width < 8 or height < 4:
            raise PictureError(f"{where}: the colour sample is at least 8 x 4")
        return [[SWATCHES[(y * 2 // height) * 4 + x * 4 // width] for x in range(width)] for y in range(height)]
    if kind == "arrow" and len(words) == 3:
        if width < 8 or height < 5:
            raise PictureError(f"{where}: an arrow is at least 8 x 5")
        return arrow(width, height, colour(words[1], where), colour(words[2], where))
    if kind == "device" and len(words) == 4 and words[1] in ("printer", "copier"):
        if width < 12 or height < 10:
            raise PictureError(f"{where}: a machine is at least 12 x 10")
        return device(width, height, words[1], colour(words[2], where), colour(words[3], where))
    if kind == "lying" and len(words) == 2 and words[1] in ("upright", "sideways"):
        if width < 8 or height < 8:
            raise PictureError(f"{where}: a lying sheet is at least 8 x 8")
        return lying(width, height, words[1] == "upright")
    if kind == "machine" and len(words) == 2 and words[1] in MACHINE_PARTS:
        if width < 32 or height < 40:
            raise PictureError(f"{where}: the machine's parts are at least 32 x 40")
        return machine(width, height, words[1])
    if kind == "sorted" and len(words) == 2 and words[1] in ("standard", "rotation", "shift"):
        if width < 16 or height < 16:
            raise PictureError(f"{where}: the sorted sets are at least 16 x 16")
        return sorted_sets(width, height, words[1])
    if kind == "fit" and len(words) == 1:
        if width < 16 or height < 12:
            raise PictureError(f"{where}: the fitting is at least 16 x 12")
        return fit(width, height)
    if kind in ("leaf", "stack", "overlay") and len(words) == 3 and words[2] in ("upright", "sideways"):
        kinds = {"leaf": ("blank", "front", "both"), "stack": ("cover", "slip"), "overlay": ("same", "turned")}
        if words[1] in kinds[kind]:
            if width < 16 or height < 16:
                raise PictureError(f"{where}: a {kind} is at least 16 x 16")
            draw_sheets = {"leaf": leaf, "stack": stack, "overlay": overlay}[kind]
            return draw_sheets(width, height, words[1], words[2] == "upright")
    if kind == "window" and len(words) == 2 and words[1] in ("presets", "tabs"):
        if width < 20 or height < 14:
            raise PictureError(f"{where}: a small sheet is at least 20 x 14")
        return window(width, height, words[1] == "presets")
    if kind == "trays" and len(words) == 2 and words[1] in TRAY_PARTS:
        if width < 72 or height < max(bottom for _, _, _, bottom, _ in TRAY_PARTS[words[1]]):
            raise PictureError(f"{where}: the tray pictures are at least 72 x 36, 72 x 54 with tray 3")
        return trays(width, height, words[1])
    raise PictureError(f"{where}: no drawing {' '.join(words)!r}")


# The digits of the set tiles, rows of three cells top first.
DIGITS = {
    "1": (".#.", "##.", ".#.", ".#.", "###"),
    "2": ("##.", "..#", ".#.", "#..", "###"),
    "3": ("##.", "..#", ".#.", "..#", "##."),
    "4": ("#.#", "#.#", "###", "..#", "..#"),
    "5": ("###", "#..", "##.", "..#", "##."),
    "6": (".##", "#..", "###", "#.#", "###"),
    "7": ("###", "..#", ".#.", ".#.", ".#."),
    "8": ("###", "#.#", "###", "#.#", "###"),
    "9": ("###", "#.#", "###", "..#", "##."),
}

SWATCHES = ((0xD0, 0x20, 0x20), (0x20, 0xB0, 0x40), (0x30, 0x40, 0xC0), (0xF0, 0xD0, 0x30),
            (0x30, 0xC0, 0xD0), (0xC0, 0x30, 0xB0), (0xE8, 0xB0, 0x90), (0x80, 0x80, 0x80))

KEY = (0xCC, 0x00, 0x33)
EDGE, SHADOW, PAPER, INK, FRAME = (0x40, 0x40, 0x40), (0x80, 0x80, 0x80), (0xFF, 0xFF, 0xFF), (0xB0, 0xB0, 0xB0), \
    (0x70, 0x70, 0x70)


def text_lines(pixels, left, top, right, bottom, ink=INK):
    """Grey lines of text every other row inside the box, the last line of each block shorter."""
    for n, y in enumerate(range(top, bottom, 2)):
        end = right if n % 4 != 3 else left + (right - left) * 2 // 3
        for x in range(left, end):
            pixels[y][x] = ink


def sheet(width, height, count):
    """A sheet of paper with `count` pages on it: the sheet fills the picture but for a shadow of
    one pixel at the right and bottom; several pages sit in a grid of small framed pages."""
    pixels = [[KEY] * width for _ in range(height)]
    right, bottom = width - 2, height - 2
    for y in range(bottom + 1):
        for x in range(right + 1):
            edge = x in (0, right) or y in (0, bottom)
            pixels[y][x] = EDGE if edge else PAPER
    for y in range(2, height):
        pixels[y][width - 1] = SHADOW
    for x in range(2, width):
        pixels[height - 1][x] = SHADOW
    if count == 1:
        text_lines(pixels, 5, 5, right - 4, bottom - 4)
        return pixels
    side = {2: 1, 4: 2, 9: 3, 16: 4}[count]
    cols, rows = (side, side) if count != 2 else ((2, 1) if width > height else (1, 2))
    cell_w, cell_h = (right - 3) / cols, (bottom - 3) / rows
    for r in range(rows):
        for c in range(cols):
            left, top = 2 + round(c * cell_w) + 1, 2 + round(r * cell_h) + 1
            box_r, box_b = 2 + round((c + 1) * cell_w) - 1, 2 + round((r + 1) * cell_h) - 1
            for x in range(left, box_r + 1):
                pixels[top][x] = pixels[box_b][x] = FRAME
            for y in range(top, box_b + 1):
                pixels[y][left] = pixels[y][box_r] = FRAME
            if box_r - left > 6 and box_b - top > 6:
                text_lines(pixels, left + 2, top + 2, box_r - 1, box_b - 1)
    return pixels


def frame(pixels, left, top, right, bottom, edge, inside=None):
    """A rectangle from (left, top) to (right, bottom), both included: its border in `edge`, its
    inside filled with `inside` or left as it is."""
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x in (left, right) or y in (top, bottom):
                pixels[y][x] = edge
            elif inside is not None:
                pixels[y][x] = inside


def lying(width, height, upright):
    """A sheet three quarters as wide as it is long, its long side up or across, centred on the
    key colour, with lines of text across it as it would be read."""
    pixels = [[KEY] * width for _ in range(height)]
    side = min(width, height)
    across, down = (side * 3 // 4, side) if upright else (side, side * 3 // 4)
    left, top = (width - across) // 2, (height - down) // 2
    right, bottom = left + across - 1, top + down - 1
    frame(pixels, left, top, right, bottom, EDGE, PAPER)
    # Lines of text inside a margin, both as wide as the sheet allows to be read at a glance.
    step = max(2, side // 8)
    for y in range(top + step, bottom - 1, step):
        for x in range(left + step, right - step + 1):
            pixels[y][x] = INK
    return pixels


def sorted_sets(width, height, kind):
    """Three sets' top sheets on the key colour, the back set at the top left and each next one a
    step lower and to the right over it: all alike (standard), every other one lying across
    (rotation), or the middle one moved further right (shift). Each sheet is framed paper with a
    line of text along its top, so that a sheet on its side reads as turned."""
    pixels = [[KEY] * width for _ in range(height)]
    long_side, short_side = height * 5 // 8, width * 7 // 16
    step_x, step_y = (width - short_side - 1) // 4, (height - long_side - 1) // 2
    for n in range(3):
        across, down = short_side, long_side
        left, top = n * step_x, n * step_y
        if kind == "rotation" and n == 1:
            across, down = long_side, short_side
            top += (long_side - short_side) // 2
        if kind == "shift" and n == 1:
            left += 2 * step_x
        right, bottom = min(left + across - 1, width - 1), min(top + down - 1, height - 1)
        frame(pixels, left, top, right, bottom, EDGE, PAPER)
        for x in range(left + 2, right - 1):
            pixels[top + 2][x] = INK
    return pixels


# The coloured paper of covers and slip sheets, and the back of a turned corner.
COVER_PAPER, COVER_BACK = (0xC8, 0xE0, 0xF8), (0xA8, 0xC8, 0xE8)


def fit(width, height):
    """A large sheet's frame over the whole picture, on the key colour, and a sheet two thirds its
    size in its lower left corner, filled and with lines of text: the page the large one is made
    to fit. An arrow runs from the large sheet's top right corner to the small one's."""
    pixels = [[KEY] * width for _ in range(height)]
    frame(pixels, 0, 0, width - 1, height - 1, EDGE)
    right, top = width * 2 // 3 - 1, height - height * 2 // 3
    frame(pixels, 0, top, right, height - 1, EDGE, PAPER)
    text_lines(pixels, 2, top + 2, right - 1, height - 2)
    # The shaft from corner to corner, and the head at the small sheet's corner.
    start_x, start_y, end_x, end_y = width - 3, 2, right + 2, top - 2
    steps = max(start_x - end_x, end_y - start_y, 1)
    for n in range(steps + 1):
        pixels[start_y + (end_y - start_y) * n // steps][start_x - (start_x - end_x) * n // steps] = EDGE
    for n in range(1, 4):
        pixels[max(end_y - n, 0)][end_x] = EDGE
        pixels[end_y][min(end_x + n, width - 1)] = EDGE
    return pixels


def sheet_box(width, height, upright, scale=1.0):
    """The left, top, right and bottom of a sheet three quarters as wide as it is long, its long
    side up or across, as large as `scale` of the picture allows, centred."""
    side = int(min(width, height) * scale)
    across, down = (side * 3 // 4, side) if upright else (side, side * 3 // 4)
    left, top = (width - across) // 2, (height - down) // 2
    return left, top, left + across - 1, top + down - 1


def leaf(width, height, printed, upright):
    """One coloured sheet with its lower right corner turned over: the corner cut off the sheet
    shows the key colour, the flap folded up over the sheet is its back, with lines of text when
    the back is printed (both) and plain when it is not."""
    pixels = [[KEY] * width for _ in range(height)]
    left, top, right, bottom = sheet_box(width, height, upright)
    frame(pixels, left, top, right, bottom, EDGE, COVER_PAPER)
    if printed in ("front", "both"):
        text_lines(pixels, left + 3, top + 3, right - 2, bottom - 2, EDGE)
    corner = min(right - left, bottom - top) * 2 // 5
    for y in range(bottom - corner, bottom + 1):
        for x in range(right - corner, right + 1):
            beyond = (x - (right - corner)) + (y - (bottom - corner)) - corner
            if beyond > 0:
                pixels[y][x] = KEY
            elif x == right - corner or y == bottom - corner or beyond == 0:
                pixels[y][x] = EDGE
            else:
                pixels[y][x] = COVER_BACK
    if printed == "both":
        for n, y in enumerate(range(bottom - corner + 2, bottom - 1, 2)):
            for x in range(right - corner + 2, right - 1 - n * 2 - (y - (bottom - corner))):
                pixels[y][x] = EDGE
    return pixels


def stack(width, height, kind, upright):
    """Three sheets of a job one behind the other, each a step lower and to the right of the one
    behind it: white sheets with lines of text, and the coloured cover in front of them (cover) or
    the coloured slip sheet in their middle, standing out to the right (slip)."""
    pixels = [[KEY] * width for _ in range(height)]
    left, top, right, bottom = sheet_box(width, height, upright, 0.7)
    step_x, step_y = (width - 1 - right + left) // 3, (height - 1 - bottom + top) // 3
    left, top, right, bottom = left - (width - 1 - right) // 2, top - (height - 1 - bottom) // 2,         right - (width - 1 - right) // 2, bottom - (height - 1 - bottom) // 2
    for n in range(3):
        coloured = (kind == "cover" and n == 2) or (kind == "slip" and n == 1)
        shift = step_x if kind == "slip" and n == 1 else 0
        at_left, at_top = max(left + n * step_x + shift, 0), max(top + n * step_y, 0)
        at_right, at_bottom = min(right + n * step_x + shift, width - 1), min(bottom + n * step_y, height - 1)
        frame(pixels, at_left, at_top, at_right, at_bottom, EDGE, COVER_PAPER if coloured else PAPER)
        if not coloured:
            text_lines(pixels, at_left + 2, at_top + 2, at_right - 1, at_bottom - 1)
    return pixels


def overlay(width, height, kind, upright):
    """A sheet with lines of text and an overlay form over it: a band along the sheet's top as the
    page reads (same), or down its left side, turned to the page (turned), with the form's frame
    around the sheet's inside."""
    pixels = [[KEY] * width for _ in range(height)]
    left, top, right, bottom = sheet_box(width, height, upright)
    frame(pixels, left, top, right, bottom, EDGE, PAPER)
    frame(pixels, left + 2, top + 2, right - 2, bottom - 2, FRAME)
    band = max(3, min(right - left, bottom - top) // 5)
    if kind == "same":
        frame(pixels, left + 2, top + 2, right - 2, top + 2 + band, FRAME, FRAME)
        text_lines(pixels, left + 4, top + band + 5, right - 3, bottom - 3)
    else:
        frame(pixels, left + 2, top + 2, left + 2 + band, bottom - 2, FRAME, FRAME)
        for x in range(left + band + 5, right - 3, 2):
            for y in range(top + 4, bottom - 3):
                pixels[y][x] = INK
    return pixels


def arrow(width, height, ink, fill):
    """A shaft along the middle row and a head whose point touches the right edge."""
    pixels = [[fill] * width for _ in range(height)]
    middle = (height - 1) // 2
    half = min(middle, width // 3)
    head = width - 1 - half
    for x in range(1, head):
        for y in (middle, middle + 1) if height % 2 == 0 else (middle,):
            pixels[y][x] = ink
    for x in range(head, width):
        reach = width - 1 - x
        for y in range(middle - reach, middle + reach + 1 + (height % 2 == 0)):
            if 0 <= y < height:
                pixels[y][x] = ink
    return pixels


def device(width, height, kind, ink, fill):
    """A framed body over the lower part of the picture; a printer's sheet stands out of a slot
    in its top, a copier's lid stands open above the glass line of its top."""
    pixels = [[fill] * width for _ in range(height)]
    body_top = height * 2 // 5
    frame(pixels, 1, body_top, width - 2, height - 2, ink, TRAY_BODY)
    if kind == "printer":
        frame(pixels, width // 4, 1, width - 1 - width // 4, body_top, ink, PAPER)
        text_lines(pixels, width // 4 + 2, 3, width - 2 - width // 4, body_top - 1)
        for x in range(width // 5, width - width // 5):
            pixels[body_top + 2][x] = ink
    else:
        # The glass line across the top, and the lid hinged at the back, raised towards the front.
        for x in range(2, width - 2):
            pixels[body_top + 2][x] = ink
        for x in range(1, width - 1):
            y = body_top - 1 - (x * (body_top - 1)) // max(width - 2, 1)
            pixels[max(y, 0)][x] = ink
    # A tray at the foot of the body.
    for x in range(3, width - 3):
        pixels[height - 4][x] = PAPER
    return pixels


MACHINE_PARTS = ("base", "rolla", "rollb", "cut", "fanfold")


def machine(width, height, part):
    """One part of the printer picture on the key colour. The body takes the top two fifths; the
    rest is the stand, whose room between the legs the four options share in equal bands."""
    pixels = [[KEY] * width for _ in range(height)]

    def box(left, top, right, bottom, inside):
        frame(pixels, left, top, right, bottom, EDGE, inside)

    body = height * 2 // 5
    leg = max(2, width // 16)
    inner_left, inner_right = 2 + leg + 1, width - 3 - leg - 1
    band = (height - 1 - (body + 2)) // 4
    if part == "base":
        box(1, 3, width - 2, body, TRAY_BODY)
        # The sheet coming out of the slot at the front of the top, and the slot itself.
        box(width // 3, 0, width - 1 - width // 3, 4, PAPER)
        for x in range(width // 4, width - width // 4):
            pixels[5][x] = EDGE
        box(2, body + 1, 2 + leg, height - 1, TRAY_BODY)
        box(width - 3 - leg, body + 1, width - 3, height - 1, TRAY_BODY)
        return pixels
    index = MACHINE_PARTS.index(part) - 1
    top = body + 2 + index * band
    bottom = top + band - 2
    if part in ("rolla", "rollb"):
        # A roll of paper lying across: a white cylinder with the ends drawn as its edge.
        box(inner_left + 1, top, inner_right - 1, bottom, PAPER)
        for y in range(top + 1, bottom):
            pixels[y][inner_left + 3] = INK
            pixels[y][inner_right - 3] = INK
    elif part == "cut":
        box(inner_left, top, inner_right, bottom, TRAY_BODY)
        for x in range(inner_left + 2, inner_right - 1):
            pixels[top + 1][x] = PAPER
        middle = (inner_left + inner_right) // 2
        for x in range(middle - 2, middle + 3):
            pixels[bottom - 1][x] = TRAY_HANDLE
    else:
        # Folded paper: a zigzag from side to side, one fold every other row.
        for y in range(top, bottom + 1):
            for x in range(inner_left, inner_right + 1):
                pixels[y][x] = PAPER
            edge = inner_left if (y - top) % 4 < 2 else inner_right
            pixels[y][edge] = EDGE
        for x in range(inner_left, inner_right + 1):
            pixels[bottom][x] = EDGE
    return pixels


def window(width, height, presets):
    """A small property sheet: a row of tabs, the first one in front, over a page that shows the
    tiles of the presets or rows of settings."""
    pixels = [[KEY] * width for _ in range(height)]
    tab_height = max(3, height // 5)
    tab_width = max(5, width // 4)
    for n in range(3):
        left = 1 + n * tab_width
        right = min(left + tab_width - 1, width - 2)
        # The tab's foot is the page's top edge, drawn next.
        frame(pixels, left, 0 if n == 0 else 1, right, tab_height, EDGE, TRAY_BODY)
    frame(pixels, 1, tab_height, width - 2, height - 2, EDGE, TRAY_BODY)
    # The front tab opens into the page.
    for x in range(2, tab_width):
        pixels[tab_height][x] = TRAY_BODY
    if presets:
        side = max(3, (height - tab_height - 5) // 2)
        for row in range(2):
            for column in range(3):
                left = 4 + column * (side + 2)
                top = tab_height + 2 + row * (side + 1)
                if left + side > width - 3 or top + side > height - 3:
                    continue
                frame(pixels, left, top, left + side - 1, top + side - 1, EDGE, PAPER)
    else:
        for y in range(tab_height + 3, height - 3, 3):
            for x in range(4, width - 4):
                pixels[y][x] = INK if x < width // 2 else PAPER
    return pixels


# The parts of the tray pictures: (left, top, right, bottom, label) of each tray drawn, the
# output parts' x measured from the picture's right edge (negative, as their hot spots are).
TRAY_PARTS = {
    "input": ((0, 0, 22, 36, "M"), (22, 0, 72, 18, "1"), (22, 18, 72, 36, "2")),
    "output": ((-24, 18, 0, 36, "S"),),
    "upperbin": ((-24, 0, 0, 18, "U"),),
    "finisher": ((-72, 0, -24, 36, "F"),),
    # One paper source picked out, over the paper sources: the bypass tray, tray 1 or 2 where
    # they lie there, or tray 3 under them.
    "pickbypass": ((0, 0, 22, 36, "M"),),
    "pick1": ((22, 0, 72, 18, "1"),),
    "pick2": ((22, 18, 72, 36, "2"),),
    "pick3": ((22, 36, 72, 54, "3"),),
}
PICKED_BODY = (0x99, 0xCC, 0xFF)
TRAY_BODY, TRAY_HANDLE = (0xD8, 0xD8, 0xD8), (0x60, 0x60, 0x60)
# Letters of the tray labels, three by five cells like the digits.
LETTERS = {
    "M": ("#.#", "###", "#.#", "#.#", "#.#"),
    "S": (".##", "#..", ".#.", "..#", "##."),
    "U": ("#.#", "#.#", "#.#", "#.#", "###"),
    "F": ("###", "#..", "##.", "#..", "#.."),
}


def trays(width, height, part):
    """The trays of one part on the key colour: each a framed drawer with a sheet of paper
    showing at its top edge, a handle and its label; a picked source's drawer in a light blue."""
    pixels = [[KEY] * width for _ in range(height)]
    body = PICKED_BODY if part.startswith("pick") else TRAY_BODY
    for left, top, right, bottom, label in TRAY_PARTS[part]:
        if right <= 0 and left < 0:
            left, right = width + left, width + right
        right, bottom = right - 1, bottom - 1
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                edge = x in (left + 1, right - 1) or y in (top + 1, bottom - 1)
                inside = left + 1 <= x <= right - 1 and top + 1 <= y <= bottom - 1
                if inside:
                    pixels[y][x] = EDGE if edge else body
        # The paper in the drawer: a white band under its top edge.
        for x in range(left + 3, right - 2):
            for y in (top + 3, top + 4):
                if y < bottom - 2:
                    pixels[y][x] = PAPER
        # The handle: a short dark bar in the middle of the lower half.
        middle = (left + right) // 2
        handle_y = (top + bottom) // 2 + (bottom - top) // 4
        for x in range(middle - 3, middle + 4):
            if left + 2 < x < right - 2:
                pixels[handle_y][x] = TRAY_HANDLE
        # The label left of the handle (or above it in a narrow tray).
        cells = DIGITS.get(label) or LETTERS[label]
        lx = left + 4 if right - left > 24 else middle - 1
        ly = top + 6 if right - left > 24 else top + 7
        for row, bits in enumerate(cells):
            for column in range(3):
                if bits[column] == "#" and ly + row < bottom - 1:
                    pixels[ly + row][lx + column] = EDGE
    return pixels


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


def dib8(width, height, pixels):
    """An 8-bit packed DIB of the pixels, with a palette of their colours (at most 256)."""
    palette = sorted({p for row in pixels for p in row})
    if len(palette) > 256:
        raise PictureError(f"a keyed picture has {len(palette)} colours, more than 256")
    index = {p: i for i, p in enumerate(palette)}
    stride = (width + 3) & ~3
    bits = bytearray()
    for row in reversed(pixels):
        line = bytes(index[p] for p in row)
        bits += line + bytes(stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(bits), 2835, 2835, len(palette), 0)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + colours + bytes(bits)


def icon_file(width, height, pixels):
    """An .ico file of one image: a 24-bit DIB of twice the picture's height holding the colour
    rows and then a one-bit AND mask, set where the key colour leaves the picture out (those
    pixels' colour bits are black, so the mask alone decides what shows there)."""
    if width > 256 or height > 256:
        raise PictureError(f"an icon is at most 256 x 256, not {width} x {height}")
    shown = [[p if p != KEY else (0, 0, 0) for p in row] for row in pixels]
    colour = dib(width, height, shown)[40:]
    mask_stride = (width + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(pixels):
        line = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p == KEY:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 24, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + bytes(mask)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 24, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


def pictures(text, where_prefix):
    """[(id, kind, data)] of a pictures table: kind "bitmap" with a packed DIB, or "icon" with the
    bytes of an .ico file."""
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
        words = cells[3].split()
        icon = words[:1] == ["icon"]
        if icon:
            words = words[1:]
        pixels = draw(width, height, words, where)
        if icon:
            try:
                out.append((pid, "icon", icon_file(width, height, pixels)))
            except PictureError as e:
                raise PictureError(f"{where}: {e}") from None
            continue
        keyed = words[0] in ("page", "lying", "trays", "swatches")
        out.append((pid, "bitmap", dib8(width, height, pixels) if keyed else dib(width, height, pixels)))
    return out
