#!/usr/bin/env python3
"""Device-font resources of the rendering library: the four printer-resident fonts and their
glyph sets, written as binary files with a resource script that the resource compiler turns
into the library's resource table.

Device-font descriptor (resource type 258, ids 1-4), little-endian:
    0    u32 total size            4    u32 offset of the IFIMETRICS (592)
    8    52 zero bytes             60   256 u16 widths by single-byte code
    572  u32 offsets of the code-set name, the two printer font names and two " none" texts
    592  IFIMETRICS (192 bytes, x64 layout with 32-bit offsets), its names (UTF-16, each padded
         to 4 bytes), a FONTSIM block and its three FONTDIFF rows
    then the five zero-terminated ANSI texts
Glyph set (resource type 260, ids 1-3): FD_GLYPHSET {cjThis = 16 + 16 x cRuns, flAccel 0,
cGlyphsSupported, cRuns}, cRuns WCRUN rows {u16 wcLow, u16 cGlyphs, 4 zero bytes, 8 bytes the loader fills},
then the u32 glyph handles of all runs: the character's code in the printer's code set.

usage: devfonts.py OUTPUT_FOLDER   (writes devfont1-4.bin, glyphset1-3.bin and devfonts.rc)
"""

import os
import struct
import sys
import unicodedata

DEVFONT_TYPE, GLYPHSET_TYPE = 258, 260

FONTS = [
    # family = face = unique name, code set, pitch and family, printer font names
    ("明朝", "ROMA;J83;KATA", 0x11, " @CHUMINCYO", " ,4@I55 CHUMINCYO"),
    ("@明朝", "ROMA;J83V;KATA", 0x11, " @CHUMINCYO", " ,4@I55 CHUMINCYO"),
    ("ｺﾞｼｯｸ", "ROMA;J83;KATA", 0x21, " @GOTHIC", " ,4@I55 GOTHIC"),
    ("@ｺﾞｼｯｸ", "ROMA;J83V;KATA", 0x21, " @GOTHIC", " ,4@I55 GOTHIC"),
]

IFI_SIZE = 192
IFI_AT = 592


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def utf16z(text):
    return pad4(text.encode("utf-16-le") + b"\0\0")


def fontdiff(weight, selection, average, maximum, caret):
    # jReserved1-3, bWeight, usWinWeight, fsSelection, fwdAveCharWidth, fwdMaxCharInc, ptlCaret
    return struct.pack("<BBBBHHhhii", 0, 0, 0, 0, weight, selection, average, maximum, *caret)


def ifimetrics(name, pitch_and_family):
    names = bytearray()
    at = IFI_SIZE

    def add(text):
        nonlocal at
        offset = at + len(names)
        names.extend(utf16z(text))
        return offset

    family = add(name)
    style = add("Medium")
    face = add(name)
    unique = add(name)
    fontsim_at = IFI_SIZE + len(names)
    diffs = [fontdiff(700, 0x20, 501, 1001, (0, 1)), fontdiff(400, 0x01, 500, 1000, (1, 2)),
             fontdiff(700, 0x21, 501, 1001, (1, 2))]
    fontsim = struct.pack("<iii", 12, 32, 52) + b"".join(diffs)
    total = fontsim_at + len(fontsim)
    head = struct.pack(
        "<II iiiii iii i BBH I HH",
        total, 0, family, style, face, unique, fontsim_at, 0, 0, 0, 0,
        128, pitch_and_family, 400, 0x18482038, 0, 2)
    fwords = struct.pack(
        "<26h",
        1000, 1, 900, 100,          # units per em, lowest ppem, Windows ascender and descender
        900, -100, 0,               # Mac ascender, descender, line gap
        900, -100, 0,               # typographic ascender, descender, line gap
        500, 1000, 0, 0,            # average and maximum width, cap and x height
        300, 300, 600, -100,        # subscript size and offset
        300, 300, 600, 300,         # superscript size and offset
        46, -93, 46, 450)           # underscore and strike-out size and position
    chars = struct.pack("<BBBBHHHH", 0x20, 0xFF, 0xA5, 0x20, 0x0020, 0xFFFD, 0x30FB, 0x0020)
    points = struct.pack("<iiiiii", 1, 0, 1, 1, 0, 1) + struct.pack("<iiii", 0, 900, 500, -100)
    tail = b"Unkn" + struct.pack("<II", 0, 0) + bytes([0, 0, 6, 0, 0, 0, 0, 0, 0, 0])
    ifi = head + fwords + chars + points + tail
    ifi = ifi + b"\0" * (-len(ifi) % 8) + b"\0" * 8  # the pointer-sized alignment field
    assert len(ifi) == IFI_SIZE, len(ifi)
    return ifi + bytes(names) + fontsim


