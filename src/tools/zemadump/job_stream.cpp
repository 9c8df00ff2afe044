// The frames of a job stream and their order in a document:
//
//   job start:  0xF3 job-start text, further 0xF3 frames (the first page's fixed block), an
//               optional 0xF7 settings blob;
//   each page:  0xF4 page-start text, an empty 0xF0 frame, 0xF5 frames whose bytes together are
//               the page's display list (0x60 page start first, 0x61 page end last), 0xF1
//               page-end text.
//
//   abort:      an empty 0xF6 frame ends a job that was stopped before its completion; it may
//               come anywhere between frames, even inside a page or a bitmap's rows, and
//               nothing follows it.
//
// After a page the job-start text may come again (a reset during the document). A first page of
// the job-binding application writes only the job-start frames. The job-start frames after the
// first hold the fixed block's printer-job-language lines only; the page's display list carries
// its time-stamped "StartPage : " comment right after the page start, and after the
// "SendPage : " comment only the whole-page bitmap (with its raster operation and clip reset).
//
// The stream is read as it comes: frame headers, text in pieces, records one at a time, and the
// rows of a bitmap read past without being kept.
#include "job_stream.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

#include "devmode/byte_fields.h"
#include "display_records.h"
#include "format_text.h"

namespace zemadump {
namespace {

using zema::ReadField;

constexpr uint8_t kEmpty = 0xF0, kPageEndText = 0xF1, kJobStartText = 0xF3, kPageStartText = 0xF4, kDisplayList = 0xF5,
                  kAborted = 0xF6, kSettingsBlob = 0xF7;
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
    case kAborted: return "job aborted";
    case kSettingsBlob: return "settings blob";
    default: return nullptr;
  }
}

// The stream as it comes, with the offset of the next byte.
class Input {
 public:
  Input(uint64_t size, const ReadBytes& read) : size_(size), read_(read) {}
  uint64_t at() const { return at_; }
  uint64_t left() const { return size_ - at_; }
  // Exactly `count` bytes, or false at a short stream.
  bool Read(uint8_t* out, uint64_t count) {
    // Bytes given back are read again first.
    const uint64_t again = std::min<uint64_t>(count, back_.size() - back_at_);
    std::copy_n(back_.data() + back_at_, again, out);
    back_at_ += again;
    out += again;
    count -= again;
    at_ += again;
    while (count > 0) {
      const size_t got = read_(out, static_cast<size_t>(std::min<uint64_t>(count, 1 << 20)));
      if (got == 0) return false;
      out += got;
      count -= got;
      at_ += got;
    }
    return true;
  }
  // Gives back the last `count` bytes read (at most 16), to be read again.
  void Unread(const uint8_t* bytes, size_t count) {
    back_.assign(bytes, bytes + count);
    back_at_ = 0;
    at_ -= count;
  }
  bool Skip(uint64_t count) {
    uint8_t scratch[1 << 16];
    while (count > 0) {
      const uint64_t piece = std::min<uint64_t>(count, sizeof scratch);
      if (!Read(scratch, piece)) return false;
      count -= piece;
    }
    return true;
  }

 private:
  uint64_t size_;
  const ReadBytes& read_;
  uint64_t at_ = 0;
  std::vector<uint8_t> back_;
  size_t back_at_ = 0;
};

bool IsDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "HH:MM:SS.mmm" of a time-stamped comment.
bool IsTimeOfDay(std::string_view t) {
  if (t.size() != 12 || t[2] != ':' || t[5] != ':' || t[8] != '.') return false;
  if (!IsDigits(t.substr(0, 2)) || !IsDigits(t.substr(3, 2)) || !IsDigits(t.substr(6, 2)) || !IsDigits(t.substr(9, 3)))
    return false;
  return std::stoi(std::string(t.substr(0, 2))) < 24 && std::stoi(std::string(t.substr(3, 2))) < 60 &&
         std::stoi(std::string(t.substr(6, 2))) < 60;
}

constexpr std::string_view kStartPageLabel = "StartPage : ", kSendPageLabel = "SendPage : ";

class StreamReader {
 public:
  StreamReader(uint64_t size, const ReadBytes& read, const ListLine& list) : in_(size, read), list_(list) {}

