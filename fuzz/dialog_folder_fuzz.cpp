// The folder a file dialog of a page starts in, remembered per dialog kind in the printer's section
// of the settings INI: the INI lies where the user and other programs write, so the value is
// outside input, and the caller's buffer is whatever size it has. Whatever the value:
// - the answer fits the caller's buffer: a length below its size, the text ended there, nothing
//   written past it; no folder answers 0 and an empty text;
// - a folder answered is the value as stored (as the system's own read of the key gives it), and a
//   folder on the machine;
// - a folder the harness made, remembered under the kind's key and fitting the buffer and a path,
//   is answered whole;
// - the recall stores nothing.
//
// Input: byte 0 the page's dialog kind (its flags, modulo the kinds and one page that is no file
// dialog), byte 1 the buffer's size in characters less 1 (256 more with byte 2 bit 1), byte 2
// bit 0 a folder the harness makes ("C:\F\" and the input's letters, digits, blanks and
// backslashes) rather than the value as it stands (UTF-16, little-endian); the rest the value.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "driver_fixture.h"
#include "file_dialogs/file_dialog.h"
#include "fuzz_check.h"
#include "context/context_open.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "winsim/files.h"

namespace {

using namespace zema;
using fuzzing::Check;

constexpr std::uint16_t kKinds[] = {ui::kFileOpenSettings, ui::kFileSaveSettings, ui::kFileProfile,
                                    ui::kFilePicture,      ui::kFileSaveOption,   ui::kFileOpenOption,
                                    ui::kFileExportSettings, ui::kFileSpoolFolder, 0};

// A folder name the harness makes from the input: "C:\F\" and the characters a folder name may
// hold without anything an INI read trims (no blank at either end, no doubled backslash).
std::u16string MadeFolder(const std::uint8_t* data, std::size_t size) {
  std::u16string folder = u"C:\\F\\";
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789 \\";
  for (std::size_t i = 0; i < size && folder.size() < MAX_PATH; ++i) {
    const char16_t c = static_cast<char16_t>(kLetters[data[i] % (sizeof kLetters - 1)]);
    if ((c == u'\\' || c == u' ') && (folder.back() == u'\\' || folder.back() == u' ')) continue;
    folder.push_back(c);
  }
  while (folder.size() > 5 && (folder.back() == u' ' || folder.back() == u'\\')) folder.pop_back();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static fuzzing::FixedContext fixed;
  DriverContext* context = fixed.get();
  // The settings INI's folder, as the first settings saved make it.
  static const bool folder_made = !fuzzing::PrinterMachineFileOnDriveC(PathGetSettingsIni(context)).empty();
  if (!folder_made) std::abort();
  UiPage page{};
  page.flags = kKinds[data[0] % std::size(kKinds)];
  const std::size_t capacity = 1 + data[1] + (data[2] & 2 ? 256 : 0);
  const bool made = data[2] & 1;
  std::u16string value;
  if (made) {
    value = MadeFolder(data + 3, size - 3);
  } else {
    for (std::size_t i = 3; i + 1 < size; i += 2) value.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    value = value.c_str();
  }
  const char16_t* key = ui::FileDialogFolderKey(&page);
  const char16_t* ini = PathGetSettingsIni(context);
  const char16_t* section = ContextGetPrinterSection(context);
  // Made with its folders: the host file of a name inside it.
  if (made) fuzzing::PrinterMachineFileOnDriveC((value + u"\\x").c_str());
  if (key) WritePrivateProfileStringW(section, key, value.c_str(), ini);
  // The value as the system reads it back.
  std::vector<char16_t> stored(2 * MAX_PATH + 8, u'\0');
  if (key) GetPrivateProfileStringW(section, key, u"", stored.data(), static_cast<DWORD>(stored.size()), ini);
  const std::u16string kept(stored.data());

  std::vector<char16_t> out(capacity, u'\xA5A5');
  const ULONGLONG changes = fuzzing::StoreChangeCount();
  const int length = ui::FileDialogRecallFolder(context, &page, out.data(), static_cast<int>(capacity));
  Check(fuzzing::StoreChangeCount() == changes, "recalling a dialog's folder stores nothing");
  Check(length >= 0 && static_cast<std::size_t>(length) < capacity, "a folder recalled fits the caller's buffer");
  Check(out[static_cast<std::size_t>(length)] == u'\0', "a folder recalled is ended at its length");
  if (length > 0) {
    Check(key && std::u16string(out.data()) == kept, "a folder recalled is the value stored");
    const DWORD attributes = GetFileAttributesW(out.data());
    Check(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY),
          "a folder recalled is a folder on the machine");
  }
  // A name longer than a file system takes (255 characters a component) makes no folder.
  const DWORD made_attributes = made ? GetFileAttributesW(value.c_str()) : INVALID_FILE_ATTRIBUTES;
  const bool folder_exists = made_attributes != INVALID_FILE_ATTRIBUTES && (made_attributes & FILE_ATTRIBUTE_DIRECTORY);
  if (key && folder_exists && kept == value && value.size() < capacity && value.size() <= MAX_PATH)
    Check(static_cast<std::size_t>(length) == value.size(), "a folder made and remembered is recalled whole");
  if (key) WritePrivateProfileStringW(section, key, nullptr, ini);
  std::error_code error;
  std::filesystem::remove_all(fuzzing::PrinterMachineFileOnDriveC(u"C:\\F\\x").parent_path(), error);
  return 0;
}
