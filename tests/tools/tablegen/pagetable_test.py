"""The page table generator: the controls it turns into rows, and the page files that stop the build."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "src", "tools", "tablegen"))
import pagetable  # noqa: E402

HEADER = "# id\ttype\tsymbol\titem\tlinked\taction\tflags\n"
PAGES = [("1001", "ZPD_IDD_PRESET", "0x1"), ("1002", "ZPD_IDD_BASIC", "0x4")]
SYMBOLS = [("411", "37", "ZPD_IDC_PRESET_ICONLIST"), ("419", "12", "ZPD_IDC_PRESET_EDIT_COPIES"),
           ("1060", "0", "ZPD_IDC_PRESET_GROUP_COPIES"), ("807", "0", "ZPD_IDD_PRESET"),
           ("808", "0", "ZPD_IDD_BASIC")]
ITEMS = [("12",), ("37",)]
GOOD = ("2001\t50\tZPD_IDC_PRESET_ICONLIST\t37\t0\t0\t0x0\n"
        "3502\t63\tZPD_IDC_PRESET_EDIT_COPIES\t12\t0\t0\t0x0\n"
        "3503\t23\tZPD_IDC_PRESET_EDIT_COPIES\t12\t3502\t0\t0x80000000\n"
        "3511\t4\tZPD_IDC_PRESET_GROUP_COPIES\t0\t0\t0\t0x0\n"
        "2026\t41\t-\t0\t0\t104\t0x0\n"
        "2017\t48\t-\t0\t0\t0\t0x0\t4 0 1 0 7005\n"
        "3550\t22\t-\t0\t0\t0\t0x0\t-\t12100 37\n")


def read(files):
    with tempfile.TemporaryDirectory() as folder:
        for name, text in files.items():
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(HEADER + text)
        return pagetable.read_pages(folder, PAGES, SYMBOLS, ITEMS)


class PageTableTest(unittest.TestCase):
    def test_rows_keep_the_file_order_and_every_field(self):
        controls = read({"ZPD_IDD_PRESET.tsv": GOOD, "ZPD_IDD_BASIC.tsv": ""})
        self.assertEqual(controls[0][0], (2001, 50, "ZPD_IDC_PRESET_ICONLIST", 0, 0, 0, (), (0, 0)))
        self.assertEqual(controls[0][2], (3503, 23, "ZPD_IDC_PRESET_EDIT_COPIES", 3502, 0, 0x80000000, (), (0, 0)))
        self.assertEqual(controls[0][4], (2026, 41, None, 0, 104, 0, (), (0, 0)))
        self.assertEqual(controls[0][5], (2017, 48, None, 0, 0, 0, (4, 0, 1, 0, 7005), (0, 0)))
        self.assertEqual(controls[0][6], (3550, 22, None, 0, 0, 0, (), (12100, 37)))
        self.assertEqual(controls[1], [])

    def test_rows_become_a_control_array_per_page_and_the_page_table(self):
        controls = read({"ZPD_IDD_PRESET.tsv": GOOD, "ZPD_IDD_BASIC.tsv": ""})
        rows = pagetable.page_rows(PAGES, SYMBOLS, controls, lambda text: '"%s"' % text)
        self.assertIn("  {411, 2001, 50, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0x0, 0, nullptr, 0, 0, 0},",
                      rows)
        self.assertIn("constexpr std::uint16_t kParams0_2017[] = {4, 0, 1, 0, 7005};", rows)
        self.assertIn("  {0, 2017, 48, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, kParams0_2017, 0x0, 0, nullptr, 0, 0, 0},",
                      rows)
        self.assertIn("  {0, 3550, 22, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0x0, 0, nullptr, 0, 12100, 37},",
                      rows)
        self.assertIn('  {1001, 807, 0x1, "ZPD_IDD_PRESET", 0, kControls0, 7, nullptr, 0},', rows)
        self.assertIn('  {1002, 808, 0x4, "ZPD_IDD_BASIC", 0, nullptr, 0, nullptr, 0},', rows)

    def test_page_files_that_stop_the_build(self):
        cases = [
            ("a page that does not exist", {"ZPD_IDD_NONE.tsv": ""}, "there is no page ZPD_IDD_NONE"),
            ("a page without its file", {}, "page ZPD_IDD_PRESET has no control file"),
            ("a type that does not exist", {"ZPD_IDD_PRESET.tsv": "2001\t103\t-\t0\t0\t0\t0x0\n"},
             "type 103, which is no control type"),
            ("an item that does not exist", {"ZPD_IDD_PRESET.tsv": "2001\t1\t-\t99\t0\t0\t0x0\n"},
             "item 99, which does not exist"),
            ("a symbol that does not exist", {"ZPD_IDD_PRESET.tsv": "2001\t1\tZPD_IDC_NONE\t0\t0\t0\t0x0\n"},
             "symbol ZPD_IDC_NONE, which does not exist"),
            ("an item its symbol does not bind",
             {"ZPD_IDD_PRESET.tsv": "2001\t50\tZPD_IDC_PRESET_ICONLIST\t12\t0\t0\t0x0\n"},
             "its symbol ZPD_IDC_PRESET_ICONLIST binds item 37"),
            ("a symbol's item left out", {"ZPD_IDD_PRESET.tsv": "2001\t50\tZPD_IDC_PRESET_ICONLIST\t0\t0\t0\t0x0\n"},
             "binds item 37"),
            ("one id twice", {"ZPD_IDD_PRESET.tsv": "2001\t1\t-\t0\t0\t0\t0x0\n2001\t4\t-\t0\t0\t0\t0x0\n"},
             "control id 2001 appears twice"),
            ("a spin bar without its edit", {"ZPD_IDD_PRESET.tsv": "3503\t23\t-\t0\t3502\t0\t0x0\n"},
             "drives control 3502, which is no edit"),
            ("a short row", {"ZPD_IDD_PRESET.tsv": "2001\t1\t-\t0\n"}, "a control has 7 to 9 fields, not 4"),
            ("a lock without its item", {"ZPD_IDD_PRESET.tsv": "2001\t1\t-\t0\t0\t0\t0x0\t-\t12100\n"},
             "names its lock as a string and an item"),
            ("a lock item that does not exist", {"ZPD_IDD_PRESET.tsv": "2001\t1\t-\t0\t0\t0\t0x0\t-\t12100 99\n"},
             "locked by item 99, which does not exist"),
            ("a block of a kind no control reads", {"ZPD_IDD_PRESET.tsv": "2001\t1\t-\t0\t0\t0\t0x0\t7 1\n"},
             "parameter block of kind 7"),
            ("an on/off list's texts without the on text",
             {"ZPD_IDD_PRESET.tsv": "2001\t43\t-\t0\t0\t0\t0x0\t10 389\n"},
             "parameter block of kind 10 of 2 words, not 3"),
            ("a block word out of range", {"ZPD_IDD_PRESET.tsv": "2001\t1\t-\t0\t0\t0\t0x0\t3 70000\n"},
             "parameter word 70000"),
            ("an id out of range", {"ZPD_IDD_PRESET.tsv": "70000\t1\t-\t0\t0\t0\t0x0\n"}, "control id 70000"),
            ("flags that are no number", {"ZPD_IDD_PRESET.tsv": "2001\t1\t-\t0\t0\t0\tbig\n"}, "flags is not a number"),
        ]
        for what, files, message in cases:
            with self.subTest(what):
                files = dict(files)
                if what != "a page without its file":
                    files.setdefault("ZPD_IDD_PRESET.tsv", "")
                files.setdefault("ZPD_IDD_BASIC.tsv", "")
                with self.assertRaises(SystemExit) as stop:
                    read(files)
                self.assertIn(message, str(stop.exception))


if __name__ == "__main__":
    unittest.main()
