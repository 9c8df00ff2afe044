// Information status items. Driver information (50) carries a command: version texts, the user
// code, the stored watermark selection, the length of a value-string list, a few read-only
// finishing values, the job-binding mode and the tracking text, each from its own API level.
// The input-tray item (63, read only) answers the settings of one input tray and its
// custom-size limits.
#include <cstring>
#include <string>
#include <vector>

#include "api/api_errors.h"
#include "api/api_levels.h"
#include "api/api_tables.h"
#include "api/job_code_bridge.h"
#include "api/quality_data.h"
#include "api/setting_lookups.h"
#include "caps/caps_builders.h"
#include "context/model_record.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "items/selectable_values.h"
#include "items/unnamed_items.h"
#include "modules/build_features.h"
#include "modules/undo.h"
#include "pages/page_ids.h"
#include "resolve/resolve_rules.h"
#include "status/status_items.h"
#include "storage/user_lists.h"
#include "system/services.h"
#include "tables/fixed_tables.h"
#include "tables/keyword_options.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_info {

// The text field at offset 40 with its 260 bytes ends the record: 40 + 260 = 300.
constexpr std::int32_t kInfoSize = 300;
constexpr std::uint32_t kCommandOffset = 4, kValueOffset = 24, kSecondOffset = 28, kTextOffset = 40;
// The version text covers bytes 8 to 39 and so lies over the number fields at 24 and 28. That
// works because a call serves one command, and kVersions uses neither number.
constexpr std::uint32_t kVersionOffset = 8, kVersionBytes = 32, kTextBytes = 260;
constexpr char kCoreBanner[] = "********CoreVersion=7.425********";

// The numeric order counts: SetInfo refuses the run from kValueStrings to kBackCover, 248 to 253,
// with one range test. A value moved into or out of that run changes what a set answers.
enum Command : std::uint32_t {
  kVersions = 0,
  kAutoPaper = 245,
  kUserCode = 246,
  kWatermark = 247,
  kValueStrings = 248,
  kIndexRotation = 249,
  kReverseCover = 250,
  kCentering = 251,
  kChapters = 252,
  kBackCover = 253,
  kJobBinding = 254,
  kTrace = 256,
};
// Below a command's level a set returns 1 with nothing stored, and a get returns the full size
// with the record untouched, so a caller at an older level sees no error.
constexpr std::int32_t kAutoPaperLevel = 20, kUserCodeLevel = 13, kCommandLevel = 12, kTraceLevel = 10;
// The two limits act differently: a user code of more than 8 digits is refused, a tracking text of
// more than 20 bytes is cut.
constexpr std::size_t kUserCodeDigits = 8, kTraceChars = 20;
constexpr std::uint32_t kJobCodeUserCode = 0x1;
constexpr std::int32_t kNoWatermark = 256;
constexpr std::uint32_t kValueStringMask = 3;

bool AtLevel(std::int32_t level) { return DrvApiGetLevel() >= level; }

int ReadOnlySettingOf(std::uint32_t command) {
  switch (command) {
    case kIndexRotation: return item::zdmExtOutputIndexRotation;
    case kReverseCover: return item::zdmFuncSelectReverseCover;
    case kCentering: return item::zdmScaleCentering;
    case kChapters: return item::zdmFuncSelectChapter;
    case kBackCover: return item::zdmFuncSelectBack;
    default: return 0;
  }
}

// Serves both directions: a set of the user code is refused when this is false, and a get answers
// it as 1 or 0.
bool UserCodeUsable(DriverContext* context) {
  return DrvApiIsControlUsable(context, page::ZPD_IDD_DIALOG_INIT, control::ZPD_IDC_INIT_BUTTON_USERCODE, 2) != 0;
}

// The user code goes to the job-code store only: it is a secret, and printer data would keep it
// in the clear.
std::int32_t SetUserCode(DriverContext* context, const void* record) {
  if (!UserCodeUsable(context)) return -1;
  if (!SysIsAdmin()) return StatusSetError(context, kApiErrorNeedsAdmin), -1;
  const char* text = static_cast<const char*>(record) + kTextOffset;
  std::size_t length = 0;
  // Stops at the terminator or after eight digits. A character other than a digit before that ends
  // the set with its own error, as in "12a".
  while (length < kUserCodeDigits && text[length] != '\0') {
    if (text[length] < '0' || text[length] > '9') return StatusSetError(context, kApiErrorBadCharacter), -1;
    ++length;
  }
  // "123456789" leaves the loop with length 8 and a '9' at index 8, so it is refused rather than
  // cut to eight digits. An empty text is refused as well.
  if (length == 0 || text[length] != '\0') return -1;
  StatusSetSettingText(context, item::zdmUserCode, std::string(text, length));
  // The mask limits the export to the user code, so the other job-code fields take no part in it.
  DrvJobCodeExport(context, kJobCodeUserCode);
  return 1;
}

