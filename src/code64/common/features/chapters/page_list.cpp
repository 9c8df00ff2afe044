/*
 * Turns typed page text into a list of page numbers, sorts and searches that list, and reads a
 * stored range text back into its two bounds. Parsing works on a copy in two passes: ranges are
 * collected and cut out first, then single pages are read from what is left, so the result is not
 * in typing order ("1,3-5" gives 3, 4, 5, 1). One Collector carries the output and the set of
 * pages seen through both passes, and a refusal wipes whatever was gathered. Sorting is a separate
 * step that the parser leaves to its caller.
 */
#include "features/chapters/page_list.h"

#include <bitset>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace zema {
namespace {

constexpr std::size_t kNoPosition = std::u16string::npos;
// A number is read no further than this: it is refused as out of range either way, and the
// reading cannot overflow however many digits the text holds.
constexpr int kNumberCeiling = 1000000;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Decimal digits of [from, to); an empty number reads as 0.
int PageNumber(const std::u16string& text, std::size_t from, std::size_t to) {
  int value = 0;
  for (std::size_t i = from; i < to && i < text.size(); ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > kNumberCeiling) value = kNumberCeiling;
  }
  return value;
}

// Pages are 1-30000 here, so "%d-%d" takes at most 11 characters of the 16.
void FormatPages(char16_t* out, int first, int last) {
  char narrow[2 * kPageTextChars] = {};
  if (first == last) std::snprintf(narrow, sizeof narrow, "%d", first);
  else std::snprintf(narrow, sizeof narrow, "%d-%d", first, last);
  // The buffer starts zeroed, so this also fills the rest of the slot with zeros after the text.
  for (int i = 0; i < kPageTextChars - 1; ++i) out[i] = static_cast<unsigned char>(narrow[i]);
  out[kPageTextChars - 1] = 0;
}

// One input being collected: the numbers, a set of the pages already collected, the bounds.
struct Collector {
  PageList* out;
  int capacity;
  // One bit per page with index 0 unused, hence the extra bit that gives page 30000 its place.
  std::bitset<kLastPage + 1> seen;

  bool Full() const { return out->count >= kPageListNumbers; }
  // Checks nothing itself: the caller must have tested Full() and kept the page within 1-30000, or
  // the writes leave the arrays.
  void Add(int page, int first, int last) {
    out->numbers[out->count] = page;
    FormatPages(out->texts[out->count], first, last);
    ++out->count;
    seen.set(static_cast<std::size_t>(page));
  }
};

int Refuse(PageList* out, int* message, int id) {
  std::memset(out, 0, sizeof *out);
  if (message) *message = id;
  return -1;
}

}  // namespace

int ChapterCheckPageChars(const char16_t* text) {
  for (const char16_t* c = text; c && *c; ++c)
    if (!IsDigit(*c) && *c != u',' && *c != u'-') return kMsgPageListChars;
  return 0;
}

