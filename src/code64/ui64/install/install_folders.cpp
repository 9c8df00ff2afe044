/*
 * Takes folder settings out of a section of an install INI and stores them as data of the driver
 * or of the printer. Two entry points pick the INI, the driver's or the system one, and pass it to
 * one routine for the directory keys; the spool folder has its own routine. A shared or spool
 * folder has its leading macro expanded, must then pass the usability test, and only then is
 * stored. Once a section is processed its keys are deleted, accepted or not, so a later run finds
 * no key and leaves the stored data alone.
 */
#include "install/install_folders.h"

#include "install/system_ini.h"

#include <cwchar>
#include <string>
#include <string_view>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "system/services.h"
#include "storage/ini_access.h"
#include "storage/folders.h"
#include "storage/paths.h"
#include "storage/printer_data.h"

namespace zema {
namespace {

constexpr char16_t kDirectory[] = u"ZEMADirectory";
constexpr char16_t kDirectoryClient[] = u"ZEMADirectoryClient";
constexpr char16_t kSpoolDirectory[] = u"SpoolDirectory";
constexpr char16_t kSpoolDirectoryAll[] = u"SpoolDirectoryAll";
constexpr char16_t kSystemDrive[] = u"%SYSTEMDRIVE%";
constexpr char16_t kSystemRoot[] = u"%SYSTEMROOT%";
// The shared folder gets "_zema" appended; the spool folder is taken as it is.
constexpr std::size_t kSharedFolderLimit = 214;
constexpr std::size_t kSpoolFolderLimit = 239;

// File rights of the write test (the access mask of a folder: add a file).
constexpr DWORD kFileAddFile = 0x0002;
constexpr DWORD kFileGenericRead = 0x120089, kFileGenericWrite = 0x120116, kFileGenericExecute = 0x1200A0;
constexpr DWORD kFileAllAccess = 0x1F01FF;

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && SysEqualNoCase(text.substr(0, prefix.size()), prefix);
}

// A leading "%SYSTEMDRIVE%" becomes the Windows folder's drive, and (where allowed) a leading
// "%SYSTEMROOT%" the Windows folder.
std::u16string ExpandLeadingMacro(const char16_t* value, bool allow_root) {
  std::u16string text(value);
  char16_t windows[MAX_PATH] = {};
  // Without a Windows folder the macro stays in the text, which then begins with "%" and fails the
  // drive test of InstallIsUsableFolder.
  if (PathGetWindowsDir(windows, MAX_PATH) == 0) return text;
  if (StartsWithNoCase(text, kSystemDrive)) {
    // Only the drive letter and colon are taken: with "C:\Windows", "%SYSTEMDRIVE%\Spool" becomes
    // "C:\Spool".
    text.replace(0, std::char_traits<char16_t>::length(kSystemDrive), std::u16string_view(windows, 2));
  } else if (allow_root && StartsWithNoCase(text, kSystemRoot)) {
    text.replace(0, std::char_traits<char16_t>::length(kSystemRoot), windows);
  }
  return text;
}

// Compares whole path parts, so "a\..\b" is caught while "a..b" passes. Both kinds of slash
// separate parts, as Windows accepts either.
bool HasDotPart(std::u16string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = path.size();
    const std::u16string_view part = path.substr(start, end - start);
    if (part == u"." || part == u"..") return true;
    start = end + 1;
  }
  return false;
}

