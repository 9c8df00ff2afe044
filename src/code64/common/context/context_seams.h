// Steps of context creation and destruction whose real work belongs to other rooms of the core
// (model cache, devmode defaults, stored settings, resource libraries, rule evaluator). Each is
// one function with the least behaviour, so that room replaces the body and creation stays as is.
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

// Frees the context's two resource libraries.
void ResFreeModules(DriverContext* context);

// The two-letter display-language code from the driver's help file name (kind 1) or from the
// printer data "HelpFileName" (other kinds), into `code` of 3 characters. Here: "us".
void ResGetDriverLanguageCode(DriverContext* context, char16_t* code);
void ResGetHelpLanguageCode(DriverContext* context, char16_t* code);
// The two-letter display-language code of the user interface into `code` of 3 characters.
// Here: "us".
void ResGetUiLanguageCode(DriverContext* context, char16_t* code);

// The per-preset value cache of the preset reader: operation 0 resets, 3 frees. Here: nothing
// is cached.
void PresetCacheValues(DriverContext* context, int operation);

}  // namespace zema
