/*
 * Collects command text in a sink and makes outside strings fit for it. Append refuses a piece
 * that does not fit as a whole, and the failure sticks, so later pieces are ignored too.
 * PjlSafeWideText converts to the ANSI code page and leaves the cleaning to PjlSafeText.
 */
#include "commands/command_sink.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/command_text.h"
#include "system/services.h"
#include "winsim/text.h"

namespace zema {

void CmdTextSink::Append(std::string_view bytes) {
  if (overflowed_ || bytes.empty()) return;
  const auto size = static_cast<int64_t>(bytes.size());
  // Compared by subtraction so that no sum can overflow. With capacity 10 and position 8, three
  // bytes fail, as 3 > 2.
  if (size > kMaxCommandText - position_ || (filling() && size > capacity_ - position_)) {
    overflowed_ = true;
    return;
  }
  if (filling()) std::memcpy(buffer_ + position_, bytes.data(), bytes.size());
  position_ += size;
}

void CmdTextSink::Terminate() {
  if (filling()) buffer_[position_] = '\0';
}

void CmdTextAppend(ImageRecord wrapper, std::string_view text, CmdTextSink& sink) {
  if (wrapper) sink.Append(wrapper.Text(image_node_command::kFirstText));
  sink.Append(text);
  if (wrapper) sink.Append(wrapper.Text(image_node_command::kSecondText));
}

std::string PjlSafeText(std::string_view text, size_t max_bytes) {
  text = text.substr(0, std::min(max_bytes, text.size()));
  text = text.substr(0, text.find('\0'));
  std::string safe;
  safe.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The pair is copied whole, so its trail byte is not tested as a character of its own.
    if (IsDBCSLeadByte(byte)) {
      // A lead byte whose trail byte was cut off is dropped with it.
      if (i + 1 < text.size()) safe.append(text.substr(i, 2));
      ++i;
    } else if (byte == '"') {
      safe.push_back('\'');
    } else if (byte >= 0x20 && byte != 0x7F) {
      safe.push_back(static_cast<char>(byte));
    }
  }
  return safe;
}

std::string PjlSafeWideText(const char16_t* text, size_t max_chars, size_t max_bytes) {
  if (text == nullptr || max_chars == 0 || max_bytes == 0) return {};
  std::u16string wide(text, std::find(text, text + max_chars, u'\0'));
  // The extra zero byte ends the text, which is passed on as a C string.
  std::vector<char> ansi(max_bytes + 1, '\0');
  SysWideToAnsi(ansi.data(), wide.c_str(), static_cast<int>(max_bytes));
  return PjlSafeText(ansi.data(), max_bytes);
}

}  // namespace zema
