// A copy of a context's whole working devmode (the driver devmode and both further item areas)
// and, when given, of the recorded settings, put back when the copy goes out of scope. Trials
// and effective-value queries set values and run the rules on the object's own context; the copy
// undoes all of it, area settings that the rules changed included.
#pragma once

#include <cstdint>
#include <vector>

#include "pjl/pjl_recorded.h"

namespace zema {

struct DriverContext;

class WorkingCopy {
 public:
  WorkingCopy(DriverContext* context, PjlRecorded* recorded = nullptr);
  ~WorkingCopy();
  WorkingCopy(const WorkingCopy&) = delete;
  WorkingCopy& operator=(const WorkingCopy&) = delete;
  // False when the context has no working devmode or memory ran out: nothing may be changed then.
  bool taken() const { return taken_; }
  // The changes stand: nothing is put back.
  void Keep() { taken_ = false; }

 private:
  DriverContext* context_;
  PjlRecorded* recorded_;
  bool taken_ = false;
  std::vector<uint8_t> devmode_, flags_;
  std::vector<int32_t> values_;
};

}  // namespace zema