// The stored watermark selected by number is also stored as the API's own entry; the working
// settings stay as they were.
std::int32_t SelectWatermark(DriverContext* context, const void* record) {
  const std::int32_t wanted = StatusRecordI32(record, kValueOffset);
  if (wanted == kNoWatermark) return -1;
  std::vector<std::int32_t> list;
  if (!StatusCapsList(context, kStatusCapsWatermarks, &list)) return -1;
  // The number must be in the list of the current watermarks, so the load below never runs with an
  // unlisted one.
  bool listed = false;
  for (std::int32_t entry : list) listed = listed || entry == wanted;
  if (!listed) return -1;
  // Load and save both go through the working settings, so the save has to come before the pop.
  // Popping earlier would store the job's own watermark in the API's entry.
  DevmodePushUndo(context);
  StatusSetSettingText(context, item::wdmWmChar, "");
  StatusSetSettingText(context, item::wdmWmImage, "");
  // The list counts watermarks from 1 and the load from 0: selecting 3 loads entry 2.
  UserListLoadStamp(context, wanted - 1);
  UserListSaveStamp(context, kApiWatermarkEntry);
  DevmodePopUndo(context, true);
  return 1;
}

// The length of the selectable value texts of a setting, each with its terminator, plus one
// closing zero: 0 when it has none, -1 when the list cannot be counted.
std::int32_t DrvGetValueStringLength(DriverContext* context, int setting) {
  const ItemValueRule* rule = ItemFindValueRule(context, setting, kValueStringMask);
  if (!rule || !rule->values) return 0;
  const int count = ModelGetOptionValueCount(rule->values);
  std::int32_t sum = 0;
  // Values without a keyword and values that cannot be selected now add nothing. Selectable texts
  // "A" and "BC" give 2 + 3 = 5, and the closing zero makes it 6.
  for (int i = 0; i < count; ++i) {
    const OptionValue& value = rule->values->values[i];
    if (value.keyword && ItemIsOptionSelectable(context, rule, &value))
      sum += static_cast<std::int32_t>(std::strlen(value.keyword)) + 1;
  }
  return sum == 0 ? 0 : sum + 1;
}

// Mode 0 answers the needed length. A fetch (mode 1) would write to an address the caller
// passes in a 32-bit field, which cannot hold an address of this 64-bit process: refused.
std::int32_t GetValueStrings(DriverContext* context, void* record) {
  if (StatusRecordU32(record, kValueOffset) != 0) return StatusSetError(context, kApiErrorRefused), -1;
  std::int32_t needed = DrvGetValueStringLength(context, item::zdmFuncSelectPunch);
  // The second setting is asked when the first yields no selectable text; the two lengths are
  // never added together.
  if (needed == 0) needed = DrvGetValueStringLength(context, item::kPunchAlternative);
  if (needed < 0) return -1;
  // With a length of 0 the field keeps what the caller had in it, and the call still returns the
  // record size.
  if (needed > 0) StatusRecordSetU32(record, kSecondOffset, static_cast<std::uint32_t>(needed));
  return kInfoSize;
}

// Clears the whole field and copies at most bytes - 1 characters, so the text always ends in a
// zero: a 40-character text in a 32-byte field keeps its first 31.
void PutAnsi(void* record, std::uint32_t offset, std::uint32_t bytes, const std::string& text) {
  char* field = static_cast<char*>(record) + offset;
  std::memset(field, 0, bytes);
  std::memcpy(field, text.data(), text.size() < bytes ? text.size() : bytes - 1);
}

std::string CoreVersion() {
  const std::string banner(kCoreBanner);
  // Takes the part between '=' and the next '*', which gives 7.425 for the banner above. A changed
  // banner has to keep both marks.
  const std::size_t start = banner.find('=') + 1;
  return banner.substr(start, banner.find('*', start) - start);
}

