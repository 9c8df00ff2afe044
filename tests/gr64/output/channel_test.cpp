// The chunk buffer and the write path of the output channel.
#include <gtest/gtest.h>

#include "../../../src/tools/zemahost/job_stream.h"
#include "../pdev_fixture.h"
#include "output/channel_paths.h"

namespace zema::gr {
namespace {

using testing::PdevTest;
using testing::Writes;

// Records are reserved in a chain of chunks and reach the library only when the channel is
// flushed, each chunk as one frame; a write goes out in pieces of at most 4096 bytes. The tests
// drive the instance's channel directly and watch two things: the channel's own counters and
// pointers, and the log behind Writes(), which keeps the bytes and the piece sizes. That log can
// be told to fail at a chosen piece. The last test needs no channel and checks the search of a
// path list for a folder.
class Channel : public PdevTest {};

// Decodes everything logged so far, not just the latest flush, and fails the test if the bytes do
// not read as frames.
std::vector<zema::stream::StreamFrame> Frames() {
  bool ok = false;
  auto frames = zema::stream::ReadFrames(Writes().bytes, &ok);
  EXPECT_TRUE(ok);
  return frames;
}

TEST_F(Channel, ARecordThatExactlyFillsTheRestOfAChunkGoesIntoANewOne) {
  ASSERT_NE(ChannelAllocRecord(channel(), kChunkDataSize - 4), nullptr);
  EXPECT_EQ(channel()->current, channel()->head);
  // Four bytes are left and four are asked for, yet the record moves on: a record must leave some
  // room behind it. The skipped bytes are not counted, so the total is (kChunkDataSize - 4) + 4.
  ASSERT_NE(ChannelAllocRecord(channel(), 4), nullptr);
  EXPECT_NE(channel()->current, channel()->head);
  EXPECT_EQ(channel()->record_count, 2);
  EXPECT_EQ(channel()->buffered_bytes, kChunkDataSize);
}

TEST_F(Channel, ALargeFirstRecordLeavesTheFirstChunkEmpty) {
  auto* record = ChannelAllocRecord(channel(), 12000);
  ASSERT_NE(record, nullptr);
  std::memset(record, 0x5A, 12000);
  ASSERT_TRUE(ChannelFlush(channel()));
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].type, 0xF5);
  // The head chunk is written even though it holds nothing, so readers of the stream must accept
  // an empty frame.
  EXPECT_TRUE(frames[0].bytes.empty());
  EXPECT_EQ(frames[1].bytes, std::vector<std::uint8_t>(12000, 0x5A));
  // The flush empties the buffer; a flush of nothing writes nothing.
  EXPECT_EQ(channel()->buffered_bytes, 0u);
  EXPECT_EQ(channel()->current, channel()->head);
  Writes().bytes.clear();
  EXPECT_TRUE(ChannelFlush(channel()));
  EXPECT_TRUE(Writes().bytes.empty());
}

TEST_F(Channel, WritesGoOutInPiecesAndAShortPieceFailsTheRestAndEveryLaterPage) {
  const std::vector<std::uint8_t> bytes(10000, 1);
  ASSERT_TRUE(ChannelWrite(channel(), bytes.data(), 10000));
  EXPECT_EQ(Writes().pieces, (std::vector<std::uint32_t>{4096, 4096, 1808}));
  Writes() = testing::WriteLog{};
  // Pieces count from 0, so this fails the second. The log then shows two attempts and no third,
  // as the write stops at the first failure.
  Writes().fail_piece = 1;
  EXPECT_FALSE(ChannelWrite(channel(), bytes.data(), 10000));
  EXPECT_EQ(Writes().pieces, (std::vector<std::uint32_t>{4096, 4096}));
  EXPECT_TRUE(pdev_->flags & kPdevWriteError);
}

TEST_F(Channel, WithoutALibraryTheBytesAreDroppedAndTheWriteSucceeds) {
  channel()->library = nullptr;
  EXPECT_TRUE(ChannelWrite(channel(), "abc", 3));
  EXPECT_TRUE(Writes().pieces.empty());
}

TEST_F(Channel, BeyondOneMegabyteBufferedTheChannelFlushesBeforeItTakesANewChunk) {
  // One record a chunk: after 105 of them more than 1 MiB is buffered.
  for (int i = 0; i < 105; ++i) ASSERT_NE(ChannelAllocRecord(channel(), 10000), nullptr);
  EXPECT_TRUE(Writes().bytes.empty());
  ASSERT_NE(ChannelAllocRecord(channel(), 10000), nullptr);
  EXPECT_FALSE(Writes().bytes.empty());
  EXPECT_EQ(channel()->buffered_bytes, 10000u);
}

TEST_F(Channel, TheJobBindersFirstPageWritesNoRecords) {
  pdev_->quillet_mode = 1;
  pdev_->page_count = 1;
  // Reserving and flushing both report success on this page, so callers need no special case for
  // it.
  ASSERT_NE(ChannelAllocRecord(channel(), 100), nullptr);
  EXPECT_TRUE(ChannelFlush(channel()));
  EXPECT_TRUE(Writes().bytes.empty());
  pdev_->page_count = 2;
  ASSERT_NE(ChannelAllocRecord(channel(), 100), nullptr);
  EXPECT_TRUE(ChannelFlush(channel()));
  EXPECT_EQ(Frames().size(), 1u);
}

TEST_F(Channel, TrimGivesBackUnusedSpaceOnAFourByteBoundary) {
  std::uint8_t* record = ChannelAllocRecord(channel(), 64);
  ChannelTrimRecord(channel(), record + 10);
  // Ten bytes used round up to twelve, and the other 52 of the 64 are free for the next record.
  EXPECT_EQ(channel()->current->pos, record + 12);
}

struct PathCase {
  const char16_t* path;
  const char16_t* folder;
  // True means that nothing is to be added, which covers more than the folder being found in the
  // list.
  bool has;
};

TEST(ChannelPath, TheDriverFolderIsAddedOnlyWhenPathLacksIt) {
  // The matching entries differ from the folder in letter case, doubled separators, forward
  // slashes and a trailing separator; none of these may hide a match.
  const PathCase cases[] = {
      {u"C:\\Windows;c:\\windows\\\\SYSTEM32\\spool\\DRIVERS\\x64\\3\\;C:\\Tools",
       u"C:\\Windows\\System32\\spool\\drivers\\x64\\3", true},
      {u"C:\\Windows/System32//spool\\drivers\\x64\\3/", u"C:\\Windows\\System32\\spool\\drivers\\x64\\3", true},
      {u"C:\\Tools", u"C:\\Windows\\System32\\spool\\drivers\\x64\\3", false},
      {u"", u"C:\\Drivers", false},
      {u"C:\\Tools", u"\\\\server\\share\\drivers", true},  // a network path is never added
      {u"C:\\Tools", u"C:\\Drivers\\", true},               // nor one ending in a separator
  };
  for (const auto& c : cases) EXPECT_EQ(SysPathListHasFolder(c.path, c.folder), c.has);
}

}  // namespace
}  // namespace zema::gr
