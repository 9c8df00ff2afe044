// The line grammar of the option-constraint API and the exact form of the lines it writes:
//   "@PJL SET ", keyword, " = ", value, " \r\n"
// Reading accepts blanks (space or tab) before the prefix, between its parts and around "=",
// and requires CR LF at the end. PJL text comes from other applications: every token is kept in
// a bounded buffer, and a token longer than it makes the line malformed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pjl/pjl_text_buffer.h"

namespace zema {

// A keyword or a value read from a line: at most kMaxLength bytes and a NUL.
struct PjlToken {
  static constexpr size_t kMaxLength = 271;
  char text[kMaxLength + 1] = {};
  size_t length = 0;

  std::string_view View() const { return {text, length}; }
};

// Reads the first line of `text`: the bytes it takes up to and including its LF, 0 at the end
// of the text (nothing but blanks left), -1 when the line is malformed (then both tokens read
// empty).
int PjlParseLine(const char* text, PjlToken* keyword, PjlToken* value);
// The same with the tokens as views into `text`, for a reader that keeps the text while it
// looks at them.
int PjlParseLineViews(const char* text, std::string_view* keyword, std::string_view* value);

struct PjlCommand;

// The keyword and value of one line, and the command row its keyword names.
struct PjlLineTokens {
  PjlToken keyword;
  PjlToken value;
  const PjlCommand* command = nullptr;
};

// The lines of a caller's text whose keyword names a command of `mask` (PjlCommandTable), each
// keyword once: a keyword given again replaces its earlier line, which drops out, as a printer
// takes the later of two SET lines for one variable. So the settings, the diff and the normalised
// base all read the one line that stands. Lines of other keywords are passed over, which keeps the
// list as short as the table whatever the text's length. 0, or -1 when a line is malformed (then
// `lines` is empty).
int PjlReadCommands(const char* text, std::uint32_t mask, std::vector<PjlLineTokens>* lines);

// The value of the first line of `text` with the keyword. False (the value empty) when there is
// none, or when a line that does not parse comes first.
bool PjlFindValue(const char* text, std::string_view keyword, PjlToken* value);

// One line in the written form; the value is kept to one line with its quotes closed
// (PjlAppendSafe). -1 when memory runs out.
int PjlWriteLine(PjlTextBuffer& buffer, std::string_view keyword, std::string_view value);

}  // namespace zema
