// The glyph-bitmap compressor, zemadump's reader of compressed bitmaps, and the text record
// encoders of the rendering library. The compressor never writes past its room and what it
// writes reads back to its input; the reader never reads or writes past its bounds, whatever
// the bytes; every text record written reads as valid with the stream reader's record check.
//
// Input: one byte that picks the part, then its operands:
//   0 compressor: the room (16-bit), then the bytes to compress;
//   1 reader: the bitmap size (16-bit), then the compressed bytes;
//   2 text records: a font description, a glyph of up to 64 x 64 pixels with its bits, string
//     characters and advances, glyph-list entries, each taken from the input as it comes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "encoder_input.h"
#include "glyph_bits.h"
#include "output/channel.h"
#include "pdev/pdev.h"
#include "text/font_desc.h"
#include "text/glyph_cache.h"
#include "text/glyph_compress.h"
#include "text/text_records.h"

namespace {

using namespace zema::gr;

using zema::fuzz::CheckRecords;
using zema::fuzz::Input;

void Compressor(Input& in) {
  const uint32_t room = in.take<uint16_t>();
  size_t count = 0;
  const uint8_t* rest = in.rest(&count);
  const std::vector<uint8_t> bytes(rest, rest + count);
  std::vector<uint8_t> out(room);  // exactly the room: a byte past it is a heap overflow
  const int32_t n = GlyphBitsCompress(bytes.data(), static_cast<uint32_t>(bytes.size()), out.data(), room);
  if (n < 0) return;
  if (static_cast<uint32_t>(n) > room) std::abort();
  std::vector<uint8_t> back(bytes.size());
  std::string problem;
  if (!zemadump::GlyphBitsExpand(out.data(), static_cast<size_t>(n), back.data(), back.size(), &problem)) std::abort();
  if (back != bytes) std::abort();
}

void Reader(Input& in) {
  const size_t room = in.take<uint16_t>();
  size_t count = 0;
  const uint8_t* rest = in.rest(&count);
  const std::vector<uint8_t> bytes(rest, rest + count);
  std::vector<uint8_t> out(room);
  std::string problem;
  zemadump::GlyphBitsExpand(bytes.data(), bytes.size(), out.data(), out.size(), &problem);
}

void TextRecords(Pdev* pdev, Input& in) {
  OutputChannel* channel = &pdev->channel;
  TextFontDesc desc;
  in.fill(&desc, sizeof desc);
  DListPutNamedFont(channel, desc);
  DListPutOutlineFont(channel, desc);
  DListPutBitmapFont(channel, desc);
  DListPutFont(channel, desc);

  const SIZEL size{1 + in.take<uint8_t>() % 64, 1 + in.take<uint8_t>() % 64};
  std::vector<uint8_t> bits(static_cast<size_t>((size.cx + 7) / 8 * size.cy));
  in.fill(bits.data(), bits.size());
  const RECTL box{in.take<int32_t>(), in.take<int32_t>(), in.take<int32_t>(), in.take<int32_t>()};
  const POINTL at{in.take<int32_t>(), in.take<int32_t>()};
  const auto code = in.take<uint16_t>();
  const auto flags = static_cast<uint8_t>(in.take<uint8_t>() & 0x4C);
  PackedBits packed{};
  if (GlyphPackBitmap(pdev, bits.data(), size, &packed)) {
    DListPutGlyphImage(channel, GlyphImage{0x53, flags, box, at, at, size, code, &packed});
    DListPutGlyphImage(channel, GlyphImage{0x57, flags, box, at, at, size, code, nullptr});
    DListPutGlyphLoad(channel, flags, code, size, packed);
    uint8_t outline_box[24] = {3};
    uint8_t outline[16] = {};
    TextRun run{'T', box, static_cast<uint8_t>(flags | (in.take<uint8_t>() & 3)), at, at, size, code, &packed,
                outline_box, outline, sizeof outline};
    DListPutText(channel, run);
    GlyphFreeBitmap(pdev, &packed);
  }
  DListPutChar(channel, box, at.x, at.y, code);
  uint8_t data[40];
  in.fill(data, sizeof data);
  DListPutCharData(channel, box, at.x, at.y, code, data, 1 + data[0] % sizeof data);

  const uint16_t count = in.take<uint8_t>();
  std::vector<char16_t> chars(count);
  std::vector<int16_t> advances(count), entries(3u * count);
  in.fill(chars.data(), chars.size() * 2);
  in.fill(advances.data(), advances.size() * 2);
  in.fill(entries.data(), entries.size() * 2);
  DListPutString(channel, box, at.x, at.y, chars.data(), count, advances.data(), count);
  if (count) DListPutString(channel, box, at.x, at.y, chars.data(), count, advances.data(), 1);
  DListPutGlyphList(channel, box, flags, at.x, at.y, entries.data(), count);
  CheckRecords(pdev);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  switch (in.take<uint8_t>() % 3) {
    case 0: Compressor(in); break;
    case 1: Reader(in); break;
    default: {
      Pdev* pdev = PdevCreate();
      if (!pdev) return 0;
      TextRecords(pdev, in);
      ChannelFreeChunks(&pdev->channel);
      PdevDestroy(pdev);
    }
  }
  return 0;
}
