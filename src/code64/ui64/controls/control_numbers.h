// The numbers the pages, the control kinds and the feature modules share: the control types they
// test for, the flags of a control record, the notifications of the standard controls, the
// private messages and module events, the pages and controls more than one of them reaches, the
// message texts and the preset values. One home each, so that two users cannot drift apart.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema::ui {

// Control types (the low 16 bits of a control record's type).
inline constexpr std::uint16_t kPushButton = 21, kTextEdit = 61, kNumberEdit = 63, kSlider = 84;
inline constexpr std::uint16_t kPresetIcons = 50;  // the preset list that shows an icon per entry

// Flags of a control record.
inline constexpr std::uint32_t kPathText = 0x400000;               // a text edit holding a path
inline constexpr std::uint32_t kKeepSpaces = 0x800000;             // a text edit keeping outer spaces
inline constexpr std::uint32_t kKeepListOnDependency = 0x4000000;  // a list not rebuilt by a dependency
inline constexpr std::uint32_t kSizeField = 0x80000000;            // a length in the user's unit

// The state bits of a disabled control.
inline constexpr std::uint16_t kStateDisabled = 0xC;

// Notifications of the standard controls.
inline constexpr int kSelectionChanged = 1;  // LBN_SELCHANGE and CBN_SELCHANGE
inline constexpr int kEnKillFocus = 512, kEnChange = 768;

// Messages: the command that presses OK, a page's request for the focus.
inline constexpr UINT kCommandPressOk = 32771;
inline constexpr UINT kMsgFocusRequest = 32775;

// Module events: the preview picture is drawn; a hidden function is asked for.
inline constexpr int kEventDrawPreview = 7;
inline constexpr int kEventHiddenFunction = 14;

// The parameter block of a control that shows the watermark preview.
inline constexpr std::uint16_t kWatermarkBlock = 8;

// Pages and the controls more than one room reaches.
inline constexpr int kPresetPage = 1001, kBasicPage = 1002, kQualityPage = 1006, kOptionPage = 1011;
inline constexpr int kSavePresetDialog = 1032;
inline constexpr int kPresetListId = 2001;
inline constexpr int kUserSetList = 2134;
inline constexpr int kTrayTable = 2166, kPaperSize = 2168, kMedia = 2170;
inline constexpr int kTrayOrient = 10143, kTrayPaper = 10175, kTrayMedia = 10207, kTrayLock = 10239;
inline constexpr int kManagerList = 2139, kManagerName = 2145;
inline constexpr int kPictureFile = 2341, kOverlayFile = 2586;
// The item that keeps the preset manager's selected row.
inline constexpr int kManagerListItem = 1632;

// Message and label texts.
inline constexpr unsigned kMsgReadOnly = 10024, kMsgNameEmpty = 10031, kMsgOverwrite = 10032;
inline constexpr unsigned kMsgPresetListFull = 10049;
inline constexpr unsigned kStringOn = 370, kStringOff = 371;

// Values of the preset selection: none, then the first and last preset.
inline constexpr std::int32_t kNoPreset = 118, kFirstPreset = 119, kLastPreset = 134;

}  // namespace zema::ui
