// Forms: the built-in paper forms of Windows, numbered as their DMPAPER values, and user forms.
#include "internal/faults.h"
#include "internal/unicode.h"
#include "spooler/handle.h"
#include "spooler/pack.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

namespace winsim::spooler {
namespace {

// One built-in paper size; its DMPAPER value is its position in the table plus one, so entries
// must not be reordered or removed.
struct BuiltinForm {
  const char16_t* name;
  LONG cx, cy;  // thousandths of a millimetre
};

// In DMPAPER order from 1; a null name is a number Windows leaves unused.
constexpr BuiltinForm kBuiltinForms[] = {
    {u"Letter", 215900, 279400}, {u"Letter Small", 215900, 279400}, {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400}, {u"Legal", 215900, 355600}, {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700}, {u"A3", 297000, 420000}, {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000}, {u"A5", 148000, 210000}, {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000}, {u"Folio", 215900, 330200}, {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600}, {u"11x17", 279400, 431800}, {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425}, {u"Envelope #10", 104775, 241300}, {u"Envelope #11", 114300, 263525},
    {u"Envelope #12", 120650, 279400}, {u"Envelope #14", 127000, 292100}, {u"C size sheet", 431800, 558800},
    {u"D size sheet", 558800, 863600}, {u"E size sheet", 863600, 1117600}, {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000}, {u"Envelope C3", 324000, 458000}, {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000}, {u"Envelope C65", 114000, 229000}, {u"Envelope B4", 250000, 353000},
    {u"Envelope B5", 176000, 250000}, {u"Envelope B6", 176000, 125000}, {u"Envelope", 110000, 230000},
    {u"Envelope Monarch", 98425, 190500}, {u"6 3/4 Envelope", 92075, 165100}, {u"US Std Fanfold", 377825, 279400},
    {u"German Std Fanfold", 215900, 304800}, {u"German Legal Fanfold", 215900, 330200},
    {u"B4 (ISO)", 250000, 353000}, {u"Japanese Postcard", 100000, 148000}, {u"9x11", 228600, 279400},
    {u"10x11", 254000, 279400}, {u"15x11", 381000, 279400}, {u"Envelope Invite", 220000, 220000},
    {nullptr, 0, 0}, {nullptr, 0, 0}, {u"Letter Extra", 241300, 304800}, {u"Legal Extra", 241300, 381000},
    {u"Tabloid Extra", 304800, 457200}, {u"A4 Extra", 235458, 322326}, {u"Letter Transverse", 215900, 279400},
    {u"A4 Transverse", 210000, 297000}, {u"Letter Extra Transverse", 241300, 304800},
    {u"Super A", 227000, 356000}, {u"Super B", 305000, 487000}, {u"Letter Plus", 215900, 322326},
    {u"A4 Plus", 210000, 330000}, {u"A5 Transverse", 148000, 210000}, {u"B5 (JIS) Transverse", 182000, 257000},
    {u"A3 Extra", 322000, 445000}, {u"A5 Extra", 174000, 235000}, {u"B5 (ISO) Extra", 201000, 276000},
    {u"A2", 420000, 594000}, {u"A3 Transverse", 297000, 420000}, {u"A3 Extra Transverse", 322000, 445000},
    {u"Japanese Double Postcard", 200000, 148000}, {u"A6", 105000, 148000},
    {u"Japanese Envelope Kaku #2", 240000, 332000}, {u"Japanese Envelope Kaku #3", 216000, 277000},
    {u"Japanese Envelope Chou #3", 120000, 235000}, {u"Japanese Envelope Chou #4", 90000, 205000},
    {u"Letter Rotated", 279400, 215900}, {u"A3 Rotated", 420000, 297000}, {u"A4 Rotated", 297000, 210000},
    {u"A5 Rotated", 210000, 148000}, {u"B4 (JIS) Rotated", 364000, 257000}, {u"B5 (JIS) Rotated", 257000, 182000},
    {u"Japanese Postcard Rotated", 148000, 100000}, {u"Double Japan Postcard Rotated", 148000, 200000},
    {u"A6 Rotated", 148000, 105000}, {u"Japanese Envelope Kaku #2 Rotated", 332000, 240000},
    {u"Japanese Envelope Kaku #3 Rotated", 277000, 216000}, {u"Japanese Envelope Chou #3 Rotated", 235000, 120000},
    {u"Japanese Envelope Chou #4 Rotated", 205000, 90000}, {u"B6 (JIS)", 128000, 182000},
    {u"B6 (JIS) Rotated", 182000, 128000}, {u"12x11", 304800, 279400},
};

// Built-in forms come first, then the user's, all copied into a new vector. Unused numbers are
// dropped, so a position here is not a DMPAPER value: Letter Extra is 50 but lands at index 47.
std::vector<FormRecord> AllForms(const State& state) {
  std::vector<FormRecord> forms;
  // The imageable area of a built-in form is the whole sheet: A4 gets 0, 0, 210000, 297000.
  for (const auto& f : kBuiltinForms)
    if (f.name) forms.push_back({f.name, FORM_BUILTIN, f.cx, f.cy, 0, 0, f.cx, f.cy});
  forms.insert(forms.end(), state.user_forms.begin(), state.user_forms.end());
  return forms;
}

// The name is packed even when there is no record to fill, so the packer sees the same requests
// whether or not the form can be written.
void PackForm(Packer& pack, size_t index, const FormRecord& f) {
  auto* r = pack.Record<FORM_INFO_1W>(index);
  LPWSTR name = pack.String(f.name);
  if (r) *r = {f.flags, name, {f.cx, f.cy}, {f.left, f.top, f.right, f.bottom}};
}

// Checks the handle before reading the state. Callers return FALSE without setting an error of
// their own, so the last error is whatever the failing step left.
bool ReadForHandle(HANDLE hPrinter, StateSnapshot& state) {
  if (!GetPrinterHandle(hPrinter)) return false;
  return ReadStateForCall(state);
}

}  // namespace
}  // namespace winsim::spooler

