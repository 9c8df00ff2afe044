#include "field_store.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "winsim/crypt.h"
#include "winsim/machine.h"

namespace orvjc {
namespace {

constexpr char16_t kRoot[] = u"SOFTWARE\\ORVEN\\JOBCODE\\";

// Where a field's value lives.
enum class Keeping {
  Plain,   // in the registry as it is
  Sealed,  // in the registry, sealed with the user's data protection
  Memory,  // in this process's memory only
};

struct FieldKey {
  DWORD field;
  bool machine;         // the machine's key, else the user's
  const char16_t* key;  // null for a field kept in memory
  FieldKind kind;
  Keeping keeping = Keeping::Plain;
};

// The user code, the authentication name and key and the job and stored-job passwords are what a
// user (or the administrator's installation presets) set once for every later job: Printing
// Preferences take them in one process and an application prints in another, so they outlive the
// process, sealed. The authentication password is typed for a login and dies with the process.
constexpr FieldKey kFields[] = {
    {1, false, u"JCUserCode", FieldKind::Text, Keeping::Sealed},
    {2, false, u"JCOwnerID", FieldKind::Text},
    {3, false, u"JCJobPassword", FieldKind::Text, Keeping::Sealed},
    {4, false, u"JCUserID", FieldKind::Text},
    {5, false, u"JCJobID", FieldKind::Text},
    {6, false, u"JCInfo1", FieldKind::Text},
    {7, false, u"JCInfo2", FieldKind::Text},
    {8, false, u"JCStoredPassword", FieldKind::Text, Keeping::Sealed},
    {9, false, u"JCAuthUserName", FieldKind::Text, Keeping::Sealed},
    {10, false, nullptr, FieldKind::Text, Keeping::Memory},  // authentication password
    {11, false, u"JCNetworkKey", FieldKind::Text, Keeping::Sealed},
    {16, false, u"JCBillingCode", FieldKind::Text},
    {256, true, u"JCDriverPDL", FieldKind::Text},
    {257, true, u"JCDriverVersion", FieldKind::Text},
    {258, true, u"JCDriverLanguage", FieldKind::Number},
};
// The longest sealed value read back: a text of the longest item with the seal's own bytes.
constexpr DWORD kSealedBytes = 4096;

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
// it is not there or could not be opened, with the registry's answer in `status`.
enum class Access { Read, Delete, Write };
HKEY OpenKey(const FieldKey& row, Access access, LSTATUS* status = nullptr) {
  const std::u16string path = std::u16string(kRoot) + row.key;
  const HKEY hive = row.machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  HKEY key = nullptr;
  const LSTATUS opened =
      access == Access::Write
          ? RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
          : RegOpenKeyExW(hive, path.c_str(), 0, access == Access::Read ? KEY_READ : KEY_SET_VALUE, &key);
  if (status) *status = opened;
  return opened == ERROR_SUCCESS ? key : nullptr;
}

// The text of a sealed value; false when it does not open or is not a text.
bool Unseal(const BYTE* sealed, DWORD size, std::u16string& text) {
  DATA_BLOB in{size, const_cast<BYTE*>(sealed)};
  DATA_BLOB plain{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain)) return false;
  const bool ok = plain.pbData && plain.cbData % sizeof(char16_t) == 0;
  if (ok) text.assign(reinterpret_cast<const char16_t*>(plain.pbData), plain.cbData / sizeof(char16_t));
  if (plain.pbData) {
    volatile BYTE* wipe = plain.pbData;
    for (DWORD i = 0; i < plain.cbData; ++i) wipe[i] = 0;
    LocalFree(plain.pbData);
  }
  return ok;
}

// Sealed for the current user: only that user opens it again, and no disk holds it in the clear.
DWORD WriteSealed(const FieldKey& row, const std::u16string& printer, const std::u16string& text) {
  DATA_BLOB in{static_cast<DWORD>(text.size() * sizeof(char16_t)),
               reinterpret_cast<BYTE*>(const_cast<char16_t*>(text.data()))};
  DATA_BLOB sealed{};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed))
    return GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED;
  DWORD status = ERROR_INVALID_DATA;
  if (sealed.cbData <= kSealedBytes) {
    HKEY key = OpenKey(row, Access::Write);
    status = key ? static_cast<DWORD>(RegSetValueExW(key, printer.c_str(), 0, REG_BINARY, sealed.pbData, sealed.cbData))
                 : ERROR_ACCESS_DENIED;
    if (key) RegCloseKey(key);
  }
  LocalFree(sealed.pbData);
  return status;
}

}  // namespace

FieldKind KindOf(DWORD field) {
  const FieldKey* row = Find(field);
  return row ? row->kind : FieldKind::Unknown;
}

bool IsSecretField(DWORD field) {
  const FieldKey* row = Find(field);
  return row && row->keeping != Keeping::Plain;
}

DWORD Read(const std::u16string& printer, DWORD field, std::optional<Value>* value) {
  value->reset();
  const FieldKey* row = Find(field);
  if (!row) return kUnknownField;
  if (!row->key) {
    Secrets& secrets = SecretStore();
    std::lock_guard guard(secrets.lock);
    auto it = secrets.values.find({Fold(printer), field});
    if (it != secrets.values.end()) *value = Value{it->second, 0, false};
    return 0;
  }
  // A key or value that is not there is a field without a value; any other answer of the
  // registry (a damaged hive) is a read that failed, never taken for "no value".
  LSTATUS status = ERROR_SUCCESS;
  HKEY key = OpenKey(*row, Access::Read, &status);
  if (!key) return status == ERROR_FILE_NOT_FOUND ? 0 : static_cast<DWORD>(status);
  DWORD type = 0, size = 0;
  status = RegQueryValueExW(key, printer.c_str(), nullptr, &type, nullptr, &size);
  if (status == ERROR_SUCCESS && (row->keeping != Keeping::Sealed || size <= kSealedBytes)) {
    std::u16string bytes((size + 1) / 2 + 1, u'\0');
    status = RegQueryValueExW(key, printer.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
    if (status == ERROR_SUCCESS) {
      Value read;
      if (row->keeping == Keeping::Sealed) {
        // A value that does not open (another user's, or damaged) reads as none.
        if (type == REG_BINARY && Unseal(reinterpret_cast<BYTE*>(bytes.data()), size, read.text)) *value = read;
      } else {
        if (type == REG_DWORD && size == sizeof(DWORD)) {
          std::memcpy(&read.number, bytes.data(), sizeof(DWORD));
          read.is_number = true;
        } else if (type == REG_SZ) {
          read.text.assign(bytes.c_str());
        }
        *value = read;
      }
    }
    Wipe(bytes);
  }
  RegCloseKey(key);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? 0 : static_cast<DWORD>(status);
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
  if (row->keeping == Keeping::Sealed) return WriteSealed(*row, printer, value.text);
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
