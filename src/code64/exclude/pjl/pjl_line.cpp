#include "pjl/pjl_line.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>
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

// The run up to the first NUL, blank, CR or LF; null when it is longer than a token holds.
const char* ReadToken(const char* at, std::string_view* token) {
  const char* start = at;
  while (*at != '\0' && !IsBlank(*at) && *at != '\r' && *at != '\n') {
    if (static_cast<size_t>(at - start) == PjlToken::kMaxLength) return nullptr;
    ++at;
  }
  *token = std::string_view(start, static_cast<size_t>(at - start));
  return at;
}

const char* Expect(const char* at, std::string_view fixed) {
  return std::strncmp(at, fixed.data(), fixed.size()) == 0 ? at + fixed.size() : nullptr;
}

void Take(std::string_view from, PjlToken* token) {
  token->length = from.size();
  if (!from.empty()) std::memcpy(token->text, from.data(), from.size());
  token->text[from.size()] = '\0';
}

}  // namespace

int PjlParseLineViews(const char* text, std::string_view* keyword, std::string_view* value) {
  // A malformed line leaves both views empty.
  *keyword = *value = std::string_view();
  std::string_view key, found;
  const char* at = SkipBlanks(text);
  if (*at == '\0') return 0;
  if (!(at = Expect(at, "@PJL"))) return -1;
  if (!(at = Expect(SkipBlanks(at), "SET"))) return -1;
  // An equals sign is a keyword byte: a blank must part the keyword from "=".
  if (!(at = ReadToken(SkipBlanks(at), &key))) return -1;
  if (*(at = SkipBlanks(at)) != '=') return -1;
  if (!(at = ReadToken(SkipBlanks(at + 1), &found))) return -1;
  if (!(at = Expect(SkipBlanks(at), "\r\n")) || at - text > INT_MAX) return -1;
  *keyword = key;
  *value = found;
  return static_cast<int>(at - text);
}

int PjlParseLine(const char* text, PjlToken* keyword, PjlToken* value) {
  std::string_view key, found;
  const int used = PjlParseLineViews(text, &key, &found);
  Take(key, keyword);
  Take(found, value);
  return used;
}

int PjlReadCommands(const char* text, std::uint32_t mask, std::vector<PjlLineTokens>* lines,
                    const PjlLineApply& apply) {
  lines->clear();
  // Each keyword keeps one line, so the list never outgrows the table: each line is read in its
  // place without a copy, and the rows seen so far tell a keyword given again without a scan.
  const std::span<const PjlCommand> table = PjlCommandTable();
  lines->reserve(table.size() + 1);
  std::vector<bool> seen(table.size());
  for (;;) {
    PjlLineTokens& line = lines->emplace_back();
    const int used = PjlParseLine(text, &line.keyword, &line.value);
    if (used < 0) {
      lines->clear();
      return -1;
    }
    line.command = used > 0 ? ExcCmdFind(line.keyword.View(), mask) : nullptr;
    if (line.command == nullptr) {
      lines->pop_back();
      if (used == 0) return 0;
      text += used;
      continue;
    }
    text += used;
    line.took = !apply || apply(line);
    // The keyword's one row is where ExcCmdFind stops, so the row stands for the keyword.
    const auto row = static_cast<size_t>(line.command - table.data());
    if (seen[row]) {
      const PjlCommand* command = line.command;
      const auto earlier = std::find_if(lines->begin(), lines->end() - 1,
                                        [&](const PjlLineTokens& kept) { return kept.command == command; });
      // A value the command does not know has no effect: the line that took effect stands.
      if (!line.took && earlier->took) {
        lines->pop_back();
        continue;
      }
      lines->erase(earlier);
    }
    seen[row] = true;
  }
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
  constexpr std::string_view kSet = "@PJL SET ", kEquals = " = ", kEnd = " \r\n";
  // Written in place: the safe value is never longer than the value.
  const size_t most = kSet.size() + keyword.size() + kEquals.size() + value.size() + kEnd.size();
  if (buffer.Reserve(static_cast<int64_t>(most) + 1) != 0) return -1;
  char* at = buffer.bytes + buffer.length;
  for (std::string_view part : {kSet, keyword, kEquals}) at = std::copy(part.begin(), part.end(), at);
  at = PjlCopySafe(at, value);
  at = std::copy(kEnd.begin(), kEnd.end(), at);
  *at = '\0';
  buffer.length = static_cast<int32_t>(at - buffer.bytes);
  return 0;
}

}  // namespace zema
