// Colour transforms and bitmap translation. The stand-in converts between spaces by the plain
// formulas (CMY the complement of RGB with the common part as black; grey by luminance), so
// results are the same on every machine. Within RGB it follows tone curves only: the source's
// (a calibrated space's gammas, else the sRGB curve taken as a 2.2 power) and an RGB
// destination profile's red, green and blue tone curves where they are single gammas; a
// destination without them keeps the colours as they are.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ddi/object_table.h"
#include "icm/icm.h"
#include "winsim/errors.h"

namespace winsim::icm {
namespace {

// Holds all that translation needs, with no link back to the profiles, so these may be closed
// while the transform lives. `curve` is left unset until `curved` is true and must not be read
// before that.
struct Transform {
  DWORD output_space = kSpaceRgb;
  bool curved = false;
  BYTE curve[3][256];  // red, green, blue
};

// The gamma of a tone-curve tag ('curv' with one u8Fixed8 entry) of the profile, or 0 when the
// profile has no such tag.
double TagGamma(const std::vector<BYTE>& d, const char* signature) {
  // Tags are looked for only within the smaller of the real and the declared size, so bytes after
  // the declared end are ignored.
  const size_t size = std::min<size_t>(d.size(), BigEndian(d.data()));
  // 132 is the 128-byte header plus the 4-byte tag count.
  if (size < 132) return 0;
  const DWORD count = BigEndian(d.data() + 128);
  // A count larger than the table can hold is cut off by the size: with 168 bytes, i stops after
  // 2, since 132 + 3 * 12 = 168. The size_t factor keeps the product from wrapping at 32 bits.
  for (DWORD i = 0; i < count && 132 + (i + 1) * size_t{12} <= size; ++i) {
    const BYTE* entry = d.data() + 132 + i * 12;
    if (std::memcmp(entry, signature, 4) != 0) continue;
    const size_t offset = BigEndian(entry + 4), length = BigEndian(entry + 8);
    // `offset` is tested before the subtraction, which would otherwise wrap. 14 bytes are the
    // 4-byte type, 4 reserved, the 4-byte entry count and one 2-byte entry.
    if (offset > size || length > size - offset || length < 14) return 0;
    const BYTE* tag = d.data() + offset;
    if (std::memcmp(tag, "curv", 4) != 0 || BigEndian(tag + 8) != 1) return 0;
    // Bytes 02 33 make 563, and 563 / 256 is about 2.2.
    return (tag[12] << 8 | tag[13]) / 256.0;
  }
  return 0;
}

// The gammas are 16.16 fixed point: 0x00023333 is 144179, or about 2.2. A zero gamma is taken as
// 1.0, a straight line.
double SourceGamma(const LOGCOLORSPACEW& space, int channel) {
  if (space.lcsCSType != LCS_CALIBRATED_RGB) return 2.2;
  const DWORD gammas[3] = {space.lcsGammaRed, space.lcsGammaGreen, space.lcsGammaBlue};
  return gammas[channel] ? gammas[channel] / 65536.0 : 1.0;
}

// Works on all three channels or none: the gammas are gathered first, and a missing one returns
// with `curved` still false, so no channel is shifted against the others.
void MakeCurves(Transform& transform, const LOGCOLORSPACEW& space, const Profile& dest) {
  if (dest.color_space != kSpaceRgb) return;
  static const char* const kTags[3] = {"rTRC", "gTRC", "bTRC"};
  double gammas[3];
  for (int c = 0; c < 3; ++c)
    if ((gammas[c] = TagGamma(dest.data, kTags[c])) <= 0) return;
  for (int c = 0; c < 3; ++c) {
    const double source = SourceGamma(space, c);
    // Decodes with the source gamma, then encodes for the destination. With 2.2 and 1.8, v = 128
    // becomes 110; equal gammas give v back. 0 and 255 map to themselves, and nothing leaves the
    // byte range.
    for (int v = 0; v < 256; ++v)
      transform.curve[c][v] = static_cast<BYTE>(std::lround(255.0 * std::pow(std::pow(v / 255.0, source), 1.0 / gammas[c])));
  }
  transform.curved = true;
}

ddi::ObjectTable<Transform>& Transforms() {
  static auto* table = new ddi::ObjectTable<Transform>(0x80000);
  return *table;
}

// One pixel between Read and Write. `space` decides how `c` is read; bytes a space does not use
// are 0.
struct Color {
  BYTE c[4];  // RGB (r, g, b), CMYK (c, m, y, k) or grey (g)
  DWORD space;
};

// 0 marks a format that is not handled. TranslateBitmapBits refuses it up front, so the default
// branches of Read and Write are reached for BM_GRAY alone.
int BytesPerPixel(BMFORMAT f) {
  switch (f) {
    case BM_x555RGB:
    case BM_565RGB: return 2;
    case BM_RGBTRIPLETS:
    case BM_BGRTRIPLETS: return 3;
    case BM_xRGBQUADS:
    case BM_xBGRQUADS:
    case BM_CMYKQUADS: return 4;
    case BM_GRAY: return 1;
    default: return 0;
  }
}

// The top bits are repeated at the bottom so that full scale reaches 255: 31 gives 255 and 16
// gives 132, where a plain shift would stop at 248.
BYTE Expand5(unsigned v) { return static_cast<BYTE>(v << 3 | v >> 2); }
BYTE Expand6(unsigned v) { return static_cast<BYTE>(v << 2 | v >> 4); }

Color Read(const BYTE* p, BMFORMAT f) {
  switch (f) {
    case BM_x555RGB: {
      // The 16-bit pixel is put together low byte first, whatever the alignment of the row.
      const unsigned v = p[0] | p[1] << 8;
      return {{Expand5(v >> 10 & 31), Expand5(v >> 5 & 31), Expand5(v & 31), 0}, kSpaceRgb};
    }
    case BM_565RGB: {
      const unsigned v = p[0] | p[1] << 8;
      return {{Expand5(v >> 11 & 31), Expand6(v >> 5 & 63), Expand5(v & 31), 0}, kSpaceRgb};
    }
    // The RGB formats lie in memory with blue first, and the BGR ones with red first; the padding
    // byte of the quads is ignored.
    case BM_RGBTRIPLETS:
    case BM_xRGBQUADS: return {{p[2], p[1], p[0], 0}, kSpaceRgb};
    case BM_BGRTRIPLETS:
    case BM_xBGRQUADS: return {{p[0], p[1], p[2], 0}, kSpaceRgb};
    case BM_CMYKQUADS: return {{p[0], p[1], p[2], p[3]}, kSpaceCmyk};
    default: return {{p[0], 0, 0, 0}, kSpaceGray};
  }
}

// Goes by way of RGB unless the spaces already match, in which case the colour comes back
// untouched.
Color Convert(const Color& in, DWORD space) {
  if (in.space == space) return in;
  BYTE r, g, b;
  if (in.space == kSpaceCmyk) {
    // Ink and black are added and capped: c = 40 with k = 30 gives 185, while 200 with 100 is cut
    // to 255 and gives 0.
    r = static_cast<BYTE>(255 - std::min(255, in.c[0] + in.c[3]));
    g = static_cast<BYTE>(255 - std::min(255, in.c[1] + in.c[3]));
    b = static_cast<BYTE>(255 - std::min(255, in.c[2] + in.c[3]));
  } else if (in.space == kSpaceGray) {
    r = g = b = in.c[0];
  } else {
    r = in.c[0];
    g = in.c[1];
    b = in.c[2];
  }
  // The weights add up to 1000 and the 500 rounds to nearest, so white stays 255 and pure red
  // becomes 76.
  if (space == kSpaceGray) return {{static_cast<BYTE>((299 * r + 587 * g + 114 * b + 500) / 1000), 0, 0, 0}, kSpaceGray};
  if (space == kSpaceCmyk) {
    const BYTE c = static_cast<BYTE>(255 - r), m = static_cast<BYTE>(255 - g), y = static_cast<BYTE>(255 - b);
    // RGB 200, 150, 100 has complements 55, 105, 155; k takes 55 and leaves 0, 50, 100. The CMYK
    // branch above turns that back into the same RGB.
    const BYTE k = std::min({c, m, y});
    return {{static_cast<BYTE>(c - k), static_cast<BYTE>(m - k), static_cast<BYTE>(y - k), k}, kSpaceCmyk};
  }
  return {{r, g, b, 0}, kSpaceRgb};
}

DWORD SpaceOf(BMFORMAT f) { return f == BM_CMYKQUADS ? kSpaceCmyk : f == BM_GRAY ? kSpaceGray : kSpaceRgb; }

// Low bits are dropped, not rounded, when packing to 16 bits. A value widened by Expand5 or
// Expand6 still returns exactly: 132 >> 3 is 16.
void Write(BYTE* p, BMFORMAT f, const Color& in) {
  const Color c = Convert(in, SpaceOf(f));
  switch (f) {
    case BM_x555RGB: {
      const unsigned v = (c.c[0] >> 3) << 10 | (c.c[1] >> 3) << 5 | c.c[2] >> 3;
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      break;
    }
    case BM_565RGB: {
      const unsigned v = (c.c[0] >> 3) << 11 | (c.c[1] >> 2) << 5 | c.c[2] >> 3;
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      break;
    }
    case BM_RGBTRIPLETS:
    case BM_xRGBQUADS:
      p[0] = c.c[2];
      p[1] = c.c[1];
      p[2] = c.c[0];
      // Only the quads have a fourth byte; in a triplet row p[3] belongs to the next pixel or lies
      // past the last one.
      if (f == BM_xRGBQUADS) p[3] = 0;
      break;
    case BM_BGRTRIPLETS:
    case BM_xBGRQUADS:
      p[0] = c.c[0];
      p[1] = c.c[1];
      p[2] = c.c[2];
      if (f == BM_xBGRQUADS) p[3] = 0;
      break;
    case BM_CMYKQUADS: std::memcpy(p, c.c, 4); break;
    default: p[0] = c.c[0]; break;
  }
}

}  // namespace
}  // namespace winsim::icm

