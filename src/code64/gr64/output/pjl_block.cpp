// The first-page block and its line writer: each line is built whole in a fixed buffer, gathered
// into one text buffer of the instance's pool and written as job-start text frames.
#include "output/pjl_block.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "commands/command_sink.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "model/model_tree.h"
#include "model/rule_eval.h"
#include "output/channel.h"
#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"
#include "winsim/ddi.h"

namespace zema::gr {
namespace {

// The first row also serves as the default, so a key other than 0 or 1 yields PREPROCESSOR.
constexpr PjlTableRow kIcmProcessor[] = {{0, "PREPROCESSOR"}, {1, "POSTPROCESSOR"}};
constexpr PjlTableRow kCharProcessSpec[] = {{1, "SPEC1"}, {2, "SPEC2"}, {3, "SPEC3"}};

// A line being built: appends that would pass its end fail the line instead.
class Line {
 public:
  // The `>=` keeps one zero byte free after the text, so text() is terminated: with 380 of 384
  // bytes used, 3 more fit and 4 are refused. A refused piece leaves the line as it was, yet a
  // later shorter one may still go in, so only ok() at the end tells whether the line is whole.
  bool Put(std::string_view bytes) {
    if (bytes.size() >= sizeof text_ - length_) return ok_ = false;
    std::memcpy(text_ + length_, bytes.data(), bytes.size());
    length_ += bytes.size();
    return true;
  }
  // A value text, kept to the line and unable to close its quotes, as every job-line value is.
  void PutValue(const char* value) { Put(PjlSafeText(value, std::strlen(value))); }
  bool ok() const { return ok_; }
  const char* text() const { return text_; }
  std::uint32_t length() const { return static_cast<std::uint32_t>(length_); }

