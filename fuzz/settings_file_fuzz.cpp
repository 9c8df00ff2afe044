// Settings files over arbitrary bytes through the whole loader: a settings file is outside
// input, so a load of any file under any kind of flags stays inside its buffers, and a file the
// loader refuses (a foreign header or a locked value) leaves the context's settings as they were.
// The file is loaded into a context without locks, or into one where an administrator locked
// every group, so the lock checks of a file are reached too. A file the loader takes whole is
// saved again with the same kind of flags, and that saved file, loaded from the same start, must
// load and give the same settings: a value the saver leaves out or writes in another form than
// the loader reads shows as a failed load or a changed byte. And what the save wrote is held
// against the file it was loaded from, as the system's profile reader gives both: a key whose
// value in the loaded file is a small number in the saver's own form (0 to 127, which every
// number item holds as it is) is saved with that value, unless the load itself settles it (the
// header's keys, the rows the kind of file passes over, and the few settings a load settles
// itself, named below). So a value the loader drops or reads into another item shows against the
// file itself.
//
// Input: byte 0 picks the load flags (its value modulo their number) and, with bit 7, the
// locked context; the rest is the file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "context/context_basic.h"
#include "library/core_variant.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "library/attach.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "storage/settings_file.h"
#include "driver_fixture.h"
#include "fuzz_check.h"
#include "items/model_item.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

constexpr std::uint32_t kFlagChoices[] = {0,      0x8000, 0x4,    0x8004, 0x10, 0x1010, 0x20,
                                          0x80,   0x200,  0x100,  0x8,    0x2010, 0x20004};

// The lock switch and every group an administrator can lock.
constexpr int kLocks[] = {zema::item::zdmLockInfoLockInfo,        zema::item::zdmLock000InfoBitDefault,
                          zema::item::zdmLock000InfoBitTray,      zema::item::zdmLock000InfoBitMedia,
                          zema::item::zdmLock000InfoBitNupKind,   zema::item::zdmLock000InfoBitNupKindAll,
                          zema::item::zdmLock000InfoBitDuplex,    zema::item::zdmLock000InfoBitPrintType,
                          zema::item::zdmLock000InfoBitResolution, zema::item::zdmLock001InfoBitColor,
                          zema::item::zdmLock001InfoBitHeaderFooter};

// A context made from the template, with every group locked when `locked`.
zema::DriverContext* TemplateContext(bool locked) {
  zema::DriverContext* context = zema::ContextCreateFromTemplate();
  if (!context) std::abort();
  // The settings a printer's context starts from, its public fields following its items, as every
  // opened context's do: a file that leaves a field alone leaves it as a context has it.
  zema::DevmodeInitDefaults(context);
  if (locked)
    for (int id : kLocks) zema::ItemSetValue(context, id, 1);
  return context;
}

// The kinds of file whose save writes the section their load reads: a copy and a package are
// read from the language's section but written under the printer's name.
bool SavesWhatItLoads(std::uint32_t flags) { return !(flags & (zema::kZstCopy | zema::kZstPackage)); }

// The name of the item whose value covers byte `offset` of the working image, for a report.
std::string ItemAt(zema::DriverContext* context, std::size_t offset) {
  for (std::int16_t i = 0; context->items && i < context->items->count; ++i) {
    const zema::ModelItem& item = context->items->rows[i];
    const std::uint8_t* at = zema::ItemDescGetValuePtr(context, &item);
    const std::size_t size = item.type & 0xFFFF;
    if (!at || at < context->working_devmode) continue;
    const auto start = static_cast<std::size_t>(at - context->working_devmode);
    if (offset >= start && offset < start + (size ? size : 1)) {
      const char16_t* name = zema::ItemGetName(context, item.id);
      std::string text = std::to_string(item.id) + " ";
      for (; name && *name; ++name) text.push_back(static_cast<char>(*name));
      return text;
    }
  }
  return "no item";
}

// The key=value lines of `section` in `file`, as the system's profile reader gives them.
std::vector<std::u16string> SectionLines(const char16_t* section, const char16_t* file) {
  std::vector<char16_t> text(1 << 18);
  const DWORD length = GetPrivateProfileSectionW(section, text.data(), static_cast<DWORD>(text.size()), file);
  std::vector<std::u16string> lines;
  for (DWORD at = 0; at < length && text[at];) {
    lines.emplace_back(text.data() + at);
    at += static_cast<DWORD>(lines.back().size()) + 1;
  }
  return lines;
}

// A number as the saver writes one that every number item holds unchanged.
bool SmallNumber(std::u16string_view text) {
  if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == u'0')) return false;
  int value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  return value <= 127;
}

// Keys a load of `flags` settles itself rather than taking them from the file: the header's, which
// describe the file and the driver that wrote it; the preset number, which a load marks as a
// setting of no preset; the locale, which follows the context's language; and in a plain load the
// public fields (dm...), which it leaves as the context's devmode has them (a preset gives them).
bool SettledByLoad(std::u16string_view key, std::uint32_t flags) {
  if (key.starts_with(u"Zst") || key == u"zdmPresetNo" || key == u"zdmLocaleID") return true;
  return (flags | zema::kZstRead) == zema::kZstRead && key.starts_with(u"dm");
}

