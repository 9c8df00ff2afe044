// Watermark status items: the definition of the settings API's own watermark entry (16) and the
// selection of a watermark by number (17). A definition is checked field by field first; it is
// then written into the working settings, stored as the API's entry of the watermark list and the
// working settings are put back, so only the stored entry changes.
#include <cstring>
#include <string>

#include "api/api_errors.h"
#include "api/api_levels.h"
#include "api/api_printer.h"
#include "api/api_tables.h"
#include "api/file_checks.h"
#include "api/quality_data.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/undo.h"
#include "status/status_items.h"
#include "storage/user_lists.h"
#include "system/services.h"
#include "tables/fixed_tables.h"
#include "winsim/files.h"
#include "winsim/gdi.h"
#include "winsim/handles.h"
#include "winsim/window.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_watermark {

// StatusWatermarkSet and StatusWatermarkGet split on the number. A definition is decoded into a
// Definition, which CheckDefinition may still adjust before StoreDefinition writes it out. Writing
// and reading an entry both take place between PushClearedTexts and DevmodePopUndo, so the working
// settings serve only as a buffer there. A selection is written to the working settings directly
// and stays in them.
constexpr std::uint32_t kKindText = 1, kKindImage = 2, kKindOverlay = 3, kKindSecure = 128;
constexpr std::uint32_t kCapsStampPlanes = 77, kCapsStampOrder = 78;
// The lowest API level that accepts kind 128.
constexpr std::int32_t kSecureKindLevel = 3;
// Text fields: offset and size.
struct TextField {
  std::uint32_t offset, size;
};
// The three texts lie back to back: 44 + 33 = 77, 77 + 32 = 109, and 109 + 263 = 372, where the
// fields of the tiled pattern begin. Changing one size shifts everything behind it.
constexpr TextField kText{44, 33}, kFont{77, 32}, kImage{109, 263};
constexpr std::size_t kSecureImageChars = 32;

// The fields of a definition record as the checks and the store see them.
struct Definition {
  std::uint32_t version = 0, kind = 0;
  // 105 words cover 420 bytes, so the last field, at offset 416, is u[104]. Fields beyond the end
  // of a shorter record version stay 0.
  std::uint32_t u[105] = {};  // the record's uint32 fields by offset / 4
  std::string text, font, image;
  bool text_like = false;  // a text watermark, or a secure pattern with text
  bool planes = false, order = false;  // the version-3 flags apply
  // The offset must be a multiple of 4 below 420. The bytes of the texts are copied into u as
  // well, but they are read through Text instead.
  std::uint32_t F(std::uint32_t offset) const { return u[offset / 4]; }
};

bool Text(const void* record, const TextField& f, std::string* out) { return StatusRecordText(record, f.offset, f.size, out); }
void PutText(void* record, const TextField& f, const std::string& text) { StatusRecordPutText(record, f.offset, f.size, text); }
std::string Setting(DriverContext* context, int setting) { return StatusSettingText(context, setting); }
void SetText(DriverContext* context, int setting, const std::string& text) { StatusSetSettingText(context, setting, text); }

// The working settings pushed with the watermark texts emptied, so that an entry loaded or
// stored carries only its own texts; the caller pops them with revert.
void PushClearedTexts(DriverContext* context) {
  // The push has to come before the texts are emptied, otherwise the pop would bring back empty
  // texts instead of the user's own.
  DevmodePushUndo(context);
  SetText(context, item::wdmWmChar, "");
  SetText(context, item::wdmWmImage, "");
}

bool Builtin(int setting, std::uint32_t value) { return ItemIsBuiltinValue(setting, static_cast<std::int32_t>(value)); }
bool Switch(std::uint32_t value) { return value == 0 || value == 1; }

