// The fixed and small records of the display list: fills, clip spans, colours, state, page
// and comment records.
#include "dlist/records.h"

#include <cstdio>
#include <cstring>

#include "color/icm_transforms.h"
#include "devmode/byte_fields.h"
#include "output/channel.h"
#include "output/pjl_block.h"
#include "output/stream_format.h"
#include "pdev/pdev.h"

namespace zema::gr {
namespace {

// Clearing the whole record lets the encoders below write only the bytes that carry a value:
// header bytes they skip and the padding at the end go out as zero. Null is passed on untouched,
// so each caller tests it before its first write.
std::uint8_t* Reserve(OutputChannel* channel, std::uint32_t size) {
  std::uint8_t* record = ChannelAllocRecord(channel, size);
  if (record) std::memset(record, 0, size);
  return record;
}

void PutRect(std::uint8_t* at, const RECTL& rect) {
  WriteField<std::int32_t>(at, 0, rect.left);
  WriteField<std::int32_t>(at, 4, rect.top);
  WriteField<std::int32_t>(at, 8, rect.right);
  WriteField<std::int32_t>(at, 12, rect.bottom);
}

// Written byte by byte, low byte first, so a colour may start at an odd offset; the top byte of
// `color` is dropped. 0x00112233 is stored as 33 22 11.
void PutColor(std::uint8_t* at, std::uint32_t color) {
  at[0] = static_cast<std::uint8_t>(color);
  at[1] = static_cast<std::uint8_t>(color >> 8);
  at[2] = static_cast<std::uint8_t>(color >> 16);
}

std::uint8_t* StateRecord(OutputChannel* channel, std::uint8_t op, std::uint8_t value) {
  std::uint8_t* record = Reserve(channel, kStateRecordSize);
  if (record) {
    record[0] = op;
    record[1] = value;
  }
  return record;
}

}  // namespace

std::uint8_t* DListPutRectFill(OutputChannel* channel, const RECTL& bounds, const RECTL& fill, std::uint8_t kind) {
  const bool bounds_only = kind == 5 || kind == 6;
  // 8 header bytes and one 16-byte rectangle make 24; the second rectangle brings it to 40. For
  // kinds 5 and 6 `fill` is not read.
  const std::uint32_t size = bounds_only ? 24 : 40;
  std::uint8_t* record = Reserve(channel, size);
  if (!record) return nullptr;
  record[0] = kOpAreaFill;
  record[2] = kind;
  WriteField<std::uint32_t>(record, 4, size);
  PutRect(record + 8, bounds);
  if (!bounds_only) PutRect(record + 24, fill);
  return record;
}

std::uint8_t* DListPutClipRects(OutputChannel* channel, std::uint32_t span_bytes, std::uint8_t flags,
                                const RECTL& target, const void* spans) {
  // The upper limit keeps the rounding below far from 32-bit overflow. A caller cannot tell this
  // null from a failed reservation.
  if (span_bytes == 0 || span_bytes > 0x1000000) return nullptr;
  // A 24-byte head plus the spans, rounded up to 4: 6 span bytes need 30 and give (6 + 27) & ~3 =
  // 32.
  const std::uint32_t size = (span_bytes + 27) & ~3u;
  std::uint8_t* record = Reserve(channel, size);
  if (!record) return nullptr;
  record[0] = kOpClipSpans;
  record[2] = flags;
  WriteField<std::uint32_t>(record, 4, size);
  PutRect(record + 8, target);
  // Copies the unrounded count, so nothing past the caller's spans is read.
  std::memcpy(record + 24, spans, span_bytes);
  return record;
}

std::uint8_t* DListPutColor(Pdev* pdev, const ColorRecord& given) {
  ColorRecord color = given;
  // Matching works on a copy and comes before the size is computed, because the flags it leaves
  // decide both the length and the header byte.
  IcmMatchColorRecord(pdev, &color);
  std::uint32_t bytes = 3;
  if (color.flags & 0x08) bytes += 3;
  if (color.flags & 0x10) bytes += 3;
  // The 4-byte head plus 3, 6 or 9 colour bytes, rounded up to 4: 8, 12 or 16.
  const std::uint32_t size = (bytes + 7) & ~3u;
  std::uint8_t* record = Reserve(&pdev->channel, size);
  if (!record) return nullptr;
  record[0] = kOpColors;
  record[1] = static_cast<std::uint8_t>(size);
  record[2] = color.flags;
  PutColor(record + 4, color.first);
  // The colours are packed without gaps, so `extra` starts at 7 without a second colour and at 10
  // with one; the flags alone tell which.
  std::uint32_t at = 7;
  if (color.flags & 0x08) {
    PutColor(record + at, color.second);
    at += 3;
  }
  if (color.flags & 0x10) PutColor(record + at, color.extra);
  return record;
}

std::uint8_t* DListPutRop(OutputChannel* channel, std::uint8_t rop3) {
  return StateRecord(channel, kOpRop, rop3 == 0xF0 ? 0xCC : rop3);  // PATCOPY is sent as SRCCOPY
}

std::uint8_t* DListPutBackgroundMode(OutputChannel* channel, std::uint8_t mode) {
  return StateRecord(channel, kOpBackgroundMode, mode);
}

std::uint8_t* DListPutLineAttr(OutputChannel* channel, std::uint8_t dash_unit, std::uint16_t width, std::uint32_t mask) {
  std::uint8_t* record = Reserve(channel, 8);
  if (!record) return nullptr;
  record[0] = kOpLineAttr;
  record[1] = dash_unit;
  WriteField<std::uint16_t>(record, 2, width);
  WriteField<std::uint32_t>(record, 4, mask);
  return record;
}

std::uint8_t* DListPutDashPhase(OutputChannel* channel, std::uint8_t phase) {
  return StateRecord(channel, kOpDashPhase, phase);
}

std::uint8_t* DListPutEndCap(OutputChannel* channel, std::uint8_t cap) { return StateRecord(channel, kOpEndCap, cap); }

std::uint8_t* DListPutJoin(OutputChannel* channel, std::uint8_t join, std::uint32_t miter_x256) {
  std::uint8_t* record = Reserve(channel, 8);
  if (!record) return nullptr;
  record[0] = kOpJoin;
  record[1] = join;
  WriteField<std::uint32_t>(record, 4, miter_x256);
  return record;
}

std::uint8_t* DListPutClipReset(OutputChannel* channel) { return StateRecord(channel, kOpClipReset, 0); }

std::uint8_t* DListPutPattern(Pdev* pdev, const BrushState* brush) {
  const bool solid = brush->kind == 0;
  const bool deep = brush->bits_per_pixel == 24;
  // Both refusals come before the reservation, so an unsupported brush takes no space in the
  // channel. Patterns must be 1-bit, or 24-bit for kind 3 only.
  if (!solid && brush->kind != 2 && brush->kind != 3) return nullptr;
  if (!solid && brush->bits_per_pixel != 1 && !(deep && brush->kind == 3)) return nullptr;
  // Realized brushes hold 32 x 32 bits; any other size has no bits to carry.
  const std::uint32_t d = brush->pattern_size;
  const bool sized = !solid && d == 32;
  // 32 x 32 pixels take 128 bytes at 1 bit and 3072 at 24 bits, which also fits the 16-bit count
  // field.
  const std::uint32_t count = sized ? (deep ? d * d * 3 : d * d / 8) : 0;
  // The bits start at offset 6, so this is 6 + count rounded up to 4: 8 for no bits, 136 for 128,
  // 3080 for 3072.
  const std::uint32_t size = (count + 9) & ~3u;
  std::uint8_t* record = Reserve(&pdev->channel, size);
  if (!record) return nullptr;
  record[0] = kOpPattern;
  // 0x80 marks a pattern, 0x01 24-bit data and 0x40 colours already matched. A pattern of another
  // size keeps 0x80 but goes out with size and count zero.
  record[1] = static_cast<std::uint8_t>((solid ? 0 : 0x80) | (deep && !solid ? 0x01 : 0) | (brush->host_icm ? 0x40 : 0));
  record[2] = static_cast<std::uint8_t>(sized ? d : 0);
  record[3] = 1;
  WriteField<std::uint16_t>(record, 4, static_cast<std::uint16_t>(count));
  // The bits lie directly behind the BrushState in the same allocation, so a copy of the struct
  // alone must not be passed here.
  const auto* bits = reinterpret_cast<const std::uint8_t*>(brush) + sizeof(BrushState);
  // A colour pattern the host has not matched goes through the line transform into the record;
  // the realized brush keeps its own bits.
  if (count && deep && IcmMatchesColors(pdev) && !brush->host_icm &&
      IcmTranslate(pdev, const_cast<std::uint8_t*>(bits), BM_RGBTRIPLETS, d * d, 1, record + 6, kIcmLine))
    record[1] |= 0x40;
  else if (count)
    std::memcpy(record + 6, bits, count);
  return record;
}

std::uint8_t* DListPutPageStart(OutputChannel* channel, std::uint32_t width, std::uint32_t height,
                                std::uint16_t x_resolution, std::uint16_t y_resolution) {
  std::uint8_t* record = Reserve(channel, kPageStartSize);
  if (!record) return nullptr;
  record[0] = kOpPageStart;
  WriteField<std::uint32_t>(record, 4, width);
  WriteField<std::uint32_t>(record, 8, height);
  WriteField<std::uint16_t>(record, 12, x_resolution);
  WriteField<std::uint16_t>(record, 14, y_resolution);
  return record;
}

std::uint8_t* DListPutPageEnd(OutputChannel* channel) { return StateRecord(channel, kOpPageEnd, 0); }

std::uint8_t* DListPutComment(OutputChannel* channel, const char* text, std::uint32_t length) {
  // The length has one byte in the header; longer text is cut, not refused.
  if (length > 255) length = 255;
  // A 4-byte head plus the text, rounded up to 4: 5 characters give 12. No terminator is counted,
  // so a reader must use the length byte.
  const std::uint32_t size = (length + 7) & ~3u;
  std::uint8_t* record = Reserve(channel, size);
  if (!record) return nullptr;
  record[0] = kOpComment;
  record[1] = static_cast<std::uint8_t>(length);
  record[2] = static_cast<std::uint8_t>(size);
  std::memcpy(record + 4, text, length);
  return record;
}

// Only a failed reservation returns false; a missing comment for any other reason counts as
// success, so it does not fail the caller.
bool DListPutTimeComment(OutputChannel* channel, const char* label) {
  char time[13] = {};
  if (!FormatTimeOfDay(time, static_cast<int>(sizeof time), true)) return true;
  char text[50] = {};
  const int length = std::snprintf(text, sizeof text, "%s%s", label, time);
  // snprintf returns the length it wanted, so 50 or more means the text was cut; such a comment is
  // dropped. With a 12-character time, the label may have up to 37 characters.
  if (length <= 0 || length >= static_cast<int>(sizeof text)) return true;
  return DListPutComment(channel, text, static_cast<std::uint32_t>(length)) != nullptr;
}

}  // namespace zema::gr
