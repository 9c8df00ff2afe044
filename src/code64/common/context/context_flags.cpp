// The one-line setters of the flag bytes that describe a context's environment; each writes one
// byte of the working devmode's private part.
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/private_devmode.h"

namespace zema {
namespace {

// The offsets are the environment flags of the private part (EnvFlag).
void SetFlagByte(DriverContext* context, EnvFlag flag, std::uint8_t value) {
  // The enumerator's value is itself the byte offset into the devmode image, so a new EnvFlag
  // needs no table here, but its number must match the layout.
  const auto offset = static_cast<std::uint32_t>(flag);
  // Without a context or a working devmode the write is dropped silently. ContextCreate leaves
  // working_devmode null until the model image is loaded, so a flag set before that point is lost.
  if (std::uint8_t* devmode = context ? context->working_devmode : nullptr) {
    // The bound is DevmodeGetSize, not the larger layout that follows it. An offset equal to the
    // size already lies outside and is ignored.
    if (offset < DevmodeGetSize()) devmode[offset] = value;
  }
}

// A missing context, a missing devmode and an offset out of range all read as 0, so a caller can't
// tell "off" from "not available".
int GetFlagByte(const DriverContext* context, EnvFlag flag) {
  const auto offset = static_cast<std::uint32_t>(flag);
  const std::uint8_t* devmode = context ? context->working_devmode : nullptr;
  // The null test comes first, since the byte may be read only once the image is known to exist.
  // The byte is returned as stored, not folded to 0 or 1, so callers do better to test for nonzero
  // than for 1.
  return devmode && offset < DevmodeGetSize() ? devmode[offset] : 0;
}

}  // namespace

// Like the other setters here, this touches the working devmode alone. The saved copy in the work
// record is a separate buffer and keeps its earlier value.
void ContextSetUserDefaultOff(DriverContext* context) { SetFlagByte(context, EnvFlag::UserDefault, 0); }
void ContextSetUserDefaultOn(DriverContext* context) { SetFlagByte(context, EnvFlag::UserDefault, 1); }
// The two OsKind setters share one byte, with 1 and 2 as its values, so the later call wins. In a
// zeroed devmode the byte is 0, which is neither kind.
void ContextSetOsKindNt4(DriverContext* context) { SetFlagByte(context, EnvFlag::OsKind, 1); }
void ContextSetOsKindNt5(DriverContext* context) { SetFlagByte(context, EnvFlag::OsKind, 2); }
void ContextSetBatchInstallDoneOff(DriverContext* context) { SetFlagByte(context, EnvFlag::BatchInstallDone, 0); }
void ContextSetBatchInstallDoneOn(DriverContext* context) { SetFlagByte(context, EnvFlag::BatchInstallDone, 1); }
void ContextSetInstallUserCodeOff(DriverContext* context) { SetFlagByte(context, EnvFlag::InstallUserCode, 0); }
void ContextSetInstallUserCodeOn(DriverContext* context) { SetFlagByte(context, EnvFlag::InstallUserCode, 1); }
// Reads back what the On and Off setters wrote; 0 also stands for a context that has no working
// devmode yet.
int ContextGetInstallUserCode(const DriverContext* context) { return GetFlagByte(context, EnvFlag::InstallUserCode); }
void ContextSetBidiQueriedOff(DriverContext* context) { SetFlagByte(context, EnvFlag::BidiQueried, 0); }
void ContextSetBidiQueriedOn(DriverContext* context) { SetFlagByte(context, EnvFlag::BidiQueried, 1); }
void ContextSetNoPermissionOff(DriverContext* context) { SetFlagByte(context, EnvFlag::NoPermission, 0); }
void ContextSetNoPermissionOn(DriverContext* context) { SetFlagByte(context, EnvFlag::NoPermission, 1); }
void ContextSetUiModeChangeOff(DriverContext* context) { SetFlagByte(context, EnvFlag::UiModeChange, 0); }
void ContextSetUiModeChangeOn(DriverContext* context) { SetFlagByte(context, EnvFlag::UiModeChange, 1); }
void ContextSetBidiEnabledOff(DriverContext* context) { SetFlagByte(context, EnvFlag::BidiEnabled, 0); }
void ContextSetBidiEnabledOn(DriverContext* context) { SetFlagByte(context, EnvFlag::BidiEnabled, 1); }
void ContextSetRemotePrinterOff(DriverContext* context) { SetFlagByte(context, EnvFlag::RemotePrinter, 0); }
void ContextSetRemotePrinterOn(DriverContext* context) { SetFlagByte(context, EnvFlag::RemotePrinter, 1); }
void ContextSetUserCodeFixOff(DriverContext* context) { SetFlagByte(context, EnvFlag::UserCodeFix, 0); }
void ContextSetUserCodeFixOn(DriverContext* context) { SetFlagByte(context, EnvFlag::UserCodeFix, 1); }
void ContextSetProviderUserCodeOff(DriverContext* context) { SetFlagByte(context, EnvFlag::ProviderUserCode, 0); }
void ContextSetProviderUserCodeOn(DriverContext* context) { SetFlagByte(context, EnvFlag::ProviderUserCode, 1); }
int ContextGetUserCodeFix(const DriverContext* context) { return GetFlagByte(context, EnvFlag::UserCodeFix); }
int ContextGetProviderUserCode(const DriverContext* context) { return GetFlagByte(context, EnvFlag::ProviderUserCode); }
void ContextSetQuilletInstalledOff(DriverContext* context) { SetFlagByte(context, EnvFlag::QuilletInstalled, 0); }
void ContextSetQuilletInstalledOn(DriverContext* context) { SetFlagByte(context, EnvFlag::QuilletInstalled, 1); }
void ContextSetPreviewInstalledOff(DriverContext* context) { SetFlagByte(context, EnvFlag::PreviewInstalled, 0); }
void ContextSetPreviewInstalledOn(DriverContext* context) { SetFlagByte(context, EnvFlag::PreviewInstalled, 1); }
void ContextSetDeviceSheetOff(DriverContext* context) { SetFlagByte(context, EnvFlag::DeviceSheet, 0); }
void ContextSetDeviceSheetOn(DriverContext* context) { SetFlagByte(context, EnvFlag::DeviceSheet, 1); }
void ContextSetProviderUserCode2Off(DriverContext* context) { SetFlagByte(context, EnvFlag::ProviderUserCode2, 0); }
void ContextSetProviderUserCode2On(DriverContext* context) { SetFlagByte(context, EnvFlag::ProviderUserCode2, 1); }
// The value is folded to 0 or 1 before it is narrowed to a byte. A plain cast would turn 256 into
// 0 and so lose a true answer; here 256 and -1 are both stored as 1.
void ContextSetTerminalServer(DriverContext* context, int value) {
  SetFlagByte(context, EnvFlag::TerminalServer, value ? 1 : 0);
}
int ContextGetTerminalServer(const DriverContext* context) { return GetFlagByte(context, EnvFlag::TerminalServer); }
// Any nonzero answer counts as true and is stored as 1, for the same reason as in
// ContextSetTerminalServer.
void ContextSetAdministrator(DriverContext* context, int value) {
  SetFlagByte(context, EnvFlag::Administrator, value ? 1 : 0);
}
// A context without a devmode answers 0, so an unknown state reads as "not an administrator".
int ContextGetAdministrator(const DriverContext* context) { return GetFlagByte(context, EnvFlag::Administrator); }

}  // namespace zema
