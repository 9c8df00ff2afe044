/*
 * Writes the header of the devmode's private part, tests that header and the text fields, and
 * reads or changes single fields at fixed byte offsets. Two independent kinds of test live here.
 * The model tests compare tag, size, version and machine bytes with the compiled-in model record,
 * while the validity test bounds the text lengths first and then compares signature and model
 * strings with the items of a context. Stamping writes the values that the model tests read back,
 * except the machine and driver type bytes, which it leaves alone. The functions keep no state of
 * their own: it is all in the buffer or context passed in.
 */
#include "devmode/private_devmode.h"

#include <cstring>

#include "context/context_basic.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "devmode/byte_fields.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"

namespace zema {
namespace {

// Four separate characters keep sizeof at 4; a terminator would add a fifth byte, and stamping
// would then spill into the field at 224.
constexpr char kSignature[4] = {'Z', 'E', 'M', 'A'};

// The text fields whose length the validity test bounds: offset, the bound of the work copy
// and the longest text accepted.
struct TextField {
  std::uint32_t offset;
  // Larger than the limit in each row, so a text with no zero byte inside the bound is refused: at
  // 1040 it reads as 31, over the 21 accepted.
  std::uint32_t copy_bound;
  std::uint32_t limit;
};
constexpr TextField kTextFields[] = {
    {228, 31, 16}, {244, 31, 16}, {260, 31, 16},  // model strings
    {1040, 31, 21},                               // zdmTraceTag
    {975, 63, 32},                                // zdmCopyProtectFontName
    {502, 63, 32},                                // zdmHFFontName
    {469, 63, 33},                                // zdmHFString
};

const ModelRecord* CompiledRecord() {
  const DriverContext* model = ModelGetTemplate();
  return model ? model->record : nullptr;
}

// Sub-models 0 and 1 each demand the equal driver type byte; a record with another value accepts
// any driver type.
bool SubModelAccepts(const ModelRecord& record, const std::uint8_t* devmode) {
  const std::uint8_t driver_type = DevmodeGetDriverType(devmode);
  if (record.sub_model == 0) return driver_type == 0;
  if (record.sub_model == 1) return driver_type == 1;
  return true;
}

// Tag, machine byte and driver type are compared on each call, size and version only on request.
// The null test must stay first, because the field getters dereference without one. The machine
// field is one byte, so only the low 8 bits of the model code take part.
bool MatchesModel(const std::uint8_t* devmode, bool size, bool version) {
  const ModelRecord* record = CompiledRecord();
  if (!devmode || !record) return false;
  if (DevmodeGetPrivateSignature(devmode) != record->private_tag) return false;
  if (size && DevmodeGetPrivateSizeField(devmode) != DevmodeGetPrivateSize()) return false;
  if (version && DevmodeGetPrivateVersion(devmode) != record->private_version) return false;
  if (DevmodeGetMachineID(devmode) != static_cast<std::uint8_t>(record->model_code)) return false;
  return SubModelAccepts(*record, devmode);
}

// The length of a text read through a work copy of `bound` bytes, as the check reads it: a
// text longer than the bound reads as bound bytes, which every limit below refuses.
std::uint32_t BoundedLength(const std::uint8_t* text, std::uint32_t bound) {
  const void* zero = std::memchr(text, 0, bound);
  return zero ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - text) : bound;
}

}  // namespace

// The strictest of the three: a devmode that passes here passes the next two as well.
bool DevmodeIsCurrentVersion(const std::uint8_t* devmode) { return MatchesModel(devmode, true, true); }
bool DevmodeIsSameModel(const std::uint8_t* devmode) { return MatchesModel(devmode, false, false); }
bool DevmodeIsSameModelAndSize(const std::uint8_t* devmode) { return MatchesModel(devmode, true, false); }

void DevmodeStampAreaOffsets(std::uint8_t* devmode) {
  if (devmode) DevmodeStampAreaBases(devmode);
}

