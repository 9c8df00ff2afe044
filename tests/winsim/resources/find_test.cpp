// FindResource and the resource table reader: dialog templates as the compiler lays them out,
// names, languages, the errors of each missing piece, and damaged tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "internal/images.h"
#include "internal/modules.h"
#include "internal/resource_table.h"
#include "standins.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim_test::CommonLibrary;
using winsim_test::UsLibrary;

// Reads a dialog template the way the dialog manager walks it.
class TemplateReader {
 public:
  // The reader borrows the bytes and doesn't copy them, so the resource memory must stay valid
  // while it is in use.
  TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size) {}
  // Copies with memcpy because a field may sit at an address that doesn't suit T. A read past the
  // end fails the expectation and gives a zero value, but still moves the position, so the reads
  // after it fail too instead of picking up wrong fields.
  template <class T>
  T Read() {
    T value{};
    EXPECT_LE(pos_ + sizeof(T), size_);
    if (pos_ + sizeof(T) <= size_) std::memcpy(&value, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return value;
  }
  // A name field that holds a string (not 0xFFFF and an atom).
  std::u16string Name() {
    // The terminator is consumed as well, so the position ends just after it. The loop stops even
    // on cut-off data, because a read past the end returns zero.
    std::u16string text;
    for (WCHAR c = Read<WCHAR>(); c != 0; c = Read<WCHAR>()) text += c;
    return text;
  }
  // Takes four bytes: the 0xFFFF marker, then the ordinal that stands in place of a string.
  WORD Atom() {
    EXPECT_EQ(Read<WORD>(), 0xFFFF);
    return Read<WORD>();
  }
  // Rounds up to a multiple of four, counted from the template's start and not from its address:
  // 206 becomes 208, and 208 stays.
  void AlignToDword() { pos_ = (pos_ + 3) & ~size_t{3}; }
  size_t position() const { return pos_; }

 private:
  const BYTE* data_;
  size_t size_;
  // Offset from data_. It can go beyond size_ after a failed read, which is why Read checks it
  // before each copy.
  size_t pos_ = 0;
};

// The reads must follow the template's layout exactly, since each variable-length field decides
// where the next one starts. A wrong field early on shifts all later ones.
TEST(FindResource, DialogTemplateReadsAsTheDialogManagerWalksIt) {
  HRSRC info = FindResourceW(UsLibrary(), MAKEINTRESOURCEW(1000), RT_DIALOG);
  ASSERT_NE(info, nullptr);
  DWORD size = SizeofResource(UsLibrary(), info);
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(UsLibrary(), info)));
  ASSERT_NE(data, nullptr);
  TemplateReader reader(data, size);
  // The fixed part is 18 bytes. The menu and class words and "Layout" with its terminator bring
  // the position to 36, where the point size is; the font name then ends at 64.
  auto dialog = reader.Read<DLGTEMPLATE>();
  // This flag is what makes a point size and font name follow the title. Without it the two font
  // reads below would eat into the first item.
  EXPECT_EQ(dialog.style & 0x40u, 0x40u) << "DS_SETFONT";
  EXPECT_EQ(dialog.cdit, 5);
  EXPECT_EQ(dialog.cx, 252);
  EXPECT_EQ(dialog.cy, 218);
  EXPECT_EQ(reader.Read<WORD>(), 0) << "no menu";
  EXPECT_EQ(reader.Read<WORD>(), 0) << "the dialog class";
  EXPECT_EQ(reader.Name(), u"Layout");
  EXPECT_EQ(reader.Read<WORD>(), 8) << "point size";
  EXPECT_EQ(reader.Name(), u"MS Shell Dlg");
  struct Item {
    WORD id;
    WORD atom;
    const char16_t* text;
  };
  // In template order, with the predefined class atoms: 0x82 is a static text, 0x80 a button and
  // 0x85 a combo box. The id 0xFFFF is -1 in a WORD, and the empty text is a lone terminator.
  const Item items[] = {{0xFFFF, 0x82, u"&Orientation:"},
                        {1001, 0x80, u"&Portrait"},
                        {1002, 0x80, u"&Landscape"},
                        {1003, 0x85, u""},
                        {1004, 0x80, u"Ad&vanced..."}};
  for (const Item& expected : items) {
    // Items start on four-byte boundaries, but the texts can end between them. "&Landscape" leaves
    // the position at 206, so the next item is read from 208.
    reader.AlignToDword();
    auto item = reader.Read<DLGITEMTEMPLATE>();
    EXPECT_EQ(item.id, expected.id);
    EXPECT_EQ(item.style & 0x50000000u, 0x50000000u) << "child and visible";
    EXPECT_EQ(reader.Atom(), expected.atom);
    EXPECT_EQ(reader.Name(), expected.text);
    EXPECT_EQ(reader.Read<WORD>(), 0) << "no creation data";
  }
  // The size ends with the last item's creation data word, so padding or stray bytes at the end
  // would show here.
  EXPECT_EQ(reader.position(), size);
}

