// The colour management stand-in's objects: profiles by their data and colour space, and
// transforms that convert device colours deterministically between RGB, CMYK and grey.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "winsim/icm.h"

namespace winsim::icm {

// A profile's numbers are stored big-endian.
inline DWORD BigEndian(const BYTE* p) { return DWORD{p[0]} << 24 | DWORD{p[1]} << 16 | DWORD{p[2]} << 8 | p[3]; }

// The colour folder, where profiles are installed and bare profile names are looked for.
inline constexpr std::u16string_view kColorFolder = u"C:\\Windows\\System32\\spool\\drivers\\color";

inline constexpr DWORD kSpaceRgb = 0x52474220;   // 'RGB '
inline constexpr DWORD kSpaceCmyk = 0x434D594B;  // 'CMYK'
inline constexpr DWORD kSpaceGray = 0x47524159;  // 'GRAY'

struct Profile {
  std::vector<BYTE> data;
  DWORD color_space = 0;
};

std::shared_ptr<Profile> FindProfile(HPROFILE handle);
// The header checks of a profile's data: its size within the data and the 'acsp' signature.
bool IsProfileHeaderSound(const std::vector<BYTE>& data);
bool ReadProfileFile(const std::u16string& path, std::vector<BYTE>& out);

}  // namespace winsim::icm
