// What the status items share: typed access to a caller's record, the model's judgement of a
// value, the trial of a function value, the installed-font test and the two verifies that
// several rows use.
#include <cstring>

#include "api/api_errors.h"
#include "api/devmode_steps.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "devmode/field_apply.h"
#include "model/rule_eval.h"
#include "resolve/working_copy.h"
#include "winsim/gdi.h"
#include "winsim/window.h"
#include "api/api_handles.h"
#include "caps/caps_query.h"
#include "items/item_access.h"
#include "system/services.h"
#include "winsim/win32.h"
#include "items/item_checks.h"
#include "items/item_units.h"
#include "items/model_item.h"
#include "caps/caps_builders.h"
#include "model/model_tree.h"
#include "model/model_lookup.h"
#include "status/status_items.h"
#include "status/status_table.h"

namespace zema {

std::uint32_t StatusRecordU32(const void* record, std::uint32_t offset) {
  std::uint32_t value = 0;
  // The record is raw bytes from the caller, so the field is copied out with memcpy; a cast
  // pointer would need the offset to be aligned for a 32-bit read.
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
  // The limit is one byte less than the buffer, and the buffer starts zeroed, so the last byte
  // stays zero and ends the string even when the text fills the rest. Two bytes are reserved per
  // wide character because an ANSI code page may need a pair.
  SysWideToAnsi(narrow, wide, sizeof narrow - 1);
  return std::string(narrow);
}

void StatusSetSettingText(DriverContext* context, int setting, const std::string& text) {
  ItemDescSetString(context, ItemFind(context, setting), SysAnsiToWideText(text).c_str());
}

// Succeeds only if a terminating zero lies within the field: with size 32, text of 31 characters
// passes, while 32 bytes without a zero return false and leave out untouched.
bool StatusRecordText(const void* record, std::uint32_t offset, std::uint32_t size, std::string* out) {
  const char* start = static_cast<const char*>(record) + offset;
  const std::size_t length = strnlen(start, size);
  if (length == size) return false;
  out->assign(start, length);
  return true;
}

// Text must be shorter than the field, otherwise nothing is written. No terminator is copied, so
// the field must already hold a zero after the text.
void StatusRecordPutText(void* record, std::uint32_t offset, std::uint32_t size, const std::string& text) {
  if (text.size() < size) std::memcpy(static_cast<char*>(record) + offset, text.data(), text.size());
}

bool StatusValueRefused(DriverContext* context, int setting, std::int32_t value) {
  const std::int32_t check = ItemCheckValue(setting, value, context);
  return check == kCheckInvalid || check == kCheckNoSymbol || check == kCheckNoNode;
}

// A context without API state answers -1, the same value callers already treat as no answer.
std::int32_t StatusCaps(DriverContext* context, std::uint32_t number) {
  const DrvApiState* state = DrvApiGetState(context);
  return state ? DrvQueryCaps(state->handle, number, nullptr) : -1;
}

// Asks twice: without a buffer for the count, then with one to fill. A count of 3 makes three
// zeroed entries, and the second call must return 3 again or the list is emptied and the error
// stored. A count of zero or below returns true with an empty list, so callers must look at the
// entries too.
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

std::int32_t StatusTenthsToDots(std::int32_t tenths) {
  return static_cast<std::int32_t>(ItemUserUnitsToDots(kUnitsMetric, static_cast<std::uint32_t>(tenths), kStoredResolution));
}
std::int32_t StatusDotsToTenths(std::int32_t dots) {
  return static_cast<std::int32_t>(ItemDotsToUserUnits(kUnitsMetric, static_cast<std::uint32_t>(dots), kStoredResolution));
}

void StatusRunTransactions(DriverContext* context, int setting) {
  if (setting == 0) return;
  if (ImageRecord node = ModelGetItemNode(setting, context)) RuleRunItemTransact(node, context);
}

void StatusRefreshDuplex(DriverContext* context) {
  if (std::uint8_t* devmode = ContextGetDevmode(context)) DevmodeSetDuplex(devmode, context);
}

// If the switch is already on, the answer is true without looking at value. Otherwise the switch
// and value are stored as a trial, the model's rules run, and the outcome is judged.
bool DrvTryFunctionValue(DriverContext* context, std::uint32_t number, int switch_setting, int setting, std::int32_t value) {
  if (StatusValue(context, switch_setting) != 0) return true;
  WorkingCopy settings(context);
  if (!settings.taken()) {
    StatusSetError(context, kApiErrorFailed);
    return false;
  }
  ItemSetValue(context, switch_setting, 1);
  ItemSetValue(context, setting, value);
  // Number 15 needs the duplex fields refreshed before the transactions as well; other numbers get
  // only the refresh after them.
  if (number == 15) StatusRefreshDuplex(context);
  StatusRunTransactions(context, switch_setting);
  StatusRefreshDuplex(context);
  DrvApiMergeDevmode(context, nullptr);
  // Both tests are needed, since the rules may have turned the switch off again or may refuse the
  // value. They are evaluated before settings is destroyed, so they read the trial's state.
  return StatusValue(context, switch_setting) != 0 && !StatusValueRefused(context, setting, value);
}

// Vertical faces, named with a leading '@', are not offered.
namespace {
struct FontSearch {
  std::u16string name;
  bool found = false;
};
// GDI calls this once per font; returning 1 continues the enumeration and 0 ends it, so the search
// stops at the first match.
int FoundFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) {
  auto* search = reinterpret_cast<FontSearch*>(data);
  if (!(type & TRUETYPE_FONTTYPE) || font->lfFaceName[0] == u'@') return 1;
  if (SysWideView(font->lfFaceName) == search->name) search->found = true;
  return search->found ? 0 : 1;
}
}  // namespace

