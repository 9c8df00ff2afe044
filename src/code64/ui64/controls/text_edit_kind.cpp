// Text edits. The box holds at most what the string item can store; a password item shows '*'
// and a secret is stored but never shown back. While the person types, the text goes into the
// item cut to the item's room in ANSI bytes (260 for a path); a multi-line text is kept with its
// line breaks written as backslash and n. On losing the focus, spaces around the text go unless
// the control keeps them.
#include <string>
#include <utility>

#include "controls/control_kinds.h"
#include "controls/control_numbers.h"
#include "controls/control_values.h"
#include "controls/edit_filters.h"
#include "items/item_access.h"
#include "items/model_item.h"

namespace zema::ui {
namespace {

constexpr std::uint16_t kPasswordShow = 0x100;

bool IsText(const ModelItem* item) {
  if (!item) return false;
  const std::uint32_t kind = ItemKind(*item);
  return kind >= kKindAnsiPassword && kind <= kKindWideRegistry2;
}

bool IsStored(const ModelItem* item) { return IsText(item) && ItemArea(*item) != 0; }

bool IsSecret(const UiControl* control) {
  return control->type == 62 || (control->item && ItemKind(*control->item) == kKindAnsiPassword);
}

bool IsMultiLine(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & ES_MULTILINE) != 0; }

ImageRecord StringRecord(DriverContext* context, const UiControl* control) {
  ImageRecord node = ControlOptionNode(context, control);
  if (!node || ModelMaskedType(node.U16(image_node::kUiType)) != kUiString) return {};
  return node.Follow(image_node::kValues);
}

std::u16string Replace(std::u16string text, std::u16string_view from, std::u16string_view to) {
  for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The box's text as the item keeps it: line breaks as backslash and n.
std::u16string BoxText(HWND window) {
  std::u16string text = ControlText(window);
  return IsMultiLine(window) ? Replace(std::move(text), u"\r\n", u"\\n") : text;
}

// The longest front of `text` that fits `bytes` ANSI bytes, never cutting a character.
std::u16string AnsiFront(const std::u16string& text, int bytes) {
  int used = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size();
    const int units = pair ? 2 : 1;
    const int adds = WideCharToMultiByte(CP_ACP, 0, text.data() + i, units, nullptr, 0, nullptr, nullptr);
    if (used + adds > bytes) break;
    used += adds;
    i += static_cast<std::size_t>(units);
  }
  return text.substr(0, i);
}

// The box's selection, start and end in UTF-16 units.
std::pair<DWORD, DWORD> Selection(HWND window) {
  DWORD start = 0, end = 0;
  SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

// The first half of a pair just typed, its second half still to come: the pair is one character,
// which the item takes whole (one replacement character where the code page lacks it).
bool AwaitsSecondHalf(HWND window) {
  const std::u16string text = ControlText(window);
  const DWORD caret = Selection(window).second;
  if (caret == 0 || caret > text.size()) return false;
  const char16_t last = text[caret - 1];
  const bool paired = caret < text.size() && text[caret] >= 0xDC00 && text[caret] <= 0xDFFF;
  return last >= 0xD800 && last <= 0xDBFF && !paired;
}

// Puts the item's text into the box. A new text puts the caret at the box's start; while the
// person types in the box, what the item keeps replaces what was typed character for character
// (a character the code page lacks becomes "?"), and the text after the caret was already the
// item's: the caret stays as far from the end as it was, so the next character goes where the
// person is typing.
void ShowText(HWND window, const std::u16string& before, const std::u16string& shown) {
  const auto [start, end] = Selection(window);
  SetWindowTextW(window, shown.c_str());
  if (GetFocus() != window) return;
  auto keep = [&](DWORD at) {
    const std::size_t after = before.size() > at ? before.size() - at : 0;
    return static_cast<LPARAM>(shown.size() > after ? shown.size() - after : 0);
  };
  SendMessageW(window, EM_SETSEL, static_cast<WPARAM>(keep(start)), keep(end));
}

}  // namespace

INT_PTR ControlTextInit(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window || !control->item) return 0;
  ImageRecord record = StringRecord(context, control);
  int limit = record ? record.U16(image_string::kMaxLength) : 0;
  if (limit <= 0) {
    const std::uint32_t kind = ItemKind(*control->item);
    const int size = static_cast<int>(ItemSize(*control->item));
    limit = (kind == kKindWide || kind == kKindWideName) ? size / 2 - 1 : size - 1;
  }
  if ((control->flags & kPathText) && limit > kPathBytes) limit = kPathBytes;
  if (limit > 0) SendMessageW(control->window, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  const bool password = IsSecret(control) || (record && (record.U16(image_string::kShow) & kPasswordShow));
  if (password && SendMessageW(control->window, EM_GETPASSWORDCHAR, 0, 0) != u'*')
    SendMessageW(control->window, EM_SETPASSWORDCHAR, u'*', 0);
  return 0;
}

INT_PTR ControlTextRefresh(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window || !IsStored(control->item) || ControlGetParams(control, 4)) return 0;
  // A secret is stored but never shown back.
  if (IsSecret(control)) return 0;
  char16_t* text = context->work->text_buffer;
  ItemDescGetString(context, control->item, text, kTextChars);
  // A read-only field whose setting is empty keeps the note its page shows in its place.
  if (!text[0] && (GetWindowLongW(control->window, GWL_STYLE) & ES_READONLY)) return 0;
  std::u16string shown = text;
  if (IsMultiLine(control->window)) shown = Replace(std::move(shown), u"\\n", u"\r\n");
  const std::u16string before = ControlText(control->window);
  if (before != shown) ShowText(control->window, before, shown);
  return 0;
}

INT_PTR ControlTextCommand(DriverContext* context, UiPage*, UiControl* control, WPARAM wparam, LPARAM) {
  if (!control->window || !IsStored(control->item)) return 0;
  const int code = HIWORD(wparam);
  char16_t* current = context->work->text_buffer;
  if (code == EN_KILLFOCUS) {
    if (control->flags & kKeepSpaces) return 0;
    const std::u16string text = BoxText(control->window);
    const std::size_t first = text.find_first_not_of(u' ');
    const std::u16string trimmed =
        first == std::u16string::npos ? std::u16string() : text.substr(first, text.find_last_not_of(u' ') - first + 1);
    if (trimmed.size() == text.size()) return 0;
    ItemDescSetString(context, control->item, trimmed.c_str());
    std::u16string shown = IsMultiLine(control->window) ? Replace(trimmed, u"\\n", u"\r\n") : trimmed;
    SetWindowTextW(control->window, shown.c_str());
    return 0;
  }
  if (code != EN_CHANGE && code != EN_UPDATE) return 0;
  // A read-only field takes no typing: a text the driver shows in it is no value of its setting.
  if (GetWindowLongW(control->window, GWL_STYLE) & ES_READONLY) return 0;
  if (AwaitsSecondHalf(control->window)) return 0;
  const int room = (control->flags & kPathText) ? kPathBytes : static_cast<int>(ItemSize(*control->item)) - 1;
  const std::u16string typed = AnsiFront(BoxText(control->window), room);
  ItemDescGetString(context, control->item, current, kTextChars);
  if (typed == current) return 0;
  ItemDescSetString(context, control->item, typed.c_str());
  return 1;
}

}  // namespace zema::ui
