// The bitmap record, the bulk of raster jobs: header, palette and rows, split into pieces of
// about 1 MiB so the channel can flush between them, with 24-bit images turned to 8-bit grey
// for monochrome output, and palettes and 24-bit rows matched through the image transform when
// the driver matches colours.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "color/icm_transforms.h"
#include "devmode/byte_fields.h"
#include "dlist/records.h"
#include "output/channel.h"
#include "output/stream_format.h"
#include "pdev/pdev.h"

namespace zema::gr {
namespace {

constexpr std::uint64_t kPieceBytes = 0x100000;
constexpr std::uint64_t kMaxBitmapRecord = 0xFFFFFFF0;  // its length must fit the 32-bit field

struct Depth {
  std::uint32_t bits;
  std::uint32_t palette_bytes;
};

Depth DepthOf(std::uint32_t format_code) {
  switch (format_code) {
    case 0: return {1, 6};
    case 1: return {4, 48};
    case 2: return {8, 768};
    default: return {24, 0};
  }
}

// Splitting and grey conversion apply to 24-bit images unless the job's own processing needs
// the colours as they are.
bool SplitAllowed(const Pdev* pdev, std::uint32_t format_code) {
  return format_code == 4 && pdev->print_method != 5 && pdev->api_use == 0 && pdev->job_hook == 0 &&
         pdev->print_method7 == 0;
}

#if defined(__SSE2__)
// Four pixels of blue, green and red at `at`, reading 16 bytes, as the grey of each in a 32-bit
// lane: the weighted sum of blue with red and of green in two multiply-adds of 16-bit halves.
__m128i GreyOfFour(const std::uint8_t* at) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i pixels = _mm_unpacklo_epi64(_mm_unpacklo_epi32(v, _mm_srli_si128(v, 3)),
                                            _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9)));
  const __m128i blue_red = _mm_and_si128(pixels, _mm_set1_epi32(0x00FF00FF));
  const __m128i green = _mm_and_si128(_mm_srli_epi32(pixels, 8), _mm_set1_epi32(0xFF));
  const __m128i sum = _mm_add_epi32(_mm_madd_epi16(blue_red, _mm_set1_epi32(306 << 16 | 117)),
                                    _mm_madd_epi16(green, _mm_set1_epi32(601)));
  return _mm_srli_epi32(sum, 10);
}
#endif

void GreyRow(std::uint8_t* to, const std::uint8_t* from, std::uint32_t pixels, std::uint32_t row_bytes) {
  std::uint32_t x = 0;
#if defined(__SSE2__)
  // Sixteen pixels a step; the last of its four reads ends 4 bytes past them, so a step needs two
  // more pixels of the row after it and the rest go one by one.
  for (; pixels - x >= 18; x += 16, from += 48) {
    const __m128i low = _mm_packs_epi32(GreyOfFour(from), GreyOfFour(from + 12));
    const __m128i high = _mm_packs_epi32(GreyOfFour(from + 24), GreyOfFour(from + 36));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_packus_epi16(low, high));
  }
#endif
  for (; x < pixels; ++x, from += 3)
    to[x] = static_cast<std::uint8_t>((from[2] * 306u + from[1] * 601u + from[0] * 117u) >> 10);
  std::memset(to + pixels, 0, row_bytes - pixels);
}

// Whether every one of the row's bytes is 0xFF: white in the band's formats.
bool RowIsWhite(const std::uint8_t* row, std::uint32_t bytes) {
  std::uint32_t i = 0;
#if defined(__SSE2__)
  // Sixty-four bytes a step, tested once a step: a row drawn on usually shows it early.
  for (; bytes - i >= 64; i += 64) {
    const auto* at = reinterpret_cast<const __m128i*>(row + i);
    const __m128i all = _mm_and_si128(_mm_and_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                                      _mm_and_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_set1_epi8(-1))) != 0xFFFF) return false;
  }
#endif
  for (; i < bytes; ++i)
    if (row[i] != 0xFF) return false;
  return true;
}

}  // namespace

std::uint32_t DListRowBytes(std::uint32_t pixels, std::uint32_t bits_per_pixel) {
  return static_cast<std::uint32_t>((std::uint64_t{pixels} * bits_per_pixel + 31) / 32 * 4);
}

