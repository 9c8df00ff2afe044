// The TrueType faces of the machine, as the font lists of the watermark dialogs offer them.
#include <string>
#include <vector>

#include "system/services.h"

namespace zema {
namespace {

int CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) {
  if (!font || !(type & TRUETYPE_FONTTYPE) || font->lfFaceName[0] == u'@' || font->lfFaceName[0] == u'\0') return 1;
  std::u16string face(font->lfFaceName, LF_FACESIZE);
  face.resize(face.find(u'\0') == std::u16string::npos ? face.size() : face.find(u'\0'));
  reinterpret_cast<std::vector<std::u16string>*>(data)->push_back(std::move(face));
  return 1;
}

}  // namespace

std::vector<std::u16string> SysInstalledFaces() {
  std::vector<std::u16string> faces;
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  if (!dc) return faces;
  EnumFontFamiliesW(dc, nullptr, CollectFace, reinterpret_cast<LPARAM>(&faces));
  ReleaseDC(desktop, dc);
  return faces;
}

}  // namespace zema
