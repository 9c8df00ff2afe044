// Small ICC profiles for tests: a header of the given colour space, and an RGB profile whose
// red, green and blue tone curves are one gamma each.
#pragma once

#include <cstring>
#include <vector>

#include "winsim/icm.h"
#include "winsim/win32.h"

namespace winsim::testing {

inline void PutBigEndian(std::vector<BYTE>& data, size_t at, DWORD value) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<BYTE>(value >> (24 - 8 * i));
}

inline std::vector<BYTE> IccProfile(const char space[4], DWORD size = 132) {
  std::vector<BYTE> data(size, 0);
  PutBigEndian(data, 0, size);
  std::memcpy(data.data() + 16, space, 4);
  std::memcpy(data.data() + 36, "acsp", 4);
  return data;
}

// Three tags (rTRC, gTRC, bTRC) sharing one 'curv' of a single u8Fixed8 gamma.
inline std::vector<BYTE> IccGammaProfile(double gamma) {
  constexpr DWORD kCurve = 132 + 3 * 12;
  std::vector<BYTE> data = IccProfile("RGB ", kCurve + 16);
  PutBigEndian(data, 128, 3);
  const char* tags[3] = {"rTRC", "gTRC", "bTRC"};
  for (int i = 0; i < 3; ++i) {
    std::memcpy(data.data() + 132 + 12 * i, tags[i], 4);
    PutBigEndian(data, 136 + 12 * i, kCurve);
    PutBigEndian(data, 140 + 12 * i, 14);
  }
  std::memcpy(data.data() + kCurve, "curv", 4);
  PutBigEndian(data, kCurve + 8, 1);
  const auto fixed = static_cast<unsigned>(gamma * 256 + 0.5);
  data[kCurve + 12] = static_cast<BYTE>(fixed >> 8);
  data[kCurve + 13] = static_cast<BYTE>(fixed);
  return data;
}

inline LOGCOLORSPACEW SrgbSpace(LONG intent = LCS_GM_IMAGES) {
  LOGCOLORSPACEW cs{};
  cs.lcsSignature = LCS_SIGNATURE;
  cs.lcsVersion = 0x400;
  cs.lcsSize = sizeof cs;
  cs.lcsCSType = LCS_sRGB;
  cs.lcsIntent = intent;
  return cs;
}

}  // namespace winsim::testing
