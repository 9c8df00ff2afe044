// One page printed through winsim's printer DC, and the frames of the job it leaves in the
// spooler: what the end-to-end tests print to read the job text back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../../src/tools/zemahost/job_stream.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "items/item_access.h"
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

// The printer's settings with `items` set in the order given, as an application gets them from
// the driver's sheets (private part included); empty when no context opens on `printer`.
inline std::vector<std::uint8_t> DriverDevmode(HANDLE printer, const std::vector<std::pair<int, ItemValue>>& items) {
  DriverContext* context = ContextOpen(printer, printer, kClassRenderingAsPassed);
  EXPECT_NE(context, nullptr);
  if (!context) return {};
  for (const auto& [id, value] : items) ItemSetValue(context, id, value);
  std::vector<std::uint8_t> devmode(ContextGetDevmode(context), ContextGetDevmode(context) + DevmodeGetSize());
  ContextRelease(context, kReleaseDestroy);
  auto* head = reinterpret_cast<DEVMODEW*>(devmode.data());
  head->dmSize = static_cast<WORD>(DevmodeGetPublicSize());
  head->dmDriverExtra = static_cast<WORD>(DevmodeGetPrivateSize());
  return devmode;
}

}  // namespace zema::testing
