// Steps of context creation and destruction whose real work belongs to other rooms of the core
// (model cache, devmode defaults, rule evaluator). Each is one function with the least
// behaviour, so that room replaces the body and creation stays as is.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;
struct ModelImage;

// The compiled model data of the printer's driver data file, from the model cache; a missing
// data file or a source that does not compile gives null, which fails creation.
const ModelImage* ModelLoadImage(DriverContext* context);

// A new working devmode (MemAllocZero, DevmodeGetWorkSize bytes) for `kind`, or null: the model
// defaults or the printer's stored default (devmode/devmode_merge.h).
std::uint8_t* DevmodeCreateDefault(DriverContext* context, int kind);

}  // namespace zema
