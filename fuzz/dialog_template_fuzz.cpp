// Dialog templates as the window manager reads them (the classic form and the extended one): a
// template comes from a resource library, the driver's own or a plug-in's, so its bytes are
// outside input to the reader. Whatever the bytes, the reader stays inside them, and a template
// it takes is whole: written again by the form's own layout (header, menu, class, title, font,
// then each item four-byte aligned with its class, title and creation data) it gives the bytes it
// was read from, but for the padding before an item, and reads back to the same fields; it is
// refused once its last byte is cut. The format maps field for field, so a field the reader skips
// or takes from the wrong place shows as a written byte that differs from the template's.
//
// Input: the template's bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "user/dialog_template.h"
#include "winsim/dialog.h"

namespace {

using winsim::user::DialogItem;
using winsim::user::DialogTemplate;
using winsim::user::NameOrOrdinal;

// Writes a template in the form's layout. Where two forms read as the same fields (a name that is
// the ordinal 0, a classic item's creation-data size that leaves no data), the writer takes the
// form the template it was read from has at that place, so the bytes written can be compared
// with the template's; the padding it puts is marked, as the only bytes the two may differ in.
class Writer {
 public:
  Writer(const std::uint8_t* source, std::size_t size) : source_(source), source_size_(size) {}
  template <class T>
  void Put(T value) {
    const auto at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
  }
  void PutString(const std::u16string& text) {
    for (char16_t c : text) Put<std::uint16_t>(c);
    Put<std::uint16_t>(0);
  }
  void PutNameOrOrdinal(const NameOrOrdinal& value) {
    if (value.IsOrdinal() || (value.name.empty() && SourceWord(0) == 0xFFFF && SourceWord(2) == 0)) {
      Put<std::uint16_t>(0xFFFF);
      Put<std::uint16_t>(value.ordinal);
    } else {
      PutString(value.name);
    }
  }
  void AlignTo4() {
    while (bytes.size() % 4) {
      padding.push_back(bytes.size());
      bytes.push_back(0);
    }
  }
  // The word of the source template at the place the next byte is written, `ahead` bytes on.
  std::uint32_t SourceWord(std::size_t ahead) const {
    const std::size_t at = bytes.size() + ahead;
    return at + 2 <= source_size_ ? source_[at] | source_[at + 1] << 8 : 0x10000;
  }
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> padding;  // where the writer put padding

 private:
  const std::uint8_t* source_;
  std::size_t source_size_;
};

void PutItem(Writer& out, bool extended, const DialogItem& item) {
  out.AlignTo4();
  if (extended) {
    out.Put(item.help_id);
    out.Put(item.ex_style);
    out.Put(item.style);
  } else {
    out.Put(item.style);
    out.Put(item.ex_style);
  }
  out.Put(item.x);
  out.Put(item.y);
  out.Put(item.cx);
  out.Put(item.cy);
  if (extended)
    out.Put(item.id);
  else
    out.Put(static_cast<std::uint16_t>(item.id));
  out.PutNameOrOrdinal(item.window_class);
  out.PutNameOrOrdinal(item.title);
  // The classic form counts the size word in its creation data's size; the extended one does not.
  const std::size_t data = item.creation_data.size();
  const std::uint32_t source_size = out.SourceWord(0);
  const bool empty_form = !extended && data == 0 && (source_size == 1 || source_size == 2);
  out.Put(static_cast<std::uint16_t>(empty_form ? source_size : data == 0 ? 0 : extended ? data : data + 2));
  out.bytes.insert(out.bytes.end(), item.creation_data.begin(), item.creation_data.end());
}

Writer Write(const DialogTemplate& t, const std::vector<std::uint8_t>& source) {
  Writer out(source.data(), source.size());
  if (t.extended) {
    out.Put<std::uint16_t>(1);
    out.Put<std::uint16_t>(0xFFFF);
    out.Put(t.help_id);
    out.Put(t.ex_style);
    out.Put(t.style);
  } else {
    out.Put(t.style);
    out.Put(t.ex_style);
  }
  out.Put(static_cast<std::uint16_t>(t.items.size()));
  out.Put(t.x);
  out.Put(t.y);
  out.Put(t.cx);
  out.Put(t.cy);
  out.PutNameOrOrdinal(t.menu);
  out.PutNameOrOrdinal(t.window_class);
  out.PutString(t.title);
  if (t.style & DS_SETFONT) {
    out.Put(t.point_size);
    if (t.extended) {
      out.Put(t.weight);
      out.Put(t.italic);
      out.Put(t.charset);
    }
    out.PutString(t.face);
  }
  for (const DialogItem& item : t.items) PutItem(out, t.extended, item);
  return out;
}

bool Same(const NameOrOrdinal& a, const NameOrOrdinal& b) { return a.ordinal == b.ordinal && a.name == b.name; }

bool Same(const DialogItem& a, const DialogItem& b) {
  return a.style == b.style && a.ex_style == b.ex_style && a.x == b.x && a.y == b.y && a.cx == b.cx &&
         a.cy == b.cy && a.id == b.id && a.help_id == b.help_id && Same(a.window_class, b.window_class) &&
         Same(a.title, b.title) && a.creation_data == b.creation_data;
}

bool Same(const DialogTemplate& a, const DialogTemplate& b) {
  if (a.extended != b.extended || a.style != b.style || a.ex_style != b.ex_style || a.help_id != b.help_id ||
      a.x != b.x || a.y != b.y || a.cx != b.cx || a.cy != b.cy || !Same(a.menu, b.menu) ||
      !Same(a.window_class, b.window_class) || a.title != b.title || a.point_size != b.point_size ||
      a.weight != b.weight || a.italic != b.italic || a.charset != b.charset || a.face != b.face ||
      a.items.size() != b.items.size())
    return false;
  for (std::size_t i = 0; i < a.items.size(); ++i)
    if (!Same(a.items[i], b.items[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A block of exactly the input's size: a read past it is a fault the sanitizer reports.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const auto parsed = winsim::user::ParseDialogTemplate(bytes.data(), bytes.size());
  if (!parsed) return 0;
  // Every field the writer puts was read from the bytes, in the same places.
  const Writer writer = Write(*parsed, bytes);
  const std::vector<std::uint8_t>& written = writer.bytes;
  zema::fuzzing::Check(written.size() <= bytes.size(), "a template taken is written in no more bytes than it was read from");
  std::vector<std::uint8_t> source(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(written.size()));
  for (std::size_t at : writer.padding) source[at] = 0;
  zema::fuzzing::Check(source == written, "a template taken is written again as the bytes it was read from");
  const std::vector<std::uint8_t> exact(written);
  const auto again = winsim::user::ParseDialogTemplate(exact.data(), exact.size());
  zema::fuzzing::Check(again && Same(*parsed, *again), "a template taken reads back to the same fields when written again");
  const std::vector<std::uint8_t> cut(written.begin(), written.end() - 1);
  zema::fuzzing::Check(!winsim::user::ParseDialogTemplate(cut.data(), cut.size()),
                 "a template cut by its last byte is refused");
  return 0;
}