// An image watermark names an absolute path of a file that opens for reading.
bool OpensAbsolute(const std::string& path) {
  // The length limit leaves room for the terminator within MAX_PATH. The file is opened only as a
  // test and closed at once; as only reading is shared, a file that another process holds open for
  // writing is refused too.
  const std::u16string wide = SysAnsiToWideText(path);
  if (wide.size() >= MAX_PATH || !DrvApiPathIsAbsolute(wide.c_str())) return false;
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool ListHolds(const std::vector<std::int32_t>& list, std::int32_t value) {
  for (std::int32_t v : list)
    if (v == value) return true;
  return false;
}

// The checks of a definition in record order; false refuses (with the error set where one is).
bool CheckDefinition(DriverContext* context, Definition& d, bool* failed) {
  const std::uint32_t k = d.kind;
  if (d.version >= 3 && (k == kKindText || k == kKindImage)) {
    std::vector<std::int32_t> planes;
    // A failed capability query is not the caller's mistake: the failed flag makes SetDefinition
    // return 0 instead of the -1 of a refused record.
    if (!StatusCapsList(context, kCapsStampPlanes, &planes)) return *failed = true, false;
    // The list holds watermark kinds, so a text watermark looks for 1 and an image for 2. The
    // flags at 412 and 416 are checked and stored only when planes and order are set here.
    d.planes = ListHolds(planes, static_cast<std::int32_t>(k));
    const std::int32_t order = StatusCaps(context, kCapsStampOrder);
    d.order = order != -1 && order != 0;
    if (k == kKindText && ListHolds(planes, 1)) d.u[28 / 4] = 0;  // the colour is the printer's then
  }
  if (!Builtin(item::zdmWmKind, k)) return false;
  // A secure pattern needs API level 3, a record of version 2 or later, and a printer that has the
  // watermark kind function.
  if (k == kKindSecure && (DrvApiGetLevel() < kSecureKindLevel || d.version < 2 ||
                           !DrvApiHasFunction(context, kApiFuncWatermarkKind)))
    return false;
  const bool t = d.text_like;
  const bool tiled = k == kKindSecure && t;
  // A secure pattern without text has neither a position nor an opaque switch to check, so
  // whatever the record holds there is not looked at.
  if ((k == kKindText || k == kKindImage || t) && !Builtin(item::wdmWmPosi, d.F(8))) return false;
  if ((k <= kKindOverlay || t) && !Switch(d.F(12))) return false;
  if (!Switch(d.F(16))) return false;
  if (t) {
    if (!Builtin(item::wdmWmFontStyle, d.F(20)) || !Builtin(item::wdmWmEffect, d.F(24))) return false;
    const std::uint32_t colour = d.F(28);
    // A text colour the printer does not offer (the monochrome model's black alone) is refused as
    // the sheet does not offer it.
    if (k == kKindText ? !Builtin(item::wdmWmColor, colour) || StatusValueRefused(context, item::wdmWmColor, colour)
                       : !(colour == 0 || colour == 4 || colour == 5))
      return false;
    if (d.F(32) > 100) return false;
    if (d.F(36) < 6 || d.F(36) > 999) return false;
    if (d.F(40) >= 360) return false;
  }
  // Offset 36 has two meanings: a font size of 6 to 999 for text, and a scale of 30 to 999 for an
  // image.
  if (k == kKindImage && (d.F(36) < 30 || d.F(36) > 999)) return false;
  if (t) {
    if (k == kKindText && d.text.empty()) return false;
    if (d.font.empty() || !DrvApiIsFontInstalled(d.font)) return StatusSetError(context, kApiErrorFontMissing), false;
  }
  if (k == kKindImage || k == kKindOverlay) {
    // An image must be an absolute path that opens, while an overlay goes through the API's own
    // file check. An empty name or a failed test gives the same path error for both.
    const bool usable = k == kKindImage ? OpensAbsolute(d.image) : DrvApiCheckFile(context, 3, d.image.c_str()) != 0;
    if (d.image.empty() || !usable) return StatusSetError(context, kApiErrorBadPath), false;
  }
  // The field has room for 263 bytes, but a secure pattern may use only 32 characters of it.
  if (k == kKindSecure && d.image.size() > kSecureImageChars) return false;
  // Rotated text is accepted only at positions 0 and 64. An angle of 45 at position 64 passes and
  // at any other non-zero position is refused, while angle 0 goes with each built-in position.
  if (t && d.F(40) != 0 && d.F(8) != 0 && d.F(8) != 64) return false;
  if (tiled) {
    if (d.F(372) >= 1000 || !Builtin(item::wdmWmTextPattern, d.F(376)) || !Builtin(item::wdmWmTilePattern, d.F(380)) ||
        !Builtin(item::wdmWmTileColor, d.F(384)) || d.F(388) > 100 || !Builtin(item::wdmWmTileMask, d.F(392)))
      return false;
  }
  if (k == kKindSecure && !Builtin(item::wdmWmSecretPattern, d.F(400))) return false;
  if (d.version >= 3 && (k == kKindText || k == kKindImage)) {
    if (d.planes && !Switch(d.F(412))) return false;
    if (d.order && !Switch(d.F(416))) return false;
  }
  return true;
}

// Keeps the red, green and blue settings in step with the colour index. An index without a table
// entry leaves the three as they were.
void SetColour(DriverContext* context, std::uint32_t colour, int red, int green, int blue) {
  if (const IndexedColor* rgb = DrvColorFromIndex(colour)) {
    ItemSetValue(context, red, rgb->red);
    ItemSetValue(context, green, rgb->green);
    ItemSetValue(context, blue, rgb->blue);
  }
}

// Expects a definition that passed CheckDefinition and tests no ranges again. Only the fields that
// the kind uses are written; the others keep what the working settings held.
void StoreDefinition(DriverContext* context, const Definition& d) {
  const std::uint32_t k = d.kind;
  const bool t = d.text_like, tiled = k == kKindSecure && t;
  auto set = [&](int setting, std::uint32_t value) { ItemSetValue(context, setting, static_cast<std::int32_t>(value)); };
  set(item::zdmWmKind, k);
  if (t) set(item::wdmWmUnit, 0);
  if (k == kKindText || k == kKindImage || t) set(item::wdmWmPosi, d.F(8));
  set(item::wdmWmOpaque, d.F(12));
  set(item::wdmWmPage, d.F(16));
  set(item::wdmWmStartPage, 1);
  set(item::wdmWmEndPage, 1);
  if (t) {
    set(item::wdmWmFontStyle, d.F(20));
    set(item::wdmWmEffect, d.F(24));
    set(item::wdmWmColor, d.F(28));
    SetColour(context, d.F(28), item::wdmWmColorR, item::wdmWmColorG, item::wdmWmColorB);
    set(item::wdmWmDensity, d.F(32));
    set(item::wdmWmFontPoint, d.F(36));
    set(item::wdmWmAngle, d.F(40));
    SetText(context, item::wdmWmChar, d.text);
    SetText(context, item::wdmWmFontName, d.font);
  }
  // The value at offset 36 goes to the scale setting here, where text sends it to the font size.
  if (k == kKindImage) set(item::wdmWmFontScale, d.F(36));
  if (k == kKindImage || k == kKindOverlay || k == kKindSecure) SetText(context, item::wdmWmImage, d.image);
  if (tiled) {
    set(item::wdmWmLinePitch, d.F(372));
    set(item::wdmWmTextPattern, d.F(376));
    set(item::wdmWmTilePattern, d.F(380));
    set(item::wdmWmTileColor, d.F(384));
    SetColour(context, d.F(384), item::wdmWmTileColorR, item::wdmWmTileColorG, item::wdmWmTileColorB);
    set(item::wdmWmTileDensity, d.F(388));
    set(item::wdmWmTileMask, d.F(392));
    set(item::wdmWmTileRotate, (d.F(396) & 1) ? 2 : 0);
  }
  if (k == kKindSecure) {
    // A secure pattern without text skipped the text block above, so its empty text is written
    // here.
    SetText(context, item::wdmWmChar, d.text);
    set(item::wdmWmSecretPattern, d.F(400));
  }
  if (d.version >= 3 && (k == kKindText || k == kKindImage)) {
    if (d.planes) set(item::wdmWMPrinterStamp2PlanePrint, d.F(412));
    if (d.order) set(item::wdmWMFuncSelectOrder, d.F(416));
  }
}

// Returns 1 when the entry is stored, 0 when the printer's capabilities could not be read and -1
// when the record is refused or the save fails.
std::int32_t SetDefinition(DriverContext* context, const void* record, std::uint32_t version) {
  Definition d;
  d.version = version;
  const std::uint32_t size = DrvStatusVersion(16, version).size;
  // The copy is bounded both by the size of the record version and by the array, so neither side
  // is overrun.
  std::memcpy(d.u, record, size < sizeof d.u ? size : sizeof d.u);
  d.kind = d.F(4);
  if (!Text(record, kText, &d.text) || !Text(record, kFont, &d.font) || !Text(record, kImage, &d.image)) return -1;
  // Must follow the reading of the texts, because a secure pattern counts as text-like only if its
  // text is not empty.
  d.text_like = d.kind == kKindText || (d.kind == kKindSecure && !d.text.empty());
  bool failed = false;
  if (!CheckDefinition(context, d, &failed)) return failed ? 0 : -1;
  PushClearedTexts(context);
  StoreDefinition(context, d);
  // The result is kept first and the pop follows in either case, so a failed save also leaves the
  // working settings as they were.
  const int saved = UserListSaveStamp(context, kApiWatermarkEntry);
  DevmodePopUndo(context, true);
  return saved ? 1 : -1;
}

// The counterpart of StoreDefinition, reading the entry that was just loaded. Fields that the kind
// does not use are not written and keep the zeros that GetDefinitionChecked put there.
void GetDefinition(DriverContext* context, void* record, std::uint32_t version) {
  auto put = [&](std::uint32_t offset, std::int32_t value) { StatusRecordSetU32(record, offset, static_cast<std::uint32_t>(value)); };
  const std::uint32_t k = static_cast<std::uint32_t>(StatusValue(context, item::zdmWmKind));
  const std::string text = Setting(context, item::wdmWmChar);
  const bool t = k == kKindText || (k == kKindSecure && !text.empty());
  put(4, static_cast<std::int32_t>(k));
  if (k == kKindText || k == kKindImage || t) put(8, StatusValue(context, item::wdmWmPosi));
  if (k <= kKindOverlay || t) put(12, StatusValue(context, item::wdmWmOpaque));
  put(16, StatusValue(context, item::wdmWmPage));
  if (t) {
    put(20, StatusValue(context, item::wdmWmFontStyle));
    put(24, StatusValue(context, item::wdmWmEffect));
    put(28, StatusValue(context, item::wdmWmColor));
    put(32, StatusValue(context, item::wdmWmDensity));
    put(36, StatusValue(context, item::wdmWmFontPoint));
    put(40, StatusValue(context, item::wdmWmAngle));
    PutText(record, kFont, Setting(context, item::wdmWmFontName));
  }
  if (k == kKindImage) put(36, StatusValue(context, item::wdmWmFontScale));
  if (k == kKindText || k == kKindSecure) PutText(record, kText, text);
  if (k == kKindImage || k == kKindOverlay || k == kKindSecure) PutText(record, kImage, Setting(context, item::wdmWmImage));
  if (version >= 2 && k == kKindSecure) {
    if (t) {
      put(372, StatusValue(context, item::wdmWmLinePitch));
      put(376, StatusValue(context, item::wdmWmTextPattern));
      put(380, StatusValue(context, item::wdmWmTilePattern));
      put(384, StatusValue(context, item::wdmWmTileColor));
      put(388, StatusValue(context, item::wdmWmTileDensity));
      put(392, StatusValue(context, item::wdmWmTileMask));
      // The setting holds 2 for rotated tiles and 0 otherwise, the record 1 and 0; StoreDefinition
      // turns bit 0 back into 2.
      put(396, StatusValue(context, item::wdmWmTileRotate) == 2 ? 1 : 0);
    }
    put(400, StatusValue(context, item::wdmWmSecretPattern));
  }
  if (version >= 3 && (k == kKindText || k == kKindImage)) {
    put(412, StatusValue(context, item::wdmWMPrinterStamp2PlanePrint));
    put(416, StatusValue(context, item::wdmWMFuncSelectOrder));
  }
}

std::int32_t GetDefinitionChecked(DriverContext* context, void* record, std::uint32_t version) {
  const auto size = static_cast<std::int32_t>(DrvStatusVersion(16, version).size);
  // A size query is answered before the entry is looked for, so it works even when no watermark
  // entry exists.
  if (!record) return size;
  if (!DrvApiHasWatermarkEntry(context)) return StatusSetError(context, kApiErrorWatermarkEntry), -1;
  // With the texts emptied before the load, an entry without a text or image reads back as empty
  // instead of showing those of the working settings.
  PushClearedTexts(context);
  UserListLoadStamp(context, kApiWatermarkEntry);
  std::int32_t result = size;
  // Version 1 has no fields for a secure pattern, so the read is refused and the record stays
  // untouched.
  if (StatusValue(context, item::zdmWmKind) == static_cast<std::int32_t>(kKindSecure) && version < 2) {
    StatusSetError(context, kApiErrorRecordLevel);
    result = -1;
  } else {
    // The first four bytes of the record are left as the caller set them; everything behind them
    // is cleared.
    std::memset(static_cast<char*>(record) + 4, 0, static_cast<std::size_t>(size) - 4);
    GetDefinition(context, record, version);
  }
  DevmodePopUndo(context, true);
  return result;
}

std::int32_t SetSelection(DriverContext* context, const void* record) {
  const std::uint32_t number = StatusRecordU32(record, kStatusValueOffset);
  const std::uint32_t on = StatusRecordU32(record, kStatusSwitchOffset);
  // Switching off ignores the number, so the watermark selected before stays remembered.
  if (on == 0) {
    ItemSetValue(context, item::zdmFuncSelectWaterMark, 0);
    return 1;
  }
  if (number == static_cast<std::uint32_t>(kApiWatermarkEntry)) {
    if (!DrvApiHasWatermarkEntry(context)) return -1;
  } else {
    std::vector<std::int32_t> listed;
    if (!StatusCapsList(context, kStatusCapsWatermarks, &listed)) return -1;
    // Any number but that of the API's own entry must be in the printer's list, and 0 is refused
    // even if it were listed.
    if (number == 0 || !ListHolds(listed, static_cast<std::int32_t>(number))) return -1;
  }
  // Listed watermarks count from 1 in the record and from 0 in the setting, so number 5 is stored
  // as 4. The API's own entry keeps its number unchanged.
  const std::int32_t id = number == static_cast<std::uint32_t>(kApiWatermarkEntry) ? kApiWatermarkEntry
                                                                                   : static_cast<std::int32_t>(number) - 1;
  ItemSetValue(context, item::zdmWmID, id);
  ItemSetValue(context, item::zdmFuncSelectWaterMark, static_cast<std::int32_t>(on));
  return 1;
}

}  // namespace status_watermark

