// Paper-size status items: the document's paper size (7), a user-defined size included, and the
// output paper the page is scaled to (8). Both keep the public devmode's paper fields and the
// driver's custom-size settings in step, and both put back what they changed when the model's
// paper rule refuses the result. Widths and lengths travel in the caller's measurement units.
#include <cstring>
#include <utility>

#include "api/api_errors.h"
#include "api/api_handles.h"
#include "api/api_levels.h"
#include "api/devmode_steps.h"
#include "api/setting_lookups.h"
#include "caps/caps_query.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "devmode/paper_items.h"
#include "devmode/public_layout.h"
#include "items/field_checks.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "model/model_lookup.h"
#include "status/status_items.h"
#include "winsim/devmode.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_paper {

// This output code makes SetOutput store the record's own width and length; with another code the
// stored free output size stays as it was.
constexpr std::int32_t kUserOutput = 448;
// A user-defined side above this no longer fits the public devmode's 16-bit fields.
constexpr std::int32_t kShortLimit = 32760;
// The administrator lock's refusal of a paper size.
constexpr int kMsgPaperLocked = 10205;
// From this level on, the size range is asked for with capability numbers 125 and 124 in place of
// 14 and 13.
constexpr std::int32_t kWideCustomLevel = 16;

// The bits pass unchanged, so a negative value reads back the same through StatusRecordI32: -1 is
// stored as 0xFFFFFFFF.
void Put(void* record, std::uint32_t offset, std::int32_t value) {
  StatusRecordSetU32(record, offset, static_cast<std::uint32_t>(value));
}
// Both ends belong to the range, which makes ten codes, 384 to 393.
bool IsSlotPaper(std::int32_t code) { return code >= 384 && code <= 393; }
// Turns a length in the caller's units into the unit the free-size settings are kept in. The set
// and verify functions both go through it, so a size is compared after the same conversion it was
// stored with.
std::int32_t Stored(DriverContext* context, std::int32_t user) { return ItemSetUserUnits(context, 0, user); }
// The way back from Stored: reads a setting and gives it in the caller's units.
std::int32_t User(DriverContext* context, int setting) { return ItemGetUserUnits(context, setting, 0); }
// A named custom size is fed from the tray it was made for, as choosing it in the sheets feeds it:
// the paper source follows it whether it is the paper or the output size.
void FeedFromItsTray(DriverContext* context, std::int32_t code) {
  if (IsSlotPaper(code)) DevmodeCustomSizeTray(context, code, 1);
}

// The custom-size range of the capabilities: 16-bit pairs below level 16, 32-bit pairs from it.
bool CustomSizeInRange(DriverContext* context, std::int32_t width, std::int32_t length) {
  // Index 0 holds the width bound and index 1 the length bound, in both arrays.
  std::int32_t low[2] = {}, high[2] = {};
  const bool wide = DrvApiGetLevel() >= kWideCustomLevel;
  for (int which = 0; which < 2; ++which) {
    // The first pass asks for the lower bound (14, or 125 in the wide form), the second for the
    // upper bound (13, or 124).
    const std::uint32_t number = wide ? (which ? 124u : 125u) : (which ? 13u : 14u);
    std::int32_t* out = which ? high : low;
    // Eight zeroed bytes are room for either answer: two 32-bit values or two 16-bit ones.
    std::int32_t pair[2] = {};
    const DrvApiState* state = DrvApiGetState(context);
    // A range that cannot be read counts as out of range, so a user-defined size is refused rather
    // than taken unchecked.
    if (!state || DrvQueryCaps(state->handle, number, pair) <= 0) return false;
    if (wide) {
      out[0] = pair[0], out[1] = pair[1];
    } else {
      std::uint16_t half[2] = {};
      // The narrow answer fills just the first four bytes of the pair. The halves are unsigned, so
      // a bound such as 40000 stays positive when it is widened.
      std::memcpy(half, pair, sizeof half);
      out[0] = half[0], out[1] = half[1];
    }
  }
  // The bounds themselves are allowed. SetPaper calls this before it puts the sides in order, so
  // they are compared as the caller gave them.
  return width >= low[0] && width <= high[0] && length >= low[1] && length <= high[1];
}

