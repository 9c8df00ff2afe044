// Code-page conversions through tables built once per process. iconv supplies each table's
// contents the first time the code page is used; after that a conversion is one pass over the text
// with a table lookup per character.
#include "internal/codepage.h"

#include <iconv.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "internal/unicode.h"
#include "winsim/machine.h"

namespace winsim::internal {
namespace {

constexpr char16_t kNoChar = 0xFFFF;   // a noncharacter: no code page maps a byte sequence to it
constexpr WORD kNoCode = 0xFFFF;       // no 932 code ends in 0xFF, so it marks "not in the page"
constexpr char16_t kReplacement = 0xFFFD;

bool IsDbcsLead(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsDbcsTrail(BYTE b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// One code page: bytes to UTF-16 and back. Single-byte pages use `single` only; 932 adds the
// two-byte codes, indexed by lead * 256 + trail.
struct Table {
  bool dbcs = false;
  std::array<char16_t, 256> single{};
  std::vector<char16_t> pairs;   // 65536 entries when dbcs
  std::vector<WORD> encode;      // 65536 entries: the code of each UTF-16 unit, or kNoCode
};

// Converts one byte sequence with an open descriptor; kNoChar when iconv refuses it or it is not
// exactly one UTF-16 unit.
char16_t DecodeOne(iconv_t cd, const char* bytes, size_t size) {
  char out[8];
  char* src = const_cast<char*>(bytes);
  char* dst = out;
  size_t left = size;
  size_t room = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t rc = iconv(cd, &src, &left, &dst, &room);
  if (rc == static_cast<size_t>(-1) || left != 0 || dst - out != 2) return kNoChar;
  return static_cast<char16_t>(static_cast<BYTE>(out[0]) | (static_cast<BYTE>(out[1]) << 8));
}

void AddEncoding(Table& t, char16_t c, WORD code) {
  if (c == kNoChar) return;
  WORD& slot = t.encode[c];
  // A character with several codes gets the first one, except that the IBM extension rows
  // (0xFA-0xFC) win over the NEC-selected copies of the same characters (0xED-0xEE), as the
  // system encodes them.
  bool nec_selected = slot >= 0xED00 && slot <= 0xEEFF;
  if (slot == kNoCode || (nec_selected && code >= 0xFA00)) slot = code;
}

std::unique_ptr<Table> BuildTable(UINT cp, const char* iconv_name) {
  auto t = std::make_unique<Table>();
  t->dbcs = cp == 932;
  t->encode.assign(65536, kNoCode);
  iconv_t cd = iconv_open("UTF-16LE", iconv_name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  for (int b = 0; b < 256; ++b) {
    char byte = static_cast<char>(b);
    t->single[b] = b < 0x80 ? static_cast<char16_t>(b) : DecodeOne(cd, &byte, 1);
  }
  if (cp == 1252) {
    // The five bytes 1252 leaves unassigned read as the C1 controls of the same value.
    for (BYTE b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) t->single[b] = b;
  }
  if (t->dbcs) {
    // Bytes outside the 932 table read as the system reads them: 0x80 as U+0080, and 0xA0 and
    // 0xFD-0xFF as the private-use characters U+F8F0-U+F8F3, so they survive a round trip.
    t->single[0x80] = 0x0080;
    t->single[0xA0] = 0xF8F0;
    for (int b = 0xFD; b <= 0xFF; ++b) t->single[b] = static_cast<char16_t>(0xF8F1 + (b - 0xFD));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (IsDbcsLead(static_cast<BYTE>(lead))) t->single[lead] = kNoChar;
    }
    t->pairs.assign(65536, kNoChar);
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsDbcsLead(static_cast<BYTE>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!IsDbcsTrail(static_cast<BYTE>(trail))) continue;
        char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        t->pairs[lead * 256 + trail] = DecodeOne(cd, bytes, 2);
      }
    }
  }
  iconv_close(cd);
  for (int b = 0; b < 256; ++b) AddEncoding(*t, t->single[b], static_cast<WORD>(b));
  if (t->dbcs) {
    for (int code = 0x8100; code <= 0xFCFF; ++code) AddEncoding(*t, t->pairs[code], static_cast<WORD>(code));
  }
  return t;
}

const char* IconvName(UINT code_page) {
  switch (code_page) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 932: return "CP932";
    case 1252: return "CP1252";
    default: return nullptr;
  }
}

// The table of a code page, built on first use; null for UTF-8 and for pages we do not carry.
const Table* TableFor(UINT cp) {
  struct Slot {
    UINT cp;
    std::once_flag once;
    std::unique_ptr<Table> table;
  };
  // Never destroyed: text may still be converted while the process exits.
  static auto* slots = new Slot[4]{{437, {}, {}}, {850, {}, {}}, {932, {}, {}}, {1252, {}, {}}};
  for (int i = 0; i < 4; ++i) {
    Slot& slot = slots[i];
    if (slot.cp != cp) continue;
    std::call_once(slot.once, [&slot] { slot.table = BuildTable(slot.cp, IconvName(slot.cp)); });
    return slot.table.get();
  }
  return nullptr;
}

void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// Strict UTF-8: overlong forms, surrogates and values past U+10FFFF are invalid, and each
// maximal invalid part becomes one U+FFFD, so a valid character after it is never swallowed.
std::u16string DecodeUtf8(std::string_view text, bool* invalid) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    auto b = static_cast<BYTE>(text[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    size_t need = 0;
    char32_t cp = 0;
    BYTE lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    }
    size_t j = i + 1;
    size_t got = 0;
    while (got < need && j < n) {
      auto c = static_cast<BYTE>(text[j]);
      if (c < (got == 0 ? lo : 0x80) || c > (got == 0 ? hi : 0xBF)) break;
      cp = (cp << 6) | (c & 0x3F);
      ++got, ++j;
    }
    if (need == 0 || got < need) {
      out.push_back(kReplacement);
      if (invalid) *invalid = true;
    } else {
      AppendCodePoint(out, cp);
    }
    i = j;
  }
  return out;
}

