/*
 * Decides whether a value is acceptable for a public DEVMODE field, classifies paper codes and
 * reads a few current selections. A field check gets an answer from the item checks and passes it
 * through Judge, which turns to the field's built-in test just when the model gave no verdict. The
 * selection readers take the context's working values at the time of the call and keep nothing, so
 * a later write can change their answer.
 */
#include "items/field_checks.h"

#include "items/item_ids.h"
#include "tables/fixed_tables.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

// 1 accepts, 0 rejects; 2 and 3 hand the value to the built-in values, when the field has any.
bool Judge(std::int32_t answer, std::int32_t value, bool (*builtin)(std::int32_t)) {
  if (answer == kCheckValid) return true;
  if (answer == kCheckInvalid) return false;
  // An unjudged colour of 2 passes here and 3 fails, since the built-in range is 1 to 2; with no
  // built-in test the value is rejected.
  return builtin && builtin(value);
}

bool Check(int id, std::int32_t value, DriverContext* context, bool (*builtin)(std::int32_t)) {
  return Judge(ItemCheckFieldValue(id, value, context), value, builtin);
}

}  // namespace

bool DevmodeIsBuiltinSource(std::int32_t v) {
  return FieldBetween(v, 1, 15) || ItemIsBuiltinValue(item::dmDefaultSource, v);
}
bool DevmodeIsBuiltinResolution(std::int32_t v) { return ItemIsBuiltinValue(item::dmPrintQuality, v); }
bool DevmodeIsBuiltinColor(std::int32_t v) { return FieldBetween(v, 1, 2); }
bool DevmodeIsBuiltinDuplex(std::int32_t v) { return FieldBetween(v, 1, 3); }
bool DevmodeIsBuiltinTTOption(std::int32_t v) { return FieldBetween(v, 1, 4); }
bool DevmodeIsBuiltinICMMethod(std::int32_t v) { return FieldBetween(v, 1, 4) || ItemIsBuiltinValue(item::dmICMMethod, v); }
bool DevmodeIsBuiltinICMIntent(std::int32_t v) { return FieldBetween(v, 1, 2) || ItemIsBuiltinValue(item::dmICMIntent, v); }
bool DevmodeIsBuiltinMediaType(std::int32_t v) { return FieldBetween(v, 1, 3) || ItemIsBuiltinValue(item::dmMediaType, v); }
bool DevmodeIsBuiltinDitherType(std::int32_t v) {
  // 10 stands apart from the range, so 5 to 9 pass only when the item's built-in values hold them.
  return FieldBetween(v, 1, 4) || v == 10 || ItemIsBuiltinValue(item::dmDitherType, v);
}
bool DevmodeIsBuiltinPaperSize(std::int32_t v) {
  return FieldBetween(v, 1, 118) || ItemIsBuiltinValue(item::dmPaperSize, v);
}
// The negative DMRES keywords, draft (-4) to high (-1), name a quality and not a dots-per-inch
// figure.
bool DevmodeIsResolutionKeyword(std::int32_t v) { return FieldBetween(v, -4, -1); }

bool DevmodeCheckOrientation(std::int32_t value, DriverContext* context) {
  // Unlike the other checks this one can write: ItemValidateFieldValue may reset a refused item to
  // its default and still answer valid. The colour test serves here because orientation has the
  // same range, 1 to 2.
  return Judge(ItemValidateFieldValue(item::dmOrientation, value, context), value, DevmodeIsBuiltinColor);
}
bool DevmodeCheckPaperSize(std::int32_t value, DriverContext* context) {
  // No built-in test is handed over, so a paper size the model cannot judge is rejected, even one
  // DevmodeIsBuiltinPaperSize knows.
  return Check(item::dmPaperSize, value, context, nullptr);
}
bool DevmodeCheckDefaultSource(std::int32_t value, DriverContext* context) {
  return Check(item::dmDefaultSource, value, context, DevmodeIsBuiltinSource);
}
bool DevmodeCheckPrintQuality(std::int32_t value, DriverContext* context) {
  return Check(item::dmPrintQuality, value, context, DevmodeIsBuiltinResolution);
}
bool DevmodeCheckColor(std::int32_t value, DriverContext* context) {
  return Check(item::dmColor, value, context, DevmodeIsBuiltinColor);
}
bool DevmodeCheckDuplex(std::int32_t value, DriverContext* context) {
  return Check(item::dmDuplex, value, context, DevmodeIsBuiltinDuplex);
}
bool DevmodeCheckTTOption(std::int32_t value, DriverContext* context) {
  return Check(item::dmTTOption, value, context, DevmodeIsBuiltinTTOption);
}
bool DevmodeCheckICMMethod(std::int32_t value, DriverContext* context) {
  return Check(item::dmICMMethod, value, context, DevmodeIsBuiltinICMMethod);
}
bool DevmodeCheckICMIntent(std::int32_t value, DriverContext* context) {
  return Check(item::dmICMIntent, value, context, DevmodeIsBuiltinICMIntent);
}
bool DevmodeCheckMediaType(std::int32_t value, DriverContext* context) {
  return Check(item::dmMediaType, value, context, DevmodeIsBuiltinMediaType);
}
bool DevmodeCheckDitherType(std::int32_t value, DriverContext* context) {
  return Check(item::dmDitherType, value, context, DevmodeIsBuiltinDitherType);
}
bool DevmodeCheckAny(std::int32_t, DriverContext*) { return true; }

bool ItemIsSameAsPaperSize(std::int32_t value) { return value == 1024; }
bool ItemIsCustomPaperCode(std::int32_t value) { return FieldBetween(value, 384, 393) || value == 448 || value == 256; }
bool ItemIsCustomSlotPaper(std::int32_t value, DriverContext*) { return value != 0 && ItemIsCustomPaperCode(value); }

int ItemGetPaperSlot(DriverContext* context) {
  const auto paper = static_cast<std::int32_t>(ItemGetValue(context, item::dmPaperSize, nullptr));
  // Only codes 384 to 393 are looked up: 390 goes to the user list, while 256 and 448 give -1
  // although they count as custom paper codes.
  return FieldBetween(paper, 384, 393) ? UserListFreeSizeSlotOf(context, paper) : -1;
}
int ItemGetOutputPaperSlot(DriverContext* context) {
  const auto paper = static_cast<std::int32_t>(ItemGetValue(context, item::zdmOutPaperSize, nullptr));
  return FieldBetween(paper, 384, 393) ? UserListFreeSizeSlotOf(context, paper) : -1;
}
std::int32_t ItemGetActiveWatermark(DriverContext* context) {
  // The stored id is ignored while the watermark switch is off.
  if (ItemGetValue(context, item::zdmFuncSelectWaterMark, nullptr) == 0) return -1;
  return static_cast<std::int32_t>(ItemGetValue(context, item::zdmWmID, nullptr));
}
std::int32_t ItemGetActiveUserMacro(DriverContext* context) {
  if (ItemGetValue(context, item::zdmUseUserMacro, nullptr) != 1) return -1;
  // The option id shown in the user interface is counted from 135, so option 135 gives 0 and 138
  // gives 3.
  return ItemGetUiValue(context, item::zdmUserPrintMacro, nullptr) - 135;
}

}  // namespace zema
