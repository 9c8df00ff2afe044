// The setting items the rendering library reads, by id.
#pragma once

namespace zema::gr::item {

inline constexpr int kOrientation = 7;             // dmOrientation
inline constexpr int kPaperSize = 8;               // dmPaperSize
inline constexpr int kCopies = 12;                 // dmCopies
inline constexpr int kPrintQuality = 14;           // dmPrintQuality
inline constexpr int kColor = 15;                  // dmColor
inline constexpr int kSrcPaperLengthDot = 40;      // zdmSrcPaperLengthDot
inline constexpr int kSrcPaperWidthDot = 41;       // zdmSrcPaperWidthDot
inline constexpr int kSrcPaperPrnLengthDot = 42;   // zdmSrcPaperPrnLengthDot
inline constexpr int kSrcPaperPrnWidthDot = 43;    // zdmSrcPaperPrnWidthDot
inline constexpr int kSrcXOffset = 44;             // zdmSrcXOffset
inline constexpr int kSrcYOffset = 45;             // zdmSrcYOffset
inline constexpr int kFuncSelectScale = 55;        // zdmFuncSelectScale
inline constexpr int kFuncSelectNup = 56;          // zdmFuncSelectNup
inline constexpr int kAdjustMode = 128;            // zdmAdjustMode
inline constexpr int kColorMatching = 130;         // zdmColorMatching
inline constexpr int kIcmType = 131;               // zdmICMType
inline constexpr int kIcmIntent = 132;             // zdmICMIntent
inline constexpr int kColorMode = 134;             // zdmColorMode
inline constexpr int kQualityFuncTextBitmap = 167; // zdmQualityFuncTextBitmap
inline constexpr int kLanguageId = 169;            // zdmLanguageID
inline constexpr int kExtPrintArea = 173;          // zdmExtPrintArea
inline constexpr int kImagePrint = 174;            // zdmImagePrint
inline constexpr int kColorProcess = 175;          // zdmColorProcess
inline constexpr int kExtOutputEmfSpool = 193;     // zdmExtOutputEMFSpool
inline constexpr int kPrnMethod = 209;             // zdmPrnMethod
inline constexpr int kMachineTypeColor = 236;      // zdmMachineTypeColor
inline constexpr int kDriverType = 244;            // zdmDriverType
inline constexpr int kApiUseFlag = 245;            // zdmAPIUseFlag
inline constexpr int kFrontFunc = 350;             // zdmFrontFunc
inline constexpr int kHiddenFunc4 = 355;           // zdmHiddenFunc4
inline constexpr int kHiddenFunc5 = 356;           // zdmHiddenFunc5
inline constexpr int kHiddenFunc15 = 366;          // zdmHiddenFunc15
inline constexpr int kHiddenFunc18 = 369;          // zdmHiddenFunc18
inline constexpr int kHiddenFunc30 = 381;          // zdmHiddenFunc30
inline constexpr int kHidden2Func9 = 458;          // zdmHidden2Func9
inline constexpr int kHidden2Func11 = 460;         // zdmHidden2Func11
inline constexpr int kHidden2Func25 = 474;         // zdmHidden2Func25
inline constexpr int kHidden2Func26 = 475;         // zdmHidden2Func26
inline constexpr int kHidden2Func27 = 476;         // zdmHidden2Func27
inline constexpr int kHidden2Func28 = 477;         // zdmHidden2Func28
inline constexpr int kHidden2Func29 = 478;         // zdmHidden2Func29
inline constexpr int kHidden2Func30 = 479;         // zdmHidden2Func30
inline constexpr int kQuillet = 727;               // zdmQuillet
inline constexpr int kIcmIntentText = 981;         // wdmICMIntentText
inline constexpr int kIcmIntentLine = 982;         // wdmICMIntentLine
inline constexpr int kIcmIntentImage = 983;        // wdmICMIntentImage
inline constexpr int kColorModeImage = 989;        // wdmColorModeImage
inline constexpr int kPrnFuncTakeOver = 10356;     // zdmPrnFuncTakeOver

// The model's rule condition that tells whether the job hands its settings to a job hook.
inline constexpr int kJobHookCondition = 1507;

}  // namespace zema::gr::item
