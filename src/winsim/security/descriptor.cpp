// Security descriptors in both forms: the absolute one points at its pieces, the self-relative
// one carries them after its header at recorded offsets, so it can be stored and copied whole.
#include <cstring>

#include "internal/security.h"
#include "winsim/errors.h"
#include "winsim/security.h"

namespace winsim::internal {
namespace {

// Converts security descriptors between raw bytes and DescriptorParts, and edits or queries them
// in place. ReadDescriptor takes either form, fetching each piece through Piece and copying it,
// while WriteSelfRelative packs the parts into one block again. The setters work on absolute
// descriptors and store the caller's pointers, so those SIDs and ACLs must outlive the descriptor.
// Bytes of a known size go through ReadSelfRelative, which checks the recorded offsets against
// that size before ReadDescriptor follows them.
constexpr DWORD kRelativeHeader = sizeof(SECURITY_DESCRIPTOR_RELATIVE);
constexpr size_t kOwnerField = offsetof(SECURITY_DESCRIPTOR, Owner);
constexpr size_t kGroupField = offsetof(SECURITY_DESCRIPTOR, Group);
constexpr size_t kSaclField = offsetof(SECURITY_DESCRIPTOR, Sacl);
constexpr size_t kDaclField = offsetof(SECURITY_DESCRIPTOR, Dacl);

// The control word sits at byte 2 in both forms, so it can be read before the form is known.
// Copying it with memcpy asks no alignment of the descriptor.
WORD Control(const BYTE* sd) {
  WORD control;
  std::memcpy(&control, sd + 2, sizeof(control));
  return control;
}
// Replaces all sixteen bits, so a caller that means to change one flag must start from Control.
void SetControl(BYTE* sd, WORD control) { std::memcpy(sd + 2, &control, sizeof(control)); }

bool SelfRelative(const BYTE* sd) { return (Control(sd) & SE_SELF_RELATIVE) != 0; }

// Pieces are numbered as the self-relative offsets come: owner, group, SACL, DACL.
const BYTE* Piece(const BYTE* sd, int index) {
  // Self-relative offsets are four bytes each from byte 4 on: index 3, the DACL, is read at 4 + 12
  // = 16.
  if (SelfRelative(sd)) {
    DWORD offset;
    std::memcpy(&offset, sd + 4 + 4 * index, sizeof(offset));
    // Offset zero means the piece is absent, and becomes null just as an absolute descriptor would
    // hold it.
    return offset ? sd + offset : nullptr;
  }
  // The order must match the piece numbers, as index picks the field.
  static constexpr size_t kFields[] = {kOwnerField, kGroupField, kSaclField, kDaclField};
  const BYTE* pointer;
  std::memcpy(&pointer, sd + kFields[index], sizeof(pointer));
  return pointer;
}

// Stores the address alone; the data it points at is neither copied nor owned.
void SetPointer(BYTE* sd, size_t field, const void* pointer) { std::memcpy(sd + field, &pointer, sizeof(pointer)); }

// An absent SID counts as success and leaves `out` as it was, so failure means a piece that is
// there but malformed.
bool CopySidPiece(const BYTE* sid, std::vector<BYTE>& out) {
  if (!sid) return true;
  DWORD length = ValidSidLength(sid);
  if (!length) return false;
  out.assign(sid, sid + length);
  return true;
}

bool CopyAclPiece(const BYTE* acl, std::vector<BYTE>& out) {
  if (!acl) return true;
  DWORD size = ValidAclSize(acl);
  if (!size) return false;
  out.assign(acl, acl + size);
  return true;
}

// Checks the descriptor can be changed in place; sets the last error when not.
bool CheckAbsolute(const BYTE* sd) {
  if (!sd || sd[0] != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return false;
  }
  // A self-relative header has four-byte offsets where the setters would write whole pointers, so
  // it must be turned away before anything is stored.
  if (SelfRelative(sd)) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return false;
  }
  return true;
}

BOOL SetSidPiece(PSECURITY_DESCRIPTOR descriptor, size_t field, PSID sid, WORD defaulted_bit, BOOL defaulted) {
  auto* sd = static_cast<BYTE*>(descriptor);
  if (!CheckAbsolute(sd)) return FALSE;
  // The check comes before the first write, so a refused SID leaves the descriptor unchanged. A
  // null SID passes and removes the piece.
  if (sid && !ValidSidLength(sid)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  SetPointer(sd, field, sid);
  // The bit is cleared first so that a flag from an earlier call does not outlast the SID it
  // described.
  WORD control = Control(sd) & ~defaulted_bit;
  SetControl(sd, defaulted ? control | defaulted_bit : control);
  return TRUE;
}

// Gives out a pointer to the SID where it lies, inside a self-relative descriptor or wherever an
// absolute one points, not a copy. A missing piece still succeeds, with *sid null.
BOOL GetSidPiece(PSECURITY_DESCRIPTOR descriptor, int index, PSID* sid, LPBOOL defaulted, WORD defaulted_bit) {
  const auto* sd = static_cast<const BYTE*>(descriptor);
  if (!sd || sd[0] != SECURITY_DESCRIPTOR_REVISION || !sid || !defaulted) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  *sid = const_cast<BYTE*>(Piece(sd, index));
  *defaulted = (Control(sd) & defaulted_bit) ? TRUE : FALSE;
  return TRUE;
}

}  // namespace

// Knows no buffer size, so the descriptor and what it refers to must be readable memory. The
// result holds copies and stays usable after the source is gone.
std::optional<DescriptorParts> ReadDescriptor(const void* descriptor) {
  const auto* sd = static_cast<const BYTE*>(descriptor);
  if (!sd || sd[0] != SECURITY_DESCRIPTOR_REVISION) return std::nullopt;
  DescriptorParts parts;
  // The parts have no form of their own, so the flag is dropped here and WriteSelfRelative sets it
  // again.
  parts.control = Control(sd) & ~SE_SELF_RELATIVE;
  parts.dacl_present = (parts.control & SE_DACL_PRESENT) != 0;
  parts.sacl_present = (parts.control & SE_SACL_PRESENT) != 0;
  if (!CopySidPiece(Piece(sd, 0), parts.owner) || !CopySidPiece(Piece(sd, 1), parts.group)) return std::nullopt;
  // The present bit decides whether the ACL is looked at. A present but null ACL gives a true flag
  // with an empty vector, which differs from no ACL at all.
  if (parts.sacl_present && !CopyAclPiece(Piece(sd, 2), parts.sacl)) return std::nullopt;
  if (parts.dacl_present && !CopyAclPiece(Piece(sd, 3), parts.dacl)) return std::nullopt;
  return parts;
}

std::optional<DescriptorParts> ReadSelfRelative(const BYTE* bytes, size_t size) {
  // The size is tested before the first byte is read, so even an empty buffer can be passed.
  if (!bytes || size < kRelativeHeader || bytes[0] != SECURITY_DESCRIPTOR_REVISION || !SelfRelative(bytes))
    return std::nullopt;
  for (int index = 0; index < 4; ++index) {
    DWORD offset;
    std::memcpy(&offset, bytes + 4 + 4 * index, sizeof(offset));
    if (offset == 0) continue;
    // Both a SID and an ACL start with eight bytes that tell their length.
    if (offset < kRelativeHeader || offset > size || size - offset < 8) return std::nullopt;
    const BYTE* piece = bytes + offset;
    DWORD length = 0;
    if (index < 2) {
      // ValidSidLength reads just the revision and the count, both within the eight bytes already
      // known to be there.
      length = ValidSidLength(piece);
    } else {
      WORD acl_size;
      // The ACL header records its total size at byte 2.
      std::memcpy(&acl_size, piece + 2, sizeof(acl_size));
      length = acl_size;
    }
    // The offset is known to be at most `size`, so the subtraction cannot wrap. With size 60 and
    // offset 48, twelve bytes remain: a SID with one sub-authority (12) fits, one with two (16) is
    // refused.
    if (length == 0 || length > size - offset) return std::nullopt;
  }
  return ReadDescriptor(bytes);
}

// Lays the pieces end to end after the header. A 12-byte owner and a 16-byte group get offsets 20
// and 32, and a DACL would start at 48.
std::vector<BYTE> WriteSelfRelative(const DescriptorParts& parts) {
  std::vector<BYTE> out(kRelativeHeader, 0);
  out[0] = SECURITY_DESCRIPTOR_REVISION;
  // The present bits come from parts.control, not from dacl_present or sacl_present, so whoever
  // changes those flags must keep the control word in step.
  SetControl(out.data(), parts.control | SE_SELF_RELATIVE);
  const std::vector<BYTE>* pieces[] = {&parts.owner, &parts.group, &parts.sacl, &parts.dacl};
  for (int i = 0; i < 4; ++i) {
    // An empty piece keeps offset zero; with its present bit set, a null DACL so survives being
    // written and read back.
    if (pieces[i]->empty()) continue;
    DWORD offset = static_cast<DWORD>(out.size());
    // out.data() is asked for anew each round because the insert below may move the buffer.
    std::memcpy(out.data() + 4 + 4 * i, &offset, sizeof(offset));
    out.insert(out.end(), pieces[i]->begin(), pieces[i]->end());
  }
  return out;
}

}  // namespace winsim::internal

