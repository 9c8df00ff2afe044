// Authentication status items: the mode alone (54, read only), the user name and password (59)
// and the mode with the network key (60). The mode is 0 without authentication, 1 with it and 2
// with it in secure mode. The user name, password and network key go to the working settings,
// which the job reads, and to the job-code store; no get ever answers them.
#include <string>

#include "api/api_errors.h"
#include "api/api_levels.h"
#include "api/job_code_bridge.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "status/status_items.h"
#include "storage/item_persistence.h"
#include "storage/printer_data.h"
#include "system/services.h"
#include "winsim/text.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_auth {

constexpr std::uint32_t kCapsAuthentication = 82, kCapsAuthenticationOffered = 89;
constexpr std::uint32_t kCapsLongestUserName = 90, kCapsLongestPassword = 91;
constexpr std::int32_t kCredentialsSize = 524, kNetworkKeySize = 44;
constexpr std::uint32_t kUserNameOffset = 8, kPasswordOffset = 265, kCredentialChars = 257;
constexpr std::uint32_t kKeyOffset = 8, kKeyField = 33;
constexpr std::size_t kKeyChars = 32;
constexpr std::int32_t kSecureMode = 2;
constexpr std::int32_t kStrictPasswordLevel = 12;
// Job-code fields of the user name, the password and the network key.
constexpr std::uint32_t kJobCodeUserName = 0x800, kJobCodePassword = 0x1000, kJobCodeNetworkKey = 0x2000;
// Character classes of the text-entry guard: user names and passwords.
constexpr int kUserNameChars = 1, kPasswordChars = 2;

std::int32_t ModeNow(DriverContext* context) {
  if (StatusValue(context, item::zdmPrnFuncAuthenticationMode) == 0) return 0;
  return StatusValue(context, item::zdmPrnFuncAuthenticationSecureMode) == 0 ? 1 : kSecureMode;
}

bool IsLead(char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != 0; }

// A credential field: -1 refused (with error 11 for a refused character), else its length.
std::int32_t CheckCredential(DriverContext* context, const void* record, std::uint32_t offset, std::int32_t longest,
                             int kind) {
  std::string text;
  if (!StatusRecordText(record, offset, kCredentialChars, &text)) return -1;
  if (static_cast<std::int32_t>(text.size()) > longest) return -1;
  for (char c : text)
    if (IsLead(c) || !ItemIsTextCharAllowed(static_cast<unsigned char>(c), kind))
      return StatusSetError(context, kApiErrorBadCharacter), -1;
  return static_cast<std::int32_t>(text.size());
}

std::int32_t SetCredentials(DriverContext* context, const void* record) {
  const std::int32_t offered = StatusCaps(context, kCapsAuthenticationOffered);
  const std::int32_t longest_name = StatusCaps(context, kCapsLongestUserName);
  const std::int32_t longest_password = StatusCaps(context, kCapsLongestPassword);
  for (std::int32_t answer : {offered, longest_name, longest_password})
    if (answer == -1 || answer == 0) return -1;
  const std::int32_t name = CheckCredential(context, record, kUserNameOffset, longest_name, kUserNameChars);
  if (name <= 0) return -1;
  std::string password;
  StatusRecordText(record, kPasswordOffset, kCredentialChars, &password);
  if (DrvApiGetLevel() == kStrictPasswordLevel && ModeNow(context) == kSecureMode && password.empty()) return -1;
  if (CheckCredential(context, record, kPasswordOffset, longest_password, kPasswordChars) < 0) return -1;
  std::string user;
  StatusRecordText(record, kUserNameOffset, kCredentialChars, &user);
  StatusSetSettingText(context, item::wdmAuthenticationUserName, user);
  StatusSetSettingText(context, item::wdmAuthenticationPassword, password);
  DrvJobCodeExport(context, kJobCodeUserName);
  DrvJobCodeExport(context, kJobCodePassword);
  return 1;
}