  StreamReport Run() {
    while (report_.valid && in_.left() > 0) {
      const uint64_t at = in_.at();
      if (in_.left() < kHeaderSize) {
        Problem(at, Format("the stream ends inside a frame header (%llu bytes left)", Ull(in_.left())));
        break;
      }
      uint8_t header[kHeaderSize];
      if (!Read(header, kHeaderSize)) break;
      const uint32_t length = ReadField<uint32_t>(header, 4);
      if (FrameName(header[0]) == nullptr) {
        Problem(at, Format("unknown frame type 0x%02x", header[0]));
      } else if (header[1] != 0 || header[2] != 0 || header[3] != 0) {
        Problem(at, Format("frame header bytes 1-3 are %02x %02x %02x, not zero", header[1], header[2], header[3]));
      } else if (length > in_.left()) {
        Problem(at, Format("%s frame of %u bytes runs past the end of the stream (%llu bytes left)", FrameName(header[0]),
                           length, Ull(in_.left())));
      } else {
        ++report_.frames;
        const uint64_t end = in_.at() + length;
        Frame(at, header[0], length);
        // Whatever of the frame a check did not read is passed over.
        if (report_.valid && in_.at() < end && !in_.Skip(end - in_.at())) Short();
      }
    }
    if (report_.valid) End(in_.at());
    return report_;
  }

 private:
  enum class State { kStart, kJobHead, kAfterBlob, kPageHead, kInPage, kBetweenPages, kAborted };

  static unsigned long long Ull(uint64_t value) { return value; }

  void Problem(uint64_t at, std::string text) {
    if (!report_.valid) return;
    report_.valid = false;
    report_.offset = at;
    report_.problem = std::move(text);
  }

  // The stream gave fewer bytes than its size promised (a read error or a file cut meanwhile).
  void Short() { Problem(in_.at(), "the stream could not be read to its end"); }

  bool Read(uint8_t* out, uint64_t count) {
    if (in_.Read(out, count)) return true;
    Short();
    return false;
  }

