// The font of a dialog and the base units its dialog units are measured in.
#include <cstring>

#include "user/dialog_template.h"
#include "winsim/gdi.h"

namespace winsim::user {

// Scales dialog units to pixels, measures the base units of a font and makes the font a template
// names, using the same rounding for its height.
int DluToPixels(int value, int base, int divisor) {
  const long long product = static_cast<long long>(value) * base;
  // Halves round away from zero: 7 * 6 / 4 is 10.5 and gives 11, and -7 gives -11.
  const long long half = divisor / 2;
  return static_cast<int>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}

DialogUnits UnitsOfFont(HFONT font) {
  DialogUnits units;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return units;
  const HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  static constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  TEXTMETRICW tm{};
  SIZE size{};
  if (GetTextMetricsW(dc, &tm) && GetTextExtentPoint32W(dc, kLetters, 52, &size) && tm.tmHeight > 0) {
    // Dividing by 26 gives twice the average width, so a total of 338 becomes 13 and rounds to 7.
    units.x = static_cast<int>((size.cx / 26 + 1) / 2);
    units.y = static_cast<int>(tm.tmHeight);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return units;
}

HFONT CreateDialogFont(const DialogTemplate& dialog) {
  if (!dialog.point_size || dialog.face.empty()) return nullptr;
  LOGFONTW lf{};
  lf.lfHeight = -DluToPixels(dialog.point_size, 96, 72);
  lf.lfWeight = dialog.weight ? dialog.weight : FW_NORMAL;
  lf.lfItalic = dialog.italic ? 1 : 0;
  lf.lfCharSet = dialog.charset;
  // The zeroed structure supplies the terminator after at most 31 characters.
  const size_t n = std::min<size_t>(dialog.face.size(), LF_FACESIZE - 1);
  std::memcpy(lf.lfFaceName, dialog.face.data(), n * sizeof(WCHAR));
  return CreateFontIndirectW(&lf);
}

}  // namespace winsim::user
