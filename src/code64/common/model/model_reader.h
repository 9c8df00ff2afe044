// The lexical layer of the model-description compiler: byte classes, the growable token
// buffers and the reader that cuts a model-description text into statements of up to four
// parts (keyword, option, second option, value).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "winsim/types.h"

namespace zema {

// Byte classes of the model-description text. Bytes 0x80-0xFF and the control bytes other than
// tab, line feed and carriage return belong to no class. The classes are one table, read in
// line: the reader and the value scanners test every byte of the text.
namespace model_bytes {
enum : uint8_t {
  kBlank = 1,
  kNewline = 2,
  kKeyword = 4,
  kOption = 8,
  kDelimiter = 16,
  kDigit = 32,
  kHex = 64,
  // A byte that ends a run of plain value bytes: one the quoting and nesting rules look at, a
  // line end, or a byte that may open a double-byte character.
  kValueStop = 128,
};

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> table{};
  for (int c = 0x21; c <= 0x7E; ++c) {
    if (c != '/' && c != ':') table[c] |= kOption;
  }
  for (int c = 'A'; c <= 'Z'; ++c) table[c] |= kKeyword;
  for (int c = 'a'; c <= 'z'; ++c) table[c] |= kKeyword;
  for (int c = '0'; c <= '9'; ++c) table[c] |= kKeyword | kDigit | kHex;
  for (int c = 'A'; c <= 'F'; ++c) table[c] |= kHex;
  for (int c = 'a'; c <= 'f'; ++c) table[c] |= kHex;
  for (unsigned char c : std::string_view("/@[]\\^_`")) table[c] |= kKeyword;
  table[' '] |= kBlank | kDelimiter;
  table['\t'] |= kBlank | kDelimiter;
  table['\n'] |= kNewline | kDelimiter;
  table['\r'] |= kNewline | kDelimiter;
  for (unsigned char c : std::string_view("\"#$%&'()*,./:;<=>?{}|")) table[c] |= kDelimiter;
  for (unsigned char c : std::string_view("\"(){}%\n\r")) table[c] |= kValueStop;
  for (int c = 0x80; c <= 0xFF; ++c) table[c] |= kValueStop;
  return table;
}

inline constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

constexpr bool Is(unsigned char c, uint8_t cls) { return (kClasses[c] & cls) != 0; }

}  // namespace model_bytes

inline bool ModelIsBlank(unsigned char c) { return model_bytes::Is(c, model_bytes::kBlank); }
inline bool ModelIsNewline(unsigned char c) { return model_bytes::Is(c, model_bytes::kNewline); }
inline bool ModelIsKeywordChar(unsigned char c) { return model_bytes::Is(c, model_bytes::kKeyword); }
inline bool ModelIsOptionChar(unsigned char c) { return model_bytes::Is(c, model_bytes::kOption); }
inline bool ModelIsDelimiter(unsigned char c) { return model_bytes::Is(c, model_bytes::kDelimiter); }
inline bool ModelIsDigit(unsigned char c) { return model_bytes::Is(c, model_bytes::kDigit); }
inline bool ModelIsHexDigit(unsigned char c) { return model_bytes::Is(c, model_bytes::kHex); }

// The end of the run of keyword bytes from `at` on, at most `end`: items, constants and section
// names are read as such runs, by the reader and by the condition and row scanners.
const unsigned char* ModelKeywordRunEnd(const unsigned char* at, const unsigned char* end);

// What one read of a statement ended with.
enum ModelReadResult : int {
  kReadStatement = 0,  // a statement was read and the line end after it consumed
  kReadEnd = 1,        // the input ended; a statement still being read is dropped
  kReadSyntax = 3,     // the statement is dropped; reading goes on with the next byte
  kReadNoMemory = 4,   // a buffer could not grow
  // The input ended inside an open quoted string, parenthesis or brace: the file was cut off,
  // so the whole parse fails rather than leave a half model that looks complete.
  kReadCutOff = 5,
  // The model's conditions or its compiled image would pass the limits every model keeps to: the
  // whole parse fails, as no part of such a model can be trusted to be what its maker meant.
  kReadTooLarge = 6,
};

