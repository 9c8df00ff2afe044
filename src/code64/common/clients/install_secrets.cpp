#include "clients/install_secrets.h"

#include <string>

#include "clients/job_code_client.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/printer_data.h"
#include "winsim/crypt.h"
#include "clients/wiped_buffer.h"

namespace zema {
namespace {

struct PresetSecret {
  int item;
  std::uint32_t mask;
  const char16_t* value_name;  // printer data of the sealed value
  int chars;                   // longest text
};
// Not the item's own printer-data names: a print server supplies "UserCode" in its own form.
constexpr PresetSecret kPresetSecrets[] = {
    {item::zdmUserCode, kJobCodeUserCodeField, u"InstallSealedUserCode", 8},
    {item::wdmAuthenticationUserName, 0x800, u"InstallSealedUserName", 128},
    {item::wdmAuthenticationNetworkKey, 0x2000, u"InstallSealedNetworkKey", 32},
};
// A sealed value of the longest text with room for the seal's own bytes.
constexpr DWORD kSealedBytes = 1024;

bool Keep(DriverContext* context, const PresetSecret& secret) {
  const ModelItem* item = ItemFind(context, secret.item);
  if (!item) return false;
  std::u16string text(static_cast<std::size_t>(secret.chars) + 1, u'\0');
  ItemDescGetString(context, item, text.data(), secret.chars + 1);
  const DWORD bytes = static_cast<DWORD>(std::char_traits<char16_t>::length(text.c_str()) * sizeof(char16_t));
  if (bytes == 0) {
    PrnDataDeleteValue(context->printer, secret.value_name);
    return false;
  }
  DATA_BLOB in{bytes, reinterpret_cast<BYTE*>(text.data())};
  DATA_BLOB sealed{};
  const BOOL ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr,
                                   CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN, &sealed);
  WipeBytes(text.data(), text.size() * sizeof(char16_t));
  // Without the seal nothing is kept: the value is never written as it is.
  const bool kept = ok && sealed.pbData && sealed.cbData <= kSealedBytes &&
                    PrnDataWriteBinary(context->printer, sealed.pbData, sealed.cbData, secret.value_name);
  if (sealed.pbData) LocalFree(sealed.pbData);
  return kept;
}

// The kept value opened into its item; false when there is none or it does not open.
bool Open(DriverContext* context, const PresetSecret& secret) {
  ModelItem* item = ItemFind(context, secret.item);
  if (!item) return false;
  BYTE sealed[kSealedBytes] = {};
  DWORD read = 0;
  if (!PrnDataReadValue(context->printer, sealed, kSealedBytes, secret.value_name, &read) || read == 0) return false;
  DATA_BLOB in{read, sealed};
  DATA_BLOB plain{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain)) return false;
  const DWORD chars = plain.cbData / sizeof(char16_t);
  bool opened = false;
  if (plain.pbData && plain.cbData % 2 == 0 && chars > 0 && chars <= static_cast<DWORD>(secret.chars)) {
    std::u16string text(reinterpret_cast<const char16_t*>(plain.pbData), chars);
    ItemDescSetString(context, item, text.c_str());
    opened = true;
    WipeBytes(text.data(), text.size() * sizeof(char16_t));
  }
  if (plain.pbData) {
    WipeBytes(plain.pbData, plain.cbData);
    LocalFree(plain.pbData);
  }
  return opened;
}

// A value handed over leaves printer data. The handle an application gave the sheets may only
// use the printer; the value then goes through a handle opened by name with the right to
// administer it. A user who is refused that right leaves the sealed value, which nothing opens
// again once "DrvInstSet" is 0.
void Forget(DriverContext* context, const PresetSecret& secret) {
  const DWORD deleted = PrnDataDeleteValue(context->printer, secret.value_name);
  if (deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND) return;
  PrnDataWriteAsAdministrator(ContextGetPrinterName(context), [&](HANDLE admin) {
    return PrnDataDeleteValue(admin, secret.value_name) == ERROR_SUCCESS;
  });
}

}  // namespace

std::uint32_t InstallKeepPresetSecrets(DriverContext* context, std::uint32_t mask) {
  if (!context) return 0;
  std::uint32_t kept = 0;
  for (const PresetSecret& secret : kPresetSecrets)
    if ((mask & secret.mask) && Keep(context, secret)) kept |= secret.mask;
  return kept;
}

std::uint32_t InstallHandOverPresetSecrets(DriverContext* context) {
  if (!context) return 0;
  std::uint32_t handed = 0;
  for (const PresetSecret& secret : kPresetSecrets) {
    if (!Open(context, secret)) continue;
    if (JobCodeStoreFields(context, secret.mask) != 0) continue;  // kept for a later opening
    Forget(context, secret);
    handed |= secret.mask;
  }
  return handed;
}

}  // namespace zema
