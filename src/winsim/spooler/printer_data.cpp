// Printer data: typed values under named keys of a printer. The calls answer Windows error codes.
#include <cstring>

#include "internal/faults.h"
#include "internal/unicode.h"
#include "spooler/handle.h"
#include "spooler/pack.h"
#include "winsim/errors.h"

namespace winsim::spooler {
namespace {

using internal::EqualNoCase;

// The key that the key-less calls use.
constexpr std::u16string_view kDriverDataKey = u"PrinterDriverData";
// The read-only value of the key-less read that answers the printer's change identifier: a new
// number whenever the printer's information may have changed, so a client can tell a stale view.
constexpr std::u16string_view kChangeIdName = u"ChangeID";

// The key of that name of a printer (const or not), or null.
template <class Printer>
auto FindKey(Printer& printer, std::u16string_view key) -> decltype(&printer.keys.front()) {
  // The result points into the printer's own list, so it holds only while that printer and its
  // keys stay unchanged. A const printer gives a pointer to a const key.
  for (auto& k : printer.keys)
    if (EqualNoCase(k.name, key)) return &k;
  return nullptr;
}

const Value* FindValue(const DataKey& key, std::u16string_view name) {
  for (const auto& [n, v] : key.values)
    if (EqualNoCase(n, name)) return &v;
  return nullptr;
}

// The size in bytes with the terminator: "ChangeID" has 8 characters and gives (8 + 1) * 2 = 18.
DWORD NameBytes(std::u16string_view name) { return static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR)); }

// Reads the handle's printer for a query; 0 or the error.
DWORD ReadPrinter(HANDLE hPrinter, StateSnapshot& state, const PrinterRecord*& printer) {
  // The printer handed back points into `state`, so the caller must keep the snapshot for as long
  // as it uses the record.
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  printer = ReadHandlePrinter(*handle, state);
  return printer ? ERROR_SUCCESS : GetLastError();
}

// The shared read behind GetPrinterDataW and GetPrinterDataExW. Type and size are written before
// the buffer is judged, so a caller told ERROR_MORE_DATA already knows how much to allocate.
DWORD GetValue(HANDLE hPrinter, std::u16string_view key_name, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
               DWORD nSize, LPDWORD pcbNeeded) {
  if (!pcbNeeded) return ERROR_INVALID_PARAMETER;
  if (auto fault = internal::TakeFault("GetPrinterDataExW")) return *fault;
  StateSnapshot state;
  const PrinterRecord* printer = nullptr;
  if (DWORD error = ReadPrinter(hPrinter, state, printer)) return error;
  const DataKey* key = FindKey(*printer, key_name);
  const Value* value = key ? FindValue(*key, internal::WideView(pValueName)) : nullptr;
  // A missing key and a missing value give the same answer, and the caller's type and size stay
  // untouched.
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (pType) *pType = value->type;
  *pcbNeeded = static_cast<DWORD>(value->data.size());
  // A 4-byte value read with nSize 0 stops here with 4 as the size needed. An empty value passes
  // even with a null buffer.
  if (value->data.size() > nSize || (!pData && !value->data.empty())) return ERROR_MORE_DATA;
  // memcpy must not be given a null pointer, even for zero bytes, and pData may be null here when
  // the value is empty.
  if (!value->data.empty()) std::memcpy(pData, value->data.data(), value->data.size());
  return ERROR_SUCCESS;
}

