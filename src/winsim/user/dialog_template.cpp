// Reading dialog templates: every field is read through a bounded cursor, so a template that
// claims more than its bytes hold is refused rather than read past its end.
#include "user/dialog_template.h"

#include "internal/bytes.h"
#include "winsim/dialog.h"
#include "winsim/errors.h"
#include "winsim/resources.h"

namespace winsim::user {
namespace {

// Turns the bytes of a dialog template into a DialogTemplate. The fields are read in the order
// they are stored, through a cursor whose first failure sticks: later reads do nothing, so the
// parsing code can run on without testing each one and check once at the end. ParseDialogTemplate
// reads the header, then calls ReadItem for each control.
class Cursor {
 public:
  Cursor(const BYTE* base, size_t size) : base_(base), size_(size) {}

  template <class T>
  bool Read(T& value) {
    // Since pos_ never passes size_, the subtraction cannot wrap.
    if (!ok_ || size_ - pos_ < sizeof(T)) return ok_ = false;
    value = internal::ReadLittle<T>(base_ + pos_);
    pos_ += sizeof(T);
    return true;
  }

  bool ReadString(std::u16string& text) {
    text.clear();
    for (WCHAR c; Read(c) && c;) text.push_back(c);
    return ok_;
  }

  bool ReadNameOrOrdinal(NameOrOrdinal& value) {
    WORD first;
    if (!Read(first)) return false;
    // 0xFFFF announces an ordinal in the next word, 0 is an empty name, and anything else is
    // already the first character of a string.
    if (first == 0xFFFF) return Read(value.ordinal);
    value.name.clear();
    if (first == 0) return true;
    value.name.push_back(static_cast<WCHAR>(first));
    std::u16string rest;
    if (!ReadString(rest)) return false;
    value.name += rest;
    return true;
  }

  bool Skip(size_t n) {
    if (!ok_ || size_ - pos_ < n) return ok_ = false;
    pos_ += n;
    return true;
  }

  // Counted from the start of the template, not from the memory address: 18 moves to 20, but never
  // past the end.
  void AlignTo4() { pos_ = std::min(size_, (pos_ + 3) & ~static_cast<size_t>(3)); }
  const BYTE* Here() const { return base_ + pos_; }
  bool ok() const { return ok_; }

 private:
  const BYTE* base_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// The two forms order the styles differently and store the id in different widths, so the reads
// must keep to this sequence.
bool ReadItem(Cursor& in, bool extended, DialogItem& item) {
  in.AlignTo4();
  if (extended) {
    in.Read(item.help_id);
    in.Read(item.ex_style);
    in.Read(item.style);
  } else {
    in.Read(item.style);
    in.Read(item.ex_style);
  }
  in.Read(item.x);
  in.Read(item.y);
  in.Read(item.cx);
  in.Read(item.cy);
  if (extended) {
    in.Read(item.id);
  } else {
    WORD id = 0;
    in.Read(id);
    item.id = id;
  }
  in.ReadNameOrOrdinal(item.window_class);
  in.ReadNameOrOrdinal(item.title);
  WORD extra = 0;
  in.Read(extra);
  if (extra && in.ok()) {
    // The classic form counts the size word itself; the extended one does not.
    size_t bytes = extended ? extra : (extra >= 2 ? extra - 2u : 0u);
    // Taken before Skip moves the cursor, and copied only if all the bytes are there.
    const BYTE* data = in.Here();
    if (in.Skip(bytes)) item.creation_data.assign(data, data + bytes);
  }
  return in.ok();
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(const BYTE* bytes, size_t size) {
  if (!bytes) return std::nullopt;
  Cursor in(bytes, size);
  DialogTemplate t;
  WORD version = 0, signature = 0;
  // Looks at the first four bytes without moving the cursor, because in the classic form they are
  // the style and are read again below.
  if (size >= 4) {
    version = internal::ReadLittle<WORD>(bytes);
    signature = internal::ReadLittle<WORD>(bytes + 2);
  }
  t.extended = version == 1 && signature == 0xFFFF;
  WORD count = 0;
  if (t.extended) {
    in.Skip(4);
    in.Read(t.help_id);
    in.Read(t.ex_style);
    in.Read(t.style);
  } else {
    in.Read(t.style);
    in.Read(t.ex_style);
  }
  in.Read(count);
  in.Read(t.x);
  in.Read(t.y);
  in.Read(t.cx);
  in.Read(t.cy);
  in.ReadNameOrOrdinal(t.menu);
  in.ReadNameOrOrdinal(t.window_class);
  in.ReadString(t.title);
  if (t.style & DS_SETFONT) {
    in.Read(t.point_size);
    if (t.extended) {
      in.Read(t.weight);
      in.Read(t.italic);
      in.Read(t.charset);
    }
    in.ReadString(t.face);
  }
  for (WORD i = 0; i < count && in.ok(); ++i) {
    DialogItem item;
    if (ReadItem(in, t.extended, item)) t.items.push_back(std::move(item));
  }
  // One field cut short refuses the whole template, even if earlier items were read.
  if (!in.ok()) return std::nullopt;
  return t;
}

void AddItem(DialogTemplate& dialog, const char16_t* window_class, const char16_t* title, DWORD id, DWORD style,
             SHORT x, SHORT y, SHORT cx, SHORT cy) {
  DialogItem item;
  item.window_class.name = window_class;
  item.title.name = title;
  item.id = id;
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  dialog.items.push_back(std::move(item));
}

// The size is written only when the resource is found. The bytes belong to the module and are not
// to be freed.
const BYTE* FindDialogResource(HINSTANCE instance, LPCWSTR name, size_t& size) {
  HRSRC found = FindResourceW(instance, name, RT_DIALOG);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(instance, found);
  size = SizeofResource(instance, found);
  return static_cast<const BYTE*>(LockResource(loaded));
}

}  // namespace winsim::user
