#include "internal/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

#include "internal/unicode.h"
#include "winsim/machine.h"

namespace winsim::internal {
namespace {

const char* IconvName(UINT code_page) {
  switch (code_page) {
    case 1252: return "CP1252";
    case 932: return "CP932";
    case 65001: return "UTF-8";
    default: return nullptr;
  }
}

// Converts one character's bytes; false when iconv cannot.
bool ConvertChunk(const char* to, const char* from, const char* in, size_t in_size, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char buffer[16];
  char* src = const_cast<char*>(in);
  char* dst = buffer;
  size_t left = in_size;
  size_t room = sizeof buffer;
  size_t rc = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1) || left != 0) return false;
  out.append(buffer, dst);
  return true;
}

}  // namespace

UINT ResolveCodePage(UINT code_page) {
  if (code_page == CP_ACP || code_page == CP_OEMCP) return CurrentProfile().ansi_code_page;
  return code_page;
}

bool IsSupportedCodePage(UINT code_page) { return IconvName(ResolveCodePage(code_page)) != nullptr; }

bool IsLeadByte(UINT code_page, BYTE byte) {
  if (ResolveCodePage(code_page) != 932) return false;
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::u16string AnsiToWide(std::string_view text, UINT code_page) {
  UINT cp = ResolveCodePage(code_page);
  if (cp == CP_UTF8) return Utf8ToUtf16(text);
  const char* name = IconvName(cp);
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<BYTE>(text[i]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++i;
      continue;
    }
    size_t len = (IsLeadByte(cp, byte) && i + 1 < text.size()) ? 2 : 1;
    std::string utf16;
    if (name && ConvertChunk("UTF-16LE", name, text.data() + i, len, utf16) && utf16.size() >= 2) {
      for (size_t k = 0; k + 1 < utf16.size(); k += 2)
        out.push_back(static_cast<char16_t>(static_cast<BYTE>(utf16[k]) | (static_cast<BYTE>(utf16[k + 1]) << 8)));
    } else if (cp == 1252) {
      out.push_back(byte);  // the unassigned bytes of 1252 map to the C1 controls of the same value
    } else {
      out.push_back(0xFFFD);
    }
    i += len;
  }
  return out;
}

std::string WideToAnsi(std::u16string_view text, UINT code_page, bool* lossy) {
  UINT cp = ResolveCodePage(code_page);
  if (lossy) *lossy = false;
  if (cp == CP_UTF8) return Utf16ToUtf8(text);
  const char* name = IconvName(cp);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    if (name && ConvertChunk(name, "UTF-16LE", in, 2, out)) continue;
    if (cp == 1252 && (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    out.push_back('?');
    if (lossy) *lossy = true;
  }
  return out;
}

}  // namespace winsim::internal