// What a paper-size set may have to put back.
struct PaperUndo {
  // These are raw setting values, the free sizes in their stored unit, so they go back without
  // conversion.
  std::int32_t paper, free_width, free_length, short_over;
  // The public sides are kept as the devmode has them, in 16 bits.
  std::int16_t dm_width, dm_length;
  // The flags say which of the devmode's paper members count, so they have to return together with
  // the sides.
  std::uint32_t dm_fields;
};

// Must run before the first write of a set. The orientation is not kept, because SetPaper writes
// it after the page rule has passed.
PaperUndo Keep(DriverContext* context, const std::uint8_t* devmode) {
  return {StatusValue(context, item::dmPaperSize),
          StatusValue(context, item::zdmPaperFreeSizeWidth),
          StatusValue(context, item::zdmPaperFreeSizeLength),
          StatusValue(context, item::zdmFuncSelectFreeShortOver),
          DmShort(devmode, dm::kPaperWidth),
          DmShort(devmode, dm::kPaperLength),
          DmFields(devmode)};
}

// The devmode's own fields are written after the settings, so they end with exactly the values
// that Keep read.
void PutBack(DriverContext* context, std::uint8_t* devmode, const PaperUndo& undo) {
  ItemSetValue(context, item::dmPaperSize, undo.paper);
  ItemSetValue(context, item::zdmPaperFreeSizeWidth, undo.free_width);
  ItemSetValue(context, item::zdmPaperFreeSizeLength, undo.free_length);
  ItemSetValue(context, item::zdmFuncSelectFreeShortOver, undo.short_over);
  DmSetShort(devmode, dm::kPaperWidth, undo.dm_width);
  DmSetShort(devmode, dm::kPaperLength, undo.dm_length);
  DmSetFields(devmode, undo.dm_fields);
}

