// The administrator test: an access check of the caller's token against a descriptor that grants
// access to BUILTIN\Administrators alone.
#include <cstring>

#include "context/driver_context.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema {
namespace {

// SysIsAdminForContext decides whether the test runs at all; SysIsAdmin impersonates, opens a
// token, builds the descriptor and asks AccessCheck for kAdminAccess. One AdminCheckResources
// holds what these steps acquire, so a failing step just returns. A 0 therefore means either no
// administrator or a test that could not be completed.
constexpr DWORD kAdminAccess = 1;
constexpr DWORD kAllowedMask = 3;

// Everything the test acquires, released on every path.
struct AdminCheckResources {
  bool impersonating = false;
  HANDLE token = nullptr;
  PSID administrators = nullptr;
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;

  ~AdminCheckResources() {
    MemFree(acl);
    MemFree(descriptor);
    if (administrators) FreeSid(administrators);
    if (token) CloseHandle(token);
    if (impersonating) RevertToSelf();
  }
};

bool OpenCallerToken(AdminCheckResources& held) {
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &held.token)) return true;
  // Only a thread without a token falls back to the process token; another error ends the test.
  if (GetLastError() != ERROR_NO_TOKEN) return false;
  return OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &held.token) != FALSE;
}

bool BuildDescriptor(AdminCheckResources& held) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &held.administrators))
    return false;
  // ACCESS_ALLOWED_ACE already counts the SID's first DWORD, hence the subtraction: 8 + 12 + 16 -
  // 4 = 32 bytes for this two-part SID.
  const DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(held.administrators) - sizeof(DWORD);
  held.acl = static_cast<PACL>(MemAllocZero(acl_size));
  held.descriptor = MemAllocZero(SECURITY_DESCRIPTOR_MIN_LENGTH);
  if (!held.acl || !held.descriptor) return false;
  // The descriptor keeps pointers to the ACL and SID, so both must outlive the access check, which
  // also requires an owner and a group.
  return InitializeSecurityDescriptor(held.descriptor, SECURITY_DESCRIPTOR_REVISION) &&
         InitializeAcl(held.acl, acl_size, ACL_REVISION) &&
         AddAccessAllowedAce(held.acl, ACL_REVISION, kAllowedMask, held.administrators) &&
         SetSecurityDescriptorDacl(held.descriptor, TRUE, held.acl, FALSE) &&
         SetSecurityDescriptorGroup(held.descriptor, held.administrators, FALSE) &&
         SetSecurityDescriptorOwner(held.descriptor, held.administrators, FALSE);
}

}  // namespace

int SysIsAdmin() {
  AdminCheckResources held;
  // AccessCheck accepts only an impersonation token, so the thread must get one before the token
  // is opened.
  held.impersonating = ImpersonateSelf(SecurityImpersonation) != FALSE;
  if (!OpenCallerToken(held) || !BuildDescriptor(held) || !IsValidSecurityDescriptor(held.descriptor)) return 0;
  GENERIC_MAPPING mapping{1, 2, 0, 3};
  // Room for a PRIVILEGE_SET with one privilege: 4 + 4 + 12 = 20 bytes.
  alignas(8) BYTE privileges_buffer[20] = {};
  DWORD privileges_size = sizeof(privileges_buffer);
  DWORD granted = 0;
  BOOL status = FALSE;
  if (!AccessCheck(held.descriptor, held.token, kAdminAccess, &mapping,
                   reinterpret_cast<PPRIVILEGE_SET>(privileges_buffer), &privileges_size, &granted, &status))
    return 0;
  // AccessCheck's return value only says that the check ran; status holds its verdict.
  return status ? 1 : 0;
}

int SysIsAdminForContext(DriverContext* context) {
  // Without a context or work record the real test runs; an admin_check other than 1 answers 1
  // untested.
  if (!context || !context->work || context->work->admin_check == 1) return SysIsAdmin();
  return 1;
}

}  // namespace zema
