// DevQueryPrintEx and the lookup of a devmode's form among the spooler's forms.
#include "forms/form_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/caps_lists.h"
#include "devmode/devmode_merge.h"
#include "devmode/public_layout.h"
#include "entry/entry_frame.h"
#include "storage/user_lists.h"
#include "system/memory.h"

namespace zema::ui {
namespace {

constexpr std::uint32_t kMergeForFormCheck = kMergeFormCheck | kMergeInBuffer;
constexpr std::int32_t kSizeTolerance = 1000;  // thousandths of a millimetre: 1 mm
constexpr std::int32_t kTenthsToThousandths = 100;
constexpr std::int16_t kSourceManual = 4, kSourceEnvelopeManual = 6;

// The caller's devmode is outside input: a field exists only within its dmSize.
bool Has(const std::uint8_t* d, std::uint32_t offset, std::uint32_t size) {
  // The cast keeps a dmSize of 0x8000 or more from being sign-extended: compared as unsigned, such
  // a negative number would turn huge and let offsets beyond the real size pass.
  return static_cast<std::uint16_t>(DmShort(d, dm::kSize)) >= offset + size;
}
bool HasField(const std::uint8_t* d, std::uint32_t field, std::uint32_t offset, std::uint32_t size) {
  // The order matters: dmFields must itself lie within dmSize before its bits are read, and a set
  // bit still proves nothing until the field it announces lies within dmSize too.
  return Has(d, dm::kFields, 4) && (DmFields(d) & field) && Has(d, offset, size);
}

// Both sides are in thousandths of a millimetre and the limit is inclusive. A devmode width of
// 2100 becomes 210000 and matches forms from 209000 to 211000.
bool Within(std::int32_t a, std::int32_t b) { return std::abs(a - b) <= kSizeTolerance; }

// The first 31 characters of the devmode's form name.
void FormNameOf(const std::uint8_t* d, char16_t* name) {
  std::memcpy(name, d + dm::kFormName, (kFormNameChars - 1) * sizeof(char16_t));
  // A name that fills its field without a terminator is ended here, so the comparison in
  // FormMatchDevmode cannot run past the buffer.
  name[kFormNameChars - 1] = u'\0';
}

void CopyName(const char16_t* from, char16_t* to) {
  // The whole buffer is cleared because TakeForm copies all 32 characters into the devmode, not
  // just the name. A null source leaves an empty name, and a longer one is cut at 31 characters.
  std::fill(to, to + kFormNameChars, u'\0');
  for (int i = 0; from && i < kFormNameChars - 1 && from[i]; ++i) to[i] = from[i];
}

// The found form into `out` and back into the devmode.
void TakeForm(const FORM_INFO_1W& form, int position, std::uint8_t* d, FormMatch* out) {
  // This copies the pName pointer as well, which still points into the enumerated forms;
  // FormMatchDevmode redirects it before it frees them.
  out->form = form;
  CopyName(form.pName, out->name);
  // The devmode takes the form's exact size in place of the nearly equal one it asked for: a width
  // of 2105 that matched a form of 210000 is written back as 2100.
  DmSetShort(d, dm::kPaperWidth, form.Size.cx / kTenthsToThousandths);
  DmSetShort(d, dm::kPaperLength, form.Size.cy / kTenthsToThousandths);
  DmSetShort(d, dm::kPaperSize, position);
  if (Has(d, dm::kFormName, kFormNameChars * sizeof(char16_t))) {
    DmAddFields(d, DM_FORMNAME);
    std::memcpy(d + dm::kFormName, out->name, sizeof out->name);
  }
}

// A reason the job is refused, into the caller's buffer when it holds the whole text; the
// characters needed (with the terminator) always.
void WriteReason(PDEVQUERYPRINT_INFO info, const char16_t* form_name) {
  std::u16string text = u"The printer has no paper for the form \"";
  text += form_name;
  text += u"\".";
  // The length is set before the buffer is tested, so a caller whose buffer is too small learns
  // what to provide. For the form "A4" it is 44; a buffer of 43 characters is left untouched.
  info->cchNeeded = static_cast<DWORD>(text.size() + 1);
  if (!info->pszErrorStr || info->cchErrorStr < info->cchNeeded) return;
  std::memcpy(info->pszErrorStr, text.c_str(), (text.size() + 1) * sizeof(char16_t));
}

// Whether the job's form can be printed: a custom size, and a form fed by hand, must fit a paper.
bool JobFormFits(DriverContext* context, int match, const FormMatch& form, const std::uint8_t* d) {
  if (match == kFormCustomSize) return FormFitsModelSize(context, form.form);
  // A form that was found is measured only when the devmode names one of the two manual sources.
  // With another source, with none, or when nothing matched, the job passes.
  if (match != kFormFound || !HasField(d, DM_DEFAULTSOURCE, dm::kDefaultSource, 2)) return true;
  const std::int16_t source = DmShort(d, dm::kDefaultSource);
  if (source != kSourceManual && source != kSourceEnvelopeManual) return true;
  return FormFitsModelSize(context, form.form);
}

}  // namespace

// Only one way of lookup is tried, chosen by the fields the devmode holds. A valid size that
// matches no form ends as a custom size, and an index beyond the list ends as kFormNothing, even
// when the devmode also carries a usable name.
int FormMatchDevmode(HANDLE printer, std::uint8_t* d, FormMatch* out) {
  *out = FormMatch{};
  out->form.pName = out->name;
  DWORD count = 0;
  FORM_INFO_1W* forms = FormEnumAll(printer, &count);
  if (!forms || count == 0) {
    MemFree(forms);
    return kFormNothing;
  }
  int result = kFormNothing;
  const bool sized = HasField(d, DM_PAPERLENGTH, dm::kPaperLength, 2) && HasField(d, DM_PAPERWIDTH, dm::kPaperWidth, 2) &&
                     DmShort(d, dm::kPaperWidth) > 0 && DmShort(d, dm::kPaperLength) > 0;
  if (sized) {
    const std::int32_t width = DmShort(d, dm::kPaperWidth) * kTenthsToThousandths;
    const std::int32_t length = DmShort(d, dm::kPaperLength) * kTenthsToThousandths;
    result = kFormCustomSize;
    // The first form within the tolerance wins, not the nearest, so the spooler's order decides
    // between forms of almost equal size.
    for (DWORD i = 0; i < count; ++i) {
      if (Within(forms[i].Size.cx, width) && Within(forms[i].Size.cy, length)) {
        TakeForm(forms[i], static_cast<int>(i) + 1, d, out);
        result = kFormFound;
        break;
      }
    }
    if (result == kFormCustomSize) {
      out->form.Flags = FORM_USER;
      out->form.Size = {width, length};
      out->form.ImageableArea = {0, 0, width, length};
    }
  } else if (HasField(d, DM_PAPERSIZE, dm::kPaperSize, 2)) {
    const std::int32_t index = DmShort(d, dm::kPaperSize);
    // The sign is tested before the cast, which would turn a negative index into a large count.
    // Indexes start at 1, so index 1 is forms[0].
    if (index > 0 && static_cast<DWORD>(index) <= count) {
      TakeForm(forms[index - 1], index, d, out);
      result = kFormFound;
    }
  } else if (HasField(d, DM_FORMNAME, dm::kFormName, kFormNameChars * sizeof(char16_t))) {
    char16_t name[kFormNameChars];
    FormNameOf(d, name);
    for (DWORD i = 0; i < count; ++i) {
      // The comparison is exact and respects case. The devmode's name has at most 31 characters,
      // so a spooler form with a longer name is never found this way.
      if (forms[i].pName && std::u16string_view(forms[i].pName) == std::u16string_view(name)) {
        TakeForm(forms[i], static_cast<int>(i) + 1, d, out);
        result = kFormFound;
        break;
      }
    }
  }
  // This must come before the forms are freed, since TakeForm left pName pointing into them.
  out->form.pName = out->name;
  MemFree(forms);
  return result;
}

bool FormFitsModelSize(DriverContext* context, const FORM_INFO_1W& form) {
  if (!(form.Flags & FORM_BUILTIN)) return true;
  const int count = DevmodeCapsPaperSizes(context, nullptr);
  if (count <= 0) return true;  // a model without papers to measure refuses nothing
  std::vector<std::int32_t> sizes(static_cast<std::size_t>(count) * 2);
  std::vector<std::uint16_t> codes(static_cast<std::size_t>(count));
  DevmodeCapsPaperSizes(context, sizes.data());
  // The custom-size options hold whatever size was last entered: only the model's own papers
  // say what the printer can hold.
  const bool coded = DevmodeCapsPapers(context, nullptr) == count && DevmodeCapsPapers(context, codes.data()) == count;
  for (int i = 0; i < count; ++i) {
    if (coded && (codes[i] == DMPAPER_USER || UserListIsFreeSizePaper(codes[i]))) continue;
    const std::int32_t width = sizes[2 * i] * kTenthsToThousandths, length = sizes[2 * i + 1] * kTenthsToThousandths;
    if (std::abs(width - form.Size.cx) <= 1 && std::abs(length - form.Size.cy) <= 1) return true;
    // Width is compared with width and length with length, without turning the paper: one of
    // 210000 by 297000 does not hold a form of 297000 by 210000.
    if (width >= form.Size.cx && length >= form.Size.cy) return true;
  }
  return false;
}

BOOL UiDevQueryPrintEx(PDEVQUERYPRINT_INFO info) {
  if (!info) return FALSE;
  if (!info->pDevMode) return TRUE;
  UiEntryFrame frame(info->hPrinter);
  if (frame.UserSetup(kUserSetupNormal, false) != 1) return TRUE;
  DriverContext* context = frame.Open(kClassSheets);
  if (!context) return FALSE;
  auto* devmode = reinterpret_cast<std::uint8_t*>(info->pDevMode);
  // From here on the caller's own devmode is worked on: a form that is found is written into it
  // even when the job is then refused. A failed merge refuses the job without a reason text; only
  // the form check below writes one.
  if (!DevmodeValidateAndMerge(context, devmode, kMergeForFormCheck)) return FALSE;
  FormMatch form;
  const int match = FormMatchDevmode(info->hPrinter, devmode, &form);
  if (JobFormFits(context, match, form, devmode)) return TRUE;
  WriteReason(info, form.name[0] ? form.name : u"custom size");
  return FALSE;
}

}  // namespace zema::ui
