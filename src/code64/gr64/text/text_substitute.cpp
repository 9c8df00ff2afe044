// Methods A and B of text: the font described by name, its text sent as characters or as glyph
// outlines (method A also as bitmaps of a bitmap font). Which form a font takes depends on its
// embedding rights, its names and the characters of the string.
#include <cstring>
#include <string>

#include "model/model_lookup.h"
#include "pdev/pdev.h"
#include "text/text_call.h"

namespace zema::gr {
namespace {

// The printer's own fonts, as Shift-JIS bytes: Mincho, Gothic and their vertical forms.
constexpr const char* kResidentNames[] = {"\x96\xbe\x92\xa9", "\xba\xde\xbc\xaf\xb8", "@\x96\xbe\x92\xa9",
                                          "@\xba\xde\xbc\xaf\xb8"};
// Full-width D, F and G at the start of a name mark the fonts of form software.
constexpr const char* kFormPrefixes[] = {"\x82\x63", "\x82\x65", "\x82\x66"};

const char* Ansi(const std::uint8_t* field) { return reinterpret_cast<const char*>(field); }

bool Equals(const std::uint8_t* field, const char* name) { return std::strcmp(Ansi(field), name) == 0; }

bool IsEudcName(const std::uint8_t* field) { return Equals(field, "EUDC"); }

bool HasFormPrefix(const std::uint8_t* field) {
  for (const char* prefix : kFormPrefixes)
    if (std::strncmp(Ansi(field), prefix, 2) == 0) return true;
  return false;
}

bool IsResident(const std::uint8_t* field) {
  for (const char* name : kResidentNames)
    if (Equals(field, name)) return true;
  return false;
}

bool Contains(const std::u16string& text, const char16_t* part) { return text.find(part) != std::u16string::npos; }

bool AllDigits(const std::u16string& text) {
  if (text.empty()) return false;
  for (char16_t c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

void ToAnsi(std::uint8_t* field, const std::u16string& name, std::uint32_t limit) {
  TextNameToAnsi(reinterpret_cast<char*>(field), kNameFieldSize, name.c_str(), static_cast<std::uint32_t>(name.size()),
                 limit);
}

// A name of a substitution pair: at most its 32 characters, up to its terminator.
template <std::size_t N>
std::u16string PairName(const char16_t (&field)[N]) {
  std::size_t length = 0;
  while (length < N && field[length]) ++length;
  return std::u16string(field, length);
}

bool NewerWindows(const Pdev* pdev) { return pdev->os_version.dwMajorVersion >= 6; }

bool StringHasPrivateUse(const STROBJ* string) {
  for (std::size_t i = 0; i < string->cGlyphs; ++i) {
    const std::uint16_t c = TextCharAt(string, i);
    if (c >= 0xE000 && c <= 0xF8FF) return true;
  }
  return false;
}

// Method A's choice between characters (2) and outlines (4).
bool SelectNamedFont(TextCall& call) {
  Pdev* pdev = call.pdev;
  TextFontDesc& d = call.desc;
  const bool eudc_on = pdev->hidden_func15 != 0;
  const USHORT fs_type = call.ifi->fsType;
  const bool embeddable = NewerWindows(pdev) ? (fs_type & 0x4) != 0 : (fs_type & 0xC) != 0;
  d.mode = embeddable ? kTextOutlines : kTextChars;
  d.downloaded = 0;
  if (TextIsMirrored(call.xform)) d.mode = kTextOutlines;
  const std::u16string family = IfiName(call.ifi, call.ifi->dpwszFamilyName);
  const std::u16string face = IfiName(call.ifi, call.ifi->dpwszFaceName);
  auto eudc_rule = [&](const std::uint8_t* field) {
    if (!IsEudcName(field)) return;
    if (eudc_on)
      d.mode = kTextOutlines;
    else if (d.mode == kTextOutlines)
      d.mode = kTextChars;
  };
  ToAnsi(d.family_name, family, kAnsiNameLimit);
  eudc_rule(d.family_name);
  if (HasFormPrefix(d.family_name)) d.mode = kTextOutlines;
  if (eudc_on && Contains(family, u"外字")) d.mode = kTextOutlines;
  if (d.mode != kTextOutlines && (Contains(family, u".tmp") || Contains(family, u".TMP"))) d.mode = kTextOutlines;
  if (NewerWindows(pdev) && d.mode != kTextOutlines && (Contains(family, u"___") || AllDigits(family)))
    d.mode = kTextOutlines;
  ToAnsi(d.face_name, face, kAnsiNameLimit);
  eudc_rule(d.face_name);
  if (HasFormPrefix(d.face_name)) d.mode = kTextOutlines;
  if (eudc_on && Contains(face, u"外字")) d.mode = kTextOutlines;
  if (call.string->flAccel & SO_GLYPHINDEX_TEXTOUT) {
    d.mode = kTextOutlines;
    d.glyph_mode = 3;
  } else {
    d.glyph_mode = 2;
  }
  bool eudc_string = false;
  if (eudc_on) {
    if (StringHasPrivateUse(call.string)) {
      d.mode = kTextOutlines;
      eudc_string = true;
    }
    if (IsEudcName(d.family_name) || IsEudcName(d.face_name)) eudc_string = true;
  }
  if (eudc_string && d.mode == kTextOutlines) {
    // The characters of this font are the user's own: the printer keeps them under a name of
    // this realisation alone, and the next call names its font again.
    TextAppendUniq(d, d.font_id);
    if (!DListPutNamedFont(&pdev->channel, d)) return false;
    pdev->state_cache.font_valid = false;
    return true;
  }
  if (TextFontIsSelected(pdev, d.font_id, d.glyph_mode)) return true;
  if (!DListPutNamedFont(&pdev->channel, d)) return false;
  TextRememberFont(pdev, d.font_id, d.glyph_mode);
  return true;
}

// Method A with text bitmaps: the printer's own fonts by name (2), any other as a bitmap font (5).
bool SelectResidentFont(TextCall& call) {
  Pdev* pdev = call.pdev;
  TextFontDesc& d = call.desc;
  d.mode = kTextBitmaps;
  ToAnsi(d.family_name, IfiName(call.ifi, call.ifi->dpwszFamilyName), kNameFieldSize);
  ToAnsi(d.face_name, IfiName(call.ifi, call.ifi->dpwszFaceName), kNameFieldSize);
  if (IsResident(d.family_name) || IsResident(d.face_name)) d.mode = kTextChars;
  d.generation = pdev->text_state;
  if (TextFontIsSelected(pdev, d.font_id, d.glyph_mode)) return true;
  const auto* record =
      d.mode == kTextChars ? DListPutNamedFont(&pdev->channel, d) : DListPutBitmapFont(&pdev->channel, d);
  if (!record) return false;
  TextRememberFont(pdev, d.font_id, d.glyph_mode);
  return true;
}

bool SelectOutlineFont(TextCall& call) {
  Pdev* pdev = call.pdev;
  TextFontDesc& d = call.desc;
  d.downloaded = 0;
  d.download_kind = 1;
  d.mode = kTextOutlines;
  ToAnsi(d.family_name, IfiName(call.ifi, call.ifi->dpwszFamilyName), kAnsiNameLimit);
  ToAnsi(d.face_name, IfiName(call.ifi, call.ifi->dpwszFaceName), kAnsiNameLimit);
  if (IsEudcName(d.family_name) || IsEudcName(d.face_name)) {
    TextAppendUniq(d, d.font_id);
    if (!DListPutOutlineFont(&pdev->channel, d)) return false;
    pdev->state_cache.font_valid = false;  // the printer's current font is this one now
    return true;
  }
  if (TextFontIsSelected(pdev, d.font_id, d.glyph_mode)) return true;
  if (!DListPutOutlineFont(&pdev->channel, d)) return false;
  TextRememberFont(pdev, d.font_id, d.glyph_mode);
  return true;
}

}  // namespace

bool TextOutSubstitute(TextCall& call) {
  Pdev* pdev = call.pdev;
  TextFillCommon(call);
  if (pdev->print_method == 5 || pdev->api_use || pdev->job_hook || pdev->text_bitmap == 0) {
    if (!SelectNamedFont(call)) return false;
    return call.desc.mode == kTextChars ? TextSendString(call) : TextSendOutlines(call);
  }
  if (!SelectResidentFont(call)) return false;
  return call.desc.mode == kTextChars ? TextSendString(call) : TextSendBitmapGlyphs(call);
}

bool TextFindDeviceSubstitute(const TextCall& call, std::u16string* device) {
  const Pdev* pdev = call.pdev;
  // Glyph indexes have no characters a device font could print.
  if (!pdev->tt_substitution || !pdev->font_pairs || !call.font || !(call.font->flFontType & FO_TYPE_TRUETYPE) ||
      (call.string->flAccel & SO_GLYPHINDEX_TEXTOUT))
    return false;
  const std::u16string family = IfiName(call.ifi, call.ifi->dpwszFamilyName);
  for (std::int32_t i = 0; i < pdev->font_pair_count; ++i) {
    const FontSubstEntry& pair = pdev->font_pairs[i];
    if (!pair.device[0] || PairName(pair.true_type) != family) continue;
    *device = PairName(pair.device);
    return true;
  }
  return false;
}

bool TextOutDeviceFont(TextCall& call, const std::u16string& device) {
  Pdev* pdev = call.pdev;
  TextFillCommon(call);
  TextFontDesc& d = call.desc;
  d.mode = kTextChars;
  d.downloaded = 0;
  d.glyph_mode = 2;
  ToAnsi(d.family_name, device, kAnsiNameLimit);
  ToAnsi(d.face_name, device, kAnsiNameLimit);
  if (!TextFontIsSelected(pdev, d.font_id, d.glyph_mode)) {
    if (!DListPutNamedFont(&pdev->channel, d)) return false;
    TextRememberFont(pdev, d.font_id, d.glyph_mode);
  }
  return TextSendString(call);
}

bool TextOutOutlines(TextCall& call) {
  TextFillCommon(call);
  return SelectOutlineFont(call) && TextSendOutlines(call);
}

}  // namespace zema::gr
