// Creation and access control of the shared client folder, and clearing of folders.
//
// The shared folder holds settings files that every user of the machine writes, so everyone may
// read, create and change the files in it. Only administrators and the system get full control:
// nobody else may change the folder's owner or DACL or delete what others wrote, and a file's
// creator keeps full control of what they made (they may delete and replace their own entries).
#include <cstring>
#include <iterator>

#include "clients/outside_clients.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "system/services.h"
#include "storage/folders.h"
#include "storage/ini_view.h"
#include "storage/path_text.h"

namespace zema {
namespace {

constexpr DWORD kFileAllAccess = 0x001F01FF;
// Read, write and execute without DELETE, WRITE_DAC and WRITE_OWNER.
constexpr DWORD kFileModifyOwnEntries = 0x001201BF;
constexpr BYTE kInherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
constexpr DWORD kReparsePoint = 0x00000400;  // FILE_ATTRIBUTE_REPARSE_POINT

struct AceRow {
  SID_IDENTIFIER_AUTHORITY authority;
  BYTE count;
  DWORD rids[2];
  BYTE flags;
  DWORD mask;
};

const AceRow kSharedFolderAces[] = {
    {SECURITY_NT_AUTHORITY, 2, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}, kInherit, kFileAllAccess},
    {SECURITY_NT_AUTHORITY, 1, {SECURITY_LOCAL_SYSTEM_RID, 0}, kInherit, kFileAllAccess},
    {SECURITY_CREATOR_SID_AUTHORITY, 1, {SECURITY_CREATOR_OWNER_RID, 0}, kInherit | INHERIT_ONLY_ACE, kFileAllAccess},
    {SECURITY_WORLD_SID_AUTHORITY, 1, {SECURITY_WORLD_RID, 0}, kInherit, kFileModifyOwnEntries},
};

PSID MakeSid(const AceRow& row) {
  PSID sid = nullptr;
  SID_IDENTIFIER_AUTHORITY authority = row.authority;
  if (!AllocateAndInitializeSid(&authority, row.count, row.rids[0], row.rids[1], 0, 0, 0, 0, 0, 0, &sid)) return nullptr;
  return sid;
}

bool IsDots(const char16_t* name) { return lstrcmpW(name, u".") == 0 || lstrcmpW(name, u"..") == 0; }

// Calls `visit(full path, find data)` for each entry of `folder` but "." and ".."; false when
// the listing could not be started or an entry's path would not fit.
template <class Visit>
bool ForEachEntry(const char16_t* folder, Visit visit) {
  char16_t pattern[MAX_PATH] = {};
  if (!PathCopyFits(pattern, MAX_PATH, folder) || !PathAppendAll(pattern, MAX_PATH, {u"\\*.*"})) return false;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    if (IsDots(data.cFileName)) continue;
    char16_t path[MAX_PATH] = {};
    if (PathCopyFits(path, MAX_PATH, folder) && PathAppendAll(path, MAX_PATH, {u"\\", data.cFileName}))
      visit(path, data);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}

void ApplyToChildren(const char16_t* folder, PSECURITY_DESCRIPTOR descriptor, int flags, SECURITY_INFORMATION kind) {
  ForEachEntry(folder, [&](const char16_t* path, const WIN32_FIND_DATAW& data) {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (flags & 2) SetFileSecurityW(path, kind, descriptor);
      // A link is never followed: its target lies outside the folder being secured.
      if ((flags & 4) && !(data.dwFileAttributes & kReparsePoint)) ApplyToChildren(path, descriptor, flags, kind);
    } else {
      SetFileSecurityW(path, kind, descriptor);
    }
  });
}

int Apply(const char16_t* path, int flags, PSECURITY_DESCRIPTOR descriptor, SECURITY_INFORMATION kind) {
  if (!descriptor) return 0;
  SetFileSecurityW(path, kind, descriptor);
  if (flags != 1) ApplyToChildren(path, descriptor, flags, kind);
  return 1;
}

}  // namespace

