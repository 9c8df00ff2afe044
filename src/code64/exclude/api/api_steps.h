// Single steps that Enable runs on a fresh context, and the release of a handle's context.
#pragma once

namespace zema {

struct DriverContext;

// The setting at its model default, through its descriptor.
void DrvApiSetToModelDefault(DriverContext* context, int setting);
// The OS-kind byte of the working devmode: 2 on Windows 2000 and later, else 1.
void DrvApiSetOsKind(DriverContext* context);
// A model without a vertical shift range gets the shift direction and the horizontal shift at
// their model defaults.
void DrvApiNormalizeShift(DriverContext* context);
// Binds the main control of the preset setting to its model node.
void DrvApiBindPresetControl(DriverContext* context);
// Makes sure of the settings API's own quality-set and watermark entries; 0 when memory runs out.
int DrvApiEnsureOwnEntries(DriverContext* context);

// Frees the handle's state, releases the context into the cache and empties the cache, which
// destroys every cached context of the process, this one included.
void DrvApiReleaseContext(DriverContext* context);

}  // namespace zema
