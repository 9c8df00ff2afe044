// The text of the test page: a line in each of several sizes, a row of the machine's font faces,
// Japanese text, and text turned by 45, 90 and 270 degrees.
#include <algorithm>
#include <string>

#include "commands.h"
#include "winsim/gdi.h"

namespace zemahost {
namespace {

struct FontSpec {
  const char16_t* face;
  int points;
  int tenths = 0;  // escapement in tenths of a degree
  int weight = FW_NORMAL;
  bool italic = false;
  BYTE charset = ANSI_CHARSET;
};

// Draws `text` at (x, y) in the font, and answers the height of a line of it in pixels.
int Text(HDC dc, const FontSpec& spec, int x, int y, const std::u16string& text, bool* ok) {
  LOGFONTW lf{};
  lf.lfHeight = -spec.points * GetDeviceCaps(dc, LOGPIXELSY) / 72;
  lf.lfEscapement = lf.lfOrientation = spec.tenths;
  lf.lfWeight = spec.weight;
  lf.lfItalic = spec.italic ? 1 : 0;
  lf.lfCharSet = spec.charset;
  for (size_t i = 0; spec.face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = spec.face[i];
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  *ok = TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size())) && *ok;
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteObject(font);
  return size.cy;
}

}  // namespace

bool DrawTestText(HDC dc, int top, int unit) {
  bool ok = true;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  int y = top;
  for (int points : {8, 12, 18, 24}) {
    const std::string size = std::to_string(points);
    const std::u16string line = u"Zema test page: " + std::u16string(size.begin(), size.end()) + u" points of DejaVu Sans";
    y += Text(dc, {u"DejaVu Sans", points}, unit, y, line, &ok);
  }
  const FontSpec faces[] = {{u"DejaVu Serif", 14},
                            {u"DejaVu Sans Mono", 14},
                            {u"DejaVu Sans", 14, 0, FW_BOLD},
                            {u"DejaVu Sans", 14, 0, FW_NORMAL, true}};
  const char16_t* names[] = {u"Serif", u"Mono", u"Bold", u"Oblique"};
  int row = 0;
  for (int i = 0; i < 4; ++i) row = std::max(row, Text(dc, faces[i], unit + i * 4 * unit, y, names[i], &ok));
  SetTextColor(dc, RGB(0, 0, 160));
  y += row;
  Text(dc, {u"IPAGothic", 18, 0, FW_NORMAL, false, SHIFTJIS_CHARSET}, unit, y,
       u"日本語のテキスト：明朝とゴシック、ｶﾀｶﾅ", &ok);
  // Turned text in the free column to the left of the large picture.
  SetTextColor(dc, RGB(160, 0, 0));
  Text(dc, {u"DejaVu Sans", 16, 900}, unit * 3 / 2, unit * 16, u"turned 90 degrees", &ok);
  Text(dc, {u"DejaVu Serif", 16, 450}, unit * 2, unit * 17, u"45 degrees", &ok);
  Text(dc, {u"DejaVu Sans", 16, 2700}, unit * 5, unit * 7, u"and 270 degrees", &ok);
  SetTextColor(dc, RGB(0, 0, 0));
  return ok;
}

}  // namespace zemahost
