// What the status items share: typed access to a caller's record, the model's judgement of a
// value, and the two verifies that several rows use.
#include <cstring>

#include "api/api_errors.h"
#include "api/api_handles.h"
#include "caps/caps_query.h"
#include "items/item_access.h"
#include "system/services.h"
#include "winsim/win32.h"
#include "items/item_checks.h"
#include "model/model_lookup.h"
#include "status/status_items.h"
#include "status/status_table.h"

namespace zema {

std::uint32_t StatusRecordU32(const void* record, std::uint32_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, static_cast<const std::uint8_t*>(record) + offset, sizeof value);
  return value;
}

void StatusRecordSetU32(void* record, std::uint32_t offset, std::uint32_t value) {
  std::memcpy(static_cast<std::uint8_t*>(record) + offset, &value, sizeof value);
}

std::int32_t StatusValue(DriverContext* context, int setting) {
  return static_cast<std::int32_t>(ItemGetValue(context, setting, nullptr));
}

std::string StatusSettingText(DriverContext* context, int setting) {
  char16_t wide[MAX_PATH + 4] = {};
  ItemDescGetString(context, ItemFind(context, setting), wide, MAX_PATH + 4);
  char narrow[2 * (MAX_PATH + 4)] = {};
  SysWideToAnsi(narrow, wide, sizeof narrow - 1);
  return std::string(narrow);
}

void StatusSetSettingText(DriverContext* context, int setting, const std::string& text) {
  ItemDescSetString(context, ItemFind(context, setting), SysAnsiToWideText(text).c_str());
}

bool StatusRecordText(const void* record, std::uint32_t offset, std::uint32_t size, std::string* out) {
  const char* start = static_cast<const char*>(record) + offset;
  const std::size_t length = strnlen(start, size);
  if (length == size) return false;
  out->assign(start, length);
  return true;
}

void StatusRecordPutText(void* record, std::uint32_t offset, std::uint32_t size, const std::string& text) {
  if (text.size() < size) std::memcpy(static_cast<char*>(record) + offset, text.data(), text.size());
}

bool StatusValueRefused(DriverContext* context, int setting, std::int32_t value) {
  const std::int32_t check = ItemCheckValue(setting, value, context);
  return check == kCheckInvalid || check == kCheckNoSymbol || check == kCheckNoNode;
}

std::int32_t StatusCaps(DriverContext* context, std::uint32_t number) {
  const DrvApiState* state = DrvApiGetState(context);
  return state ? DrvQueryCaps(state->handle, number, nullptr) : -1;
}

bool StatusCapsList(DriverContext* context, std::uint32_t number, std::vector<std::int32_t>* entries) {
  entries->clear();
  const std::int32_t count = StatusCaps(context, number);
  if (count > 0) {
    entries->assign(static_cast<std::size_t>(count), 0);
    if (DrvQueryCaps(DrvApiGetState(context)->handle, number, entries->data()) != count) {
      entries->clear();
      StatusSetError(context, kApiErrorFailed);
      return false;
    }
  }
  return true;
}

void StatusSetError(DriverContext* context, std::uint32_t code) { DrvApiSetContextError(context, code); }

std::int32_t DrvIsValueAllowed(DriverContext* context, int setting, std::int32_t value) {
  return ItemCheckValueByNode(ItemFind(context, setting), setting, value, context, ModelGetItemNode(setting, context));
}

std::int32_t StatusVerifyPass(DriverContext*, std::uint32_t, void*, void*, std::int32_t) { return 1; }

std::int32_t StatusVerifySwitch(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  const StatusSwitchRow* entry = DrvStatusToSetting(number);
  if (!entry) return -1;
  if (StatusRecordU32(record, kStatusSwitchOffset) == 0) return 1;
  return ItemGetValue(context, entry->setting, nullptr) != 0 ? 1 : -1;
}

}  // namespace zema
