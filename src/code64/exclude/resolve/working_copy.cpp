/*
 * Saves a context's working devmode and recorded settings by value and writes them back on
 * destruction; context and recorded settings are held by pointer, so both must outlive the copy.
 */
#include "resolve/working_copy.h"

#include <cstring>
#include <new>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"

namespace zema {

WorkingCopy::WorkingCopy(DriverContext* context, PjlRecorded* recorded) : context_(context), recorded_(recorded) {
  if (context_ == nullptr || context_->working_devmode == nullptr) return;
  const uint8_t* devmode = context_->working_devmode;
  try {
    devmode_.assign(devmode, devmode + DevmodeGetWorkSize());
    if (recorded_ != nullptr && recorded_->flags != nullptr) {
      flags_.assign(recorded_->flags, recorded_->flags + kPjlRecordedCount);
      values_.assign(recorded_->values, recorded_->values + kPjlRecordedCount);
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  // Set only after every copy succeeded: if memory runs out halfway, the destructor must not write
  // back a partial one.
  taken_ = true;
}

WorkingCopy::~WorkingCopy() {
  if (!taken_) return;
  std::memcpy(context_->working_devmode, devmode_.data(), devmode_.size());
  if (!flags_.empty()) {
    std::memcpy(recorded_->flags, flags_.data(), flags_.size());
    std::memcpy(recorded_->values, values_.data(), values_.size() * sizeof(int32_t));
  }
}

}  // namespace zema
