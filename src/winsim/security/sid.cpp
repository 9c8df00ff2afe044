// SIDs: revision, count, a six-byte big-endian authority and 32-bit sub-authorities.
#include <cstdlib>
#include <cstring>

#include "internal/security.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/machine.h"
#include "winsim/security.h"

namespace winsim::internal {
namespace {

// Builds, measures, compares and prints SIDs as flat byte blocks. ValidSidLength is the gate the
// other functions rely on: it yields the byte length, or zero for a malformed SID. MakeSid lays
// out the fixed and per-user SIDs used inside the program, while AllocateAndInitializeSid hands
// callers heap memory that they give back through FreeSid.
constexpr DWORD kSidHeader = 8;

// Does no range check: the index must be below the count byte of a SID already found valid.
DWORD SubAuthority(const BYTE* sid, BYTE index) {
  DWORD value;
  std::memcpy(&value, sid + kSidHeader + 4 * index, sizeof(value));
  return value;
}

// Machine accounts share a fixed machine part; the user's relative id comes from the name, so
// two profiles with different users have different SIDs.
constexpr DWORD kMachineSubAuthorities[] = {3164851872u, 2270358461u, 1394736213u};

}  // namespace

// The length follows from the count byte alone: five sub-authorities give 8 + 20 = 28. The SID
// carries no buffer size to compare with, so the caller must know that many bytes are readable.
DWORD ValidSidLength(const void* sid) {
  if (!sid) return 0;
  const auto* bytes = static_cast<const BYTE*>(sid);
  if (bytes[0] != SID_REVISION || bytes[1] > SID_MAX_SUB_AUTHORITIES) return 0;
  return kSidHeader + 4u * bytes[1];
}

std::vector<BYTE> MakeSid(BYTE authority, std::initializer_list<DWORD> sub_authorities) {
  std::vector<BYTE> sid(kSidHeader + 4 * sub_authorities.size());
  sid[0] = SID_REVISION;
  sid[1] = static_cast<BYTE>(sub_authorities.size());
  // The authority is big-endian in bytes 2 to 7, so a value that fits one byte goes in the last.
  sid[7] = authority;
  size_t offset = kSidHeader;
  for (DWORD sub : sub_authorities) {
    std::memcpy(sid.data() + offset, &sub, sizeof(sub));
    offset += 4;
  }
  return sid;
}

std::string SidText(const void* sid) {
  if (!ValidSidLength(sid)) return {};
  const auto* bytes = static_cast<const BYTE*>(sid);
  ULONGLONG authority = 0;
  // Shifting in the most significant byte first turns 0,0,0,0,0,5 into 5.
  for (int i = 2; i < 8; ++i) authority = (authority << 8) | bytes[i];
  std::string text = "S-1-" + std::to_string(authority);
  // Appended piece by piece: a literal put before a temporary string makes the compiler warn of
  // an overlapping copy that cannot happen.
  for (BYTE i = 0; i < bytes[1]; ++i) {
    text += '-';
    text += std::to_string(SubAuthority(bytes, i));
  }
  return text;
}

// The name is folded before hashing, and the same folded name gives the same SID on each call.
std::vector<BYTE> UserSid() {
  DWORD hash = 2166136261u;
  for (char c : FoldedUtf8(CurrentProfile().user_name)) hash = (hash ^ static_cast<BYTE>(c)) * 16777619u;
  // The remainder keeps the relative id within 1000 to 9999: a hash of 20500 leaves 2500 and gives
  // 3500.
  return MakeSid(5, {SECURITY_NT_NON_UNIQUE, kMachineSubAuthorities[0], kMachineSubAuthorities[1],
                     kMachineSubAuthorities[2], 1000u + hash % 9000u});
}

std::vector<BYTE> AdministratorsSid() { return MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}); }

std::vector<BYTE> SystemSid() { return MakeSid(5, {SECURITY_LOCAL_SYSTEM_RID}); }

}  // namespace winsim::internal

using winsim::internal::ValidSidLength;

WINSIM_API BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                                                DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                                                DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                                                DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid) {
  // Eight is the number of sub-authority arguments, fewer than a SID itself may hold.
  if (!pIdentifierAuthority || !pSid || nSubAuthorityCount > 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD subs[8] = {nSubAuthority0, nSubAuthority1, nSubAuthority2, nSubAuthority3,
                         nSubAuthority4, nSubAuthority5, nSubAuthority6, nSubAuthority7};
  DWORD length = 8 + 4u * nSubAuthorityCount;
  auto* sid = static_cast<BYTE*>(std::calloc(1, length));
  if (!sid) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  sid[0] = SID_REVISION;
  sid[1] = nSubAuthorityCount;
  std::memcpy(sid + 2, pIdentifierAuthority->Value, 6);
  // Arguments past the count are ignored, as the block has no room for them.
  std::memcpy(sid + 8, subs, 4u * nSubAuthorityCount);
  *pSid = sid;
  return TRUE;
}

WINSIM_API PVOID WINAPI FreeSid(PSID pSid) {
  std::free(pSid);
  return nullptr;
}

WINSIM_API DWORD WINAPI GetLengthSid(PSID pSid) { return ValidSidLength(pSid); }

WINSIM_API BOOL WINAPI IsValidSid(PSID pSid) { return ValidSidLength(pSid) ? TRUE : FALSE; }

WINSIM_API BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2) {
  DWORD length = ValidSidLength(pSid1);
  if (!length || !ValidSidLength(pSid2)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  // Clears the last error so that FALSE for two differing SIDs can be told from FALSE for an
  // invalid one.
  SetLastError(ERROR_SUCCESS);
  return length == ValidSidLength(pSid2) && std::memcmp(pSid1, pSid2, length) == 0 ? TRUE : FALSE;
}

WINSIM_API BOOL WINAPI CopySid(DWORD nDestinationSidLength, PSID pDestinationSid, PSID pSourceSid) {
  DWORD length = ValidSidLength(pSourceSid);
  if (!length) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  if (nDestinationSidLength < length || !pDestinationSid) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // memmove allows source and destination to overlap.
  std::memmove(pDestinationSid, pSourceSid, length);
  return TRUE;
}
