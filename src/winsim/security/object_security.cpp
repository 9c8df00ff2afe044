// The security of named kernel objects: what a new object keeps, and the check every later open
// of it by name passes, as the object manager makes it.
#include "internal/security.h"
#include "security/token.h"
#include "winsim/errors.h"
#include "winsim/machine.h"
#include "winsim/security.h"

namespace winsim::internal {

// Builds the descriptor a named object keeps and tests later opens against it. NewObjectDescriptor
// fills what the creator left out, using AllowingAcl for the default DACL, and returns
// self-relative bytes; CallerMayOpen reads such bytes back and weighs them against the calling
// thread's token.
std::vector<BYTE> AllowingAcl(const std::vector<std::pair<std::vector<BYTE>, DWORD>>& grants) {
  DWORD size = sizeof(ACL);
  // An entry takes a 4-byte header, a 4-byte mask and its SID: a 12-byte SID adds 20.
  for (const auto& grant : grants) size += static_cast<DWORD>(8 + grant.first.size());
  std::vector<BYTE> acl(size);
  auto* list = reinterpret_cast<PACL>(acl.data());
  InitializeAcl(list, size, ACL_REVISION);
  for (const auto& [sid, rights] : grants)
    AddAccessAllowedAce(list, ACL_REVISION, rights, const_cast<BYTE*>(sid.data()));
  return acl;
}

std::vector<BYTE> NewObjectDescriptor(const SECURITY_ATTRIBUTES* attributes, DWORD all_access) {
  DescriptorParts parts;
  if (attributes && attributes->lpSecurityDescriptor) {
    if (auto given = ReadDescriptor(attributes->lpSecurityDescriptor)) parts = std::move(*given);
  }
  if (parts.owner.empty()) parts.owner = UserSid();
  if (parts.group.empty()) parts.group = UserSid();
  // A DACL that is present but null is kept as given; the default replaces only an absent one.
  if (!parts.dacl_present) {
    std::vector<std::pair<std::vector<BYTE>, DWORD>> grants{{UserSid(), all_access}, {SystemSid(), all_access}};
    if (CurrentProfile().administrator) grants.emplace_back(AdministratorsSid(), all_access);
    parts.dacl = AllowingAcl(grants);
    parts.dacl_present = true;
    parts.control |= SE_DACL_PRESENT;
  }
  return WriteSelfRelative(parts);
}

bool CallerMayOpen(const std::vector<BYTE>& descriptor, DWORD desired, const GENERIC_MAPPING& mapping) {
  auto parts = ReadSelfRelative(descriptor.data(), descriptor.size());
  if (!parts) return true;
  auto token = ClientToken(nullptr);
  const DWORD granted = GrantedRights(*parts, *token, desired, mapping);
  // MAXIMUM_ALLOWED is a request, not a right, so it is taken out before comparing and is met by
  // any granted right. Generic rights are mapped to specific ones first.
  DWORD wanted = desired & ~MAXIMUM_ALLOWED;
  MapGenericMask(&wanted, const_cast<GENERIC_MAPPING*>(&mapping));
  const bool allowed = (granted & wanted) == wanted && (!(desired & MAXIMUM_ALLOWED) || granted != 0);
  if (!allowed) SetLastError(ERROR_ACCESS_DENIED);
  return allowed;
}

}  // namespace winsim::internal
