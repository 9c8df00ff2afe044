// Strips what client-side-rendering queues left behind: "\\CSR|" sections of the settings INI
// files, their preset copies and the install INI files, and "\\CSR|" values of the job-code
// registry keys; and, for such a queue itself, the job-code values named after it.
#include "install/csr_cleanup.h"

#include <cstring>
#include <vector>

#include "context/model_record.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/ini_view.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema {
namespace {

constexpr char16_t kCsrPrefix[] = u"\\\\CSR|";
// The INI files are scanned as bytes, so this is a narrow string, and it includes the opening
// bracket to match a section header only.
constexpr char kCsrSection[] = "[\\\\CSR|";
// The length of kCsrPrefix without its terminator: two backslashes, three letters and the bar. It
// must change together with the prefix.
constexpr std::size_t kCsrPrefixChars = 6;
constexpr char16_t kMarkKey[] = u"CSRIniCorrectDone";
constexpr char16_t kJobCodeRoot[] = u"SOFTWARE\\ORVEN\\JOBCODE\\";
constexpr const char16_t* kUserJobCodeKeys[] = {u"JCBillingCode", u"JCDocBoxPassword", u"JCInfo1",  u"JCJobID",
                                                u"JCOwnerID",     u"JCPrintPassword",  u"JCUserID", u"JCUserName"};
constexpr const char16_t* kMachineJobCodeKeys[] = {u"JCDriverLanguage", u"JCDriverPDL", u"JCDriverVersion"};
constexpr char16_t kUserCodeIni[] = u"orvdrv.ini";
// The largest INI file the clean-up reads whole; settings INI files stay far below it.
constexpr DWORD kMaxIniBytes = 16u << 20;
constexpr char16_t kRewriteSuffix[] = u".csr~";
// The registry's limit for a value name, not counting the terminator.
constexpr DWORD kMaxValueNameChars = 16383;

// The lead bytes of two-byte Shift-JIS characters. The second byte of such a character can equal
// '[', as in 0x83 0x5B, and must not be taken for the start of a section.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The printer's records when the caller gave none.
class InfoOf {
 public:
  // Only records fetched here are kept in owned_ and freed by the destructor; those passed in stay
  // the caller's. get() answers null when there are neither records nor a printer to ask.
  InfoOf(HANDLE printer, const PRINTER_INFO_2W* info) : info_(info) {
    if (!info_ && printer) info_ = owned_ = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  }
  ~InfoOf() { MemFree(owned_); }
  // A copy would free the same records a second time.
  InfoOf(const InfoOf&) = delete;
  InfoOf& operator=(const InfoOf&) = delete;
  const PRINTER_INFO_2W* get() const { return info_; }

