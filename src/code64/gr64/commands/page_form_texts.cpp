/*
 * Keeps one process-wide table of three texts, each tied to a fixed key and string id. The texts
 * are replaced in bulk by row position or singly by key, and read back by key as a copy, so no
 * caller holds a pointer into the table once the lock is released.
 */
#include "commands/page_form_texts.h"

#include <cstring>
#include <mutex>

namespace zema::gr {
namespace {

struct TextRow {
  std::uint16_t key;
  std::uint16_t string_id;
  char16_t text[kEscapeTextChars];
};
// Device contexts of several threads may start documents at once: the rows are read and written
// whole under the lock.
std::mutex texts_lock;
TextRow texts[kEscapeTextRows] = {{731, 15000, {}}, {733, 15001, {}}, {735, 15002, {}}};

}  // namespace

void GrStoreEscapeTexts(const std::uint8_t* block, std::uint32_t size) {
  if (!block) return;
  std::lock_guard<std::mutex> hold(texts_lock);
  for (int row = 0; row < kEscapeTextRows; ++row) {
    const std::uint64_t end = std::uint64_t{kEscapeTextRecordBytes} * static_cast<std::uint64_t>(row + 1);
    if (end > size) break;
    // Skips the record's key and string id, which are not compared with the row's: row 1 ends at
    // 1052, so its text starts at 530.
    const std::uint8_t* field = block + end - kEscapeTextRecordBytes + 4;
    char16_t text[kEscapeTextChars] = {};
    std::memcpy(text, field, sizeof text);
    text[kEscapeTextChars - 1] = u'\0';
    std::memcpy(texts[row].text, text, sizeof text);
  }
}

bool GrEscapeText(std::uint16_t key, char16_t* text, int chars, std::uint16_t* string_id) {
  std::lock_guard<std::mutex> hold(texts_lock);
  for (const TextRow& row : texts) {
    if (row.key != key || key == 0) continue;
    if (string_id) *string_id = row.string_id;
    // Without a buffer the call only looks up the key and string id.
    if (text && chars > 0) {
      int n = 0;
      for (; n < chars - 1 && row.text[n]; ++n) text[n] = row.text[n];
      text[n] = u'\0';
    }
    return true;
  }
  return false;
}

bool GrSetEscapeText(std::uint16_t key, const char16_t* text) {
  std::lock_guard<std::mutex> hold(texts_lock);
  for (TextRow& row : texts) {
    if (row.key != key || key == 0) continue;
    int n = 0;
    for (; text && n < kEscapeTextChars - 1 && text[n]; ++n) row.text[n] = text[n];
    // Clears the old text's tail; n is at most 260, so a terminator remains, and a null text
    // empties the row.
    std::memset(row.text + n, 0, sizeof row.text - n * sizeof(char16_t));
    return true;
  }
  return false;
}

}  // namespace zema::gr
