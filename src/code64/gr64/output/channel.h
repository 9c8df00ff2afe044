// The output channel of a device instance: the chunk buffer that display-list records are
// reserved in, the frames of the job stream, and the write path to the spooler-side library (or
// an output-filter plug-in) with its write-error flag.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {
struct DriverContext;
}

namespace zema::gr {

struct Pdev;

inline constexpr std::uint32_t kChunkDataSize = 10240;
inline constexpr std::uint32_t kChunkHeaderSize = 24;
inline constexpr std::uint32_t kWritePieceSize = 4096;
inline constexpr std::uint32_t kFlushThreshold = 0x100000;  // buffered bytes that force a flush

// {next, write position, end}, followed by the data bytes.
struct ChannelChunk {
  ChannelChunk* next;
  std::uint8_t* pos;
  std::uint8_t* end;
  std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(this) + kChunkHeaderSize; }
};
static_assert(sizeof(ChannelChunk) == kChunkHeaderSize);

struct FirstChunk {
  ChannelChunk head;
  std::uint8_t data[kChunkDataSize];
};

// DrvSplWritePrinter, or the write entry of a filter's table.
using ChannelWriteFn = BOOL(WINAPI*)(ULONG_PTR handle, const void* bytes, DWORD count, DWORD* written);

struct OutputChannel {
  HANDLE printer;
  Pdev* pdev;
  FirstChunk first;
  ChannelChunk* head;     // always &first.head
  ChannelChunk* current;  // the chunk that receives the next record
  std::uint32_t buffered_bytes;
  std::int32_t record_count;
  // Records reserved and raw bytes written since the channel was opened; no flush resets it, so
  // a page that leaves it unchanged drew nothing.
  std::uint32_t marks;
  // The open page's page-start text waits for the page's first records: a blank page that is
  // skipped then leaves nothing in the job.
  bool page_start_pending;
  HMODULE library;
  ULONG_PTR handle;
  ChannelWriteFn write;
};

// Writes in pieces of at most 4,096 bytes. Without a library or write entry the bytes are
// dropped and the call succeeds; a failed or short piece sets the instance's write-error flag
// and fails at once.
bool ChannelWrite(OutputChannel* channel, const void* bytes, std::uint32_t length);
// The address of `size` reserved bytes, or null when no chunk could be had.
std::uint8_t* ChannelAllocRecord(OutputChannel* channel, std::uint32_t size);
// Gives back what a variable-length record reserved but did not use.
void ChannelTrimRecord(OutputChannel* channel, std::uint8_t* record_end);
// Writes the buffered records as 0xF5 frames and empties the buffer.
bool ChannelFlush(OutputChannel* channel);
bool ChannelWriteChunks(OutputChannel* channel);
void ChannelFreeChunks(OutputChannel* channel);
void ChannelReset(OutputChannel* channel);
// Writes one frame header.
bool ChannelWriteFrameHeader(OutputChannel* channel, std::uint8_t type, std::uint32_t length);
// Flushes the records, then writes raw bytes without a frame.
bool ChannelWriteRaw(OutputChannel* channel, const void* bytes, std::uint32_t length);

// The command-text frames.
bool ChannelWriteJobStart(OutputChannel* channel, DriverContext* context);
bool ChannelWritePageStart(OutputChannel* channel, DriverContext* context);
bool ChannelWritePageEnd(OutputChannel* channel, DriverContext* context);
// Writes the page-start text that waits for the page's first records, when one waits.
bool ChannelWritePendingPageStart(OutputChannel* channel);

// Choosing, opening and closing the channel for a document (DrvStartDoc and DrvEndDoc).
bool ChannelOpen(Pdev* pdev);
void ChannelClose(Pdev* pdev);
// The channel's page calls: the library's DrvSplStartPage / DrvSplEndPage, or the filter's.
void ChannelStartPage(Pdev* pdev);
bool ChannelEndPage(Pdev* pdev);

}  // namespace zema::gr
