// The job stream as the spooler-side library receives it: frames of an 8-byte header (type,
// three zero bytes, 32-bit little-endian length) followed by exactly that many bytes, and the
// display-list records that the 0xF5 frames carry.
#pragma once

#include <cstdint>

namespace zema::gr {

inline constexpr std::uint32_t kFrameHeaderSize = 8;

enum FrameType : std::uint8_t {
  kFrameEmpty = 0xF0,      // after every page-start text
  kFramePageEnd = 0xF1,    // page-end command text
  kFrameJobStart = 0xF3,   // job-start command text and the fixed first-page block
  kFramePageStart = 0xF4,  // page-start command text
  kFrameRecords = 0xF5,    // the used bytes of one chunk of display-list records
  kFrameAborted = 0xF6,    // empty, the last frame of a job ended before its completion
  kFrameSettings = 0xF7,   // the working devmode
};

// Record opcodes; every record starts with its opcode and takes a multiple of 4 bytes.
enum RecordOp : std::uint8_t {
  kOpAreaFill = 0x10,
  kOpPath = 0x11,
  kOpPath2 = 0x12,
  kOpClipSpans = 0x13,
  kOpBitmap = 0x20,
  kOpColors = 0x30,
  kOpRop = 0x31,
  kOpBackgroundMode = 0x32,
  kOpLineAttr = 0x33,
  kOpDashPhase = 0x34,
  kOpEndCap = 0x35,
  kOpJoin = 0x36,
  kOpClipReset = 0x37,
  kOpPattern = 0x40,
  kOpFontName = 0x50,
  kOpChar = 0x51,
  kOpString = 0x52,
  kOpText = 0x53,
  kOpGlyphList = 0x55,
  kOpFont = 0x56,
  kOpPageStart = 0x60,
  kOpPageEnd = 0x61,
  kOpComment = 0x70,
};

// Fixed record sizes.
inline constexpr std::uint32_t kStateRecordSize = 4;
inline constexpr std::uint32_t kPageStartSize = 16;
inline constexpr std::uint32_t kPageEndSize = 4;
inline constexpr std::uint32_t kBitmapHeaderSize = 56;

// Bits of the bitmap record's 24-bit format word (bytes 2, 3 and 1 of the record).
inline constexpr std::uint32_t kBitmapFormatMask = 0x0F;  // 0 1-bit, 1 4-bit, 2 8-bit, 4 24-bit
inline constexpr std::uint32_t kBitmapGrey = 0x10;
inline constexpr std::uint32_t kBitmapNoPalette = 0x20;
inline constexpr std::uint32_t kBitmapRopNotCopy = 0x80;
inline constexpr std::uint32_t kBitmapRaster = 0x400;
inline constexpr std::uint32_t kBitmapMatched = 0x800;
inline constexpr std::uint32_t kBitmapReduced = 0x20000;

}  // namespace zema::gr