bool DrvApiIsFontInstalled(const std::string& name) {
  FontSearch search{SysAnsiToWideText(name)};
  HDC desktop = GetDC(nullptr);
  if (!desktop) return false;
  // A null family name enumerates one font per family. The call returns only when enumeration
  // ends, so passing the address of the local search is valid.
  EnumFontFamiliesW(desktop, nullptr, FoundFace, reinterpret_cast<LPARAM>(&search));
  ReleaseDC(nullptr, desktop);
  return search.found;
}

// The order of tests decides the answer: no item or symbol, then no usable node, then the type. A
// setting that is not numeric passes with any value, while a numeric one without a range record is
// invalid.
std::int32_t ItemCheckNumericValue(int setting, std::int32_t value, DriverContext* context) {
  ModelItem* item = ItemFind(context, setting);
  if (!item || item->symbol == 0) return kCheckNoSymbol;
  ImageRecord node = ModelGetItemNode(setting, context);
  if (!node || (node.U16(image_node::kUiType) & kUiTypeUnknown)) return kCheckNoNode;
  if ((ModelMaskedType(node.U16(image_node::kUiType)) & ~kUiIdentity) != kUiNumeric) return kCheckValid;
  ImageRecord range = ModelGetItemOptions(setting, context, nullptr);
  return range && ModelIsInNumericRange(range, value) ? kCheckValid : kCheckInvalid;
}

// Unlike ItemCheckNumericValue, this does not look at the type, and a missing node or range gives
// false.
bool StatusInRange(DriverContext* context, int setting, std::int32_t value) {
  ImageRecord range = ModelGetItemNode(setting, context) ? ModelGetItemOptions(setting, context, nullptr) : ImageRecord{};
  return range && ModelIsInNumericRange(range, value);
}

bool StatusOffered(DriverContext* context, int setting) {
  return DrvApiIsOptionOffered(context, setting, 0, kOfferedVisible | kOfferedEnabled) == 1;
}

// Both -1 and 0 count as no.
bool StatusCapsAnswers(DriverContext* context, std::uint32_t number) {
  const std::int32_t answer = StatusCaps(context, number);
  return answer != -1 && answer != 0;
}

// SetStatus takes 1 as passed, so a row with this verify accepts whatever its handler stored.
std::int32_t StatusVerifyPass(DriverContext*, std::uint32_t, void*, void*, std::int32_t) { return 1; }

// Runs after the handler and the update, when rules may have changed the switch again. A request
// to switch off passes unread; a request to switch on must still find the setting nonzero, or the
// -1 makes SetStatus restore its snapshots.
std::int32_t StatusVerifySwitch(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  const StatusSwitchRow* entry = DrvStatusToSetting(number);
  if (!entry) return -1;
  if (StatusRecordU32(record, kStatusSwitchOffset) == 0) return 1;
  return ItemGetValue(context, entry->setting, nullptr) != 0 ? 1 : -1;
}

}  // namespace zema
