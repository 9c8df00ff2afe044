// Access checks: a token against a descriptor's DACL, as the system evaluates it — entries in
// order, a denial of a right not yet granted refuses it, the owner may always read and change
// the DACL, and a missing or null DACL lets everyone do everything.
#include <cstring>

#include "internal/security.h"
#include "security/token.h"
#include "winsim/errors.h"
#include "winsim/security.h"

namespace {

// Works out which rights a token gets from a security descriptor. AccessCheck validates its
// arguments, has GrantedRights walk the DACL, and turns the resulting mask into a yes or no.
// Generic rights are replaced by specific ones through MapGenericMask before any comparison,
// because the walk compares bits and a generic bit would match nothing. No state is kept between
// calls.
constexpr DWORD kGenericBits = GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL;

// Maps a copy, so the caller's mask stays as it was. The const_cast only satisfies the API's
// signature; MapGenericMask reads the mapping and doesn't write to it.
DWORD MapRights(DWORD mask, const GENERIC_MAPPING& mapping) {
  MapGenericMask(&mask, const_cast<GENERIC_MAPPING*>(&mapping));
  return mask;
}

}  // namespace

namespace winsim::internal {

// Without MAXIMUM_ALLOWED the result may be only part of what was asked, so the caller must
// compare it with the request.
DWORD GrantedRights(const DescriptorParts& parts, const Token& token, DWORD wanted, const GENERIC_MAPPING& mapping) {
  const bool maximum = (wanted & MAXIMUM_ALLOWED) != 0;
  // For a maximum request every non-generic right counts as asked, so the walk collects whatever
  // the entries give.
  const DWORD asked = maximum ? 0xFFFFFFFFu & ~(MAXIMUM_ALLOWED | kGenericBits) : MapRights(wanted, mapping);
  // A DACL with a header and no entries is not empty() here; it reaches the loop and grants nobody
  // anything beyond the owner's rights.
  if (!parts.dacl_present || parts.dacl.empty())
    return maximum ? mapping.GenericAll | MapRights(wanted & ~MAXIMUM_ALLOWED, mapping) : asked;

  DWORD granted = 0;
  DWORD denied = 0;
  if (!parts.owner.empty() && token.HasEnabledSid(parts.owner.data())) granted |= (READ_CONTROL | WRITE_DAC) & asked;
  for (const auto& ace : winsim::internal::AclEntries(parts.dacl.data())) {
    // Inherit-only entries are meant for child objects and don't count for this one.
    if (!ace.sid || (ace.flags & INHERIT_ONLY_ACE) || !token.HasEnabledSid(ace.sid)) continue;
    DWORD mask = MapRights(ace.mask, mapping) & asked;
    if (ace.type == ACCESS_ALLOWED_ACE_TYPE)
      granted |= mask & ~denied;
    else if (ace.type == ACCESS_DENIED_ACE_TYPE)
      denied |= mask & ~granted;
    // Asking for 0x3 with an entry allowing 0x1 and then one denying 0x3 gives granted 0x1 and
    // denied 0x2, and the walk stops. A maximum request must read every entry.
    if (!maximum && ((granted & asked) == asked || (denied & asked))) break;
  }
  return granted;
}

}  // namespace winsim::internal

WINSIM_API void WINAPI MapGenericMask(PDWORD AccessMask, PGENERIC_MAPPING GenericMapping) {
  DWORD mask = *AccessMask;
  if (mask & GENERIC_READ) mask |= GenericMapping->GenericRead;
  if (mask & GENERIC_WRITE) mask |= GenericMapping->GenericWrite;
  if (mask & GENERIC_EXECUTE) mask |= GenericMapping->GenericExecute;
  if (mask & GENERIC_ALL) mask |= GenericMapping->GenericAll;
  *AccessMask = mask & ~kGenericBits;
}

WINSIM_API BOOL WINAPI AccessCheck(PSECURITY_DESCRIPTOR pSecurityDescriptor, HANDLE ClientToken, DWORD DesiredAccess,
                                   PGENERIC_MAPPING GenericMapping, PPRIVILEGE_SET PrivilegeSet,
                                   LPDWORD PrivilegeSetLength, LPDWORD GrantedAccess, LPBOOL AccessStatus) {
  if (!ClientToken) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The qualified name is needed because the parameter ClientToken hides the function.
  auto token = winsim::internal::ClientToken(ClientToken);
  if (!token) return FALSE;
  if (!GenericMapping || !PrivilegeSetLength || !GrantedAccess || !AccessStatus) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto parts = winsim::internal::ReadDescriptor(pSecurityDescriptor);
  if (!parts || parts->owner.empty() || parts->group.empty()) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  if (DesiredAccess & kGenericBits) {
    SetLastError(ERROR_GENERIC_NOT_MAPPED);
    return FALSE;
  }
  if (!PrivilegeSet) {
    SetLastError(ERROR_NOACCESS);  // the set is written to, and there is nothing to write to
    return FALSE;
  }
  if (*PrivilegeSetLength < sizeof(PRIVILEGE_SET)) {
    *PrivilegeSetLength = sizeof(PRIVILEGE_SET);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // No privilege is ever used to grant access here.
  std::memset(PrivilegeSet, 0, sizeof(PRIVILEGE_SET));

  const DWORD wanted = DesiredAccess & ~MAXIMUM_ALLOWED;
  const DWORD granted = winsim::internal::GrantedRights(*parts, *token, DesiredAccess, *GenericMapping);
  const bool maximum = (DesiredAccess & MAXIMUM_ALLOWED) != 0;
  // A maximum request succeeds with any right at all, but rights named beside MAXIMUM_ALLOWED must
  // still all be granted.
  const bool allowed = (granted & wanted) == wanted && (!maximum || granted != 0);
  *AccessStatus = allowed ? TRUE : FALSE;
  *GrantedAccess = allowed ? (maximum ? granted : wanted) : 0;
  if (!allowed) SetLastError(ERROR_ACCESS_DENIED);
  // A refusal is still a completed check: the call returns TRUE and AccessStatus carries the
  // answer.
  return TRUE;
}
