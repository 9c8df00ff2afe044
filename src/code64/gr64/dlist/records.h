// The record encoders of the display list. Each reserves its record in the channel's chunk
// buffer, fills every byte of it (undefined header bytes and fill bytes zero) and returns it, or
// null when the space cannot be had; the caller then fails its DDI call.
#pragma once

#include <cstdint>

#include "winsim/ddi.h"

namespace zema::gr {

struct Pdev;
struct OutputChannel;

// 0x10: kind 1 fills `fill` with the current state; kinds 5 and 6 carry the bounds only.
std::uint8_t* DListPutRectFill(OutputChannel* channel, const RECTL& bounds, const RECTL& fill, std::uint8_t kind);
// 0x13: `span_bytes` bytes of spans (three 16-bit or, with flag 0x10, three 32-bit numbers each).
std::uint8_t* DListPutClipRects(OutputChannel* channel, std::uint32_t span_bytes, std::uint8_t flags,
                                const RECTL& target, const void* spans);

// 0x30: colours in record order (low byte first); `extra` only with flag 0x10.
struct ColorRecord {
  std::uint8_t flags;  // 0x01 one, 0x08 second, 0x10 extra, 0x40 text, 0x80 final
  std::uint32_t first;
  std::uint32_t second;
  std::uint32_t extra;
};
// With the driver's colour matching, colours not yet final go through the text or line
// transform and become final.
std::uint8_t* DListPutColor(Pdev* pdev, const ColorRecord& color);

// The 4- and 8-byte state records.
std::uint8_t* DListPutRop(OutputChannel* channel, std::uint8_t rop3);
std::uint8_t* DListPutBackgroundMode(OutputChannel* channel, std::uint8_t mode);
std::uint8_t* DListPutLineAttr(OutputChannel* channel, std::uint8_t dash_unit, std::uint16_t width, std::uint32_t mask);
std::uint8_t* DListPutDashPhase(OutputChannel* channel, std::uint8_t phase);
std::uint8_t* DListPutEndCap(OutputChannel* channel, std::uint8_t cap);
std::uint8_t* DListPutJoin(OutputChannel* channel, std::uint8_t join, std::uint32_t miter_x256);
std::uint8_t* DListPutClipReset(OutputChannel* channel);

struct BrushState;
// 0x40: a solid brush without bits, or a realized pattern with the bits that follow its head;
// null for a kind and depth that no record carries.
// A 24-bit colour pattern the host has not matched goes through the line transform into the
// record under the driver's colour matching.
std::uint8_t* DListPutPattern(Pdev* pdev, const BrushState* brush);

std::uint8_t* DListPutPageStart(OutputChannel* channel, std::uint32_t width, std::uint32_t height,
                                std::uint16_t x_resolution, std::uint16_t y_resolution);
std::uint8_t* DListPutPageEnd(OutputChannel* channel);
// 0x70: at most 255 text bytes.
std::uint8_t* DListPutComment(OutputChannel* channel, const char* text, std::uint32_t length);
// The label followed by the local time "hh:mm:ss.mmm". Succeeds without a record when the time
// cannot be formatted.
bool DListPutTimeComment(OutputChannel* channel, const char* label);

// 0x20. The format word's bits 0-3 give the source depth; see stream_format.h for the rest.
// Rows of a source bitmap, from `first` to before `last`.
struct RowSpan {
  LONG first, last;
};

struct BitmapSource {
  LONG dest_x, dest_y, dest_width, dest_height;
  LONG source_x, source_y;
  LONG pixels_per_row, rows;
  std::uint32_t format;
  const std::uint8_t* first_row;  // the first scan line of the source bitmap
  LONG source_delta;              // bytes from one source row to the next, signed
  const std::uint8_t* palette;    // 3 bytes an entry, or null
};
// The record's end, or null when a reservation failed.
std::uint8_t* DListPutBitmap(Pdev* pdev, const BitmapSource& source);
// A band of a page that starts white, sent unscaled with the source copied: a row whose bytes are
// all 0xFF (white in the band's formats) draws nothing there, so only the runs of other rows go
// out, each as a bitmap record of its own at its place in the band. `drawn` gets the rows that
// are not white, first to last, which are all a band cleared to white before it was drawn needs
// cleared again. A band whose colours are matched goes out whole, as matching may turn white into
// a colour. The end of the last record, or null when a reservation failed.
std::uint8_t* DListPutDrawnRows(Pdev* pdev, const BitmapSource& band, RowSpan* drawn);
// Row size of a record row: (pixels x bits + 31) / 32 x 4.
std::uint32_t DListRowBytes(std::uint32_t pixels, std::uint32_t bits_per_pixel);

}  // namespace zema::gr
