// The escape-122 texts record: filled from the driver's resource library and sent as one block.
#include "docevents/texts_record.h"

#include <cstring>

#include "storage/folders.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "system/services.h"
#include "winsim/gdi.h"
#include "winsim/modules.h"
#include "winsim/resources.h"

namespace zema::ui {
namespace {

struct TextsRow {
  std::uint16_t key;  // an option of zdmHFPageForm
  std::uint16_t string_id;
};
constexpr TextsRow kRows[kTextsRows] = {{731, 15000}, {733, 15001}, {735, 15002}};

void PutU16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint8_t* Record(TextsBlock& block, int row) { return block.data() + static_cast<std::size_t>(row) * kTextsRecordBytes; }

}  // namespace

TextsBlock DocEventTextsTable() {
  TextsBlock block{};
  for (int row = 0; row < kTextsRows; ++row) {
    PutU16(Record(block, row) + texts_record::kKey, kRows[row].key);
    PutU16(Record(block, row) + texts_record::kStringId, kRows[row].string_id);
  }
  return block;
}

HMODULE ResLoadHelpNamedLibrary(HANDLE printer, HMODULE* library) {
  if (!library) return nullptr;
  if (*library) return *library;
  char16_t path[MAX_PATH] = {};
  if (!PathGetDriverDirOf(printer, path, MAX_PATH)) return nullptr;
  const int folder = lstrlenW(path);
  // The help file's name is printer data: only a bare name inside the driver folder is taken.
  if (!PrnDataReadHelpFileName(path + folder, static_cast<DWORD>((MAX_PATH - folder) * sizeof(char16_t)), printer) ||
      !path[folder] || !PathIsBareName(path + folder))
    return nullptr;
  int extension_length = 0;
  const char16_t* extension = PathGetExtension(path + folder, &extension_length);
  char16_t* at = const_cast<char16_t*>(extension);
  if (extension_length == 0) {
    // A name without an extension gets one.
    at = path + lstrlenW(path);
    if (at + 1 >= path + MAX_PATH) return nullptr;
    *at++ = u'.';
  }
  if (at + 4 > path + MAX_PATH) return nullptr;
  std::memcpy(at, u"dll", 4 * sizeof(char16_t));
  *library = LoadLibraryW(path);
  return *library;
}

int ResLoadDriverString(HANDLE printer, HMODULE* library, unsigned id, char16_t* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = u'\0';
  HMODULE module = ResLoadHelpNamedLibrary(printer, library);
  if (!module) return 0;
  return LoadStringW(module, id, buffer, size);
}

TextsBlock DocEventFillTexts(HANDLE printer) {
  TextsBlock block = DocEventTextsTable();
  HMODULE library = nullptr;
  for (int row = 0; row < kTextsRows; ++row) {
    char16_t text[kTextsChars + 1] = {};
    ResLoadDriverString(printer, &library, kRows[row].string_id, text, kTextsChars + 1);
    // Byte-wise into the record: its text field is not aligned for char16_t.
    std::memcpy(Record(block, row) + texts_record::kText, text, sizeof text);
  }
  if (library) FreeLibrary(library);
  return block;
}

void DocEventSendTexts(HANDLE printer, HDC dc) {
  const TextsBlock block = DocEventFillTexts(printer);
  ExtEscape(dc, kTextsEscape, static_cast<int>(block.size()), reinterpret_cast<LPCSTR>(block.data()), 0, nullptr);
}

}  // namespace zema::ui
