// The character and paste guards of the job and option dialogs (see text_guards.h): one table of
// typed-character rules and one of paste rules, each row naming its page and field.
#include "modules/text_guards.h"

#include <memory>

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/model_item.h"
#include "modules/build_features.h"

namespace zema::ui {
namespace {

using namespace zema::item;

// With this build feature the billing code of the print-type dialog takes letters, digits and
// hyphens only.
constexpr int kStrictBillingFeature = 22;
// Marks a row that isn't tied to one control id. Such a row matches by page, and by item as well
// when its item is not 0.
constexpr int kAnyControl = -1;
// GetWindowTextW counts the terminator in this size, so FieldBytes measures at most 1024
// characters.
constexpr int kFieldChars = 1025;
// The Owner rule compares the field's byte count with this fixed number, where the Tail rule works
// from the item's size.
constexpr std::size_t kOwnerTail = 15;

enum class CharRule { AllButQuote, PrintTypeBilling, Billing, Printable, Filter1, Filter2 };
enum class PasteRule { Always, Tail, UserId, Owner, NameText, PrintTypeBilling, Billing, UserName };

// `item` is read only when `control` is kAnyControl; in rows with a control id it stays 0 and has
// no effect.
struct CharRow {
  int page;
  int control;  // or kAnyControl with `item`
  int item;
  CharRule rule;
};
// `limit` is how many clipboard bytes the rule gets to see. The rows with limit 0 are exactly the
// Always rows, which TextGuardMessage refuses without opening the clipboard.
struct PasteRow {
  int page;
  int control;
  int item;
  int limit;
  PasteRule rule;
};

constexpr CharRow kCharRows[] = {
    {1019, 2423, 0, CharRule::AllButQuote},      {1019, 2532, 0, CharRule::AllButQuote},
    {1019, 3058, 0, CharRule::AllButQuote},      {1019, 3059, 0, CharRule::AllButQuote},
    {1019, 3107, 0, CharRule::AllButQuote},      {1019, 2243, 0, CharRule::AllButQuote},
    {1019, 3235, 0, CharRule::PrintTypeBilling}, {4019, 2988, 0, CharRule::Printable},
    {4020, 2996, 0, CharRule::Filter2},          {4020, kAnyControl, wdmChkAuthenticationPassword, CharRule::Filter2},
    {4021, 2999, 0, CharRule::Printable},        {4022, 3003, 0, CharRule::Filter1},
    {4022, 3006, 0, CharRule::Filter2},          {4022, kAnyControl, wdmAuthenticationPassword, CharRule::Filter2},
    {4042, 3367, 0, CharRule::Billing},          {4043, 3370, 0, CharRule::Filter1},
    {4043, 3373, 0, CharRule::Filter2},
};

// A page may have both kinds of row: on page 4011 control 2823 gets limit 33 and every other
// control 521. A new row with a limit of 0 refuses every paste, whatever its rule.
constexpr PasteRow kPasteRows[] = {
    {1007, kAnyControl, 0, 37, PasteRule::Tail},  {1032, kAnyControl, 0, 37, PasteRule::Tail},
    {1010, 2241, 0, 8, PasteRule::UserId},
    {1017, kAnyControl, 0, 32, PasteRule::Tail},  {1021, kAnyControl, 0, 32, PasteRule::Tail},
    {1022, kAnyControl, 0, 32, PasteRule::Tail},  {1023, kAnyControl, 0, 32, PasteRule::Tail},
    {1037, kAnyControl, 0, 32, PasteRule::Tail},  {1039, kAnyControl, 0, 32, PasteRule::Tail},
    {1019, 2241, 0, 8, PasteRule::UserId},
    {1019, 2245, 0, 0, PasteRule::Always},        {1019, 2533, 0, 0, PasteRule::Always},
    {1019, 3060, 0, 0, PasteRule::Always},        {1019, 3108, 0, 0, PasteRule::Always},
    {1019, 2423, 0, 16, PasteRule::Owner},
    {1019, 2532, 0, 17, PasteRule::NameText},     {1019, 3058, 0, 17, PasteRule::NameText},
    {1019, 3059, 0, 17, PasteRule::NameText},     {1019, 3107, 0, 17, PasteRule::NameText},
    {1019, 2243, 0, 65, PasteRule::NameText},
    {1019, 3235, 0, 32, PasteRule::PrintTypeBilling},
    {1044, 2776, 0, 512, PasteRule::Tail},
    {4011, 2823, 0, 33, PasteRule::Tail},         {4012, 2823, 0, 33, PasteRule::Tail},
    {4011, kAnyControl, 0, 521, PasteRule::Tail}, {4012, kAnyControl, 0, 521, PasteRule::Tail},
    {4017, kAnyControl, 0, 64, PasteRule::Tail},  {4025, kAnyControl, 0, 64, PasteRule::Tail},
    {4019, 2988, 0, 0, PasteRule::Always},
    {4022, 3003, 0, 128, PasteRule::UserName},
    {4022, 3006, 0, 0, PasteRule::Always},        {4022, kAnyControl, wdmAuthenticationPassword, 0, PasteRule::Always},
    {4029, 3110, 0, 0, PasteRule::Always},
    {4042, 3367, 0, 32, PasteRule::Billing},
    {4043, 3370, 0, 128, PasteRule::UserName},
    {4043, 3373, 0, 0, PasteRule::Always},
};

// A row names the field by its control id, or by its item on any control of the page; a row
// for any control of the page comes after the page's own rows, so those win.
template <class Row>
bool Matches(const Row& row, const GuardedField& field) {
  if (row.page != field.page) return false;
  if (row.control != kAnyControl) return row.control == field.control;
  // Item 0 accepts every control of the page, bound or not; another value accepts only a field
  // bound to that item.
  return row.item == 0 || row.item == field.item;
}

// Two passes make the control-id rows win wherever they stand in the table; table order decides
// only between rows of the same kind. Null means that the field has no guard.
template <class Row, std::size_t N>
const Row* Find(const Row (&rows)[N], const GuardedField& field) {
  for (const Row& row : rows)
    if (row.control != kAnyControl && Matches(row, field)) return &row;
  for (const Row& row : rows)
    if (row.control == kAnyControl && Matches(row, field)) return &row;
  return nullptr;
}

// Plain ASCII ranges, independent of the locale, so bytes from 128 up are never alphanumeric here.
bool IsAlphanumeric(unsigned c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The answer depends on the system's ANSI code page; with a single-byte code page no byte is a
// lead byte.
bool IsLead(unsigned char c) { return IsDBCSLeadByte(c) != FALSE; }
bool Strict() { return SysIsBuildFeatureOn(kStrictBillingFeature) != 0; }

// Every byte passes `ok` and none is a lead byte.
template <class Ok>
bool EveryByte(const std::string& clip, Ok ok) {
  // The unsigned type keeps bytes from 128 up positive for the range tests. An empty clip passes,
  // so the rules built on this don't refuse an empty clipboard.
  for (unsigned char c : clip)
    if (IsLead(c) || !ok(c)) return false;
  return true;
}

// A double quote anywhere, the trail byte of a double-byte character never taken for one.
bool HoldsQuote(const std::string& clip) {
  for (std::size_t i = 0; i < clip.size(); ++i) {
    const auto c = static_cast<unsigned char>(clip[i]);
    // Steps over the trail byte too. If the clip was cut right after a lead byte, the index just
    // passes the end and the loop stops.
    if (IsLead(c)) {
      ++i;
      continue;
    }
    if (c == '"') return true;
  }
  return false;
}

// Room for one more byte only, and the paste starts with the first half of a double-byte character.
bool TailRefuses(const std::string& clip, int field_bytes, int item_size) {
  // Example: with an item size of 32 the first byte is tested only while the field holds exactly
  // 30 bytes; at 29 or 31 this returns false.
  return item_size > 0 && item_size == field_bytes + 2 && !clip.empty() && IsLead(static_cast<unsigned char>(clip[0]));
}

// Yields an empty string when the clipboard can't be opened, holds no text or can't be locked. The
// clipboard keeps ownership of the handle, so it is unlocked but not freed, and the bytes are
// copied before the clipboard is closed.
std::string ClipboardText(int limit) {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    const SIZE_T size = GlobalSize(data);
    if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
      // GlobalSize gives the size of the memory block, which may exceed the text. With limit 8 and
      // a 20-byte block, 8 bytes are taken.
      const SIZE_T take = size < static_cast<SIZE_T>(limit) ? size : static_cast<SIZE_T>(limit);
      text.assign(bytes, take);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  // Cuts at the terminator, since the bytes behind it are not part of the text.
  const std::size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return text;
}

// The ANSI bytes of the field's text now.
int FieldBytes(HWND window) {
  if (!window) return 0;
  char16_t text[kFieldChars + 1] = {};
  const int length = GetWindowTextW(window, text, kFieldChars);
  if (length <= 0) return 0;
  // An output size of 0 makes the call return the number of bytes needed. Passing the length
  // instead of -1 leaves the terminator out of the count.
  return WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
}

}  // namespace

bool TextGuardRefusesChar(const GuardedField& field, unsigned c) {
  const CharRow* row = Find(kCharRows, field);
  if (!row) return false;
  switch (row->rule) {
    case CharRule::AllButQuote: return c == '"';
    case CharRule::PrintTypeBilling:
      // 8 is Backspace and 127 is what Ctrl+Backspace sends; both arrive as WM_CHAR, so refusing
      // them would block deleting.
      if (Strict()) return !(IsAlphanumeric(c) || c == 8 || c == '-' || c == 127);
      // Without the strict feature other characters up to 255 pass, except the double quote and
      // control codes other than Backspace.
      return !(c == 8 || (c >= 32 && c <= 255 && c != '"'));
    case CharRule::Billing: return !(IsAlphanumeric(c) || c == 8 || c == '-' || c == 127);
    case CharRule::Printable: return !(c == 8 || (c >= 32 && c <= 126));
    case CharRule::Filter1: return !ItemIsTextCharAllowed(c, 1);
    case CharRule::Filter2: return !ItemIsTextCharAllowed(c, 2);
  }
  return false;
}

// `limit` may be null, and it is left untouched when no row matches.
bool TextGuardPasteLimit(const GuardedField& field, int* limit) {
  const PasteRow* row = Find(kPasteRows, field);
  if (!row) return false;
  if (limit) *limit = row->limit;
  return true;
}

// The clip is judged as it comes; cutting it to the row's limit is left to the caller, as
// TextGuardMessage does through ClipboardText.
bool TextGuardRefusesPaste(const GuardedField& field, const std::string& clip, int field_bytes, int item_size) {
  const PasteRow* row = Find(kPasteRows, field);
  if (!row) return false;
  switch (row->rule) {
    case PasteRule::Always: return true;
    case PasteRule::Tail: return TailRefuses(clip, field_bytes, item_size);
    case PasteRule::UserId: return !EveryByte(clip, IsAlphanumeric);
    case PasteRule::Owner:
      // With 15 bytes in the field, a clip starting with a lead byte is refused, because its
      // character would need two more. At 14 only a quote refuses.
      return HoldsQuote(clip) ||
             (field_bytes == static_cast<int>(kOwnerTail) && !clip.empty() && IsLead(static_cast<unsigned char>(clip[0])));
    case PasteRule::NameText: return HoldsQuote(clip) || TailRefuses(clip, field_bytes, item_size);
    case PasteRule::PrintTypeBilling:
      // EveryByte turns down lead bytes as well, so even the looser form refuses double-byte text,
      // which HoldsQuote would let through.
      if (!Strict()) return !EveryByte(clip, [](unsigned c) { return c != '"'; });
      return !EveryByte(clip, [](unsigned c) { return IsAlphanumeric(c) || c == '-'; });
    case PasteRule::Billing: return !EveryByte(clip, [](unsigned c) { return IsAlphanumeric(c) || c == '-'; });
    case PasteRule::UserName: return !EveryByte(clip, [](unsigned c) { return ItemIsTextCharAllowed(c, 1); });
  }
  return false;
}

// Returns 0 to let the message go on, also when there is no context or control id.
INT_PTR TextGuardMessage(DriverContext* context, int page_id, int control_id, UINT message, WPARAM wparam) {
  if ((message != WM_CHAR && message != WM_PASTE) || !context || !control_id) return 0;
  UiPage* page = PageFind(context, page_id);
  UiControl* control = page ? ControlFindOnPage(page, control_id) : nullptr;
  // When the control isn't found or has no item, the item is 0: rows naming an item can't match
  // then, but rows naming a control id still do.
  const GuardedField field{page_id, control_id, control && control->item ? control->item->id : 0};
  if (message == WM_CHAR) return TextGuardRefusesChar(field, static_cast<unsigned>(wparam)) ? 1 : 0;
  int limit = 0;
  if (!TextGuardPasteLimit(field, &limit)) return 0;
  if (limit == 0) return 1;
  // Falls back to the dialog's own child window when the control record has none; if that fails
  // too, FieldBytes counts 0.
  HWND window = control && control->window ? control->window : (page && page->window ? GetDlgItem(page->window, control_id) : nullptr);
  // A size of 0 switches off the tail test, since there is no item length to compare with.
  const int item_size = control && control->item ? static_cast<int>(ItemSize(*control->item)) : 0;
  return TextGuardRefusesPaste(field, ClipboardText(limit), FieldBytes(window), item_size) ? 1 : 0;
}

}  // namespace zema::ui
