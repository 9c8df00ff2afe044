/*
 * Reads words, numbers and quoted strings from a NUL-terminated statement buffer, with the
 * buffer's read position as the state that passes from one call to the next. Tokens and quoted
 * strings are finished in place: a token's stop byte becomes a NUL, and a decoded string
 * overwrites its own source. Text that has been read this way therefore cannot be read again from
 * an earlier position. Words come back as views into the buffer, whereas quoted strings are copied
 * out after decoding.
 */
#include "model/model_values.h"

#include <array>
#include <cstring>

#include "system/services.h"

namespace zema {

// The scans walk a local pointer and move the read position once: the buffer's NUL belongs to
// no class, so every run stops at it.
namespace {

const unsigned char* At(TokenBuffer& buffer) { return reinterpret_cast<const unsigned char*>(buffer.here()); }

// The NUL is tested apart from the class, so that a negated class such as IsWordByte cannot run
// past the end.
template <class Test>
uint32_t RunLength(const unsigned char* at, Test test) {
  const unsigned char* end = at;
  while (*end != 0 && test(*end)) ++end;
  return static_cast<uint32_t>(end - at);
}

bool IsWordByte(unsigned char c) { return !ModelIsDelimiter(c); }

// The bytes of a quoted string that its decoding copies as they are, outside angle brackets:
// any but the NUL, the closing quote, line ends, the percent sign and the opening bracket.
constexpr std::array<bool, 256> MakePlainQuoted() {
  std::array<bool, 256> table{};
  // Starting at 1 leaves the entry for NUL false, which is what stops the unbounded run in
  // ModelDecodeQuoted.
  for (int c = 1; c < 256; ++c) table[c] = c != '"' && c != '\n' && c != '\r' && c != '%' && c != '<';
  return table;
}
constexpr std::array<bool, 256> kPlainQuoted = MakePlainQuoted();

}  // namespace

std::string_view ModelReadWord(TokenBuffer& buffer) {
  ModelSkipSpace(buffer);
  const char* start = buffer.here();
  const uint32_t length = RunLength(At(buffer), IsWordByte);
  buffer.pos += length;
  return {start, length};
}

ModelText ModelTakeQuotedHere(TokenBuffer& buffer) {
  ModelSkipSpace(buffer);
  if (buffer.peek() != '"') return std::nullopt;
  return ModelTakeQuoted(buffer);
}

const char* ModelNextToken(TokenBuffer& buffer, unsigned char* stop) {
  ModelSkipSpace(buffer);
  if (buffer.peek() == 0) {
    if (stop) *stop = 0;
    return nullptr;
  }
  // One asterisk at most is passed over. A delimiter standing here gives an empty token, not null,
  // and is still consumed.
  if (buffer.peek() == '*') ++buffer.pos;
  char* token = buffer.here();
  buffer.pos += RunLength(At(buffer), IsWordByte);
  unsigned char end = buffer.peek();
  if (stop) *stop = end;
  // The end of the text is not stepped over, so the next call finds the NUL again and returns
  // null.
  if (end != 0) {
    *buffer.here() = '\0';
    ++buffer.pos;
  }
  return token;
}

int32_t ModelParseInt(const char* text, uint32_t* used) {
  uint32_t i = 0;
  bool negative = false;
  if (text[0] == '-') {
    negative = true;
    i = 1;
  }
  // Unsigned arithmetic lets an overlong number wrap around instead of overflowing a signed value;
  // the sign is applied at the end.
  uint32_t value = 0;
  uint32_t digits_start = i;
  while (ModelIsDigit(static_cast<unsigned char>(text[i]))) {
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    ++i;
  }
  // A lone minus sign counts as no number, and zero bytes used keeps the caller's position in
  // front of it.
  if (i == digits_start) {
    if (used) *used = 0;
    return 0;
  }
  if (used) *used = i;
  return static_cast<int32_t>(negative ? 0u - value : value);
}

int32_t ModelNextNumber(TokenBuffer& buffer, unsigned char* stop) {
  ModelSkipSpace(buffer);
  if (buffer.peek() == 0) {
    if (stop) *stop = 0;
    return 0;
  }
  uint32_t used = 0;
  int32_t value = ModelParseInt(buffer.here(), &used);
  buffer.pos += used;
  // The stop byte stays unread, unlike in ModelNextToken. A caller walking a list must step over a
  // separator such as a comma itself, or the next call gives 0 without moving.
  if (stop) *stop = buffer.peek();
  return value;
}

int32_t ModelParseSignedNumber(std::string_view text) {
  uint32_t value = 0;
  bool negative = false;
  // For example, "1-2x3=9" gives -123: the digits 1, 2 and 3 are gathered, the minus sign counts
  // wherever it stands, and the equals sign ends the scan.
  for (char ch : text) {
    if (ch == '\0' || ModelIsBlank(static_cast<unsigned char>(ch)) || ch == '=') break;
    if (ModelIsDigit(static_cast<unsigned char>(ch))) {
      value = value * 10u + static_cast<uint32_t>(ch - '0');
    } else if (ch == '-') {
      negative = true;
    }
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

bool ModelSkipPast(TokenBuffer& buffer, char byte) {
  while (buffer.peek() != 0) {
    bool found = buffer.peek() == static_cast<unsigned char>(byte);
    ++buffer.pos;
    if (found) return true;
  }
  return false;
}

int ModelHexDigit(unsigned char byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  // 'A' is 65, so 65 - 55 gives 10. Other bytes give meaningless values, which is why the decoder
  // tests both digits beforehand.
  return (byte - 55) & 0xFF;
}

void ModelDecodeQuoted(char* text, uint32_t* length, uint32_t* used, unsigned char* stop) {
  // Without any quote this scan ends at the NUL: the result is empty and the whole remaining text
  // counts as used.
  uint32_t read = 0;
  while (text[read] != '\0' && text[read] != '"') ++read;
  if (text[read] == '"') ++read;
  uint32_t write = 0;
  bool hex = false;
  for (;;) {
    // Outside angle brackets most bytes stand for themselves: a run of them moves at once (and
    // not at all while nothing has been dropped before it).
    if (!hex) {
      uint32_t run = read;
      while (kPlainQuoted[static_cast<unsigned char>(text[run])]) ++run;
      if (run != read) {
        // Source and target may overlap, since the decoded bytes move down within the same buffer;
        // hence memmove.
        if (write != read) std::memmove(text + write, text + read, run - read);
        write += run - read;
        read = run;
      }
    }
    auto c = static_cast<unsigned char>(text[read]);
    if (c == '\0') break;
    // This test comes before the bracket handling, so a quote also ends a string whose angle
    // bracket was left open.
    if (c == '"') {
      ++read;
      break;
    }
    if (ModelIsNewline(c)) {
      ++read;
    } else if (hex) {
      if (c == '>') {
        hex = false;
        // A full example: the source "A<4142>%"" decodes to the four bytes A, A, B and a quote,
        // with length 5 and 11 bytes used.
        ++read;
      } else if (ModelIsHexDigit(c) && ModelIsHexDigit(static_cast<unsigned char>(text[read + 1]))) {
        text[write++] = static_cast<char>(ModelHexDigit(c) * 16 +
                                          ModelHexDigit(static_cast<unsigned char>(text[read + 1])));
        read += 2;
      } else {
        // A byte that does not begin a pair is dropped alone, so <4 1> yields nothing.
        ++read;
      }
    } else if (c == '<') {
      hex = true;
      ++read;
    } else if (c == '%') {
      ++read;
      // A percent sign at the very end has no byte to take; stopping here keeps the read position
      // on the NUL.
      if (text[read] == '\0') break;
      text[write++] = text[read++];
    } else {
      text[write++] = text[read++];
    }
  }
  // The decoded bytes never outrun the bytes read, so the NUL lands inside the text.
  text[write] = '\0';
  if (length) *length = write == 0 ? 0 : write + 1;
  if (used) *used = read;
  if (stop) *stop = static_cast<unsigned char>(text[read]);
}

ModelText ModelTakeQuoted(TokenBuffer& buffer, unsigned char* stop) {
  char* start = buffer.here();
  uint32_t length = 0;
  uint32_t used = 0;
  ModelDecodeQuoted(start, &length, &used, stop);
  buffer.pos += used;
  if (length == 0) return std::nullopt;
  // The explicit length keeps NUL bytes that came from hex pairs, and the copy outlives later
  // changes to the buffer.
  return std::string(start, length - 1);
}

std::u16string SysAnsiToWide(std::string_view text, size_t max_chars) {
  std::u16string wide = SysAnsiToWideText(text);
  if (wide.size() > max_chars) wide.resize(max_chars);
  return wide;
}

std::optional<std::u16string> ModelTakeQuotedWide(TokenBuffer& buffer, unsigned char* stop) {
  ModelText text = ModelTakeQuoted(buffer, stop);
  if (!text) return std::nullopt;
  // The converted text ends at the first NUL as the multibyte conversion of the NUL-terminated
  // bytes would.
  std::string_view bytes(text->c_str());
  // A string that begins with a decoded NUL gives an empty wide text here, not none.
  return SysAnsiToWide(bytes, bytes.size());
}

// Empty text passes, so a caller that needs at least one digit must test for that itself.
bool SysIsAllDigits(std::string_view text) {
  for (char ch : text) {
    if (!ModelIsDigit(static_cast<unsigned char>(ch))) return false;
  }
  return true;
}

bool SysIsAlphanumeric(std::string_view text) {
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // Only ASCII letters and digits pass, whatever the locale; empty text passes too.
    bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!ok) return false;
  }
  return true;
}

}  // namespace zema
