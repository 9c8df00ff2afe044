// Small shapes the capability handlers share: the offered tests by their flags, visible option
// values into a list answer, pair and signed-magnitude answers.
#include <cstring>

#include "api/api_levels.h"
#include "caps/caps_builders.h"
#include "caps/caps_handlers.h"

namespace zema {

int CapsOffered(DriverContext* context, int setting) { return DrvApiIsOptionOffered(context, setting, 0, kOfferedVisible); }
int CapsEnabled(DriverContext* context, int setting) { return DrvApiIsOptionOffered(context, setting, 0, kOfferedEnabled); }
int CapsOfferedEnabled(DriverContext* context, int setting) {
  return DrvApiIsOptionOffered(context, setting, 0, kOfferedVisible | kOfferedEnabled);
}
int CapsDefined(DriverContext* context, int setting) { return DrvApiIsOptionDefined(context, setting); }

int CapsVisibleValues(DriverContext* context, int setting, std::vector<std::int32_t>& values) {
  const int count = DrvApiVisibleOptionValues(context, nullptr, setting);
  if (count <= 0) return -1;
  values.assign(static_cast<std::size_t>(count), 0);
  return DrvApiVisibleOptionValues(context, values.data(), setting) == count ? count : -1;
}

int CapsPutEntries(std::int32_t* buffer, int at, const std::vector<std::int32_t>& values) {
  if (buffer && !values.empty()) std::memcpy(buffer + at, values.data(), values.size() * sizeof(std::int32_t));
  return at + static_cast<int>(values.size());
}

int CapsVisibleList(DriverContext* context, std::int32_t* buffer, int setting, int fallback) {
  // A setting the model does not describe offers nothing; -1 stays for a list that cannot be
  // built, which fails the bulk record as a whole.
  if (!DrvApiIsOptionDefined(context, setting)) return 0;
  std::vector<std::int32_t> values;
  if (CapsVisibleValues(context, setting, values) < 0) return fallback;
  return CapsPutEntries(buffer, 0, values);
}

std::int32_t CapsPair16(void* buffer, std::uint16_t first, std::uint16_t second) {
  if (buffer) {
    const std::uint16_t pair[2] = {first, second};
    std::memcpy(buffer, pair, sizeof pair);
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(second) << 16 | first);
}

std::int32_t CapsSignedMagnitude(void* buffer, std::int32_t value) {
  if (buffer) {
    const std::int32_t positive = value > 0 ? 1 : 0;
    std::memcpy(buffer, &positive, sizeof positive);
  }
  return value < 0 ? -value : value;
}

int CapsLevelAbove(std::int32_t level) { return DrvApiGetLevel() > level ? 1 : 0; }

}  // namespace zema
