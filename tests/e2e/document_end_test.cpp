// A document that an application ends, deletes or aborts while a page is open: the driver hears
// the page's end before the document's, or the job's abort, and the job left in the spooler
// always reads whole with zemadump: complete, or marked as aborted.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../common/driver_machine.h"
#include "../../src/tools/zemadump/job_stream.h"
#include "../../src/tools/zemahost/job_stream.h"
#include "items/item_ids.h"
#include "print_page.h"
#include "winsim/gdi.h"
#include "winsim/testing_gdi.h"

namespace zema {
namespace {

struct DumpRun {
  int status = -1;
  std::string out;
};

class DocumentEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine_.InstallStandIn("zemagr.dll"));
    ASSERT_TRUE(machine_.InstallStandIn("zemaspl.dll"));
    ASSERT_TRUE(machine_.InstallDriver());
    printer_ = machine_.AddPrinter();
    ASSERT_NE(printer_, nullptr);
  }

  std::filesystem::path JobFile(int id) const { return machine_.root() / "spooler/jobs" / (std::to_string(id) + ".zjs"); }

  // zemadump run on the job's file, as a person would run it.
  static DumpRun Dump(const std::filesystem::path& file) {
    DumpRun run;
    FILE* pipe = popen((std::string(ZEMA_BIN_DIR_PATH) + "/zemadump " + file.string() + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> chunk;
    while (fgets(chunk.data(), chunk.size(), pipe)) run.out += chunk.data();
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  // The driver's document and page calls, in order, with DrvEndDoc's abort noted.
  static std::string DocumentCalls() {
    std::string calls;
    for (const auto& call : winsim::testing::DdiCallLog()) {
      if (call.name == "DrvStartPage" || call.name == "DrvSendPage" || call.name == "DrvStartBanding")
        calls += call.name + " ";
      if (call.name == "DrvEndDoc") calls += call.name + (call.detail.empty() ? "" : "(" + call.detail + ")") + " ";
    }
    return calls;
  }

  testing::DriverMachine machine_;
  HANDLE printer_ = nullptr;
};

// Each case prints `full_pages` whole pages, opens one more and draws on it when `open_page`
// says so, then leaves the document by `leave`, whose answer must be positive. Raster pages are
// drawn into bands that GDI plays at the page's end, so their page reaches the driver only then.
TEST_F(DocumentEnd, ADocumentLeftInsideAPageLeavesAJobThatReadsWhole) {
  const auto end_doc = [](HDC& dc) { return EndDoc(dc); };
  const auto abort_doc = [](HDC& dc) { return AbortDoc(dc); };
  const auto delete_dc = [](HDC& dc) {
    const BOOL deleted = DeleteDC(dc);
    dc = nullptr;
    return deleted ? 1 : 0;
  };
  struct Case {
    const char* name;
    bool raster;
    int full_pages;
    bool open_page;
    std::function<int(HDC&)> leave;
    const char* calls;  // of the driver, from the leaving call on
    bool aborted;
    int pages;  // pages the job stream holds (the open one included when it was aborted)
  } cases[] = {
      {"EndDoc inside the first page", false, 0, true, end_doc, "DrvSendPage DrvEndDoc ", false, 1},
      {"EndDoc inside the second page", false, 1, true, end_doc, "DrvSendPage DrvEndDoc ", false, 2},
      {"EndDoc inside a raster page", true, 1, true, end_doc, "DrvStartBanding DrvEndDoc ", false, 2},
      {"DeleteDC inside the first page", false, 0, true, delete_dc, "DrvEndDoc(abort) ", true, 1},
      {"DeleteDC inside a raster page", true, 0, true, delete_dc, "DrvEndDoc(abort) ", true, 1},
      {"DeleteDC between pages", false, 1, false, delete_dc, "DrvEndDoc(abort) ", true, 1},
      {"AbortDoc inside the first page", false, 0, true, abort_doc, "DrvEndDoc(abort) ", true, 1},
      {"AbortDoc inside the second page", false, 1, true, abort_doc, "DrvEndDoc(abort) ", true, 2},
      {"AbortDoc inside a raster page", true, 1, true, abort_doc, "DrvEndDoc(abort) ", true, 2},
      {"AbortDoc between pages", false, 1, false, abort_doc, "DrvEndDoc(abort) ", true, 1},
      {"AbortDoc between raster pages", true, 2, false, abort_doc, "DrvEndDoc(abort) ", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Raster pages at 300 dpi keep the bands small.
    const std::vector<std::uint8_t> devmode =
        c.raster ? testing::DriverDevmode(printer_, {{item::zdmImagePrint, 1},
                                                     {item::dmPrintQuality, 300},
                                                     {item::zdmDstResolutionW, 300},
                                                     {item::zdmDstResolutionH, 300}})
                 : std::vector<std::uint8_t>{};
    ASSERT_EQ(devmode.empty(), !c.raster);
    HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr,
                       devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()));
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc{sizeof(DOCINFOW), u"Left open", nullptr, nullptr, 0};
    const int id = StartDocW(dc, &doc);
    ASSERT_GT(id, 0);
    for (int page = 0; page < c.full_pages; ++page) {
      ASSERT_GT(StartPage(dc), 0);
      PatBlt(dc, 100, 100, 400, 50, BLACKNESS);
      ASSERT_GT(EndPage(dc), 0);
    }
    if (c.open_page) {
      ASSERT_GT(StartPage(dc), 0);
      PatBlt(dc, 100, 300, 400, 50, BLACKNESS);
    }
    winsim::testing::ClearDdiCallLog();
    EXPECT_GT(c.leave(dc), 0);
    EXPECT_EQ(DocumentCalls(), c.calls);
    if (dc) DeleteDC(dc);

    const std::vector<std::uint8_t> bytes = stream::ReadFileBytes(JobFile(id));
    const zemadump::StreamReport report = zemadump::ReadJobStream(bytes, nullptr);
    EXPECT_TRUE(report.valid) << report.problem << " at " << report.offset;
    EXPECT_EQ(report.aborted, c.aborted);
    EXPECT_EQ(report.pages, c.pages);
    const DumpRun run = Dump(JobFile(id));
    EXPECT_EQ(run.status, zemadump::kStreamValid) << run.out;
    EXPECT_NE(run.out.find(c.aborted ? " records: aborted\n" : " records: valid\n"), std::string::npos) << run.out;
  }
}

// A document aborted before its first page leaves a job that says only that.
TEST_F(DocumentEnd, AbortDocBeforeAnyPageLeavesOnlyTheAbort) {
  HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW doc{sizeof(DOCINFOW), u"Nothing", nullptr, nullptr, 0};
  const int id = StartDocW(dc, &doc);
  ASSERT_GT(id, 0);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_LE(EndDoc(dc), 0) << "the document is over";
  DeleteDC(dc);
  bool ok = false;
  const auto frames = stream::ReadFrames(stream::ReadFileBytes(JobFile(id)), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(stream::CodeList(frames), "F6 ");
}

}  // namespace
}  // namespace zema
