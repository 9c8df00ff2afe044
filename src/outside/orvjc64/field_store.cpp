#include "field_store.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "winsim/machine.h"

namespace orvjc {
namespace {

constexpr char16_t kRoot[] = u"SOFTWARE\\ORVEN\\JOBCODE\\";

struct FieldKey {
  DWORD field;
  bool machine;         // the machine's key, else the user's
  const char16_t* key;  // null: a secret, kept in memory only
  FieldKind kind;
};

constexpr FieldKey kFields[] = {
    {1, false, nullptr, FieldKind::Text},  // user code
    {2, false, u"JCOwnerID", FieldKind::Text},
    {3, false, nullptr, FieldKind::Text},  // job password
    {4, false, u"JCUserID", FieldKind::Text},
    {5, false, u"JCJobID", FieldKind::Text},
    {6, false, u"JCInfo1", FieldKind::Text},
    {7, false, u"JCInfo2", FieldKind::Text},
    {8, false, nullptr, FieldKind::Text},   // stored-job password
    {9, false, nullptr, FieldKind::Text},   // authentication user name
    {10, false, nullptr, FieldKind::Text},  // authentication password
    {11, false, nullptr, FieldKind::Text},  // network key
    {16, false, u"JCBillingCode", FieldKind::Text},
    {256, true, u"JCDriverPDL", FieldKind::Text},
    {257, true, u"JCDriverVersion", FieldKind::Text},
    {258, true, u"JCDriverLanguage", FieldKind::Number},
};

const FieldKey* Find(DWORD field) {
  for (const FieldKey& row : kFields)
    if (row.field == field) return &row;
  return nullptr;
}

// Printer names compare without regard to case, as the spooler's do. A secret belongs to the
// machine it was set on.
std::u16string Fold(const std::u16string& name) {
  const std::string root = winsim::MachineRoot().string();
  std::u16string folded(root.begin(), root.end());
  folded += u'|';
  folded += name;
  for (char16_t& c : folded)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return folded;
}

void Wipe(std::u16string& text) {
  volatile char16_t* chars = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) chars[i] = 0;
  text.clear();
}

struct Secrets {
  std::mutex lock;
  std::map<std::pair<std::u16string, DWORD>, std::u16string> values;
  ~Secrets() {
    for (auto& entry : values) Wipe(entry.second);
  }
};

Secrets& SecretStore() {
  static Secrets secrets;
  return secrets;
}

// The key of a field, opened for reading, opened for a deletion or made for a write; null when
// it is not there.
enum class Access { Read, Delete, Write };
HKEY OpenKey(const FieldKey& row, Access access) {
  const std::u16string path = std::u16string(kRoot) + row.key;
  const HKEY hive = row.machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  HKEY key = nullptr;
  const LSTATUS status =
      access == Access::Write
          ? RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
          : RegOpenKeyExW(hive, path.c_str(), 0, access == Access::Read ? KEY_READ : KEY_SET_VALUE, &key);
  return status == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

FieldKind KindOf(DWORD field) {
  const FieldKey* row = Find(field);
  return row ? row->kind : FieldKind::Unknown;
}

bool IsSecretField(DWORD field) {
  const FieldKey* row = Find(field);
  return row && !row->key;
}

std::optional<Value> Read(const std::u16string& printer, DWORD field) {
  const FieldKey* row = Find(field);
  if (!row) return std::nullopt;
  if (!row->key) {
    Secrets& secrets = SecretStore();
    std::lock_guard guard(secrets.lock);
    auto it = secrets.values.find({Fold(printer), field});
    if (it == secrets.values.end()) return std::nullopt;
    return Value{it->second, 0, false};
  }
  HKEY key = OpenKey(*row, Access::Read);
  if (!key) return std::nullopt;
  DWORD type = 0, size = 0;
  std::optional<Value> value;
  if (RegQueryValueExW(key, printer.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::u16string bytes((size + 1) / 2 + 1, u'\0');
    if (RegQueryValueExW(key, printer.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size) ==
        ERROR_SUCCESS) {
      Value read;
      if (type == REG_DWORD && size == sizeof(DWORD)) {
        std::memcpy(&read.number, bytes.data(), sizeof(DWORD));
        read.is_number = true;
      } else if (type == REG_SZ) {
        read.text.assign(bytes.c_str());
      }
      value = read;
    }
  }
  RegCloseKey(key);
  return value;
}

DWORD Write(const std::u16string& printer, DWORD field, const Value& value) {
  const FieldKey* row = Find(field);
  if (!row) return kUnknownField;
  if (!row->key) {
    Secrets& secrets = SecretStore();
    std::lock_guard guard(secrets.lock);
    std::u16string& slot = secrets.values[{Fold(printer), field}];
    Wipe(slot);
    slot = value.text;
    return 0;
  }
  HKEY key = OpenKey(*row, Access::Write);
  if (!key) return ERROR_ACCESS_DENIED;
  const LSTATUS status =
      value.is_number
          ? RegSetValueExW(key, printer.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value.number),
                           sizeof(DWORD))
          : RegSetValueExW(key, printer.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                           static_cast<DWORD>((value.text.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  return static_cast<DWORD>(status);
}

DWORD Remove(const std::u16string& printer, DWORD field) {
  const FieldKey* row = Find(field);
  if (!row) return kUnknownField;
  if (!row->key) {
    Secrets& secrets = SecretStore();
    std::lock_guard guard(secrets.lock);
    auto it = secrets.values.find({Fold(printer), field});
    if (it != secrets.values.end()) {
      Wipe(it->second);
      secrets.values.erase(it);
    }
    return 0;
  }
  HKEY key = OpenKey(*row, Access::Delete);
  if (!key) return 0;
  const LSTATUS status = RegDeleteValueW(key, printer.c_str());
  RegCloseKey(key);
  return status == ERROR_FILE_NOT_FOUND ? 0 : static_cast<DWORD>(status);
}

DWORD Switch(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ORVEN\\JOBCODE\\StandIn", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  DWORD value = 0, type = 0, size = sizeof value;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    value = 0;
  RegCloseKey(key);
  return value;
}

}  // namespace orvjc
