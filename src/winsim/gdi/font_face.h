// The machine's fonts: the TrueType files its profile lists, opened with FreeType, and the
// choice of a face for a logical font.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "winsim/gdi.h"

struct FT_FaceRec_;

namespace winsim::gdi {

class WINSIM_API FontFace {
 public:
  FontFace(FT_FaceRec_* face, std::string path);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  FT_FaceRec_* face() const { return face_; }
  const std::u16string& family() const { return family_; }
  const std::u16string& style() const { return style_; }
  const std::string& path() const { return path_; }
  bool bold() const;
  bool italic() const;
  bool fixed_pitch() const;
  bool japanese() const;  // has the kana and kanji of code page 932

 private:
  FT_FaceRec_* face_;
  std::string path_;
  std::u16string family_;
  std::u16string style_;
};

// FreeType is used from one thread at a time.
std::mutex& FreeTypeLock();

// The face that best fits a logical font among the machine's fonts, or null when the machine
// has none: the family by name (case ignored), then a face for the character set, then the
// first font; among a family's faces the one nearest in weight and slant.
std::shared_ptr<FontFace> MatchFace(const LOGFONTW& font);

// The machine's faces in the order its profile lists them.
std::vector<std::shared_ptr<FontFace>> MachineFaces();

}  // namespace winsim::gdi