 private:
  const PRINTER_INFO_2W* info_;
  PRINTER_INFO_2W* owned_ = nullptr;
};

bool ReadWhole(const char16_t* file, std::vector<char>& bytes) {
  HANDLE handle = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(handle, nullptr);
  bool ok = size != INVALID_FILE_SIZE && size <= kMaxIniBytes;
  if (ok) {
    // One zero byte follows the contents, so the file's size is bytes.size() - 1 and a string
    // comparison near the end stops inside the buffer.
    bytes.assign(size + 1, 0);
    DWORD read = 0;
    ok = (size == 0 || ReadFile(handle, bytes.data(), size, &read, nullptr)) && read == size;
  }
  CloseHandle(handle);
  return ok;
}

// The file replaced whole: the bytes go to a file beside it that then takes its place, so a
// process killed on the way leaves the old file.
bool WriteWhole(const char16_t* file, const char* bytes, std::size_t size) {
  char16_t temporary[MAX_PATH] = {};
  // The temporary file has the same path plus a suffix, which keeps it in the same folder for the
  // later move. A path too long for the suffix fails before anything is written.
  if (!PathCopyFits(temporary, MAX_PATH, file) || !PathAppendAll(temporary, MAX_PATH, {kRewriteSuffix})) return false;
  HANDLE handle = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = (size == 0 || WriteFile(handle, bytes, static_cast<DWORD>(size), &written, nullptr)) && written == size;
  // The bytes are flushed to disk before the move puts them in the old file's place. The call
  // stands first so that it runs even after a failed write.
  ok = FlushFileBuffers(handle) && ok;
  CloseHandle(handle);
  const DWORD attributes = GetFileAttributesW(file);
  // MoveFileExW does not replace a read-only file, so the attribute is cleared, but only once the
  // new contents are completely written.
  if (ok && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(file, attributes & ~FILE_ATTRIBUTE_READONLY);
  ok = ok && MoveFileExW(temporary, file, MOVEFILE_REPLACE_EXISTING);
  if (!ok) DeleteFileW(temporary);
  IniViewsChanged();
  return ok;
}

bool StartsWithCsr(const char16_t* name) {
  // The length is tested first so that the comparison stays within a short name. Case matters
  // here, unlike in InstallIsCsrPrinter.
  return name && std::char_traits<char16_t>::length(name) >= kCsrPrefixChars &&
         std::char_traits<char16_t>::compare(name, kCsrPrefix, kCsrPrefixChars) == 0;
}

// The folder of the settings INI of the kind, with its backslash, and the INI itself.
bool SettingsFiles(HANDLE printer, const PRINTER_INFO_2W* info, int kind, char16_t* ini, char16_t* folder) {
  const int found = kind == kCorrectUserIni ? PathGetUserDirOf(folder, MAX_PATH, printer, info)
                                            : PathGetSettingsDirOf(folder, MAX_PATH, printer, info);
  // The backslash is added last, so callers can append a file name to the folder directly. A path
  // that is empty or does not fit makes the whole answer false.
  return found && folder[0] && PathGetSettingsIniOfInfo(ini, MAX_PATH, kind, printer, info) && ini[0] &&
         PathAppendAll(folder, MAX_PATH, {u"\\"});
}

// Strips the preset copies beside the settings INI; false when one could not be stripped, or
// there is none.
bool StripPresetCopies(const char16_t* ini, const char16_t* folder) {
  char16_t pattern[MAX_PATH] = {};
  const char16_t* name = PathGetFileName(ini);
  char16_t prefix[5] = {};
  // The count includes the terminator, so four characters are kept: for an INI named abcdef.ini
  // the search is for abcd*.zsr in the same folder.
  lstrcpynW(prefix, name, 5);
  if (!PathAppendAll(pattern, MAX_PATH, {folder, prefix, u"*.zsr"})) return false;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    char16_t copy[MAX_PATH] = {};
    // The first copy that fails ends the walk, and its failure becomes the answer.
    ok = PathJoinToFolder(copy, MAX_PATH, folder, data.cFileName) && IniStripCsrSections(copy);
  } while (ok && FindNextFileW(find, &data));
  FindClose(find);
  return ok;
}

void StripKeys(HKEY root, const char16_t* const* keys, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (!RegStripCsrValues(keys[i], root)) return;
}

int RemoveValues(HKEY root, const char16_t* const* keys, std::size_t count, const char16_t* name) {
  // An empty name would address the key's default value, so it is refused. Otherwise every key is
  // tried and the answer is 1, whether or not a value was there to delete.
  if (!name || !name[0]) return 0;
  for (std::size_t i = 0; i < count; ++i) RegDeleteValueIn(keys[i], root, name);
  return 1;
}

// On true the caller owns the opened key and must close it.
bool OpenJobCodeKey(const char16_t* sub_key, HKEY root, REGSAM access, HKEY* key) {
  char16_t path[128] = {};
  if (!PathAppendAll(path, 128, {kJobCodeRoot, sub_key})) return false;
  return RegOpenKeyExW(root, path, 0, access, key) == ERROR_SUCCESS;
}

}  // namespace

bool InstallLacksDsPrinterName(HANDLE printer) {
  if (!SysIsVistaOrLater() || !printer) return false;
  BYTE name[260] = {};
  DWORD type = 0, needed = 0;
  // Only the status counts; the name read is not used. Any failure to read it is taken as lacking
  // it.
  return GetPrinterDataExW(printer, u"DsSpooler", u"printerName", &type, name, sizeof name, &needed) != ERROR_SUCCESS;
}

bool InstallIsCsrPrinter(HANDLE printer, const PRINTER_INFO_2W* info) {
  if (!SysIsVistaOrLater()) return false;
  const InfoOf records(printer, info);
  if (!records.get() || !records.get()->pPrinterName) return false;
  const char16_t* name = records.get()->pPrinterName;
  if (std::char_traits<char16_t>::length(name) < kCsrPrefixChars) return false;
  char16_t head[kCsrPrefixChars + 1] = {};
  // The count includes the terminator, so exactly the six prefix characters are copied. A printer
  // named \\csr|pc1 gives the head \\csr|, which matches because the comparison ignores case.
  lstrcpynW(head, name, kCsrPrefixChars + 1);
  return lstrcmpiW(head, kCsrPrefix) == 0;
}