int ChapterParsePageList(const char16_t* text, int max_chars, int kind, int capacity, PageList* out, int* message) {
  if (!out) return -1;
  std::memset(out, 0, sizeof *out);
  if (message) *message = 0;
  std::u16string s;
  for (int i = 0; text && i < max_chars && text[i]; ++i) s.push_back(text[i]);
  for (char16_t c : s)
    if (!IsDigit(c) && c != u',' && c != u'-') return Refuse(out, message, kMsgPageListChars);
  Collector list{out, capacity < 0 ? 0 : capacity, {}};

  // Ranges first, each cut out of the text once collected.
  for (std::size_t rest = 0;;) {
    const std::size_t dash = s.find(u'-', rest);
    if (dash == kNoPosition) break;
    // Every piece before `rest` is already free of dashes, so a dash right at `rest` has no first
    // number ("-5"); the other tests catch a missing last number ("3-", "3-,4", "3--4").
    if (dash == rest || dash + 1 == s.size() || s[dash + 1] == u',' || s[dash + 1] == u'-')
      return Refuse(out, message, kMsgPageListMalformed);
    const std::size_t comma = dash == 0 ? kNoPosition : s.rfind(u',', dash - 1);
    if (comma == 0) return Refuse(out, message, kMsgPageListMalformed);
    const std::size_t start_at = comma == kNoPosition ? 0 : comma + 1;
    const std::size_t next_comma = s.find(u',', dash + 1);
    const std::size_t end_at = next_comma == kNoPosition ? s.size() : next_comma;
    // A second dash before the next comma means a piece such as "1-2-3".
    if (s.find(u'-', dash + 1) < end_at) return Refuse(out, message, kMsgPageListMalformed);
    int first = PageNumber(s, start_at, dash), last = PageNumber(s, dash + 1, end_at);
    // A range typed backwards is accepted: "5-3" is read as 3 to 5.
    if (first > last) std::swap(first, last);
    if (first < kFirstPage || last > kLastPage) return Refuse(out, message, kMsgPageListMalformed);
    if (kind == kChapterKindDesignated) {
      if (list.Full()) return Refuse(out, message, kMsgPageListTooMany);
      // The range is filed under its first page without asking `seen`, so "3-5,3-7" keeps two
      // entries numbered 3.
      list.Add(first, first, last);
      if (out->count > list.capacity) return Refuse(out, message, kMsgPageListTooMany);
    } else {
      // Stops one page past the capacity, which is what the test after the loop detects: with
      // capacity 2, "3-9" adds 3, 4 and 5 and is refused. Pages already seen take no room.
      for (int page = first; page <= last && out->count <= list.capacity; ++page) {
        if (list.seen.test(static_cast<std::size_t>(page))) continue;
        if (list.Full()) return Refuse(out, message, kMsgPageListTooMany);
        list.Add(page, page, page);
      }
      if (out->count > list.capacity) return Refuse(out, message, kMsgPageListTooMany);
    }
    if (next_comma != kNoPosition) {
      // The range goes together with the comma after it: "3-5,1,9" becomes "1,9", and the next
      // search starts at the "1".
      s.erase(start_at, next_comma + 1 - start_at);
    } else {
      // The last piece takes the comma before it instead: "1,3-5" becomes "1".
      s.erase(start_at == 0 ? 0 : start_at - 1);
    }
    rest = start_at < s.size() ? start_at : s.size();
  }

  // Single pages on what is left: a final "," ends the list, an empty number anywhere else is 0.
  for (std::size_t at = 0; !s.empty();) {
    const std::size_t comma = s.find(u',', at);
    const std::size_t end = comma == kNoPosition ? s.size() : comma;
    if (end == at) {
      // "1," ends here with `at` at 2, past the comma, while a lone "," still has `at` at 0 and is
      // refused.
      if (comma == kNoPosition && at > 0) break;
      return Refuse(out, message, kMsgPageListMalformed);
    }
    const int page = PageNumber(s, at, end);
    if (page < kFirstPage || page > kLastPage) return Refuse(out, message, kMsgPageListMalformed);
    // A repeated page is skipped silently. For designated pages only a range's first page is
    // marked, so after "3-5" a single 3 is dropped but a single 4 is kept.
    if (!list.seen.test(static_cast<std::size_t>(page))) {
      if (list.Full()) return Refuse(out, message, kMsgPageListTooMany);
      list.Add(page, page, page);
    }
    if (comma == kNoPosition) break;
    at = comma + 1;
  }
  return out->count;
}

void ChapterSortPages(PageList* list, int count, int kind) {
  if (!list) return;
  if (count > kPageListNumbers) count = kPageListNumbers;
  for (int gap = count / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < count; ++i) {
      for (int j = i - gap; j >= 0 && list->numbers[j] > list->numbers[j + gap]; j -= gap) {
        std::swap(list->numbers[j], list->numbers[j + gap]);
        // For other kinds the texts stay in their slots, so after sorting texts[i] need not belong
        // to numbers[i].
        if (kind == kChapterKindDesignated) std::swap(list->texts[j], list->texts[j + gap]);
      }
    }
  }
  // Clearing the tail guarantees the 0 that ends a list shorter than 512. A negative count sorts
  // nothing and clears every slot, but leaves the stored count alone.
  for (int i = count < 0 ? 0 : count; i < kPageListNumbers; ++i) {
    list->numbers[i] = 0;
    std::memset(list->texts[i], 0, sizeof list->texts[i]);
  }
  if (count >= 0) list->count = count;
}

int ChapterPageListed(const PageList& list, int page) {
  for (int i = 0; i < kPageListNumbers && list.numbers[i] != 0; ++i)
    if (list.numbers[i] == page) return 0;
  return 1;
}

bool ChapterRangeOfText(const char16_t* text, int* first, int* last) {
  if (!text) return false;
  int numbers[2] = {0, 0}, index = 0, digits = 0;
  // `digits` counts the current number only and restarts at the dash, so "7-" fails at the end and
  // "-7" at once; a second dash falls to the refusal. The bounds keep their written order, and the
  // outputs are set only on success.
  for (int i = 0; i < kPageTextChars && text[i]; ++i) {
    const char16_t c = text[i];
    if (IsDigit(c)) {
      numbers[index] = numbers[index] * 10 + (c - u'0');
      if (numbers[index] > kNumberCeiling) numbers[index] = kNumberCeiling;
      ++digits;
    } else if (c == u'-' && index == 0 && digits > 0) {
      index = 1;
      digits = 0;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  if (index == 0) numbers[1] = numbers[0];
  for (int n : numbers)
    if (n < kFirstPage || n > kLastPage) return false;
  if (first) *first = numbers[0];
  if (last) *last = numbers[1];
  return true;
}

}  // namespace zema
