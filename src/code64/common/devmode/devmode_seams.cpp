#include "devmode/devmode_seams.h"

#include <cstring>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "model/model_lookup.h"

namespace zema {
namespace {

constexpr std::uint32_t kMergeAll = 0x2000000;
constexpr int kPaperItem = 8, kPaperLengthDot = 40, kPaperWidthDot = 41, kPrnLengthDot = 42, kPrnWidthDot = 43,
              kXOffset = 44, kYOffset = 45;

void FillPaperGeometry(DriverContext* context) {
  if (ItemGetValue(context, kPrnWidthDot, nullptr) != 0 && ItemGetValue(context, kPrnLengthDot, nullptr) != 0) return;
  RECT printable{};
  PaperExtent paper{};
  if (!ModelGetPaperGeometry(context, &printable, &paper, ItemGetUiValue(context, kPaperItem, nullptr))) return;
  ItemSetValue(context, kPaperWidthDot, paper.width);
  ItemSetValue(context, kPaperLengthDot, paper.length);
  ItemSetValue(context, kPrnWidthDot, printable.right - printable.left);
  ItemSetValue(context, kPrnLengthDot, printable.bottom - printable.top);
  ItemSetValue(context, kXOffset, printable.left);
  ItemSetValue(context, kYOffset, printable.top);
}

}  // namespace

int DevmodeValidateAndMerge(DriverContext* context, const DEVMODEW* devmode, std::uint32_t flags) {
  if (!context || !context->working_devmode) return 0;
  if (!(flags & (DM_MODIFY | kMergeAll))) return 1;
  if (devmode && devmode->dmSize == DevmodeGetPublicSize() && devmode->dmDriverExtra == DevmodeGetPrivateSize()) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(devmode);
    if (std::memcmp(bytes + kPrivSignatureOffset, "ZEMA", 4) == 0 &&
        DevmodeGetPrivateSignature(bytes) == ModelGetContextRecord(context).private_tag &&
        DevmodeGetPrivateSizeField(bytes) == DevmodeGetPrivateSize())
      std::memcpy(context->working_devmode, bytes, DevmodeGetSize());
  }
  FillPaperGeometry(context);
  return 1;
}

}  // namespace zema
