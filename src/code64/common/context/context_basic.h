// A driver context made from the template alone: the item table (with its own side records),
// page table and model record copied, a zeroed working devmode whose private header carries the
// area bases, and a zeroed work record with a saved copy and an administrator default copy.
// It goes through the real creation with a kind that has no model data, then adds the devmode.
#pragma once

namespace zema {

struct DriverContext;

DriverContext* ContextCreateFromTemplate();
void ContextDestroyFromTemplate(DriverContext* context);

// Writes the area bases of the working-devmode layout into a devmode image's private header.
void DevmodeStampAreaBases(unsigned char* image);

}  // namespace zema