// A growable, always NUL-terminated byte buffer of one statement part. After a statement is
// read, the statement handlers walk it with a read position (`pos`).
class TokenBuffer {
 public:
  static constexpr uint32_t kStep = 1024;
  // No part of a statement may grow past this; a longer one counts as memory running out, which
  // fails the parse instead of letting a broken file claim unbounded memory.
  static constexpr uint32_t kMaxCapacity = 4u * 1024u * 1024u;

  TokenBuffer();
  void Clear();
  // 0, or kReadNoMemory when the buffer cannot grow.
  int Push(char byte) { return Append(&byte, 1); }
  // Appends `length` bytes at once; 0, or kReadNoMemory when the part would grow past its limit.
  // The reader appends every run and every quote and brace of a statement: the common case, room
  // enough, stays in line.
  int Append(const char* bytes, uint32_t length) {
    if (capacity_ - length_ < length) return AppendGrowing(bytes, length);
    char* to = bytes_.data() + length_;
    if (length <= 16) {
      CopySmall(to, bytes, length);
    } else {
      std::memcpy(to, bytes, length);
    }
    length_ += length;
    to[length] = '\0';
    return 0;
  }
  int Grow();

  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }
  const char* c_str() const { return bytes_.data(); }
  uint32_t size() const { return length_; }
  uint32_t capacity() const { return capacity_; }
  // One past the buffer's last byte (its bytes past the NUL are of earlier statements).
  const char* end() const { return bytes_.data() + bytes_.size(); }
  bool empty() const { return length_ == 0; }
  std::string_view view() const { return {bytes_.data(), length_}; }

  // The read position of the value helpers (the bytes of data() up to its NUL).
  uint32_t pos = 0;
  char* here() { return bytes_.data() + pos; }
  unsigned char peek() const { return static_cast<unsigned char>(bytes_[pos]); }

 private:
  int AppendGrowing(const char* bytes, uint32_t length);
  // Keywords, options and names are a few bytes to a few dozen: up to sixteen are copied in line
  // with two loads and two stores that may overlap, each within the `length` bytes of both sides.
  static void CopySmall(char* to, const char* from, uint32_t length) {
    if (length >= 8) {
      Move<uint64_t>(to, from);
      Move<uint64_t>(to + length - 8, from + length - 8);
    } else if (length >= 4) {
      Move<uint32_t>(to, from);
      Move<uint32_t>(to + length - 4, from + length - 4);
    } else if (length != 0) {
      to[0] = from[0];
      to[length / 2] = from[length / 2];
      to[length - 1] = from[length - 1];
    }
  }
  template <class Word>
  static void Move(char* to, const char* from) {
    Word word;
    std::memcpy(&word, from, sizeof word);
    std::memcpy(to, &word, sizeof word);
  }

  std::vector<char> bytes_;  // capacity_ + 1 bytes, zeroed when grown
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
};

// One statement as read: its four parts.
struct ModelStatement {
  TokenBuffer keyword;
  TokenBuffer option;
  TokenBuffer option2;
  TokenBuffer value;
  void Clear();
};

// One pass over a model-description text held in memory. The reader borrows the bytes; the
// caller keeps them alive for the pass.
class ModelTextReader {
 public:
  explicit ModelTextReader(std::string_view text);
  // 0 and the next byte, or 1 when no byte is left (`byte` is then unchanged).
  int ReadByte(unsigned char& byte) {
    if (left_ == 0) return kReadEnd;
    byte = *next_++;
    --left_;
    return 0;
  }
  uint32_t left() const { return left_; }
  // The bytes not read yet, for a scanner that takes a run of them at once, and the step past
  // `count` of them (at most left()).
  const unsigned char* next() const { return next_; }
  void Skip(uint32_t count) {
    next_ += count;
    left_ -= count;
  }
  // Double-byte lead bytes are those of the machine's ANSI code page, fixed for the pass.
  bool IsLeadByte(unsigned char byte) const;

 private:
  const unsigned char* next_;
  uint32_t left_;
  UINT code_page_;
};

// Reads the next statement into `statement` (cleared first). Returns a ModelReadResult.
int ModelReadStatement(ModelStatement& statement, ModelTextReader& reader);

}  // namespace zema
