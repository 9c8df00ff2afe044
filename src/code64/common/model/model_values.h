// Helpers with which the statement handlers read words, numbers and quoted strings out of a
// statement part, moving the part's read position forward. None of them moves the position
// past the part's terminating NUL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/model_reader.h"
#include "winsim/types.h"

namespace zema {

// A decoded quoted string: the bytes without the closing NUL (they may hold NUL bytes written
// as hex pairs). None when the quoted string was empty or missing.
using ModelText = std::optional<std::string>;

// Skips blanks and line ends; the next word runs up to the first delimiter, blank, line end or
// NUL. That stop byte is reported, overwritten by a NUL and consumed (a word ended by the end of
// the text leaves the position there). A leading asterisk is skipped. Null at the end.
const char* ModelNextToken(TokenBuffer& buffer, unsigned char* stop = nullptr);

// Skips blanks and line ends and reads a signed decimal number; reports the byte after it. A
// position that holds no number gives 0 and does not move.
int32_t ModelNextNumber(TokenBuffer& buffer, unsigned char* stop = nullptr);

// An optional minus sign and decimal digits; `used` counts the bytes read (0 when no digit).
int32_t ModelParseInt(const char* text, uint32_t* used = nullptr);

// The lenient number of a statement's option: every digit counts, every minus sign negates,
// other bytes are passed over, a NUL, blank or equals sign ends it.
int32_t ModelParseSignedNumber(std::string_view text);

// Moves past the next `byte`; false (at the NUL) when there is none.
bool ModelSkipPast(TokenBuffer& buffer, char byte);

// Skips blanks and line ends. In line: every token a handler reads begins with it. The
// buffer's NUL belongs to no class, so the run stops at it.
inline void ModelSkipSpace(TokenBuffer& buffer) {
  const char* at = buffer.here();
  const char* end = at;
  while (model_bytes::Is(static_cast<unsigned char>(*end), model_bytes::kBlank | model_bytes::kNewline)) ++end;
  buffer.pos += static_cast<uint32_t>(end - at);
}

// Skips blanks and line ends and returns the run of bytes up to the next delimiter, blank, line
// end or NUL, leaving that stop byte unread (empty at a delimiter or the end). Names read this
// way may be written directly against a brace or a quote.
std::string_view ModelReadWord(TokenBuffer& buffer);

// Skips blanks and line ends; the quoted string that begins there, or none when something else
// does (so a missing text never borrows the quoted string of a later group).
ModelText ModelTakeQuotedHere(TokenBuffer& buffer);

// Decodes the quoted string that begins at the first double quote of `text`, in place from
// `text`: line ends dropped, a percent sign takes the next byte literally, angle brackets
// enclose hex pairs. `length` counts the decoded bytes and their NUL (0 for an empty string),
// `used` the bytes up to just past the closing quote, `stop` is the byte after it.
void ModelDecodeQuoted(char* text, uint32_t* length, uint32_t* used, unsigned char* stop = nullptr);

// Decodes the quoted string at the read position and moves past it.
ModelText ModelTakeQuoted(TokenBuffer& buffer, unsigned char* stop = nullptr);
// The same converted from the machine's ANSI code page to UTF-16.
std::optional<std::u16string> ModelTakeQuotedWide(TokenBuffer& buffer, unsigned char* stop = nullptr);

// '0'-'9' 0-9, 'a'-'f' 10-15, any other byte as 'A'-'F'.
int ModelHexDigit(unsigned char byte);

bool SysIsAllDigits(std::string_view text);
bool SysIsAlphanumeric(std::string_view text);

// ANSI text of the machine code page to UTF-16, at most `max_chars` characters.
std::u16string SysAnsiToWide(std::string_view text, size_t max_chars);

}  // namespace zema