using namespace winsim::icm;

WINSIM_API HTRANSFORM WINAPI CreateColorTransformW(LOGCOLORSPACEW* pLogColorSpace, HPROFILE hDestProfile,
                                                   HPROFILE hTargetProfile, DWORD) {
  if (!pLogColorSpace || pLogColorSpace->lcsSignature != LCS_SIGNATURE || pLogColorSpace->lcsSize < sizeof(LOGCOLORSPACEW)) {
    SetLastError(ERROR_INVALID_COLORSPACE);
    return nullptr;
  }
  auto dest = FindProfile(hDestProfile);
  auto target = hTargetProfile ? FindProfile(hTargetProfile) : nullptr;
  if (!dest || (hTargetProfile && !target)) {
    SetLastError(ERROR_INVALID_PROFILE);
    return nullptr;
  }
  auto transform = std::make_shared<Transform>();
  // A target profile, when given, decides the output space in place of the destination, and then
  // no tone curves are applied.
  transform->output_space = (target ? target : dest)->color_space;
  if (!target) MakeCurves(*transform, *pLogColorSpace, *dest);
  return reinterpret_cast<HTRANSFORM>(Transforms().Insert(std::move(transform)));
}

WINSIM_API BOOL WINAPI DeleteColorTransform(HTRANSFORM hxform) {
  if (!Transforms().Remove(reinterpret_cast<UINT_PTR>(hxform))) {
    SetLastError(ERROR_INVALID_TRANSFORM);
    return FALSE;
  }
  return TRUE;
}