std::int32_t GetInfo(DriverContext* context, void* record) {
  switch (const std::uint32_t command = StatusRecordU32(record, kCommandOffset)) {
    case kVersions: {
      char version[kVersionBytes + 1] = {};
      // Without a version text in the model record the buffer stays empty, and the field is
      // cleared rather than left with the caller's bytes.
      if (const char16_t* text = ModelGetContextRecord(context).model_data_version) SysWideToAnsi(version, text, kVersionBytes);
      PutAnsi(record, kVersionOffset, kVersionBytes, version);
      PutAnsi(record, kTextOffset, kTextBytes, CoreVersion());
      break;
    }
    case kAutoPaper:
      if (!AtLevel(kAutoPaperLevel)) break;
      StatusRecordSetU32(record, kValueOffset, ItemIsAutoFitPaper(context) ? 1 : 0);
      // The size is answered only while auto-fit is on; otherwise 0 replaces whatever the caller
      // had there.
      StatusRecordSetU32(record, kSecondOffset,
                         ItemIsAutoFitPaper(context) ? static_cast<std::uint32_t>(ItemGetAutoPaperSize(context)) : 0);
      break;
    case kUserCode:
      // The usability only: a user code is a secret no get answers.
      if (AtLevel(kUserCodeLevel)) StatusRecordSetU32(record, kValueOffset, UserCodeUsable(context) ? 1 : 0);
      break;
    case kWatermark:
      if (AtLevel(kCommandLevel)) return StatusSetError(context, kApiErrorCommandNoGet), -1;
      break;
    case kValueStrings:
      if (AtLevel(kCommandLevel)) return GetValueStrings(context, record);
      break;
    case kIndexRotation: case kReverseCover: case kCentering: case kChapters: case kBackCover: {
      if (!AtLevel(kCommandLevel)) break;
      const int setting = ReadOnlySettingOf(command);
      // A setting that is not offered answers 0, which the caller cannot tell from a stored 0.
      StatusRecordSetU32(
          record, kValueOffset,
          StatusOffered(context, setting) ? static_cast<std::uint32_t>(StatusValue(context, setting)) : 0);
      break;
    }
    case kJobBinding:
      if (AtLevel(kCommandLevel))
        StatusRecordSetU32(record, kValueOffset,
                           static_cast<std::uint32_t>(StatusValue(context, item::kJobBindingMode)));
      break;
    case kTrace:
      if (AtLevel(kTraceLevel)) {
        char* field = static_cast<char*>(record) + kTextOffset;
        // Just the 20 bytes of the tag are cleared, and a tag of 20 characters fills them without
        // a terminator. SetInfo reads the field back with the same bound.
        std::memset(field, 0, kTraceChars);
        const std::string tag = StatusSettingText(context, item::zdmTraceTag);
        std::memcpy(field, tag.data(), tag.size() < kTraceChars ? tag.size() : kTraceChars);
      }
      break;
    // An unknown command is no error: the record goes back as it came, with the full size as the
    // result.
    default: break;
  }
  return kInfoSize;
}

std::int32_t SetInfo(DriverContext* context, const void* record) {
  switch (const std::uint32_t command = StatusRecordU32(record, kCommandOffset)) {
    case kUserCode: return AtLevel(kUserCodeLevel) ? SetUserCode(context, record) : 1;
    case kWatermark: return AtLevel(kCommandLevel) ? SelectWatermark(context, record) : 1;
    case kJobBinding: {
      if (!AtLevel(kCommandLevel)) return 1;
      const std::int32_t value = StatusRecordI32(record, kValueOffset);
      if (StatusValueRefused(context, item::kJobBindingMode, value)) return -1;
      ItemSetValue(context, item::kJobBindingMode, value);
      return 1;
    }
    case kTrace: {
      if (!AtLevel(kTraceLevel)) return 1;
      const char* text = static_cast<const char*>(record) + kTextOffset;
      StatusSetSettingText(context, item::zdmTraceTag, std::string(text, strnlen(text, kTraceChars)));
      return 1;
    }
    default:
      // The read-only commands and the value-string query are refused with an error of their own.
      // Other commands without a case, such as kVersions or kAutoPaper, return 1 and change
      // nothing.
      if (command >= kValueStrings && command <= kBackCover && AtLevel(kCommandLevel))
        return StatusSetError(context, kApiErrorCommandNoSet), -1;
      return 1;
  }
}

// ---- Input tray (63) -------------------------------------------------------------------------

