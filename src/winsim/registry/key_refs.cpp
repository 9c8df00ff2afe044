// Registry handles: the predefined roots, opened keys in the kernel handle table, the rights a
// handle carries, and finding a handle's key again in the hive as the file holds it now.
#include <algorithm>
#include <exception>
#include <new>
#include <type_traits>

#include "internal/clock.h"
#include "internal/faults.h"
#include "internal/handles.h"
#include "registry/keys.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

namespace winsim::internal {
namespace {

class KeyObject : public KernelObject {
 public:
  explicit KeyObject(KeyRef ref) : ref(std::move(ref)) {}
  ObjectKind Kind() const override { return ObjectKind::Other; }
  const KeyRef ref;
};

constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// Recorded policy: the machine hive is writable by administrators only, as its default security
// on Windows allows; a standard user's profile can read it and change nothing in it.
bool MayWrite(const KeyRef& ref) { return !ref.machine || CurrentProfile().administrator; }

REGSAM MaximumAllowed(const KeyRef& ref) { return MayWrite(ref) ? KEY_ALL_ACCESS : KEY_READ; }

// The rights a new handle gets for `desired`; the view flags of 32-bit programs mean nothing to a
// 64-bit registry and generic rights map to the key rights as Windows maps them.
LONG GrantAccess(const KeyRef& ref, REGSAM desired, REGSAM& granted) {
  REGSAM sam = desired & ~static_cast<REGSAM>(KEY_WOW64_RES);
  const std::pair<REGSAM, REGSAM> generic[] = {
      {GENERIC_READ, KEY_READ}, {GENERIC_WRITE, KEY_WRITE}, {GENERIC_EXECUTE, KEY_EXECUTE}, {GENERIC_ALL, KEY_ALL_ACCESS}};
  for (auto [bit, rights] : generic)
    if (sam & bit) sam = (sam & ~bit) | rights;
  if (sam & MAXIMUM_ALLOWED) sam = (sam & ~static_cast<REGSAM>(MAXIMUM_ALLOWED)) | MaximumAllowed(ref);
  if ((sam & kWriteRights) && !MayWrite(ref)) return ERROR_ACCESS_DENIED;
  granted = sam;
  return ERROR_SUCCESS;
}

// "A\B\C" below a key, as views into the caller's text, which outlives the call: an open makes no
// copy of a name it only looks up. A leading separator is refused as Windows refuses it; one
// trailing separator is ignored.
LONG SplitSubKey(std::u16string_view text, std::vector<std::u16string_view>& parts) {
  parts.clear();
  if (text.empty()) return ERROR_SUCCESS;
  if (text.front() == u'\\') return ERROR_BAD_PATHNAME;
  if (text.back() == u'\\') text.remove_suffix(1);
  parts.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), u'\\')) + 1);
  while (true) {
    size_t cut = text.find(u'\\');
    std::u16string_view part = text.substr(0, cut);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > kMaxKeyNameChars) return ERROR_INVALID_PARAMETER;
    parts.emplace_back(part);
    if (cut == std::u16string_view::npos) return ERROR_SUCCESS;
    text.remove_prefix(cut + 1);
  }
}

// The key itself, or null when it is gone.
template <class HiveType>
auto LocateKey(HiveType& hive, const KeyRef& ref) -> decltype(&hive.root) {
  auto key = Walk(&hive.root, ref.path, ref.path.size());
  return key && key->id == ref.id ? key : nullptr;
}

std::vector<std::u16string> ConcatPath(std::vector<std::u16string> path, const std::u16string& name) {
  path.push_back(name);
  return path;
}

bool PredefinedKey(HKEY key, KeyRef& out) {
  // Accept the value with or without the sign extension the Windows definitions give it.
  auto value = reinterpret_cast<ULONG_PTR>(key);
  if ((value >> 32) != 0 && (value >> 32) != 0xFFFFFFFFu) return false;
  switch (static_cast<DWORD>(value)) {
    case 0x80000001u:
      out = KeyRef{UserHivePath(), false, {}, 1, 0, true};
      break;
    case 0x80000002u:
      out = KeyRef{MachineHivePath(), true, {}, 1, 0, true};
      break;
    default:
      return false;
  }
  out.access = MaximumAllowed(out);
  return true;
}

}  // namespace

LSTATUS RegCall(std::string_view api, const std::function<LONG()>& body) {
  if (auto fault = TakeFault(api)) return static_cast<LSTATUS>(*fault);
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  } catch (const std::exception&) {
    return ERROR_GEN_FAILURE;
  }
}

LONG ResolveKey(HKEY key, KeyRef& out) {
  if (PredefinedKey(key, out)) return ERROR_SUCCESS;
  auto object = std::dynamic_pointer_cast<KeyObject>(LookupHandle(key));
  if (!object) return ERROR_INVALID_HANDLE;
  out = object->ref;
  return ERROR_SUCCESS;
}

LONG CloseKey(HKEY key) {
  KeyRef ignored;
  if (PredefinedKey(key, ignored)) return ERROR_SUCCESS;
  if (!std::dynamic_pointer_cast<KeyObject>(LookupHandle(key)) || !RemoveHandle(key)) return ERROR_INVALID_HANDLE;
  return ERROR_SUCCESS;
}

