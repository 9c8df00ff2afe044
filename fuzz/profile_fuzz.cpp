// Arbitrary bytes as an INI file on a double-byte machine: every query stays inside its buffer,
// the file comes back byte for byte when nothing was edited, and an edit reads back.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "profile/ini_document.h"
#include "profile/ini_file.h"
#include "machine_cleanup.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

// The machine is made on the first call and never deleted, so all inputs share it; the code page
// goes into the profile first, because the constructor takes the profile.
winsim::testing::TestMachine& Machine() {
  static auto* machine = [] {
    winsim::MachineProfile profile;
    profile.ansi_code_page = 932;
    auto* made = new winsim::testing::TestMachine(profile);
    zema::fuzzing::RemoveAtExit(made->root());
    return made;
  }();
  return *machine;
}

void QueryThroughTheCalls(const std::string& bytes, DWORD size) {
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before the first query.
  std::ofstream(Machine().root() / "drive/c/Windows/fuzz.ini", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::vector<WCHAR> names(4096);
  DWORD length = GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), u"fuzz.ini");
  // The call's count leaves out the closing null, so even a truncated list must answer less than
  // 4096.
  if (length >= names.size()) std::abort();
  // The extra element keeps the pointers real when `size` is 0.
  std::vector<WCHAR> wide(size + 1);
  std::vector<char> narrow(size + 1);
  // Each listed section, queried every way with the small buffer.
  for (DWORD at = 0; at < length && names[at];) {
    const WCHAR* section = names.data() + at;
    GetPrivateProfileSectionW(section, wide.data(), size, u"fuzz.ini");
    // A null key asks for the section's key names instead of a value.
    GetPrivateProfileStringW(section, nullptr, u"", wide.data(), size, u"fuzz.ini");
    GetPrivateProfileStringW(section, u"key", u"default  ", wide.data(), size, u"fuzz.ini");
    GetPrivateProfileIntW(section, u"key", 5, u"fuzz.ini");
    while (at < length && names[at]) ++at;
    // Steps over the null between names: for "a", "bc" the length is 5 and `at` goes 0, 2, 5,
    // which ends the loop.
    ++at;
  }
  GetPrivateProfileStringA(nullptr, nullptr, nullptr, narrow.data(), size, "fuzz.ini");
  GetPrivateProfileSectionA("a", narrow.data(), size, "fuzz.ini");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Machine();
  using winsim::internal::IniDocument;
  IniDocument doc = IniDocument::Parse(bytes);
  if (doc.Serialize() != bytes) std::abort();
  // The answers are dropped; these reads only have to finish without a fault.
  for (const auto& section : doc.SectionNames()) {
    for (const auto& key : doc.KeyNames(section)) doc.Value(section, key);
    doc.SectionEntries(section);
  }
  // Reads and edits made on one section's lines answer and write what the whole document does.
  const auto file = winsim::internal::IniFile::Scan(bytes);
  if (file->SectionNames() != doc.SectionNames()) std::abort();
  for (const auto& section : doc.SectionNames())
    if (file->SectionEntries(section) != doc.SectionEntries(section)) std::abort();
  // A second parse takes the edit as the reference, leaving `doc` unedited until its own edit
  // below.
  IniDocument whole = IniDocument::Parse(bytes);
  const bool changed = whole.SetValue(u"a", u"key", u"v1");
  auto edited = file->Edited(u"a", [](IniDocument& part) { return part.SetValue(u"a", u"key", u"v1"); });
  // No value means no change, so the input bytes then stand in for the edited file.
  if (edited.has_value() != changed || edited.value_or(bytes) != whole.Serialize()) std::abort();
  doc.SetValue(u"a", u"key", u"v1");
  if (doc.Value(u"a", u"key") != u"v1" || IniDocument::Parse(doc.Serialize()).Value(u"a", u"key") != u"v1") std::abort();
  doc.ReplaceSection(u"b", {u"x=1"});
  // The key goes before its section, while it is still there to delete.
  doc.DeleteKey(u"a", u"key");
  doc.DeleteSection(u"a");
  IniDocument::Parse(doc.Serialize());

  // The first byte also picks the buffer size, 0 to 15: '[' is 91 and gives 11.
  QueryThroughTheCalls(bytes, size ? data[0] % 16 : 0);
  return 0;
}
