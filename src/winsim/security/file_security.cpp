// The security of files: Windows would enforce it, the host cannot, so each file's descriptor is
// kept in a store under the machine root (security/, one self-relative descriptor per file, keyed
// by the file's full path without regard to case) and handed back as it was set.

#include <cstring>
#include <sstream>

#include "internal/faults.h"
#include "internal/host_files.h"
#include "internal/paths.h"
#include "internal/security.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/machine.h"
#include "winsim/security.h"

namespace winsim::internal {
namespace {

// Rights a file's default descriptor grants (all rights of a file; read and execute).
constexpr DWORD kFileAllAccess = 0x001F01FFu;
constexpr DWORD kFileReadExecute = 0x001200A9u;

// What a file has before anyone set its security: administrators and the system may do
// everything, users may read and run it.
DescriptorParts DefaultFileDescriptor() {
  DescriptorParts parts;
  parts.control = SE_DACL_PRESENT;
  parts.owner = AdministratorsSid();
  parts.group = SystemSid();
  parts.dacl_present = true;
  parts.dacl = AllowingAcl({{AdministratorsSid(), kFileAllAccess},
                            {SystemSid(), kFileAllAccess},
                            {MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}), kFileReadExecute}});
  return parts;
}

std::filesystem::path StoreFolder() { return MachineRoot() / "security"; }

std::filesystem::path StoreFile(const std::u16string& full_path) {
  std::u16string key;
  for (char16_t c : full_path) key.push_back(UpperChar(c));
  ULONGLONG hash = 1469598103934665603ULL;
  for (char16_t c : key) hash = (hash ^ c) * 1099511628211ULL;
  std::ostringstream name;
  name << std::hex << hash << ".sd";
  return StoreFolder() / name.str();
}

DescriptorParts LoadStored(const std::u16string& full_path) {
  std::vector<BYTE> bytes;
  ReadHostFile(StoreFile(full_path), bytes);
  // A damaged entry is as good as none: the file has its default security again.
  if (auto parts = ReadSelfRelative(bytes.data(), bytes.size())) return *parts;
  return DefaultFileDescriptor();
}

DWORD SaveStored(const std::u16string& full_path, const DescriptorParts& parts) {
  std::vector<BYTE> bytes = WriteSelfRelative(parts);
  return ReplaceHostFile(StoreFile(full_path), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The full path of an existing file; false with the last error set when there is none.
bool ExistingFile(LPCWSTR name, std::u16string& full) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  ResolvedPath resolved = ResolvePath(WideView(name));
  if (resolved.error || !resolved.exists) {
    SetLastError(resolved.error ? resolved.error : resolved.parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return false;
  }
  full = resolved.full;
  return true;
}

constexpr WORD kDaclControl = SE_DACL_PRESENT | SE_DACL_DEFAULTED | SE_DACL_AUTO_INHERITED | SE_DACL_PROTECTED;

}  // namespace
}  // namespace winsim::internal

using namespace winsim::internal;

WINSIM_API BOOL WINAPI SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                                        PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  if (FailNow("SetFileSecurityW")) return FALSE;
  std::u16string full;
  if (!ExistingFile(lpFileName, full)) return FALSE;
  auto given = ReadDescriptor(pSecurityDescriptor);
  if (!given) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  // Changing the audit list needs a privilege no token here holds.
  if (SecurityInformation & SACL_SECURITY_INFORMATION) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
  }
  // Serialises readers and writers of the store across processes.
  HostFileLock lock(StoreFolder() / ".lock", true);
  if (lock.error()) {
    SetLastError(lock.error());
    return FALSE;
  }
  DescriptorParts stored = LoadStored(full);
  if (SecurityInformation & OWNER_SECURITY_INFORMATION) {
    if (given->owner.empty()) {
      SetLastError(ERROR_INVALID_SECURITY_DESCR);
      return FALSE;
    }
    stored.owner = given->owner;
  }
  if (SecurityInformation & GROUP_SECURITY_INFORMATION) {
    if (given->group.empty()) {
      SetLastError(ERROR_INVALID_SECURITY_DESCR);
      return FALSE;
    }
    stored.group = given->group;
  }
  if (SecurityInformation & DACL_SECURITY_INFORMATION) {
    stored.dacl_present = given->dacl_present;
    stored.dacl = given->dacl;
    stored.control = (stored.control & ~kDaclControl) | (given->control & kDaclControl);
  }
  if (DWORD error = SaveStored(full, stored)) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

WINSIM_API BOOL WINAPI GetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                                        PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength,
                                        LPDWORD lpnLengthNeeded) {
  if (!lpnLengthNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string full;
  if (!ExistingFile(lpFileName, full)) return FALSE;
  if (RequestedInformation & SACL_SECURITY_INFORMATION) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
  }
  DescriptorParts stored;
  {
    HostFileLock lock(StoreFolder() / ".lock", false);
    stored = LoadStored(full);
  }
  DescriptorParts answer;
  if (RequestedInformation & OWNER_SECURITY_INFORMATION) answer.owner = stored.owner;
  if (RequestedInformation & GROUP_SECURITY_INFORMATION) answer.group = stored.group;
  if (RequestedInformation & DACL_SECURITY_INFORMATION) {
    answer.dacl_present = stored.dacl_present;
    answer.dacl = stored.dacl;
    answer.control = stored.control & kDaclControl;
  }
  std::vector<BYTE> bytes = WriteSelfRelative(answer);
  *lpnLengthNeeded = static_cast<DWORD>(bytes.size());
  if (!pSecurityDescriptor || nLength < bytes.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(pSecurityDescriptor, bytes.data(), bytes.size());
  return TRUE;
}
