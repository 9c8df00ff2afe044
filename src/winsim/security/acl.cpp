// Access-control lists: a header (revision, size, entry count) and the entries packed after it.
#include <cstring>

#include "internal/bytes.h"
#include "internal/security.h"
#include "winsim/errors.h"
#include "winsim/security.h"

namespace winsim::internal {
namespace {

// Builds, validates and walks access-control lists in place, as raw bytes. ValidAclSize is the
// gate: it checks every entry against the list's stated size, and the other walks then step from
// entry to entry by the stored sizes without checking again. A buffer therefore has to go through
// InitializeAcl before entries are added, and has to be valid before it is read.
constexpr DWORD kAclHeader = 8;
constexpr DWORD kAceHeader = 4;
constexpr DWORD kAceSidOffset = 8;  // header and mask come before the SID

void WriteWord(BYTE* at, WORD value) { std::memcpy(at, &value, sizeof(value)); }

// Only these two types are read as mask plus SID; entries of other types are stepped over by their
// size.
bool HasSid(BYTE type) { return type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_DENIED_ACE_TYPE; }

// Where the entries end inside a valid ACL.
DWORD UsedSize(const BYTE* acl) {
  DWORD offset = kAclHeader;
  for (WORD i = 0, count = ReadLittle<WORD>(acl + 4); i < count; ++i) offset += ReadLittle<WORD>(acl + offset + 2);
  return offset;
}

}  // namespace

// Returns the size stated in the header, not the bytes in use, and 0 for a null or malformed list.
DWORD ValidAclSize(const void* acl) {
  if (!acl) return 0;
  const auto* bytes = static_cast<const BYTE*>(acl);
  if (bytes[0] < ACL_REVISION || bytes[0] > ACL_REVISION_DS) return 0;
  const DWORD size = ReadLittle<WORD>(bytes + 2);
  if (size < kAclHeader) return 0;
  DWORD offset = kAclHeader;
  for (WORD i = 0, count = ReadLittle<WORD>(bytes + 4); i < count; ++i) {
    // The entry's header must fit before its size field is read. The sums can't wrap, as offset
    // never exceeds a 16-bit size.
    if (offset + kAceHeader > size) return 0;
    DWORD ace_size = ReadLittle<WORD>(bytes + offset + 2);
    // An entry size of 0 would leave the walk standing on the same entry, so anything below the
    // header size is refused.
    if (ace_size < kAceHeader || offset + ace_size > size) return 0;
    if (HasSid(bytes[offset])) {
      // The fixed head of a SID takes 8 bytes, and it must lie inside the entry before its length
      // is worked out.
      if (ace_size < kAceSidOffset + 8) return 0;
      DWORD sid_size = ValidSidLength(bytes + offset + kAceSidOffset);
      if (!sid_size || kAceSidOffset + sid_size > ace_size) return 0;
    }
    offset += ace_size;
  }
  return size;
}

// The list must already be valid. Each view's sid points into the list, so the views last no
// longer than its buffer.
std::vector<AceView> AclEntries(const void* acl) {
  std::vector<AceView> entries;
  const auto* bytes = static_cast<const BYTE*>(acl);
  DWORD offset = kAclHeader;
  for (WORD i = 0, count = ReadLittle<WORD>(bytes + 4); i < count; ++i) {
    AceView view;
    view.type = bytes[offset];
    view.flags = bytes[offset + 1];
    if (HasSid(view.type)) {
      std::memcpy(&view.mask, bytes + offset + kAceHeader, sizeof(view.mask));
      view.sid = bytes + offset + kAceSidOffset;
    }
    entries.push_back(view);
    offset += ReadLittle<WORD>(bytes + offset + 2);
  }
  return entries;
}

std::vector<testing::AceRecord> DescribeAces(const std::vector<BYTE>& acl) {
  std::vector<testing::AceRecord> records;
  if (acl.empty() || !ValidAclSize(acl.data())) return records;
  for (const AceView& ace : AclEntries(acl.data()))
    records.push_back({ace.type, ace.flags, ace.mask, ace.sid ? SidText(ace.sid) : std::string()});
  return records;
}

}  // namespace winsim::internal