// Works in three stages: check the request, write settings and devmode, then ask the page rule and
// undo on refusal. The checks come before the first write, so a request refused there leaves the
// settings untouched. Returns 1 on success and -1 on refusal.
std::int32_t SetPaper(DriverContext* context, void* record, std::uint32_t version) {
  std::uint8_t* devmode = ContextGetDevmode(context);
  const std::int32_t code = StatusRecordI32(record, 4);
  std::int32_t width = StatusRecordI32(record, 8), length = StatusRecordI32(record, 12);
  const std::int32_t orientation = StatusRecordI32(record, 16);
  if (!devmode || StatusValueRefused(context, item::dmPaperSize, code)) return -1;
  // The alert is asked for just when some lock is set, and refuses the size when it returns
  // nonzero.
  if (ItemIsAnyLockSet(context) && DrvApiAlertShows(context, item::dmPaperSize, kMsgPaperLocked, code, 1)) return -1;
  if (code == kStatusUserSize) {
    // A zero side is turned down before the capabilities are asked. A code other than the user
    // size skips this block, so its width and length fields are ignored.
    if (width == 0 || length == 0 || !CustomSizeInRange(context, width, length)) return -1;
    // The orientation counts from version 2 on. It is checked here though stored much later, so
    // that a bad one is refused before anything has changed.
    if (version >= 2 && StatusValueRefused(context, item::zdmPaperFreeSizeOrient, orientation)) return -1;
  }
  const PaperUndo undo = Keep(context, devmode);
  ItemSetValue(context, item::dmPaperSize, code);
  if (code == kStatusUserSize) {
    // The shorter side always becomes the width: 2970 by 2100 is taken as 2100 by 2970. The
    // swapped sides go back into the record so that StatusPaperVerify, given the same record,
    // compares them in the order in which they were stored.
    if (length < width) {
      std::swap(width, length);
      Put(record, 8, width);
      Put(record, 12, length);
    }
    // One long side is enough: 2100 by 32761 is over, 2100 by 32760 is not. OversizeOf and
    // StatusPaperVerify later read this switch to know that the public sides do not hold the size.
    const bool over = width > kShortLimit || length > kShortLimit;
    ItemSetValue(context, item::zdmFuncSelectFreeShortOver, over ? 1 : 0);
    if (over) {
      // Zeroed sides with their flags cleared keep readers of the devmode from taking a truncated
      // number for the real size, which then lives in the free-size settings alone.
      DmSetShort(devmode, dm::kPaperWidth, 0);
      DmSetShort(devmode, dm::kPaperLength, 0);
      DmSetFields(devmode, (DmFields(devmode) & ~static_cast<std::uint32_t>(DM_PAPERWIDTH | DM_PAPERLENGTH)) | DM_PAPERSIZE);
    } else {
      // In this branch neither side is above 32760, so the cast to 16 signed bits cannot turn a
      // long side negative.
      DmSetShort(devmode, dm::kPaperWidth, static_cast<std::int16_t>(width & 0xFFFF));
      DmSetShort(devmode, dm::kPaperLength, static_cast<std::int16_t>(length & 0xFFFF));
      // The flags now name the two sides and no longer the size code, the reverse of what the
      // oversize and standard branches do.
      DmSetFields(devmode, (DmFields(devmode) | DM_PAPERWIDTH | DM_PAPERLENGTH) & ~static_cast<std::uint32_t>(DM_PAPERSIZE));
    }
    // Written for both cases, so the free-size settings hold the full size whether or not the
    // devmode can.
    ItemSetValue(context, item::zdmPaperFreeSizeWidth, Stored(context, width));
    ItemSetValue(context, item::zdmPaperFreeSizeLength, Stored(context, length));
    // The rule is handed nothing but the context, so the new paper has to be in place before it
    // can be judged. A nonzero answer means refusal.
    if (DrvApiCheckPageRule(context)) {
      PutBack(context, devmode, undo);
      StatusSetError(context, kApiErrorConflict);
      return -1;
    }
    if (version >= 2) ItemSetValue(context, item::zdmPaperFreeSizeOrient, orientation);
  } else {
    // A size chosen by code is described by that code alone, so the flags for explicit sides are
    // dropped.
    DmSetFields(devmode, (DmFields(devmode) & ~static_cast<std::uint32_t>(DM_PAPERWIDTH | DM_PAPERLENGTH)) | DM_PAPERSIZE);
    FeedFromItsTray(context, code);
  }
  // Reached just on success, after the last setting is written; a refused set never gets here.
  ItemFixupAfterChange(context, 1);
  return 1;
}

