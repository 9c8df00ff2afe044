// The path and brush encoders of the rendering library: random paths (any 28.4 coordinates,
// figures, curves, closes, a curve count that may lie), clip regions of any complexity, and
// pattern surfaces of any size, depth and stride. Every record written must read as valid with
// the stream reader's record check, and nothing is read or written outside its bounds.
//
// Input: one byte that picks the encoder, then its operands:
//   0 path record, 1 path data block: a curve-count change (int8) and the drawing kind, then
//     commands of one byte (0 move, 1 line, 2 Bezier, 3 close) each followed by its points as
//     two little-endian 32-bit values;
//   2 clip region: rectangles of four little-endian 16-bit values;
//   3 pattern bitmap: format, width and height (16-bit each), stride change (int8), then the bits;
//   4 hatch: the style.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ddi/path.h"
#include "ddi/region.h"
#include "draw/brush_realize.h"
#include "draw/path_record.h"
#include "draw/state_send.h"
#include "encoder_input.h"
#include "output/channel.h"
#include "pdev/pdev.h"

namespace {

using namespace zema::gr;

using zema::fuzz::CheckRecords;
using zema::fuzz::Input;

std::unique_ptr<winsim::ddi::PathObject> BuildPath(Input& in, int curve_change) {
  winsim::ddi::PathBuilder builder;
  auto point = [&] { return POINTFIX{in.take<int32_t>(), in.take<int32_t>()}; };
  for (int commands = 0; in.more() && commands < 4096; ++commands) {
    switch (in.take<uint8_t>() & 3) {
      case 0: builder.MoveTo(point()); break;
      case 1: builder.LineTo(point()); break;
      case 2: {
        const POINTFIX a = point(), b = point(), c = point();
        builder.BezierTo(a, b, c);
        break;
      }
      default: builder.Close(); break;
    }
  }
  auto path = builder.Finish();
  path->po.cCurves = static_cast<ULONG>(static_cast<int64_t>(path->po.cCurves) + curve_change);
  return path;
}

void Paths(Pdev* pdev, Input& in, bool block) {
  const int curve_change = in.take<int8_t>();
  const uint8_t kind = in.take<uint8_t>() % 6;
  auto path = BuildPath(in, curve_change);
  if (!block) {
    DListPutPath(pdev, &path->po, kind);
    CheckRecords(pdev);
    return;
  }
  const uint32_t size = GrPathBlockSize(pdev, std::min<ULONG>(path->po.cCurves, 100000));
  std::vector<uint8_t> out(size);
  bool closed = false;
  if (size) {
    const uint32_t length = GrPathToBlock(pdev, &path->po, &closed, out.data(), size, curve_change * 4096, -curve_change);
    if (length > size) std::abort();
  }
}

void Clip(Pdev* pdev, Input& in) {
  winsim::ddi::Region region;
  for (int n = 0; in.more() && n < 512; ++n) {
    const LONG l = in.take<int16_t>(), t = in.take<int16_t>(), r = in.take<int16_t>(), b = in.take<int16_t>();
    region = winsim::ddi::Region::Combine(region, winsim::ddi::Region(RECTL{l, t, r, b}), RGN_OR);
  }
  auto clip = winsim::ddi::MakeClip(region, RECTL{-40000, -40000, 40000, 40000});
  GrSendClip(pdev, &clip->co);
  CheckRecords(pdev);
}

void Pattern(Pdev* pdev, Input& in) {
  static constexpr ULONG kFormats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP, BMF_8RLE};
  const ULONG format = kFormats[in.take<uint8_t>() % std::size(kFormats)];
  const LONG width = in.take<uint16_t>() % 300, height = in.take<uint16_t>() % 300;
  const int stride_change = in.take<int8_t>();
  size_t count = 0;
  const uint8_t* bits = in.rest(&count);
  // The pattern's bits are exactly the input's rest; the surface's fields may claim more.
  std::vector<uint8_t> copy(bits, bits + count);
  static constexpr uint32_t kBits[] = {1, 4, 8, 16, 24, 32, 8};
  const auto index = static_cast<size_t>(std::find(std::begin(kFormats), std::end(kFormats), format) - std::begin(kFormats));
  SURFOBJ pattern{};
  pattern.sizlBitmap = SIZEL{width, height};
  pattern.iBitmapFormat = format;
  pattern.lDelta = static_cast<LONG>((static_cast<int64_t>(width) * kBits[index] + 31) / 32 * 4 + stride_change);
  pattern.pvBits = copy.data();
  // A bottom-up surface starts at its last row, which its fields may place past its bits: the
  // address is worked out as a number, since a pointer may not be moved outside its array.
  const uintptr_t bottom_up = reinterpret_cast<uintptr_t>(copy.data()) +
                              static_cast<uintptr_t>(static_cast<int64_t>(-pattern.lDelta) * (height - 1));
  pattern.pvScan0 = pattern.lDelta < 0 && height > 0 && !copy.empty() ? reinterpret_cast<void*>(bottom_up) : copy.data();
  pattern.cjBits = static_cast<ULONG>(copy.size());
  uint8_t one[kPattern1Bytes];
  std::vector<uint8_t> deep(kPattern24Bytes);
  if (format == BMF_1BPP) GrPatternTo1(pdev, &pattern, one);
  GrPatternTo24(pdev, &pattern, nullptr, deep.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Pdev* pdev = PdevCreate();
  if (!pdev) return 0;
  if (ClipCacheCreate(pdev)) {
    Input in(data, size);
    switch (in.take<uint8_t>() % 5) {
      case 0: Paths(pdev, in, false); break;
      case 1: Paths(pdev, in, true); break;
      case 2: Clip(pdev, in); break;
      case 3: Pattern(pdev, in); break;
      default: {
        uint8_t out[kPattern1Bytes];
        GrHatchPattern(in.take<uint8_t>(), out);
        break;
      }
    }
  }
  ChannelFreeChunks(&pdev->channel);
  PdevDestroy(pdev);
  return 0;
}
