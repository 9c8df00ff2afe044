// Name answers: fixed-width entries of ANSI texts in the order of a list answer.
#include <cstring>
#include <string_view>
#include <vector>

#include "api/setting_lookups.h"
#include "caps/caps_builders.h"
#include "caps/caps_handlers.h"
#include "texts/strings.h"
#include "system/services.h"
#include "items/item_access.h"
#include "items/item_value_text.h"
#include "model/model_lookup.h"
#include "winsim/text.h"

namespace zema {
namespace {

// Longest resource text loaded for a name.
constexpr int kResourceChars = 1025;

bool ToAnsiEntry(char* entry, int width, std::u16string_view text) {
  return CapsAnsiEntry(entry, width, text.data(), static_cast<int>(text.size()));
}

// A resource text into an entry.
bool ResourceEntry(DriverContext* context, unsigned id, char* entry, int width, int chars) {
  std::vector<char16_t> text(static_cast<std::size_t>(chars) + 1, u'\0');
  ResLoadString(context, id, text.data(), chars);
  return ToAnsiEntry(entry, width, SysWideView(text.data()));
}

template <class T>
bool Allocate(std::vector<T>& list, std::size_t size) {
  try {
    list.assign(size, T{});
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool CapsAnsiEntry(char* entry, int width, const char16_t* text, int chars) {
  std::memset(entry, 0, static_cast<std::size_t>(width));
  // A text too long for the entry keeps its leading whole characters.
  for (int count = chars; count > 0; --count) {
    const auto* wide = reinterpret_cast<LPCWSTR>(text);
    const int needed = WideCharToMultiByte(CP_ACP, 0, wide, count, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return false;
    if (needed < width) return WideCharToMultiByte(CP_ACP, 0, wide, count, entry, needed, nullptr, nullptr) > 0;
  }
  return true;
}

// The settings API names values as the value texts of the core do: by the same table.
unsigned DrvApiNameIdOf(unsigned value_string) {
  int count = 0;
  const ValueTextSubstitution* rows = ItemGetValueTextSubstitutions(&count);
  for (int i = 0; i < count; ++i)
    if (rows[i].option == value_string) return rows[i].string_id;
  return 0;
}

int DrvApiOptionNames(DriverContext* context, char16_t* names, int width, int setting) {
  return DrvApiOptionTexts(context, names, width, setting, 0);
}

int DrvCapsNameList(DriverContext* context, std::uint32_t, char* buffer, int width, int setting, CapsNameBuilder builder) {
  if (!builder || width < 1) return -1;
  const int count = builder(context, nullptr, width, setting);
  if (count <= 0 || !buffer) return count;
  std::vector<char16_t> names;
  if (!Allocate(names, static_cast<std::size_t>(count) * width)) return -1;
  if (builder(context, names.data(), width, setting) != count) return -1;
  for (int i = 0; i < count; ++i) {
    const char16_t* name = names.data() + static_cast<std::size_t>(i) * width;
    std::u16string_view text(name, width);
    text = text.substr(0, text.find(u'\0'));
    if (!ToAnsiEntry(buffer + static_cast<std::size_t>(i) * width, width, text)) return -1;
  }
  return count;
}

int DrvCapsOptionNames(DriverContext* context, std::uint32_t capability, char* buffer, int setting, int width,
                       CapsCodeBuilder code_builder, CapsNameBuilder name_builder) {
  const int count = DrvCapsOptionList(context, capability, nullptr, setting);
  if (count <= 0) return -1;
  if (!buffer) return count;
  std::vector<std::int32_t> listed;
  if (!Allocate(listed, static_cast<std::size_t>(count))) return -1;
  const int listed_count = DrvCapsOptionList(context, capability, listed.data(), setting);
  if (listed_count < 0 || listed_count > count) return -1;
  const int code_count = code_builder ? code_builder(context, nullptr, setting) : -1;
  const int name_count = name_builder ? name_builder(context, nullptr, width, setting) : -1;
  if (code_count != name_count) return -1;
  std::vector<std::int32_t> codes;
  std::vector<char> names;
  if (code_count > 0) {
    if (!Allocate(codes, static_cast<std::size_t>(code_count)) ||
        !Allocate(names, static_cast<std::size_t>(code_count) * width))
      return -1;
    if (DrvCapsCodeList(context, capability, codes.data(), setting, code_builder) != code_count ||
        DrvCapsNameList(context, capability, names.data(), width, setting, name_builder) != name_count)
      return -1;
  }
  for (int i = 0; i < listed_count; ++i) {
    char* entry = buffer + static_cast<std::size_t>(i) * width;
    int found = -1;
    for (int j = 0; j < code_count && found < 0; ++j)
      if (codes[j] == listed[i]) found = j;
    if (found >= 0) {
      std::memcpy(entry, names.data() + static_cast<std::size_t>(found) * width, static_cast<std::size_t>(width));
    } else if (!ResourceEntry(context, kUnnamedValueString, entry, width, kResourceChars)) {
      return -1;
    }
  }
  return listed_count;
}

int DrvCapsValueNames(DriverContext* context, std::uint32_t, char* buffer, int setting, int width, int mode) {
  const int count = DrvApiVisibleOptionValues(context, nullptr, setting);
  if (count <= 0) return -1;
  if (!buffer) return count;
  if (width < 1) return -1;
  std::vector<std::int32_t> values;
  if (!Allocate(values, static_cast<std::size_t>(count))) return -1;
  if (DrvApiVisibleOptionValues(context, values.data(), setting) != count) return -1;
  const ModelItem* item = ItemFind(context, setting);
  const ItemValueEntry* list = item && item->side ? item->side->values : nullptr;
  for (int i = 0; i < count; ++i) {
    char* entry = buffer + static_cast<std::size_t>(i) * width;
    // A value the API has no name for gets an empty entry: left as the caller provided it, the
    // entry could end without a terminator and the caller read past it.
    std::memset(entry, 0, static_cast<std::size_t>(width));
    // A listed value of a label-named option is its option id, the string id side of the value
    // list's pairs; the stored value side would not tell apart options that share one stored
    // value (standard quality and two-colour).
    unsigned string = 0;
    for (const ItemValueEntry* pair = list; pair && pair->option != 0; ++pair) {
      if (pair->option != values[i] || pair->option == kItemNoOption) continue;
      if (mode == 1) {
        string = pair->option;
        break;
      }
      if (const unsigned api = DrvApiNameIdOf(pair->option)) string = api;
    }
    if (string == 0) continue;
    if (!ResourceEntry(context, string, entry, width, mode == 1 ? width : kResourceChars)) return -1;
  }
  return count;
}

}  // namespace zema
