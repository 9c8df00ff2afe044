"""The page table of the template context: the controls of each page, read from data/pages.

data/pages holds one file per page, named after the page's symbolic name (ZPD_IDD_BASIC.tsv):
a page's controls are edited together with its dialog template, and one file per page keeps
that edit in one place. Each row is one `UiControl`:

    id       the dialog item id (the control id of the page's dialog template)
    type     the control type (a row of the control-type table)
    symbol   the model symbol the control is bound to, by name; - for none
    item     the setting item that symbol names (0 for none): written out so that the file reads
             as the page does, and checked against the symbol table
    linked   the control whose value it drives or shows (a spin bar's edit), 0 for none
    action   the action code run after a change of the control's value, 0 for none
    flags    the control flags (hexadecimal)
    params   optional: the control's parameter block as 16-bit words separated by spaces, its
             kind first (4 0 1 0 7005: a list that shows why an option is disabled, with that
             picture; 3 1 10 6162: the steps and track picture of a slider; 8 and fourteen
             setting items: what the watermark preview of a picture reads; 10 389 390: the
             strings an on/off list shows for off and for on); - for none
    lock     optional: the string that the information icon of a locked control shows and the
             administrator lock item whose bit locks it, separated by a space (12100 10423)

A control whose page, type, symbol or item does not exist, or that names another item than its
symbol does, stops the build.
"""
from pathlib import Path

# The control types of the control-type table; no other type may appear in a page.
CONTROL_TYPES = {1, 2, 3, 4, 5, 6, 21, 24, 22, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 61, 62, 63, 23, 64, 65,
                 81, 82, 83, 84, 85, 101, 102, 104, 105}
# Types whose linked control must be an edit of the same page.
SPIN_TYPES = {23}
EDIT_TYPES = {61, 62, 63}
# The parameter blocks that are plain 16-bit words: the colour-preview settings of a picture (1),
# steps and picture of a bar (3), the disabled-option handling of a list (4), the
# watermark-preview items of a picture (8), the two-part caption of a button (9) and the off and
# on texts of an on/off list (10).
PARAM_KINDS = {1, 3, 4, 8, 9, 10}
# Blocks whose readers take a fixed number of words, the kind included.
PARAM_SIZES = {10: 3}


class PageError(Exception):
    pass


def _number(text, where, what, low, high, base=10):
    try:
        value = int(text, base)
    except ValueError:
        raise PageError('%s: %s is not a number: %r' % (where, what, text)) from None
    if not low <= value <= high:
        raise PageError('%s: %s %d is out of range' % (where, what, value))
    return value


