// The one-line setters of the flag bytes that describe a context's environment; each writes one
// byte of the working devmode's private part.
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"

namespace zema {
namespace {

enum FlagByte : std::uint32_t {
  kPreviewInstalledByte = 1218,
  kUserDefaultByte = 1219,
  kOsKindByte = 1220,
  kBatchInstallDoneByte = 1221,
  kInstallUserCodeByte = 1222,
  kBidiQueriedByte = 1223,
  kNoPermissionByte = 1224,
  kUiModeChangeByte = 1225,
  kBidiEnabledByte = 1226,
  kRemotePrinterByte = 1227,
  kUserCodeFixByte = 1228,
  kProviderUserCodeByte = 1229,
  kQuilletInstalledByte = 1230,
  kDeviceSheetByte = 1231,
  kProviderUserCode2Byte = 1232,
  kTerminalServerByte = 1233,
  kAdministratorByte = 1234,
};

void SetFlagByte(DriverContext* context, FlagByte offset, std::uint8_t value) {
  if (std::uint8_t* devmode = context ? context->working_devmode : nullptr) {
    if (offset < DevmodeGetSize()) devmode[offset] = value;
  }
}

int GetFlagByte(const DriverContext* context, FlagByte offset) {
  const std::uint8_t* devmode = context ? context->working_devmode : nullptr;
  return devmode && offset < DevmodeGetSize() ? devmode[offset] : 0;
}

}  // namespace

void ContextSetUserDefaultOff(DriverContext* context) { SetFlagByte(context, kUserDefaultByte, 0); }
void ContextSetUserDefaultOn(DriverContext* context) { SetFlagByte(context, kUserDefaultByte, 1); }
void ContextSetOsKindNt4(DriverContext* context) { SetFlagByte(context, kOsKindByte, 1); }
void ContextSetOsKindNt5(DriverContext* context) { SetFlagByte(context, kOsKindByte, 2); }
void ContextSetBatchInstallDoneOff(DriverContext* context) { SetFlagByte(context, kBatchInstallDoneByte, 0); }
void ContextSetBatchInstallDoneOn(DriverContext* context) { SetFlagByte(context, kBatchInstallDoneByte, 1); }
void ContextSetInstallUserCodeOff(DriverContext* context) { SetFlagByte(context, kInstallUserCodeByte, 0); }
void ContextSetInstallUserCodeOn(DriverContext* context) { SetFlagByte(context, kInstallUserCodeByte, 1); }
int ContextGetInstallUserCode(const DriverContext* context) { return GetFlagByte(context, kInstallUserCodeByte); }
void ContextSetBidiQueriedOff(DriverContext* context) { SetFlagByte(context, kBidiQueriedByte, 0); }
void ContextSetBidiQueriedOn(DriverContext* context) { SetFlagByte(context, kBidiQueriedByte, 1); }
void ContextSetNoPermissionOff(DriverContext* context) { SetFlagByte(context, kNoPermissionByte, 0); }
void ContextSetNoPermissionOn(DriverContext* context) { SetFlagByte(context, kNoPermissionByte, 1); }
void ContextSetUiModeChangeOff(DriverContext* context) { SetFlagByte(context, kUiModeChangeByte, 0); }
void ContextSetUiModeChangeOn(DriverContext* context) { SetFlagByte(context, kUiModeChangeByte, 1); }
void ContextSetBidiEnabledOff(DriverContext* context) { SetFlagByte(context, kBidiEnabledByte, 0); }
void ContextSetBidiEnabledOn(DriverContext* context) { SetFlagByte(context, kBidiEnabledByte, 1); }
void ContextSetRemotePrinterOff(DriverContext* context) { SetFlagByte(context, kRemotePrinterByte, 0); }
void ContextSetRemotePrinterOn(DriverContext* context) { SetFlagByte(context, kRemotePrinterByte, 1); }
void ContextSetUserCodeFixOff(DriverContext* context) { SetFlagByte(context, kUserCodeFixByte, 0); }
void ContextSetUserCodeFixOn(DriverContext* context) { SetFlagByte(context, kUserCodeFixByte, 1); }
void ContextSetProviderUserCodeOff(DriverContext* context) { SetFlagByte(context, kProviderUserCodeByte, 0); }
void ContextSetProviderUserCodeOn(DriverContext* context) { SetFlagByte(context, kProviderUserCodeByte, 1); }
int ContextGetUserCodeFix(const DriverContext* context) { return GetFlagByte(context, kUserCodeFixByte); }
int ContextGetProviderUserCode(const DriverContext* context) { return GetFlagByte(context, kProviderUserCodeByte); }
void ContextSetQuilletInstalledOff(DriverContext* context) { SetFlagByte(context, kQuilletInstalledByte, 0); }
void ContextSetQuilletInstalledOn(DriverContext* context) { SetFlagByte(context, kQuilletInstalledByte, 1); }
void ContextSetPreviewInstalledOff(DriverContext* context) { SetFlagByte(context, kPreviewInstalledByte, 0); }
void ContextSetPreviewInstalledOn(DriverContext* context) { SetFlagByte(context, kPreviewInstalledByte, 1); }
void ContextSetDeviceSheetOff(DriverContext* context) { SetFlagByte(context, kDeviceSheetByte, 0); }
void ContextSetDeviceSheetOn(DriverContext* context) { SetFlagByte(context, kDeviceSheetByte, 1); }
void ContextSetProviderUserCode2Off(DriverContext* context) { SetFlagByte(context, kProviderUserCode2Byte, 0); }
void ContextSetProviderUserCode2On(DriverContext* context) { SetFlagByte(context, kProviderUserCode2Byte, 1); }
void ContextSetTerminalServer(DriverContext* context, int value) {
  SetFlagByte(context, kTerminalServerByte, value ? 1 : 0);
}
int ContextGetTerminalServer(const DriverContext* context) { return GetFlagByte(context, kTerminalServerByte); }
void ContextSetAdministrator(DriverContext* context, int value) {
  SetFlagByte(context, kAdministratorByte, value ? 1 : 0);
}
int ContextGetAdministrator(const DriverContext* context) { return GetFlagByte(context, kAdministratorByte); }

}  // namespace zema