// Runs `change` on the handle's printer, for a handle that may administer it. A change that
// fills `record` is stored as that record.
template <class F>
DWORD ChangePrinter(HANDLE hPrinter, const char* api, F&& change, const std::string* record = nullptr) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  // The right is checked on the handle as it was granted at open time, before the store is
  // touched.
  if (!HasAccess(*handle, PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  if (auto fault = internal::TakeFault(api)) return *fault;
  return UpdateState(
      [&](State& state) -> DWORD {
        PrinterRecord* printer = HandlePrinter(*handle, state);
        // When the printer is gone, the error HandlePrinter set becomes the result of the update
        // and `change` never runs.
        return printer ? change(*printer) : GetLastError();
      },
      record);
}

DWORD SetValue(HANDLE hPrinter, std::u16string_view key_name, LPCWSTR pValueName, DWORD Type, const BYTE* pData,
               DWORD cbData) {
  // Null data is accepted only with a size of zero, which stores an empty value.
  if (key_name.empty() || (cbData && !pData)) return ERROR_INVALID_PARAMETER;
  std::u16string name(internal::WideView(pValueName));
  // With null data the range is empty whatever the size, so no arithmetic is done on a null
  // pointer beyond adding zero.
  std::vector<BYTE> bytes(pData, pData + (pData ? cbData : 0));
  std::string record;
  return ChangePrinter(
      hPrinter, "SetPrinterDataExW",
      [&](PrinterRecord& printer) -> DWORD {
        // The record reads the bytes, so it must be made before they are moved into the printer.
        record = SetValueRecord(printer.id, key_name, name, Type, bytes);
        SetDataValue(printer, key_name, name, Type, std::move(bytes));
        return ERROR_SUCCESS;
      },
      &record);
}

DWORD DeleteValue(HANDLE hPrinter, std::u16string_view key_name, LPCWSTR pValueName) {
  std::u16string_view name = internal::WideView(pValueName);
  // No record is passed here, unlike in SetValue, so the deletion is not stored as one.
  return ChangePrinter(hPrinter, "DeletePrinterDataExW", [&](PrinterRecord& printer) -> DWORD {
    DataKey* key = FindKey(printer, key_name);
    if (!key) return ERROR_FILE_NOT_FOUND;
    auto before = key->values.size();
    // Erasing reports no match by itself; comparing the sizes tells whether a value went. The key
    // remains even when its last value is removed, so EnumPrinterKeyW still lists it.
    std::erase_if(key->values, [&](const auto& entry) { return EqualNoCase(entry.first, name); });
    return key->values.size() == before ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
  });
}

// The change identifier as a REG_DWORD. It covers the whole store: a change of another printer
// gives a new number too, which costs a client a needless read, never a stale one.
DWORD GetChangeId(HANDLE hPrinter, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  if (!pcbNeeded) return ERROR_INVALID_PARAMETER;
  if (auto fault = internal::TakeFault("GetPrinterDataExW")) return *fault;
  // Only the handle is checked and its printer is not looked up, since the number belongs to the
  // whole store.
  if (!GetPrinterHandle(hPrinter)) return ERROR_INVALID_HANDLE;
  DWORD id = 0;
  if (DWORD error = ReadChangeId(id)) return error;
  if (pType) *pType = REG_DWORD;
  *pcbNeeded = sizeof id;
  // The type and the size of 4 are already set, so a first call with no buffer learns both.
  if (nSize < sizeof id || !pData) return ERROR_MORE_DATA;
  std::memcpy(pData, &id, sizeof id);
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace winsim::spooler

using namespace winsim::spooler;

WINSIM_API DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                        LPDWORD pcbNeeded) {
  // Only this key-less read answers the change identifier. GetPrinterDataExW with the driver data
  // key looks for a stored value of that name instead.
  if (pValueName && EqualNoCase(winsim::internal::WideView(pValueName), kChangeIdName))
    return GetChangeId(hPrinter, pType, pData, nSize, pcbNeeded);
  return GetValue(hPrinter, kDriverDataKey, pValueName, pType, pData, nSize, pcbNeeded);
}

WINSIM_API DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                          LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  // There is no default key here: a caller that wants the driver data must name its key.
  if (!pKeyName || !*pKeyName) return ERROR_INVALID_PARAMETER;
  return GetValue(hPrinter, pKeyName, pValueName, pType, pData, nSize, pcbNeeded);
}

WINSIM_API DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  return SetValue(hPrinter, kDriverDataKey, pValueName, Type, pData, cbData);
}

WINSIM_API DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                          LPBYTE pData, DWORD cbData) {
  // An empty key name is refused inside SetValue, so no check is needed here.
  return SetValue(hPrinter, winsim::internal::WideView(pKeyName), pValueName, Type, pData, cbData);
}

WINSIM_API DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
  return DeleteValue(hPrinter, kDriverDataKey, pValueName);
}

WINSIM_API DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
  if (!pKeyName || !*pKeyName) return ERROR_INVALID_PARAMETER;
  return DeleteValue(hPrinter, pKeyName, pValueName);
}

