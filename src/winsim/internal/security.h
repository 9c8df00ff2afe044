// Security descriptors, ACLs and SIDs as byte layouts, for the areas that take or keep them
// (named objects, the file security store, tokens).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winsim/security.h"
#include "winsim/testing_kernel.h"
#include "winsim/types.h"

namespace winsim::internal {

// A descriptor taken apart into copies of its pieces; a piece that is absent is empty.
struct DescriptorParts {
  WORD control = 0;  // without SE_SELF_RELATIVE
  std::vector<BYTE> owner;
  std::vector<BYTE> group;
  bool dacl_present = false;
  std::vector<BYTE> dacl;  // empty with dacl_present: a null DACL
  bool sacl_present = false;
  std::vector<BYTE> sacl;
};

// Reads an absolute or self-relative descriptor a caller handed over (trusted to be as long as
// its pieces say, as the system trusts it); nothing when it or a piece is not valid.
WINSIM_API std::optional<DescriptorParts> ReadDescriptor(const void* descriptor);
// Reads a self-relative descriptor from bytes of a known size (a stored one), every offset and
// length checked against that size.
WINSIM_API std::optional<DescriptorParts> ReadSelfRelative(const BYTE* bytes, size_t size);
// The self-relative form of the pieces.
WINSIM_API std::vector<BYTE> WriteSelfRelative(const DescriptorParts& parts);

// Length of a valid SID, or 0 when it is not one.
WINSIM_API DWORD ValidSidLength(const void* sid);
WINSIM_API std::vector<BYTE> MakeSid(BYTE authority, std::initializer_list<DWORD> sub_authorities);
// "S-1-5-32-544".
WINSIM_API std::string SidText(const void* sid);

// Size of a valid ACL, or 0 when its header or an entry is broken.
WINSIM_API DWORD ValidAclSize(const void* acl);

// One entry of a valid ACL; `sid` points into the list (null for entry types without one).
struct AceView {
  BYTE type = 0;
  BYTE flags = 0;
  DWORD mask = 0;
  const BYTE* sid = nullptr;
};
WINSIM_API std::vector<AceView> AclEntries(const void* acl);
WINSIM_API std::vector<testing::AceRecord> DescribeAces(const std::vector<BYTE>& acl);

// SIDs of the machine's accounts.
WINSIM_API std::vector<BYTE> UserSid();            // the profile's user
WINSIM_API std::vector<BYTE> AdministratorsSid();  // BUILTIN\Administrators
WINSIM_API std::vector<BYTE> SystemSid();          // NT AUTHORITY\SYSTEM

// An ACL that allows each SID its rights, in the order given.
WINSIM_API std::vector<BYTE> AllowingAcl(const std::vector<std::pair<std::vector<BYTE>, DWORD>>& grants);

// The self-relative descriptor a new kernel object keeps: the one its creator gave, with the
// creator as owner when it names none and the creator's default DACL when it has none (the
// creator and the system, and administrators for an administrator, each with `all_access`).
WINSIM_API std::vector<BYTE> NewObjectDescriptor(const SECURITY_ATTRIBUTES* attributes, DWORD all_access);

// Whether the caller (its impersonation token, else its process) may open an object kept with
// that self-relative descriptor for `desired` (generic rights mapped through `mapping`;
// MAXIMUM_ALLOWED asks for whatever is granted). False with ERROR_ACCESS_DENIED when not; a
// descriptor that cannot be read is treated as the object having none.
WINSIM_API bool CallerMayOpen(const std::vector<BYTE>& descriptor, DWORD desired, const GENERIC_MAPPING& mapping);

}  // namespace winsim::internal
