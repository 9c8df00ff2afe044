// The chapter list's status (67) as another application gets one entry of it through the settings
// API: the entry is the caller's choice, and the entry's keys come from the per-printer settings
// INI, which lies where the user and other programs write. Whatever both hold:
// - the answer is the record's size for the version asked, and nothing is written past it;
// - an entry past the list's count is refused and the record is left as it was (but its version);
// - an entry inside the count answers the count, and its page, kind, tray and print side as the
//   INI holds them (numbers the harness wrote, as the system reads them back after the call), and
//   for a version with it, the last page: a designated entry's number after the "-" of its page
//   text (the harness writes "<first>-<last>"), its page where it has no text, 0 for other kinds.
//
// Input: byte 0 the entry asked (1 the first, 0 none), byte 1 the version asked, byte 2 the count
// of entries in the settings (modulo the list's room plus 1); then six bytes an entry: the page
// (two bytes, little-endian), the kind, the tray, the print side, and the last page's distance from
// the page (0: no text). The handle's settings and the keys are put back after every input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_exports.h"
#include "api/api_handles.h"
#include "api_handle.h"
#include "context/context_open.h"
#include "driver_fixture.h"
#include "features/chapters/chapter_entries.h"
#include "features/chapters/page_list.h"
#include "fuzz_check.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "winsim/profile.h"

namespace {

using namespace zema;
using fuzzing::Check;

constexpr int kRoom = 4;
constexpr std::uint32_t kStatus = 67;

std::uint32_t Handle() {
  static std::uint32_t handle = [] {
    const std::uint32_t h = fuzzing::ApiHandle();
    DriverContext* context = DrvApiFindHandle(h);
    IniWriteString(ContextGetPrinterSection(context), u"ChapterMax", u"4", PathGetSettingsIni(context));
    return h;
  }();
  return handle;
}

fuzzing::FixedContext& Fixed() {
  static auto* fixed = new fuzzing::FixedContext(DrvApiFindHandle(Handle()));
  return *fixed;
}

std::u16string Key(int index, int field) {
  char16_t key[48] = {};
  ChapterFormatKey(key, 48, index, field);
  return key;
}

std::u16string Number(long value) {
  std::u16string text;
  for (const char c : std::to_string(value)) text.push_back(static_cast<char16_t>(c));
  return text;
}

std::int32_t Field(const std::vector<std::uint8_t>& record, std::size_t offset) {
  std::int32_t value = 0;
  std::memcpy(&value, record.data() + offset, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint32_t handle = Handle();
  fuzzing::FixedContext& fixed = Fixed();
  fixed.Restore();
  DriverContext* context = fixed.get();
  const char16_t* section = ContextGetPrinterSection(context);
  const char16_t* ini = PathGetSettingsIni(context);
  const std::uint32_t entry = data[0];
  const std::uint32_t version = data[1];
  const int count = data[2] % (kRoom + 1);
  // Each entry's page text as written, and the last page it names.
  std::vector<std::u16string> ranges(kRoom);
  std::vector<std::int32_t> lasts(kRoom, 0);
  for (int i = 0; i < kRoom; ++i) {
    const std::size_t at = 3 + 6 * static_cast<std::size_t>(i);
    if (at + 6 > size) break;
    const int page = data[at] | (data[at + 1] << 8);
    WritePrivateProfileStringW(section, Key(i, kFieldPage).c_str(), Number(page).c_str(), ini);
    WritePrivateProfileStringW(section, Key(i, kFieldKind).c_str(), Number(data[at + 2]).c_str(), ini);
    WritePrivateProfileStringW(section, Key(i, kFieldTray).c_str(), Number(data[at + 3]).c_str(), ini);
    WritePrivateProfileStringW(section, Key(i, kFieldPrint).c_str(), Number(data[at + 4]).c_str(), ini);
    if (data[at + 5]) {
      lasts[i] = page + data[at + 5];
      ranges[i] = Number(page) + u"-" + Number(lasts[i]);
      WritePrivateProfileStringW(section, Key(i, kFieldRange).c_str(), ranges[i].c_str(), ini);
    }
  }
  // The count is loaded with the chapter settings, from the same section.
  WritePrivateProfileStringW(section, u"wdmChapterNum", Number(count).c_str(), ini);

  const std::int32_t record_size = ZEMADrvGetStatus(handle, kStatus, nullptr, version);
  if (record_size > 0) {
    std::vector<std::uint8_t> record(static_cast<std::size_t>(record_size), 0xA5);
    std::memcpy(record.data(), &version, sizeof version);
    std::memcpy(record.data() + 16, &entry, sizeof entry);
    const std::vector<std::uint8_t> asked(record);
    const std::int32_t answer = ZEMADrvGetStatus(handle, kStatus, record.data(), version);
    const int now = static_cast<int>(ItemGetValue(context, item::wdmChapterNum, nullptr));
    if (answer == -1) {
      // Every get, refused too, puts the version it answers for in the record's first field.
      Check(std::equal(record.begin() + 4, record.end(), asked.begin() + 4),
            "a chapter get refused leaves the record as it was");
      Check(entry > static_cast<std::uint32_t>(now), "a chapter get refuses only an entry past the count");
    } else {
      Check(answer == record_size, "a chapter get answers its record's size");
      Check(entry <= static_cast<std::uint32_t>(now), "a chapter get past the count is refused");
      Check(Field(record, 12) == now, "a chapter get answers the count");
      if (entry > 0) {
        const int i = static_cast<int>(entry) - 1;
        auto stored = [&](int field) {
          return static_cast<std::int32_t>(GetPrivateProfileIntW(section, Key(i, field).c_str(), 0, ini));
        };
        const std::int32_t page = stored(kFieldPage), kind = stored(kFieldKind);
        if (Field(record, 20) != page || Field(record, 24) != kind || Field(record, 28) != stored(kFieldTray) ||
            Field(record, 32) != stored(kFieldPrint)) {
          std::fprintf(stderr, "fuzz check failed: chapter entry %d answered %d %d %d %d\n", i, Field(record, 20),
                       Field(record, 24), Field(record, 28), Field(record, 32));
          __builtin_trap();
        }
        if (record_size >= 40) {
          char16_t text[kPageTextChars + 8] = {};
          GetPrivateProfileStringW(section, Key(i, kFieldRange).c_str(), u"", text, kPageTextChars, ini);
          const std::u16string range(text);
          if (kind != kChapterKindDesignated)
            Check(Field(record, 36) == 0, "a chapter get answers no last page for an entry of another kind");
          else if (range.empty())
            Check(Field(record, 36) == page, "a designated entry without text answers its page as the last");
          else if (range == ranges[i])
            Check(Field(record, 36) == lasts[i], "a designated entry answers the last page of its text");
        }
      }
    }
  }
  for (int i = 0; i < kRoom; ++i)
    for (int field = kFieldPage; field <= kFieldRange; ++field)
      WritePrivateProfileStringW(section, Key(i, field).c_str(), nullptr, ini);
  WritePrivateProfileStringW(section, u"wdmChapterNum", nullptr, ini);
  fixed.Restore();
  return 0;
}
