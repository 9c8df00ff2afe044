// The chunk buffer of display-list records and the frames of the job stream.
#include "output/channel.h"

#include <algorithm>
#include <cstring>

#include "commands/command_text.h"
#include "devmode/byte_fields.h"
#include "output/stream_format.h"
#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"

namespace zema::gr {
namespace {

// Bigger records than this are no drawing call's; refusing them keeps the size sums in range.
constexpr std::uint32_t kMaxRecordSize = 0x40000000;

// Counts up to pos, so space given back by ChannelTrimRecord is left out of the frame.
std::uint32_t UsedBytes(ChannelChunk* chunk) { return static_cast<std::uint32_t>(chunk->pos - chunk->Data()); }

using CommandTextFn = std::int32_t (*)(DriverContext*, std::int32_t, char*, std::int32_t*);

// A frame of command text: a size pass, then a fill pass bounded by the size it counted (the
// builder fails rather than write past it) into a frame that has room for its terminator.
bool WriteTextFrame(OutputChannel* channel, DriverContext* context, std::uint8_t type, CommandTextFn build) {
  std::int32_t length = 0;
  if (build(context, 0, nullptr, &length) < 0 || length < 0) return false;
  // Command text beyond this is no model's: a frame of it would only carry a fault onward.
  constexpr std::int32_t kMaxFrameText = 0x100000;
  if (length > kMaxFrameText) return false;
  const auto size = static_cast<std::uint32_t>(length);
  // The extra byte takes the builder's terminator; it is not part of the frame's length and is not
  // sent.
  auto* frame = static_cast<std::uint8_t*>(PdevPoolAlloc(channel->pdev->pool, kFrameHeaderSize + size + 1));
  if (!frame) return false;
  std::int32_t filled = length;
  // The fill pass must yield exactly the counted length, because that count goes into the header.
  // Empty text skips this pass and is sent as a bare header.
  bool ok = length == 0 || (build(context, length, reinterpret_cast<char*>(frame + kFrameHeaderSize), &filled) >= 0 &&
                            filled == length);
  if (ok) {
    std::memset(frame, 0, kFrameHeaderSize);
    frame[0] = type;
    WriteField<std::uint32_t>(frame, 4, size);
    ok = ChannelWrite(channel, frame, kFrameHeaderSize + size);
  }
  PdevPoolFree(channel->pdev->pool, frame);
  return ok;
}

}  // namespace

// Without a library or a write function the bytes are dropped and the call still succeeds, so true
// does not prove that anything was sent.
bool ChannelWrite(OutputChannel* channel, const void* bytes, std::uint32_t length) {
  if (!channel->library || !channel->write) return true;
  const auto* at = static_cast<const std::uint8_t*>(bytes);
  while (length > 0) {
    const std::uint32_t piece = std::min(length, kWritePieceSize);
    DWORD written = 0;
    // A short write counts as a failure. The flag stays on the instance, and pieces already
    // written are not taken back.
    if (!channel->write(channel->handle, at, piece, &written) || written != piece) {
      channel->pdev->flags |= kPdevWriteError;
      return false;
    }
    at += piece;
    length -= piece;
  }
  return true;
}

// Reserves size bytes for the caller to fill. The pointer holds only until the next flush, which a
// later call to this method may start itself.
std::uint8_t* ChannelAllocRecord(OutputChannel* channel, std::uint32_t size) {
  if (size == 0 || size > kMaxRecordSize) return nullptr;
  ChannelChunk* current = channel->current;
  // With >=, a record that would exactly fill the rest of the chunk goes into a new one.
  if (size >= static_cast<std::size_t>(current->end - current->pos)) {
    // The threshold is looked at only when the current chunk has no room, so the buffer can grow
    // past it before a flush.
    if (channel->buffered_bytes > kFlushThreshold) {
      if (!ChannelFlush(channel)) return nullptr;
      // The flush freed the chained chunks, so the old pointer may be dangling and must be read
      // again.
      current = channel->current;
    }
    // Rounds up to whole units of kChunkDataSize: a record of exactly one unit gets one, a single
    // byte more gets two. A large record thus stays in one piece.
    const std::size_t data = static_cast<std::size_t>((size - 1) / kChunkDataSize + 1) * kChunkDataSize;
    auto* chunk = static_cast<ChannelChunk*>(PdevPoolAlloc(channel->pdev->pool, data + kChunkHeaderSize));
    if (!chunk) return nullptr;
    chunk->next = nullptr;
    chunk->pos = chunk->Data();
    chunk->end = chunk->Data() + data;
    current->next = chunk;
    channel->current = current = chunk;
  }
  std::uint8_t* record = current->pos;
  current->pos += size;
  channel->buffered_bytes += size;
  channel->record_count += 1;
  // Unlike record_count, marks is not cleared by ChannelReset and keeps counting across flushes.
  channel->marks += 1;
  return record;
}

// Gives back the unused tail of the latest record, so call it before reserving another. If 40
// bytes were reserved in an empty chunk and 13 used, pos moves back to 16, the next multiple of 4.
// buffered_bytes still counts the full 40.
void ChannelTrimRecord(OutputChannel* channel, std::uint8_t* record_end) {
  ChannelChunk* current = channel->current;
  const std::size_t used = static_cast<std::size_t>(record_end - current->Data());
  std::uint8_t* trimmed = current->Data() + ((used + 3) & ~std::size_t{3});
  // pos may only move back; an end outside the reserved part of this chunk changes nothing.
  if (trimmed >= current->Data() && trimmed <= current->pos) current->pos = trimmed;
}

bool ChannelFlush(OutputChannel* channel) {
  // With nothing buffered, a pending page start stays pending.
  if (channel->buffered_bytes == 0) return true;
  const bool ok = ChannelWriteChunks(channel);
  // Chunks are freed even when writing failed, so those records are lost, not sent again later.
  // This must precede ChannelReset, which clears the link through which they are found.
  ChannelFreeChunks(channel);
  ChannelReset(channel);
  return ok;
}

bool ChannelWriteChunks(OutputChannel* channel) {
  // Reports success without output, so ChannelFlush then discards the records; a pending page
  // start is left for later.
  if (PdevIsBinderFirstPage(channel->pdev)) return true;
  if (!ChannelWritePendingPageStart(channel)) return false;
  for (ChannelChunk* chunk = channel->head; chunk; chunk = chunk->next) {
    // Each chunk becomes one frame whose header carries its used length.
    const std::uint32_t used = UsedBytes(chunk);
    if (!ChannelWriteFrameHeader(channel, kFrameRecords, used) || !ChannelWrite(channel, chunk->Data(), used))
      return false;
  }
  return true;
}

// Starts after the first chunk, which is part of the channel itself and does not come from the
// pool.
void ChannelFreeChunks(OutputChannel* channel) {
  ChannelChunk* chunk = channel->first.head.next;
  while (chunk) {
    ChannelChunk* next = chunk->next;
    PdevPoolFree(channel->pdev->pool, chunk);
    chunk = next;
  }
  channel->first.head.next = nullptr;
}

// Points head and current into the channel object, so it must not be moved or copied afterwards.
void ChannelReset(OutputChannel* channel) {
  ChannelChunk* first = &channel->first.head;
  first->next = nullptr;
  first->pos = channel->first.data;
  first->end = channel->first.data + kChunkDataSize;
  channel->head = channel->current = first;
  channel->buffered_bytes = 0;
  channel->record_count = 0;
}

bool ChannelWriteFrameHeader(OutputChannel* channel, std::uint8_t type, std::uint32_t length) {
  std::uint8_t header[kFrameHeaderSize] = {type, 0, 0, 0};
  WriteField<std::uint32_t>(header, 4, length);
  return ChannelWrite(channel, header, sizeof header);
}

bool ChannelWriteRaw(OutputChannel* channel, const void* bytes, std::uint32_t length) {
  channel->marks += 1;
  // Flushing first keeps earlier records ahead of the raw bytes, which get no frame header. The
  // page start is asked for separately because ChannelFlush returns early on an empty buffer.
  return ChannelFlush(channel) && ChannelWritePendingPageStart(channel) && ChannelWrite(channel, bytes, length);
}

bool ChannelWriteJobStart(OutputChannel* channel, DriverContext* context) {
  return WriteTextFrame(channel, context, kFrameJobStart, CmdTextJobStart);
}

bool ChannelWritePageStart(OutputChannel* channel, DriverContext* context) {
  return WriteTextFrame(channel, context, kFramePageStart, CmdTextPageStart) &&
         ChannelWriteFrameHeader(channel, kFrameEmpty, 0);
}

bool ChannelWritePendingPageStart(OutputChannel* channel) {
  if (!channel->page_start_pending) return true;
  // Cleared before the attempt, so a page start that fails is not tried again and later calls
  // return true.
  channel->page_start_pending = false;
  return ChannelWritePageStart(channel, channel->pdev->context);
}

// Does not flush: records still buffered at this point would follow the page end in the stream, so
// call ChannelFlush first.
bool ChannelWritePageEnd(OutputChannel* channel, DriverContext* context) {
  return WriteTextFrame(channel, context, kFramePageEnd, CmdTextPageEnd);
}

}  // namespace zema::gr
