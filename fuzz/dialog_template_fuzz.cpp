// Dialog templates as the window manager reads them (the classic form and the extended one): a
// template comes from a resource library, the driver's own or a plug-in's, so its bytes are
// outside input to the reader. Whatever the bytes, the reader stays inside them, and a template
// it takes is whole: written again by the form's own layout (header, menu, class, title, font,
// then each item four-byte aligned with its class, title and creation data) it reads back to the
// same fields, and it is refused once its last byte is cut.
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

class Writer {
 public:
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
    if (value.IsOrdinal()) {
      Put<std::uint16_t>(0xFFFF);
      Put<std::uint16_t>(value.ordinal);
    } else {
      PutString(value.name);
    }
  }
  void AlignTo4() { bytes.resize((bytes.size() + 3) & ~std::size_t{3}); }
  std::vector<std::uint8_t> bytes;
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
  out.Put(static_cast<std::uint16_t>(data == 0 ? 0 : extended ? data : data + 2));
  out.bytes.insert(out.bytes.end(), item.creation_data.begin(), item.creation_data.end());
}

std::vector<std::uint8_t> Write(const DialogTemplate& t) {
  Writer out;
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
  return out.bytes;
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
  const std::vector<std::uint8_t> written = Write(*parsed);
  zema::fuzzing::Check(written.size() <= bytes.size(), "a template taken is written in no more bytes than it was read from");
  const std::vector<std::uint8_t> exact(written);
  const auto again = winsim::user::ParseDialogTemplate(exact.data(), exact.size());
  zema::fuzzing::Check(again && Same(*parsed, *again), "a template taken reads back to the same fields when written again");
  const std::vector<std::uint8_t> cut(written.begin(), written.end() - 1);
  zema::fuzzing::Check(!winsim::user::ParseDialogTemplate(cut.data(), cut.size()),
                 "a template cut by its last byte is refused");
  return 0;
}
