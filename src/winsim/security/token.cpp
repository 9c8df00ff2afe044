// Tokens and impersonation. Impersonation is recorded per thread, so a thread that impersonates
// itself has a thread token until it reverts, as the driver's access checks expect.
#include "security/token.h"

#include <cstring>

#include "internal/security.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/machine.h"
#include "winsim/process.h"

namespace winsim::internal {
namespace {

// Describes the current user as tokens and tracks which threads impersonate. ImpersonateSelf and
// RevertToSelf change two thread-local values, from which OpenThreadToken and ClientToken build a
// fresh Token when asked. Opened tokens remember the access requested, and MayQuery tests it
// before their contents are used. GetTokenInformation copies a token's SIDs out, and
// CheckTokenMembership looks one up in it.
constexpr DWORD kEnabledGroup = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;

// The thread's impersonation level, when it impersonates.
thread_local bool t_impersonating = false;
// Has meaning only while t_impersonating is true; reverting leaves the old value behind.
thread_local SECURITY_IMPERSONATION_LEVEL t_level = SecurityAnonymous;

void WritePointer(BYTE* at, const void* pointer) { std::memcpy(at, &pointer, sizeof(pointer)); }

// Lays out SID_AND_ATTRIBUTES entries at `entries` with their SIDs from `sids` on.
void WriteSidEntries(BYTE* entries, BYTE* sids, const std::vector<TokenGroup>& groups) {
  // The two cursors advance separately, entries by a fixed size and SIDs by their own length. With
  // eight-byte pointers an entry is 8 + 4 bytes and 4 of padding, which are zeroed so no stale
  // memory reaches the caller.
  for (const TokenGroup& group : groups) {
    std::memcpy(sids, group.sid.data(), group.sid.size());
    WritePointer(entries, sids);
    std::memcpy(entries + sizeof(PSID), &group.attributes, sizeof(DWORD));
    std::memset(entries + sizeof(PSID) + sizeof(DWORD), 0, 4);
    entries += sizeof(SID_AND_ATTRIBUTES);
    sids += group.sid.size();
  }
}

// Must add up the same SID sizes that WriteSidEntries copies, since the output buffer is checked
// against this total.
DWORD SidBytes(const std::vector<TokenGroup>& groups) {
  DWORD total = 0;
  for (const TokenGroup& group : groups) total += static_cast<DWORD>(group.sid.size());
  return total;
}

}  // namespace

// User and groups are fixed at construction from the current profile; the administrators group is
// there only when the profile says so.
Token::Token(bool is_impersonation, SECURITY_IMPERSONATION_LEVEL impersonation_level)
    : user(UserSid()), impersonation(is_impersonation), level(impersonation_level) {
  groups.push_back({MakeSid(1, {SECURITY_WORLD_RID}), kEnabledGroup});
  groups.push_back({MakeSid(2, {SECURITY_LOCAL_RID}), kEnabledGroup});
  if (CurrentProfile().administrator) groups.push_back({AdministratorsSid(), kEnabledGroup | SE_GROUP_OWNER});
  groups.push_back({MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}), kEnabledGroup});
  groups.push_back({MakeSid(5, {SECURITY_INTERACTIVE_RID}), kEnabledGroup});
  groups.push_back({MakeSid(5, {SECURITY_AUTHENTICATED_USER_RID}), kEnabledGroup});
}

bool Token::HasEnabledSid(const void* sid) const {
  DWORD length = ValidSidLength(sid);
  if (!length) return false;
  // Sizes are compared first, so memcmp stays within both SIDs.
  auto same = [&](const std::vector<BYTE>& mine) { return mine.size() == length && !std::memcmp(mine.data(), sid, length); };
  // The user's SID has no attributes to check and counts at once, while a group must also be
  // enabled.
  if (same(user)) return true;
  for (const TokenGroup& group : groups)
    if ((group.attributes & SE_GROUP_ENABLED) && same(group.sid)) return true;
  return false;
}

// granted_access holds the request as it was made, generic bits unmapped, so those that include
// querying are tested beside TOKEN_QUERY.
bool Token::MayQuery() const {
  return (granted_access & (TOKEN_QUERY | MAXIMUM_ALLOWED | GENERIC_ALL | GENERIC_READ)) != 0;
}

// Picks the token an access question is about: the given handle's, or for a null handle one made
// for the calling thread. A process token is refused even with query access, because its kind is
// tested first.
std::shared_ptr<Token> ClientToken(HANDLE token_handle) {
  if (token_handle) {
    auto token = LookupHandleAs<Token>(token_handle);
    if (token && !token->impersonation) {
      SetLastError(ERROR_NO_IMPERSONATION_TOKEN);
      return nullptr;
    }
    if (token && !token->MayQuery()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    // May be null when the lookup found no token, so callers must test the result.
    return token;
  }
  if (t_impersonating) return std::make_shared<Token>(true, t_level);
  // A thread that does not impersonate is asked about as its process, at identification level.
  return std::make_shared<Token>(true, SecurityIdentification);
}

}  // namespace winsim::internal

