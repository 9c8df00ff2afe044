#!/usr/bin/env python3
"""Resource compiler: turns a resource script into the resource table of a resource library.

A resource library is a shared object that exports the byte array `winsim_resource_table` and
its length `winsim_resource_table_size`; winsim's FindResourceW, LoadStringW, LoadBitmapW and
the dialog manager read it. This tool writes that table as generated C++.

Script (UTF-8 text, one statement per line, `#` or `//` starts a comment):

    LANGUAGE 0x0409                  the LANGID of the resources that follow (default 0x0409)
    STRINGTABLE                      strings `id "text"`; escapes \\n \\r \\t \\0 \\\\ \\" \\uXXXX
    BEGIN
      1000 "Printing Preferences"
    END
    DIALOG 100 0, 0, 200, 120        id x, y, cx, cy; then optional STYLE, EXSTYLE, CAPTION, FONT
    STYLE DS_SETFONT | WS_CHILD      numbers and the style names below, joined by |
    CAPTION "Layout"
    FONT 8, "MS Shell Dlg"
    BEGIN
      CONTROL BUTTON, "OK", 1, 10, 10, 50, 14, BS_PUSHBUTTON | WS_TABSTOP
    END
    MENU 500                         a menu: MENUITEM "text", id | MENUITEM SEPARATOR |
    BEGIN                            POPUP "text" with its own BEGIN … END; an item may end
      POPUP "&File"                  with GRAYED, CHECKED or DISABLED
      BEGIN
        MENUITEM "&Open", 10
      END
    END
    BITMAP 200 "logo.bmp"            a .bmp file (stored without its file header)
    ICON 300 "app.ico"               an .ico file (a group entry plus one entry per image)
    RCDATA 400 "blob.bin"            any file, stored as it is
    1 258 "font.bin"                 any file as a resource of a numbered type: id, type, file
    PICTURES "pictures.tsv"          bitmaps and icons drawn from a table when the library is
                                     built (pictures.py says how)

Further scripts of the same library follow with --also; each starts in LANGUAGE 0x0409.

Ids are numbers (decimal or 0x hex, 1..65535); a bare word is a string name, stored in upper
case as the system compares names without case. File names are relative to the script.
A control's class is BUTTON, EDIT, STATIC, LISTBOX, SCROLLBAR, COMBOBOX (stored as the system
atoms) or a quoted window-class name. Dialogs are stored as DLGTEMPLATE with DLGITEMTEMPLATE
items; a dialog without STYLE is WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, a FONT line
adds DS_SETFONT, and WS_CHILD | WS_VISIBLE is added to every control style.

Table layout (little-endian), version 1:
    header  "ZRSC", u32 version, u32 total size, u32 entry count, u32 entries offset, u32 0
    entry   u32 type, u32 name, u16 language, u16 0, u32 data offset, u32 data size
            (type and name: an id below 0x10000, or 0x80000000 | offset of a u16 count + UTF-16)
    data    each item 4-byte aligned
"""

import argparse
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402

RT_BITMAP, RT_ICON, RT_MENU, RT_STRING, RT_DIALOG, RT_RCDATA, RT_GROUP_ICON = 2, 3, 4, 6, 5, 10, 14
MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_END = 0x1, 0x2, 0x8, 0x10, 0x80
MENU_STATES = {"GRAYED": MF_GRAYED, "DISABLED": MF_DISABLED, "CHECKED": MF_CHECKED}

