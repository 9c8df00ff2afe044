// The spooler's forms and the form name that follows a devmode's paper.
#include "devmode/form_names.h"

#include <cstring>

#include "devmode/public_layout.h"
#include "system/memory.h"

namespace zema {

FORM_INFO_1W* FormEnumAll(HANDLE printer, DWORD* count) {
  if (count) *count = 0;
  DWORD needed = 0, returned = 0;
  // The sizing call is expected to fail for want of room; outright success means there are no
  // forms to return, and gives null with a count of 0.
  if (EnumFormsW(printer, 1, nullptr, 0, &needed, &returned) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      needed == 0)
    return nullptr;
  auto* forms = static_cast<FORM_INFO_1W*>(MemAllocZero(needed));
  if (!forms) return nullptr;
  if (!EnumFormsW(printer, 1, reinterpret_cast<LPBYTE>(forms), needed, &needed, &returned)) {
    MemFree(forms);
    return nullptr;
  }
  // Set only after the second call succeeds, so a null result leaves 0 here.
  if (count) *count = returned;
  return forms;
}

void DevmodeSetFormName(std::uint8_t* d, const char16_t* name) {
  std::memset(d + dm::kFormName, 0, dm::kFormNameChars * 2);
  // Stopping one short of the field keeps its last zeroed character as terminator.
  for (std::uint32_t i = 0; name && i + 1 < dm::kFormNameChars && name[i]; ++i)
    WriteField<char16_t>(d, dm::kFormName + 2 * i, name[i]);
}

void DevmodeNameFormOfPaper(HANDLE printer, std::uint8_t* d) {
  // A shorter public part does not hold the whole name field.
  if (!printer || !d || DmSize(d) < dm::kFormName + dm::kFormNameChars * 2) return;
  if (!(DmFields(d) & DM_PAPERSIZE)) return;
  const std::int32_t paper = DmShort(d, dm::kPaperSize);
  if (paper <= 0) return;
  DWORD count = 0;
  FORM_INFO_1W* forms = FormEnumAll(printer, &count);
  // Papers count from 1: paper 9 reads forms[8] and needs at least 9 forms.
  if (forms && static_cast<DWORD>(paper) <= count && forms[paper - 1].pName && forms[paper - 1].pName[0])
    DevmodeSetFormName(d, forms[paper - 1].pName);
  MemFree(forms);
}

}  // namespace zema
