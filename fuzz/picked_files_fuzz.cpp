// The answer of the settings-file open dialog: one path, or a folder followed by the names picked
// in it, each ended by a NUL and the list by a second one. The dialog fills it from what the user
// typed and picked, so it is outside input. Whatever it holds, the reader stays inside the answer
// and the path it joins, and:
// - the count of picked files it keeps is the number of entries before the list's end;
// - the settings are as they were after it, whatever it loaded on trial;
// - it takes the answer when every file named (the one path, or the folder and each name joined
//   by a backslash) is the settings file the harness saved, and takes none that names a file
//   that is not there.
//
// Input: the answer as UTF-16 (little-endian), ended by two NULs; an odd last byte is dropped,
// and the characters past the most the reader scans (two dialog buffers with the two NULs).
// The saved settings file is "C:\P\ok.zst"; "C:\P\bad.zst" holds no settings.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "file_dialogs/file_dialog.h"
#include "host_file.h"
#include "items/item_helpers.h"
#include "storage/settings_file.h"
#include "winsim/files.h"

namespace {

using namespace zema;

constexpr char16_t kGood[] = u"C:\\P\\ok.zst";
constexpr char16_t kBad[] = u"C:\\P\\bad.zst";

struct Fixture {
  fuzzing::FixedContext fixed;
  std::filesystem::path good = fuzzing::PrinterMachineFileOnDriveC(kGood);
  std::optional<std::string> good_bytes;
  Fixture() {
    std::filesystem::create_directories(good.parent_path());
    if (SettingsFileSave(fixed.get()->printer, kGood, 0, fixed.get()) != 1) std::abort();
    good_bytes = fuzzing::ReadHostFile(good);
    fuzzing::PutBackHostFile(fuzzing::PrinterMachineFileOnDriveC(kBad), std::string("[nothing]\r\nZstVersion=x\r\n"));
    fixed.Restore();
  }
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

bool SameText(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = Fixed();
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
  // Exactly the answer's characters and its two NULs on the heap, so a read past them shows.
  const std::size_t chars = std::min<std::size_t>(size / 2, 2 * ui::kFileDialogChars - 2);
  std::vector<char16_t> answer(chars + 2, u'\0');
  for (std::size_t i = 0; i < 2 * chars; i += 2) answer[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  // The entries before the list's end, as the dialog means them.
  std::vector<std::u16string> entries;
  for (std::size_t at = 0; at < answer.size() && answer[at] != u'\0';) {
    const std::u16string entry(answer.data() + at);
    entries.push_back(entry);
    at += entry.size() + 1;
  }
  std::vector<std::u16string> files;
  if (entries.size() == 1) files = entries;
  for (std::size_t i = 1; i < entries.size(); ++i)
    files.push_back(entries[0] + (entries[0].back() == u'\\' ? u"" : u"\\") + entries[i]);
  ContextSetPickedFileCount(context, 0xA5A5);
  const int taken = ui::FileDialogLoadPickedFiles(nullptr, context, nullptr, answer.data());
  fuzzing::Check(ContextGetPickedFileCount(context) == entries.size(), "the count kept is the answer's entries");
  fuzzing::Check(fixture.fixed.Unchanged(), "files loaded on trial leave the settings as they were");
  const bool all_good = !files.empty() && std::all_of(files.begin(), files.end(), [](const std::u16string& file) {
    return SameText(file, kGood);
  });
  if (all_good) fuzzing::Check(taken == 1, "an answer naming the saved settings file only is taken");
  if (taken == 1)
    for (const std::u16string& file : files)
      fuzzing::Check(GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES, "an answer taken names no missing file");
  fuzzing::PutBackHostFile(fixture.good, fixture.good_bytes);
  fixture.fixed.Restore();
  return 0;
}
