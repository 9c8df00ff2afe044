#!/usr/bin/env python3
"""Turns the vocabulary and item tables of data/tables/*.tsv and the page controls of
data/pages/*.tsv into the C++ tables of the template context. Runs at build time; the output goes
to the build tree."""
import sys
from pathlib import Path

from pagetable import read_pages, page_rows

# Items whose value list has a landscape half after the portrait one.
TWO_HALF_ITEMS = {92, 94}
# Named constants that stand for a label, picture or control are the options an item shows.
LABEL_PREFIXES = ('IDS_', 'IDB_', 'IDC_')


def read_tsv(path):
    rows = []
    for line in Path(path).read_text(encoding='utf-8').split('\n'):
        if not line or line.startswith('#'):
            continue
        rows.append(line.split('\t'))
    return rows


def c_str(text, prefix=''):
    out = []
    for ch in text:
        if ch in '\\"':
            out.append('\\' + ch)
        elif 32 <= ord(ch) < 127:
            out.append(ch)
        else:
            raise SystemExit('non-ASCII name: %r' % text)
    return '%s"%s"' % (prefix, ''.join(out))


def wide_or_null(text):
    return c_str(text, 'u') if text else 'nullptr'


class NamePool:
    """The names of the symbol, named-constant and message rows, each ended by a zero, every
    distinct name once. A row holds its name's offset there, which the loader leaves alone, where
    a pointer in every row would be fixed up, and its page written, at every load."""

    def __init__(self):
        self.names = []
        self.offsets = {}
        self.size = 0

    def offset(self, name):
        if name not in self.offsets:
            self.offsets[name] = self.size
            self.names.append(name)
            self.size += len(name.encode('ascii')) + 1
        return self.offsets[name]

    def write(self, o):
        # The array's own closing zero ends the last name.
        o.append('constinit const char model_names[] =')
        for name in self.names[:-1]:
            o.append('    %s\\0"' % c_str(name)[:-1])
        o.append('    %s;' % c_str(self.names[-1]))


def name_hash(name):
    """FNV-1a over the name's bytes, as NameHash in tables/name_index.h."""
    h = 2166136261
    for b in name.encode('ascii'):
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def name_index(o, cname, names):
    """An open-addressing index of `names` (row order) holding the first row of each name, so a
    lookup answers what a scan in table order answers."""
    size = 8
    while size < 2 * len(names):
        size *= 2
    slots = [-1] * size
    seen = set()
    for row, name in enumerate(names):
        if name in seen:
            continue
        seen.add(name)
        slot = name_hash(name) & (size - 1)
        while slots[slot] >= 0:
            slot = (slot + 1) & (size - 1)
        slots[slot] = row
    o.append('constinit const std::int32_t k%sSlots[] = {' % cname)
    for start in range(0, size, 16):
        o.append('  ' + ', '.join(map(str, slots[start:start + 16])) + ',')
    o.append('};')
    o.append('constinit const NameIndex %s = {k%sSlots, %d, %d};' % (
        ''.join('_' + c.lower() if c.isupper() else c for c in cname).lstrip('_'), cname, size - 1, len(names)))


