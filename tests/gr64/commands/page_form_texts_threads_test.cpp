// The page-number texts are one table for the whole process: device instances of several threads
// store a texts block at the start of their documents and reload single rows while they write the
// page-number form. A row read at any moment is one whole text that some thread put there, never
// the start of one text and the end of another.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "commands/page_form_texts.h"

namespace zema::gr {
namespace {

constexpr std::uint16_t kKeys[kEscapeTextRows] = {731, 733, 735};

// A block of three whole records whose texts are `length` times `letter`.
std::vector<std::uint8_t> Block(char16_t letter, int length) {
  std::vector<std::uint8_t> block(kEscapeTextRows * kEscapeTextRecordBytes, 0);
  const std::u16string text(static_cast<std::size_t>(length), letter);
  for (int row = 0; row < kEscapeTextRows; ++row)
    std::memcpy(block.data() + row * kEscapeTextRecordBytes + 4, text.data(), text.size() * sizeof(char16_t));
  return block;
}

// True when `text` is one letter repeated, as every writer writes it.
bool Whole(const std::u16string& text) {
  return text.empty() || text.find_first_not_of(text[0]) == std::u16string::npos;
}

TEST(PageFormTextsThreads, RowsReadWhileOtherThreadsStoreAndReloadThemAreWholeTexts) {
  constexpr int kWriters = 2, kReloaders = 2, kReaders = 2, kRounds = 300;
  std::atomic<int> torn{0}, missing{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kWriters; ++t) {
    threads.emplace_back([t] {
      // Texts of different lengths, so a row written over by a shorter one would show the rest.
      const std::vector<std::uint8_t> block = Block(static_cast<char16_t>(u'A' + t), t == 0 ? kEscapeTextChars - 1 : 7);
      for (int round = 0; round < kRounds; ++round)
        GrStoreEscapeTexts(block.data(), static_cast<std::uint32_t>(block.size()));
    });
  }
  for (int t = 0; t < kReloaders; ++t) {
    threads.emplace_back([t, &missing] {
      const std::u16string text(static_cast<std::size_t>(t == 0 ? 3 : 200), static_cast<char16_t>(u'r' + t));
      for (int round = 0; round < kRounds; ++round) {
        std::uint16_t string_id = 0;
        const std::uint16_t key = kKeys[round % kEscapeTextRows];
        if (!GrEscapeText(key, nullptr, 0, &string_id) || string_id == 0 || !GrSetEscapeText(key, text.c_str()))
          ++missing;
      }
    });
  }
  for (int t = 0; t < kReaders; ++t) {
    threads.emplace_back([&torn, &missing] {
      for (int round = 0; round < kRounds; ++round) {
        char16_t text[kEscapeTextChars] = {};
        if (!GrEscapeText(kKeys[round % kEscapeTextRows], text, kEscapeTextChars, nullptr))
          ++missing;
        else if (!Whole(text))
          ++torn;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(torn.load(), 0) << "a row mixed two texts";
  EXPECT_EQ(missing.load(), 0);
}

}  // namespace
}  // namespace zema::gr