using namespace winsim::internal;

WINSIM_API BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
  if (dwRevision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  if (!pSecurityDescriptor) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Zeroes leave no pieces, no present bits and the absolute form, which the setters need as their
  // starting point.
  std::memset(pSecurityDescriptor, 0, sizeof(SECURITY_DESCRIPTOR));
  static_cast<BYTE*>(pSecurityDescriptor)[0] = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
}

WINSIM_API BOOL WINAPI IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  if (ReadDescriptor(pSecurityDescriptor)) return TRUE;
  SetLastError(ERROR_INVALID_SECURITY_DESCR);
  return FALSE;
}

// Counts the pieces by writing them out, then adds the header of the form it was given. With 28
// bytes of pieces and eight-byte pointers, that is 20 + 28 = 48 for self-relative and 40 + 28 = 68
// for absolute.
WINSIM_API DWORD WINAPI GetSecurityDescriptorLength(PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  auto parts = ReadDescriptor(pSecurityDescriptor);
  if (!parts) return 0;
  DWORD pieces = static_cast<DWORD>(WriteSelfRelative(*parts).size()) - kRelativeHeader;
  bool relative = SelfRelative(static_cast<const BYTE*>(pSecurityDescriptor));
  return pieces + (relative ? kRelativeHeader : static_cast<DWORD>(sizeof(SECURITY_DESCRIPTOR)));
}

