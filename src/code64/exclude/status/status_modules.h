// The module operations the settings API drives: the colour-matching profiles of the colour
// module, the chapter list's additions, deletions and entries, and the comparison of two chapter
// tables the update after a status set asks for.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

enum DrvModuleOp : std::int32_t {
  kModuleProfileCount = 0,   // a0 <- number of colour-matching profiles
  kModuleLoadProfile = 1,    // profile a0 into the colour settings; mode text into `text`
  kModuleChapterAdd = 2,     // pages a0 (to a2) merged; a3 <- 0 merged, 1 refused
  kModuleChapterDelete = 3,  // entry a0 deleted; a1 <- 0 done, 1 no such entry
  kModuleChapterClear = 4,   // a0 <- result of clearing every entry
  kModuleChapterEntry = 5,   // entry a0: a1 page, a2 kind, a3 tray, a4 print, a5 last page
  kModuleChapterDiffer = 6,  // a2 <- 1 when tables[0] and tables[1] differ
};

struct DrvModuleRecord {
  std::uint32_t a[6];
  char16_t* text;             // operation 1: the caller's wide-text buffer
  std::uint32_t text_chars;   // its size in characters
  const std::uint8_t* tables[2];  // operation 6: the table before and the current one
};

// 1 done, 0 not done or an unknown operation.
std::int32_t DrvModuleOperation(DriverContext* context, std::int32_t operation, DrvModuleRecord* record);

}  // namespace zema
