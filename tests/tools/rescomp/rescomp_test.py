"""The resource compiler: what a script turns into, and the scripts it refuses."""

import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "src", "tools", "rescomp"))
import pictures  # noqa: E402
import rescomp  # noqa: E402


def compile_text(text, files=None):
    with tempfile.TemporaryDirectory() as folder:
        for name, data in (files or {}).items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        script = os.path.join(folder, "test.rc")
        with open(script, "w", encoding="utf-8") as f:
            f.write(text)
        return rescomp.Compiler(script).compile()


def entries(table):
    """(type, name, language) -> data of every entry, names decoded."""
    magic, version, total, count, first, _ = struct.unpack_from("<4sIIIII", table, 0)
    assert magic == b"ZRSC" and version == 1 and total == len(table)

    def key(value):
        if not value & 0x80000000:
            return value
        offset = value & 0x7FFFFFFF
        (length,) = struct.unpack_from("<H", table, offset)
        return table[offset + 2:offset + 2 + 2 * length].decode("utf-16-le")

    result = {}
    for i in range(count):
        rtype, name, language, _, offset, size = struct.unpack_from("<IIHHII", table, first + 20 * i)
        assert offset % 4 == 0
        result[(key(rtype), key(name), language)] = table[offset:offset + size]
    return result


def block_strings(data):
    strings, pos = [], 0
    for _ in range(16):
        (length,) = struct.unpack_from("<H", data, pos)
        strings.append(data[pos + 2:pos + 2 + 2 * length].decode("utf-16-le"))
        pos += 2 + 2 * length
    return strings