// Walks the driver data key by index. Each call reads the store afresh, so the index is a position
// in the list as it stands now: deleting a value between calls moves the later ones down by one.
WINSIM_API DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                                         LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData,
                                         LPDWORD pcbData) {
  if (!pcbValueName) return ERROR_INVALID_PARAMETER;
  StateSnapshot state;
  const PrinterRecord* printer = nullptr;
  if (DWORD error = ReadPrinter(hPrinter, state, printer)) return error;
  const DataKey* key = FindKey(*printer, kDriverDataKey);
  // A printer without the key counts as one with no values and gives ERROR_NO_MORE_ITEMS, not a
  // missing key error.
  size_t count = key ? key->values.size() : 0;
  // Both sizes zero asks for the largest name and data of all values.
  if (cbValueName == 0 && cbData == 0) {
    if (count == 0) return ERROR_NO_MORE_ITEMS;
    DWORD name_max = 0, data_max = 0;
    for (const auto& [name, value] : key->values) {
      // The two maxima may come from different values. With "A" holding 12 bytes and "Port"
      // holding 4, the answer is 10 for the name, (4 + 1) * 2, and 12 for the data.
      name_max = std::max(name_max, NameBytes(name));
      data_max = std::max(data_max, static_cast<DWORD>(value.data.size()));
    }
    *pcbValueName = name_max;
    if (pcbData) *pcbData = data_max;
    return ERROR_SUCCESS;
  }
  // This also guards the null key: its count is 0, so no index gets past.
  if (dwIndex >= count) return ERROR_NO_MORE_ITEMS;
  const auto& [name, value] = key->values[dwIndex];
  *pcbValueName = NameBytes(name);
  if (pcbData) *pcbData = static_cast<DWORD>(value.data.size());
  if (pType) *pType = value.type;
  // The sizes and type are already reported at this point. A null pData skips the data check, so a
  // caller can list the names alone.
  if (NameBytes(name) > cbValueName || !pValueName || (pData && value.data.size() > cbData)) return ERROR_MORE_DATA;
  // The byte count includes the terminator, which c_str supplies.
  std::memcpy(pValueName, name.c_str(), NameBytes(name));
  if (pData && !value.data.empty()) std::memcpy(pData, value.data.data(), value.data.size());
  return ERROR_SUCCESS;
}

WINSIM_API DWORD WINAPI EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                                           LPDWORD pcbEnumValues, LPDWORD pnEnumValues) {
  if (!pKeyName || !*pKeyName || !pcbEnumValues || !pnEnumValues) return ERROR_INVALID_PARAMETER;
  *pnEnumValues = 0;
  StateSnapshot state;
  const PrinterRecord* printer = nullptr;
  if (DWORD error = ReadPrinter(hPrinter, state, printer)) return error;
  const DataKey* key = FindKey(*printer, pKeyName);
  // Unlike EnumPrinterDataW, this call treats a missing key as an error; a key that exists but is
  // empty succeeds with a count of 0.
  if (!key) return ERROR_FILE_NOT_FOUND;
  // The records stand together at the front, so three values put the first name at or just after 3
  // * sizeof(PRINTER_ENUM_VALUESW). An empty key measures 0 bytes and succeeds without a buffer.
  BOOL ok = PackAnswer(sizeof(PRINTER_ENUM_VALUESW) * key->values.size(), pEnumValues, cbEnumValues, pcbEnumValues,
                       [&](Packer& pack) {
                         for (size_t i = 0; i < key->values.size(); ++i) {
                           const auto& [name, value] = key->values[i];
                           auto* r = pack.Record<PRINTER_ENUM_VALUESW>(i);
                           // The name and data are packed in the measuring run too, where the
                           // pointers come back null; skipping them when `r` is null would make
                           // the size too small.
                           LPWSTR n = pack.String(name);
                           // Aligned to 4 rather than the default 8: data that would start at
                           // offset 50 starts at 52, so a DWORD value can be read in place.
                           BYTE* d = pack.Bytes(value.data, 4);
                           if (r)
                             *r = {n, NameBytes(name), value.type, d, static_cast<DWORD>(value.data.size())};
                         }
                       });
  // PackAnswer reports through the last error, while this call returns its code, with
  // ERROR_MORE_DATA for a buffer that is too small.
  if (!ok) return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ERROR_MORE_DATA : GetLastError();
  *pnEnumValues = static_cast<DWORD>(key->values.size());
  return ERROR_SUCCESS;
}

WINSIM_API DWORD WINAPI EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey,
                                        LPDWORD pcbSubkey) {
  // An empty key name is valid here and means the root; only a null one is refused.
  if (!pKeyName || !pcbSubkey) return ERROR_INVALID_PARAMETER;
  StateSnapshot state;
  const PrinterRecord* printer = nullptr;
  if (DWORD error = ReadPrinter(hPrinter, state, printer)) return error;
  // Keys are one level deep: the root lists them, a named key has no subkeys.
  std::u16string list;
  if (*pKeyName) {
    // A named key that exists leaves the list empty, so the answer is just the closing terminator,
    // 2 bytes.
    if (!FindKey(*printer, pKeyName)) return ERROR_FILE_NOT_FOUND;
  } else {
    // Each name carries its own terminator and one more closes the list. Keys "A" and "BC" give 2
    // + 3 + 1 = 6 characters, 12 bytes.
    for (const auto& key : printer->keys) list += key.name + u'\0';
  }
  list += u'\0';
  *pcbSubkey = static_cast<DWORD>(list.size() * sizeof(WCHAR));
  // The size needed is already set, so a call with a null buffer serves to ask for it.
  if (!pSubkey || cbSubkey < *pcbSubkey) return ERROR_MORE_DATA;
  std::memcpy(pSubkey, list.data(), *pcbSubkey);
  return ERROR_SUCCESS;
}
