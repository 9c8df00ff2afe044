// The path encoder: one pass over the path object's batches into a window of reserved bytes
// that it never writes past, for the path record, the per-figure records of a stroke and the
// path data block of glyph outlines.
#include "draw/path_record.h"

#include <algorithm>
#include <cstring>

#include "devmode/byte_fields.h"
#include "output/channel.h"
#include "output/stream_format.h"
#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"

namespace zema::gr {
namespace {

// Reserves above this are no drawing's: such a path is handed back to the engine.
constexpr std::uint64_t kMaxPathBytes = 0x10000000;
constexpr std::uint32_t kLineBytes = 12, kBezierBytes = 28, kFigureHeadBytes = 12;

// The room a path of `curves` curves may take after `head` bytes, or 0 beyond the limit.
std::uint32_t Reserve(std::uint64_t curves, std::uint32_t head) {
  const std::uint64_t bytes = curves * 40 + head;
  return bytes > kMaxPathBytes ? 0 : static_cast<std::uint32_t>(bytes);
}

struct Counts {
  std::uint64_t lines = 0, curves = 0, figures = 0;
  bool closed = false;

  std::uint64_t Work() const { return 3 * lines + 7 * curves + 3 * (figures - 1) + 3 + (figures > 1 ? 1 : 0); }
};

// Writes 32-bit values into [at, end), refusing any that would pass `end`.
class Window {
 public:
  Window(std::uint8_t* at, std::uint8_t* end, std::int64_t dx, std::int64_t dy) : at_(at), end_(end), dx_(dx), dy_(dy) {}
  std::uint8_t* at() const { return at_; }
  bool Put(std::uint32_t value) {
    if (end_ - at_ < 4) return false;
    WriteField<std::uint32_t>(at_, 0, value);
    at_ += 4;
    return true;
  }
  // A 28.4 point with the window's offsets; a coordinate they would carry out of 32 bits fails
  // rather than wrap.
  bool Point(const POINTFIX& p) {
    const std::int64_t x = p.x + dx_, y = p.y + dy_;
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
    return Put(static_cast<std::uint32_t>(static_cast<std::int32_t>(x))) &&
           Put(static_cast<std::uint32_t>(static_cast<std::int32_t>(y)));
  }

