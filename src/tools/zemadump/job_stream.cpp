// The frames of a job stream and their order in a document:
//
//   job start:  0xF3 job-start text, further 0xF3 frames (the first page's fixed block), an
//               optional 0xF7 settings blob;
//   each page:  0xF4 page-start text, an empty 0xF0 frame, 0xF5 frames whose bytes together are
//               the page's display list (0x60 page start first, 0x61 page end last), 0xF1
//               page-end text.
//
// After a page the job-start text may come again (a reset during the document). A first page of
// the job-binding application writes only the job-start frames.
#include "job_stream.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "devmode/byte_fields.h"
#include "display_records.h"

namespace zemadump {
namespace {

using zema::ReadField;

constexpr uint8_t kEmpty = 0xF0, kPageEndText = 0xF1, kJobStartText = 0xF3, kPageStartText = 0xF4, kDisplayList = 0xF5,
                  kSettingsBlob = 0xF7;
constexpr uint32_t kHeaderSize = 8;
// The settings blob holds the working devmode: at least the 1,236 bytes of the driver devmode.
constexpr uint32_t kDevmodeSize = 1236, kDmSize = 68, kDmDriverExtra = 70;

const char* FrameName(uint8_t type) {
  switch (type) {
    case kEmpty: return "empty";
    case kPageEndText: return "page-end text";
    case kJobStartText: return "job-start text";
    case kPageStartText: return "page-start text";
    case kDisplayList: return "display list";
    case kSettingsBlob: return "settings blob";
    default: return nullptr;
  }
}

std::string Format(const char* format, auto... values) {
  char text[320];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

class StreamReader {
 public:
  StreamReader(std::span<const uint8_t> stream, std::string* listing) : stream_(stream), listing_(listing) {}

  StreamReport Run() {
    uint64_t at = 0;
    while (report_.valid && at < stream_.size()) {
      if (stream_.size() - at < kHeaderSize) {
        Problem(at, Format("the stream ends inside a frame header (%llu bytes left)", Ull(stream_.size() - at)));
        break;
      }
      const uint8_t* header = stream_.data() + at;
      const uint32_t length = ReadField<uint32_t>(header, 4);
      if (FrameName(header[0]) == nullptr) {
        Problem(at, Format("unknown frame type 0x%02x", header[0]));
      } else if (header[1] != 0 || header[2] != 0 || header[3] != 0) {
        Problem(at, Format("frame header bytes 1-3 are %02x %02x %02x, not zero", header[1], header[2], header[3]));
      } else if (length > stream_.size() - at - kHeaderSize) {
        Problem(at, Format("%s frame of %u bytes runs past the end of the stream (%llu bytes left)", FrameName(header[0]),
                           length, Ull(stream_.size() - at - kHeaderSize)));
      } else {
        ++report_.frames;
        Frame(at, header[0], header + kHeaderSize, length);
      }
      at += kHeaderSize + uint64_t{length};
    }
    if (report_.valid) End(stream_.size());
    return report_;
  }

 private:
  enum class State { kStart, kJobHead, kAfterBlob, kPageHead, kInPage, kBetweenPages };

  static unsigned long long Ull(uint64_t value) { return value; }

  void Problem(uint64_t at, std::string text) {
    if (!report_.valid) return;
    report_.valid = false;
    report_.offset = at;
    report_.problem = std::move(text);
  }

  void Line(const std::string& text) {
    if (listing_) *listing_ += text + "\n";
  }

  // Bytes as text, control bytes as <XX>.
  static std::string Shown(const uint8_t* data, uint32_t length) {
    std::string text;
    for (uint32_t i = 0; i < length; ++i) {
      const uint8_t c = data[i];
      text += c < 0x20 || c == 0x7F ? Format("<%02X>", c) : std::string(1, char(c));
    }
    return text;
  }

  // Command text, one listing line per text line.
  void ListText(const uint8_t* data, uint32_t length) {
    uint32_t start = 0;
    for (uint32_t i = 0; i <= length; ++i) {
      if (i < length && data[i] != '\n') continue;
      uint32_t end = i;
      if (i < length && end > start && data[end - 1] == '\r') --end;
      if (i < length || end > start) Line("            | " + Shown(data + start, end - start));
      start = i + 1;
    }
  }

  void Frame(uint64_t at, uint8_t type, const uint8_t* data, uint32_t length) {
    Line(Format("%08llx  %02X %s, %u bytes", Ull(at), type, FrameName(type), length));
    if (!Order(at, type)) return;
    switch (type) {
      case kEmpty:
        if (length != 0) Problem(at, Format("empty frame of %u bytes", length));
        break;
      case kJobStartText: ListText(data, length); break;
      case kPageStartText: page_start_text_ = length; ListText(data, length); break;
      case kPageEndText:
        page_end_text_ = length;
        ListText(data, length);
        EndPage(at);
        break;
      case kSettingsBlob: Blob(at, data, length); break;
      case kDisplayList: DisplayList(at, data, length); break;
    }
  }

  // The frame's place in the document; false (with the problem noted) when it has none there.
  bool Order(uint64_t at, uint8_t type) {
    if (pending_bitmap_ != 0 && type != kDisplayList) {
      Problem(bitmap_at_, Format("bitmap record runs past its frames: %u bytes of its rows are missing", pending_bitmap_));
      return false;
    }
    const char* expected = nullptr;
    switch (state_) {
      case State::kStart:
        if (type == kJobStartText) state_ = State::kJobHead;
        else expected = "a job stream begins with job-start text (F3)";
        break;
      case State::kJobHead:
        if (type == kJobStartText) break;
        if (type == kSettingsBlob) state_ = State::kAfterBlob;
        else if (type == kPageStartText) StartPage();
        else expected = "after job-start text comes more job-start text (F3), the settings blob (F7) or page-start text (F4)";
        break;
      case State::kAfterBlob:
        if (type == kPageStartText) StartPage();
        else expected = "after the settings blob comes page-start text (F4)";
        break;
      case State::kPageHead:
        if (type == kEmpty) state_ = State::kInPage;
        else expected = "page-start text is followed by an empty frame (F0)";
        break;
      case State::kInPage:
        if (type == kPageEndText) state_ = State::kBetweenPages;
        else if (type != kDisplayList) expected = "inside a page come display-list frames (F5) and the page-end text (F1)";
        break;
      case State::kBetweenPages:
        if (type == kPageStartText) StartPage();
        else if (type == kJobStartText) state_ = State::kJobHead;
        else expected = "after a page comes page-start text (F4), or job-start text (F3) after a reset";
        break;
    }
    if (expected == nullptr) return true;
    Problem(at, Format("%s frame out of order: %s", FrameName(type), expected));
    return false;
  }

  void StartPage() {
    state_ = State::kPageHead;
    ++report_.pages;
    page_records_ = 0;
    page_bytes_ = 0;
    page_frames_ = 0;
    page_started_ = page_ended_ = false;
    opcodes_.clear();
  }

  void Blob(uint64_t at, const uint8_t* data, uint32_t length) {
    if (length < kDevmodeSize) {
      Problem(at, Format("settings blob of %u bytes, shorter than a devmode of %u", length, kDevmodeSize));
      return;
    }
    const uint32_t size = ReadField<uint16_t>(data, kDmSize), extra = ReadField<uint16_t>(data, kDmDriverExtra);
    if (length != std::max(size + extra, kDevmodeSize)) {
      Problem(at, Format("settings blob of %u bytes for a devmode of %u + %u bytes", length, size, extra));
      return;
    }
    Line(Format("            devmode %u + %u bytes, private part \"", size, extra) + Shown(data + 220, 4) + "\"");
  }

  void DisplayList(uint64_t at, const uint8_t* data, uint32_t length) {
    if (length % 4 != 0) {
      Problem(at, Format("display-list frame of %u bytes, not a multiple of 4", length));
      return;
    }
    ++page_frames_;
    page_bytes_ += length;
    const uint64_t base = at + kHeaderSize;
    uint32_t pos = 0;
    if (pending_bitmap_ != 0) {
      const uint32_t taken = std::min(pending_bitmap_, length);
      Line(Format("            rows of the bitmap at %08llx: %u bytes", Ull(bitmap_at_), taken));
      pending_bitmap_ -= taken;
      bitmap_rows_ += taken;
      pos = taken;
      if (pending_bitmap_ != 0 && bitmap_rows_ % bitmap_row_ != 0) {
        Problem(bitmap_at_, Format("bitmap record is split between frames inside a row of %llu bytes", Ull(bitmap_row_)));
        return;
      }
    }
    while (report_.valid && pos < length) pos = OneRecord(base + pos, data + pos, length - pos, pos);
  }

  // The record at `data` with `held` bytes left in its frame; answers the frame position after it.
  uint32_t OneRecord(uint64_t at, const uint8_t* data, uint32_t held, uint32_t pos) {
    Record record{data, 0, held};
    std::string problem, fields;
    if (!RecordLength(data, held, &record.length, &problem)) {
      Problem(at, problem);
      return pos;
    }
    if (record.length > held) {
      const uint32_t head = RecordHeadLength(record);
      if (head == 0 || held < head) {
        Problem(at, Format("%s record of %u bytes runs past its frame (%u bytes left)", RecordName(data[0]), record.length, held));
        return pos;
      }
    }
    if (!RecordCheck(record, &fields, &problem)) {
      Problem(at, Format("%s record: %s", RecordName(data[0]), problem.c_str()));
      return pos;
    }
    if (!PageOrder(at, data[0])) return pos;
    Line(Format("%08llx    %02X ", Ull(at), data[0]) + RecordName(data[0]) + (fields.empty() ? "" : ": ") + fields);
    ++report_.records;
    ++page_records_;
    ++opcodes_[data[0]];
    if (record.length <= held) return pos + record.length;
    // A bitmap's rows may run on into the next frames, whole rows at a time.
    bitmap_at_ = at;
    bitmap_row_ = BitmapRowSize(record);
    bitmap_rows_ = held - RecordHeadLength(record);
    pending_bitmap_ = record.length - held;
    if (bitmap_rows_ % bitmap_row_ != 0)
      Problem(at, Format("bitmap record is split between frames inside a row of %llu bytes", Ull(bitmap_row_)));
    return pos + held;
  }

  // A page's display list begins with its page start record and ends with its page end record.
  bool PageOrder(uint64_t at, uint8_t opcode) {
    const int page = report_.pages;
    if (page_ended_) {
      Problem(at, Format("%s record after the page end record of page %d", RecordName(opcode), page));
    } else if (!page_started_ && opcode != 0x60) {
      Problem(at, Format("the display list of page %d begins with %s (0x%02X), not page start (0x60)", page,
                         RecordName(opcode), opcode));
    } else if (page_started_ && opcode == 0x60) {
      Problem(at, Format("second page start record in page %d", page));
    }
    page_started_ = true;
    page_ended_ = opcode == 0x61;
    return report_.valid;
  }

  void EndPage(uint64_t at) {
    if (!page_ended_) {
      Problem(at, Format("page %d ends without its page end record (0x61)", report_.pages));
      return;
    }
    std::string counts;
    for (const auto& [opcode, count] : opcodes_) counts += Format(" %02X x%d", opcode, count);
    Line(Format("          page %d: %d records in %d display-list frames (%llu bytes):", report_.pages, page_records_,
                page_frames_, Ull(page_bytes_)) +
         counts + Format("; page-start text %u bytes, page-end text %u bytes", page_start_text_, page_end_text_));
  }

  void End(uint64_t at) {
    if (state_ == State::kPageHead || state_ == State::kInPage) {
      Problem(at, Format("the stream ends inside page %d", report_.pages));
    }
  }

  std::span<const uint8_t> stream_;
  std::string* listing_;
  StreamReport report_;
  State state_ = State::kStart;

  int page_records_ = 0, page_frames_ = 0;
  uint64_t page_bytes_ = 0;
  uint32_t page_start_text_ = 0, page_end_text_ = 0;
  bool page_started_ = false, page_ended_ = false;
  std::map<uint8_t, int> opcodes_;

  uint64_t bitmap_at_ = 0;
  uint32_t pending_bitmap_ = 0;
  uint64_t bitmap_row_ = 0, bitmap_rows_ = 0;
};

}  // namespace

StreamReport ReadJobStream(std::span<const uint8_t> stream, std::string* listing) {
  return StreamReader(stream, listing).Run();
}

}  // namespace zemadump
