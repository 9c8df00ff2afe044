// The per-user default devmodes (printing preferences): each user keeps theirs in their own
// registry hive, under HKCU\Printers\DevModePerUser, one REG_BINARY value a printer, named by the
// printer's full name. The value is the devmode (dmSize + dmDriverExtra bytes) followed by the id
// of the printer it was stored for (4 bytes, little-endian). Printer names come back (a printer
// deleted and another added under its name, a rename that frees a name) while ids never do, so a
// value whose id is not the printer's answers for no printer, and a printer renamed still finds
// its users' values, stored under its old name, by its id.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "spooler/handle.h"
#include "winsim/errors.h"
#include "winsim/registry.h"

namespace winsim::spooler {
namespace {

constexpr char16_t kUserDevmodeKey[] = u"Printers\\DevModePerUser";
constexpr size_t kStampBytes = sizeof(DWORD);

class Key {
 public:
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The devmode of a stored value when it was stored for printer `id`; empty otherwise.
std::vector<BYTE> DevmodeStoredFor(DWORD id, DWORD type, const std::vector<BYTE>& data) {
  if (type != REG_BINARY || data.size() < kStampBytes + offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) return {};
  DWORD stamp = 0;
  std::memcpy(&stamp, data.data() + data.size() - kStampBytes, kStampBytes);
  if (stamp != id) return {};
  WORD size = 0, extra = 0;
  std::memcpy(&size, data.data() + offsetof(DEVMODEW, dmSize), sizeof size);
  std::memcpy(&extra, data.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
  if (size_t{size} + extra + kStampBytes != data.size()) return {};
  std::vector<BYTE> devmode(data.begin(), data.end() - kStampBytes);
  if (!DevmodeFits(reinterpret_cast<const DEVMODEW*>(devmode.data()))) return {};
  return devmode;
}

bool ReadValue(HKEY key, const std::u16string& name, DWORD& type, std::vector<BYTE>& data) {
  DWORD size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  data.assign(size, 0);
  return RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS &&
         (data.resize(size), true);
}

std::vector<std::u16string> ValueNames(HKEY key) {
  std::vector<std::u16string> names;
  std::vector<WCHAR> name(16384);
  for (DWORD index = 0;; ++index) {
    DWORD chars = static_cast<DWORD>(name.size());
    if (RegEnumValueW(key, index, name.data(), &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name.data(), chars);
  }
  return names;
}

}  // namespace

bool DevmodeFits(const DEVMODEW* devmode, size_t largest) {
  return devmode && devmode->dmSize >= offsetof(DEVMODEW, dmFields) + sizeof(DWORD) &&
         devmode->dmSize <= sizeof(DEVMODEW) &&
         size_t{devmode->dmSize} + devmode->dmDriverExtra <= std::min(largest, kLargestDevmode);
}

std::vector<BYTE> ReadUserDevmode(DWORD printer_id, const std::u16string& name) {
  Key key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kUserDevmodeKey, 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS) return {};
  DWORD type = 0;
  std::vector<BYTE> data;
  // The value under the printer's own name first, so that a change a killed writer left half done
  // (the new value written, the old one not yet removed) answers the new one.
  if (ReadValue(key.get(), name, type, data)) {
    std::vector<BYTE> devmode = DevmodeStoredFor(printer_id, type, data);
    if (!devmode.empty()) return devmode;
  }
  for (const std::u16string& other : ValueNames(key.get())) {
    if (!ReadValue(key.get(), other, type, data)) continue;
    std::vector<BYTE> devmode = DevmodeStoredFor(printer_id, type, data);
    if (!devmode.empty()) return devmode;
  }
  return {};
}

DWORD WriteUserDevmode(DWORD printer_id, const std::u16string& name, const DEVMODEW* devmode) {
  Key key;
  if (devmode) {
    const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
    std::vector<BYTE> data(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
    data.resize(data.size() + kStampBytes);
    std::memcpy(data.data() + data.size() - kStampBytes, &printer_id, kStampBytes);
    if (LONG error = RegCreateKeyExW(HKEY_CURRENT_USER, kUserDevmodeKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                     nullptr, key.out(), nullptr))
      return static_cast<DWORD>(error);
    if (LONG error = RegSetValueExW(key.get(), name.c_str(), 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())))
      return static_cast<DWORD>(error);
  } else {
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, kUserDevmodeKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.out());
    if (opened == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;  // nothing was ever stored
    if (opened != ERROR_SUCCESS) return static_cast<DWORD>(opened);
  }
  // The values stored for this printer under another name (before a rename), and on removal the
  // one under its name, go.
  DWORD type = 0;
  std::vector<BYTE> data;
  for (const std::u16string& other : ValueNames(key.get())) {
    const bool own_name = other == name;
    if (devmode && own_name) continue;
    if (!own_name && !(ReadValue(key.get(), other, type, data) && !DevmodeStoredFor(printer_id, type, data).empty()))
      continue;
    const LONG error = RegDeleteValueW(key.get(), other.c_str());
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return static_cast<DWORD>(error);
  }
  return ERROR_SUCCESS;
}

std::vector<BYTE> UserDevmodeOfHandle(HANDLE printer) {
  auto handle = GetPrinterHandle(printer);
  if (!handle) return {};
  StateSnapshot state;
  const PrinterRecord* record = ReadHandlePrinter(*handle, state);
  if (!record) return {};
  const DWORD id = record->id;
  const std::u16string name = record->FullName();
  state.reset();
  return ReadUserDevmode(id, name);
}

}  // namespace winsim::spooler