STYLES = {
    "WS_OVERLAPPED": 0x00000000, "WS_POPUP": 0x80000000, "WS_CHILD": 0x40000000,
    "WS_VISIBLE": 0x10000000, "WS_DISABLED": 0x08000000, "WS_CLIPSIBLINGS": 0x04000000,
    "WS_CLIPCHILDREN": 0x02000000, "WS_CAPTION": 0x00C00000, "WS_BORDER": 0x00800000,
    "WS_DLGFRAME": 0x00400000, "WS_VSCROLL": 0x00200000, "WS_HSCROLL": 0x00100000,
    "WS_SYSMENU": 0x00080000, "WS_THICKFRAME": 0x00040000, "WS_GROUP": 0x00020000,
    "WS_TABSTOP": 0x00010000,
    "DS_SETFONT": 0x40, "DS_MODALFRAME": 0x80, "DS_3DLOOK": 0x04, "DS_CONTROL": 0x400,
    "DS_CENTER": 0x800, "DS_SHELLFONT": 0x48,
    "BS_PUSHBUTTON": 0x0, "BS_DEFPUSHBUTTON": 0x1, "BS_CHECKBOX": 0x2, "BS_AUTOCHECKBOX": 0x3,
    "BS_RADIOBUTTON": 0x4, "BS_3STATE": 0x5, "BS_AUTO3STATE": 0x6, "BS_GROUPBOX": 0x7,
    "BS_AUTORADIOBUTTON": 0x9,
    "ES_LEFT": 0x0, "ES_CENTER": 0x1, "ES_RIGHT": 0x2, "ES_MULTILINE": 0x4, "ES_PASSWORD": 0x20,
    "ES_AUTOHSCROLL": 0x80, "ES_READONLY": 0x800, "ES_NUMBER": 0x2000,
    "SS_LEFT": 0x0, "SS_CENTER": 0x1, "SS_RIGHT": 0x2, "SS_ICON": 0x3, "SS_OWNERDRAW": 0xD, "SS_BITMAP": 0xE,
    "SS_ETCHEDHORZ": 0x10, "SS_ETCHEDFRAME": 0x12, "SS_SUNKEN": 0x1000,
    "LVS_REPORT": 0x1, "LVS_SINGLESEL": 0x4, "LVS_SHOWSELALWAYS": 0x8, "LVS_OWNERDRAWFIXED": 0x400,
    "LBS_NOTIFY": 0x1, "LBS_SORT": 0x2, "LBS_OWNERDRAWFIXED": 0x10, "LBS_HASSTRINGS": 0x40,
    "CBS_DROPDOWN": 0x2, "CBS_DROPDOWNLIST": 0x3, "CBS_OWNERDRAWFIXED": 0x10, "CBS_HASSTRINGS": 0x200,
    "CBS_SORT": 0x100,
    "SBS_HORZ": 0x0, "SBS_VERT": 0x1,
    "UDS_SETBUDDYINT": 0x2, "UDS_ALIGNRIGHT": 0x4, "UDS_AUTOBUDDY": 0x10, "UDS_ARROWKEYS": 0x20,
    "TBS_AUTOTICKS": 0x1,
}

CONTROL_ATOMS = {"BUTTON": 0x80, "EDIT": 0x81, "STATIC": 0x82, "LISTBOX": 0x83,
                 "SCROLLBAR": 0x84, "COMBOBOX": 0x85}

TOKEN = re.compile(r'\s*(?:("(?:[^"\\]|\\.)*")|([A-Za-z_][A-Za-z0-9_]*)|(0[xX][0-9A-Fa-f]+|-?\d+)|([,|]))')


class ScriptError(Exception):
    pass


def tokenize(text, where):
    tokens, pos = [], 0
    while pos < len(text):
        if text[pos:].strip() == "":
            break
        m = TOKEN.match(text, pos)
        if not m:
            raise ScriptError(f"{where}: cannot read {text[pos:].strip()!r}")
        tokens.append(m.group(0).strip())
        pos = m.end()
    return tokens


def unescape(token, where):
    body, out, i = token[1:-1], [], 0
    simple = {"n": "\n", "r": "\r", "t": "\t", "0": "\0", "\\": "\\", '"': '"'}
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        nxt = body[i + 1] if i + 1 < len(body) else ""
        if nxt in simple and nxt:
            out.append(simple[nxt])
            i += 2
        elif nxt == "u" and re.fullmatch(r"[0-9A-Fa-f]{4}", body[i + 2:i + 6]):
            out.append(chr(int(body[i + 2:i + 6], 16)))
            i += 6
        else:
            raise ScriptError(f"{where}: unknown escape \\{nxt}")
    return "".join(out)


def strip_comment(line):
    quoted, i = False, 0
    while i < len(line):
        c = line[i]
        if quoted and c == "\\":
            i += 2
            continue
        if c == '"':
            quoted = not quoted
        elif not quoted and (c == "#" or line.startswith("//", i)):
            return line[:i]
        i += 1
    return line


