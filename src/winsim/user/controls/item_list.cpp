// The items of list boxes and combo boxes.
#include "user/controls/item_list.h"

#include <algorithm>
#include <cstring>

#include "internal/unicode.h"
#include "user/window_store.h"

namespace winsim::user {

// Keeps a list's items in a vector and answers list-box requests on them, with LB_ERR for a
// position that does not exist. Add finds the place in a sorted list of texts and leaves the rest
// to Insert, while Delete and Reset go through Deleted before they remove anything. Changes made
// here invalidate the owner window, and inserting or deleting keeps the selection on the same
// item. An item holds a text, except in an owner-drawn list without strings, where the caller's
// value becomes its data.
ItemList::ItemList(HWND owner, UINT type, bool sorted, bool has_strings, bool owner_draw, bool variable)
    : owner_(owner), type_(type), sorted_(sorted), has_strings_(has_strings || !owner_draw), owner_draw_(owner_draw),
      variable_(variable) {}

// The structure starts with the list's standard height, so a parent that leaves it alone gives the
// item that height.
void ItemList::Measure(UINT id, Item& item) {
  Window* w = winsim::user::Find(owner_);
  if (!w || !w->parent) return;
  MEASUREITEMSTRUCT measure{type_, static_cast<UINT>(w->id), id, 0, item_height, item.data};
  Deliver(w->parent, WM_MEASUREITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&measure));
  item.height = measure.itemHeight;
}

// Call this before the item is erased, as its data is read here for the parent.
void ItemList::Deleted(size_t index) {
  Window* w = winsim::user::Find(owner_);
  if (!owner_draw_ || !w || !w->parent) return;
  DELETEITEMSTRUCT gone{type_, static_cast<UINT>(w->id), static_cast<UINT>(index), owner_, items_[index].data};
  Deliver(w->parent, WM_DELETEITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&gone));
}

LRESULT ItemList::Insert(WPARAM index, LPARAM value) {
  Item item;
  if (has_strings_) {
    item.text = internal::WideView(reinterpret_cast<LPCWSTR>(value));
  } else {
    item.data = static_cast<ULONG_PTR>(value);
  }
  // A negative index appends: with 3 items, -1 gives 3, while 4 is refused.
  size_t at = static_cast<LONG>(index) < 0 ? items_.size() : static_cast<size_t>(index);
  if (at > items_.size()) return LB_ERR;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), item);
  // With selection 2, inserting at 1 or 2 makes it 3, but inserting at 3 leaves it.
  if (selection >= static_cast<int>(at)) ++selection;
  if (owner_draw_ && variable_) Measure(static_cast<UINT>(at), items_[at]);
  InvalidateRect(owner_, nullptr, TRUE);
  return static_cast<LRESULT>(at);
}

LRESULT ItemList::Add(LPARAM value) {
  if (!sorted_ || !has_strings_) return Insert(static_cast<WPARAM>(-1), value);
  std::u16string_view text = internal::WideView(reinterpret_cast<LPCWSTR>(value));
  // The scan passes equal texts too, so a duplicate lands after those already there.
  size_t at = 0;
  while (at < items_.size() && internal::CompareNoCase(items_[at].text, text) <= 0) ++at;
  return Insert(at, value);
}

LRESULT ItemList::Delete(WPARAM index) {
  if (!Valid(index)) return LB_ERR;
  Deleted(index);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  if (selection == static_cast<int>(index)) selection = -1;
  else if (selection > static_cast<int>(index)) --selection;
  // Deleting the last of 5 items with top 4 brings top to 3; an emptied list gets 0.
  top = std::min(top, std::max(Count() - 1, 0));
  InvalidateRect(owner_, nullptr, TRUE);
  return Count();
}

void ItemList::Reset() {
  // Runs from the last item to the first, with every item still in the vector.
  for (size_t i = items_.size(); i-- > 0;) Deleted(i);
  items_.clear();
  selection = -1;
  top = 0;
  InvalidateRect(owner_, nullptr, TRUE);
}

LRESULT ItemList::Find(WPARAM start, LPARAM value, bool exact) const {
  size_t count = items_.size();
  if (!count) return LB_ERR;
  // The search begins after `start` and wraps, so with 4 items and start 1 the order is 2, 3, 0,
  // 1.
  size_t first = static_cast<LONG>(start) < 0 || start >= count ? 0 : static_cast<size_t>(start) + 1;
  for (size_t n = 0; n < count; ++n) {
    const Item& item = items_[(first + n) % count];
    bool match;
    if (!has_strings_) {
      match = item.data == static_cast<ULONG_PTR>(value);
    } else {
      std::u16string_view wanted = internal::WideView(reinterpret_cast<LPCWSTR>(value));
      std::u16string_view text = item.text;
      match = exact ? internal::EqualNoCase(text, wanted)
                    : text.size() >= wanted.size() && internal::EqualNoCase(text.substr(0, wanted.size()), wanted);
    }
    if (match) return static_cast<LRESULT>((first + n) % count);
  }
  return LB_ERR;
}

// No buffer size is passed, so the caller must provide room for TextLength characters plus the
// terminator.
LRESULT ItemList::Text(WPARAM index, LPARAM buffer) const {
  if (!Valid(index) || !buffer) return LB_ERR;
  if (!has_strings_) {
    std::memcpy(reinterpret_cast<void*>(buffer), &items_[index].data, sizeof(ULONG_PTR));
    return sizeof(ULONG_PTR);
  }
  const std::u16string& text = items_[index].text;
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return static_cast<LRESULT>(text.size());
}

LRESULT ItemList::TextLength(WPARAM index) const {
  if (!Valid(index)) return LB_ERR;
  return has_strings_ ? static_cast<LRESULT>(items_[index].text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
}

}  // namespace winsim::user
