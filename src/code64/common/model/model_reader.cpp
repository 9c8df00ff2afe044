#include "model/model_reader.h"

#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "winsim/win32.h"

namespace zema {

using model_bytes::Is;
using model_bytes::kBlank;
using model_bytes::kKeyword;
using model_bytes::kNewline;
using model_bytes::kOption;
using model_bytes::kValueStop;

TokenBuffer::TokenBuffer() : bytes_(kStep + 1, '\0'), capacity_(kStep) {}

void TokenBuffer::Clear() {
  length_ = 0;
  pos = 0;
  bytes_[0] = '\0';
}

int TokenBuffer::Grow() {
  if (capacity_ + kStep > kMaxCapacity) return kReadNoMemory;
  try {
    bytes_.resize(static_cast<size_t>(capacity_) + kStep + 1, '\0');
  } catch (const std::bad_alloc&) {
    return kReadNoMemory;
  }
  capacity_ += kStep;
  return 0;
}

int TokenBuffer::AppendGrowing(const char* bytes, uint32_t length) {
  // The part grows a step at a time, as far as the bytes need, and never past its limit.
  while (capacity_ - length_ < length) {
    if (int r = Grow(); r != 0) return r;
  }
  std::memcpy(bytes_.data() + length_, bytes, length);
  length_ += length;
  bytes_[length_] = '\0';
  return 0;
}

void ModelStatement::Clear() {
  keyword.Clear();
  option.Clear();
  option2.Clear();
  value.Clear();
}

ModelTextReader::ModelTextReader(std::string_view text)
    : next_(reinterpret_cast<const unsigned char*>(text.data())),
      left_(static_cast<uint32_t>(text.size())),
      code_page_(GetACP()) {}

bool ModelTextReader::IsLeadByte(unsigned char byte) const {
  return byte >= 0x80 && IsDBCSLeadByteEx(code_page_, byte);
}

namespace {

// The bytes that stop a run of class `cls`, as a list of plain bytes and whether every byte
// from 0x80 up stops it too; true when that list is the class exactly, byte for byte.
template <bool kHighStops, unsigned char... kStops>
constexpr bool StopsAreClass(uint8_t cls) {
  for (int c = 0; c < 256; ++c) {
    const bool listed = (kHighStops && c >= 0x80) || ((c == kStops) || ...);
    if (listed != Is(static_cast<unsigned char>(c), cls)) return false;
  }
  return true;
}

#if defined(__SSE2__)
// One bit for each of the sixteen bytes from `at` on that is one of `kStops` (or from 0x80 up,
// with `kHighStops`).
template <bool kHighStops, unsigned char... kStops>
unsigned StopMask(const unsigned char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i hits = kHighStops ? bytes : _mm_setzero_si128();
  ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(kStops))))), ...);
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

// The first byte from `at` on that is one of `kStops` (or from 0x80 up, with `kHighStops`),
// else `end`. Sixteen bytes are tested at a time: a value or comment line is mostly a long run
// of plain bytes, and the scan of those runs is most of what the reader does.
template <bool kHighStops, unsigned char... kStops>
const unsigned char* FindStop(const unsigned char* at, const unsigned char* end) {
#if defined(__SSE2__)
  while (end - at >= 16) {
    if (const unsigned mask = StopMask<kHighStops, kStops...>(at); mask != 0) return at + __builtin_ctz(mask);
    at += 16;
  }
#endif
  while (at != end && !((kHighStops && *at >= 0x80) || ((*at == kStops) || ...))) ++at;
  return at;
}

// Line ends, and the bytes that end a run of plain value bytes.
const unsigned char* FindNewline(const unsigned char* at, const unsigned char* end) {
  static_assert(StopsAreClass<false, '\n', '\r'>(kNewline));
  return FindStop<false, '\n', '\r'>(at, end);
}
const unsigned char* FindValueStop(const unsigned char* at, const unsigned char* end) {
  static_assert(StopsAreClass<true, '"', '(', ')', '{', '}', '%', '\n', '\r'>(kValueStop));
  return FindStop<true, '"', '(', ')', '{', '}', '%', '\n', '\r'>(at, end);
}

