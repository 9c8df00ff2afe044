// The last step of every devmode handed to a caller: its device name and no secret.
#include "devmode/handed_out.h"

#include <algorithm>

#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/form_names.h"
#include "devmode/public_layout.h"
#include "items/secret_items.h"
#include "storage/user_lists.h"

namespace zema {

void DevmodeSetDeviceName(std::uint8_t* devmode, const char16_t* name) {
  if (!devmode) return;
  std::uint32_t i = 0;
  for (; name && i + 1 < dm::kDeviceNameChars && name[i]; ++i) WriteField<char16_t>(devmode, dm::kDeviceName + 2 * i, name[i]);
  for (; i < dm::kDeviceNameChars; ++i) WriteField<char16_t>(devmode, dm::kDeviceName + 2 * i, u'\0');
}

namespace {

// The form of the devmode's paper; a named custom size is its own form, under the user's name.
void NameForm(DriverContext* context, std::uint8_t* devmode) {
  const std::int32_t paper = DmShort(devmode, dm::kPaperSize);
  const bool named = (DmFields(devmode) & DM_PAPERSIZE) && DmSize(devmode) >= dm::kFormName + dm::kFormNameChars * 2 &&
                     UserListIsFreeSizeInUse(context, paper);
  if (named)
    DevmodeSetFormName(devmode, context->work->free_sizes[UserListFreeSizeSlotOf(context, paper)].name);
  else
    DevmodeNameFormOfPaper(context->printer, devmode);
}

}  // namespace

void DevmodeHandOut(DriverContext* context, std::uint8_t* devmode, const char16_t* printer_name) {
  if (!devmode || DmSize(devmode) < dm::kHeaderBytes) return;
  if (!printer_name && context && context->work) {
    // The name as the spooler gave it (a connection's with its server), which the context
    // takes from the printer's record along with its own normalised one.
    ContextGetPrinterName(context);
    printer_name = context->work->spooler_printer_name[0] ? context->work->spooler_printer_name
                                                          : context->work->printer_name;
  }
  if (printer_name && *printer_name) DevmodeSetDeviceName(devmode, printer_name);
  if (context) NameForm(context, devmode);
  const std::uint32_t size =
      std::min<std::uint32_t>(std::uint32_t{DmSize(devmode)} + DmDriverExtra(devmode), DevmodeGetSize());
  DevmodeClearSecrets(context, devmode, size);
}

}  // namespace zema
