// Settings written by an older driver of the same generation are brought up to the running
// model's version by the model's own conversion rule (the Exclusive rule attached to the symbol
// "ZPD_ConvertDevmode"), run once per version step. Versions are generation × 100 + step.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// 1: a, the stored version, is an older step of b's generation (convert); 0: same or newer;
// 2: not convertible (generations below 3, or an older generation).
int ModelCompareVersion(std::uint32_t a, std::uint32_t b);
// ModelCompareVersion of a devmode's private version and the built-in model's; -1 for null.
int DevmodeCheckVersion(const std::uint8_t* devmode);
// Runs the conversion when DevmodeCheckVersion answers 1 and stamps the context's working
// devmode with the model's version; 1 when the conversion ran.
int DevmodeUpgradeVersion(const std::uint8_t* devmode, DriverContext* context);
// Sets wdmConvertVersion to each step after `from` up to `to` and runs the rule; the rule may
// end the loop early by raising wdmConvertVersion. 0 when the model has no conversion rule.
int ModelRunConvertScript(std::uint32_t from, std::uint32_t to, DriverContext* context);

}  // namespace zema