using namespace winsim::spooler;
using winsim::internal::EqualNoCase;

WINSIM_API BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                                  LPDWORD pcReturned) {
  // Cleared before any check, so every failure reports zero forms.
  if (pcReturned) *pcReturned = 0;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  StateSnapshot state;
  if (!ReadForHandle(hPrinter, state)) return FALSE;
  auto forms = AllForms(*state);
  // The fixed part holds one record per form, and PackForm fills them by index. The forms vector
  // must outlive this call, since the callback reads from it.
  BOOL ok = PackAnswer(sizeof(FORM_INFO_1W) * forms.size(), pForm, cbBuf, pcbNeeded, [&](Packer& pack) {
    for (size_t i = 0; i < forms.size(); ++i) PackForm(pack, i, forms[i]);
  });
  // The count is given only when packing succeeded; otherwise it stays zero.
  if (ok && pcReturned) *pcReturned = static_cast<DWORD>(forms.size());
  return ok;
}

WINSIM_API BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                                LPDWORD pcbNeeded) {
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  StateSnapshot state;
  if (!ReadForHandle(hPrinter, state)) return FALSE;
  // The vector AllForms returns lives until the loop ends, so the form is still valid while it is
  // packed.
  for (const auto& form : AllForms(*state)) {
    // Case is ignored, so "a4" finds A4. Built-in forms are compared before user forms.
    if (EqualNoCase(form.name, winsim::internal::WideView(pFormName)))
      return PackAnswer(sizeof(FORM_INFO_1W), pForm, cbBuf, pcbNeeded, [&](Packer& pack) { PackForm(pack, 0, form); });
  }
  SetLastError(ERROR_INVALID_FORM_NAME);
  return FALSE;
}

WINSIM_API BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) {
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const auto* info = reinterpret_cast<const FORM_INFO_1W*>(pForm);
  if (!GetPrinterHandle(hPrinter)) return FALSE;
  if (!info || !info->pName || !*info->pName || info->Size.cx <= 0 || info->Size.cy <= 0) {
    // A missing name takes precedence over a bad size: null info or an empty name gives
    // ERROR_INVALID_FORM_NAME, while a named form with a width of 0 gives ERROR_INVALID_FORM_SIZE.
    SetLastError(info && info->pName && *info->pName ? ERROR_INVALID_FORM_SIZE : ERROR_INVALID_FORM_NAME);
    return FALSE;
  }
  // Rights are checked after the arguments, so a caller who is no administrator still gets the
  // name or size error for a malformed form.
  if (!winsim::CurrentProfile().administrator) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The duplicate check and the insertion work on the same State inside one update, so the name is
  // compared with the forms it will join.
  DWORD error = UpdateState([&](State& state) -> DWORD {
    // Built-in names count as taken as well, so a user form called "letter" is refused with
    // ERROR_FILE_EXISTS. This keeps the name lookup in GetFormW unambiguous.
    for (const auto& form : AllForms(state))
      if (EqualNoCase(form.name, info->pName)) return ERROR_FILE_EXISTS;
    // The form is stored as FORM_USER whatever flags the caller passed; size and imageable area
    // are kept as given.
    state.user_forms.push_back({info->pName, FORM_USER, info->Size.cx, info->Size.cy, info->ImageableArea.left,
                                info->ImageableArea.top, info->ImageableArea.right, info->ImageableArea.bottom});
    return ERROR_SUCCESS;
  });
  // The callback only returns an error code; turning it into the last error happens here.
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

// Only user forms are searched, so a built-in form cannot be deleted: asking for A4 ends in
// ERROR_INVALID_FORM_NAME, just as an unknown name does.
WINSIM_API BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) {
  if (!GetPrinterHandle(hPrinter)) return FALSE;
  if (!winsim::CurrentProfile().administrator) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD error = UpdateState([&](State& state) -> DWORD {
    // The count before erasing is what tells a deletion from a name that matched nothing.
    auto before = state.user_forms.size();
    std::erase_if(state.user_forms,
                  [&](const FormRecord& f) { return EqualNoCase(f.name, winsim::internal::WideView(pFormName)); });
    return state.user_forms.size() == before ? ERROR_INVALID_FORM_NAME : ERROR_SUCCESS;
  });
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}