 private:
  char text_[kPjlLineBytes] = {};
  std::size_t length_ = 0;
  bool ok_ = true;
};

// The model describes the item and does not hide it (option 0: the whole item).
bool ItemIsShown(DriverContext* context, int id, int option) {
  if (!context) return false;
  ImageRecord node = ModelGetItemNode(id, context);
  if (!node || (node.U16(image_node::kUiType) & kUiTypeUnknown) != 0) return false;
  return !RuleIsOptionHidden(node, option, context);
}

ItemValue Get(const Pdev* pdev, int id) { return pdev->context ? ItemGetValue(pdev->context, id, nullptr) : 0; }

// The job name's first kPjlJobNameBytes bytes, from the instance's pool; null when the pool has
// no room. Its line drops a double-byte character cut in two, as it keeps every value to its line.
char* JobNameCopy(Pdev* pdev) {
  // A 300-byte name is cut to 232 bytes. The extra byte of the zeroed allocation terminates the
  // copy. The caller has already checked that the length is positive, and it frees the result.
  const std::int32_t n = pdev->job_name_length < kPjlJobNameBytes ? pdev->job_name_length : kPjlJobNameBytes;
  auto* copy = static_cast<char*>(PdevPoolAllocZero(pdev->pool, static_cast<std::size_t>(n) + 1));
  if (copy) std::memcpy(copy, pdev->job_name, static_cast<std::size_t>(n));
  return copy;
}

}  // namespace

int PjlWriteFrame(Pdev* pdev, const void* bytes, std::uint32_t length, std::uint8_t frame_type) {
  // With null `bytes` only the header goes out, and it still announces `length`, so exactly that
  // many bytes have to follow it in the stream.
  if (!ChannelWriteFrameHeader(&pdev->channel, frame_type, length)) return 0;
  return !bytes || ChannelWrite(&pdev->channel, bytes, length) ? 1 : 0;
}

int PjlBufferInit(Pdev* pdev, std::uint32_t capacity, PjlTextBuffer* buffer) {
  buffer->used = 0;
  buffer->text = static_cast<char*>(PdevPoolAllocZero(pdev->pool, capacity));
  // Capacity 0 and null text mark a buffer that could not be had. PjlPutLine then writes each line
  // as a frame of its own, so the block can ignore a failure here.
  buffer->capacity = buffer->text ? capacity : 0;
  return buffer->text ? 1 : 0;
}

void PjlBufferFree(Pdev* pdev, PjlTextBuffer* buffer) {
  if (buffer->text) PdevPoolFree(pdev->pool, buffer->text);
  *buffer = PjlTextBuffer{};
}

int PjlBufferFlush(Pdev* pdev, PjlTextBuffer* buffer, std::uint8_t frame_type) {
  // Nothing held counts as success and puts no empty frame into the stream.
  if (!buffer->text || buffer->used == 0) return 1;
  // The lines stay in the buffer when the write fails, because `used` is reset only after the
  // frame has gone out.
  if (!PjlWriteFrame(pdev, buffer->text, buffer->used, frame_type)) return 0;
  std::memset(buffer->text, 0, buffer->capacity);
  buffer->used = 0;
  return 1;
}

int PjlPutLine(Pdev* pdev, const char* name, const char* text, std::int64_t number, std::uint32_t flags,
               PjlTextBuffer* buffer, std::uint8_t frame_type) {
  // The flags choose the value in a fixed order: ON or OFF first, then the text, then the number.
  // A text flag with a null `text` therefore prints the number. For example, kPjlOnOff with number
  // 1 gives "@PJL SET ENHANCEBOLDENABLE = ON" followed by a space and CR LF.
  Line line;
  line.Put(flags & kPjlComment ? "@PJL COMMENT " : "@PJL SET ");
  line.PutValue(name);
  line.Put(" = ");
  if (flags & kPjlQuoted) line.Put("\"");
  if (flags & kPjlOnOff) {
    line.Put(number ? "ON" : "OFF");
  } else if ((flags & kPjlText) && text) {
    line.PutValue(text);
  } else {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(number));
    line.Put(digits);
  }
  if (flags & kPjlQuoted) line.Put("\"");
  line.Put(" \r\n");
  // A line that overran its room is dropped whole, before any byte of it reaches the buffer or the
  // channel.
  if (!line.ok()) return 0;
  if (!buffer || !buffer->text) return PjlWriteFrame(pdev, line.text(), line.length(), frame_type);
  // Flushing as soon as the sum reaches the capacity keeps `used` below it: 10200 bytes held plus
  // a 40-byte line makes 10240 and flushes first.
  if (buffer->used + line.length() >= buffer->capacity && !PjlBufferFlush(pdev, buffer, frame_type)) return 0;
  // A line too big even for an empty buffer goes out directly. The check above has already flushed
  // the earlier lines, so the order in the stream holds.
  if (line.length() >= buffer->capacity) return PjlWriteFrame(pdev, line.text(), line.length(), frame_type);
  std::memcpy(buffer->text + buffer->used, line.text(), line.length());
  buffer->used += line.length();
  return 1;
}

int PjlPutTableLine(Pdev* pdev, const char* name, const PjlTableRow* table, int rows, std::uint32_t key,
                    PjlTextBuffer* buffer, std::uint8_t frame_type) {
  if (!table || rows <= 0) return 0;
  // Starting at the first row makes it the answer for an unknown key. The loop runs to the end, so
  // the last of several rows with one key would win.
  const PjlTableRow* row = table;
  for (int i = 0; i < rows; ++i)
    if (table[i].key == key) row = &table[i];
  // A row without text means the setting needs no line, which is success.
  if (!row->text) return 1;
  return PjlPutLine(pdev, name, row->text, 0, kPjlText, buffer, frame_type);
}