// The value stops of a text from one position on, forward only. A value's stops often stand a
// few bytes apart (braces, parentheses, line ends of a row statement), so the sixteen-byte block
// tested last is kept and its bits are used up before the next block is tested.
class ValueStops {
 public:
  explicit ValueStops(const unsigned char* end) : end_(end) {}
  // The first stop at or after `at` (never before a position asked earlier), else the end.
  const unsigned char* From(const unsigned char* at) {
#if defined(__SSE2__)
    if (block_ != nullptr && at >= block_ && at - block_ < 16) {
      if (const unsigned rest = mask_ >> (at - block_); rest != 0) return at + __builtin_ctz(rest);
      at = block_ + 16;
    }
    while (end_ - at >= 16) {
      block_ = at;
      static_assert(StopsAreClass<true, '"', '(', ')', '{', '}', '%', '\n', '\r'>(kValueStop));
      mask_ = StopMask<true, '"', '(', ')', '{', '}', '%', '\n', '\r'>(at);
      if (mask_ != 0) return at + __builtin_ctz(mask_);
      at += 16;
    }
    block_ = nullptr;
#endif
    return FindValueStop(at, end_);
  }

 private:
  const unsigned char* end_;
  const unsigned char* block_ = nullptr;
  unsigned mask_ = 0;
};

// Keyword bytes are two ranges of ASCII, '/' to '9' and '@' to 'z'; bytes from 0x80 up compare
// below both as signed bytes.
constexpr bool KeywordRangesAreClass() {
  for (int c = 0; c < 256; ++c) {
    const bool ranged = (c >= '/' && c <= '9') || (c >= '@' && c <= 'z');
    if (ranged != Is(static_cast<unsigned char>(c), kKeyword)) return false;
  }
  return true;
}
static_assert(KeywordRangesAreClass());

}  // namespace

const unsigned char* ModelKeywordRunEnd(const unsigned char* at, const unsigned char* end) {
#if defined(__SSE2__)
  const __m128i below_slash = _mm_set1_epi8('/' - 1), above_nine = _mm_set1_epi8('9' + 1);
  const __m128i below_at = _mm_set1_epi8('@' - 1), above_z = _mm_set1_epi8('z' + 1);
  while (end - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i digits = _mm_and_si128(_mm_cmpgt_epi8(bytes, below_slash), _mm_cmplt_epi8(bytes, above_nine));
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(bytes, below_at), _mm_cmplt_epi8(bytes, above_z));
    const int outside = ~_mm_movemask_epi8(_mm_or_si128(digits, letters)) & 0xFFFF;
    if (outside != 0) return at + __builtin_ctz(static_cast<unsigned>(outside));
    at += 16;
  }
#endif
  while (at != end && Is(*at, kKeyword)) ++at;
  return at;
}

namespace {

// One pass of ModelReadStatement with the byte in hand.
class StatementScanner {
 public:
  StatementScanner(ModelStatement& statement, ModelTextReader& reader)
      : st_(statement), reader_(reader) {}

  int Run() {
    if (int r = FindStart(); r != 0) return r;
    if (int r = Collect(st_.keyword, kKeyword); r != 0) return r;
    if (st_.keyword.empty()) return kReadSyntax;
    if (ModelIsNewline(c_)) return kReadStatement;
    if (int r = SkipBlanks(); r != 0) return r;
    if (c_ != ':') {
      if (int r = CollectOption(st_.option); r != 0) return r;
      if (c_ != ':') {
        if (int r = CollectOption(st_.option2); r != 0) return r;
        if (c_ != ':') return kReadSyntax;
      }
    }
    return ReadValue();
  }

 private:
  int Next() { return reader_.ReadByte(c_); }

  // The bytes from the one in hand on that all have `cls` (the one in hand must), at most to the
  // end of the input: their count.
  uint32_t RunOf(uint8_t cls) const {
    const unsigned char* at = reader_.next();
    const unsigned char* end = at + reader_.left();
    while (at != end && Is(*at, cls)) ++at;
    return static_cast<uint32_t>(at - reader_.next()) + 1;
  }
  // The bytes from the one in hand on up to the first that `find` stops at.
  template <class Find>
  uint32_t RunUpTo(Find find) const {
    const unsigned char* at = reader_.next();
    return static_cast<uint32_t>(find(at, at + reader_.left()) - at) + 1;
  }
  // Appends the run of `length` bytes that starts with the one in hand and takes the byte after
  // it in hand.
  int TakeRun(TokenBuffer& part, uint32_t length) {
    if (part.Append(reinterpret_cast<const char*>(reader_.next()) - 1, length) != 0) return kReadNoMemory;
    reader_.Skip(length - 1);
    return 0;
  }