using winsim::internal::ValidAclSize;

WINSIM_API BOOL WINAPI InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision) {
  // A short buffer is reported before a null pointer or a bad revision.
  if (nAclLength < winsim::internal::kAclHeader) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The size is kept in a 16-bit field, hence the upper limit of 0xFFFF.
  if (!pAcl || nAclLength > 0xFFFF || dwAclRevision < ACL_REVISION || dwAclRevision > ACL_REVISION_DS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* bytes = reinterpret_cast<BYTE*>(pAcl);
  // Only the header is cleared; what follows it is ignored while the entry count is 0.
  std::memset(bytes, 0, winsim::internal::kAclHeader);
  bytes[0] = static_cast<BYTE>(dwAclRevision);
  winsim::internal::WriteWord(bytes + 2, static_cast<WORD>(nAclLength));
  return TRUE;
}

WINSIM_API BOOL WINAPI IsValidAcl(PACL pAcl) { return ValidAclSize(pAcl) ? TRUE : FALSE; }

WINSIM_API BOOL WINAPI AddAccessAllowedAceEx(PACL pAcl, DWORD dwAceRevision, DWORD AceFlags, DWORD AccessMask,
                                             PSID pSid) {
  using namespace winsim::internal;
  if (!ValidAclSize(pAcl)) {
    SetLastError(ERROR_INVALID_ACL);
    return FALSE;
  }
  DWORD sid_size = ValidSidLength(pSid);
  if (!sid_size) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  if (dwAceRevision < ACL_REVISION || dwAceRevision > ACL_REVISION_DS) {
    SetLastError(ERROR_REVISION_MISMATCH);
    return FALSE;
  }
  if (AceFlags & ~static_cast<DWORD>(VALID_INHERIT_FLAGS)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return FALSE;
  }
  auto* bytes = reinterpret_cast<BYTE*>(pAcl);
  const DWORD used = UsedSize(bytes);
  const DWORD ace_size = kAceSidOffset + sid_size;
  // With a 64-byte list and 12-byte SIDs each entry takes 20 bytes: two bring the used size to 48,
  // and a third would need 68, so it is refused.
  if (used + ace_size > ReadLittle<WORD>(bytes + 2)) {
    SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
    return FALSE;
  }
  // Every check is done by now, so a refused call leaves the list unchanged.
  BYTE* ace = bytes + used;
  ace[0] = ACCESS_ALLOWED_ACE_TYPE;
  ace[1] = static_cast<BYTE>(AceFlags);
  WriteWord(ace + 2, static_cast<WORD>(ace_size));
  std::memcpy(ace + kAceHeader, &AccessMask, sizeof(AccessMask));
  std::memcpy(ace + kAceSidOffset, pSid, sid_size);
  // The count can't overflow: entries take at least 4 bytes each, so a 65535-byte list holds at
  // most 16381.
  WriteWord(bytes + 4, static_cast<WORD>(ReadLittle<WORD>(bytes + 4) + 1));
  // An entry of a later revision raises the list's revision with it.
  if (bytes[0] < dwAceRevision) bytes[0] = static_cast<BYTE>(dwAceRevision);
  return TRUE;
}

WINSIM_API BOOL WINAPI AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid) {
  return AddAccessAllowedAceEx(pAcl, dwAceRevision, 0, AccessMask, pSid);
}

// Hands out a pointer into the list itself, not a copy, so the caller must not free it and writes
// through it change the list.
WINSIM_API BOOL WINAPI GetAce(PACL pAcl, DWORD dwAceIndex, LPVOID* pAce) {
  using namespace winsim::internal;
  if (!ValidAclSize(pAcl) || !pAce) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* bytes = reinterpret_cast<BYTE*>(pAcl);
  // Valid indexes run from 0 to count - 1, so an empty list refuses every index.
  if (dwAceIndex >= ReadLittle<WORD>(bytes + 4)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD offset = kAclHeader;
  for (DWORD i = 0; i < dwAceIndex; ++i) offset += ReadLittle<WORD>(bytes + offset + 2);
  *pAce = bytes + offset;
  return TRUE;
}