def utf16(text):
    return text.encode("utf-16-le")


def number(token, where, low, high):
    try:
        value = int(token, 0)
    except ValueError:
        raise ScriptError(f"{where}: {token!r} is not a number") from None
    if not low <= value <= high:
        raise ScriptError(f"{where}: {value} is outside {low}..{high}")
    return value


def resource_name(token, where):
    if token[0].isdigit():
        return number(token, where, 1, 0xFFFF)
    if token.startswith('"'):
        raise ScriptError(f"{where}: a name is a number or a bare word")
    return token.upper()


def style_value(tokens, where):
    value, expect_term = 0, True
    for t in tokens:
        if expect_term:
            if t in STYLES:
                value |= STYLES[t]
            else:
                value |= number(t, where, 0, 0xFFFFFFFF)
        elif t != "|":
            raise ScriptError(f"{where}: styles are joined with |")
        expect_term = not expect_term
    if expect_term:
        raise ScriptError(f"{where}: a style is missing")
    return value


def split_commas(tokens, count, where):
    fields, current = [], []
    for t in tokens:
        if t == ",":
            fields.append(current)
            current = []
        else:
            current.append(t)
    fields.append(current)
    if len(fields) != count or any(not f for f in fields):
        raise ScriptError(f"{where}: expected {count} comma-separated fields")
    return fields


def sz_or_ordinal(value):
    """A name field of a dialog template: 0xFFFF then an atom, else a NUL-terminated string."""
    if isinstance(value, int):
        return struct.pack("<HH", 0xFFFF, value)
    return utf16(value) + b"\0\0"


def align4(data):
    return data + b"\0" * (-len(data) % 4)


