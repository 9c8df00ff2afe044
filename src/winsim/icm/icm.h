// The colour management stand-in's objects: profiles by their data and colour space, and
// transforms that convert device colours deterministically between RGB, CMYK and grey.
#pragma once

#include <memory>
#include <vector>

#include "winsim/icm.h"

namespace winsim::icm {

inline constexpr DWORD kSpaceRgb = 0x52474220;   // 'RGB '
inline constexpr DWORD kSpaceCmyk = 0x434D594B;  // 'CMYK'
inline constexpr DWORD kSpaceGray = 0x47524159;  // 'GRAY'

struct Profile {
  std::vector<BYTE> data;
  DWORD color_space = 0;
};

std::shared_ptr<Profile> FindProfile(HPROFILE handle);

}  // namespace winsim::icm
