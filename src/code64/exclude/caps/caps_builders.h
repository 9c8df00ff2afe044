// The shapes most capability answers take, built from the model data of the handle's context:
// whether a setting is offered, the values it may take now, the names of those values, and the
// numeric range of a setting. Every routine reads the context's working settings and keeps no
// state of its own.
#pragma once

#include <cstdint>

#include "model/model_image.h"

namespace zema {

struct DriverContext;

// Flags of DrvApiIsOptionOffered: 1 not hidden, 2 not disabled.
inline constexpr int kOfferedVisible = 1;
inline constexpr int kOfferedEnabled = 2;

// Widths of the fixed name entries.
inline constexpr int kNameWidthTray = 24;
inline constexpr int kNameWidthPaper = 64;
inline constexpr int kNameWidthPath = 260;

// The resource string that names a value the model lists no name for.
inline constexpr unsigned kUnnamedValueString = 204;

// Tests (1 or 0).
int DrvApiIsOptionDefined(DriverContext* context, int setting);
ImageRecord DrvApiGetOptionNode(int setting, DriverContext* context);
int DrvApiIsOptionOffered(DriverContext* context, int setting, int option, int flags);
// The setting has a node, a control of the page (page 0: of any page) is bound to the node's
// symbol, and the node is not hidden.
int DrvApiIsShownOnPage(DriverContext* context, int setting, int page_id);
// The control of the page exists and its setting is not hidden (flag 1) and not disabled (flag 2).
int DrvApiIsControlOffered(DriverContext* context, int page_id, int control_id, int flags);

// Builders of 16-bit codes and of wide names (entries of `width` characters): with a null
// output they answer the count; -1 when the list cannot be built.
using CapsCodeBuilder = int (*)(DriverContext* context, std::uint16_t* codes, int setting);
using CapsNameBuilder = int (*)(DriverContext* context, char16_t* names, int width, int setting);
// The codes (value indexes: the values the setting stores and its status set takes) and the texts
// of the options of a list setting that are neither hidden nor disabled now, in model order; -1
// for an option without a code, or when none is left.
int DrvApiOfferedOptionCodes(DriverContext* context, std::uint16_t* codes, int setting);
int DrvApiOfferedOptionNames(DriverContext* context, char16_t* names, int width, int setting);

// Lists: the count, or -1; with a buffer also the 32-bit entries.
int DrvCapsOptionList(DriverContext* context, std::uint32_t capability, std::int32_t* buffer, int setting);
// The options of a list setting that are neither hidden nor disabled now, in model order: the values the setting
// stores for them (the codes its status set takes) into `codes` and their option ids into `ids`,
// either may be null; -1 for a setting that is no list, has no options or an option without a
// record, or when none is visible.
int DrvApiVisibleOptions(DriverContext* context, std::int32_t* codes, std::int32_t* ids, int setting);
// The codes alone.
int DrvApiVisibleOptionValues(DriverContext* context, std::int32_t* buffer, int setting);
int DrvCapsCodeList(DriverContext* context, std::uint32_t capability, std::int32_t* buffer, int setting,
                    CapsCodeBuilder builder);
// What the model offers of a setting now, as its status set takes it: the codes of a builder of
// the offered options, in the builder's order; for zdmOutputTrayID led by 0 and shaped as
// DrvCapsOptionList shapes it. The count answered without a buffer is the count written.
int DrvCapsOfferedList(DriverContext* context, std::uint32_t capability, std::int32_t* buffer, int setting,
                       CapsCodeBuilder builder);

// Names: the count, or -1; with a buffer also the entries of `width` bytes, ANSI, terminated.
int DrvCapsNameList(DriverContext* context, std::uint32_t capability, char* buffer, int width, int setting,
                    CapsNameBuilder builder);
int DrvCapsOptionNames(DriverContext* context, std::uint32_t capability, char* buffer, int setting, int width,
                       CapsCodeBuilder codes, CapsNameBuilder names);
// Names in the order of DrvCapsOfferedList with the same code builder.
int DrvCapsOfferedNames(DriverContext* context, std::uint32_t capability, char* buffer, int setting, int width,
                        CapsCodeBuilder codes, CapsNameBuilder names);
// Mode 1: the first value-list text of each value; mode 0: the settings API's own name of it.
int DrvCapsValueNames(DriverContext* context, std::uint32_t capability, char* buffer, int setting, int width, int mode);
// The API's name string of a value-list string, 0 when it has none.
unsigned DrvApiNameIdOf(unsigned value_string);

// Ranges: 1 with the outputs written, 0 when a node is missing, is not Numeric or has no record.
int DrvCapsNumericRange(DriverContext* context, int setting, std::int32_t* minimum, std::int32_t* maximum);
int DrvCapsScaleRange(DriverContext* context, std::uint16_t* minima, std::uint16_t* maxima);
// Only the settings whose outputs are given are read; 0 when none is given.
int DrvCapsMarginRange(DriverContext* context, std::int32_t* odd_min, std::int32_t* odd_max, std::int32_t* even_min,
                       std::int32_t* even_max);
int DrvCapsShiftRange(DriverContext* context, std::int32_t* x_min, std::int32_t* x_max, std::int32_t* y_min,
                      std::int32_t* y_max);
int DrvCapsCreepRange(DriverContext* context, std::int32_t* inside_min, std::int32_t* inside_max,
                      std::int32_t* outside_min, std::int32_t* outside_max);
std::int32_t DrvCapsMaxCopies(DriverContext* context);
// which 1: the largest custom paper, 0: the smallest; width then length in 0.1 mm. Answers 1.
int DrvCapsCustomSizeLimit(DriverContext* context, std::int32_t* pair, int which);

}  // namespace zema
