// The private part of the driver's devmode: its header (signature, model tag, private size,
// layout version and the three item-area bases), the environment flag bytes, the fixed fields
// that the merge and the capability answers read directly, and the tests that decide whether a
// devmode handed in from outside is this driver's, this model's and of the current layout.
// Every field is read and written through the little-endian accessors of byte_fields.h.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// Offsets from the start of the devmode.
inline constexpr std::uint32_t kPrivSignatureOffset = 220;  // "ZEMA", no terminator
inline constexpr std::uint32_t kPrivBindingModeOffset = 224;
inline constexpr std::uint32_t kPrivModelTagOffset = 349;
inline constexpr std::uint32_t kPrivSizeOffset = 353;
inline constexpr std::uint32_t kPrivVersionOffset = 357;
inline constexpr std::uint32_t kPrivMachineIdOffset = 368;
inline constexpr std::uint32_t kPrivMachineTypeOffset = 810;
inline constexpr std::uint32_t kPrivDriverTypeOffset = 811;
inline constexpr std::uint32_t kPrivModelStringBytes = 16;  // the three model strings at 228, 244, 260
inline constexpr std::uint32_t kPrivModelStringOffsets[3] = {228, 244, 260};
inline constexpr int kPrivModelStringItems[3] = {720, 721, 722};

// The three checks compare against the compiled-in model data, never against a context.
bool DevmodeIsCurrentVersion(const std::uint8_t* devmode);
bool DevmodeIsSameModel(const std::uint8_t* devmode);
bool DevmodeIsSameModelAndSize(const std::uint8_t* devmode);

// Writes signature, item 727 (0), model tag and layout version of the context's model record,
// the private size and the area bases.
void DevmodeStampPrivateHeader(std::uint8_t* devmode, const DriverContext* context);
// Writes only the area bases, whatever the buffer's dmSize.
void DevmodeStampAreaOffsets(std::uint8_t* devmode);

// True when a zero byte lies within the first `length` bytes of `text`.
bool SysIsTerminatedWithin(const std::uint8_t* text, std::uint32_t length);
// The seven length checks of the private text fields, in the order the validity test runs them.
bool DevmodeCheckStringFields(const std::uint8_t* devmode);
// Signature "ZEMA" and the three model strings terminated and equal to the context's items.
bool DevmodeCheckSignature(const std::uint8_t* devmode, DriverContext* context);
bool DevmodeIsPrivateValid(const std::uint8_t* devmode, DriverContext* context);

// The environment flag bytes at the end of the private part; not items.
enum class EnvFlag : std::uint32_t {
  PreviewInstalled = 1218,
  UserDefault = 1219,
  OsKind = 1220,
  BatchInstallDone = 1221,
  InstallUserCode = 1222,
  BidiQueried = 1223,
  NoPermission = 1224,
  UiModeChange = 1225,
  BidiEnabled = 1226,
  RemotePrinter = 1227,
  UserCodeFix = 1228,
  ProviderUserCode = 1229,
  QuilletInstalled = 1230,
  DeviceSheet = 1231,
  ProviderUserCode2 = 1232,
  TerminalServer = 1233,
  Administrator = 1234,
  BidiFunc = 1235,
};

std::uint8_t DevmodeGetEnvFlag(const std::uint8_t* devmode, EnvFlag flag);
void DevmodeSetEnvFlag(std::uint8_t* devmode, EnvFlag flag, std::uint8_t value);
std::uint8_t ContextGetEnvFlag(const DriverContext* context, EnvFlag flag);
void ContextSetEnvFlag(DriverContext* context, EnvFlag flag, std::uint8_t value);

inline std::uint8_t ContextGetUiModeChange(const DriverContext* c) { return ContextGetEnvFlag(c, EnvFlag::UiModeChange); }
inline void ContextSetUiModeChange(DriverContext* c, std::uint8_t v) { ContextSetEnvFlag(c, EnvFlag::UiModeChange, v); }
inline std::uint8_t ContextGetUserDefault(const DriverContext* c) { return ContextGetEnvFlag(c, EnvFlag::UserDefault); }
inline std::uint8_t ContextGetDeviceSheet(const DriverContext* c) { return ContextGetEnvFlag(c, EnvFlag::DeviceSheet); }

// Fixed fields of the private part (offsets from the start of the devmode).
std::uint32_t DevmodeGetPrivateSignature(const std::uint8_t* devmode);  // model tag at 349
std::uint32_t DevmodeGetPrivateSizeField(const std::uint8_t* devmode);
std::uint32_t DevmodeGetPrivateVersion(const std::uint8_t* devmode);
std::uint8_t DevmodeGetMachineID(const std::uint8_t* devmode);
std::uint8_t DevmodeGetMachineType(const std::uint8_t* devmode);
std::uint8_t DevmodeGetDriverType(const std::uint8_t* devmode);
std::uint8_t DevmodeGetNUPPOSTKind(const std::uint8_t* devmode);
std::int16_t DevmodeGetColor(const std::uint8_t* devmode);
std::uint32_t DevmodeGetFrontFunc(const std::uint8_t* devmode);
void DevmodeSetFrontFunc(std::uint8_t* devmode, std::uint32_t value);
std::uint16_t DevmodeGetQualityFunc(const std::uint8_t* devmode);
void DevmodeSetQualityFunc(std::uint8_t* devmode, std::uint16_t value);
std::uint32_t DevmodeGetHidden2Func(const std::uint8_t* devmode);
void DevmodeSetHidden2Func(std::uint8_t* devmode, std::uint32_t value);
std::uint32_t DevmodeGetSupportFunc2Select(const std::uint8_t* devmode);
void DevmodeSetSupportFunc2SelectJobComplete(std::uint8_t* devmode, bool on);
void DevmodeSetSupportFunc2SelectJobErr(std::uint8_t* devmode, bool on);
std::uint8_t DevmodeGetLockPrnMethod(const std::uint8_t* devmode);
void DevmodeSetLockPrnMethod(std::uint8_t* devmode, std::uint8_t value);

// Header/footer fields: one byte each at the offsets of HfField; the text is 33 bytes at 469,
// copied with that bound and no terminator added when it fills it.
enum class HfField : std::uint32_t { FuncSelect = 462, DatePosi = 463, DateForm = 464, PageForm = 466, StrPosi = 467, StrForm = 468 };
inline constexpr std::uint32_t kHfStringOffset = 469;
inline constexpr std::uint32_t kHfStringBytes = 33;
std::uint8_t DevmodeGetHfField(const std::uint8_t* devmode, HfField field);
void DevmodeSetHfField(std::uint8_t* devmode, HfField field, std::uint8_t value);
void DevmodeGetHFString(const std::uint8_t* devmode, char* text /* kHfStringBytes */);
void DevmodeSetHFString(std::uint8_t* devmode, const char* text);

// The four in-memory pointer slots of the font-table items start here in an 8-aligned image:
// in area 2, beyond the DevmodeGetSize bytes that are ever handed out, stored or sent to another
// process, so only this process's own buffers (working devmode and snapshots) carry them.
inline constexpr std::uint32_t kPointerSlotsOffset = 1584;

}  // namespace zema