PSECURITY_DESCRIPTOR SysMakeEveryoneAccessSd() {
  PSID sids[std::size(kSharedFolderAces)] = {};
  DWORD acl_size = sizeof(ACL);
  bool ok = true;
  for (std::size_t i = 0; i < std::size(kSharedFolderAces); ++i) {
    sids[i] = MakeSid(kSharedFolderAces[i]);
    ok = ok && sids[i];
    if (sids[i]) acl_size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sids[i]);
  }
  auto* descriptor = static_cast<PSECURITY_DESCRIPTOR>(ok ? MemAllocZero(SECURITY_DESCRIPTOR_MIN_LENGTH) : nullptr);
  auto* acl = static_cast<PACL>(descriptor ? MemAllocZero(acl_size) : nullptr);
  ok = acl && InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
       InitializeAcl(acl, acl_size, ACL_REVISION);
  for (std::size_t i = 0; ok && i < std::size(kSharedFolderAces); ++i)
    ok = AddAccessAllowedAceEx(acl, ACL_REVISION, kSharedFolderAces[i].flags, kSharedFolderAces[i].mask, sids[i]);
  ok = ok && SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE);
  for (PSID sid : sids)
    if (sid) FreeSid(sid);
  if (!ok) {
    MemFree(acl);
    MemFree(descriptor);
    return nullptr;
  }
  return descriptor;
}

void SysFreeEveryoneAccessSd(PSECURITY_DESCRIPTOR descriptor) {
  if (!descriptor) return;
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  if (GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) && present && !defaulted) MemFree(acl);
  MemFree(descriptor);
}

PSECURITY_DESCRIPTOR SysMakeAdminOwnerSd() {
  PSID owner = MakeSid(kSharedFolderAces[0]);
  auto* descriptor = static_cast<PSECURITY_DESCRIPTOR>(owner ? MemAllocZero(SECURITY_DESCRIPTOR_MIN_LENGTH) : nullptr);
  if (descriptor && InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
      SetSecurityDescriptorOwner(descriptor, owner, FALSE))
    return descriptor;
  MemFree(descriptor);
  if (owner) FreeSid(owner);
  return nullptr;
}

void SysFreeAdminOwnerSd(PSECURITY_DESCRIPTOR descriptor) {
  if (!descriptor) return;
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner && !defaulted) FreeSid(owner);
  MemFree(descriptor);
}

int PathSetEveryoneAccess(const char16_t* path, int flags) {
  PSECURITY_DESCRIPTOR descriptor = SysMakeEveryoneAccessSd();
  const int built = Apply(path, flags, descriptor, DACL_SECURITY_INFORMATION);
  SysFreeEveryoneAccessSd(descriptor);
  return built;
}

int PathSetAdminOwner(const char16_t* path, int flags) {
  PSECURITY_DESCRIPTOR descriptor = SysMakeAdminOwnerSd();
  const int built = Apply(path, flags, descriptor, OWNER_SECURITY_INFORMATION);
  SysFreeAdminOwnerSd(descriptor);
  return built;
}

int PathCreateSharedDirOf(HANDLE printer) {
  char16_t folder[MAX_PATH] = {};
  if (!PathGetSharedDirOf(folder, MAX_PATH, printer)) return 0;
  const bool created = PathCreateDir(folder);
  SetFileAttributesW(folder, FILE_ATTRIBUTE_HIDDEN);
  PathSetAdminOwner(folder, 1);
  PathSetEveryoneAccess(folder, 1);
  return created ? 1 : 0;
}

int PathCreateSharedDir(DriverContext* context) { return PathCreateSharedDirOf(context ? context->printer : nullptr); }

int PathSecureSharedDirOf(HANDLE printer) {
  char16_t folder[MAX_PATH] = {};
  if (!PathGetSharedDirOf(folder, MAX_PATH, printer)) return 0;
  PathSetAdminOwner(folder, 0);
  return PathSetEveryoneAccess(folder, 0);
}

int PathSecureSharedSettings(DriverContext* context) {
  if (SysIsPerUserMode()) return PathSecureSharedDirOf(context ? context->printer : nullptr);
  BidiIniCreateFile(context);
  return 1;
}

bool PathClearDirectory(const char16_t* folder) {
  IniViewsChanged();
  return ForEachEntry(folder, [](const char16_t* path, const WIN32_FIND_DATAW& data) {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A link to a folder is removed as the link, never entered.
      if (!(data.dwFileAttributes & kReparsePoint)) PathClearDirectory(path);
      RemoveDirectoryW(path);
    } else {
      DeleteFileW(path);
    }
  });
}

int PathRemoveSharedDir(HANDLE) {
  char16_t folder[MAX_PATH] = {};
  if (!PathGetDefaultSharedDir(folder, MAX_PATH) || !PathClearDirectory(folder)) return 0;
  return RemoveDirectoryW(folder) ? 1 : 0;
}

}  // namespace zema
