// One page printed through winsim's printer DC, and the frames of the job it leaves in the
// spooler: what the end-to-end tests print to read the job text back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../src/tools/zemahost/job_stream.h"
#include "winsim/gdi.h"
#include "winsim/win32.h"

namespace zema::testing {

// Prints one page with a black bar on `dc` as a document named `title` and deletes the DC;
// answers the job id (0 when the document did not start).
inline int PrintOnePage(HDC dc, const char16_t* title) {
  DOCINFOW doc{sizeof(DOCINFOW), title, nullptr, nullptr, 0};
  const int id = StartDocW(dc, &doc);
  EXPECT_GT(id, 0);
  EXPECT_GT(StartPage(dc), 0);
  PatBlt(dc, 100, 100, 400, 50, BLACKNESS);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  return id > 0 ? id : 0;
}

// The frames of job `id` of the machine whose root is `root`; a stream that does not read
// whole fails the test.
inline std::vector<stream::StreamFrame> ReadJobFrames(const std::filesystem::path& root, int id) {
  bool ok = false;
  auto frames = stream::ReadFrames(stream::ReadFileBytes(root / "spooler/jobs" / (std::to_string(id) + ".zjs")), &ok);
  EXPECT_TRUE(ok);
  return frames;
}

}  // namespace zema::testing