  void Line(const std::string& text) {
    if (list_) list_(text);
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

  // Command text, read in pieces and listed one line per text line. Answers the text's lines
  // (each with its line end) to `lines` when asked, for the check of the fixed block.
  bool Text(uint32_t length, std::vector<std::string>* lines) {
    std::string line;
    uint8_t piece[1 << 16];
    auto finish = [&](bool ended) {
      std::string shown(line);
      if (ended && !shown.empty() && shown.back() == '\r') shown.pop_back();
      if (ended || !line.empty()) Line("            | " + Shown(reinterpret_cast<const uint8_t*>(shown.data()), uint32_t(shown.size())));
      if (lines) lines->push_back(line + (ended ? "\n" : ""));
      line.clear();
    };
    for (uint32_t done = 0; done < length;) {
      const uint32_t count = std::min<uint32_t>(length - done, sizeof piece);
      if (!Read(piece, count)) return false;
      for (uint32_t i = 0; i < count; ++i) {
        if (piece[i] == '\n') finish(true);
        // A line longer than any the writer makes is listed in parts.
        else if (line.size() < (1u << 16)) line += char(piece[i]);
        else { finish(false); line += char(piece[i]); }
      }
      done += count;
    }
    if (!line.empty()) finish(false);
    return true;
  }

  void Frame(uint64_t at, uint8_t type, uint32_t length) {
    Line(Format("%08llx  %02X %s, %u bytes", Ull(at), type, FrameName(type), length));
    const bool fixed_block = type == kJobStartText && state_ == State::kJobHead;
    if (type == kAborted) {
      Aborted(at, length);
      return;
    }
    if (!Order(at, type)) return;
    switch (type) {
      case kEmpty:
        if (length != 0) Problem(at, Format("empty frame of %u bytes", length));
        break;
      case kJobStartText: {
        std::vector<std::string> lines;
        if (!Text(length, fixed_block ? &lines : nullptr)) return;
        // After the job-start text only the fixed block's lines: a second job start is refused.
        for (const std::string& line : lines) {
          const bool pjl = line.rfind("@PJL SET ", 0) == 0 || line.rfind("@PJL COMMENT ", 0) == 0;
          if (!pjl || line.size() < 3 || line.compare(line.size() - 3, 3, " \r\n") != 0) {
            Problem(at, "a second job-start text: the job-start frames after the first hold only the fixed block's "
                        "@PJL SET and @PJL COMMENT lines");
            return;
          }
        }
        break;
      }
      case kPageStartText: page_start_text_ = length; Text(length, nullptr); break;
      case kPageEndText:
        page_end_text_ = length;
        if (!Text(length, nullptr)) return;
        EndPage(at);
        break;
      case kSettingsBlob: Blob(at, length); break;
      case kDisplayList: DisplayList(at, length); break;
    }
  }

  // The job was stopped: whatever it was in the middle of (a page, a bitmap's rows) stays
  // unfinished, and the stream ends here.
  void Aborted(uint64_t at, uint32_t length) {
    if (state_ == State::kAborted) {
      Problem(at, "a second job-aborted frame (F6): nothing follows the first");
      return;
    }
    if (length != 0) {
      Problem(at, Format("job-aborted frame of %u bytes, not empty", length));
      return;
    }
    const bool in_page = state_ == State::kPageHead || state_ == State::kInPage;
    state_ = State::kAborted;
    pending_bitmap_ = 0;
    report_.aborted = true;
    Line(in_page ? Format("          job aborted inside page %d", report_.pages)
                 : Format("          job aborted after %d complete pages", report_.pages));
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
      case State::kAborted:
        expected = "the job-aborted frame (F6) is the last frame of the stream";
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
    start_comment_ = send_comment_ = false;
    last_opcode_ = 0;
    opcodes_.clear();
  }

  void Blob(uint64_t at, uint32_t length) {
    if (length < kDevmodeSize) {
      Problem(at, Format("settings blob of %u bytes, shorter than a devmode of %u", length, kDevmodeSize));
      return;
    }
    uint8_t head[224];
    if (!Read(head, sizeof head)) return;
    const uint32_t size = ReadField<uint16_t>(head, kDmSize), extra = ReadField<uint16_t>(head, kDmDriverExtra);
    if (length != std::max(size + extra, kDevmodeSize)) {
      Problem(at, Format("settings blob of %u bytes for a devmode of %u + %u bytes", length, size, extra));
      return;
    }
    Line(Format("            devmode %u + %u bytes, private part \"", size, extra) + Shown(head + 220, 4) + "\"");
  }

  void DisplayList(uint64_t at, uint32_t length) {
    if (length % 4 != 0) {
      Problem(at, Format("display-list frame of %u bytes, not a multiple of 4", length));
      return;
    }
    ++page_frames_;
    page_bytes_ += length;
    uint32_t pos = 0;
    if (pending_bitmap_ != 0) {
      const uint32_t taken = std::min(pending_bitmap_, length);
      Line(Format("            rows of the bitmap at %08llx: %u bytes", Ull(bitmap_at_), taken));
      if (!in_.Skip(taken)) return Short();
      pending_bitmap_ -= taken;
      bitmap_rows_ += taken;
      pos = taken;
      if (pending_bitmap_ != 0 && bitmap_rows_ % bitmap_row_ != 0) {
        Problem(bitmap_at_, Format("bitmap record is split between frames inside a row of %llu bytes", Ull(bitmap_row_)));
        return;
      }
    }
    while (report_.valid && pos < length) pos = OneRecord(length - pos, pos);
  }

  // The record at the input with `held` bytes left in its frame; answers the frame position
  // after it.
  uint32_t OneRecord(uint32_t held, uint32_t pos) {
    const uint64_t at = in_.at();
    // The opcode and the length rule's header, then the rest of the record (of a bitmap only
    // its header and palette).
    record_.resize(std::min<uint32_t>(held, 16));
    if (!Read(record_.data(), record_.size())) return pos;
    Record record{record_.data(), 0, held};
    std::string problem, fields;
    if (!RecordLength(record_.data(), held, &record.length, &problem)) {
      Problem(at, problem);
      return pos;
    }
    const uint32_t head = RecordHeadLength(record);
    if (record.length > held && (head == 0 || held < head)) {
      Problem(at, Format("%s record of %u bytes runs past its frame (%u bytes left)", RecordName(record_[0]),
                         record.length, held));
      return pos;
    }
    const uint32_t kept = head != 0 ? head : record.length;
    if (kept < record_.size()) {
      // The look at the header read into what follows the record: that is read again.
      in_.Unread(record_.data() + kept, record_.size() - kept);
      record_.resize(kept);
    } else if (kept > record_.size()) {
      const size_t had = record_.size();
      record_.resize(kept);
      if (!Read(record_.data() + had, kept - had)) return pos;
    }
    record.bytes = record_.data();
    if (!RecordCheck(record, &fields, &problem)) {
      Problem(at, Format("%s record: %s", RecordName(record_[0]), problem.c_str()));
      return pos;
    }
    if (!PageOrder(at, record)) return pos;
    Line(Format("%08llx    %02X ", Ull(at), record_[0]) + RecordName(record_[0]) + (fields.empty() ? "" : ": ") + fields);
    ++report_.records;
    ++page_records_;
    ++opcodes_[record_[0]];
    if (head == 0) return pos + record.length;
    // The rows of a bitmap in this frame are read past; the rest may run on into the next
    // frames, whole rows at a time.
    const uint32_t here = std::min(record.length, held);
    if (!in_.Skip(here - head)) {
      Short();
      return pos;
    }
    if (record.length <= held) return pos + record.length;
    bitmap_at_ = at;
    bitmap_row_ = BitmapRowSize(record);
    bitmap_rows_ = held - head;
    pending_bitmap_ = record.length - held;
    if (bitmap_rows_ % bitmap_row_ != 0)
      Problem(at, Format("bitmap record is split between frames inside a row of %llu bytes", Ull(bitmap_row_)));
    return pos + held;
  }

  // The comment's text when it is one of the page's time-stamped comments, else empty.
  static std::string_view StampLabel(const Record& r) {
    const std::string_view text(reinterpret_cast<const char*>(r.bytes + 4), r.bytes[1]);
    for (std::string_view label : {kStartPageLabel, kSendPageLabel})
      if (text.substr(0, label.size()) == label) return label;
    return {};
  }

  // A page's display list begins with its page start record, the "StartPage : " comment right
  // after it, and ends with its page end record; after the "SendPage : " comment only the
  // whole-page bitmap comes.
  bool PageOrder(uint64_t at, const Record& record) {
    const uint8_t opcode = record.bytes[0];
    const int page = report_.pages;
    std::string_view label;
    if (opcode == 0x70) {
      label = StampLabel(record);
      const std::string_view text(reinterpret_cast<const char*>(record.bytes + 4), record.bytes[1]);
      if (!label.empty() && !IsTimeOfDay(text.substr(label.size())))
        Problem(at, Format("page %d: the comment \"%s\" does not end in a time of day (HH:MM:SS.mmm)", page,
                           std::string(text).c_str()));
    }
    if (!report_.valid) return false;
    if (page_ended_) {
      Problem(at, Format("%s record after the page end record of page %d", RecordName(opcode), page));
    } else if (!page_started_ && opcode != 0x60) {
      Problem(at, Format("the display list of page %d begins with %s (0x%02X), not page start (0x60)", page,
                         RecordName(opcode), opcode));
    } else if (page_started_ && opcode == 0x60) {
      Problem(at, Format("second page start record in page %d", page));
    } else if (label == kStartPageLabel && (last_opcode_ != 0x60 || start_comment_)) {
      Problem(at, Format("page %d: the StartPage comment comes only right after the page start record", page));
    } else if (label == kSendPageLabel && send_comment_) {
      Problem(at, Format("page %d: a second SendPage comment", page));
    } else if (send_comment_ && opcode != 0x61 && opcode != 0x20 && opcode != 0x31 && opcode != 0x37) {
      Problem(at, Format("page %d: %s record after the SendPage comment", page, RecordName(opcode)));
    }
    start_comment_ |= label == kStartPageLabel;
    send_comment_ |= label == kSendPageLabel;
    page_started_ = true;
    page_ended_ = opcode == 0x61;
    last_opcode_ = opcode;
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
    // A job begins with its job-start text: a stream without it (an empty file among them) is
    // no job, however little of one it holds.
    if (state_ == State::kStart) Problem(at, "the stream ends before its job-start text (F3): it holds no job");
    if (state_ == State::kPageHead || state_ == State::kInPage) {
      Problem(at, Format("the stream ends inside page %d", report_.pages));
    }
  }

  Input in_;
  const ListLine& list_;
  StreamReport report_;
  State state_ = State::kStart;
  std::vector<uint8_t> record_;  // the record being read (of a bitmap: its header and palette)

  int page_records_ = 0, page_frames_ = 0;
  uint64_t page_bytes_ = 0;
  uint32_t page_start_text_ = 0, page_end_text_ = 0;
  bool page_started_ = false, page_ended_ = false;
  bool start_comment_ = false, send_comment_ = false;
  uint8_t last_opcode_ = 0;
  std::map<uint8_t, int> opcodes_;

  uint64_t bitmap_at_ = 0;
  uint32_t pending_bitmap_ = 0;
  uint64_t bitmap_row_ = 0, bitmap_rows_ = 0;
};

}  // namespace

StreamReport ReadJobStream(uint64_t size, const ReadBytes& read, const ListLine& list) {
  return StreamReader(size, read, list).Run();
}

StreamReport ReadJobStream(std::span<const uint8_t> stream, std::string* listing) {
  size_t at = 0;
  const ReadBytes read = [&](uint8_t* out, size_t count) {
    const size_t n = std::min(count, stream.size() - at);
    std::copy_n(stream.data() + at, n, out);
    at += n;
    return n;
  };
  ListLine list;
  if (listing) list = [listing](const std::string& line) { *listing += line + "\n"; };
  return ReadJobStream(stream.size(), read, list);
}

}  // namespace zemadump
