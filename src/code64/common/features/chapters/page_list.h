// The page-list text a person types on the chapter page (or an application hands the settings
// API): page numbers and ranges separated by commas, such as "3-5,1,9". The parser is strict and
// works on a copy: a text it refuses gives the message id that says why and leaves the caller's
// entries alone. Bounds: pages 1 to 30000, at most `capacity` pages or ranges (the entry array's
// size) and never more than the 512 numbers one input can hold.
#pragma once

#include <cstdint>

namespace zema {

inline constexpr int kPageListNumbers = 512;
inline constexpr int kPageTextChars = 16;
inline constexpr int kFirstPage = 1;
inline constexpr int kLastPage = 30000;

// Messages of a refusal (UI resource string ids).
inline constexpr int kMsgPageListChars = 12049;     // a character other than digits, "," and "-"
inline constexpr int kMsgPageListMalformed = 10073;  // a malformed range, or a page outside 1-30000
inline constexpr int kMsgPageListTooMany = 10065;   // more pages than the list holds

// Kind 3 (designated pages) keeps each range whole as one number with its text; every other
// kind expands a range into its pages.
inline constexpr int kChapterKindDesignated = 3;

// One input's page numbers, ascending after ChapterSortPages, ended by the first 0; for
// designated pages each number's text, "%d" or "%d-%d".
struct PageList {
  std::int32_t numbers[kPageListNumbers];
  char16_t texts[kPageListNumbers][kPageTextChars];
  int count;
};

// 0 when every character of the text is a digit, "," or "-"; else kMsgPageListChars.
int ChapterCheckPageChars(const char16_t* text);

// Fills `out` (cleared first) from the text: the number of pages or ranges collected (0 for an
// empty text), or -1 with the refusal's message id in `message`. The text is read up to its
// terminator or `max_chars` characters, whichever comes first.
int ChapterParsePageList(const char16_t* text, int max_chars, int kind, int capacity, PageList* out, int* message);

// Ascending by page number (a Shell sort with halving gaps); the texts move with their numbers
// for kind 3; the slots from `count` on are cleared.
void ChapterSortPages(PageList* list, int count, int kind);

// 1 when the page is among the numbers before the first 0, else 0.
int ChapterPageListed(const PageList& list, int page);

// The first and last page of a designated entry's text ("7" gives 7 and 7); false when the text
// does not hold one or two numbers of 1-30000.
bool ChapterRangeOfText(const char16_t* text, int* first, int* last);

}  // namespace zema
