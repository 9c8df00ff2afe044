// Steps of context creation and destruction whose real work belongs to other rooms of the core
// (model cache, devmode defaults, stored settings, rule evaluator). Each is one function with the
// least behaviour, so that room replaces the body and creation stays as is.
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

// Loads the stored printer settings and font tables into the working devmode. Here: nothing
// is stored yet, answers 1.
int PrnDataLoadForSheets(DriverContext* context);

// Reads one item from printer data under its alternate value name; 1 when read. Here: 0.
int PrnDataLoadItemAlt(DriverContext* context, int item);

// Frees the font tables of the stored settings held by items 10007, 10009 and 10005 of the
// working devmode (MemAllocZero blocks) and clears their pointers.
void PrnDataFreeFontTables(DriverContext* context);

// The per-preset value cache of the preset reader: operation 0 resets, 3 frees. Here: nothing
// is cached.
void PresetCacheValues(DriverContext* context, int operation);

}  // namespace zema
