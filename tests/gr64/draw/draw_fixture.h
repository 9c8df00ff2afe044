// A device instance in vector mode with the records it wrote read back, and path, clip and
// brush objects of the engine to draw with.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../../../src/tools/zemahost/job_stream.h"
#include "../pdev_fixture.h"
#include "ddi/brush.h"
#include "ddi/path.h"
#include "ddi/region.h"
#include "winsim/testing.h"

namespace zema::gr::testing {

inline POINTFIX Fix(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

// A path of figures given as pixel points; a figure whose name ends in "closed" is closed.
struct FigureSpec {
  std::vector<POINTL> points;
  bool closed = false;
};

inline std::unique_ptr<winsim::ddi::PathObject> MakePath(const std::vector<FigureSpec>& figures) {
  winsim::ddi::PathBuilder builder;
  for (const FigureSpec& figure : figures) {
    builder.MoveTo(Fix(figure.points[0].x, figure.points[0].y));
    for (size_t i = 1; i < figure.points.size(); ++i) builder.LineTo(Fix(figure.points[i].x, figure.points[i].y));
    if (figure.closed) builder.Close();
  }
  return builder.Finish();
}

class DrawTest : public PdevTest {
 protected:
  // The records written since the last look, read back from the frames the channel sent.
  std::vector<zema::stream::StreamRecord> Flushed() {
    EXPECT_TRUE(ChannelFlush(channel()));
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    for (const auto& frame : zema::stream::ReadFrames(Writes().bytes, &ok))
      bytes.insert(bytes.end(), frame.bytes.begin(), frame.bytes.end());
    Writes().bytes.clear();
    auto records = zema::stream::ReadRecords(bytes, &ok);
    EXPECT_TRUE(ok);
    return records;
  }
  static std::string Ops(const std::vector<zema::stream::StreamRecord>& records) {
    return zema::stream::CodeList(records);
  }
  // Bytes reserved in the channel so far.
  std::size_t Used() {
    std::size_t used = 0;
    for (ChannelChunk* chunk = channel()->head; chunk; chunk = chunk->next)
      used += static_cast<std::size_t>(chunk->pos - chunk->Data());
    return used;
  }

  winsim::testing::TestMachine machine_;
};

}  // namespace zema::gr::testing
