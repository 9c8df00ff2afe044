// Chapter entries in the settings INI: the per-printer settings INI lies where the user and other
// programs write, so its chapter keys are outside input. Whatever the file holds, a load reads
// no byte outside the entry array, changes no byte of the file, each entry it loaded holds the
// values of its own keys as the system's profile reader reads them from the file (so a field read
// from another key, or not read, shows), and what it loaded reads back the same when it is saved
// to another file and loaded from there (a save ends the list at the first entry without a page,
// so only that many are compared).
//
// Input: byte 0 the entry count the devmode names (wdmChapterNum), byte 1 bit 0 a load of the
// language section rather than the printer's and bits 1-4 the most entries the printer takes
// (wdmChapterMax, which the same INI gives); the rest is the file. The machine and context are
// made once; the context is put back and both files removed after each input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "context/context_open.h"
#include "driver_fixture.h"
#include "features/chapters/chapter_entries.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace {

using namespace zema;
using fuzzing::Check;

constexpr char16_t kFile[] = u"C:\\fuzz\\chapters.ini";
constexpr char16_t kSaved[] = u"C:\\fuzz\\saved.ini";

std::vector<std::uint8_t> ReadHost(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Fixture {
  fuzzing::FixedContext fixed;
  std::filesystem::path file = fuzzing::PrinterMachineFileOnDriveC(kFile);
  std::filesystem::path saved = fuzzing::PrinterMachineFileOnDriveC(kSaved);
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

// Entry `index` as the system's profile reader gives its keys in `section` of `file`: the load's
// values taken from the file itself rather than from the chapter reader.
ChapterEntry EntryInFile(const char16_t* section, const char16_t* file, int index) {
  const auto number = [&](int field) {
    char16_t key[48];
    ChapterFormatKey(key, 48, index, field);
    return static_cast<int>(GetPrivateProfileIntW(section, key, 0, file));
  };
  ChapterEntry entry{};
  entry.page = static_cast<std::int16_t>(number(kFieldPage));
  entry.tray = static_cast<std::int16_t>(number(kFieldTray));
  entry.kind = static_cast<std::uint8_t>(number(kFieldKind));
  entry.print = static_cast<std::uint8_t>(number(kFieldPrint));
  char16_t key[48];
  ChapterFormatKey(key, 48, index, kFieldRange);
  GetPrivateProfileStringW(section, key, u"", entry.range, kPageTextChars, file);
  return entry;
}

bool SameEntry(const ChapterEntry& a, const ChapterEntry& b) {
  return a.page == b.page && a.tray == b.tray && a.kind == b.kind && a.print == b.print &&
         std::u16string_view(a.range) == std::u16string_view(b.range);
}

// The entries in use, as records.
std::vector<std::uint8_t> Entries(DriverContext* context, int count) {
  std::vector<std::uint8_t> records;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* record = ChapterGetEntry(context, i);
    if (!record) break;
    records.insert(records.end(), record, record + kChapterEntryBytes);
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Fixture& fixture = Fixed();
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
  const std::vector<std::uint8_t> file(data + 2, data + size);
  std::ofstream(fixture.file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  ItemSetValue(context, item::wdmChapterMax, (data[1] >> 1) & 15);
  ItemSetValue(context, item::wdmChapterNum, data[0]);
  const int count = ChapterLoadEntries(context, kFile, (data[1] & 1) ? 8 : 0);
  Check(ReadHost(fixture.file) == file, "loading the chapter entries changes no byte of the file");
  const int slots = ChapterSlots(context);
  const std::vector<std::uint8_t> loaded = Entries(context, count);
  Check(loaded.size() == static_cast<std::size_t>(std::min(std::max(count, 0), slots)) * kChapterEntryBytes,
        "every entry in use and in the array can be had");
  const char16_t* section =
      (data[1] & 1) ? ContextGetLanguageSectionName(context) : ContextGetPrinterSection(context);
  for (std::size_t at = 0; at < loaded.size(); at += kChapterEntryBytes) {
    const ChapterEntry entry = ChapterEntryRead(loaded.data() + at);
    Check(entry.range[kPageTextChars - 1] == 0, "a page text is ended in its entry");
    Check(SameEntry(entry, EntryInFile(section, kFile, static_cast<int>(at / kChapterEntryBytes))),
          "a loaded entry holds the values of its keys in the file");
  }

  ChapterSaveEntries(context, kSaved);
  const int kept = ChapterGetCount(context);
  Check(kept <= count, "a save never adds entries");
  const std::vector<std::uint8_t> saved = Entries(context, kept);
  Check(std::equal(saved.begin(), saved.end(), loaded.begin()), "a save keeps the entries it writes");
  // Loaded again from what was saved (the printer's section, which a save writes).
  if (std::uint8_t* records = ChapterArray(context); records && slots > 0)
    std::memset(records, 0xA5, static_cast<std::size_t>(slots) * kChapterEntryBytes);
  ItemSetValue(context, item::wdmChapterNum, kept);
  ChapterLoadEntries(context, kSaved, 0);
  Check(Entries(context, kept) == saved, "saved entries load back the same");

  std::error_code error;
  std::filesystem::remove(fixture.file, error);
  std::filesystem::remove(fixture.saved, error);
  fixture.fixed.Restore();
  return 0;
}