TEST(FindResource, NamesMatchWithoutCaseAndByNumber) {
  for (LPCWSTR name : {u"PRINTER", u"printer", u"Printer"}) {
    EXPECT_NE(FindResourceW(CommonLibrary(), name, RT_GROUP_ICON), nullptr);
  }
  // A string of '#' and decimal digits means the same as the integer id, so both calls must give
  // the same handle.
  EXPECT_EQ(FindResourceW(CommonLibrary(), u"#300", RT_GROUP_ICON),
            FindResourceW(CommonLibrary(), MAKEINTRESOURCEW(300), RT_GROUP_ICON));
  // Two null results would pass the comparison above, so this proves that the icon was really
  // found.
  EXPECT_NE(FindResourceW(CommonLibrary(), MAKEINTRESOURCEW(300), RT_GROUP_ICON), nullptr);
}

// The compiler stores a bitmap without its 14-byte file header and each icon image on its own.
TEST(FindResource, PicturesKeepTheirFileBytes) {
  struct Case {
    LPCWSTR type;
    WORD id;
    DWORD size;
  };
  const DWORD file_header = 14;
  // The sum is 40 + 768 + 64 = 872. A mask row has 16 bits, or two bytes, but rows are padded to
  // four; a colour row of 48 bytes needs no padding.
  const DWORD small_icon = 40 + 16 * 16 * 3 + 16 * 4;  // header, colour rows, mask rows
  const DWORD large_icon = 40 + 32 * 32 * 3 + 32 * 4;
  // The bitmap's 904 bytes are a 40-byte header and 12 rows of 72. The icon group is a 6-byte
  // header and two 14-byte entries, 34 bytes that only describe the images.
  for (const Case& c : {Case{RT_BITMAP, 200, 918 - file_header}, Case{RT_ICON, 1, small_icon}, Case{RT_ICON, 2, large_icon},
                        Case{RT_ICON, 3, small_icon}, Case{RT_GROUP_ICON, 300, 6 + 2 * 14}}) {
    HRSRC info = FindResourceW(CommonLibrary(), MAKEINTRESOURCEW(c.id), c.type);
    ASSERT_NE(info, nullptr) << c.id;
    EXPECT_EQ(SizeofResource(CommonLibrary(), info), c.size) << c.id;
  }
  HRSRC bitmap = FindResourceW(CommonLibrary(), MAKEINTRESOURCEW(200), RT_BITMAP);
  const auto* header = static_cast<const BYTE*>(LockResource(LoadResource(CommonLibrary(), bitmap)));
  // This is the low byte of biSize. A file header left in place would put 'B' here.
  EXPECT_EQ(header[0], 40) << "starts at its BITMAPINFOHEADER";
}

