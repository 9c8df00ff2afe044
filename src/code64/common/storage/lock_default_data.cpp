// "LockDefaultData": the administrator-default copy of the working devmode as one printer-data
// value. The image is checked before it replaces the copy, and what is written leaves out the
// secrets and the in-process pointer slots that a working devmode holds.
#include <cstring>
#include <vector>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/byte_fields.h"
#include "devmode/private_devmode.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"
#include "items/secret_items.h"
#include "storage/admin_defaults.h"
#include "storage/item_persistence.h"
#include "storage/printer_data.h"

namespace zema {
namespace {

constexpr char16_t kValueName[] = u"LockDefaultData";

// Empties, in `image`, the secret items and the pointer slots of a working-devmode image laid out
// like `layout` (the slots sit at an address-dependent place near the end of area 2).
void ClearPrivateBytes(DriverContext* context, std::uint8_t* image, std::uint8_t* layout) {
  for (int id : kListPointerItems)
    if (std::uint8_t* slot = DevmodeGetItemPointerSlot(layout, id)) std::memset(image + (slot - layout), 0, 8);
  DevmodeClearSecrets(context, image, DevmodeGetWorkSize());
}

// A whole working devmode of this driver's layout and this model.
bool IsUsableImage(const std::vector<std::uint8_t>& image, DWORD read) {
  return read == image.size() && ReadU16(image.data(), dm::kSize) == DevmodeGetPublicSize() &&
         ReadU16(image.data(), dm::kDriverExtra) == DevmodeGetPrivateSize() && DevmodeIsSameModelAndSize(image.data());
}

}  // namespace

int PrnDataReadLockDefaultData(HANDLE printer, DriverContext* context) {
  if (!context || !context->work || !context->work->lock_default_devmode || !context->working_devmode) return 0;
  std::vector<std::uint8_t> image(DevmodeGetWorkSize());
  DWORD read = 0;
  if (!PrnDataReadValue(printer, image.data(), static_cast<DWORD>(image.size()), kValueName, &read) ||
      !IsUsableImage(image, read))
    return 0;
  std::uint8_t* copy = context->work->lock_default_devmode;
  std::memcpy(copy, image.data(), image.size());
  DevmodeStampAreaOffsets(copy);
  ClearPrivateBytes(context, copy, copy);
  return 1;
}

int PrnDataWriteLockDefaultData(HANDLE printer, DriverContext* context) {
  if (!context || !context->work || !context->work->lock_default_devmode || !context->working_devmode) return 0;
  std::uint8_t* copy = context->work->lock_default_devmode;
  std::vector<std::uint8_t> image(copy, copy + DevmodeGetWorkSize());
  ClearPrivateBytes(context, image.data(), copy);
  return PrnDataWriteBinary(printer, image.data(), static_cast<DWORD>(image.size()), kValueName) ? 1 : 0;
}

}  // namespace zema