def descriptor(name, code_set, pitch_and_family, printer1, printer2):
    ifi = ifimetrics(name, pitch_and_family)
    texts = [code_set, printer1, printer2, " none", " none"]
    offsets, blob, at = [], b"", IFI_AT + len(ifi)
    for text in texts:
        offsets.append(at + len(blob))
        blob += text.encode("ascii") + b"\0"
    total = IFI_AT + len(ifi) + len(blob)
    total += -total % 4
    widths = [500 if 0x20 <= c <= 0x7E or 0xA1 <= c <= 0xDF else 0 for c in range(256)]
    data = struct.pack("<II", total, IFI_AT) + b"\0" * 52 + struct.pack("<256H", *widths)
    data += struct.pack("<5I", *offsets)
    assert len(data) == IFI_AT
    data += ifi + blob
    return data + b"\0" * (total - len(data))


def glyph_set(mapping):
    """mapping: Unicode character -> code; runs of consecutive characters."""
    runs = []
    for ch in sorted(mapping):
        if runs and runs[-1][0] + len(runs[-1][1]) == ch:
            runs[-1][1].append(mapping[ch])
        else:
            runs.append((ch, [mapping[ch]]))
    head = struct.pack("<IIII", 16 + 16 * len(runs), 0, len(mapping), len(runs))
    rows = b"".join(struct.pack("<HH12x", low, len(codes)) for low, codes in runs)
    handles = b"".join(struct.pack("<I", code) for _, codes in runs for code in codes)
    return head + rows + handles


def code_page_850():
    mapping = {}
    for byte in range(0x20, 0x100):
        ch = bytes([byte]).decode("cp850")
        if byte != 0x7F:
            mapping[ord(ch)] = byte
    return mapping


def shift_jis():
    mapping = {}
    for ch in range(0x20, 0x10000):
        if 0xD800 <= ch < 0xE000 or 0xE000 <= ch <= 0xF8FF:  # surrogates and the user's own area
            continue
        try:
            code = chr(ch).encode("cp932")
        except UnicodeEncodeError:
            continue
        if len(code) == 1 and code[0] == 0x7F:
            continue
        mapping[ch] = code[0] if len(code) == 1 else code[0] << 8 | code[1]
    return mapping


def latin_8bit():
    mapping = {ch: ch for ch in range(0x100)}
    for ch in list(range(0x100, 0x250)) + list(range(0x1E00, 0x1F00)):
        base = unicodedata.normalize("NFD", chr(ch))[0]
        if base.isascii() and base.isalpha():
            mapping[ch] = ord(base)
    return mapping


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    script = ["// Generated by devfonts.py: the printer-resident fonts and their glyph sets."]
    for number, font in enumerate(FONTS, 1):
        with open(os.path.join(out, f"devfont{number}.bin"), "wb") as f:
            f.write(descriptor(*font))
        script.append(f'{number} {DEVFONT_TYPE} "devfont{number}.bin"')
    for number, mapping in enumerate([code_page_850(), shift_jis(), latin_8bit()], 1):
        with open(os.path.join(out, f"glyphset{number}.bin"), "wb") as f:
            f.write(glyph_set(mapping))
        script.append(f'{number} {GLYPHSET_TYPE} "glyphset{number}.bin"')
    with open(os.path.join(out, "devfonts.rc"), "w", encoding="utf-8") as f:
        f.write("\n".join(script) + "\n")


if __name__ == "__main__":
    main()