// The keys of the item section a load of `flags` leaves alone by the rules of the kind of file
// (the table's rows it passes over, as the loader walks them): their saved value is the context's.
std::set<std::u16string> KeysLeftAlone(zema::DriverContext* context, std::uint32_t flags) {
  std::set<std::u16string> left;
  const std::uint32_t load = flags | zema::kZstRead;
  const int count = context->items->count;
  const int end = (load & zema::kZstPrinterOptions) ? count : std::min(count, zema::kZstItemsOfPlainFiles);
  for (int at = 0; at < end; ++at) {
    const int entry_id = context->items->rows[at].id;
    int id = entry_id, key_id = entry_id;
    if (load & (zema::kZstFreeSize | zema::kZstSourceFreeSize)) {
      if (at >= 5) break;
      key_id = 938 + at;
      id = (load & zema::kZstFreeSize) ? key_id : 943 + at;
    }
    if (!zema::SettingsFileSkipsItem(context, load, at, entry_id, id)) continue;
    if (const char16_t* key = zema::ItemGetName(context, key_id); key && *key) left.insert(key);
  }
  return left;
}

// Every key the save wrote whose value the loaded file gave as a small number holds that number.
void CheckSavedAsLoaded(const char16_t* loaded, const char16_t* saved, std::uint32_t flags,
                        const std::set<std::u16string>& left) {
  std::vector<char16_t> names(1 << 16);
  const DWORD length = GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), saved);
  for (DWORD at = 0; at < length;) {  // by length: the template's section has an empty name
    const std::u16string section(names.data() + at);
    at += static_cast<DWORD>(section.size()) + 1;
    for (const std::u16string& line : SectionLines(section.c_str(), saved)) {
      const std::size_t equals = line.find(u'=');
      if (equals == std::u16string::npos) continue;
      const std::u16string key = line.substr(0, equals);
      if (SettledByLoad(key, flags) || left.contains(key)) continue;
      char16_t value[8] = {};
      if (GetPrivateProfileStringW(section.c_str(), key.c_str(), u"-", value, 8, loaded) == 0 || !SmallNumber(value))
        continue;
      if (std::u16string_view(line).substr(equals + 1) == value) continue;
      std::string name;
      for (char16_t c : key) name.push_back(static_cast<char>(c));
      std::fprintf(stderr, "fuzz check failed: the file's %s=", name.c_str());
      for (char16_t* c = value; *c; ++c) std::fputc(static_cast<char>(*c), stderr);
      std::fprintf(stderr, " was saved as ");
      for (char16_t c : line.substr(equals + 1)) std::fputc(static_cast<char>(c), stderr);
      std::fprintf(stderr, "\n");
      __builtin_trap();
    }
  }
}

winsim::testing::TestMachine& Machine() {
  static auto* machine = [] {
    auto* made = new winsim::testing::TestMachine();
    zema::CoreProcessAttach(zema::CoreVariant::Exc);  // no person to answer a message box
    zema::fuzzing::RemoveAtExit(made->root());
    return made;
  }();
  return *machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::filesystem::path file = Machine().root() / "drive/c/fuzz.zst";
  // Made once, their working images put back before every input.
  static auto* plain = new zema::fuzzing::FixedContext(TemplateContext(false));
  static auto* locked = new zema::fuzzing::FixedContext(TemplateContext(true));
  zema::fuzzing::FixedContext& fixed = (data[0] & 0x80) ? *locked : *plain;
  fixed.Restore();
  zema::DriverContext* context = fixed.get();
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  const std::uint32_t flags = kFlagChoices[(data[0] & 0x7F) % std::size(kFlagChoices)];
  const int loaded = zema::SettingsFileLoad(nullptr, u"C:\\fuzz.zst", flags, context);
  const std::uint32_t status = zema::SettingsFileGetLastStatus(context);
  const bool refused = status == zema::kZstStatusHeaderRefused || status == zema::kZstStatusLocked;
  if (refused && !fixed.Unchanged()) {
    std::fprintf(stderr, "fuzz check failed: a refused settings file changed the settings\n");
    __builtin_trap();
  }
  if (loaded != 1 || status != zema::kZstStatusRan || !SavesWhatItLoads(flags)) return 0;

  // Round trip: what the file gave, saved and loaded again from the same start.
  const std::size_t bytes = zema::DevmodeGetWorkSize();
  const std::vector<std::uint8_t> first(context->working_devmode, context->working_devmode + bytes);
  static const std::filesystem::path again_file = Machine().root() / "drive/c/again.zst";
  std::filesystem::remove(again_file);
  zema::fuzzing::Check(zema::SettingsFileSave(nullptr, u"C:\\again.zst", flags, context) == 1,
                       "the settings a file gave could not be saved");
  zema::fuzzing::Check(std::memcmp(context->working_devmode, first.data(), bytes) == 0,
                       "saving the settings changed them");
  CheckSavedAsLoaded(u"C:\\fuzz.zst", u"C:\\again.zst", flags, KeysLeftAlone(context, flags));
  fixed.Restore();
  const int reloaded = zema::SettingsFileLoad(nullptr, u"C:\\again.zst", flags, context);
  zema::fuzzing::Check(reloaded == 1 && zema::SettingsFileGetLastStatus(context) == zema::kZstStatusRan,
                       "a saved settings file did not load again");
  for (std::size_t i = 0; i < bytes; ++i) {
    if (context->working_devmode[i] == first[i]) continue;
    std::fprintf(stderr, "fuzz check failed: saved and loaded again (flags %08x), byte %zu (item %s) changed: %02x -> %02x\n",
                 flags, i, ItemAt(context, i).c_str(), first[i], context->working_devmode[i]);
    __builtin_trap();
  }
  return 0;
}
