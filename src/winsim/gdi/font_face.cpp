// Opening the machine's fonts and matching logical fonts to them.
#include "gdi/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdlib>
#include <sstream>
#include <vector>

#include "internal/unicode.h"
#include "winsim/machine.h"

namespace winsim::gdi {
namespace {

// The FreeType library and the faces opened with it. Access goes through Faces(), whose callers
// hold FreeTypeLock().
struct Registry {
  FT_Library library = nullptr;
  std::string listed;  // the profile's list the faces were opened from
  std::vector<std::shared_ptr<FontFace>> faces;
};

Registry& Fonts() {
  static auto* registry = new Registry;
  return *registry;
}

// Folds ASCII letters only; other characters must match exactly.
std::u16string Lower(std::u16string s) {
  for (auto& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

// Opens the faces the current profile lists (again when the profile changed).
const std::vector<std::shared_ptr<FontFace>>& Faces() {
  Registry& r = Fonts();
  // A failed start leaves the library null and the list empty, and the next call tries again.
  if (!r.library && FT_Init_FreeType(&r.library) != 0) r.library = nullptr;
  const std::string& listed = CurrentProfile().fonts;
  if (r.library && listed != r.listed) {
    // Drops only the registry's references: a face that a realized font still holds stays open.
    r.faces.clear();
    r.listed = listed;
    std::stringstream list(listed);
    std::string path;
    while (std::getline(list, path, ';')) {
      if (path.empty()) continue;
      FT_Face face = nullptr;
      // Opens face 0 of each file and passes its ownership to the FontFace. A file that FreeType
      // cannot open is skipped.
      if (FT_New_Face(r.library, path.c_str(), 0, &face) == 0) r.faces.push_back(std::make_shared<FontFace>(face, path));
    }
  }
  return r.faces;
}

}  // namespace

std::mutex& FreeTypeLock() {
  static std::mutex lock;
  return lock;
}

FontFace::FontFace(FT_FaceRec_* face, std::string path) : face_(face), path_(std::move(path)) {
  family_ = internal::Utf8ToUtf16(face->family_name ? face->family_name : "");
  style_ = internal::Utf8ToUtf16(face->style_name ? face->style_name : "");
}

FontFace::~FontFace() { FT_Done_Face(face_); }

bool FontFace::bold() const { return face_->style_flags & FT_STYLE_FLAG_BOLD; }
bool FontFace::italic() const { return face_->style_flags & FT_STYLE_FLAG_ITALIC; }
bool FontFace::fixed_pitch() const { return FT_IS_FIXED_WIDTH(face_); }
// One kana and one kanji are probed as a sample of the whole set.
bool FontFace::japanese() const { return FT_Get_Char_Index(face_, 0x3042) != 0 && FT_Get_Char_Index(face_, 0x65E5) != 0; }

// Hands out a copy, so the caller can walk the list without the lock even if a profile change
// rebuilds the registry's own.
std::vector<std::shared_ptr<FontFace>> MachineFaces() {
  std::lock_guard guard(FreeTypeLock());
  return Faces();
}

std::shared_ptr<FontFace> MatchFace(const LOGFONTW& font) {
  std::lock_guard guard(FreeTypeLock());
  const auto& faces = Faces();
  if (faces.empty()) return nullptr;
  std::u16string name;
  for (size_t i = 0; i < LF_FACESIZE && font.lfFaceName[i]; ++i) name.push_back(font.lfFaceName[i]);
  name = Lower(name);
  const bool want_bold = font.lfWeight >= 600, want_italic = font.lfItalic != 0;
  // Each weight exceeds the sum of those below it: 100 for the family beats 50 + 20 + 4 + 2 = 76.
  // An upright regular face of the wanted family scores 102 for a bold request and its bold face
  // 106, so the bold one wins.
  auto score = [&](const FontFace& f) {
    int s = 0;
    if (!name.empty() && Lower(f.family()) == name) s += 100;
    if (font.lfCharSet == SHIFTJIS_CHARSET && f.japanese()) s += 50;
    if ((font.lfPitchAndFamily & 3) == FIXED_PITCH && f.fixed_pitch()) s += 20;
    if (f.bold() == want_bold) s += 4;
    if (f.italic() == want_italic) s += 2;
    return s;
  };
  std::shared_ptr<FontFace> best;
  int best_score = -1;
  // Only a higher score replaces the best, so ties go to the face listed first. Starting from -1,
  // even a score of 0 is taken, and a non-empty list yields a face.
  for (const auto& f : faces)
    if (int s = score(*f); s > best_score) {
      best = f;
      best_score = s;
    }
  return best;
}

}  // namespace winsim::gdi