WINSIM_API BOOL WINAPI GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                                    PSECURITY_DESCRIPTOR_CONTROL pControl, LPDWORD lpdwRevision) {
  const auto* sd = static_cast<const BYTE*>(pSecurityDescriptor);
  if (!sd || !pControl || !lpdwRevision) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpdwRevision = sd[0];
  // The revision has been reported by now, so the caller learns it even when this fails.
  if (sd[0] != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  *pControl = Control(sd);
  return TRUE;
}

WINSIM_API BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PACL pDacl,
                                                 BOOL bDaclDefaulted) {
  auto* sd = static_cast<BYTE*>(pSecurityDescriptor);
  if (!CheckAbsolute(sd)) return FALSE;
  if (bDaclPresent && pDacl && !ValidAclSize(pDacl)) {
    SetLastError(ERROR_INVALID_ACL);
    return FALSE;
  }
  // Both bits start cleared, so the defaulted one can be set only together with the present one.
  WORD control = Control(sd) & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED);
  if (bDaclPresent) {
    control |= SE_DACL_PRESENT;
    if (bDaclDefaulted) control |= SE_DACL_DEFAULTED;
  }
  // Without bDaclPresent a given pDacl is ignored and the field nulled. With it, a null pDacl is
  // stored as a DACL that is present but null.
  SetPointer(sd, kDaclField, bDaclPresent ? pDacl : nullptr);
  SetControl(sd, control);
  return TRUE;
}

