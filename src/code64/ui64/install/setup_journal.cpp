#include "install/setup_journal.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "clients/install_services.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "install/package_apply.h"
#include "storage/folders.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "storage/version_convert.h"
#include "winsim/crypt.h"

namespace zema {
namespace {

// The section as prepared, sealed with the machine's data protection.
constexpr char16_t kKeptSection[] = u"InstallPreparedSection";
// The devmode the set-up answered, until the spooler has stored it.
constexpr char16_t kSetUpDevmode[] = u"InstallDefaultDevmode";
// The package a refused set-up would have applied, for whoever added the printer to read.
constexpr char16_t kRefusedPackage[] = u"InstallRefusedPackage";
// A section longer than this is not kept: it is no section an administrator prepares.
constexpr DWORD kJournalSectionChars = 16384;
constexpr DWORD kSealedBytes = kJournalSectionChars * sizeof(char16_t) + 1024;

void Wipe(std::vector<char16_t>& text) {
  volatile char16_t* wipe = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) wipe[i] = 0;
}

// The machine's registry holds what the set-up writes for the driver (its driver key, the
// job-code store's driver information): a hive that cannot be read answers its error.
LONG MachineRegistryError() {
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &key);
  if (opened == ERROR_SUCCESS) RegCloseKey(key);
  return opened == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : opened;
}

// The section's lines as GetPrivateProfileSectionW gives them (each ended by a zero, a zero
// after the last); empty for an empty section or one too long to keep.
std::vector<char16_t> ReadSection(const char16_t* ini, const char16_t* section) {
  std::vector<char16_t> text(kJournalSectionChars, u'\0');
  const DWORD chars = GetPrivateProfileSectionW(section, text.data(), kJournalSectionChars, ini);
  if (chars == 0 || chars >= kJournalSectionChars - 2) {
    Wipe(text);
    return {};
  }
  text.resize(chars + 1);
  return text;
}

void KeepSection(HANDLE printer, std::vector<char16_t>& text) {
  DATA_BLOB in{static_cast<DWORD>(text.size() * sizeof(char16_t)), reinterpret_cast<BYTE*>(text.data())};
  DATA_BLOB sealed{};
  const BOOL ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr,
                                   CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN, &sealed);
  Wipe(text);
  // Without the seal nothing is kept: the section may hold secrets.
  if (ok && sealed.pbData && sealed.cbData <= kSealedBytes) PrnDataWriteBinary(printer, sealed.pbData, sealed.cbData, kKeptSection);
  if (sealed.pbData) LocalFree(sealed.pbData);
}

// The section a cut set-up kept, written back over what that set-up left of it.
bool PutBackSection(HANDLE printer, const char16_t* ini, const char16_t* section) {
  std::vector<BYTE> sealed(kSealedBytes);
  DWORD read = 0;
  if (!PrnDataReadValue(printer, sealed.data(), kSealedBytes, kKeptSection, &read) || read == 0) return false;
  DATA_BLOB in{read, sealed.data()};
  DATA_BLOB plain{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain)) return false;
  const DWORD chars = plain.cbData / sizeof(char16_t);
  std::vector<char16_t> text;
  // Only a list of lines ended by two zeros is written back.
  if (plain.pbData && plain.cbData % 2 == 0 && chars >= 2) {
    text.assign(reinterpret_cast<const char16_t*>(plain.pbData), reinterpret_cast<const char16_t*>(plain.pbData) + chars);
    if (text[chars - 1] != 0 || text[chars - 2] != 0) text.clear();
  }
  if (plain.pbData) {
    volatile BYTE* wipe = plain.pbData;
    for (DWORD i = 0; i < plain.cbData; ++i) wipe[i] = 0;
    LocalFree(plain.pbData);
  }
  if (text.empty()) return false;
  PathClearReadOnly(ini);
  const BOOL written = WritePrivateProfileSectionW(section, text.data(), ini);
  Wipe(text);
  return written != FALSE;
}

}  // namespace

bool InstallRefuseDamagedPackage(DriverContext* context) {
  if (!context || !context->work) return false;
  // A damaged package would be applied value by value: refused before anything is written, with
  // the package named; the set-up runs once it is mended or no longer named.
  char16_t damaged[MAX_PATH] = {};
  if (!InstallFindDamagedPackage(context, damaged)) {
    PrnDataDeleteValue(context->printer, kRefusedPackage);
    return false;
  }
  PrnDataWriteText(context->printer, kRefusedPackage, damaged);
  SetLastError(ERROR_INVALID_DATA);
  return true;
}

bool InstallSetUpBegin(DriverContext* context) {
  if (!context || !context->work) return false;
  if (const LONG error = MachineRegistryError()) {
    SetLastError(static_cast<DWORD>(error));
    return false;
  }
  HANDLE printer = context->printer;
  UiWork* work = context->work;
  DWORD before = 0, read = 0;
  const bool marked = PrnDataReadValue(printer, &before, sizeof before, IniGetBatchInstallSection(), &read) && read == sizeof before;
  const char16_t* ini = InstallGetSystemIniPath(context);
  const char16_t* section = ContextGetPrinterSection(context);
  const bool with_section = ini && ini[0] && section && section[0];
  // A cut set-up's section is put back first: it may name the package the check must see. The
  // section put back is the one an administrator prepared, so a refusal leaves it so.
  const bool put_back = with_section && !marked && PutBackSection(printer, ini, section);
  if (InstallRefuseDamagedPackage(context)) return false;
  if (with_section && !put_back) {
    std::vector<char16_t> prepared = ReadSection(ini, section);
    if (prepared.empty())
      PrnDataDeleteValue(printer, kKeptSection);
    else
      KeepSection(printer, prepared);
  }
  // The mark the set-up ends with otherwise keeps the value it had.
  work->setup_done_set = marked ? 1 : 0;
  work->setup_done_value = marked ? static_cast<std::int32_t>(before) : 0;
  if (marked) PrnDataDeleteValue(printer, IniGetBatchInstallSection());
  work->setup_running = 1;
  return true;
}

void InstallSetUpEnd(DriverContext* context) {
  if (!context || !context->work || !context->work->setup_running) return;
  UiWork* work = context->work;
  work->setup_running = 0;
  PrnDataDeleteValue(context->printer, kKeptSection);
  const DWORD value = work->setup_done_set ? static_cast<DWORD>(work->setup_done_value) : 0;
  PrnDataWriteBinary(context->printer, &value, sizeof value, IniGetBatchInstallSection());
}

bool InstallIsSetUpComplete(HANDLE printer) {
  DWORD value = 0, read = 0;
  return PrnDataReadValue(printer, &value, sizeof value, IniGetBatchInstallSection(), &read) && read == sizeof value;
}

void InstallKeepSetUpDevmode(DriverContext* context, const std::uint8_t* devmode) {
  if (!context || !context->work || !context->work->setup_running || !devmode) return;
  PrnDataWriteBinary(context->printer, devmode, DevmodeGetSize(), kSetUpDevmode);
}

bool InstallReadSetUpDevmode(HANDLE printer, std::uint8_t* output) {
  const DWORD size = DevmodeGetSize();
  std::vector<std::uint8_t> kept(size);
  DWORD read = 0;
  // A devmode of another size or an older model version is no answer: the set-up runs again.
  if (!output || !PrnDataReadValue(printer, kept.data(), size, kSetUpDevmode, &read) || read != size ||
      DevmodeCheckVersion(kept.data()) != 0)
    return false;
  std::memcpy(output, kept.data(), size);
  return true;
}

}  // namespace zema