int PjlWriteFirstPageBlock(Pdev* pdev) {
  PjlTextBuffer buffer{};
  PjlBufferInit(pdev, kPjlBlockBytes, &buffer);
  PjlPutTableLine(pdev, "ICMPROCESSOR", kIcmProcessor, 2, pdev->hidden2_func29, &buffer, kPjlFrameType);
  PjlPutLine(pdev, "CHARCOMPRESSIONENABLE", nullptr, pdev->hidden2_func26, kPjlOnOff, &buffer, kPjlFrameType);
  PjlPutLine(pdev, "ENHANCEBOLDENABLE", nullptr, pdev->hidden2_func27, kPjlOnOff, &buffer, kPjlFrameType);
  PjlPutTableLine(pdev, "CHARPROCESSSPEC", kCharProcessSpec, 3, pdev->char_process_level, &buffer, kPjlFrameType);
  if (pdev->job_name && pdev->job_name_length > 0) {
    char* name = JobNameCopy(pdev);
    // Without the copy the block stops here, and lines still held in the buffer are released
    // unsent.
    if (!name) {
      PjlBufferFree(pdev, &buffer);
      return 0;
    }
    PjlPutLine(pdev, "JOBNAME", name, 0, kPjlText | kPjlQuoted, &buffer, kPjlFrameType);
    PdevPoolFree(pdev->pool, name);
  }
  if (ItemIsShown(pdev->context, item::zdmFunc2SelectJobComplete, 0) ||
      ItemIsShown(pdev->context, item::zdmFunc2SelectJobErr, 0)) {
    // Each pair of items becomes a mask, job completion in bit 0 and job error in bit 1. With both
    // supported (1 + 2 = 3) and only error selected (0 + 2 = 2), the AND below gives 2 and the
    // text "0x02". A selection the model does not support is thus masked out.
    const ItemValue supported =
        Get(pdev, item::zdmSupportFunc2SelectJobComplete) + 2 * Get(pdev, item::zdmSupportFunc2SelectJobErr);
    const ItemValue selected = Get(pdev, item::zdmFunc2SelectJobComplete) + 2 * Get(pdev, item::zdmFunc2SelectJobErr);
    char value[8];
    // The 0xFF mask limits the text to four characters, well inside the eight bytes.
    std::snprintf(value, sizeof value, "0x%02x", static_cast<unsigned>(supported & selected) & 0xFF);
    PjlPutLine(pdev, "NOTIFICATION", value, 0, kPjlComment | kPjlQuoted | kPjlText, &buffer, kPjlFrameType);
  }
  // The last lines are still only in the buffer, so this must come before it is freed.
  PjlBufferFlush(pdev, &buffer, kPjlFrameType);
  PjlBufferFree(pdev, &buffer);
  return 1;
}

int FormatZeroPadded(char* buffer, std::uint32_t value, int width) {
  if (!buffer || width <= 0 || width >= 16) return 0;
  char digits[16];
  // The digits are formatted apart to learn their count before `buffer` is touched. Value 7 in
  // width 3 has one digit, so two zeros go in front and the result is "007". A number that is too
  // wide leaves `buffer` unchanged.
  const int n = std::snprintf(digits, sizeof digits, "%u", value);
  if (n > width) return 0;
  std::memset(buffer, '0', static_cast<std::size_t>(width - n));
  std::memcpy(buffer + (width - n), digits, static_cast<std::size_t>(n));
  return 1;
}

int FormatTimeOfDay(char* buffer, int size, bool milliseconds) {
  // 9 is the eight characters of "hh:mm:ss" plus the terminator, and 13 adds the point and three
  // digits.
  if (!buffer || size < (milliseconds ? 13 : 9)) return 0;
  ENG_TIME_FIELDS now{};
  EngQueryLocalTime(&now);
  // The remainders here and below keep each number within its width, so FormatZeroPadded cannot
  // refuse it and leave its place unwritten.
  FormatZeroPadded(buffer, now.usHour % 100, 2);
  buffer[2] = ':';
  FormatZeroPadded(buffer + 3, now.usMinute % 100, 2);
  buffer[5] = ':';
  FormatZeroPadded(buffer + 6, now.usSecond % 100, 2);
  int at = 8;
  if (milliseconds) {
    buffer[at++] = '.';
    FormatZeroPadded(buffer + at, now.usMilliseconds % 1000, 3);
    at += 3;
  }
  buffer[at] = '\0';
  return 1;
}

}  // namespace zema::gr
