// The handlers of the status items, one family a file, and the record layout they share: a
// uint32 record version at offset 0 and, unless a status says otherwise, a 32-byte record with
// its value at offset 4.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "status/status_table.h"

namespace zema {

inline constexpr std::int32_t kStatusPlainSize = 32;
inline constexpr std::uint32_t kStatusValueOffset = 4;
inline constexpr std::uint32_t kStatusSwitchOffset = 28;

// The paper codes of the user size and of an output paper the same as the input, and the
// capabilities of the stored watermarks and of the separation sheets.
inline constexpr std::int32_t kStatusUserSize = 256, kStatusSameAsInput = 1024;
inline constexpr std::uint32_t kStatusCapsWatermarks = 32, kStatusCapsSeparationSheet = 76;

// Typed access to a caller's record; `record` is at least `offset + 4` bytes.
std::uint32_t StatusRecordU32(const void* record, std::uint32_t offset);
void StatusRecordSetU32(void* record, std::uint32_t offset, std::uint32_t value);
inline std::int32_t StatusRecordI32(const void* record, std::uint32_t offset) {
  return static_cast<std::int32_t>(StatusRecordU32(record, offset));
}
inline void StatusRecordSetI32(void* record, std::uint32_t offset, std::int32_t value) {
  StatusRecordSetU32(record, offset, static_cast<std::uint32_t>(value));
}

// A setting's value as a 32-bit number, and its text in the machine's ANSI code page.
std::int32_t StatusValue(DriverContext* context, int setting);
std::string StatusSettingText(DriverContext* context, int setting);
void StatusSetSettingText(DriverContext* context, int setting, const std::string& text);
// A zero-terminated ANSI text field of `size` bytes; false when no terminator lies inside it.
bool StatusRecordText(const void* record, std::uint32_t offset, std::uint32_t size, std::string* out);
// Copies a text into a field when it leaves room for the terminator (the field is zeroed before).
void StatusRecordPutText(void* record, std::uint32_t offset, std::uint32_t size, const std::string& text);

// A value the model refuses for the setting (check results 0, 2 and 3).
bool StatusValueRefused(DriverContext* context, int setting, std::int32_t value);

// Record-version tables: the size of a version's record and the API level it needs. A status
// without a table has one 32-byte version from level 1; version 0 is index 0 ({0, 0}).
struct StatusVersionSize {
  std::uint32_t size;
  std::int32_t level;
};
StatusVersionSize DrvStatusVersion(std::uint32_t number, std::uint32_t version);
// The version a set handler reads: the record's, or the row's when the record's is newer.
std::uint32_t StatusSetVersion(std::uint32_t number, const void* record);
// Whether the version's minimum API level is within the current level.
bool StatusVersionAllowed(std::uint32_t number, std::uint32_t version);

// A capability's answer for the context's handle, and a list capability's entries (false when
// the list could not be read; the last error is then 100).
std::int32_t StatusCaps(DriverContext* context, std::uint32_t number);
bool StatusCapsList(DriverContext* context, std::uint32_t number, std::vector<std::int32_t>* entries);
// The dispatcher's error code for this call, when a handler has a more precise one.
void StatusSetError(DriverContext* context, std::uint32_t code);

// 1 when the value is allowed for the setting's model node (DrvIsValueAllowed).
std::int32_t DrvIsValueAllowed(DriverContext* context, int setting, std::int32_t value);

// A value a numeric setting's range holds: 2 without descriptor or symbol, 3 without a node or
// with a node of unknown type, 1 for a node that is not numeric, else 1 inside its range and 0.
std::int32_t ItemCheckNumericValue(int setting, std::int32_t value, DriverContext* context);
// The value lies in the setting's numeric range; a setting without a range refuses.
bool StatusInRange(DriverContext* context, int setting, std::int32_t value);
// Offered and enabled: defined, with a model node, neither hidden nor disabled.
bool StatusOffered(DriverContext* context, int setting);
// A capability that answers neither -1 nor 0.
bool StatusCapsAnswers(DriverContext* context, std::uint32_t number);
// A TrueType family of that face name is installed.
bool DrvApiIsFontInstalled(const std::string& name);

// Lengths travel in 0.1 mm and are stored in 1200-dpi dots.
std::int32_t StatusTenthsToDots(std::int32_t tenths);
std::int32_t StatusDotsToTenths(std::int32_t dots);
// The rules of a setting's model node run as after a control change.
void StatusRunTransactions(DriverContext* context, int setting);
// The public duplex field follows the duplex settings.
void StatusRefreshDuplex(DriverContext* context);
// Whether turning the function on with `value` for its type setting would stand after the rules:
// tried on the working settings, which are put back whatever the answer (true at once while the
// function is already on).
bool DrvTryFunctionValue(DriverContext* context, std::uint32_t number, int switch_setting, int setting, std::int32_t value);

// The name and comment of a stored preset: record offsets 264 (36 characters) and 301 (512), ANSI,
// read from a section of an INI file without their control characters; each "\n" of the comment
// becomes CR LF.
inline constexpr std::uint32_t kNameOffset = 264, kNameChars = 36;
inline constexpr std::uint32_t kCommentOffset = 301, kCommentChars = 512;
void StatusReadPresetTexts(const char16_t* section, const char16_t* name_key, const char16_t* comment_key,
                           const char16_t* path, void* record);

// Shared verifies: the one that always succeeds, and the switch check (1 when the record's
// switch is 0 or the status's switch setting is on).
std::int32_t StatusVerifyPass(DriverContext* context, std::uint32_t number, void* record, void* changed,
                              std::int32_t mode);
std::int32_t StatusVerifySwitch(DriverContext* context, std::uint32_t number, void* record, void* changed,
                                std::int32_t mode);

#define ZEMA_STATUS_FAMILY(Name)                                                                                \
  std::int32_t Status##Name##Set(DriverContext* context, std::uint32_t number, void* record, void* changed,      \
                                 std::int32_t mode);                                                           \
  std::int32_t Status##Name##Verify(DriverContext* context, std::uint32_t number, void* record, void* changed,   \
                                    std::int32_t mode);                                                        \
  std::int32_t Status##Name##Get(DriverContext* context, std::uint32_t number, void* record, std::uint32_t version);

