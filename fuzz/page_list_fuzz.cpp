// The chapter page list over arbitrary text: the list a person types or an application hands in
// is outside input, so any text either gives pages of 1-30000 within the list's bounds, each
// once (a designated range once per range, with a text that reads back as its pages), or is
// refused with its message and nothing collected.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "features/chapters/page_list.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zema;
  if (size < 2) return 0;
  const int kind = data[0] % 4;
  const int capacity = data[1] * 3;
  // One character per byte, so the digits, "," and "-" the grammar reads come often.
  char16_t text[600] = {};
  const std::size_t length = std::min<std::size_t>(size - 2, 599);
  for (std::size_t i = 0; i < length; ++i) text[i] = data[2 + i] == 0 ? u'x' : static_cast<char16_t>(data[2 + i]);
  const int max_chars = static_cast<int>(length) - (data[1] & 1);

  auto list = std::make_unique<PageList>();
  int message = 0;
  const int count = ChapterParsePageList(text, max_chars, kind, capacity, list.get(), &message);
  if (count < 0) {
    Check(message == kMsgPageListChars || message == kMsgPageListMalformed || message == kMsgPageListTooMany);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(list.get());
    for (std::size_t i = 0; i < sizeof(PageList); ++i) Check(bytes[i] == 0);
    return 0;
  }
  Check(message == 0 && count == list->count && count <= kPageListNumbers);
  std::set<int> seen;
  for (int i = 0; i < count; ++i) {
    const int page = list->numbers[i];
    Check(page >= kFirstPage && page <= kLastPage);
    int first = 0, last = 0;
    Check(ChapterRangeOfText(list->texts[i], &first, &last));
    Check(first == page && last >= first);
    if (kind != kChapterKindDesignated) {
      Check(first == last);
      Check(seen.insert(page).second);
    }
  }
  for (int i = count; i < kPageListNumbers; ++i) Check(list->numbers[i] == 0);
  ChapterSortPages(list.get(), count, kind);
  for (int i = 1; i < count; ++i) Check(list->numbers[i - 1] <= list->numbers[i]);
  // Only a designated range's text travels with its number (a page's text is its number anyway).
  for (int i = 0; kind == kChapterKindDesignated && i < count; ++i) {
    int first = 0, last = 0;
    Check(ChapterRangeOfText(list->texts[i], &first, &last) && first == list->numbers[i]);
  }
  return 0;
}
