// The printer side of the numeric settings API: the API INI file of the printer's driver with
// its level and feature bits, and the reopening of a handle's printer by name on every call.
#pragma once

#include <cstdint>

#include "api/api_handles.h"
#include "winsim/types.h"

namespace zema {

inline constexpr char16_t kApiSection[] = u"ZEMAAPI";
inline constexpr char16_t kApiLevelKey[] = u"ZEMAAPIVer";
inline constexpr char16_t kApiFunctionKey[] = u"ZEMAAPIFunc1";

// Feature bits of ZEMAAPIFunc1.
inline constexpr std::uint32_t kApiFuncWatermarkKind = 0x1;
inline constexpr std::uint32_t kApiFuncColorMode = 0x2;
inline constexpr std::uint32_t kApiFuncCapability57 = 0x4;
inline constexpr std::uint32_t kApiFuncCapability118 = 0x200;
inline constexpr std::uint32_t kApiFuncCapability40000 = 0x400;

// The API INI file of a printer's driver into `path` (capacity characters): the model's name as
// it stands when it is a full path, else behind the driver folder, else the bare name. False
// when the result does not fit.
bool DrvApiIniPath(HANDLE printer, char16_t* path, int capacity);
// The integer of the key in the printer's API INI file; 0 when the key or the file is missing.
std::int32_t DrvApiReadFunctionBits(HANDLE printer, const char16_t* section, const char16_t* key);
// 1 when the feature bits of the context's printer share a bit with `mask`.
int DrvApiHasFunction(DriverContext* context, std::uint32_t mask);

// Opens the printer of the handle's context again by the name kept in its work record (the
// second name for a connection kept on Windows Vista and later); on success both printer slots
// of the context take the new handle. 1 opened, 0 not.
int DrvApiOpenPrinter(DriverContext* context, HANDLE* printer);
void DrvApiClosePrinter(HANDLE printer);

// Holds the reopened printer for one call: the context's printer slots are put back as they
// were when the scope ends, after the printer is closed.
class ApiPrinterScope {
 public:
  explicit ApiPrinterScope(DriverContext* context);
  ~ApiPrinterScope();
  ApiPrinterScope(const ApiPrinterScope&) = delete;
  ApiPrinterScope& operator=(const ApiPrinterScope&) = delete;
  bool opened() const { return printer_ != nullptr; }

 private:
  DriverContext* context_;
  HANDLE kept_[2];
  HANDLE printer_ = nullptr;
};

}  // namespace zema
