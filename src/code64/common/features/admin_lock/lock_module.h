// The administrator lock module: the action codes the rules and the core send it (capture of
// the locked values, restore of single settings to the administrator's defaults, the header and
// footer font, the watermark copies and the print method kept for the lock) and the events of
// the lock commit (the locks carried into the presets, quality sets and watermark copies). The
// libraries without dialogs carry the capture, restore, font, preset and quality-set parts; the
// user-interface library adds the rest with its lock page.
#pragma once

namespace zema {

struct DriverContext;

// Action codes.
inline constexpr int kActionLockStampFirst = 318;  // 318-322: the administrator copy of watermark 0-4
inline constexpr int kActionLockStampLast = 322;
inline constexpr int kActionLockUpdateDevmode = 323;
inline constexpr int kActionLockKeepPrnMethod = 326;
inline constexpr int kActionLockHeaderFooterFont = 328;
inline constexpr int kActionRestoreFirst = 10000;  // BF_ codes: one setting back to the administrator default
inline constexpr int kActionRestoreLast = 11995;

// Events of the lock commit.
inline constexpr int kEventLockPresets = 59;
inline constexpr int kEventLockQualitySets = 60;
inline constexpr int kEventLockSaveStampCopies = 61;
inline constexpr int kEventLockDeleteStampCopies = 62;

int LockActionNoUi(DriverContext* context, int code, void* data);
int LockEventHookNoUi(DriverContext* context, int event, void* argument, void* data);
// The user-interface library's hooks: the same and the watermark copies, the devmode update and
// the print method kept for the lock.
int LockAction(DriverContext* context, int code, void* data);
int LockEventHook(DriverContext* context, int event, void* argument, void* data);

// The setting of a BF_ code back at its administrator default: 1 when the code has a row.
int LockRestoreItem(DriverContext* context, int code);
// The print method kept for the lock (not for proof, merge and overlay).
int LockKeepPrnMethod(DriverContext* context);
// The header/footer font name from printer data "LockHFChoiceFontDataName": 1 when set.
int LockLoadHeaderFooterFont(DriverContext* context);
// Watermark entry n's administrator copy: "Stamp<n><language>Lock" of the settings INI.
void LockFormatStampCopySection(DriverContext* context, int entry, char16_t* out /* 261 */);
int LockLoadStampCopy(DriverContext* context, int entry);
int LockSaveStampCopies(DriverContext* context);
int LockDeleteStampCopies(DriverContext* context);
// The working devmode rebuilt from the printer's stored default and settings, as a device sheet.
int LockUpdateDevmode(DriverContext* context);

}  // namespace zema
