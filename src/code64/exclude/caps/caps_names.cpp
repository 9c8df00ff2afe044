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
#include "model/rule_eval.h"
#include "system/memory.h"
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

std::u16string CapsPrintableText(std::u16string_view text) {
  std::u16string kept;
  kept.reserve(text.size());
  for (const char16_t c : text)
    if (c >= 0x20 && !(c >= 0x7F && c <= 0x9F)) kept.push_back(c);
  return kept;
}

bool CapsAnsiEntry(char* entry, int width, const char16_t* text, int chars) {
  std::memset(entry, 0, static_cast<std::size_t>(width));
  const std::u16string printable = CapsPrintableText(std::u16string_view(text, chars > 0 ? chars : 0));
  // A text too long for the entry keeps its leading whole characters.
  for (int count = static_cast<int>(printable.size()); count > 0; --count) {
    // A cut between the two halves of a pair would leave half a character.
    if (count < static_cast<int>(printable.size()) && printable[count - 1] >= 0xD800 && printable[count - 1] <= 0xDBFF)
      continue;
    const auto* wide = reinterpret_cast<LPCWSTR>(printable.data());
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

int DrvApiOfferedOptionNames(DriverContext* context, char16_t* names, int width, int setting) {
  return DrvApiOptionTexts(context, names, width, setting, kOptionsUsable);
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

namespace {

// Names for the listed values: the name at the first equal code of the builders' full lists, or
// resource string 204 for a value without one.
int NameListed(DriverContext* context, std::uint32_t capability, char* buffer, const std::int32_t* listed,
               int listed_count, int setting, int width, CapsCodeBuilder code_builder, CapsNameBuilder name_builder) {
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

}  // namespace

int DrvCapsOptionNames(DriverContext* context, std::uint32_t capability, char* buffer, int setting, int width,
                       CapsCodeBuilder code_builder, CapsNameBuilder name_builder) {
  const int count = DrvCapsOptionList(context, capability, nullptr, setting);
  if (count <= 0) return -1;
  if (!buffer) return count;
  std::vector<std::int32_t> listed;
  if (!Allocate(listed, static_cast<std::size_t>(count))) return -1;
  const int listed_count = DrvCapsOptionList(context, capability, listed.data(), setting);
  if (listed_count < 0 || listed_count > count) return -1;
  return NameListed(context, capability, buffer, listed.data(), listed_count, setting, width, code_builder,
                    name_builder);
}

int DrvCapsOfferedNames(DriverContext* context, std::uint32_t capability, char* buffer, int setting, int width,
                        CapsCodeBuilder code_builder, CapsNameBuilder name_builder) {
  const int count = DrvCapsOfferedList(context, capability, nullptr, setting, code_builder);
  if (count <= 0) return -1;
  if (!buffer) return count;
  // Scratch from the system's allocator, as the list's own: out of memory the names answer -1.
  auto* listed = static_cast<std::int32_t*>(MemAllocZero(sizeof(std::int32_t) * static_cast<std::size_t>(count)));
  if (!listed) return -1;
  int answer = -1;
  if (DrvCapsOfferedList(context, capability, listed, setting, code_builder) == count)
    answer = NameListed(context, capability, buffer, listed, count, setting, width, code_builder, name_builder);
  MemFree(listed);
  return answer;
}

int DrvCapsValueNames(DriverContext* context, std::uint32_t, char* buffer, int setting, int width, int mode) {
  const int count = DrvApiVisibleOptionValues(context, nullptr, setting);
  if (count <= 0) return -1;
  if (!buffer) return count;
  if (width < 1) return -1;
  // Each entry is named by its option: two options may store one value (standard quality and
  // two-colour), and only the option tells their names apart.
  std::vector<std::int32_t> values;
  if (!Allocate(values, static_cast<std::size_t>(count))) return -1;
  if (DrvApiVisibleOptions(context, nullptr, values.data(), setting) != count) return -1;
  const ModelItem* item = ItemFind(context, setting);
  const ItemValueEntry* list = item && item->side ? item->side->values : nullptr;
  for (int i = 0; i < count; ++i) {
    char* entry = buffer + static_cast<std::size_t>(i) * width;
    // A value the API has no name for gets an empty entry: left as the caller provided it, the
    // entry could end without a terminator and the caller read past it.
    std::memset(entry, 0, static_cast<std::size_t>(width));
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