// Whether the caller's token may add files to the folder by the folder's stored security. A
// folder whose security cannot be read (the system keeps none for it) is judged by its existence.
bool MayAddFiles(const char16_t* folder) {
  // AccessCheck rejects a descriptor that lacks an owner or a group, so both are asked for along
  // with the access list.
  const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  // The first call has no buffer and serves only to learn the size.
  GetFileSecurityW(folder, wanted, nullptr, 0, &needed);
  if (needed == 0) return true;
  std::string descriptor(needed, '\0');
  if (!GetFileSecurityW(folder, wanted, descriptor.data(), needed, &needed)) return true;
  // AccessCheck works only with an impersonation token, so the thread takes on a copy of its own
  // process's identity until the check is over.
  const bool impersonating = ImpersonateSelf(SecurityImpersonation) != FALSE;
  HANDLE token = nullptr;
  bool allowed = true;
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) ||
      OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    GENERIC_MAPPING mapping{kFileGenericRead, kFileGenericWrite, kFileGenericExecute, kFileAllAccess};
    // Room for a PRIVILEGE_SET with one entry: 8 bytes of header and 12 for the entry.
    alignas(8) BYTE privileges[20] = {};
    DWORD privileges_size = sizeof privileges;
    DWORD granted = 0;
    BOOL status = FALSE;
    // The return value tells only whether the check could be made; the verdict is in status.
    if (AccessCheck(descriptor.data(), token, kFileAddFile, &mapping, reinterpret_cast<PPRIVILEGE_SET>(privileges),
                    &privileges_size, &granted, &status))
      allowed = status != FALSE;
    CloseHandle(token);
  }
  if (impersonating) RevertToSelf();
  return allowed;
}

// Deletes every line of a key of the install INI, keeping the file's time as the mode says.
void DeleteKey(const char16_t* section, const char16_t* key, const char16_t* ini, int keep_time_mode) {
  IniDeleteKeyAll(section, key, ini, keep_time_mode);
}

}  // namespace

