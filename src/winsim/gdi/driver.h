// A rendering library as GDI holds it: loaded once per process through LoadLibraryW, enabled
// with DrvEnableDriver, its DDI function table kept by index, and disabled and freed when the
// last device context that uses it goes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "winsim/ddi.h"

namespace winsim::gdi {

class DriverLibrary {
 public:
  // The library of the path, loaded and enabled; null (last error set) when it cannot be.
  static std::shared_ptr<DriverLibrary> Open(const std::u16string& path);
  ~DriverLibrary();
  DriverLibrary(const DriverLibrary&) = delete;
  DriverLibrary& operator=(const DriverLibrary&) = delete;

  PFN Entry(ULONG index) const { return index <= INDEX_LAST ? table_[index] : nullptr; }
  template <class F>
  F Get(ULONG index) const {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(Entry(index)));  // through the generic function type
  }

 private:
  DriverLibrary() = default;
  HMODULE module_ = nullptr;
  std::array<PFN, INDEX_LAST + 1> table_{};
};

// The call log tests read: one entry per DDI call GDI makes, kept only once a test asked for it
// (winsim::testing::ClearDdiCallLog): a process that prints for its life keeps no log that grows
// with every call, and pays nothing for describing a call nobody reads.
bool DdiCallLogOn();
void KeepDdiCall(std::string name, std::string detail);
inline void LogDdiCall(const char* name) {
  if (DdiCallLogOn()) KeepDdiCall(name, {});
}
// `detail` is the description, or what makes it; made only while the log is kept.
template <class Detail>
void LogDdiCall(const char* name, Detail&& detail) {
  if (!DdiCallLogOn()) return;
  if constexpr (std::is_invocable_v<Detail>)
    KeepDdiCall(name, detail());
  else
    KeepDdiCall(name, std::string(std::forward<Detail>(detail)));
}
std::string DescribeClip(CLIPOBJ* co);
std::string DescribeBrush(BRUSHOBJ* bo);

}  // namespace winsim::gdi
