// Small rules over items that many parts share: the administrator lock bits and the lock state
// of a control, the filter of typed characters, decimal-comma languages, the derived output
// paper size and zoom, authentication texts and their charset codes, and values kept in the
// work record between calls.
#pragma once

#include <cstdint>

#include "tables/fixed_tables.h"

namespace zema {

struct DriverContext;
struct UiControl;

// Locks.
bool ItemIsAnyLockSet(DriverContext* context);
bool ItemIsLockOn(DriverContext* context);
bool ItemIsDefaultLocked(DriverContext* context);
bool ItemIsTrayLocked(DriverContext* context);
bool ItemIsMediaLocked(DriverContext* context);
bool ItemIsNupKindLocked(DriverContext* context);
bool ItemIsNupKindAllLocked(DriverContext* context);
bool ItemIsDuplexLocked(DriverContext* context);
bool ItemIsPrintTypeLocked(DriverContext* context);
bool ItemIsResolutionLocked(DriverContext* context);
bool ItemIsColorLocked(DriverContext* context);
bool ItemIsHeaderFooterLocked(DriverContext* context);
bool ControlIsLocked(DriverContext* context, const UiControl* control);

// Typed characters: type 1 free text, type 2 plain printable text.
bool ItemIsTextCharAllowed(unsigned character, int type);
bool ItemUsesDecimalComma(DriverContext* context);

// Charset codes of the system ANSI code page, stored with authentication texts.
int SysGetCharsetCode();
void ItemSetCharsetCode(DriverContext* context, int id);
// `which` bit 0: user-name charset (615), bit 1: password charset (616).
void ItemSetAuthCharsets(DriverContext* context, int which);

// Paper and zoom.
bool ItemUsesLetterSizes(DriverContext* context);
std::int32_t ItemGetAutoPaperSize(DriverContext* context);
bool ItemIsAutoFitPaper(DriverContext* context);
std::int32_t ItemGetOutputPaperSize(DriverContext* context);
// Kind 1 paper changed, 3 custom paper size chosen, 4 custom output size chosen.
void ItemFixupAfterChange(DriverContext* context, int kind);
// a * b / c rounded toward zero; see the body for a zero divisor and overflow.
std::int32_t SysMulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

// Authentication texts present: bit 0 user name, bit 1 password, bit 2 network key.
int ItemGetAuthTextsPresent(DriverContext* context, int which);
// Item 686 from the key "DriverID" of the driver's section of the driver INI file; 0 without one.
void ItemLoadDriverId(DriverContext* context);
const ItemControlRow* ItemFindMainControl(int id);
bool SysIsExplorerProcess();
bool ModelUsesHtmlHelp(DriverContext* context);
bool ModelHasFlag(DriverContext* context, std::uint32_t bits);

// Work-record values.
void ContextResetPickedFileCount(DriverContext* context);
std::uint32_t ContextGetPickedFileCount(DriverContext* context);
void ContextSetPickedFileCount(DriverContext* context, std::uint32_t count);
void SettingsFileSetLastStatus(DriverContext* context, std::uint32_t status);
std::uint32_t SettingsFileGetLastStatus(DriverContext* context);

}  // namespace zema
