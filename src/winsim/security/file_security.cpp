// The security of files: Windows would enforce it, the host cannot, so each file's descriptor is
// kept in a store under the machine root (security/, one self-relative descriptor per file, keyed
// by the file's full path without regard to case) and handed back as it was set.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "internal/faults.h"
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
  std::vector<BYTE> users = MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS});
  std::vector<BYTE> admins = AdministratorsSid();
  std::vector<BYTE> system = SystemSid();
  DWORD size = 8 + 3 * 8 + static_cast<DWORD>(admins.size() + system.size() + users.size());
  parts.dacl.resize(size);
  auto* acl = reinterpret_cast<PACL>(parts.dacl.data());
  InitializeAcl(acl, size, ACL_REVISION);
  AddAccessAllowedAce(acl, ACL_REVISION, kFileAllAccess, admins.data());
  AddAccessAllowedAce(acl, ACL_REVISION, kFileAllAccess, system.data());
  AddAccessAllowedAce(acl, ACL_REVISION, kFileReadExecute, users.data());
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

// Serialises readers and writers of the store across processes.
class StoreLock {
 public:
  StoreLock() {
    std::error_code ec;
    std::filesystem::create_directories(StoreFolder(), ec);
    fd_ = open((StoreFolder() / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~StoreLock() {
    if (fd_ >= 0) close(fd_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int fd_ = -1;
};

DescriptorParts LoadStored(const std::u16string& full_path) {
  std::ifstream in(StoreFile(full_path), std::ios::binary);
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A damaged entry is as good as none: the file has its default security again.
  if (auto parts = ReadSelfRelative(bytes.data(), bytes.size())) return *parts;
  return DefaultFileDescriptor();
}

bool SaveStored(const std::u16string& full_path, const DescriptorParts& parts) {
  std::vector<BYTE> bytes = WriteSelfRelative(parts);
  std::filesystem::path file = StoreFile(full_path);
  std::filesystem::path temp = file;
  temp += ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  return !ec;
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
  StoreLock lock;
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
  if (!SaveStored(full, stored)) {
    SetLastError(ERROR_WRITE_FAULT);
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
    StoreLock lock;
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