constexpr std::uint32_t kCapsInputTrays = 2;
// Two blocks of four limits close the record, at 24 and at 40: 40 + 4 * 4 = 56.
constexpr std::int32_t kTraySize = 56;
constexpr std::uint32_t kManualTray = 4;
constexpr int kManualSlot = 27, kMultiPurposeSlot = 28;
constexpr int kMultiPurposeOption = 8;
constexpr std::int16_t kPlatformNt = 2, kPlatformBoth = 3;

std::int32_t GetTray(DriverContext* context, void* record) {
  if (!record) return kTraySize;
  const std::uint32_t tray = StatusRecordU32(record, 4);
  std::vector<std::int32_t> trays;
  if (!StatusCapsList(context, kCapsInputTrays, &trays)) return -1;
  bool listed = false;
  for (std::int32_t t : trays) listed = listed || static_cast<std::uint32_t>(t) == tray;
  if (!listed) return StatusSetError(context, kApiErrorRefused), -1;
  // Clearing from offset 8 keeps the tray number the caller asked for and leaves zeros in a limit
  // block for which no row is found.
  std::memset(static_cast<char*>(record) + 8, 0, kTraySize - 8);
  // The loop does not stop at the first match. When two slots carry the same tray number, the
  // later slot overwrites the values of the earlier one.
  for (int slot = 0; slot < 32; ++slot) {
    if (kDrvTraySlots[slot] != tray || tray == 0) continue;
    // For the manual tray the multi-purpose slot is passed over when its paper source is hidden,
    // so the values of an earlier matching slot stay.
    if (tray == kManualTray && slot == kMultiPurposeSlot &&
        RuleIsItemOptionHidden(item::dmDefaultSource, kMultiPurposeOption, context) != 0)
      continue;
    // The slot number is added to the first item ID of each group, so the IDs in these groups must
    // stay consecutive and in slot order.
    StatusRecordSetU32(record, 8, static_cast<std::uint32_t>(StatusValue(context, item::zdmTray1Paper + slot)));
    StatusRecordSetU32(record, 12, static_cast<std::uint32_t>(StatusValue(context, item::zdmTrayOrient0 + slot)));
    StatusRecordSetU32(record, 16, static_cast<std::uint32_t>(StatusValue(context, item::zdmTray1Media + slot)));
    StatusRecordSetU32(record, 20, static_cast<std::uint32_t>(StatusValue(context, item::zdmTrayLock0 + slot)));
  }
  static_assert(kManualSlot < kMultiPurposeSlot, "the multi-purpose tray's values come later and stand");
  // The printer's own limit sets are not part of this build; then there are no limits to answer.
  const CustomSizeLimitRow* rows = ItemIsPrnInfoFuncSupported(context, 0) ? nullptr : ModelGetCustomSizeLimits();
  if (!rows) return -1;
  bool first = false, second = false;
  // A row with source 0 ends the table. The search also stops once both orientations are filled;
  // until then a later row of the same orientation overwrites the earlier one.
  for (const CustomSizeLimitRow* row = rows; row->source != 0 && !(first && second); ++row) {
    if (static_cast<std::uint32_t>(row->source) != tray || (row->platform != kPlatformNt && row->platform != kPlatformBoth))
      continue;
    const bool portrait = row->orientation == 1;
    const std::uint32_t at = portrait ? 24 : 40;
    // The four limits are converted to the user's display unit and stored 4 bytes apart, for
    // portrait at 24, 28, 32 and 36.
    for (std::uint32_t i = 0; i < 4; ++i)
      StatusRecordSetU32(record, at + 4 * i, static_cast<std::uint32_t>(ItemGetUserUnits(context, 0, row->metric[i])));
    (portrait ? first : second) = true;
  }
  return kTraySize;
}

}  // namespace status_info

std::int32_t StatusInfoSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_info;
  return number == 50 ? SetInfo(context, record) : -1;
}

std::int32_t StatusInfoVerify(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_info;
  // The job-binding mode is the one value read back. Other commands, and a call below its level,
  // count as verified.
  if (number != 50 || StatusRecordU32(record, kCommandOffset) != kJobBinding || !AtLevel(kCommandLevel)) return 1;
  return StatusRecordI32(record, kValueOffset) == StatusValue(context, item::kJobBindingMode) ? 1 : -1;
}

std::int32_t StatusInfoGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t) {
  using namespace status_info;
  if (number == 63) return GetTray(context, record);
  // A null record is answered with the size before GetInfo reads the command from it; for item 63
  // GetTray makes the same test itself.
  return record ? GetInfo(context, record) : kInfoSize;
}

}  // namespace zema