class Compiler:
    def __init__(self, script_path):
        self.script_path = script_path
        self.base_dir = os.path.dirname(os.path.abspath(script_path))
        self.language = 0x0409
        self.resources = {}  # (type, name, language) -> bytes
        self.strings = {}  # (language, id) -> text
        self.files = []
        self.next_icon_id = 1

    def add(self, rtype, name, data, where):
        key = (rtype, name, self.language)
        if key in self.resources:
            raise ScriptError(f"{where}: resource {name} is defined twice")
        self.resources[key] = data

    def read_file(self, token, where):
        if not token.startswith('"'):
            raise ScriptError(f"{where}: a file name is quoted")
        path = os.path.join(self.base_dir, unescape(token, where))
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            raise ScriptError(f"{where}: {e}") from None
        self.files.append(path)
        return data

    def compile(self, more_scripts=()):
        """The table of the script and of `more_scripts` after it, each starting in LANGUAGE 0x0409
        with file names relative to itself; a resource defined in two of them is an error."""
        for path in [self.script_path] + list(more_scripts):
            self.script_path = path
            self.base_dir = os.path.dirname(os.path.abspath(path))
            self.language = 0x0409
            self.compile_script()
        self.group_strings()
        return self.table()

    def compile_script(self):
        with open(self.script_path, encoding="utf-8-sig") as f:  # an editor may add a BOM
            lines = f.read().splitlines()
        lines = [strip_comment(line) for line in lines]
        i = 0
        while i < len(lines):
            where = f"{self.script_path}:{i + 1}"
            tokens = tokenize(lines[i], where)
            i += 1
            if not tokens:
                continue
            keyword = tokens[0].upper()
            if keyword == "LANGUAGE" and len(tokens) == 2:
                self.language = number(tokens[1], where, 0, 0xFFFF)
            elif keyword == "STRINGTABLE" and len(tokens) == 1:
                i = self.string_table(lines, i)
            elif keyword == "DIALOG" and len(tokens) >= 2:
                i = self.dialog(lines, i, tokens, where)
            elif keyword == "MENU" and len(tokens) == 2:
                name = resource_name(tokens[1], where)
                items, i = self.menu_items(lines, i, where)
                self.add(RT_MENU, name, struct.pack("<HH", 0, 0) + self.menu_bytes(items, where), where)
            elif keyword == "PICTURES" and len(tokens) == 2:
                table = self.read_file(tokens[1], where)
                try:
                    drawn = pictures.pictures(table.decode("utf-8"), where)
                except (pictures.PictureError, UnicodeDecodeError) as e:
                    raise ScriptError(str(e)) from None
                for pid, kind, data in drawn:
                    if kind == "icon":
                        self.icon(pid, data, where)
                    else:
                        self.add(RT_BITMAP, pid, data, where)
            elif keyword in ("BITMAP", "ICON", "RCDATA") and len(tokens) == 3:
                name = resource_name(tokens[1], where)
                data = self.read_file(tokens[2], where)
                if keyword == "BITMAP":
                    self.add(RT_BITMAP, name, self.bitmap(data, where), where)
                elif keyword == "ICON":
                    self.icon(name, data, where)
                else:
                    self.add(RT_RCDATA, name, data, where)
            elif len(tokens) == 3 and tokens[1][:1].isdigit() and tokens[2].startswith('"'):
                rtype = number(tokens[1], where, 1, 0xFFFF)
                self.add(rtype, resource_name(tokens[0], where), self.read_file(tokens[2], where), where)
            else:
                raise ScriptError(f"{where}: unknown statement {tokens[0]!r}")

    def block(self, lines, i, where):
        """The lines between BEGIN and END, with their line numbers."""
        body = []
        while i < len(lines) and not lines[i].strip():
            i += 1
        if i >= len(lines) or lines[i].strip().upper() != "BEGIN":
            raise ScriptError(f"{where}: BEGIN expected")
        i += 1
        while i < len(lines) and lines[i].strip().upper() != "END":
            body.append((i + 1, lines[i]))
            i += 1
        if i >= len(lines):
            raise ScriptError(f"{where}: END missing")
        return body, i + 1

    def string_table(self, lines, i):
        body, end = self.block(lines, i, f"{self.script_path}:{i}")
        for number_, line in body:
            where = f"{self.script_path}:{number_}"
            tokens = tokenize(line, where)
            if not tokens:
                continue
            if len(tokens) != 2 or not tokens[1].startswith('"'):
                raise ScriptError(f"{where}: a string is `id \"text\"`")
            sid = number(tokens[0], where, 0, 0xFFFF)
            text = unescape(tokens[1], where)
            if (self.language, sid) in self.strings:
                raise ScriptError(f"{where}: string {sid} is defined twice")
            if len(utf16(text)) // 2 > 0xFFFF:
                raise ScriptError(f"{where}: string {sid} is too long")
            self.strings[(self.language, sid)] = text
        return end

    def group_strings(self):
        # The system keeps strings in blocks of sixteen: block (id >> 4) + 1 holds ids
        # (block - 1) * 16 .. + 15, each as a length and its UTF-16 units, empty ones as length 0.
        blocks = {}
        for (language, sid), text in self.strings.items():
            blocks.setdefault((language, (sid >> 4) + 1), {})[sid & 15] = text
        for (language, block), texts in blocks.items():
            data = b""
            for slot in range(16):
                encoded = utf16(texts.get(slot, ""))
                data += struct.pack("<H", len(encoded) // 2) + encoded
            self.resources[(RT_STRING, block, language)] = data

    def dialog(self, lines, i, tokens, where):
        name = resource_name(tokens[1], where)
        x, y, cx, cy = (number(f[0], where, -32768, 32767) for f in split_commas(tokens[2:], 4, where))
        style, exstyle, caption, font = 0x80C80080, 0, "", None  # popup, caption, sysmenu, modal frame
        while i < len(lines):
            line_where = f"{self.script_path}:{i + 1}"
            option = tokenize(lines[i], line_where)
            if not option:
                i += 1
                continue
            word = option[0].upper()
            if word == "STYLE":
                style = style_value(option[1:], line_where)
            elif word == "EXSTYLE":
                exstyle = style_value(option[1:], line_where)
            elif word == "CAPTION" and len(option) == 2 and option[1].startswith('"'):
                caption = unescape(option[1], line_where)
            elif word == "FONT":
                size, face = split_commas(option[1:], 2, line_where)
                if not face[0].startswith('"'):
                    raise ScriptError(f"{line_where}: the font face is quoted")
                font = (number(size[0], line_where, 1, 0xFFFF), unescape(face[0], line_where))
            else:
                break
            i += 1
        body, end = self.block(lines, i, where)
        items = []
        for number_, line in body:
            item_where = f"{self.script_path}:{number_}"
            item_tokens = tokenize(line, item_where)
            if item_tokens:
                items.append(self.control(item_tokens, item_where))
        if font:
            style |= STYLES["DS_SETFONT"]
        elif style & STYLES["DS_SETFONT"]:
            raise ScriptError(f"{where}: DS_SETFONT needs a FONT line")
        data = struct.pack("<IIHhhhh", style, exstyle, len(items), x, y, cx, cy)
        data += struct.pack("<H", 0) + struct.pack("<H", 0) + utf16(caption) + b"\0\0"
        if font:
            data += struct.pack("<H", font[0]) + utf16(font[1]) + b"\0\0"
        for item in items:
            data = align4(data) + item
        self.add(RT_DIALOG, name, data, where)
        return end

    def menu_items(self, lines, i, where):
        """The items of a BEGIN … END block: (flags, id, text, children) with nested POPUPs."""
        while i < len(lines) and not lines[i].strip():
            i += 1
        if i >= len(lines) or lines[i].strip().upper() != "BEGIN":
            raise ScriptError(f"{where}: BEGIN expected")
        i += 1
        items = []
        while i < len(lines):
            line_where = f"{self.script_path}:{i + 1}"
            tokens = tokenize(lines[i], line_where)
            i += 1
            if not tokens:
                continue
            word = tokens[0].upper()
            if word == "END":
                return items, i
            states = 0
            while tokens and tokens[-1].upper() in MENU_STATES:
                states |= MENU_STATES[tokens.pop().upper()]
                if tokens and tokens[-1] == ",":
                    tokens.pop()
            if word == "POPUP" and len(tokens) == 2 and tokens[1].startswith('"'):
                children, i = self.menu_items(lines, i, line_where)
                items.append((MF_POPUP | states, 0, unescape(tokens[1], line_where), children))
            elif word == "MENUITEM" and len(tokens) == 2 and tokens[1].upper() == "SEPARATOR":
                items.append((0, 0, "", None))
            elif word == "MENUITEM" and len(tokens) == 4 and tokens[1].startswith('"') and tokens[2] == ",":
                items.append((states, number(tokens[3], line_where, 1, 0xFFFF), unescape(tokens[1], line_where), None))
            else:
                raise ScriptError(f"{line_where}: MENUITEM \"text\", id | MENUITEM SEPARATOR | POPUP \"text\"")
        raise ScriptError(f"{where}: END missing")

    def menu_bytes(self, items, where):
        if not items:
            raise ScriptError(f"{where}: a menu needs an item")
        data = b""
        for n, (flags, mid, text, children) in enumerate(items):
            if n == len(items) - 1:
                flags |= MF_END
            data += struct.pack("<H", flags)
            if not flags & MF_POPUP:
                data += struct.pack("<H", mid)
            data += utf16(text) + b"\0\0"
            if children is not None:
                data += self.menu_bytes(children, where)
        return data

    def control(self, tokens, where):
        if tokens[0].upper() != "CONTROL":
            raise ScriptError(f"{where}: a dialog holds CONTROL lines")
        cls, text, cid, x, y, cx, cy, style = split_commas(tokens[1:], 8, where)
        if len(cls) != 1 or len(text) != 1 or not text[0].startswith('"'):
            raise ScriptError(f"{where}: CONTROL class, \"text\", id, x, y, cx, cy, style")
        if cls[0].startswith('"'):
            class_field = unescape(cls[0], where)
        elif cls[0].upper() in CONTROL_ATOMS:
            class_field = CONTROL_ATOMS[cls[0].upper()]
        else:
            raise ScriptError(f"{where}: unknown control class {cls[0]}")
        style_bits = style_value(style, where) | STYLES["WS_CHILD"] | STYLES["WS_VISIBLE"]
        coords = [number(v[0], where, -32768, 32767) for v in (x, y, cx, cy)]
        item = struct.pack("<IIhhhhH", style_bits, 0, *coords, number(cid[0], where, -1, 0xFFFF) & 0xFFFF)
        item += sz_or_ordinal(class_field) + sz_or_ordinal(unescape(text[0], where))
        return item + struct.pack("<H", 0)  # no creation data

    def bitmap(self, data, where):
        if len(data) < 14 + 40 or data[:2] != b"BM":
            raise ScriptError(f"{where}: not a .bmp file")
        return data[14:]

    def icon(self, name, data, where):
        # An .ico file becomes one icon entry per image and a group entry that lists them,
        # each image by the id given to it here.
        if len(data) < 6:
            raise ScriptError(f"{where}: not an .ico file")
        reserved, kind, count = struct.unpack_from("<HHH", data, 0)
        if reserved != 0 or kind != 1 or count == 0 or len(data) < 6 + 16 * count:
            raise ScriptError(f"{where}: not an .ico file")
        group = struct.pack("<HHH", 0, 1, count)
        for n in range(count):
            w, h, colors, res, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * n)
            if offset + size > len(data):
                raise ScriptError(f"{where}: image {n} lies outside the file")
            icon_id = self.next_icon_id
            self.next_icon_id += 1
            self.add(RT_ICON, icon_id, data[offset:offset + size], where)
            group += struct.pack("<BBBBHHIH", w, h, colors, res, planes, bits, size, icon_id)
        self.add(RT_GROUP_ICON, name, group, where)

    def table(self):
        def order(item):
            (rtype, name, language), _ = item
            return (isinstance(rtype, int), rtype), (isinstance(name, int), name), language

        entries = sorted(self.resources.items(), key=order)
        header_size, entry_size = 24, 20
        blob = bytearray()
        base = header_size + entry_size * len(entries)

        def place(data):
            while (base + len(blob)) % 4:
                blob.append(0)
            offset = base + len(blob)
            blob.extend(data)
            return offset

        def key(value):
            if isinstance(value, int):
                return value
            encoded = utf16(value)
            return 0x80000000 | place(struct.pack("<H", len(encoded) // 2) + encoded)

        records = bytearray()
        for (rtype, name, language), data in entries:
            t, n = key(rtype), key(name)
            offset = place(data)
            records += struct.pack("<IIHHII", t, n, language, 0, offset, len(data))
        while len(blob) % 4:
            blob.append(0)
        total = base + len(blob)
        header = b"ZRSC" + struct.pack("<IIIII", 1, total, len(entries), header_size, 0)
        return bytes(header + records + blob)


def write_cpp(table, path, script):
    rows = []
    for start in range(0, len(table), 16):
        rows.append("  " + ", ".join(f"0x{b:02x}" for b in table[start:start + 16]) + ",")
    text = (
        f"// Generated from {os.path.basename(script)} by the resource compiler; do not edit.\n"
        "#include <cstddef>\n\n"
        'extern "C" {\n'
        '__attribute__((visibility("default"), aligned(16))) extern const unsigned char '
        f"winsim_resource_table[{len(table)}] = {{\n" + "\n".join(rows) + "\n};\n"
        '__attribute__((visibility("default"))) extern const unsigned long long '
        f"winsim_resource_table_size = {len(table)}ULL;\n"
        "}\n")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("script")
    parser.add_argument("output")
    parser.add_argument("--depfile")
    parser.add_argument("--also", action="append", default=[], help="a further script of the same library")
    args = parser.parse_args()
    compiler = Compiler(args.script)
    try:
        table = compiler.compile(args.also)
    except (ScriptError, OSError, UnicodeDecodeError) as e:
        print(f"rescomp: {e}", file=sys.stderr)
        return 1
    write_cpp(table, args.output, args.script)
    if args.depfile:
        deps = list(dict.fromkeys(os.path.abspath(f) for f in [args.script] + args.also + compiler.files))
        with open(args.depfile, "w", encoding="utf-8") as f:
            f.write(args.output.replace(" ", "\\ ") + ": " + " ".join(d.replace(" ", "\\ ") for d in deps) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