def main():
    data, out, page_dir = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    items = read_tsv(data / 'items.tsv')
    symbols = read_tsv(data / 'symbols.tsv')
    options = [read_tsv(data / 'options1.tsv'), read_tsv(data / 'options2.tsv')]
    messages = read_tsv(data / 'messages.tsv')
    pages = read_tsv(data / 'pages.tsv')
    locks = read_tsv(data / 'lock_actions.tsv')
    builtin = read_tsv(data / 'builtin_values.tsv')

    symbol_of_item = {}
    for number, item, _ in symbols:
        if int(item) and int(item) not in symbol_of_item:
            symbol_of_item[int(item)] = int(number)

    # An item that also has constants named after the value itself (a resolution in dots per
    # inch, say) shows its stored value as it is: its labels are only texts for that value, so
    # it gets no derived value list.
    value_named = set()
    for table in options:
        for item, value, second, name in table:
            if int(item) and not name.startswith(LABEL_PREFIXES) and value == second:
                value_named.add(int(item))

    # Value lists: the label-named options of each item, {stored value, option id}.
    lists = {}
    for table in options:
        for item, value, second, name in table:
            item = int(item)
            if item and item not in value_named and name.startswith(LABEL_PREFIXES):
                option = int(value)
                if not 0 < option < 0xFFFF:
                    raise SystemExit('option id out of range: %s' % name)
                landscape = item in TWO_HALF_ITEMS and name.endswith('_L')
                lists.setdefault(item, ([], []))[1 if landscape else 0].append((int(second), option))
    # An item whose labels all carry one stored value names its options, not values: it holds the
    # option id it shows as it is. A list giving every option the same value would turn each choice
    # into the first option when read back, and nothing chosen would be kept.
    for item in [i for i, halves in lists.items() if len({v for half in halves for v, _ in half}) == 1 and
                 sum(len(half) for half in halves) > 1]:
        del lists[item]

    o = []
    o.append('// Generated by src/tools/tablegen/tablegen.py from data/tables; do not edit.')
    o.append('#include "tables/template_tables.h"')
    o.append('namespace zema::tables {')
    o.append('namespace {')
    o.append('constinit const ItemValueEntry kValues[] = {')
    start = {}
    pos = 0
    for item in sorted(lists):
        start[item] = pos
        first, second = lists[item]
        # Every list has two halves, the second often empty, so a landscape lookup stays inside.
        for half in (first, second):
            for value, option in half:
                o.append('  {%d, %d, 0},' % (value, option))
                pos += 1
            o.append('  {0, 0, 0},')
            pos += 1
    o.append('};')
    o.append('constinit ItemSide kSides[] = {')
    for row in items:
        iid, name = int(row[0]), row[1]
        values = 'kValues + %d' % start[iid] if iid in start else 'nullptr'
        o.append('  {%s, %s},' % (values, wide_or_null(name)))
    o.append('};')
    o.append('constinit ModelItem kItems[] = {')
    for index, row in enumerate(items):
        iid, _, kind, size, area, offset, storage, section, value_name, groups, special = row
        g = int(groups)
        state = (4 if g & 1 else 0) | (16 if g & 2 else 0) | (64 if g & 4 else 0)
        o.append('  {%s, %d, ItemTypeWord(%s, %s, %s), %s, %s, %s, %s, %s, %d, kSides + %d, 0},' % (
            iid, symbol_of_item.get(int(iid), 0), size, kind, area, offset, storage,
            wide_or_null(section), wide_or_null(value_name), special, state, index))
    o.append('};')
    controls = read_pages(page_dir, pages, symbols, items)
    o.extend(page_rows(pages, symbols, controls, c_str))
    pool = NamePool()
    o.append('constinit const ModelSymbol kSymbols[] = {')
    for number, item, name in symbols:
        o.append('  {%s, %s, %d},' % (item, number, pool.offset(name)))
    o.append('};')
    for n, table in enumerate(options, 1):
        o.append('constinit const ModelOption kOptions%d[] = {' % n)
        for item, value, second, name in table:
            flag = 1 if int(item) else 0
            o.append('  {%s, %d, %s, %d, %d, %s},' % (
                item, symbol_of_item.get(int(item), 0), value, flag, pool.offset(name), second))
        o.append('};')
    o.append('constinit const ModelMessage kMessages[] = {')
    for number, string_id, name in messages:
        o.append('  {%s, %s, %d, 0},' % (number, string_id, pool.offset(name)))
    o.append('};')
    o.append('}  // namespace')
    pool.write(o)
    o.append('constinit ItemTable template_items = {%d, kItems};' % len(items))
    o.append('constinit PageTable template_pages = {%d, kPages};' % len(pages))
    o.append('constinit const SymbolTable symbols = {%d, kSymbols};' % len(symbols))
    o.append('constinit const OptionTable options1 = {%d, kOptions1};' % len(options[0]))
    o.append('constinit const OptionTable options2 = {%d, kOptions2};' % len(options[1]))
    o.append('constinit const MessageTable messages = {%d, kMessages};' % len(messages))
    # Name indexes; the two named-constant tables share one, table 1 first.
    name_index(o, 'SymbolNames', [row[2] for row in symbols])
    name_index(o, 'OptionNames', [row[3] for row in options[0]] + [row[3] for row in options[1]])
    name_index(o, 'MessageNames', [row[2] for row in messages])
    name_index(o, 'PageNames', [row[1] for row in pages])
    o.append('constinit const LockActionRow lock_actions[] = {')
    for action, item in locks:
        o.append('  {%s, %s},' % (action, item))
    o.append('  {0, 0},')
    o.append('};')
    # Built-in value lists: one array per item, the rows in table order, a zero row at the end.
    for n, (item, ranges) in enumerate(builtin):
        values = []
        for run in ranges.split(", "):
            a, _, b = run.partition("-")
            values.extend(range(int(a), int(b or a) + 1))
        o.append('constinit const std::int32_t kBuiltin%d[] = {%s};' % (n, ', '.join(map(str, values))))
        builtin[n] = (item, len(values))
    o.append('constinit const BuiltinValueRow builtin_values[] = {')
    for n, (item, count) in enumerate(builtin):
        o.append('  {%s, %d, kBuiltin%d},' % (item, count, n))
    o.append('  {0, 0, nullptr},')
    o.append('};')
    o.append('}  // namespace zema::tables')
    out.parent.mkdir(parents=True, exist_ok=True)
    text = '\n'.join(o) + '\n'
    if not out.exists() or out.read_text(encoding='utf-8') != text:
        out.write_text(text, encoding='utf-8')


if __name__ == '__main__':
    main()
