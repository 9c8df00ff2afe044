// The namespace of named kernel objects in this process: names with their "Global\" or
// "Local\" part, the objects currently open under them, and the host lock file that carries a
// name across processes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "sync/dispatcher.h"

namespace winsim::internal {

struct ObjectName {
  DWORD error = 0;      // the Windows error the name itself causes
  bool named = false;   // false for a null or empty name: the object has no name
  std::u16string key;   // "Global\name" or "Local\name"; a name without a prefix is local
};

ObjectName ParseObjectName(const WCHAR* name);

// The host file under <root>/objects/ for a named object of a kind ("mutex"); empty when the
// process runs without a machine.
WINSIM_API std::filesystem::path ObjectLockPath(const std::u16string& key, const char* kind);

// The open object of this process with that name, if any. Objects inherited through fork()
// belong to the parent and are not found.
std::shared_ptr<Waitable> FindNamedObject(const std::u16string& key);
void AddNamedObject(const std::u16string& key, const std::shared_ptr<Waitable>& object);
// Called by a named object as it goes away: its name and the record of its security go with it.
void ForgetNamedObject(const std::u16string& key);

// Keeps what the creator of a named object asked for, for the tests.
void RecordObjectSecurity(const std::u16string& key, const SECURITY_ATTRIBUTES* attributes);

}  // namespace winsim::internal