// Same pattern as SetPaper, but it writes settings and leaves the public devmode's paper fields
// alone, so three saved values are enough to undo it. The sides are not reordered here.
std::int32_t SetOutput(DriverContext* context, const void* record, std::uint32_t version) {
  const std::int32_t code = StatusRecordI32(record, 4), orientation = StatusRecordI32(record, 16);
  // Converted at once, because the allowed-value checks below and the settings both work on the
  // stored unit.
  const std::int32_t width = Stored(context, StatusRecordI32(record, 8)),
                     length = Stored(context, StatusRecordI32(record, 12));
  if (StatusValueRefused(context, item::zdmOutPaperSize, code)) return -1;
  // The same-as-input code is exempt from this second check; any other code must come out as
  // valid.
  if (code != kStatusSameAsInput && DrvIsValueAllowed(context, item::zdmOutPaperSize, code) != kCheckValid) return -1;
  const bool user = code == kUserOutput;
  if (user) {
    // The sides count from version 2 on, so a version-1 record cannot ask for a user-defined
    // output size.
    if (version < 2) return -1;
    if (DrvIsValueAllowed(context, item::zdmPrintFreeSizeWidth, width) != kCheckValid ||
        DrvIsValueAllowed(context, item::zdmPrintFreeSizeLength, length) != kCheckValid)
      return -1;
    if (version >= 3 && StatusValueRefused(context, item::zdmPrintFreeSizeOrient, orientation)) return -1;
  }
  const std::int32_t old_code = StatusValue(context, item::zdmOutPaperSize);
  const std::int32_t old_width = StatusValue(context, item::zdmPrintFreeSizeWidth);
  const std::int32_t old_length = StatusValue(context, item::zdmPrintFreeSizeLength);
  ItemSetValue(context, item::zdmOutPaperSize, code);
  if (user) {
    ItemSetValue(context, item::zdmPrintFreeSizeWidth, width);
    ItemSetValue(context, item::zdmPrintFreeSizeLength, length);
    // The rule is asked for a user-defined size; a code with a fixed size is taken without it.
    if (DrvApiCheckPageRule(context)) {
      ItemSetValue(context, item::zdmOutPaperSize, old_code);
      ItemSetValue(context, item::zdmPrintFreeSizeWidth, old_width);
      ItemSetValue(context, item::zdmPrintFreeSizeLength, old_length);
      StatusSetError(context, kApiErrorConflict);
      return -1;
    }
    // Stored after the rule has passed, which is why the undo above has no orientation to restore.
    if (version >= 3) ItemSetValue(context, item::zdmPrintFreeSizeOrient, orientation);
  }
  // The user-defined code 448 lies outside 384 to 393, so for it this call does nothing.
  FeedFromItsTray(context, code);
  ItemFixupAfterChange(context, 1);
  return 1;
}

// Width and length of the document's paper while the public devmode cannot hold them.
bool OversizeOf(DriverContext* context, std::int32_t paper, std::int32_t* width, std::int32_t* length) {
  // With the switch off the outputs are left alone. Callers therefore fill them with the public
  // sides first and let this function replace them where needed.
  if (StatusValue(context, item::zdmFuncSelectFreeShortOver) == 0) return false;
  if (paper == kStatusUserSize) {
    *width = User(context, item::zdmPaperFreeSizeWidth);
    *length = User(context, item::zdmPaperFreeSizeLength);
    return true;
  }
  // A named custom size has its measures in other settings than the user-defined size.
  if (IsSlotPaper(paper)) {
    *width = User(context, item::wdmFreeSizeWidth);
    *length = User(context, item::wdmFreeSizeLength);
    return true;
  }
  // For a paper of another kind the caller's values stand, even with the switch on.
  return false;
}

void GetPaper(DriverContext* context, void* record, std::uint32_t version) {
  const std::int32_t paper = StatusValue(context, item::dmPaperSize);
  std::int32_t width = StatusValue(context, item::dmPaperWidth), length = StatusValue(context, item::dmPaperLength);
  // The result can be ignored: width and length already hold the public sides and change just when
  // the devmode cannot carry the size.
  OversizeOf(context, paper, &width, &length);
  std::int32_t orientation = 0;
  // Paper that is neither user-defined nor a named custom size reports orientation 0.
  if (version >= 2 && paper == kStatusUserSize) orientation = StatusValue(context, item::zdmPaperFreeSizeOrient);
  if (version >= 2 && IsSlotPaper(paper)) orientation = StatusValue(context, item::wdmSrcFreeSizeOrient);
  Put(record, 4, paper);
  Put(record, 8, width);
  Put(record, 12, length);
  if (version >= 2) Put(record, 16, orientation);
}

