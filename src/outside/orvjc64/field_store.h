// The job-code library's store of field values, one value per printer and field. Plain fields
// live in the registry, under the job-code keys of the current user (the user's job texts) and of
// the machine (the driver information), one value named after the printer in each key. Secret
// fields never reach a disk in the clear: the user code, the job and stored-job passwords and the
// authentication user name and network key are kept in the user's key sealed with the user's data
// protection; the authentication password is kept in this process's memory for its life and
// wiped when it is replaced or deleted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "winsim/win32.h"

namespace orvjc {

inline constexpr DWORD kUnknownField = 0x20000001;

enum class FieldKind { Unknown, Text, Number };

FieldKind KindOf(DWORD field);
bool IsSecretField(DWORD field);

// A stored value: text, or a number kept as its four bytes.
struct Value {
  std::u16string text;
  DWORD number = 0;
  bool is_number = false;
};

// 0 with the value, or with none when the field has no value; else the registry's error, which
// a caller reports rather than taking it for "no value".
DWORD Read(const std::u16string& printer, DWORD field, std::optional<Value>* value);
// 0, or the registry's error.
DWORD Write(const std::u16string& printer, DWORD field, const Value& value);
DWORD Remove(const std::u16string& printer, DWORD field);

// Behaviours a test switches on through the machine's job-code key "StandIn" (REG_DWORD values):
// "Refuse" (the answer of JCGetInterface), "ShortTable" (a table of another size),
// "OversizedField" (1: a size no buffer holds; 2: more written than the buffer given),
// "RefuseSession" (the answer of opening a session), "CardAuthentication" (attribute 9 has 0x100),
// "RefuseCipher" (the answer of JCGetInterface for the cipher table), "RefuseTransform" (every
// cipher transform fails).
DWORD Switch(const char16_t* name);

}  // namespace orvjc