// Accepts only an absolute path on a drive letter, such as "D:\Spool"; relative paths, network
// paths and unexpanded macros fail. The folder must already exist, as nothing here creates it.
bool InstallIsUsableFolder(const char16_t* folder) {
  if (!folder) return false;
  const std::u16string_view path(folder);
  const bool drive_rooted = path.size() >= 3 && path[1] == u':' && path[2] == u'\\' &&
                            ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
  // The order matters: substr(3) throws on a text shorter than three characters, which the drive
  // test has already turned away.
  if (!drive_rooted || path.size() >= MAX_PATH || HasDotPart(path.substr(3))) return false;
  char16_t root[4] = {path[0], u':', u'\\', 0};
  // The drive must be one of the machine's: its root is a folder.
  const DWORD root_attributes = GetFileAttributesW(root);
  if (root_attributes == INVALID_FILE_ATTRIBUTES || !(root_attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  const DWORD attributes = GetFileAttributesW(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  return MayAddFiles(folder);
}

int InstallApplyDirectoryKeys(HANDLE printer, const char16_t* section, const char16_t* ini, const PRINTER_INFO_2W* info,
                              int keep_time_mode) {
  if (!section || !ini) return 0;
  SettingsLock lock(nullptr);
  char16_t value[MAX_PATH + 1] = {};
  IniReadString(section, kDirectory, kIniNotSet, value, MAX_PATH + 1, ini);
  // Three cases are kept apart: a missing key reads as kIniNotSet and changes nothing, an empty
  // value clears the stored folder, and other text is tried as a folder.
  if (value[0] != u'\0' && std::u16string_view(value) != kIniNotSet) {
    std::u16string folder = ExpandLeadingMacro(value, true);
    if (InstallIsUsableFolder(folder.c_str())) {
      // The folder is not empty here, since it passed the test, so back() is valid. "C:\Data" and
      // "C:\Data\" both end up as "C:\Data\_zema".
      if (folder.back() != u'\\') folder += u'\\';
      if (folder.size() < kSharedFolderLimit) {
        folder += u"_zema";
        // The size is in bytes and includes the terminator: 13 characters make 28 bytes.
        PrnDataWriteDriverKey(u"_ZEMADirectory", folder.c_str(),
                              static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t)));
      }
    } else {
      OutputDebugStringW(u"zema: install INI folder refused (ZEMADirectory)");
    }
  } else if (value[0] == u'\0') {
    PrnDataWriteDriverKey(u"_ZEMADirectory", u"", sizeof(char16_t));
  }
  // Deleted only after the value has been read and handled; a refused folder goes too, so it is
  // not tried again.
  DeleteKey(section, kDirectory, ini, keep_time_mode);

  // The folder for connections is a text the connections take as it is; only a local printer
  // publishes one.
  const bool local = info ? info->pServerName == nullptr || info->pServerName[0] == u'\0'
                          : SysIsLocalPrinter(printer) != 0;
  if (local) {
    IniReadString(section, kDirectoryClient, kIniNotSet, value, MAX_PATH + 1, ini);
    if (value[0] != u'\0' && std::u16string_view(value) != kIniNotSet) PrnDataWriteText(printer, u"_ZEMADirectoryClient", value);
  }
  // Runs for connections as well, although they publish nothing.
  DeleteKey(section, kDirectoryClient, ini, keep_time_mode);
  return 1;
}

// No printer record is passed on, so whether the printer is local is asked of the handle. A
// missing INI counts as nothing to do and gives 1.
int InstallApplyDriverIniDirectories(HANDLE printer, const char16_t* section, DriverContext* context) {
  const char16_t* ini = PathGetDriverIni(context);
  if (!ini || !*ini || !PathFileExists(ini)) return 1;
  return InstallApplyDirectoryKeys(printer, section, ini, nullptr, 1);
}

int InstallApplySystemIniDirectories(HANDLE printer, const char16_t* section, const PRINTER_INFO_2W* info) {
  char16_t ini[MAX_PATH] = {};
  if (!InstallBuildSystemIniPath(ini, MAX_PATH)[0]) return 1;
  if (GetFileAttributesW(ini) == INVALID_FILE_ATTRIBUTES) return 1;
  return InstallApplyDirectoryKeys(printer, section, ini, info, 0);
}

// Unlike the shared folder, the spool folder is stored with no backslash or suffix added.
int InstallApplySpoolDirectory(const char16_t* ini, const char16_t* section, DriverContext* context,
                               int keep_time_mode) {
  if (!ini || !*ini || !section || GetFileAttributesW(ini) == INVALID_FILE_ATTRIBUTES) return 1;
  SettingsLock lock(nullptr);
  char16_t value[MAX_PATH + 1] = {};
  char16_t all[32] = {};
  IniReadString(section, kSpoolDirectory, kIniNotSet, value, MAX_PATH + 1, ini);
  IniReadString(section, kSpoolDirectoryAll, u"OFF", all, 32, ini);
  // The match is exact, so "on" or a missing key means the folder is for this printer alone.
  const bool machine_wide = std::u16string_view(all) == u"ON";
  if (value[0] != u'\0' && std::u16string_view(value) != kIniNotSet) {
    // "%SYSTEMROOT%" is not expanded for the spool folder, so a value that begins with it is
    // refused below.
    const std::u16string folder = ExpandLeadingMacro(value, false);
    if (InstallIsUsableFolder(folder.c_str()) && folder.size() < kSpoolFolderLimit) {
      // With "ON" the folder goes to the driver's key; otherwise it goes to the printer's own
      // data, which takes a context to reach.
      if (machine_wide)
        PrnDataWriteDriverKey(kSpoolDirectory, folder.c_str(), static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t)));
      else if (context)
        PrnDataWriteText(context->printer, kSpoolDirectory, folder.c_str());
    } else {
      OutputDebugStringW(u"zema: install INI folder refused (SpoolDirectory)");
    }
  } else if (value[0] == u'\0' && machine_wide) {
    // An empty value clears only the driver-wide folder; without "ON" the printer's own entry
    // stays as it is.
    PrnDataWriteDriverKey(kSpoolDirectory, u"", sizeof(char16_t));
  }
  DeleteKey(section, kSpoolDirectory, ini, keep_time_mode);
  DeleteKey(section, kSpoolDirectoryAll, ini, keep_time_mode);
  return 1;
}

}  // namespace zema