WINSIM_API BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, LPBOOL lpbDaclPresent,
                                                 PACL* pDacl, LPBOOL lpbDaclDefaulted) {
  const auto* sd = static_cast<const BYTE*>(pSecurityDescriptor);
  if (!sd || sd[0] != SECURITY_DESCRIPTOR_REVISION || !lpbDaclPresent || !pDacl || !lpbDaclDefaulted) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  WORD control = Control(sd);
  *lpbDaclPresent = (control & SE_DACL_PRESENT) ? TRUE : FALSE;
  // Without a DACL the other two answers are left as the caller had them.
  if (*lpbDaclPresent) {
    *pDacl = reinterpret_cast<PACL>(const_cast<BYTE*>(Piece(sd, 3)));
    *lpbDaclDefaulted = (control & SE_DACL_DEFAULTED) ? TRUE : FALSE;
  }
  return TRUE;
}

WINSIM_API BOOL WINAPI SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pOwner,
                                                  BOOL bOwnerDefaulted) {
  return SetSidPiece(pSecurityDescriptor, kOwnerField, pOwner, SE_OWNER_DEFAULTED, bOwnerDefaulted);
}

WINSIM_API BOOL WINAPI GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID* pOwner,
                                                  LPBOOL lpbOwnerDefaulted) {
  return GetSidPiece(pSecurityDescriptor, 0, pOwner, lpbOwnerDefaulted, SE_OWNER_DEFAULTED);
}

WINSIM_API BOOL WINAPI SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pGroup,
                                                  BOOL bGroupDefaulted) {
  return SetSidPiece(pSecurityDescriptor, kGroupField, pGroup, SE_GROUP_DEFAULTED, bGroupDefaulted);
}

WINSIM_API BOOL WINAPI GetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID* pGroup,
                                                  LPBOOL lpbGroupDefaulted) {
  return GetSidPiece(pSecurityDescriptor, 1, pGroup, lpbGroupDefaulted, SE_GROUP_DEFAULTED);
}

WINSIM_API BOOL WINAPI MakeSelfRelativeSD(PSECURITY_DESCRIPTOR pAbsoluteSecurityDescriptor,
                                          PSECURITY_DESCRIPTOR pSelfRelativeSecurityDescriptor,
                                          LPDWORD lpdwBufferLength) {
  const auto* sd = static_cast<const BYTE*>(pAbsoluteSecurityDescriptor);
  if (!lpdwBufferLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // ReadDescriptor would accept this form too, so it is sorted out beforehand to get an error of
  // its own.
  if (sd && sd[0] == SECURITY_DESCRIPTOR_REVISION && SelfRelative(sd)) {
    SetLastError(ERROR_BAD_DESCRIPTOR_FORMAT);
    return FALSE;
  }
  auto parts = ReadDescriptor(sd);
  if (!parts) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  std::vector<BYTE> relative = WriteSelfRelative(*parts);
  // A null or short buffer gets the needed size back, so callers can ask first and then call
  // again. On success the length is left as passed.
  if (!pSelfRelativeSecurityDescriptor || *lpdwBufferLength < relative.size()) {
    *lpdwBufferLength = static_cast<DWORD>(relative.size());
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(pSelfRelativeSecurityDescriptor, relative.data(), relative.size());
  return TRUE;
}