def read_page_file(path, symbol_items, item_ids):
    """The controls of one page file: [(id, type, symbol, linked, action, flags, params, lock)]."""
    rows = []
    for number, line in enumerate(Path(path).read_text(encoding='utf-8').split('\n'), 1):
        if not line or line.startswith('#'):
            continue
        where = '%s:%d' % (path, number)
        cells = line.split('\t')
        if len(cells) not in (7, 8, 9):
            raise PageError('%s: a control has 7 to 9 fields, not %d' % (where, len(cells)))
        cid = _number(cells[0], where, 'control id', 1, 0xFFFF)
        ctype = _number(cells[1], where, 'control type', 0, 0xFFFF)
        if ctype not in CONTROL_TYPES:
            raise PageError('%s: control %d has type %d, which is no control type' % (where, cid, ctype))
        symbol = None if cells[2] == '-' else cells[2]
        if symbol is not None and symbol not in symbol_items:
            raise PageError('%s: control %d names symbol %s, which does not exist' % (where, cid, symbol))
        item = _number(cells[3], where, 'item', 0, 0x7FFF)
        if item and item not in item_ids:
            raise PageError('%s: control %d names item %d, which does not exist' % (where, cid, item))
        bound = symbol_items.get(symbol, 0) if symbol else 0
        if item != bound:
            raise PageError('%s: control %d names item %d, but its symbol %s binds item %d' % (
                where, cid, item, symbol or '-', bound))
        linked = _number(cells[4], where, 'linked control', 0, 0x7FFF)
        action = _number(cells[5], where, 'action code', 0, 0x7FFF)
        flags = _number(cells[6], where, 'flags', 0, 0xFFFFFFFF, 16)
        params = ()
        if len(cells) >= 8 and cells[7].strip() not in ('', '-'):
            params = tuple(_number(word, where, 'parameter word', 0, 0xFFFF) for word in cells[7].split())
            if params[0] not in PARAM_KINDS:
                raise PageError('%s: control %d has a parameter block of kind %d, which no control reads' % (
                    where, cid, params[0]))
            if len(params) != PARAM_SIZES.get(params[0], len(params)):
                raise PageError('%s: control %d has a parameter block of kind %d of %d words, not %d' % (
                    where, cid, params[0], len(params), PARAM_SIZES[params[0]]))
        lock = (0, 0)
        if len(cells) == 9:
            words = cells[8].split()
            if len(words) != 2:
                raise PageError('%s: control %d names its lock as a string and an item, not %r' % (where, cid, cells[8]))
            lock = (_number(words[0], where, 'lock string', 1, 0xFFFF), _number(words[1], where, 'lock item', 1, 0xFFFF))
            if lock[1] not in item_ids:
                raise PageError('%s: control %d is locked by item %d, which does not exist' % (where, cid, lock[1]))
        if any(cid == row[0] for row in rows):
            raise PageError('%s: control id %d appears twice on the page' % (where, cid))
        rows.append((cid, ctype, symbol, linked, action, flags, params, lock, where))
    ids = {row[0]: row[1] for row in rows}
    for cid, ctype, _, linked, _, _, _, _, where in rows:
        if ctype in SPIN_TYPES and ids.get(linked) not in EDIT_TYPES:
            raise PageError('%s: spin bar %d drives control %d, which is no edit of the page' % (where, cid, linked))
    return [row[:8] for row in rows]


def read_pages(page_dir, pages, symbols, items):
    """The controls of every page of pages.tsv, in page-table order."""
    symbol_items = {name: int(item) for _, item, name in symbols}
    item_ids = {int(row[0]) for row in items}
    names = [row[1] for row in pages]
    files = {path.stem: path for path in Path(page_dir).glob('*.tsv')}
    try:
        for stem in sorted(files):
            if stem not in names:
                raise PageError('%s: there is no page %s' % (files[stem], stem))
        controls = []
        for name in names:
            if name not in files:
                raise PageError('%s: page %s has no control file' % (page_dir, name))
            controls.append(read_page_file(files[name], symbol_items, item_ids))
    except PageError as error:
        raise SystemExit('tablegen: %s' % error) from None
    return controls


def page_rows(pages, symbols, controls, c_str):
    """The C++ rows: one control array per page, then the page table."""
    number = {name: int(n) for n, _, name in symbols}
    o = []
    for index, rows in enumerate(controls):
        if not rows:
            continue
        for cid, _, _, _, _, _, params, _ in rows:
            if params:
                o.append('constexpr std::uint16_t kParams%d_%d[] = {%s};' % (index, cid, ', '.join(map(str, params))))
        o.append('constinit UiControl kControls%d[] = {' % index)
        for cid, ctype, symbol, linked, action, flags, params, lock in rows:
            block = 'kParams%d_%d' % (index, cid) if params else 'nullptr'
            o.append('  {%d, %d, %d, 0, 0, 0, 0, %d, %d, nullptr, nullptr, nullptr, %s, 0x%X, 0, nullptr, 0, %d, %d},' % (
                number[symbol] if symbol else 0, cid, ctype, linked, action, block, flags, lock[0], lock[1]))
        o.append('};')
    o.append('constinit UiPage kPages[] = {')
    for index, (page_id, name, flags) in enumerate(pages):
        rows = controls[index]
        array = 'kControls%d' % index if rows else 'nullptr'
        o.append('  {%s, %d, %s, %s, 0, %s, %d, nullptr, 0},' % (
            page_id, number.get(name, 0), flags, c_str(name), array, len(rows)))
    o.append('};')
    return o
