// The items of a list box, which a combo box's list shares: texts or owner data, item data,
// selection, the top index and item heights (asked of the parent for owner-drawn lists).
#pragma once

#include <string>
#include <vector>

#include "winsim/dialog.h"

namespace winsim::user {

class ItemList {
 public:
  struct Item {
    std::u16string text;
    ULONG_PTR data = 0;
    bool selected = false;
    UINT height = 0;
  };

  // `owner` is the control whose parent measures and is told of deleted items; `type` its
  // owner-draw kind (ODT_LISTBOX or ODT_COMBOBOX).
  ItemList(HWND owner, UINT type, bool sorted, bool has_strings, bool owner_draw, bool variable);

  // The add, insert, delete and find messages: LB_ADDSTRING … with the list-box answers.
  LRESULT Add(LPARAM value);
  LRESULT Insert(WPARAM index, LPARAM value);
  LRESULT Delete(WPARAM index);
  void Reset();
  LRESULT Find(WPARAM start, LPARAM value, bool exact) const;
  LRESULT Text(WPARAM index, LPARAM buffer) const;
  LRESULT TextLength(WPARAM index) const;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(WPARAM index) const { return index < items_.size(); }
  Item& At(size_t index) { return items_[index]; }
  const Item& At(size_t index) const { return items_[index]; }
  bool HasStrings() const { return has_strings_; }
  bool OwnerDraw() const { return owner_draw_; }

  int selection = -1;  // the single selection (or caret of a multiple-selection list)
  int top = 0;
  UINT item_height = 16;

 private:
  void Measure(UINT id, Item& item);
  void Deleted(size_t index);

  HWND owner_;
  UINT type_;
  bool sorted_;
  bool has_strings_;
  bool owner_draw_;
  bool variable_;
  std::vector<Item> items_;
};

}  // namespace winsim::user