using winsim::internal::Token;

WINSIM_API BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle) {
  if (!TokenHandle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Every process started here runs as the machine's one user.
  if (ProcessHandle != GetCurrentProcess()) {
    auto object = winsim::internal::LookupHandle(ProcessHandle);
    if (!object || object->Kind() != winsim::internal::ObjectKind::Process) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // Made as a non-impersonation token, so passing its handle to CheckTokenMembership fails with
  // ERROR_NO_IMPERSONATION_TOKEN.
  auto token = std::make_shared<Token>(false, SecurityAnonymous);
  token->granted_access = DesiredAccess;
  *TokenHandle = winsim::internal::InsertHandle(token);
  return TRUE;
}

WINSIM_API BOOL WINAPI OpenThreadToken(HANDLE ThreadHandle, DWORD DesiredAccess, BOOL, PHANDLE TokenHandle) {
  if (!TokenHandle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only the calling thread's impersonation is known.
  if (ThreadHandle != GetCurrentThread()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!winsim::internal::t_impersonating) {
    SetLastError(ERROR_NO_TOKEN);
    return FALSE;
  }
  // An anonymous thread does impersonate, so it gets a different error from a thread without a
  // token. The unnamed BOOL has no effect.
  if (winsim::internal::t_level == SecurityAnonymous) {
    SetLastError(ERROR_CANT_OPEN_ANONYMOUS);
    return FALSE;
  }
  auto token = std::make_shared<Token>(true, winsim::internal::t_level);
  token->granted_access = DesiredAccess;
  *TokenHandle = winsim::internal::InsertHandle(token);
  return TRUE;
}

// Calls do not nest: a second one replaces the level, and a single RevertToSelf ends
// impersonation. A level out of range leaves the thread's state as it was.
WINSIM_API BOOL WINAPI ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL ImpersonationLevel) {
  if (ImpersonationLevel < SecurityAnonymous || ImpersonationLevel > SecurityDelegation) {
    SetLastError(ERROR_BAD_IMPERSONATION_LEVEL);
    return FALSE;
  }
  winsim::internal::t_impersonating = true;
  winsim::internal::t_level = ImpersonationLevel;
  return TRUE;
}

WINSIM_API BOOL WINAPI RevertToSelf(void) {
  winsim::internal::t_impersonating = false;
  return TRUE;
}

WINSIM_API BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                           LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength) {
  using winsim::internal::TokenGroup;
  auto token = winsim::internal::LookupHandleAs<Token>(TokenHandle);
  if (!token) return FALSE;
  if (!token->MayQuery()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!ReturnLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<TokenGroup> entries;
  DWORD header = 0;  // bytes before the SID_AND_ATTRIBUTES array
  if (TokenInformationClass == TokenUser) {
    entries.push_back({token->user, 0});
  } else if (TokenInformationClass == TokenGroups) {
    entries = token->groups;
    header = offsetof(TOKEN_GROUPS, Groups);
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD array = static_cast<DWORD>(entries.size() * sizeof(SID_AND_ATTRIBUTES));
  // The buffer holds the count header if there is one, then the array, then the SIDs. For
  // TokenUser with a 28-byte SID and eight-byte pointers, that is 0 + 16 + 28 = 44.
  const DWORD needed = header + array + winsim::internal::SidBytes(entries);
  *ReturnLength = needed;
  // The needed size is already stored, so a call with no buffer serves as a size query.
  if (!TokenInformation || TokenInformationLength < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* out = static_cast<BYTE*>(TokenInformation);
  // Clears the padding that may follow the count as well.
  std::memset(out, 0, header);
  if (header) {
    DWORD count = static_cast<DWORD>(entries.size());
    std::memcpy(out, &count, sizeof(count));
  }
  // The entries point into this same buffer, so copying the result elsewhere leaves them pointing
  // at the first one.
  winsim::internal::WriteSidEntries(out + header, out + header + array, entries);
  return TRUE;
}

WINSIM_API BOOL WINAPI CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember) {
  if (!IsMember || !winsim::internal::ValidSidLength(SidToCheck)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A null handle asks about the calling thread. On failure *IsMember is left untouched, so the
  // return value must be checked first.
  auto token = winsim::internal::ClientToken(TokenHandle);
  if (!token) return FALSE;
  *IsMember = token->HasEnabledSid(SidToCheck) ? TRUE : FALSE;
  return TRUE;
}

WINSIM_API BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  if (!pcbBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name = winsim::internal::Utf8ToUtf16(winsim::CurrentProfile().user_name);
  // Lengths are in UTF-16 units with the terminator: a four-letter name needs 5.
  const DWORD needed = static_cast<DWORD>(name.size()) + 1;
  if (!lpBuffer || *pcbBuffer < needed) {
    *pcbBuffer = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // c_str() ends in a null, so copying `needed` units brings the terminator along.
  std::memcpy(lpBuffer, name.c_str(), needed * sizeof(WCHAR));
  *pcbBuffer = needed;
  return TRUE;
}