std::uint8_t* DListPutBitmap(Pdev* pdev, const BitmapSource& source) {
  OutputChannel* channel = &pdev->channel;
  if (source.pixels_per_row <= 0 || source.rows <= 0) return channel->current->pos;
  std::uint32_t format = source.format;
  const Depth depth = DepthOf(format & kBitmapFormatMask);
  const std::uint32_t pixels = static_cast<std::uint32_t>(source.pixels_per_row);
  const std::uint32_t rows = static_cast<std::uint32_t>(source.rows);
  const std::uint32_t source_row_bytes = DListRowBytes(pixels, depth.bits);
  if (source_row_bytes == 0) return channel->current->pos;

  const bool split = SplitAllowed(pdev, format & kBitmapFormatMask);
  const bool grey = split && (pdev->machine_color == 0 || pdev->color == 1);
  std::uint32_t palette_bytes = source.palette ? depth.palette_bytes : 0;
  std::uint32_t row_bytes = source_row_bytes;
  if (grey) {
    format = (format & ~kBitmapFormatMask) | kBitmapGrey | 2;
    palette_bytes = 0;
    row_bytes = DListRowBytes(pixels, 8);
  }
  if (palette_bytes == 0) format |= kBitmapNoPalette;
  if (pdev->raster_mode) format |= kBitmapRaster;

  const std::uint32_t header_bytes = (kBitmapHeaderSize + palette_bytes + 3) & ~3u;
  const std::uint64_t row_total = std::uint64_t{rows} * row_bytes;
  if (header_bytes + row_total > kMaxBitmapRecord) return nullptr;
  const std::uint32_t piece_rows =
      split && row_total >= kPieceBytes ? std::max<std::uint32_t>(1, static_cast<std::uint32_t>(kPieceBytes / row_bytes))
                                        : rows;

  std::uint8_t header[kBitmapHeaderSize + 768 + 4] = {};
  header[0] = kOpBitmap;
  header[1] = static_cast<std::uint8_t>(format >> 16);
  header[2] = static_cast<std::uint8_t>(format);
  header[3] = static_cast<std::uint8_t>(format >> 8);
  WriteField<std::uint32_t>(header, 4, static_cast<std::uint32_t>(header_bytes + row_total));
  const std::int32_t fields[] = {source.dest_x,
                                 source.dest_y,
                                 source.dest_x + source.dest_width,
                                 source.dest_y + source.dest_height,
                                 source.source_x,
                                 source.source_y,
                                 source.pixels_per_row,
                                 source.rows,
                                 source.dest_x,
                                 source.dest_y,
                                 source.dest_width,
                                 source.dest_height};
  for (std::size_t i = 0; i < std::size(fields); ++i) WriteField<std::int32_t>(header, 8 + 4 * i, fields[i]);
  // Colours the host has matched already are not matched again.
  const bool match = IcmMatchesBitmaps(pdev) && !(format & kBitmapMatched);
  if (palette_bytes) {
    // The translation reads the source palette and writes the record's; it never writes its input.
    auto* palette = const_cast<std::uint8_t*>(source.palette);
    if (match && IcmTranslate(pdev, palette, BM_RGBTRIPLETS, palette_bytes / 3, 1, header + kBitmapHeaderSize, kIcmImage))
      header[3] |= static_cast<std::uint8_t>(kBitmapMatched >> 8);
    else
      std::memcpy(header + kBitmapHeaderSize, source.palette, palette_bytes);
  }
  const bool match_rows = match && !grey && (format & kBitmapFormatMask) == 4;

  const std::uint8_t* from = source.first_row;
  std::uint8_t* end = nullptr;
  for (std::uint32_t done = 0; done < rows;) {
    const std::uint32_t count = std::min(piece_rows, rows - done);
    const std::uint32_t lead = done == 0 ? header_bytes : 0;
    std::uint8_t* at = ChannelAllocRecord(channel, lead + count * row_bytes);
    if (!at) return nullptr;
    std::memcpy(at, header, lead);
    std::uint8_t* record = at;
    at += lead;
    std::uint8_t* piece_rows_at = at;
    for (std::uint32_t r = 0; r < count; ++r, at += row_bytes, from += source.source_delta) {
      if (grey)
        GreyRow(at, from, pixels, row_bytes);
      else
        std::memcpy(at, from, source_row_bytes);
    }
    // The first piece still holds the header when its rows are matched; later pieces may follow
    // a flush, so only the first one's success marks the record.
    if (match_rows && IcmTranslate(pdev, piece_rows_at, BM_RGBTRIPLETS, pixels, count, nullptr, kIcmImage) && lead)
      record[3] |= static_cast<std::uint8_t>(kBitmapMatched >> 8);
    end = at;
    done += count;
  }
  return end;
}

std::uint8_t* DListPutDrawnRows(Pdev* pdev, const BitmapSource& band, RowSpan* drawn) {
  *drawn = {0, band.rows};
  if (band.pixels_per_row <= 0 || band.rows <= 0 || band.dest_height != band.rows) return DListPutBitmap(pdev, band);
  *drawn = {band.rows, 0};
  const std::uint32_t code = band.format & kBitmapFormatMask;
  const std::uint32_t row_bytes = DListRowBytes(static_cast<std::uint32_t>(band.pixels_per_row), DepthOf(code).bits);
  const auto row_at = [&](LONG row) { return band.first_row + static_cast<std::ptrdiff_t>(row) * band.source_delta; };
  const auto white = [&](LONG row) { return RowIsWhite(row_at(row), row_bytes); };
  // Matched colours may turn white into something else on paper: such a band goes out whole.
  const bool grey = SplitAllowed(pdev, code) && (pdev->machine_color == 0 || pdev->color == 1);
  if (IcmMatchesBitmaps(pdev) && !(band.format & kBitmapMatched) && !grey && code == 4) {
    for (LONG row = 0; row < band.rows; ++row)
      if (!white(row)) *drawn = {std::min(drawn->first, row), row + 1};
    return DListPutBitmap(pdev, band);
  }
  std::uint8_t* end = pdev->channel.current->pos;
  for (LONG row = 0; row < band.rows;) {
    if (white(row)) {
      ++row;
      continue;
    }
    const LONG first = row;
    while (++row < band.rows && !white(row)) {
    }
    BitmapSource run = band;
    run.dest_y = band.dest_y + first;
    run.dest_height = run.rows = row - first;
    run.first_row = row_at(first);
    end = DListPutBitmap(pdev, run);
    if (!end) return nullptr;
    *drawn = {std::min(drawn->first, first), row};
  }
  return end;
}

}  // namespace zema::gr