// Types hold names and names hold languages, so the error tells which level failed. Each row keeps
// the outer levels valid and breaks one: the language row asks for a dialog that exists, only not
// in Japanese.
TEST(FindResource, EachMissingPieceHasItsError) {
  struct Case {
    const char* what;
    HMODULE module;
    LPCWSTR type;
    LPCWSTR name;
    WORD language;
    DWORD error;
  };
  const Case cases[] = {
      {"no table", winsim_test::LibraryWithoutTable(), RT_DIALOG, MAKEINTRESOURCEW(1000), 0, ERROR_RESOURCE_DATA_NOT_FOUND},
      {"the program has none", nullptr, RT_DIALOG, MAKEINTRESOURCEW(1000), 0, ERROR_RESOURCE_DATA_NOT_FOUND},
      {"type", UsLibrary(), RT_CURSOR, MAKEINTRESOURCEW(1000), 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"named type", UsLibrary(), u"CUSTOM", MAKEINTRESOURCEW(1000), 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"name", UsLibrary(), RT_DIALOG, MAKEINTRESOURCEW(999), 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"string name", UsLibrary(), RT_DIALOG, u"LAYOUT", 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"language", UsLibrary(), RT_DIALOG, MAKEINTRESOURCEW(1000), MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT),
       ERROR_RESOURCE_LANG_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Clears the code of the previous row. Neighbouring rows expect the same error, so a stale one
    // could pass for the right answer.
    SetLastError(0);
    // The Ex form takes the type before the name, the reverse of FindResourceW.
    EXPECT_EQ(FindResourceExW(c.module, c.type, c.name, c.language), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(FindResource, LanguagesFollowTheRequest) {
  winsim::testing::TestMachine machine;
  HRSRC neutral = FindResourceW(UsLibrary(), MAKEINTRESOURCEW(1000), RT_DIALOG);
  EXPECT_NE(neutral, nullptr);
  // The same handle shows that the neutral search ended at the US English entry, not at some other
  // copy.
  EXPECT_EQ(FindResourceExW(UsLibrary(), RT_DIALOG, MAKEINTRESOURCEW(1000), 0x0409), neutral);
  // The common library's resources are language-neutral: any user interface language finds them.
  winsim::MachineProfile japanese;
  japanese.ui_language = 0x0411;
  machine.SetProfile(japanese);
  EXPECT_NE(FindResourceW(CommonLibrary(), MAKEINTRESOURCEW(1000), RT_DIALOG), nullptr);
  // The dialog has no Japanese version, yet a neutral search still falls back to the one there is.
  // An explicit request for Japanese fails instead.
  EXPECT_EQ(FindResourceW(UsLibrary(), MAKEINTRESOURCEW(1000), RT_DIALOG), neutral);
}

// A handle is good only with the module it came from. Both calls must check that before they read
// through it.
TEST(FindResource, AnHrsrcOfAnotherLibraryIsRefused) {
  HRSRC info = FindResourceW(CommonLibrary(), MAKEINTRESOURCEW(1000), RT_DIALOG);
  ASSERT_NE(info, nullptr);
  SetLastError(0);
  EXPECT_EQ(SizeofResource(UsLibrary(), info), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(LoadResource(UsLibrary(), info), nullptr);
  EXPECT_EQ(LoadResource(UsLibrary(), nullptr), nullptr);
  // With its own module the handle still works after the refusals.
  EXPECT_GT(SizeofResource(CommonLibrary(), info), sizeof(DLGTEMPLATE));
}

// A damaged table reads as a library without resources.
TEST(ResourceTable, DamagedTablesAreRefused) {
  auto* table = static_cast<const BYTE*>(winsim::internal::ModuleSymbol(UsLibrary(), "winsim_resource_table"));
  // The symbol is the address of a 64-bit size, so it has to be dereferenced, unlike the table
  // symbol, which is the data itself.
  auto* size = static_cast<const unsigned long long*>(winsim::internal::ModuleSymbol(UsLibrary(), "winsim_resource_table_size"));
  ASSERT_NE(table, nullptr);
  ASSERT_NE(size, nullptr);
  // The damage is done to copies, so the loaded library's own table stays intact for other tests.
  const std::vector<BYTE> good(table, table + *size);
  // If the intact copy didn't parse, the refusals below would prove nothing.
  ASSERT_TRUE(winsim::internal::ParseResourceTable(good.data(), good.size()));

  // Overwrites four bytes at any offset, aligned or not. The caller must keep at + 4 within the
  // vector.
  auto put32 = [](std::vector<BYTE>& bytes, size_t at, DWORD value) { std::memcpy(bytes.data() + at, &value, 4); };
  // Entries start at byte 24. Within one, the type is at +0, the name at +4, the data offset at
  // +12 and the data size at +16.
  const size_t first_entry = 24;
  struct Damage {
    const char* what;
    std::function<void(std::vector<BYTE>&)> apply;
  };
  // Each row spoils one thing, so a table that is still accepted names the missing check. The
  // entry count of 0x10000000, times at least 20 bytes an entry, is more than 32 bits can hold.
  // The top bit of a name marks it as an offset to a string.
  const Damage damages[] = {
      {"magic", [](auto& b) { b[0] = 'X'; }},
      {"version", [&](auto& b) { put32(b, 4, 2); }},
      {"total size", [&](auto& b) { put32(b, 8, static_cast<DWORD>(b.size() + 1)); }},
      {"entry count", [&](auto& b) { put32(b, 12, 0x10000000); }},
      {"entries offset", [&](auto& b) { put32(b, 16, static_cast<DWORD>(b.size())); }},
      {"type zero", [&](auto& b) { put32(b, first_entry, 0); }},
      {"name offset odd", [&](auto& b) { put32(b, first_entry + 4, 0x80000001u); }},
      {"name offset outside", [&](auto& b) { put32(b, first_entry + 4, 0x80000000u | static_cast<DWORD>(b.size())); }},
      {"data offset outside", [&](auto& b) { put32(b, first_entry + 12, static_cast<DWORD>(b.size() + 4)); }},
      {"data size outside", [&](auto& b) { put32(b, first_entry + 16, static_cast<DWORD>(b.size())); }},
      {"data misaligned", [&](auto& b) { put32(b, first_entry + 12, 25); }},
      {"cut short", [](auto& b) { b.resize(b.size() - 4); }},
  };
  for (const Damage& d : damages) {
    // Starts from the good table each time, so damages don't add up and hide one another.
    std::vector<BYTE> bytes = good;
    d.apply(bytes);
    EXPECT_FALSE(winsim::internal::ParseResourceTable(bytes.data(), bytes.size())) << d.what;
  }
  // Ten bytes end in the middle of the total size field at offset 8, so the length has to be
  // checked before the header is read.
  EXPECT_FALSE(winsim::internal::ParseResourceTable(good.data(), 10));
}

// What LoadBitmap hands out is a GDI bitmap: GetObject measures it, a memory DC draws from it
// the resource's own pixels, DeleteObject frees it.
TEST(LoadBitmapW, GivesAGdiBitmapOfTheResourcePixels) {
  HBITMAP bitmap = LoadBitmapW(CommonLibrary(), MAKEINTRESOURCEW(200));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
  BITMAP size{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof size, &size), static_cast<int>(sizeof size));
  EXPECT_EQ(size.bmWidth, 24);
  EXPECT_EQ(size.bmHeight, 12);

  const BYTE* dib = static_cast<const BYTE*>(
      LockResource(LoadResource(CommonLibrary(), FindResourceW(CommonLibrary(), MAKEINTRESOURCEW(200), RT_BITMAP))));
  ASSERT_NE(dib, nullptr);
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib, sizeof header);
  // The pixel address below assumes three bytes a pixel and no colour table between header and
  // rows.
  ASSERT_EQ(header.biBitCount, 24);
  const LONG rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  // Rows are padded to four bytes: 24 pixels take 72 and need none, while 2 pixels would take 6
  // and be rounded up to 8.
  const size_t row = (static_cast<size_t>(header.biWidth) * 3 + 3) / 4 * 4;
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  ASSERT_NE(old, nullptr);
  for (LONG y = 0; y < rows; ++y) {
    for (LONG x = 0; x < header.biWidth; ++x) {
      // With a positive height the bottom row is stored first. For y = 0 of 12 rows this reads
      // stored row 11, at 40 + 11 * 72 = 832.
      const BYTE* p = dib + header.biSize + (header.biHeight > 0 ? rows - 1 - y : y) * row + 3 * x;
      // A pixel is stored as blue, green, red, so the bytes are swapped for RGB.
      ASSERT_EQ(GetPixel(dc, x, y), RGB(p[2], p[1], p[0])) << x << "," << y;
    }
  }
  // The bitmap must leave the DC before it can be deleted, and the DC gets back the object it came
  // with.
  SelectObject(dc, old);
  DeleteDC(dc);

  // The first bitmap is still alive here, so a different handle can't come from reuse.
  HBITMAP again = LoadBitmapW(CommonLibrary(), MAKEINTRESOURCEW(200));
  EXPECT_NE(again, bitmap) << "each load is a new bitmap";
  EXPECT_TRUE(DeleteObject(again));
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(GetObjectW(bitmap, sizeof size, &size), 0) << "a deleted bitmap answers nothing";

  SetLastError(0);
  EXPECT_EQ(LoadBitmapW(CommonLibrary(), MAKEINTRESOURCEW(201)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // The language library's bitmaps are its own pictures; the logo is not among them.
  EXPECT_EQ(LoadBitmapW(UsLibrary(), MAKEINTRESOURCEW(200)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

// A bitmap file's picture (what LoadImageW with LR_LOADFROMFILE reads) is a GDI bitmap too,
// bottom-up rows or top-down alike.
TEST(BitmapFromFileBytes, GivesAGdiBitmapOfTheFilePixels) {
  for (const LONG height : {2, -2}) {
    // Two by two, 24 bits: blue, green over red, white in the file's first row order.
    std::vector<BYTE> file(14 + 40 + 2 * 8, 0);
    auto put32 = [&](size_t at, DWORD v) { std::memcpy(file.data() + at, &v, 4); };
    file[0] = 'B';
    file[1] = 'M';
    // The file header holds the whole size, 70 bytes, at offset 2 and the start of the pixels, 54,
    // at offset 10.
    put32(2, static_cast<DWORD>(file.size()));
    put32(10, 14 + 40);
    const BITMAPINFOHEADER info{40, 2, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(file.data() + 14, &info, sizeof info);
    const BYTE rows[2][6] = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}};
    // Six bytes of pixels are padded to eight, so the second row starts at 62. The padding is
    // already zero.
    std::memcpy(file.data() + 54, rows[0], 6);
    std::memcpy(file.data() + 62, rows[1], 6);
    auto* bitmap = static_cast<HBITMAP>(winsim::internal::BitmapFromFileBytes(file.data(), file.size()));
    ASSERT_NE(bitmap, nullptr) << height;
    BITMAP size{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof size, &size), static_cast<int>(sizeof size)) << height;
    EXPECT_EQ(size.bmWidth, 2);
    // The height is reported without its sign, so it is 2 for the top-down file too.
    EXPECT_EQ(size.bmHeight, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    ASSERT_NE(old, nullptr);
    // The file's first row is the bottom one unless the height is negative.
    const int first = height > 0 ? 1 : 0, second = 1 - first;
    // The file's first pixel is blue. It shows at y = 1 when the height is 2 and at y = 0 when it
    // is -2.
    EXPECT_EQ(GetPixel(dc, 0, first), RGB(0, 0, 255)) << height;
    EXPECT_EQ(GetPixel(dc, 1, first), RGB(0, 255, 0)) << height;
    EXPECT_EQ(GetPixel(dc, 0, second), RGB(255, 0, 0)) << height;
    EXPECT_EQ(GetPixel(dc, 1, second), RGB(255, 255, 255)) << height;
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(bitmap));
  }
}

// Group 300 lists two images, and the load picks the 32 by 32 one. Unlike bitmaps, repeated loads
// give the same handle, which the caller can't remove.
TEST(LoadIconW, PicksTheSystemIconSizeAndSharesTheHandle) {
  HICON icon = LoadIconW(CommonLibrary(), MAKEINTRESOURCEW(300));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconW(CommonLibrary(), MAKEINTRESOURCEW(300)), icon);
  auto image = winsim::internal::LookupImage(icon);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->kind, winsim::internal::ImageKind::Icon);
  EXPECT_EQ(image->width, 32);
  EXPECT_EQ(image->height, 32);
  EXPECT_FALSE(winsim::internal::RemoveImage(icon)) << "shared icons belong to the system";
  EXPECT_NE(LoadIconW(CommonLibrary(), u"printer"), nullptr);
  EXPECT_EQ(LoadIconW(UsLibrary(), MAKEINTRESOURCEW(300)), nullptr);
}

TEST(SystemPictures, EachIdHasOneSharedHandle) {
  struct Case {
    bool cursor;
    LPCWSTR id;
    bool exists;
  };
  const Case cases[] = {{false, IDI_APPLICATION, true}, {false, IDI_WARNING, true}, {false, IDI_SHIELD, true},
                        {false, MAKEINTRESOURCEW(32519), false}, {true, IDC_ARROW, true}, {true, IDC_WAIT, true},
                        {true, IDC_HELP, true}, {true, MAKEINTRESOURCEW(32647), false}};
  std::vector<void*> seen;
  for (const Case& c : cases) {
    // Both kinds are cast to void* so that icon and cursor handles can be compared in one list.
    void* handle = c.cursor ? static_cast<void*>(LoadCursorW(nullptr, c.id)) : static_cast<void*>(LoadIconW(nullptr, c.id));
    void* again = c.cursor ? static_cast<void*>(LoadCursorW(nullptr, c.id)) : static_cast<void*>(LoadIconW(nullptr, c.id));
    auto id = reinterpret_cast<ULONG_PTR>(c.id);
    if (!c.exists) {
      EXPECT_EQ(handle, nullptr) << id;
      continue;
    }
    ASSERT_NE(handle, nullptr) << id;
    EXPECT_EQ(again, handle) << id;
    // IDI_APPLICATION and IDC_ARROW are the same number, 32512. Handles kept by number alone would
    // give the arrow the application icon's handle.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), handle), 0) << id << ": an icon and a cursor share an id";
    seen.push_back(handle);
    EXPECT_EQ(winsim::internal::LookupImage(handle)->system_id, id);
  }
}

}  // namespace