// Settings file (1), paper sizes (7, 8), print method and user (10, 26), layout and finishing
// (11-15, 18-21, 28), watermarks (16, 17).
ZEMA_STATUS_FAMILY(File)
ZEMA_STATUS_FAMILY(Paper)
ZEMA_STATUS_FAMILY(Job)
ZEMA_STATUS_FAMILY(Layout)
ZEMA_STATUS_FAMILY(Watermark)
// Colour and print quality (34, 35, 38-43, 46, 49, 257, 262-267, 269).
ZEMA_STATUS_FAMILY(Colour)
// Output options and covers (45, 48, 58, 62, 64-66, 68-74, 81, 84, 268); folding, binding and
// cutting (51, 79, 80, 82, 83).
ZEMA_STATUS_FAMILY(Output)
ZEMA_STATUS_FAMILY(Folding)
// Header and footer (47), copy-protection pattern (55).
ZEMA_STATUS_FAMILY(PrintText)
// Preset selection (56), chapter list (67).
ZEMA_STATUS_FAMILY(Preset)
// Job notices (52, 53), preview printing (57), load sharing (61).
ZEMA_STATUS_FAMILY(JobOption)
// Authentication (54 read only, 59, 60).
ZEMA_STATUS_FAMILY(Auth)
// Driver information and its commands (50), the settings of an input tray (63, read only).
ZEMA_STATUS_FAMILY(Info)
#undef ZEMA_STATUS_FAMILY

// Single-value items: input and output tray, media type, colour, orientation, copies, output
// options, emulation, print area, the job actions (29-33, 76-78) and font reduction (75, read only).
std::int32_t StatusSingleSet(DriverContext* context, std::uint32_t number, void* record, void* changed,
                             std::int32_t mode);
std::int32_t StatusSingleVerify(DriverContext* context, std::uint32_t number, void* record, void* changed,
                                std::int32_t mode);
std::int32_t StatusSingleGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t version);

}  // namespace zema
