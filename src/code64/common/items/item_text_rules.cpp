/*
 * Small rules that the item code asks about text and language: which characters a text field
 * takes, whether numbers use a decimal comma, which charset code fits the system's code page, and
 * which table row belongs to an item. Apart from the charset setters, which store the code in an
 * item, these functions only answer a question.
 */
#include "tables/fixed_tables.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "modules/build_features.h"
#include "winsim/text.h"

namespace zema {
namespace {

// Windows charset -> the driver's charset code.
struct CharsetRow {
  UINT charset;
  int code;
};
constexpr CharsetRow kCharsets[] = {{128, 1}, {0, 2},    {238, 3},  {161, 4},  {204, 5},  {162, 6},  {186, 7},
                                    {134, 8}, {136, 9},  {177, 10}, {178, 11}, {222, 12}, {130, 13}, {129, 13}};

}  // namespace

// Type 1 refuses the double quote and, without build feature 2, the colon; type 2 takes the whole
// printable range. Both let backspace (8) through, and other types refuse everything. For example,
// 0xE9 passes only with feature 2 on.
bool ItemIsTextCharAllowed(unsigned character, int type) {
  const bool wide = SysIsBuildFeatureOn(2) != 0;
  const unsigned last = wide ? 0xFF : 0x7E;
  const bool printable = character >= 0x20 && character <= last;
  if (type == 1) {
    if (character == 8) return true;
    return printable && character != '"' && (wide || character != ':');
  }
  if (type == 2) return character == 8 || printable;
  return false;
}

bool ItemUsesDecimalComma(DriverContext* context) {
  const auto language = ItemGetValue(context, item::zdmLanguageID, nullptr);
  return (language >= 2 && language <= 15) || language == 21;
}

int SysGetCharsetCode() {
  DWORD code_page = GetACP();
  CHARSETINFO info{};
  // The source is the code page itself, passed in the pointer's place.
  if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<std::uintptr_t>(code_page)), &info,
                            TCI_SRCCODEPAGE)) {
    return 0;
  }
  // Code page 1252 translates to charset 0 and so answers 2. A charset without a row answers 0,
  // the same as a failed translation.
  for (const CharsetRow& row : kCharsets) {
    if (row.charset == info.ciCharset) return row.code;
  }
  return 0;
}

void ItemSetCharsetCode(DriverContext* context, int id) { ItemSetValue(context, id, SysGetCharsetCode()); }

void ItemSetAuthCharsets(DriverContext* context, int which) {
  if (which & 1) ItemSetCharsetCode(context, item::zdmAuthUserNameCharSet);
  if (which & 2) ItemSetCharsetCode(context, item::zdmAuthPasswordCharSet);
}

const ItemControlRow* ItemFindMainControl(int id) {
  const ItemControlRow* rows = ModelGetItemControlTable();
  for (int i = 0; i < ModelGetItemControlCount(); ++i) {
    if (rows[i].item == id) return &rows[i];
  }
  return nullptr;
}

}  // namespace zema