bool HasLoneSurrogate(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

}  // namespace

UINT MachineOemCodePage() {
  const auto& profile = CurrentProfile();
  if (profile.ansi_code_page == 932) return 932;
  // A US English machine keeps the original PC page; the other Western locales use the
  // multilingual one.
  return PRIMARYLANGID(profile.locale) == 0x09 && SUBLANGID(profile.locale) == 0x01 ? 437 : 850;
}

UINT ResolveCodePage(UINT code_page) {
  if (code_page == CP_ACP) return CurrentProfile().ansi_code_page;
  if (code_page == CP_OEMCP) return MachineOemCodePage();
  return code_page;
}

bool IsSupportedCodePage(UINT code_page) {
  UINT cp = ResolveCodePage(code_page);
  return cp == CP_UTF8 || IconvName(cp) != nullptr;
}

bool IsLeadByte(UINT code_page, BYTE byte) { return ResolveCodePage(code_page) == 932 && IsDbcsLead(byte); }

std::u16string DecodeText(std::string_view text, UINT code_page, bool* invalid) {
  UINT cp = ResolveCodePage(code_page);
  if (invalid) *invalid = false;
  if (cp == CP_UTF8) return DecodeUtf8(text, invalid);
  const Table* t = TableFor(cp);
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<BYTE>(text[i]);
    char16_t c = t ? t->single[b] : (b < 0x80 ? b : kNoChar);
    if (t && t->dbcs && IsDbcsLead(b)) {
      // A lead byte takes its trail only when one follows; a lead at the very end or before a
      // byte that cannot trail is unreadable on its own, and the next byte is read afresh.
      if (i + 1 < text.size() && IsDbcsTrail(static_cast<BYTE>(text[i + 1]))) {
        c = t->pairs[b * 256 + static_cast<BYTE>(text[i + 1])];
        ++i;
      }
    }
    if (c == kNoChar) {
      c = kReplacement;
      if (invalid) *invalid = true;
    }
    out.push_back(c);
  }
  return out;
}

std::string EncodeText(std::u16string_view text, UINT code_page, std::string_view replacement, bool* replaced) {
  UINT cp = ResolveCodePage(code_page);
  if (replaced) *replaced = false;
  if (cp == CP_UTF8) {
    if (replaced) *replaced = HasLoneSurrogate(text);
    return Utf16ToUtf8(text);  // it writes U+FFFD for an unpaired surrogate
  }
  const Table* t = TableFor(cp);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    WORD code = t ? t->encode[c] : (c < 0x80 ? c : kNoCode);
    if (code == kNoCode) {
      // A surrogate pair is one character the page lacks, so it gets one replacement.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      out.append(replacement);
      if (replaced) *replaced = true;
    } else if (code > 0xFF) {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    } else {
      out.push_back(static_cast<char>(code));
    }
  }
  return out;
}

std::u16string AnsiToWide(std::string_view text, UINT code_page) { return DecodeText(text, code_page, nullptr); }

std::string WideToAnsi(std::u16string_view text, UINT code_page, bool* lossy) {
  return EncodeText(text, code_page, "?", lossy);
}

}  // namespace winsim::internal
