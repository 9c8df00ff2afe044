// The page calls of the document sequence on an instance whose channel keeps what it writes.
#include <gtest/gtest.h>

#include "../../../src/tools/zemahost/job_stream.h"
#include "../pdev_fixture.h"
#include "dlist/records.h"
#include "entry/gr_entries.h"
#include "winsim/testing.h"

namespace zema::gr {
namespace {

using testing::Writes;

class Document : public testing::PdevTest {
 protected:
  std::string Frames() {
    bool ok = false;
    const auto frames = zema::stream::ReadFrames(Writes().bytes, &ok);
    EXPECT_TRUE(ok);
    return zema::stream::CodeList(frames);
  }
  winsim::testing::TestMachine machine_;
};

TEST_F(Document, APageOpenedTwiceIsStartedOnce) {
  ASSERT_TRUE(DrvStartPage(&device_));
  EXPECT_EQ(Frames(), "F3 F3 F4 F0 ");
  ASSERT_TRUE(DrvStartPage(&device_));
  EXPECT_EQ(Frames(), "F3 F3 F4 F0 ");
  ASSERT_TRUE(DrvSendPage(&device_));
  EXPECT_EQ(Frames(), "F3 F3 F4 F0 F5 F1 ");
  EXPECT_EQ(pdev_->page_count, 1);
  ASSERT_TRUE(DrvStartPage(&device_));  // the second page has no job-start text
  EXPECT_EQ(Frames(), "F3 F3 F4 F0 F5 F1 F4 F0 ");
}

TEST_F(Document, AfterAFailedWriteEveryLaterPageFails) {
  ASSERT_TRUE(DrvStartPage(&device_));
  Writes().fail_piece = static_cast<int>(Writes().pieces.size());
  EXPECT_FALSE(DrvSendPage(&device_));
  Writes().fail_piece = -1;
  for (int page = 0; page < 2; ++page) EXPECT_FALSE(DrvStartPage(&device_));
}

// A page whose start fails (here: no memory for its command text) is started again in full by
// the next DrvStartPage: its job-start text and first-page block when it is the first, its
// page-start text always.
TEST_F(Document, AFailedPageStartLeavesTheDocumentAsItWas) {
  struct Case {
    int failing_page;
    const char* frames;  // after the failed page was started again
  };
  for (const Case& c : {Case{1, "F3 F3 F4 F0 "}, Case{2, "F3 F3 F4 F0 F5 F1 F4 F0 "}}) {
    SCOPED_TRACE(c.failing_page);
    TearDown();
    SetUp();
    if (c.failing_page == 2) {
      ASSERT_TRUE(DrvStartPage(&device_));
      ASSERT_TRUE(DrvSendPage(&device_));
    }
    const std::uint32_t flags = pdev_->flags;
    winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_FALSE(DrvStartPage(&device_));
    winsim::testing::ClearFaults();
    EXPECT_EQ(pdev_->flags, flags);
    EXPECT_EQ(pdev_->page_count, c.failing_page - 1);
    ASSERT_TRUE(DrvStartPage(&device_));
    EXPECT_EQ(Frames(), c.frames);
    EXPECT_EQ(pdev_->page_count, c.failing_page);
  }
}

// An aborted document ends its stream with the empty job-aborted frame and leaves the records it
// still held unsent; a document that ends normally adds nothing, and neither does an abort after
// a failed write, whose stream may end inside a frame.
TEST_F(Document, AnAbortedDocumentEndsWithTheAbortFrame) {
  struct Case {
    const char* name;
    FLONG flags;
    bool write_failed;
    const char* frames;
  } cases[] = {
      {"ended", 0, false, "F3 F3 F4 F0 "},
      {"aborted", ED_ABORTDOC, false, "F3 F3 F4 F0 F6 "},
      {"aborted after a failed write", ED_ABORTDOC, true, "F3 F3 F4 F0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    pdev_->flags |= kPdevDocStarted;
    ASSERT_TRUE(DrvStartPage(&device_));
    if (c.write_failed) pdev_->flags |= kPdevWriteError;
    ASSERT_TRUE(DrvEndDoc(&device_, c.flags));
    EXPECT_EQ(Frames(), c.frames);
    EXPECT_EQ(pdev_->flags & kPdevDocStarted, 0u);
  }
}

// With blank pages skipped, a first page that draws nothing leaves only the job-start frames and
// the next page is whole; a page that draws writes its page-start text ahead of its records.
TEST_F(Document, ABlankPageIsLeftOutWhenBlankPagesAreSkipped) {
  struct Case {
    const char* name;
    std::uint32_t skip;
    bool drawn;
    const char* frames;  // after the first page and a drawn second one
  } cases[] = {
      {"blank, kept", 0, false, "F3 F3 F4 F0 F5 F1 F4 F0 F5 F1 "},
      {"blank, skipped", 1, false, "F3 F3 F4 F0 F5 F1 "},
      {"drawn, skip on", 1, true, "F3 F3 F4 F0 F5 F1 F4 F0 F5 F1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    pdev_->skip_blank_pages = c.skip;
    for (bool drawn : {c.drawn, true}) {
      ASSERT_TRUE(DrvStartPage(&device_));
      if (drawn) {
        ASSERT_TRUE(DListPutTimeComment(&pdev_->channel, "Drawn : "));
      }
      ASSERT_TRUE(DrvSendPage(&device_));
    }
    EXPECT_EQ(Frames(), c.frames);
    EXPECT_EQ(pdev_->page_count, 2);
  }
}

TEST_F(Document, EveryEntryRefusesAnInvalidInstance) {
  SURFOBJ stale = device_;
  stale.dhpdev = nullptr;
  SetLastError(0);
  EXPECT_FALSE(DrvStartPage(&stale));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DrvSendPage(&stale));
  EXPECT_FALSE(DrvEndDoc(&stale, 0));
  EXPECT_EQ(DrvEnableSurface(nullptr), nullptr);
  EXPECT_FALSE(DrvResetPDEV(reinterpret_cast<DHPDEV>(pdev_), nullptr));
  // Before a document a reset carries nothing.
  Pdev* other = PdevCreate();
  EXPECT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(pdev_), reinterpret_cast<DHPDEV>(other)));
  EXPECT_EQ(other->flags, 0u);
  PdevDestroy(other);
}

}  // namespace
}  // namespace zema::gr
