// PJL text from other applications, read line by line as a command base and an update are read:
// every line either parses into bounded tokens or is refused, and the texts written from it are
// lines of the written form that read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pjl/pjl_command_table.h"
#include "pjl/pjl_line.h"
#include "pjl/pjl_texts.h"

namespace {

constexpr char kState[] = "@PJL SET TRAY = MANUAL \r\n@PJL SET APLPAGESIZE = A3 \r\n@PJL SET NUP = OFF \r\n";

// The texts written from read tokens are lines of the written form: each reads back, with no
// double quote in it, up to the end of the text.
void CheckWritten(const zema::PjlTextBuffer& buffer) {
  const std::string text(buffer.View());
  if (text.find('"') != std::string::npos) std::abort();
  const char* at = text.c_str();
  zema::PjlToken keyword, value;
  int used;
  while ((used = zema::PjlParseLine(at, &keyword, &value)) > 0) at += used;
  if (used != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // a NUL inside ends the text
  const char* at = text.c_str();
  zema::PjlToken keyword, value;
  for (int used; (used = zema::PjlParseLine(at, &keyword, &value)) > 0; at += used) {
    if (keyword.length > zema::PjlToken::kMaxLength || value.length > zema::PjlToken::kMaxLength) std::abort();
    if (std::strlen(keyword.text) != keyword.length) std::abort();
    if (keyword.View().find_first_of(" \t\r\n") != std::string_view::npos) std::abort();
  }
  zema::PjlFindValue(text.c_str(), "TRAY", &value);

  // The lines a command base takes: each names a command, each keyword once, and written again
  // they read back as the same lines.
  std::vector<zema::PjlLineTokens> lines;
  if (zema::PjlReadCommands(text.c_str(), zema::kPjlSettable | zema::kPjlListable, &lines) == 0) {
    zema::PjlTextBuffer written;
    if (written.Start() != 0) return 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (zema::ExcCmdFind(lines[i].keyword.View(), zema::kPjlSettable | zema::kPjlListable) == nullptr) std::abort();
      for (std::size_t j = 0; j < i; ++j)
        if (lines[j].keyword.View() == lines[i].keyword.View()) std::abort();
      if (zema::PjlWriteLine(written, lines[i].keyword.View(), lines[i].value.View()) != 0) std::abort();
    }
    CheckWritten(written);
  } else if (!lines.empty()) {
    std::abort();
  }

  zema::PjlTextBuffer diff, merged;
  if (diff.Start() != 0 || merged.Start() != 0) return 0;
  if (zema::PjlWriteDiff(diff, text.c_str(), kState, text.c_str()) != 0) std::abort();
  if (zema::PjlMergeBase(merged, text.c_str(), kState, text.c_str()) != 0) std::abort();
  CheckWritten(diff);
  CheckWritten(merged);
  return 0;
}