void GetOutput(DriverContext* context, void* record, std::uint32_t version) {
  const std::int32_t code = StatusValue(context, item::zdmOutPaperSize);
  Put(record, 4, code);
  // A version-1 record ends its answer with the code; sides follow from version 2 and the
  // orientation from version 3.
  if (version < 2) return;
  std::int32_t width = 0, length = 0, orientation = 0;
  // The output then has the document's own measures, found in the same way as in GetPaper. The
  // orientation stays 0.
  if (code == kStatusSameAsInput) {
    width = StatusValue(context, item::dmPaperWidth);
    length = StatusValue(context, item::dmPaperLength);
    OversizeOf(context, StatusValue(context, item::dmPaperSize), &width, &length);
  } else if (code == kUserOutput) {
    width = User(context, item::zdmPrintFreeSizeWidth);
    length = User(context, item::zdmPrintFreeSizeLength);
    orientation = StatusValue(context, item::zdmPrintFreeSizeOrient);
  } else if (ItemIsCustomSlotPaper(code, context)) {
    width = User(context, item::wdmFreeSizeWidth);
    length = User(context, item::wdmFreeSizeLength);
    orientation = StatusValue(context, item::wdmFreeSizeOrient);
  } else {
    PaperExtent extent{};
    // When the model gives no extent, width and length are reported as 0.
    if (ModelGetPaperExtentByItem(context, &extent, item::zdmOutPaperSize)) width = extent.width, length = extent.length;
  }
  Put(record, 8, width);
  Put(record, 12, length);
  if (version >= 3) Put(record, 16, orientation);
}

}  // namespace status_paper

std::int32_t StatusPaperSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_paper;
  const std::uint32_t version = StatusSetVersion(number, record);
  if (!StatusVersionAllowed(number, version)) return -1;
  // A number other than 7 takes the output path, so the table must route nothing but 7 and 8 here.
  return number == 7 ? SetPaper(context, record, version) : SetOutput(context, record, version);
}

// Compares the record with what the settings now hold and changes nothing; 1 means that they
// agree.
std::int32_t StatusPaperVerify(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_paper;
  const std::uint32_t version = StatusSetVersion(number, record);
  const std::int32_t code = StatusRecordI32(record, 4), width = StatusRecordI32(record, 8),
                     length = StatusRecordI32(record, 12);
  const std::int32_t orientation = StatusRecordI32(record, 16);
  if (number == 7) {
    if (StatusValue(context, item::dmPaperSize) != code) return -1;
    if (code != kStatusUserSize) return 1;
    // The public sides are compared just while they carry the size. For an oversize paper SetPaper
    // has set them to 0, and the free-size settings below are the proof.
    if (StatusValue(context, item::zdmFuncSelectFreeShortOver) == 0 &&
        (StatusValue(context, item::dmPaperWidth) != width || StatusValue(context, item::dmPaperLength) != length))
      return -1;
    // The record's sides are converted again rather than the settings converted back, so rounding
    // cannot make a correct set look wrong.
    if (StatusValue(context, item::zdmPaperFreeSizeWidth) != Stored(context, width) ||
        StatusValue(context, item::zdmPaperFreeSizeLength) != Stored(context, length))
      return -1;
    // The condition covers both comparisons joined by the or: a version-1 record succeeds without
    // its orientation being looked at.
    return version < 2 || StatusValue(context, item::zdmPaperFreeSizeOrient) == orientation ? 1 : -1;
  }
  if (StatusValue(context, item::zdmOutPaperSize) != code) return -1;
  if (code != kUserOutput || version < 2) return 1;
  if (StatusValue(context, item::zdmPrintFreeSizeWidth) != Stored(context, width) ||
      StatusValue(context, item::zdmPrintFreeSizeLength) != Stored(context, length))
    return -1;
  return version < 3 || StatusValue(context, item::zdmPrintFreeSizeOrient) == orientation ? 1 : -1;
}

std::int32_t StatusPaperGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t version) {
  using namespace status_paper;
  // The comma expression records the error and then yields -1 as the result.
  if (!StatusVersionAllowed(number, version)) return StatusSetError(context, kApiErrorRecordLevel), -1;
  // A user-defined output size has no form in a version-1 record.
  if (number == 8 && version < 2 && StatusValue(context, item::zdmOutPaperSize) == kUserOutput)
    return StatusSetError(context, kApiErrorRecordLevel), -1;
  // A call without a record asks for the size. It comes after the version checks, so a wrong
  // version fails here too.
  if (!record) return kStatusPlainSize;
  if (number == 7) GetPaper(context, record, version);
  else GetOutput(context, record, version);
  return kStatusPlainSize;
}

}  // namespace zema