// Compacts the bytes in place: `out` never passes `in`, so nothing is overwritten before it is
// read. A matching header switches skipping on and the next '[' decides anew, so
// [A]x[\\CSR|q]y[B]z becomes [A]x[B]z. Answers 0 when the file cannot be read or rewritten, else
// 1.
int IniStripCsrSections(const char16_t* file) {
  std::vector<char> bytes;
  if (!file || !ReadWhole(file, bytes)) return 0;
  const std::size_t size = bytes.size() - 1;
  std::size_t out = 0;
  bool skipping = false, skipped = false;
  for (std::size_t in = 0; in < size;) {
    const unsigned char c = static_cast<unsigned char>(bytes[in]);
    if (IsLeadByte(c)) {
      // A lead byte that is the last byte of the file counts as one byte, which keeps the copy
      // from taking in the added zero.
      const std::size_t width = in + 1 < size ? 2 : 1;
      if (!skipping)
        for (std::size_t k = 0; k < width; ++k) bytes[out++] = bytes[in + k];
      in += width;
      continue;
    }
    if (c == '[') {
      skipping = std::strncmp(&bytes[in], kCsrSection, sizeof kCsrSection - 1) == 0;
      skipped = skipped || skipping;
    }
    if (!skipping) bytes[out++] = bytes[in];
    ++in;
  }
  // A file without such a section is left alone and counts as success.
  if (!skipped) return 1;
  return WriteWhole(file, bytes.data(), out) ? 1 : 0;
}

int InstallCheckCsrIniCorrection(HANDLE printer, const PRINTER_INFO_2W* info, int kind) {
  // No records and no INI file both mean that there is nothing to correct; only a path that cannot
  // be determined is a failure. Any text at all under the mark key counts as done.
  if (!info) return kCorrectionDone;
  char16_t ini[MAX_PATH] = {};
  if (!PathGetSettingsIniOfInfo(ini, MAX_PATH, kind, printer, info) || !ini[0]) return kCorrectionFailed;
  if (!PathFileExists(ini)) return kCorrectionDone;
  char16_t mark[8] = {};
  IniReadString(u"COMMON", kMarkKey, u"", mark, 8, ini);
  return mark[0] ? kCorrectionDone : kCorrectionNeeded;
}

int InstallCorrectCsrIni(HANDLE printer, const PRINTER_INFO_2W* info, int kind, int mark) {
  char16_t ini[MAX_PATH] = {}, folder[MAX_PATH] = {};
  if (!SettingsFiles(printer, info, kind, ini, folder)) return kCorrectionFailed;
  // The order matters: the preset copies are tried only after the INI itself was stripped, and the
  // mark is touched only when both succeeded. With `mark` 0, null is passed in place of a value.
  if (IniStripCsrSections(ini) && StripPresetCopies(ini, folder))
    IniWriteString(u"COMMON", kMarkKey, mark ? u"1" : nullptr, ini);
  return kCorrectionDone;
}

// Answers 1 only when the path cannot be built. A missing file gives 0, and so does one that could
// not be stripped. `system` selects the model's install INI in the system folder instead of the
// one in the printer's settings folder.
int InstallStripCsrInstallIni(HANDLE printer, const PRINTER_INFO_2W* info, int system) {
  char16_t file[MAX_PATH] = {};
  if (system) {
    if (!PathJoinSystemDir(file, MAX_PATH, ModelGetBuiltinRecord().install_ini) || !file[0]) return 1;
  } else {
    char16_t folder[MAX_PATH] = {};
    if (!PathGetSettingsDirOf(folder, MAX_PATH, printer, info) || !folder[0] ||
        !PathAppendAll(folder, MAX_PATH, {u"\\"}) || !PathJoinToFolder(file, MAX_PATH, folder, kUserCodeIni))
      return 1;
  }
  if (PathFileExists(file)) IniStripCsrSections(file);
  return 0;
}