class Compiles(unittest.TestCase):
    def test_strings_are_grouped_by_sixteen_with_escapes(self):
        table = entries(compile_text(
            'LANGUAGE 0x0411\nSTRINGTABLE\nBEGIN\n  15 "a\\tb\\n\\"q\\" \\u65e5 # not a comment"\n'
            '  16 "x" // a comment\n  0x20 "hex"\nEND\n'))
        self.assertEqual(set(table), {(6, 1, 0x411), (6, 2, 0x411), (6, 3, 0x411)})
        self.assertEqual(block_strings(table[(6, 1, 0x411)])[15], 'a\tb\n"q" \u65e5 # not a comment')
        self.assertEqual(block_strings(table[(6, 2, 0x411)])[0], "x")
        self.assertEqual(block_strings(table[(6, 3, 0x411)])[0], "hex")

    def test_a_byte_order_mark_is_not_a_statement(self):
        table = entries(compile_text('\ufeffSTRINGTABLE\nBEGIN\n  1 "x"\nEND\n'))
        self.assertEqual(block_strings(table[(6, 1, 0x409)])[1], "x")

    def test_named_resources_are_upper_case_and_files_are_read(self):
        bmp = b"BM" + bytes(12) + struct.pack("<IiiHH", 40, 1, 1, 1, 24) + bytes(28)
        table = entries(compile_text('BITMAP logo "a.bmp"\nRCDATA 7 "b.bin"\n', {"a.bmp": bmp, "b.bin": b"\x01\x02\x03"}))
        self.assertEqual(table[(2, "LOGO", 0x409)], bmp[14:])
        self.assertEqual(table[(10, 7, 0x409)], b"\x01\x02\x03")

    def test_a_file_of_a_numbered_type_keeps_its_type(self):
        table = entries(compile_text('1 258 "f.bin"\n2 260 "f.bin"\n', {"f.bin": b"\x05\x06"}))
        self.assertEqual(table[(258, 1, 0x409)], b"\x05\x06")
        self.assertEqual(table[(260, 2, 0x409)], b"\x05\x06")

    def test_pictures_are_drawn_from_their_table(self):
        rows = ("7003\t13\t13\tbox 404040 FFFFFF check\n"
                "6162\t5\t2\tramp 000000 FFFFFF\n")
        table = entries(compile_text('PICTURES "p.tsv"\n', {"p.tsv": rows.encode()}))
        box, ramp = table[(2, 7003, 0x409)], table[(2, 6162, 0x409)]
        size, width, height, planes, bits = struct.unpack_from("<IiiHH", ramp, 0)
        self.assertEqual((size, width, height, planes, bits), (40, 5, 2, 1, 24))
        # Rows are bottom-up and padded to four bytes; a ramp runs from its first colour to its last.
        self.assertEqual(len(ramp), 40 + 2 * 16)
        self.assertEqual(ramp[40:43], b"\x00\x00\x00")
        self.assertEqual(ramp[52:55], b"\xff\xff\xff")
        # The box's frame is in its frame colour at each corner, its fill inside, and its tick
        # marks some pixels inside with the frame colour.
        stride = (13 * 3 + 3) & ~3

        def pixel(x, y):
            at = 40 + (12 - y) * stride + x * 3
            return box[at:at + 3]
        self.assertEqual(pixel(0, 0), b"\x40\x40\x40")
        self.assertEqual(pixel(12, 12), b"\x40\x40\x40")
        self.assertEqual(pixel(1, 1), b"\xff\xff\xff")
        inside = [pixel(x, y) for x in range(2, 11) for y in range(2, 11)]
        self.assertIn(b"\x40\x40\x40", inside)

    def test_the_colour_sample_is_a_palette_picture_of_its_colour_blocks(self):
        table = entries(compile_text('PICTURES "p.tsv"\n', {"p.tsv": b"6195\t8\t4\tswatches\n"}))
        sample = table[(2, 6195, 0x409)]
        size, width, height, planes, bits = struct.unpack_from("<IiiHH", sample, 0)
        self.assertEqual((size, width, height, planes, bits), (40, 8, 4, 1, 8))
        # Eight colours, each a block: two columns wide and two rows high, red at the top left
        # and grey at the bottom right; the pages recolour the palette to preview the settings.
        colours = struct.unpack_from("<I", sample, 32)[0]
        self.assertEqual(colours, 8)

        def pixel(x, y):
            index = sample[40 + 4 * colours + (3 - y) * 8 + x]
            b, g, r = sample[40 + 4 * index:40 + 4 * index + 3]
            return (r, g, b)
        self.assertEqual(pixel(0, 0), (0xD0, 0x20, 0x20))
        self.assertEqual(pixel(1, 1), (0xD0, 0x20, 0x20))
        self.assertEqual(pixel(2, 0), (0x20, 0xB0, 0x40))
        self.assertEqual(pixel(7, 3), (0x80, 0x80, 0x80))
        self.assertEqual(pixel(0, 2), (0x30, 0xC0, 0xD0))

    def test_the_copy_guard_signs_are_drawn_within_their_pictures(self):
        rows = ("7438\t12\t7\tarrow 000000 FFFFFF\n"
                "7436\t16\t12\tdevice printer 000000 FFFFFF\n"
                "7437\t16\t12\tdevice copier 000000 FFFFFF\n")
        table = entries(compile_text('PICTURES "p.tsv"\n', {"p.tsv": rows.encode()}))

        def pixel(picture, x, y):
            width, height = struct.unpack_from("<ii", picture, 4)
            at = 40 + (height - 1 - y) * ((width * 3 + 3) & ~3) + x * 3
            return picture[at:at + 3]
        ink, fill = b"\x00\x00\x00", b"\xff\xff\xff"
        arrow = table[(2, 7438, 0x409)]
        # The shaft along the middle row up to the point at the right edge; the corners are empty.
        self.assertEqual([pixel(arrow, x, 3) for x in (1, 6, 11)], [ink] * 3)
        self.assertEqual([pixel(arrow, x, y) for x, y in ((0, 0), (11, 0), (0, 6), (11, 6))], [fill] * 4)
        # Each machine's body is framed at the foot of the picture; the printer's sheet stands
        # above the body's middle, the copier's lid reaches the top at the right.
        printer, copier = table[(2, 7436, 0x409)], table[(2, 7437, 0x409)]
        for machine in (printer, copier):
            self.assertEqual([pixel(machine, x, 10) for x in (1, 8, 14)], [ink] * 3)
        self.assertEqual(pixel(printer, 8, 1), ink)
        self.assertEqual(pixel(printer, 1, 1), fill)
        self.assertEqual(pixel(copier, 14, 0), ink)
        with self.assertRaises(rescomp.pictures.PictureError):
            rescomp.pictures.draw(4, 2, ["arrow", "000000", "FFFFFF"], "x")

    def test_a_trays_paper_lies_upright_or_on_its_side_over_the_key(self):
        rows = "6193\t12\t12\tlying upright\n6194\t12\t12\tlying sideways\n"
        table = entries(compile_text('PICTURES "p.tsv"\n', {"p.tsv": rows.encode()}))

        def sheet(picture):
            """The extent of the pixels that are not the key colour."""
            size, width, height, _, bits = struct.unpack_from("<IiiHH", picture, 0)
            self.assertEqual(bits, 8)
            colours = struct.unpack_from("<I", picture, 32)[0]
            stride = (width + 3) & ~3
            drawn = set()
            for y in range(height):
                for x in range(width):
                    index = picture[size + 4 * colours + (height - 1 - y) * stride + x]
                    b, g, r = picture[size + 4 * index:size + 4 * index + 3]
                    if (r, g, b) != (0xCC, 0x00, 0x33):
                        drawn.add((x, y))
            xs, ys = [x for x, _ in drawn], [y for _, y in drawn]
            return max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
        across, down = sheet(table[(2, 6193, 0x409)])
        self.assertLess(across, down)
        across, down = sheet(table[(2, 6194, 0x409)])
        self.assertGreater(across, down)

    def test_an_icon_row_is_an_icon_whose_mask_leaves_out_the_key_colour(self):
        rows = "6176\t32\t32\ticon lying sideways\n"
        table = entries(compile_text('PICTURES "p.tsv"\n', {"p.tsv": rows.encode()}))
        group = table[(14, 6176, 0x409)]
        self.assertEqual(struct.unpack_from("<HHH", group, 0), (0, 1, 1))
        width, height, _, _, planes, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6)
        self.assertEqual((width, height, planes, bits), (32, 32, 1, 24))
        image = table[(3, icon_id, 0x409)]
        self.assertEqual(len(image), size)
        header, dib_width, dib_height, _, dib_bits = struct.unpack_from("<IiiHH", image, 0)
        self.assertEqual((dib_width, dib_height, dib_bits), (32, 64, 24))
        colour, stride, mask_stride = image[header:], 32 * 3, 4
        mask = colour[stride * 32:]
        self.assertEqual(len(mask), mask_stride * 32)
        shown = set()
        for y in range(32):
            for x in range(32):
                row = 31 - y
                masked = mask[row * mask_stride + x // 8] & (0x80 >> (x % 8))
                pixel = colour[row * stride + 3 * x:row * stride + 3 * x + 3]
                if masked:
                    self.assertEqual(pixel, bytes(3), (x, y))
                else:
                    shown.add((x, y))
        xs, ys = [x for x, _ in shown], [y for _, y in shown]
        self.assertGreater(max(xs) - min(xs), max(ys) - min(ys), "the sheet lies on its side")
        self.assertLess(len(shown), 32 * 32, "the key colour around the sheet is left out")
        with self.assertRaises(rescomp.ScriptError):
            compile_text('PICTURES "p.tsv"\n', {"p.tsv": b"1\t300\t300\ticon lying upright\n"})

    def test_the_printers_parts_lie_apart_so_each_fitted_option_adds_its_own(self):
        parts = ("base", "rolla", "rollb", "cut", "fanfold")
        rows = "".join(f"{n}\t76\t62\tmachine {part}\n" for n, part in enumerate(parts, 1))
        table = entries(compile_text('PICTURES "p.tsv"\n', {"p.tsv": rows.encode()}))
        drawn = []
        for n in range(1, len(parts) + 1):
            picture = table[(2, n, 0x409)]
            size, width, height, _, bits = struct.unpack_from("<IiiHH", picture, 0)
            self.assertEqual((width, height, bits), (76, 62, 24))
            stride = (width * 3 + 3) & ~3
            pixels = set()
            for y in range(height):
                for x in range(width):
                    at = size + (height - 1 - y) * stride + 3 * x
                    if picture[at:at + 3] != bytes((0x33, 0x00, 0xCC)):
                        pixels.add((x, y))
            self.assertTrue(pixels, parts[n - 1])
            drawn.append(pixels)
        for i in range(len(parts)):
            for j in range(i + 1, len(parts)):
                self.assertFalse(drawn[i] & drawn[j], f"{parts[i]} and {parts[j]} overlap")
        with self.assertRaises(rescomp.ScriptError):
            compile_text('PICTURES "p.tsv"\n', {"p.tsv": b"1\t20\t20\tmachine base\n"})

    def test_the_sorted_sets_differ_by_how_each_set_lies_on_the_one_below(self):
        kinds = ("standard", "rotation", "shift")
        rows = "".join(f"{n}\t32\t32\tsorted {kind}\n" for n, kind in enumerate(kinds, 1))
        table = entries(compile_text('PICTURES "p.tsv"\n', {"p.tsv": rows.encode()}))
        drawn = []
        for n, kind in enumerate(kinds, 1):
            picture = table[(2, n, 0x409)]
            size, width, height, _, bits = struct.unpack_from("<IiiHH", picture, 0)
            self.assertEqual((width, height, bits), (32, 32, 24))
            stride = (width * 3 + 3) & ~3
            # The top edges of the sheets: rows of the sheets' edge colour; a set turned across
            # has a longer one.
            edge, widest = bytes((0x40, 0x40, 0x40)), 0
            for y in range(height):
                at = size + (height - 1 - y) * stride
                line = "".join("#" if picture[at + 3 * x:at + 3 * x + 3] == edge else "." for x in range(width))
                widest = max([widest] + [len(run) for run in line.split(".")])
            drawn.append(picture)
            if kind == "rotation":
                self.assertGreater(widest, 16, "a set turned across")
            else:
                self.assertLessEqual(widest, 16, kind)
        self.assertEqual(len(set(drawn)), len(kinds), "each way of sorting has its own picture")
        with self.assertRaises(rescomp.ScriptError):
            compile_text('PICTURES "p.tsv"\n', {"p.tsv": b"1\t12\t12\tsorted shift\n"})

    def test_the_sheet_pictures_of_the_dialogs_differ_by_what_each_names(self):
        # Each group is one dialog's row of pictures: none may show what another shows, on either
        # side, and each leaves the key colour around its sheets so that it lies over the page.
        groups = (
            ("leaf blank", "leaf front", "leaf both", "stack cover"),
            ("leaf blank", "leaf front", "stack slip"),
            ("overlay same", "overlay turned"),
        )
        key = pictures.KEY
        for group in groups:
            for side in ("upright", "sideways"):
                drawn = [pictures.draw(32, 32, f"{kind} {side}".split(), kind) for kind in group]
                for kind, picture in zip(group, drawn):
                    self.assertIn(key, picture[0] + picture[-1] + [row[0] for row in picture], kind)
                self.assertEqual(len({str(p) for p in drawn}), len(group), f"{group} {side}")
        for kind in ("leaf both", "stack cover", "overlay turned"):
            self.assertNotEqual(pictures.draw(32, 32, f"{kind} upright".split(), kind),
                                pictures.draw(32, 32, f"{kind} sideways".split(), kind), kind)
        fitted = pictures.draw(30, 22, ["fit"], "fit")
        self.assertGreater(len({colour for row in fitted for colour in row}), 2)
        for words in ("leaf both", "stack", "overlay same across", "fit small"):
            with self.assertRaises(pictures.PictureError, msg=words):
                pictures.draw(32, 32, words.split(), words)
        with self.assertRaises(pictures.PictureError):
            pictures.draw(12, 12, ["leaf", "front", "upright"], "small")

    def test_icon_images_get_their_own_ids(self):
        images = [bytes(40), bytes(48)]
        ico = struct.pack("<HHH", 0, 1, 2)
        offset = 6 + 32
        for edge, image in zip((16, 32), images):
            ico += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(image), offset)
            offset += len(image)
        ico += b"".join(images)
        table = entries(compile_text('ICON 5 "a.ico"\nICON 6 "a.ico"\n', {"a.ico": ico}))
        self.assertEqual(table[(3, 1, 0x409)], images[0])
        self.assertEqual(table[(3, 4, 0x409)], images[1])
        group = table[(14, 6, 0x409)]
        self.assertEqual(struct.unpack_from("<HHH", group, 0), (0, 1, 2))
        self.assertEqual(struct.unpack_from("<H", group, 6 + 14 + 12)[0], 4)

    def test_dialog_items_are_aligned_and_controls_visible_children(self):
        table = entries(compile_text(
            'DIALOG 9 1, 2, 30, 40\nSTYLE WS_CHILD\nCAPTION "C"\nBEGIN\n'
            '  CONTROL EDIT, "", 5, 1, 1, 10, 10, ES_NUMBER\n'
            '  CONTROL "msctls_trackbar32", "t", 6, 1, 20, 10, 10, 0\nEND\n'))
        data = table[(5, 9, 0x409)]
        style, _, count, x, y, cx, cy = struct.unpack_from("<IIHhhhh", data, 0)
        self.assertEqual((style, count, x, y, cx, cy), (0x40000000, 2, 1, 2, 30, 40))
        first = 18 + 4 + len("C\0".encode("utf-16-le"))
        first += -first % 4
        item_style, _, _, _, _, _, item_id = struct.unpack_from("<IIhhhhH", data, first)
        self.assertEqual((item_style, item_id), (0x50002000, 5))
        self.assertEqual(struct.unpack_from("<HH", data, first + 18), (0xFFFF, 0x81))


    def test_menus_nest_popups_and_mark_each_last_item(self):
        table = entries(compile_text(
            'MENU 7\nBEGIN\n  POPUP "&F"\n  BEGIN\n    MENUITEM "&O", 10\n    MENUITEM SEPARATOR\n'
            '    MENUITEM "&P", 11, GRAYED\n  END\n  MENUITEM "E", 12\nEND\n'))
        data = table[(4, 7, 0x409)]

        def text(t):
            return t.encode("utf-16-le") + b"\0\0"

        expected = (struct.pack("<HHH", 0, 0, 0x10) + text("&F")
                    + struct.pack("<HH", 0, 10) + text("&O")
                    + struct.pack("<HH", 0, 0) + text("")
                    + struct.pack("<HH", 0x81, 11) + text("&P")
                    + struct.pack("<HH", 0x80, 12) + text("E"))
        self.assertEqual(data, expected)


    def test_further_scripts_add_to_one_table_each_in_its_own_language(self):
        with tempfile.TemporaryDirectory() as folder:
            first, second = os.path.join(folder, "a.rc"), os.path.join(folder, "b.rc")
            with open(first, "w", encoding="utf-8") as f:
                f.write('LANGUAGE 0x0411\nSTRINGTABLE\nBEGIN\n  1 "one"\nEND\n')
            with open(second, "w", encoding="utf-8") as f:
                f.write('STRINGTABLE\nBEGIN\n  2 "two"\nEND\nDIALOG 5 0, 0, 1, 1\nBEGIN\nEND\n')
            table = entries(rescomp.Compiler(first).compile([second]))
        self.assertEqual(block_strings(table[(6, 1, 0x411)])[1], "one")
        self.assertEqual(block_strings(table[(6, 1, 0x409)])[2], "two")
        self.assertIn((5, 5, 0x409), table)

    def test_a_resource_in_two_scripts_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            first, second = os.path.join(folder, "a.rc"), os.path.join(folder, "b.rc")
            for path in (first, second):
                with open(path, "w", encoding="utf-8") as f:
                    f.write('STRINGTABLE\nBEGIN\n  1 "one"\nEND\n')
            with self.assertRaises(rescomp.ScriptError):
                rescomp.Compiler(first).compile([second])


