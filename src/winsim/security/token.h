// Access tokens: who the process (or an impersonating thread) is, taken from the machine
// profile when the token is made.
#pragma once

#include <memory>
#include <vector>

#include "internal/handles.h"
#include "internal/security.h"
#include "winsim/security.h"

namespace winsim::internal {

struct TokenGroup {
  std::vector<BYTE> sid;
  DWORD attributes = 0;
};

class Token : public KernelObject {
 public:
  // The profile's user with its groups; an impersonation token when `level` is given.
  Token(bool impersonation, SECURITY_IMPERSONATION_LEVEL level);
  ObjectKind Kind() const override { return ObjectKind::Token; }

  // The user's SID or one of the enabled groups.
  bool HasEnabledSid(const void* sid) const;
  // Whether the handle was opened with the right to read who the token is.
  bool MayQuery() const;

  std::vector<BYTE> user;
  std::vector<TokenGroup> groups;
  bool impersonation;
  SECURITY_IMPERSONATION_LEVEL level;
  DWORD granted_access = 0;  // what the handle was opened for
};

// The rights of those asked for (all when `wanted` holds MAXIMUM_ALLOWED; generic rights mapped
// through `mapping`) that the descriptor grants the token.
DWORD GrantedRights(const DescriptorParts& parts, const Token& token, DWORD wanted, const GENERIC_MAPPING& mapping);

// The token an access question is asked for: the one given, else the thread's impersonation
// token, else the process's. A given token must be an impersonation token
// (ERROR_NO_IMPERSONATION_TOKEN otherwise) opened with TOKEN_QUERY (ERROR_ACCESS_DENIED
// otherwise); null with the last error set on failure.
std::shared_ptr<Token> ClientToken(HANDLE token_handle);

}  // namespace winsim::internal
