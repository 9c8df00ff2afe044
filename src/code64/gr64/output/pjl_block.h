// The fixed first-page block: the printer-job-language lines the rendering library writes itself
// right after the job-start text of a job's first page (where colour matching is done, the two
// character-rendering switches, the character-processing level, the job name and the job
// notification request), the line writer that formats each line, the text buffer that gathers
// them into frames, and the time helpers of the display list's comment records.
#pragma once

#include <cstdint>

namespace zema::gr {

struct Pdev;

// Line format flags.
inline constexpr std::uint32_t kPjlText = 0x01;     // the value is the text given
inline constexpr std::uint32_t kPjlQuoted = 0x04;   // the value stands between double quotes
inline constexpr std::uint32_t kPjlOnOff = 0x08;    // ON for a non-zero number, OFF for 0
inline constexpr std::uint32_t kPjlComment = 0x10;  // "@PJL COMMENT " instead of "@PJL SET "

inline constexpr std::uint8_t kPjlFrameType = 0xF3;  // the frame type of job-start text
inline constexpr std::uint32_t kPjlBlockBytes = 10240;
inline constexpr std::uint32_t kPjlLineBytes = 384;
// The job name's room in its line: 255 less "@PJL SET JOBNAME = " and its opening quote, less 3.
inline constexpr std::int32_t kPjlJobNameBytes = 232;

struct PjlTextBuffer {
  std::uint32_t capacity;  // 0 when the text could not be had
  std::uint32_t used;      // bytes of whole lines held
  char* text;
};

struct PjlTableRow {
  std::uint32_t key;
  const char* text;
};

// 1 when the line was buffered or written, 0 on failure. A text value is kept to its line: its
// control characters are dropped and a double quote becomes an apostrophe, so it can neither
// end the line nor close its quotes.
int PjlPutLine(Pdev* pdev, const char* name, const char* text, std::int64_t number, std::uint32_t flags,
               PjlTextBuffer* buffer, std::uint8_t frame_type);
// The line whose value is the text of the row with `key`, else of the first row.
int PjlPutTableLine(Pdev* pdev, const char* name, const PjlTableRow* table, int rows, std::uint32_t key,
                    PjlTextBuffer* buffer, std::uint8_t frame_type);
int PjlBufferInit(Pdev* pdev, std::uint32_t capacity, PjlTextBuffer* buffer);
void PjlBufferFree(Pdev* pdev, PjlTextBuffer* buffer);
int PjlBufferFlush(Pdev* pdev, PjlTextBuffer* buffer, std::uint8_t frame_type);
// A frame header of `frame_type` and `length`, then the bytes when given.
int PjlWriteFrame(Pdev* pdev, const void* bytes, std::uint32_t length, std::uint8_t frame_type);
// 1, or 0 when the block had to be abandoned (the job name's copy could not be had).
int PjlWriteFirstPageBlock(Pdev* pdev);

// "hh:mm:ss" or "hh:mm:ss.mmm" of the local time, terminated; 0 when `size` cannot hold it.
int FormatTimeOfDay(char* buffer, int size, bool milliseconds);
// `value` right-aligned in `width` digits filled with "0", no terminator; 0 for a width of 16 or
// more or a number with more digits than the width.
int FormatZeroPadded(char* buffer, std::uint32_t value, int width);

}  // namespace zema::gr
