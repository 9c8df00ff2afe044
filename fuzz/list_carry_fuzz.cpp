// The preset and quality lists of a renamed printer carried from the sections of its former names
// (UserListCarryFormerEntries): the shared INI that names the former names and the user's INI
// that holds the lists are kept where the printer's users write, so both are outside input.
// Whatever the files hold, the carry stays inside its buffers and follows the chain of former
// names to its end or its first loop, and:
// - the entries the printer's section listed stay as they were (the carry only appends);
// - carrying again appends nothing and changes no byte of the user's INI;
// - the shared INI is only read.
//
// Input: byte 0 bit 0: the rest is the user's INI and the shared INI the seeds' chain (else the
// rest is one file that is both, its chain and its lists together).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host_file.h"
#include "machine_cleanup.h"
#include "storage/preset_entries.h"
#include "storage/user_lists.h"
#include "storage/list_carry.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

constexpr char16_t kSection[] = u"Zema Sample";
constexpr char16_t kUserIni[] = u"C:\\fuzz\\user.ini";
constexpr char16_t kSharedIni[] = u"C:\\fuzz\\shared.ini";
// The chain of the shared INI an input that is the user's INI alone is carried along.
constexpr char kChain[] =
    "[Zema Sample]\r\nZEMARenamedFrom=Old Sample\r\n[Old Sample]\r\nZEMARenamedFrom=First Sample\r\n";

winsim::testing::TestMachine& Machine() {
  static auto* machine = [] {
    auto* made = new winsim::testing::TestMachine();
    zema::fuzzing::RemoveAtExit(made->root());
    std::filesystem::create_directories(made->root() / "drive/c/fuzz");
    return made;
  }();
  return *machine;
}

std::filesystem::path Host(const char* name) { return Machine().root() / "drive/c/fuzz" / name; }

// The entries the printer's section lists (each list's rows below its count, every part of each),
// with their values.
std::map<std::u16string, std::u16string> ListedEntries() {
  struct List {
    const char16_t* count_key;
    const char16_t* prefix;
    std::vector<std::u16string> suffixes;
  };
  const List lists[] = {{u"Count", u"PresetList", {u"", u"Name", u"Comment"}}, {u"QualityCount", u"QualityList", {u"", u"Name"}}};
  std::map<std::u16string, std::u16string> entries;
  for (const List& list : lists) {
    const int count = zema::UserListReadCount(kUserIni, kSection, list.count_key, zema::kListEntries);
    for (int row = 0; row < count; ++row) {
      for (const std::u16string& suffix : list.suffixes) {
        std::u16string key = list.prefix;
        for (char c : std::to_string(row)) key.push_back(static_cast<char16_t>(c));
        key += suffix;
        std::vector<char16_t> value(1024, u'\0');
        GetPrivateProfileStringW(kSection, key.c_str(), u"", value.data(), static_cast<DWORD>(value.size()), kUserIni);
        entries.emplace(key, value.data());
      }
    }
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Machine();
  const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool separate = data[0] & 1;
  zema::fuzzing::PutBackHostFile(Host("user.ini"), file);
  zema::fuzzing::PutBackHostFile(Host("shared.ini"), separate ? std::optional<std::string>(kChain) : std::nullopt);
  const char16_t* shared = separate ? kSharedIni : kUserIni;
  const std::optional<std::string> shared_before = zema::fuzzing::ReadHostFile(Host("shared.ini"));

  const std::map<std::u16string, std::u16string> before = ListedEntries();
  const int carried = zema::UserListCarryFormerEntries(shared, kUserIni, kSection);
  zema::fuzzing::Check(carried >= 0, "a carry answers the entries it appended");
  const std::map<std::u16string, std::u16string> after = ListedEntries();
  for (const auto& [key, value] : before) {
    const auto kept = after.find(key);
    zema::fuzzing::Check(kept != after.end() && kept->second == value, "the entries the section listed stay as they were");
  }
  if (separate)
    zema::fuzzing::Check(zema::fuzzing::ReadHostFile(Host("shared.ini")) == shared_before, "the shared INI is only read");

  const std::optional<std::string> carried_once = zema::fuzzing::ReadHostFile(Host("user.ini"));
  zema::fuzzing::Check(zema::UserListCarryFormerEntries(shared, kUserIni, kSection) == 0,
                       "carrying again appends nothing");
  zema::fuzzing::Check(zema::fuzzing::ReadHostFile(Host("user.ini")) == carried_once,
                       "carrying again changes no byte");
  return 0;
}
