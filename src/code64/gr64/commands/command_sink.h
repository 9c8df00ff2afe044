// Where the command-text builder puts its bytes. One sink serves both passes: without a buffer it
// only counts, with one it also writes, never past the capacity the size pass counted. Every
// step of the builder produces its bytes through Append, so the two passes count alike by
// construction, and a step that would produce more in the fill pass than in the size pass marks
// the sink failed instead of writing past the buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/model_image.h"

namespace zema {

class CmdTextSink {
 public:
  // Counting sink.
  CmdTextSink() = default;
  // Filling sink: `capacity` bytes of text, and one more byte for the terminator.
  CmdTextSink(char* buffer, int64_t capacity) : buffer_(buffer), capacity_(capacity < 0 ? 0 : capacity) {}

  bool filling() const { return buffer_ != nullptr; }
  int64_t position() const { return position_; }
  // Set once a step asked for more room than the pass may give; the list then fails.
  bool overflowed() const { return overflowed_; }

  void Append(std::string_view bytes);
  // Ends the text with its terminator (fill pass only).
  void Terminate();

 private:
  char* buffer_ = nullptr;
  int64_t capacity_ = 0;
  int64_t position_ = 0;
  bool overflowed_ = false;
};

// Appends prefix, text and suffix of a node's command wrapper, each only when present. A null
// wrapper writes the text alone.
void CmdTextAppend(ImageRecord wrapper, std::string_view text, CmdTextSink& sink);

// The command wrapper of a template node (null when it has none).
inline ImageRecord CmdWrapper(ImageRecord node) { return node.Follow(image_node::kCommand); }

// The most bytes of the machine's code page a name or path gives one job line.
inline constexpr size_t kCmdTextBytes = 260;

// A value from settings, names or application text made fit for a printer-job-language line:
// kept to one line and unable to close the quotes around it (control characters dropped, a
// double quote becomes an apostrophe). At most `max_bytes` bytes of the input are read, and a
// double-byte character of the machine's code page is never cut in two.
std::string PjlSafeText(std::string_view text, size_t max_bytes);

// A wide text of at most `max_chars` characters (it need not be terminated within them) in the
// machine's ANSI code page, at most `max_bytes` bytes, made fit as PjlSafeText does.
std::string PjlSafeWideText(const char16_t* text, size_t max_chars, size_t max_bytes);

}  // namespace zema
