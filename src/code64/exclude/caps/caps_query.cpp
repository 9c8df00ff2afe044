#include "caps/caps_query.h"

#include <cstring>
#include <vector>

#include "api/api_errors.h"
#include "api/api_exports.h"
#include "api/api_levels.h"
#include "api/api_printer.h"
#include "api/number_sets.h"
#include "caps/caps_builders.h"
#include "caps/caps_bulk.h"
#include "caps/caps_forms.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "system/services.h"
#include "modules/build_features.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace caps_query {

// Build feature that would let colour printing answer without its setting shown.
constexpr int kColorWithoutControlFeature = 19;

bool NeedsShownSetting(std::uint32_t number) {
  switch (number) {
    case 8: return !SysIsBuildFeatureOn(kColorWithoutControlFeature);
    case 55: case 61: case 64: case 65: case 70: case 72: case 75: case 126: case 128: case 145: case 146: case 149:
      return true;
    default: return number >= 262 && number <= 269;
  }
}

bool ClosedOnTerminalServer(std::uint32_t number) {
  return (number >= 49 && number <= 53) || (number >= 121 && number <= 123);
}

// The gates before a handler: false closes the number for this context.
bool GatesOpen(DriverContext* context, const CapabilityRecord& record, std::uint32_t number) {
  if (NeedsShownSetting(number) && !DrvApiIsShownOnPage(context, record.related_setting, 0)) return false;
  if (ClosedOnTerminalServer(number) && !SysIsWin9x() && ContextGetTerminalServer(context)) return false;
  return true;
}

}  // namespace caps_query

std::int32_t DrvCapsStatusBitSet(DriverContext* context, void* buffer) {
  using namespace caps_query;
  const std::int32_t length = DrvApiGetLevel() < kApiFullBitSetLevel ? 32 : 64;
  DrvApiState* state = DrvApiGetState(context);
  if (!buffer) {
    if (state) state->status_bits_told = static_cast<std::uint32_t>(length);
    return length;
  }
  if (state && state->status_bits_told != 0 && state->status_bits_told < static_cast<std::uint32_t>(length)) return -1;
  NumberSet bits{};
  const ApiLimitRow& limits = DrvApiLimitRow(DrvApiGetLevel());
  const std::uint32_t top = static_cast<std::uint32_t>(length) * 8;
  for (std::uint32_t n = 1; n <= limits.status_low && n <= top; ++n)
    if (DrvApiIsSupported(kApiStatus, n)) NumberSetAdd(bits.data(), n);
  for (std::uint32_t n = 257; n <= limits.status_high && n <= top; ++n)
    if (DrvApiIsSupported(kApiStatus, n)) NumberSetAdd(bits.data(), n);
  std::memcpy(buffer, bits.data(), static_cast<std::size_t>(length));
  return length;
}

std::int32_t DrvCapsRunRecord(DriverContext* context, const CapabilityRecord* record, std::uint32_t number, void* buffer) {
  using namespace caps_query;
  if (!record || !record->supported || !record->handler) return 0;
  ApiPrinterScope printer(context);
  if (!printer.opened()) {
    DrvApiSetContextError(context, kApiErrorFailed);
    return -1;
  }
  if (!GatesOpen(context, *record, number)) return 0;
  const std::uint32_t before = DrvApiGetContextError(context);
  DrvApiSetContextError(context, kApiErrorFailed);
  const std::int32_t answer = record->handler(context, number, buffer);
  if (answer != -1) DrvApiSetContextError(context, before);
  return answer;
}

std::int32_t DrvCapsDispatch(DriverContext* context, std::uint32_t number, void* buffer) {
  return DrvCapsRunRecord(context, DrvCapsFindRecord(number), number, buffer);
}

std::int32_t DrvCapsCountedAnswer(DriverContext* context, std::uint32_t number, void* buffer) {
  const CapsFormRow* form = DrvCapsFormOf(number);
  if (!form || !DrvCapsIsCounted(form->form)) return DrvCapsDispatch(context, number, buffer);
  DrvApiState* state = DrvApiGetState(context);
  std::int32_t* told = state ? &state->caps_told[DrvCapsRowOf(number)] : nullptr;
  const std::int32_t count = DrvCapsDispatch(context, number, nullptr);
  if (!buffer) {
    if (told) *told = count > 0 ? count : 0;
    return count;
  }
  // A fill answers the entries it wrote, whether or not a count was asked first or on which
  // handle. Only when this handle's caller was told fewer entries than the list holds now (the
  // settings changed between its two calls) is its buffer known to be shorter: it then receives
  // no more than it was told. The told count serves its one fill.
  std::int32_t room = count;
  if (told) {
    if (*told > 0 && *told < count) room = *told;
    *told = 0;
  }
  if (count <= 0) return count;
  const std::size_t bytes = static_cast<std::size_t>(count) * form->width;
  std::vector<std::uint8_t> entries(bytes, 0);
  const std::int32_t written = DrvCapsDispatch(context, number, entries.data());
  if (written > count) {
    DrvApiSetContextError(context, kApiErrorFailed);
    return -1;
  }
  if (written <= 0) return written;
  const std::int32_t given = written < room ? written : room;
  std::memcpy(buffer, entries.data(), static_cast<std::size_t>(given) * form->width);
  return given;
}

std::int32_t DrvQueryCaps(DrvApiHandle handle, std::uint32_t number, void* buffer) {
  DriverContext* context = DrvApiFindHandle(handle);
  if (!context) return -1;
  if (number == kCapsStatusBits) return DrvCapsStatusBitSet(context, buffer);
  if (number == kCapsBulkBuild) return DrvGetAllCaps(context);
  if (number == kCapsBulkFree) return DrvFreeAllCaps(context, buffer);
  if (!DrvApiIsSupported(kApiCapability, number)) return 0;
  return DrvCapsCountedAnswer(context, number, buffer);
}

}  // namespace zema

std::int32_t ZEMADrvGetCaps(std::uint32_t handle, std::uint32_t number, void* buffer) try {
  zema::SettingsLock lock(nullptr);
  return zema::DrvQueryCaps(handle, number, buffer);
} catch (...) {
  return -1;
}
