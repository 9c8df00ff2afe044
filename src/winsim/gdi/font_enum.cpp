// The font queries of a DC: the machine's font families and faces, and the ABC widths of the
// characters of the selected font.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "gdi/dc_font.h"
#include "gdi/font_face.h"
#include "internal/unicode.h"
#include "winsim/errors.h"

namespace winsim::gdi {
namespace {

void CopyName(WCHAR* out, size_t room, const std::u16string& name) {
  const size_t n = std::min(name.size(), room - 1);
  std::copy_n(name.begin(), n, out);
  out[n] = 0;
}

// The logical font that selects `face`, at the DC's 12-point size.
LOGFONTW LogicalFontOf(const FontFace& face, LONG dpi) {
  LOGFONTW lf{};
  lf.lfHeight = -std::max<LONG>(1, dpi * 12 / 72);
  lf.lfWeight = face.bold() ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = face.italic() ? 1 : 0;
  lf.lfCharSet = face.japanese() ? SHIFTJIS_CHARSET : ANSI_CHARSET;
  lf.lfPitchAndFamily = static_cast<BYTE>(face.fixed_pitch() ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS);
  CopyName(lf.lfFaceName, LF_FACESIZE, face.family());
  return lf;
}

// The text metrics an enumeration hands out for `face` at `dpi`, or false when it cannot be
// realized. Realizing a font reads its glyph set and kerning pairs, which the enumeration does not
// need, so the metrics are kept per face, as the system's font cache keeps them: the face is held
// with them, so its address is never another face's while the entry lives.
bool EnumMetrics(const std::shared_ptr<FontFace>& face, const LOGFONTW& logical, LONG dpi, NEWTEXTMETRICW* out) {
  static std::mutex lock;
  static std::map<std::pair<const FontFace*, LONG>, std::pair<std::shared_ptr<FontFace>, NEWTEXTMETRICW>> kept;
  const auto key = std::make_pair(face.get(), dpi);
  {
    std::lock_guard guard(lock);
    if (auto it = kept.find(key); it != kept.end()) {
      *out = it->second.second;
      return true;
    }
  }
  auto font = RealizeFont(logical, dpi);
  if (!font) return false;
  NEWTEXTMETRICW ntm{};
  FillTextMetrics(*font, dpi, &ntm.tm);
  ntm.ntmFlags = (face->italic() ? NTM_ITALIC : 0) | (face->bold() ? NTM_BOLD : 0) |
                 (!face->italic() && !face->bold() ? NTM_REGULAR : 0);
  ntm.ntmSizeEM = FONTOBJ_pifi(&font->fo)->fwdUnitsPerEm;
  ntm.ntmCellHeight = static_cast<UINT>(ntm.tm.tmHeight);
  ntm.ntmAvgWidth = static_cast<UINT>(ntm.tm.tmAveCharWidth);
  std::lock_guard guard(lock);
  kept.emplace(key, std::make_pair(face, ntm));
  *out = ntm;
  return true;
}

}  // namespace
}  // namespace winsim::gdi

using namespace winsim::gdi;

WINSIM_API int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam) {
  auto dc = FindDc(hdc);
  if (!dc || !lpProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string wanted;
  for (size_t i = 0; lpLogfont && i < LF_FACESIZE && lpLogfont[i]; ++i) wanted.push_back(lpLogfont[i]);
  const LONG dpi = std::max(dc->device().DeviceCaps(LOGPIXELSY), 1);
  std::vector<std::u16string> listed;
  int answer = 1;
  for (const auto& face : MachineFaces()) {
    if (!wanted.empty() && !winsim::internal::EqualNoCase(face->family(), wanted)) continue;
    // Without a name, each family once: by its first face.
    if (wanted.empty() && std::any_of(listed.begin(), listed.end(), [&](const auto& n) { return winsim::internal::EqualNoCase(n, face->family()); }))
      continue;
    listed.push_back(face->family());
    ENUMLOGFONTW elf{};
    elf.elfLogFont = LogicalFontOf(*face, dpi);
    const std::u16string style = face->style();
    const bool plain = style == u"Book" || style == u"Regular";
    CopyName(elf.elfFullName, LF_FULLFACESIZE, plain ? face->family() : face->family() + u" " + style);
    CopyName(elf.elfStyle, LF_FACESIZE, style);
    NEWTEXTMETRICW ntm{};
    if (!EnumMetrics(face, elf.elfLogFont, dpi, &ntm)) continue;
    answer = lpProc(&elf.elfLogFont, &ntm.tm, TRUETYPE_FONTTYPE, lParam);
    if (answer == 0) break;
  }
  return answer;
}

WINSIM_API BOOL WINAPI GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC) {
  auto dc = FindDc(hdc);
  if (!dc || !lpABC || wLast < wFirst || wLast > 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto font = DcFont(*dc);
  if (!font) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  for (UINT c = wFirst; c <= wLast; ++c) {
    HGLYPH hg = GlyphOf(*font, static_cast<char16_t>(c));
    void* data = nullptr;
    if (FONTOBJ_cGetGlyphs(&font->fo, FO_GLYPHBITS, 1, &hg, &data) != 1 || !data) return FALSE;
    const auto* gd = static_cast<const GLYPHDATA*>(data);
    // A glyph without a bitmap has no ink: its whole advance is space after it.
    const bool blank = !gd->gdf.pgb;
    const int a = blank ? 0 : gd->fxA / 16;
    const int b = blank ? 0 : (gd->fxAB - gd->fxA) / 16;
    lpABC[c - wFirst] = ABC{a, static_cast<UINT>(b), gd->fxD / 16 - a - b};
  }
  return TRUE;
}
