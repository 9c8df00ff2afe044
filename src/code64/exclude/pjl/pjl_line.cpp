#include "pjl/pjl_line.h"

#include <climits>
#include <cstring>
#include <string>

#include "pjl/pjl_command_table.h"
#include "pjl/pjl_values.h"

namespace zema {
namespace {

bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

const char* SkipBlanks(const char* at) {
  while (IsBlank(*at)) ++at;
  return at;
}

// Copies the run up to the first NUL, blank, CR or LF; null when it does not fit the token.
const char* ReadToken(const char* at, PjlToken* token) {
  const char* start = at;
  while (*at != '\0' && !IsBlank(*at) && *at != '\r' && *at != '\n') {
    if (static_cast<size_t>(at - start) == PjlToken::kMaxLength) return nullptr;
    ++at;
  }
  token->length = static_cast<size_t>(at - start);
  std::memcpy(token->text, start, token->length);
  token->text[token->length] = '\0';
  return at;
}

const char* Expect(const char* at, std::string_view fixed) {
  return std::strncmp(at, fixed.data(), fixed.size()) == 0 ? at + fixed.size() : nullptr;
}

int Malformed(PjlToken* keyword, PjlToken* value) {
  *keyword = PjlToken{};
  *value = PjlToken{};
  return -1;
}

}  // namespace

int PjlParseLine(const char* text, PjlToken* keyword, PjlToken* value) {
  const char* at = SkipBlanks(text);
  if (*at == '\0') return 0;
  if (!(at = Expect(at, "@PJL"))) return Malformed(keyword, value);
  if (!(at = Expect(SkipBlanks(at), "SET"))) return Malformed(keyword, value);
  // An equals sign is a keyword byte: a blank must part the keyword from "=".
  if (!(at = ReadToken(SkipBlanks(at), keyword))) return Malformed(keyword, value);
  if (*(at = SkipBlanks(at)) != '=') return Malformed(keyword, value);
  if (!(at = ReadToken(SkipBlanks(at + 1), value))) return Malformed(keyword, value);
  if (!(at = Expect(SkipBlanks(at), "\r\n"))) return Malformed(keyword, value);
  if (at - text > INT_MAX) return Malformed(keyword, value);
  return static_cast<int>(at - text);
}

int PjlReadCommands(const char* text, std::uint32_t mask, std::vector<PjlLineTokens>* lines) {
  lines->clear();
  PjlLineTokens line;
  for (int used; (used = PjlParseLine(text, &line.keyword, &line.value)) != 0; text += used) {
    if (used < 0) {
      lines->clear();
      return -1;
    }
    if (ExcCmdFind(line.keyword.View(), mask) == nullptr) continue;
    std::erase_if(*lines, [&](const PjlLineTokens& earlier) { return earlier.keyword.View() == line.keyword.View(); });
    lines->push_back(line);
  }
  return 0;
}

bool PjlFindValue(const char* text, std::string_view keyword, PjlToken* value) {
  PjlToken key, found;
  for (int used; text != nullptr && (used = PjlParseLine(text, &key, &found)) > 0; text += used) {
    if (key.View() == keyword) {
      *value = found;
      return true;
    }
  }
  *value = PjlToken{};
  return false;
}

int PjlWriteLine(PjlTextBuffer& buffer, std::string_view keyword, std::string_view value) {
  std::string line = "@PJL SET ";
  line.append(keyword);
  line.append(" = ");
  PjlAppendSafe(&line, value);
  line.append(" \r\n");
  return buffer.Append(line);
}

}  // namespace zema
