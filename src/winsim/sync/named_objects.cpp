/*
 * Turns names into canonical keys and tracks, for this process, the object and security record
 * under each key. A creator parses the name, looks up the key, adds a new object and then records
 * its security; the object's destructor has both dropped. The table's mutex covers one call at a
 * time, so find followed by add is atomic only under a wider lock, which the creation functions
 * take with DispatcherLock.
 */
#include "sync/named_objects.h"

#include <unistd.h>

#include <map>

#include "internal/security.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/machine.h"
#include "winsim/testing_kernel.h"

namespace winsim::internal {
namespace {

struct Entry {
  std::weak_ptr<Waitable> object;
  pid_t pid = 0;
};

struct NamedObjects {
  std::mutex lock;
  std::map<std::u16string, Entry> open;
  std::map<std::u16string, testing::ObjectSecurityRecord> security;
};

NamedObjects& Objects() {
  // Never freed, so an object destroyed late in process exit can still call ForgetNamedObject.
  static auto* objects = new NamedObjects;
  return *objects;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsPlainHostChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' ||
         c == u'.';
}

}  // namespace

ObjectName ParseObjectName(const WCHAR* name) {
  ObjectName result;
  std::u16string_view text = WideView(name);
  if (text.empty()) return result;
  result.named = true;
  if (text.size() > MAX_PATH) {
    result.error = ERROR_FILENAME_EXCED_RANGE;
    return result;
  }
  // The prefix matches in any case but is stored in one spelling: "x" and "LOCAL\x" both give
  // "Local\x", while "X" gives a different key.
  std::u16string_view space = u"Local\\";
  if (StartsWithNoCase(text, u"Global\\")) {
    space = u"Global\\";
    text.remove_prefix(7);
  } else if (StartsWithNoCase(text, u"Local\\")) {
    text.remove_prefix(6);
  }
  // Only the two namespaces exist; a further backslash names a directory there is not.
  if (text.find(u'\\') != std::u16string_view::npos) {
    result.error = ERROR_PATH_NOT_FOUND;
    return result;
  }
  // Object names compare with case, so the key keeps it.
  result.key = std::u16string(space) + std::u16string(text);
  return result;
}

std::filesystem::path ObjectLockPath(const std::u16string& key, const char* kind) {
  std::filesystem::path root = MachineRoot();
  if (root.empty()) return {};
  // The host name keeps plain characters and spells out every other unit, so two names never
  // share a file; a name too long for the host becomes a hash.
  std::string file;
  for (char16_t c : key) {
    if (IsPlainHostChar(c)) {
      file.push_back(static_cast<char>(c));
    } else {
      static const char kHex[] = "0123456789abcdef";
      // Four digits per unit: a backslash (0x005C) becomes %005c, so "Local\a" becomes
      // "Local%005ca". A percent sign is spelled out too, which keeps the result unambiguous.
      file += '%';
      for (int shift = 12; shift >= 0; shift -= 4) file.push_back(kHex[(c >> shift) & 0xF]);
    }
  }
  // The limit applies to the spelled-out form: after the 10 characters of "Local%005c", 38 escaped
  // units reach 200 and still fit, while a 39th gives 205.
  if (file.size() > 200) {
    ULONGLONG hash = 1469598103934665603ULL;
    for (char16_t c : key) hash = (hash ^ c) * 1099511628211ULL;
    file = "long-" + std::to_string(hash);
  }
  return root / "objects" / (file + "." + kind);
}

std::shared_ptr<Waitable> FindNamedObject(const std::u16string& key) {
  auto& objects = Objects();
  std::lock_guard guard(objects.lock);
  auto it = objects.open.find(key);
  if (it == objects.open.end() || it->second.pid != getpid()) return nullptr;
  return it->second.object.lock();
}

void AddNamedObject(const std::u16string& key, const std::shared_ptr<Waitable>& object) {
  auto& objects = Objects();
  std::lock_guard guard(objects.lock);
  objects.open[key] = Entry{object, getpid()};
}

void ForgetNamedObject(const std::u16string& key) {
  auto& objects = Objects();
  std::lock_guard guard(objects.lock);
  auto it = objects.open.find(key);
  // Another thread may have registered a new object under this key since the old one expired; that
  // entry is live and must stay.
  if (it != objects.open.end() && it->second.object.expired()) {
    objects.open.erase(it);
    objects.security.erase(key);
  }
}

void RecordObjectSecurity(const std::u16string& key, const SECURITY_ATTRIBUTES* attributes) {
  testing::ObjectSecurityRecord record;
  if (attributes && attributes->lpSecurityDescriptor) {
    record.descriptor_given = true;
    // A descriptor that yields no parts still leaves a record, with descriptor_given set and
    // nothing else filled in.
    if (auto parts = ReadDescriptor(attributes->lpSecurityDescriptor)) {
      record.dacl_present = parts->dacl_present;
      record.null_dacl = parts->dacl_present && parts->dacl.empty();
      record.aces = DescribeAces(parts->dacl);
    }
  }
  auto& objects = Objects();
  std::lock_guard guard(objects.lock);
  objects.security[key] = std::move(record);
}

}  // namespace winsim::internal

namespace winsim::testing {

std::optional<ObjectSecurityRecord> NamedObjectSecurity(std::u16string_view name) {
  std::u16string text(name);
  // Goes through a string because a view need not end in the null that ParseObjectName's pointer
  // argument relies on.
  auto parsed = internal::ParseObjectName(text.c_str());
  auto& objects = internal::Objects();
  std::lock_guard guard(objects.lock);
  auto it = objects.security.find(parsed.key);
  if (!parsed.named || it == objects.security.end()) return std::nullopt;
  return it->second;
}

}  // namespace winsim::testing