class Refuses(unittest.TestCase):
    CASES = {
        "id zero": 'STRINGTABLE\nBEGIN\nEND\nDIALOG 0 0, 0, 1, 1\nBEGIN\nEND\n',
        "id too large": 'STRINGTABLE\nBEGIN\n  65536 "x"\nEND\n',
        "string twice": 'STRINGTABLE\nBEGIN\n  1 "x"\n  1 "y"\nEND\n',
        "unknown escape": 'STRINGTABLE\nBEGIN\n  1 "\\q"\nEND\n',
        "unterminated string": 'STRINGTABLE\nBEGIN\n  1 "x\nEND\n',
        "missing END": 'STRINGTABLE\nBEGIN\n  1 "x"\n',
        "missing BEGIN": 'STRINGTABLE\n  1 "x"\n',
        "resource twice": 'DIALOG 1 0, 0, 1, 1\nBEGIN\nEND\nDIALOG 1 0, 0, 1, 1\nBEGIN\nEND\n',
        "set font without a font": 'DIALOG 1 0, 0, 1, 1\nSTYLE DS_SETFONT\nBEGIN\nEND\n',
        "control fields": 'DIALOG 1 0, 0, 1, 1\nBEGIN\n  CONTROL BUTTON, "x", 1, 0, 0, 1\nEND\n',
        "control class": 'DIALOG 1 0, 0, 1, 1\nBEGIN\n  CONTROL SLIDER, "x", 1, 0, 0, 1, 1, 0\nEND\n',
        "coordinate range": 'DIALOG 1 0, 0, 40000, 1\nBEGIN\nEND\n',
        "style name": 'DIALOG 1 0, 0, 1, 1\nSTYLE WS_NOPE\nBEGIN\nEND\n',
        "missing file": 'BITMAP 1 "none.bmp"\n',
        "not a bitmap": 'RCDATA 2 "x.bin"\nBITMAP 1 "x.bin"\n',
        "unknown statement": 'ACCELERATORS 1\n',
        "picture without its table": 'PICTURES "none.tsv"\n',
        "picture of no drawing": 'PICTURES "x.bin"\n',
        "menu without items": 'MENU 1\nBEGIN\nEND\n',
        "menu item without an id": 'MENU 1\nBEGIN\n  MENUITEM "x"\nEND\n',
        "menu not closed": 'MENU 1\nBEGIN\n  POPUP "p"\n  BEGIN\n    MENUITEM "x", 1\nEND\n',
    }

    def test_bad_scripts(self):
        for what, text in self.CASES.items():
            with self.subTest(what):
                with self.assertRaises(rescomp.ScriptError):
                    compile_text(text, {"x.bin": b"not a bitmap at all, not at all, no" * 2})


if __name__ == "__main__":
    unittest.main()