// Only the definition has versions to check; a selection is passed on before that. A version of 0
// or one not allowed for the number is refused.
std::int32_t StatusWatermarkSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_watermark;
  if (number == 17) return SetSelection(context, record);
  const std::uint32_t version = StatusSetVersion(number, record);
  if (version == 0 || !StatusVersionAllowed(number, version)) return -1;
  return SetDefinition(context, record, version);
}

std::int32_t StatusWatermarkGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t version) {
  using namespace status_watermark;
  if (number == 16) {
    if (!StatusVersionAllowed(number, version)) return StatusSetError(context, kApiErrorRecordLevel), -1;
    return GetDefinitionChecked(context, record, version);
  }
  if (record) {
    const std::int32_t id = StatusValue(context, item::zdmWmID);
    // Undoes the shift made in SetSelection: a stored 4 is reported as 5, and the API's own entry
    // as it is.
    StatusRecordSetU32(record, kStatusValueOffset, static_cast<std::uint32_t>(id == kApiWatermarkEntry ? id : id + 1));
    StatusRecordSetU32(record, kStatusSwitchOffset,
                       static_cast<std::uint32_t>(StatusValue(context, item::zdmFuncSelectWaterMark)));
  }
  // The size is the same with or without a record, so a null record serves as a size query.
  return kStatusPlainSize;
}

}  // namespace zema