void DevmodeStampPrivateHeader(std::uint8_t* devmode, const DriverContext* context) {
  if (!devmode) return;
  std::memcpy(devmode + kPrivSignatureOffset, kSignature, sizeof kSignature);
  WriteField<std::uint32_t>(devmode, kPrivBindingModeOffset, 0);
  // The context's own record wins over the compiled one. With neither, tag and version keep their
  // old bytes, while signature, size and area bases are still written.
  const ModelRecord* record = context && context->record ? context->record : CompiledRecord();
  if (record) {
    WriteField<std::uint32_t>(devmode, kPrivModelTagOffset, record->private_tag);
    WriteField<std::uint32_t>(devmode, kPrivVersionOffset, record->private_version);
  }
  WriteField<std::uint32_t>(devmode, kPrivSizeOffset, DevmodeGetPrivateSize());
  DevmodeStampAreaOffsets(devmode);
}

bool SysIsTerminatedWithin(const std::uint8_t* text, std::uint32_t length) {
  return text && std::memchr(text, 0, length) != nullptr;
}

// Takes no buffer size: the scan of the field at 1040 can reach byte 1070, so the caller must pass
// at least 1071 readable bytes.
bool DevmodeCheckStringFields(const std::uint8_t* devmode) {
  if (!devmode) return false;
  for (const TextField& field : kTextFields)
    if (BoundedLength(devmode + field.offset, field.copy_bound) > field.limit) return false;
  return true;
}

// Termination is tested before the comparison and is stricter than the length check: a model
// string of 16 characters passes the limit of 16 there, but has no zero byte within its 16 bytes
// and fails here. An item without a value pointer also refuses the devmode.
bool DevmodeCheckSignature(const std::uint8_t* devmode, DriverContext* context) {
  if (!devmode) return false;
  for (std::uint32_t offset : kPrivModelStringOffsets)
    if (!SysIsTerminatedWithin(devmode + offset, kPrivModelStringBytes)) return false;
  if (std::memcmp(devmode + kPrivSignatureOffset, kSignature, sizeof kSignature) != 0) return false;
  for (int i = 0; i < 3; ++i) {
    const std::uint8_t* own = ItemDescGetValuePtr(context, ItemFind(context, kPrivModelStringItems[i]));
    if (!own) return false;
    // The context's own string may fill its 16 bytes; the handed-in one is terminated within them.
    if (std::strncmp(reinterpret_cast<const char*>(devmode + kPrivModelStringOffsets[i]),
                     reinterpret_cast<const char*>(own), kPrivModelStringBytes) != 0)
      return false;
  }
  return true;
}

bool DevmodeIsPrivateValid(const std::uint8_t* devmode, DriverContext* context) {
  return devmode && DevmodeCheckStringFields(devmode) && DevmodeCheckSignature(devmode, context);
}

// The enumerator is itself the byte offset. A null devmode reads as 0, which the caller can't tell
// from a cleared flag.
std::uint8_t DevmodeGetEnvFlag(const std::uint8_t* devmode, EnvFlag flag) {
  return devmode ? devmode[static_cast<std::uint32_t>(flag)] : 0;
}

void DevmodeSetEnvFlag(std::uint8_t* devmode, EnvFlag flag, std::uint8_t value) {
  if (devmode) devmode[static_cast<std::uint32_t>(flag)] = value;
}

std::uint8_t ContextGetEnvFlag(const DriverContext* context, EnvFlag flag) {
  return DevmodeGetEnvFlag(ContextGetDevmode(context), flag);
}

// When the context yields no devmode, the value is dropped silently.
void ContextSetEnvFlag(DriverContext* context, EnvFlag flag, std::uint8_t value) {
  DevmodeSetEnvFlag(ContextGetDevmode(context), flag, value);
}

