// One pipeline brings every devmode handed in from outside into a context: a work copy, the
// public layout conversion, the check of the private part, the common-settings request, the
// context's own environment bytes, the public fields by dmFields, the stored and outside states,
// the string cleaning, the fields to items, the rules and the refresh. The same room makes a
// context's first working devmode and sets the model defaults.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// Merge flags: the caller's DM_ bits and its class.
inline constexpr std::uint32_t kMergeInPrompt = 0x4;
inline constexpr std::uint32_t kMergeInBuffer = 0x8;
inline constexpr std::uint32_t kMergeKeepPrintType = 0x10000;
inline constexpr std::uint32_t kMergeImageForm = 0x20000;
inline constexpr std::uint32_t kMergeKeepHeaderFooter = 0x200000;
inline constexpr std::uint32_t kMergeKeepNotification = 0x400000;
inline constexpr std::uint32_t kMergeCapabilities = 0x01000000;
inline constexpr std::uint32_t kMergeDocumentSheets = 0x02000000;
inline constexpr std::uint32_t kMergeConversion = 0x04000000;
inline constexpr std::uint32_t kMergeFormCheck = 0x08000000;
inline constexpr std::uint32_t kMergeSettingsFile = 0x10000000;
inline constexpr std::uint32_t kMergeDocumentProperties = 0x20000000;

// 1 on success and when the flags ask for nothing, 0 when a work copy cannot be allocated. A null
// input merges the working devmode into itself. `input_size` bounds every read of the input:
// only input_size bytes exist behind it, whatever its header claims (0: the header's own
// dmSize + dmDriverExtra, for callers whose buffer is the devmode as it declares itself).
int DevmodeValidateAndMerge(DriverContext* context, const std::uint8_t* input, std::uint32_t flags,
                            std::uint32_t input_size = 0);

// The caller's devmode as far as it may be read, or null: one that cannot carry a public header,
// claims more than `input_size` bytes (0 as above) or has no layout this driver answers in. Every
// read of a caller's devmode goes through it, so none reads a field past what the caller handed.
const std::uint8_t* DevmodeUsableInput(const std::uint8_t* input, std::uint32_t input_size);

// A newly allocated working devmode filled with the printer's starting settings, or null.
std::uint8_t* DevmodeCreateDefault(DriverContext* context, int mode);
void DevmodeInitDefaults(DriverContext* context);
// The model's default of every item, then the items the machine and the driver give.
void DevmodeInitItemDefaults(DriverContext* context);
// The items the machine and the driver give: the languages, the stamp font, the character sets
// and the driver's id.
void DevmodeInitMachineItems(DriverContext* context);
void DevmodeInitArea3Defaults(DriverContext* context);
void ItemSetDriverVersionText(DriverContext* context);
void DevmodeRefreshAndStamp(DriverContext* context);
void ContextInitEnvFlags(DriverContext* context);
void DevmodeApplyPrinterDefault(DriverContext* context);

}  // namespace zema
