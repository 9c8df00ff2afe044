// Handles of the numeric settings API and the state kept behind each: a process-wide table maps
// a 32-bit handle (never 0) to the driver context of one open printer, whose work record holds
// the handle's DrvApiState. The table has a lock of its own, since Enable and Disable may run
// on several threads at once. An application may also share one handle between its threads:
// every export that works on a handle's context holds the settings mutex for the whole call.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

using DrvApiHandle = std::uint32_t;

// What the rules said of one related setting of a status when it was last looked at.
struct RelatedSettingState {
  std::uint32_t hidden;
  std::uint32_t disabled;
};
inline constexpr int kRelatedPlaces = 8;
// Rows of the capability table.
inline constexpr int kCapsTableRows = 179;

struct DrvApiState {
  // One entry per status number and related-setting place. Sized for the highest status number
  // any API level has, so a level raised after Enable still indexes inside it.
  RelatedSettingState* related;
  // A copy of the whole working devmode, taken at Enable and by the quality-data save.
  std::uint8_t* saved_settings;
  std::uint32_t last_error;
  // The chapter entry that the chapter deletion removes.
  std::uint32_t chapter_entry;
  DrvApiHandle handle;
  // The length of the status bit set last told to the caller (0: never asked). The API level is
  // process-wide, so another handle may raise it between the caller's two calls; the bits are
  // then never written past the length the caller was told.
  std::uint32_t status_bits_told;
  // Per capability row, the entries of its list or names answer last told to this handle's
  // caller and not yet filled (0: none). When the list has grown since, the fill writes only
  // that many: the caller sized its buffer by them.
  std::int32_t caps_told[kCapsTableRows];
};

// A zeroed state with its related-setting table and saved copy of the context's settings, or
// null when memory runs out. Freed with DrvApiFreeState.
DrvApiState* DrvApiCreateState(DriverContext* context);
void DrvApiFreeState(DrvApiState* state);
DrvApiState* DrvApiGetState(const DriverContext* context);
// The entry of a status number's related-setting place; null outside the table.
RelatedSettingState* DrvApiRelatedState(DrvApiState* state, std::uint32_t status_number, int place);

// Enters the context under a handle value not in use; 0 when it cannot.
DrvApiHandle DrvApiAddHandle(DriverContext* context);
// The context of a handle; null for 0 and for a handle not in the table.
DriverContext* DrvApiFindHandle(DrvApiHandle handle);
// Removes the handle and answers its context (null when it was not in the table).
DriverContext* DrvApiRemoveHandle(DrvApiHandle handle);
int DrvApiHandleCount();

}  // namespace zema