 private:
  std::uint8_t* at_;
  std::uint8_t* end_;
  std::int64_t dx_, dy_;
};

// The figures of the path, one after the other; false for an empty path, points outside a
// figure, a Bezier batch that is not whole curves, or a window too small.
bool EncodeFigures(PATHOBJ* path, Window& out, Counts* counts) {
  PATHOBJ_vEnumStart(path);
  std::uint8_t* head = nullptr;
  std::uint32_t segments = 0;
  auto end_figure = [&] {
    if (head) WriteField<std::uint32_t>(head, 0, segments);
    head = nullptr;
  };
  for (BOOL more = TRUE; more;) {
    PATHDATA data{};
    more = PATHOBJ_bEnum(path, &data);
    if (data.count && !data.pptfx) return false;
    ULONG i = 0;
    if (data.flags & PD_BEGINSUBPATH) {
      end_figure();
      if (data.count == 0) return false;
      head = out.at();
      if (!out.Put(0) || !out.Point(data.pptfx[0])) return false;
      segments = 0;
      ++counts->figures;
      i = 1;
    } else if (data.count && !head) {
      return false;
    }
    if (data.flags & PD_BEZIERS) {
      if ((data.count - i) % 3 != 0) return false;
      for (; i < data.count; i += 3) {
        if (!out.Put(1) || !out.Point(data.pptfx[i]) || !out.Point(data.pptfx[i + 1]) || !out.Point(data.pptfx[i + 2]))
          return false;
        ++segments;
        ++counts->curves;
      }
    } else {
      for (; i < data.count; ++i) {
        if (!out.Put(0) || !out.Point(data.pptfx[i])) return false;
        ++segments;
        ++counts->lines;
      }
    }
    if (data.flags & PD_CLOSEFIGURE) counts->closed = true;
    if (data.flags & PD_ENDSUBPATH) end_figure();
  }
  end_figure();
  return counts->figures > 0 && counts->Work() <= UINT32_MAX;
}

void PutBounds(std::uint8_t* at, PATHOBJ* path) {
  RECTFX bounds{};
  PATHOBJ_vGetBounds(path, &bounds);
  WriteField<std::int32_t>(at, 0, bounds.xLeft >> 4);
  WriteField<std::int32_t>(at, 4, bounds.yTop >> 4);
  WriteField<std::int32_t>(at, 8, bounds.xRight >> 4);
  WriteField<std::int32_t>(at, 12, bounds.yBottom >> 4);
}

void PutHead(std::uint8_t* record, std::uint8_t opcode, std::uint8_t flags, std::uint32_t size, PATHOBJ* path,
             std::uint64_t work) {
  std::memset(record, 0, kPathHeadSize);
  record[0] = opcode;
  record[2] = flags;
  WriteField<std::uint32_t>(record, 4, size);
  PutBounds(record + 8, path);
  WriteField<std::uint32_t>(record, 24, static_cast<std::uint32_t>(work));
}

// Gives back a record's reserve: the write position returns to the record's start.
void TakeBack(OutputChannel* channel, std::uint8_t* record) { ChannelTrimRecord(channel, record); }

// The bytes of one encoded figure from `at`, its segments counted.
std::uint32_t FigureBytes(const std::uint8_t* at, Counts* counts) {
  const std::uint32_t segments = ReadField<std::uint32_t>(at, 0);
  std::uint32_t bytes = kFigureHeadBytes;
  for (std::uint32_t s = 0; s < segments; ++s) {
    const bool bezier = ReadField<std::uint32_t>(at, bytes) == 1;
    (bezier ? counts->curves : counts->lines) += 1;
    bytes += bezier ? kBezierBytes : kLineBytes;
  }
  counts->figures = 1;
  return bytes;
}

// One record per figure, from the figures of an encoding already made, all reserved at once so
// that a failure leaves none of them; the closed flag of each figure is read again from the
// path's batches, which end the figures in the same order.
std::uint8_t* PutFigures(Pdev* pdev, PATHOBJ* path, std::uint8_t kind, const std::uint8_t* figures,
                         std::uint32_t length) {
  std::uint64_t total = 0;
  for (std::uint32_t at = 0; at < length;) {
    Counts counts;
    const std::uint32_t bytes = FigureBytes(figures + at, &counts);
    total += kPathHeadSize + bytes;
    at += bytes;
  }
  if (total == 0 || total > kMaxPathBytes) return nullptr;
  std::uint8_t* first = ChannelAllocRecord(&pdev->channel, static_cast<std::uint32_t>(total));
  if (!first) return nullptr;
  PATHOBJ_vEnumStart(path);
  BOOL more = TRUE;
  auto next_closed = [&] {
    bool closed = false;
    while (more) {
      PATHDATA data{};
      more = PATHOBJ_bEnum(path, &data);
      if (data.flags & PD_CLOSEFIGURE) closed = true;
      if (data.flags & PD_ENDSUBPATH) break;
    }
    return closed;
  };
  bool beziers_seen = false;
  std::uint8_t* record = first;
  for (std::uint32_t at = 0; at < length;) {
    Counts counts;
    const std::uint32_t bytes = FigureBytes(figures + at, &counts);
    const bool closed = next_closed();
    beziers_seen = beziers_seen || counts.curves > 0;
    const std::uint32_t size = kPathHeadSize + bytes;
    PutHead(record, beziers_seen ? kOpPath : kOpPath2, static_cast<std::uint8_t>(kind | (closed ? kPathClosed : 0)),
            size, path, 3 * counts.lines + 7 * counts.curves + 3);
    std::memcpy(record + kPathHeadSize, figures + at, bytes);
    record += size;
    at += bytes;
  }
  return first;
}

}  // namespace

bool GrPathIsSmall(const Pdev* pdev, const PATHOBJ* path) {
  return !(pdev->hidden2_func11 && path && path->cCurves > kLargePathCurves);
}

std::uint32_t GrPathBlockSize(Pdev*, std::uint32_t curves) {
  const std::uint64_t bytes = std::uint64_t{curves} * 40 + 16;
  return bytes > kMaxPathBytes ? 0 : static_cast<std::uint32_t>(bytes);
}

std::uint32_t GrPathToBlock(Pdev*, PATHOBJ* path, bool* closed, std::uint8_t* block, std::uint32_t block_size,
                            std::int32_t x_offset, std::int32_t y_offset) {
  if (!path || !block || block_size < 4) return 0;
  Window out(block + 4, block + block_size, x_offset, y_offset);
  Counts counts;
  if (!EncodeFigures(path, out, &counts)) return 0;
  WriteField<std::uint32_t>(block, 0, static_cast<std::uint32_t>(counts.Work()));
  if (closed) *closed = counts.closed;
  const auto used = static_cast<std::uint32_t>(out.at() - block);
  return (used + 3) & ~3u;
}

std::uint8_t* DListPutPath(Pdev* pdev, PATHOBJ* path, std::uint8_t kind) {
  if (!path) return nullptr;
  const std::uint32_t reserve = Reserve(path->cCurves, 40);
  if (!reserve) return nullptr;
  OutputChannel* channel = &pdev->channel;
  std::uint8_t* record = ChannelAllocRecord(channel, reserve);
  if (!record) return nullptr;
  Window out(record + kPathHeadSize, record + reserve, 0, 0);
  Counts counts;
  if (!EncodeFigures(path, out, &counts)) {
    TakeBack(channel, record);
    return nullptr;
  }
  const auto size = static_cast<std::uint32_t>(out.at() - record);
  if (kind == kPathStroke && counts.figures > 1 && counts.closed) {
    // A closed figure among open ones: each figure is stroked as its own record, closed or not.
    TakeBack(channel, record);
    return DListPutFigurePaths(pdev, path, kind);
  }
  std::uint8_t flags = kind;
  if (counts.figures > 1) flags |= kPathFigures;
  if (counts.closed) flags |= kPathClosed;
  PutHead(record, counts.curves ? kOpPath : kOpPath2, flags, size, path, counts.Work());
  ChannelTrimRecord(channel, record + size);
  return record;
}

std::uint8_t* DListPutFigurePaths(Pdev* pdev, PATHOBJ* path, std::uint8_t kind) {
  if (!path) return nullptr;
  const std::uint32_t reserve = Reserve(path->cCurves, 40);
  if (!reserve) return nullptr;
  auto* figures = static_cast<std::uint8_t*>(PdevPoolAlloc(pdev->pool, reserve));
  if (!figures) return nullptr;
  Window out(figures, figures + reserve, 0, 0);
  Counts counts;
  std::uint8_t* first = nullptr;
  if (EncodeFigures(path, out, &counts))
    first = PutFigures(pdev, path, kind, figures, static_cast<std::uint32_t>(out.at() - figures));
  PdevPoolFree(pdev->pool, figures);
  return first;
}

}  // namespace zema::gr
