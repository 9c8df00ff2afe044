// The line grammar of the option-constraint API and the exact form of the lines it writes:
//   "@PJL SET ", keyword, " = ", value, " \r\n"
// Reading accepts blanks (space or tab) before the prefix, between its parts and around "=",
// and requires CR LF at the end. PJL text comes from other applications: every token is kept in
// a bounded buffer, and a token longer than it makes the line malformed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// The keyword and value of one line, the command row its keyword names, and whether its value
// took effect when it was applied.
struct PjlLineTokens {
  PjlToken keyword;
  PjlToken value;
  const PjlCommand* command = nullptr;
  bool took = true;
};

// Applies one line of a command base as it is read; true when its value took effect.
using PjlLineApply = std::function<bool(const PjlLineTokens& line)>;

// Reads a caller's text line by line, hands each line whose keyword names a command of `mask`
// (PjlCommandTable) to `apply` (none: every line takes effect), and keeps each keyword once: the
// last of its lines that took effect, else its last line. So a later line with a value the
// command does not know leaves the earlier one standing, and the settings, the diff and the
// normalised base all read the one line that stands. Lines of other keywords are passed over,
// which keeps the list as short as the table whatever the text's length. 0, or -1 at the first
// malformed line (then `lines` is empty; the lines before it have been applied).
int PjlReadCommands(const char* text, std::uint32_t mask, std::vector<PjlLineTokens>* lines,
                    const PjlLineApply& apply = nullptr);

// The value of the first line of `text` with the keyword. False (the value empty) when there is
// none, or when a line that does not parse comes first.
bool PjlFindValue(const char* text, std::string_view keyword, PjlToken* value);

// One line in the written form; the value is kept to one line with its quotes closed
// (PjlAppendSafe). -1 when memory runs out.
int PjlWriteLine(PjlTextBuffer& buffer, std::string_view keyword, std::string_view value);

}  // namespace zema