LONG WithKeyRead(HKEY key, REGSAM needed, const std::function<LONG(const RegKey&)>& work) {
  KeyRef ref;
  if (LONG error = ResolveKey(key, ref)) return error;
  if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
  return ReadHive(ref.hive, [&](const Hive& hive) {
    const RegKey* found = LocateKey(hive, ref);
    return found ? work(*found) : ERROR_KEY_DELETED;
  });
}

LONG WithKeyUpdate(HKEY key, REGSAM needed, const std::function<LONG(Hive&, RegKey&, bool& changed)>& work) {
  KeyRef ref;
  if (LONG error = ResolveKey(key, ref)) return error;
  if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
  return UpdateHive(ref.hive, [&](Hive& hive, HiveChanges& changes) -> LONG {
    RegKey* found = LocateKey(hive, ref);
    if (!found) return ERROR_KEY_DELETED;
    bool changed = false;
    LONG error = work(hive, *found, changed);
    if (changed) changes.Put(ref.path);
    return error;
  });
}

LONG OpenSubKey(HKEY base, std::u16string_view sub_key, REGSAM desired, bool create, HKEY* result,
                DWORD* disposition) {
  KeyRef ref;
  std::vector<std::u16string_view> parts;
  REGSAM granted = 0;
  if (LONG error = ResolveKey(base, ref)) return error;
  if (LONG error = SplitSubKey(sub_key, parts)) return error;
  if (LONG error = GrantAccess(ref, desired, granted)) return error;
  if (ref.path.size() + parts.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
  if (parts.empty() && ref.predefined) {
    // A root asked for by itself answers with the root's own handle.
    *result = base;
    if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  }

  KeyRef target = ref;
  target.predefined = false;
  target.access = granted;
  bool created = false;
  // Reading walks a shared, unchangeable hive; creating walks the caller's own copy.
  auto walk = [&](auto& hive, HiveChanges* changes) -> LONG {
    auto key = LocateKey(hive, ref);
    if (!key) return ERROR_KEY_DELETED;
    const ULONGLONG now = SystemTime100ns();
    for (size_t i = 0; i < parts.size(); ++i) {
      auto next = FindSubkey(*key, parts[i]);
      if (!next) {
        if constexpr (std::is_const_v<std::remove_reference_t<decltype(hive)>>) {
          return ERROR_FILE_NOT_FOUND;
        } else {
          // A child of the handle's key needs the handle's right to create; deeper levels are
          // made below keys this call made or opened itself.
          if (i == 0 ? !(ref.access & KEY_CREATE_SUB_KEY) : !MayWrite(ref)) return ERROR_ACCESS_DENIED;
          changes->Put(target.path);  // the parent's last write
          next = &InsertSubkey(hive, *key, parts[i], now);
          changes->Put(ConcatPath(target.path, next->name));
          created = true;
        }
      }
      target.path.push_back(next->name);
      key = next;
    }
    target.id = key->id;
    return ERROR_SUCCESS;
  };
  LONG error = create ? UpdateHive(ref.hive, [&](Hive& hive, HiveChanges& changes) { return walk(hive, &changes); })
                      : ReadHive(ref.hive, [&](const Hive& hive) { return walk(hive, nullptr); });
  if (error != ERROR_SUCCESS) return error;
  *result = static_cast<HKEY>(InsertHandle(std::make_shared<KeyObject>(std::move(target))));
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LONG DeleteSubKey(HKEY base, std::u16string_view sub_key) {
  KeyRef ref;
  std::vector<std::u16string_view> parts;
  if (LONG error = ResolveKey(base, ref)) return error;
  if (LONG error = SplitSubKey(sub_key, parts)) return error;
  if (parts.empty()) {
    // The handle's own key: a root cannot go, another key needs the handle's right to delete.
    if (ref.predefined || !(ref.access & DELETE)) return ERROR_ACCESS_DENIED;
  }
  return UpdateHive(ref.hive, [&](Hive& hive, HiveChanges& changes) -> LONG {
    RegKey* key = LocateKey(hive, ref);
    if (!key) return ERROR_KEY_DELETED;
    std::vector<std::u16string> full = ref.path;
    full.insert(full.end(), parts.begin(), parts.end());
    RegKey* parent = Walk(&hive.root, full, full.size() - 1);
    RegKey* doomed = parent ? FindSubkey(*parent, full.back()) : nullptr;
    if (!doomed) return ERROR_FILE_NOT_FOUND;
    // Deleting through a handle ignores the handle's rights but not who is asking, and a key
    // with subkeys stays, as on Windows.
    if (!MayWrite(ref) || !doomed->subkeys.empty()) return ERROR_ACCESS_DENIED;
    auto& siblings = parent->subkeys;
    siblings.erase(siblings.begin() + (doomed - siblings.data()));
    parent->last_write = SystemTime100ns();
    changes.Remove(std::move(full));
    return ERROR_SUCCESS;
  });
}

}  // namespace winsim::internal