WINSIM_API BOOL WINAPI TranslateBitmapBits(HTRANSFORM hColorTransform, PVOID pSrcBits, BMFORMAT bmInput, DWORD dwWidth,
                                           DWORD dwHeight, DWORD dwInputStride, PVOID pDestBits, BMFORMAT bmOutput,
                                           DWORD dwOutputStride, PBMCALLBACKFN pfnCallBack, LPARAM ulCallbackData) {
  // This shared reference keeps the transform alive through the loop, even if the callback deletes
  // its handle.
  auto transform = Transforms().Find(reinterpret_cast<UINT_PTR>(hColorTransform));
  if (!transform) {
    SetLastError(ERROR_INVALID_TRANSFORM);
    return FALSE;
  }
  const int in_bytes = BytesPerPixel(bmInput), out_bytes = BytesPerPixel(bmOutput);
  // A width or height of 0 is accepted and writes no pixels.
  if (!pSrcBits || !pDestBits || !in_bytes || !out_bytes || dwWidth > 0x10000 || dwHeight > 0x10000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The output format must be of the transform's colour space.
  if (SpaceOf(bmOutput) != transform->output_space) {
    SetLastError(ERROR_COLORSPACE_MISMATCH);
    return FALSE;
  }
  // A stride of 0 means DWORD-aligned rows.
  const size_t in_stride = dwInputStride ? dwInputStride : (size_t{dwWidth} * in_bytes + 3) / 4 * 4;
  // Five 3-byte pixels take 15 bytes, and (15 + 3) / 4 * 4 gives a row of 16. A stride other than
  // 0 is used as given.
  const size_t out_stride = dwOutputStride ? dwOutputStride : (size_t{dwWidth} * out_bytes + 3) / 4 * 4;
  for (DWORD y = 0; y < dwHeight; ++y) {
    const BYTE* in = static_cast<const BYTE*>(pSrcBits) + y * in_stride;
    BYTE* out = static_cast<BYTE*>(pDestBits) + y * out_stride;
    for (DWORD x = 0; x < dwWidth; ++x) {
      Color color = Read(in + x * in_bytes, bmInput);
      // Curves apply to RGB input, ahead of any conversion; CMYK and grey pixels pass by them.
      if (transform->curved && color.space == kSpaceRgb)
        for (int c = 0; c < 3; ++c) color.c[c] = transform->curve[c][color.c[c]];
      Write(out + x * out_bytes, bmOutput, color);
    }
    // Called after each row with the rows done so far, from 1 to dwHeight. A zero return stops the
    // work, and the rows already written stay in the destination.
    if (pfnCallBack && !pfnCallBack(y + 1, dwHeight, ulCallbackData)) {
      SetLastError(ERROR_CANCELLED);
      return FALSE;
    }
  }
  return TRUE;
}