// Reads the model tag, not the four signature characters at 220. This getter and the field
// accessors below have no null test, so callers check the pointer first.
std::uint32_t DevmodeGetPrivateSignature(const std::uint8_t* d) { return ReadField<std::uint32_t>(d, kPrivModelTagOffset); }
std::uint32_t DevmodeGetPrivateSizeField(const std::uint8_t* d) { return ReadField<std::uint32_t>(d, kPrivSizeOffset); }
std::uint32_t DevmodeGetPrivateVersion(const std::uint8_t* d) { return ReadField<std::uint32_t>(d, kPrivVersionOffset); }
std::uint8_t DevmodeGetMachineID(const std::uint8_t* d) { return d[kPrivMachineIdOffset]; }
std::uint8_t DevmodeGetMachineType(const std::uint8_t* d) { return d[kPrivMachineTypeOffset]; }
std::uint8_t DevmodeGetDriverType(const std::uint8_t* d) { return d[kPrivDriverTypeOffset]; }
std::uint8_t DevmodeGetNUPPOSTKind(const std::uint8_t* d) { return d[446]; }
std::int16_t DevmodeGetColor(const std::uint8_t* d) { return ReadField<std::int16_t>(d, dm::kColor); }
std::uint32_t DevmodeGetFrontFunc(const std::uint8_t* d) { return ReadField<std::uint32_t>(d, 852); }
void DevmodeSetFrontFunc(std::uint8_t* d, std::uint32_t v) { WriteField(d, 852, v); }
std::uint16_t DevmodeGetQualityFunc(const std::uint8_t* d) { return ReadField<std::uint16_t>(d, 576); }
void DevmodeSetQualityFunc(std::uint8_t* d, std::uint16_t v) { WriteField(d, 576, v); }
std::uint32_t DevmodeGetHidden2Func(const std::uint8_t* d) { return ReadField<std::uint32_t>(d, 896); }
void DevmodeSetHidden2Func(std::uint8_t* d, std::uint32_t v) { WriteField(d, 896, v); }
std::uint32_t DevmodeGetSupportFunc2Select(const std::uint8_t* d) { return ReadField<std::uint32_t>(d, 1020); }

// Changes bit 0 and writes the other bits back as read: 6 becomes 7 when switched on, and 7
// becomes 6 when switched off.
void DevmodeSetSupportFunc2SelectJobComplete(std::uint8_t* d, bool on) {
  const std::uint32_t word = DevmodeGetSupportFunc2Select(d);
  WriteField<std::uint32_t>(d, 1020, on ? word | 1u : word & ~1u);
}

// The same for bit 1: 5 becomes 7 when on, 7 becomes 5 when off.
void DevmodeSetSupportFunc2SelectJobErr(std::uint8_t* d, bool on) {
  const std::uint32_t word = DevmodeGetSupportFunc2Select(d);
  WriteField<std::uint32_t>(d, 1020, on ? word | 2u : word & ~2u);
}

std::uint8_t DevmodeGetLockPrnMethod(const std::uint8_t* d) { return d[1178]; }
void DevmodeSetLockPrnMethod(std::uint8_t* d, std::uint8_t v) { d[1178] = v; }

std::uint8_t DevmodeGetHfField(const std::uint8_t* d, HfField field) { return d[static_cast<std::uint32_t>(field)]; }
void DevmodeSetHfField(std::uint8_t* d, HfField field, std::uint8_t v) { d[static_cast<std::uint32_t>(field)] = v; }

// Copies the full 33 bytes whatever the text's length, so the destination needs that much room,
// and a caller wanting a C string must add a terminator of its own.
void DevmodeGetHFString(const std::uint8_t* d, char* text) { std::memcpy(text, d + kHfStringOffset, kHfStringBytes); }

// Clearing first leaves no tail of a longer old text and makes null mean empty. A 40-character
// text is cut to 33 and then has no terminator; the source must not lie inside the field, since it
// would be wiped before the copy.
void DevmodeSetHFString(std::uint8_t* d, const char* text) {
  std::memset(d + kHfStringOffset, 0, kHfStringBytes);
  if (text) std::memcpy(d + kHfStringOffset, text, strnlen(text, kHfStringBytes));
}

}  // namespace zema