bool RegStripCsrValues(const char16_t* sub_key, HKEY root) {
  HKEY key = nullptr;
  if (!OpenJobCodeKey(sub_key, root, KEY_ALL_ACCESS, &key)) return false;
  DWORD longest = 0;
  const bool ok = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest,
                                   nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  // Room for the longest name a value can have, whatever the key reports.
  longest = kMaxValueNameChars;
  std::vector<char16_t> name(longest + 1);
  // Deleting a value shifts the indexes of those after it, so each deletion starts the enumeration
  // again at 0. The loop ends when a pass finds no matching value or when a deletion fails;
  // repeating after a failure would meet the same value forever.
  for (bool deleted = ok; deleted;) {
    deleted = false;
    for (DWORD index = 0;; ++index) {
      // RegEnumValueW replaces this with the length of the name it found, so the full capacity
      // must be set again before each call.
      DWORD chars = longest + 1;
      if (RegEnumValueW(key, index, name.data(), &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      if (!StartsWithCsr(name.data())) continue;
      deleted = RegDeleteValueW(key, name.data()) == ERROR_SUCCESS;
      break;
    }
  }
  RegCloseKey(key);
  return ok;
}

// HKEY_CURRENT_USER belongs to the account this runs under; the values of other users stay.
void InstallStripCsrUserJobCodeValues() {
  StripKeys(HKEY_CURRENT_USER, kUserJobCodeKeys, std::size(kUserJobCodeKeys));
}
void InstallStripCsrMachineJobCodeValues() {
  StripKeys(HKEY_LOCAL_MACHINE, kMachineJobCodeKeys, std::size(kMachineJobCodeKeys));
}
int InstallRemoveUserJobCodeValues(const char16_t* printer_name) {
  return RemoveValues(HKEY_CURRENT_USER, kUserJobCodeKeys, std::size(kUserJobCodeKeys), printer_name);
}
int InstallRemoveMachineJobCodeValues(const char16_t* printer_name) {
  return RemoveValues(HKEY_LOCAL_MACHINE, kMachineJobCodeKeys, std::size(kMachineJobCodeKeys), printer_name);
}

bool RegDeleteValueIn(const char16_t* sub_key, HKEY root, const char16_t* value) {
  HKEY key = nullptr;
  // The right to set values is enough to delete one, so no wider access is asked for. A missing
  // key and a missing value both answer false.
  if (!OpenJobCodeKey(sub_key, root, KEY_SET_VALUE, &key)) return false;
  const bool deleted = RegDeleteValueW(key, value) == ERROR_SUCCESS;
  RegCloseKey(key);
  return deleted;
}

// Answers 1 only when there is no printer or no printer name; the results of the single steps are
// not passed on. `type` chooses the steps: kCsrQueueValues deletes just the values named after the
// printer and touches no file, while the other types strip the shared INI and the machine's keys,
// plus whatever the conditions below admit.
int InstallCleanupCsr(HANDLE printer, const PRINTER_INFO_2W* info, int mark, int type) {
  if (!printer) return 1;
  const InfoOf records(printer, info);
  const PRINTER_INFO_2W* printer_info = records.get();
  if (!printer_info || !printer_info->pPrinterName) return 1;
  if (type == kCsrQueueValues) {
    InstallRemoveMachineJobCodeValues(printer_info->pPrinterName);
    InstallRemoveUserJobCodeValues(printer_info->pPrinterName);
    return 0;
  }
  InstallCorrectCsrIni(printer, printer_info, kCorrectSharedIni, mark);
  // A printer being initialised leaves out both per-user steps, this INI and the user's job-code
  // keys further down.
  if (type != kCsrPrinterInitialised) InstallCorrectCsrIni(printer, printer_info, kCorrectUserIni, mark);
  if (type != kCsrConnectionAdded) {
    InstallStripCsrInstallIni(printer, printer_info, 0);
    InstallStripCsrInstallIni(printer, printer_info, 1);
  }
  InstallStripCsrMachineJobCodeValues();
  if (type != kCsrPrinterInitialised) InstallStripCsrUserJobCodeValues();
  return 0;
}

int InstallRemoveCsrSections(HANDLE printer, const PRINTER_INFO_2W* info) {
  // The lock object lives until the return, so it spans all the files and keys the clean-up
  // changes.
  SettingsLock lock(nullptr);
  InstallCleanupCsr(printer, info, 0, kCsrSections);
  return 0;
}

int InstallRemoveJobCodeValues(HANDLE printer, const PRINTER_INFO_2W* info) {
  // The 0 for `mark` has no effect here, because this type returns before any INI file is handled.
  InstallCleanupCsr(printer, info, 0, kCsrQueueValues);
  return 0;
}

}  // namespace zema
