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
    ASSERT_NE(machine_.AddPrinter(), nullptr);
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
      if (call.name == "DrvStartPage" || call.name == "DrvSendPage") calls += call.name + " ";
      if (call.name == "DrvEndDoc") calls += call.name + (call.detail.empty() ? "" : "(" + call.detail + ")") + " ";
    }
    return calls;
  }

  testing::DriverMachine machine_;
};

// Each case prints `full_pages` whole pages, opens one more and draws on it, then leaves the
// document by `leave`, whose answer must be positive.
TEST_F(DocumentEnd, ADocumentLeftInsideAPageLeavesAJobThatReadsWhole) {
  struct Case {
    const char* name;
    int full_pages;
    std::function<int(HDC&)> leave;
    const char* calls;  // of the driver, once the page is open
    bool aborted;
    int pages;  // pages the job stream holds (the open one included when it was aborted)
  } cases[] = {
      {"EndDoc inside the first page", 0, [](HDC& dc) { return EndDoc(dc); },
       "DrvSendPage DrvEndDoc ", false, 1},
      {"EndDoc inside the second page", 1, [](HDC& dc) { return EndDoc(dc); },
       "DrvSendPage DrvEndDoc ", false, 2},
      {"DeleteDC inside the first page", 0,
       [](HDC& dc) {
         const BOOL deleted = DeleteDC(dc);
         dc = nullptr;
         return deleted ? 1 : 0;
       },
       "DrvEndDoc(abort) ", true, 1},
      {"AbortDoc inside the first page", 0, [](HDC& dc) { return AbortDoc(dc); }, "DrvEndDoc(abort) ",
       true, 1},
      {"AbortDoc inside the second page", 1, [](HDC& dc) { return AbortDoc(dc); }, "DrvEndDoc(abort) ",
       true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc{sizeof(DOCINFOW), u"Left open", nullptr, nullptr, 0};
    const int id = StartDocW(dc, &doc);
    ASSERT_GT(id, 0);
    for (int page = 0; page < c.full_pages; ++page) {
      ASSERT_GT(StartPage(dc), 0);
      PatBlt(dc, 100, 100, 400, 50, BLACKNESS);
      ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(StartPage(dc), 0);
    PatBlt(dc, 100, 300, 400, 50, BLACKNESS);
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