// Both mode settings are written to printer data together; a failed write puts both back. They
// are written through a handle opened with administrator access: the caller is an administrator
// (the set checks that first), and the context's own handle, opened with default access, may not
// change printer data, so with it no mode could ever be set.
bool WriteModes(DriverContext* context, std::int32_t on, std::int32_t secure) {
  const std::int32_t old_on = StatusValue(context, item::zdmPrnFuncAuthenticationMode);
  const std::int32_t old_secure = StatusValue(context, item::zdmPrnFuncAuthenticationSecureMode);
  ItemSetValue(context, item::zdmPrnFuncAuthenticationMode, on);
  ItemSetValue(context, item::zdmPrnFuncAuthenticationSecureMode, secure);
  auto restore = [&] {
    ItemSetValue(context, item::zdmPrnFuncAuthenticationMode, old_on);
    ItemSetValue(context, item::zdmPrnFuncAuthenticationSecureMode, old_secure);
  };
  const ModelItem* mode = ItemFind(context, item::zdmPrnFuncAuthenticationMode);
  const ModelItem* secure_mode = ItemFind(context, item::zdmPrnFuncAuthenticationSecureMode);
  const bool written = PrnDataWriteAsAdministrator(ContextGetPrinterName(context), [&](HANDLE admin) {
    if (!PrnDataWriteItem(admin, context, mode)) return false;
    if (PrnDataWriteItem(admin, context, secure_mode)) return true;
    // The secure mode could not follow: the mode goes back to what it was, in printer data too.
    restore();
    PrnDataWriteItem(admin, context, mode);
    return false;
  });
  if (!written) restore();
  return written;
}

std::int32_t SetNetworkKey(DriverContext* context, const void* record) {
  const std::int32_t offered = StatusCaps(context, kCapsAuthentication);
  if (offered == -1 || offered == 0) return -1;
  if (!SysIsAdmin()) return StatusSetError(context, kApiErrorNeedsAdmin), -1;
  const std::int32_t mode = StatusRecordI32(record, kStatusValueOffset);
  if (mode < 0 || mode > kSecureMode) return -1;
  if (mode == kSecureMode && offered != kSecureMode) return -1;
  std::string key;
  if (mode == kSecureMode) {
    const char* field = static_cast<const char*>(record) + kKeyOffset;
    for (std::size_t i = 0; i < kKeyField && field[i] != '\0'; ++i) {
      if (i == kKeyChars) return -1;
      const auto c = static_cast<unsigned char>(field[i]);
      if (IsLead(field[i]) || c < 0x20 || c > 0x7E) return StatusSetError(context, kApiErrorBadCharacter), -1;
    }
    if (!StatusRecordText(record, kKeyOffset, kKeyField, &key)) return -1;
  }
  if (!WriteModes(context, mode != 0 ? 1 : 0, mode == kSecureMode ? 1 : 0)) return -1;
  if (mode == kSecureMode) {
    StatusSetSettingText(context, item::wdmAuthenticationNetworkKey, key);
    DrvJobCodeExport(context, kJobCodeNetworkKey);
  }
  return 1;
}

std::int32_t VerifyNetworkKey(DriverContext* context, const void* record) {
  const std::int32_t mode = StatusRecordI32(record, kStatusValueOffset);
  if (mode < 0 || mode > kSecureMode) return 1;
  return ModeNow(context) == mode ? 1 : -1;
}

}  // namespace status_auth

std::int32_t StatusAuthSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_auth;
  return number == 59 ? SetCredentials(context, record) : SetNetworkKey(context, record);
}

std::int32_t StatusAuthVerify(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_auth;
  return number == 59 ? 1 : VerifyNetworkKey(context, record);
}

std::int32_t StatusAuthGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t) {
  using namespace status_auth;
  if (number == 54 && !StatusCapsAnswers(context, kCapsAuthentication)) return -1;
  const std::int32_t size = number == 59 ? kCredentialsSize : number == 60 ? kNetworkKeySize : kStatusPlainSize;
  if (record) StatusRecordSetU32(record, kStatusValueOffset, static_cast<std::uint32_t>(ModeNow(context)));
  return size;
}

}  // namespace zema