  // Step to the asterisk that opens a statement; lines that open otherwise, and comment lines
  // (asterisk and percent sign), are skipped whole.
  int FindStart() {
    for (;;) {
      if (Next() != 0) return kReadEnd;
      if (c_ == '*') {
        if (Next() != 0) return kReadEnd;
        if (c_ != '%') return 0;
      }
      if (!ModelIsNewline(c_)) {
        reader_.Skip(RunUpTo(FindNewline) - 1);
        if (Next() != 0) return kReadEnd;
      }
    }
  }

  int Collect(TokenBuffer& part, uint8_t cls) {
    if (!Is(c_, cls)) return 0;
    const uint32_t run = cls == kKeyword ? RunUpTo(ModelKeywordRunEnd) : RunOf(cls);
    if (int r = TakeRun(part, run); r != 0) return r;
    return Next() != 0 ? kReadEnd : 0;
  }

  int SkipBlanks() {
    while (ModelIsBlank(c_)) {
      if (Next() != 0) return kReadEnd;
    }
    return 0;
  }

  int CollectOption(TokenBuffer& part) {
    if (int r = Collect(part, kOption); r != 0) return r;
    if (part.empty()) return kReadSyntax;
    return SkipBlanks();
  }

  // The input ran out inside the value: a value left open (quote, parenthesis, brace) means
  // the file was cut off.
  int EndInValue() const {
    return (quoted_ || parens_ != 0 || braces_ != 0) ? kReadCutOff : kReadEnd;
  }

  // A value is one stretch of the text, from its first byte up to the line end that closes it,
  // so it is scanned in place from stop byte to stop byte and appended once, when the scan ends
  // for whatever reason: the part then holds every byte the scan took, as a byte-by-byte copy
  // would, and a value past the part's limit runs out of memory just the same.
  int ReadValue() {
    do {
      if (Next() != 0) return kReadEnd;
    } while (ModelIsBlank(c_));
    const unsigned char* const start = reader_.next() - 1;
    const unsigned char* const end = reader_.next() + reader_.left();
    const unsigned char* at = start;
    ValueStops stops(end);
    // The value holds [start, taken); the reader goes on after `resume`.
    auto finish = [&](const unsigned char* taken, const unsigned char* resume, int result) {
      reader_.Skip(static_cast<uint32_t>(resume - reader_.next()));
      if (st_.value.Append(reinterpret_cast<const char*>(start), static_cast<uint32_t>(taken - start)) != 0) {
        return static_cast<int>(kReadNoMemory);
      }
      return result;
    };
    for (;;) {
      at = stops.From(at);
      if (at == end) return finish(at, at, EndInValue());
      const unsigned char c = *at;
      if (!quoted_ && parens_ == 0 && braces_ == 0 && ModelIsNewline(c)) return finish(at, at + 1, kReadStatement);
      ++at;
      if (reader_.IsLeadByte(c)) {
        // The byte after a lead byte belongs to its character, whatever it is.
        if (at == end) return finish(at, at, EndInValue());
        ++at;
        continue;
      }
      switch (c) {
        case '"':
          quoted_ = !quoted_;
          break;
        case '(':
          if (quoted_) return finish(at, at, kReadSyntax);
          ++parens_;
          break;
        case ')':
          if (quoted_ || parens_ == 0) return finish(at, at, kReadSyntax);
          --parens_;
          break;
        case '{':
          if (quoted_ || parens_ != 0) return finish(at, at, kReadSyntax);
          ++braces_;
          break;
        case '}':
          if (quoted_ || parens_ != 0 || braces_ == 0) return finish(at, at, kReadSyntax);
          --braces_;
          break;
        case '%':
          // Inside quotes a percent sign takes the next byte as it is; a line end cannot follow.
          if (!quoted_) break;
          if (at == end) return finish(at, at, EndInValue());
          if (ModelIsNewline(*at)) return finish(at, at + 1, kReadSyntax);
          ++at;
          break;
        default:
          break;
      }
    }
  }

  ModelStatement& st_;
  ModelTextReader& reader_;
  unsigned char c_ = 0;
  bool quoted_ = false;
  uint32_t parens_ = 0;
  uint32_t braces_ = 0;
};

}  // namespace

int ModelReadStatement(ModelStatement& statement, ModelTextReader& reader) {
  statement.Clear();
  return StatementScanner(statement, reader).Run();
}

}  // namespace zema
