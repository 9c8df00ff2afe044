// The frame every export of the user-interface library runs its work in: the printer's three
// spooler records fetched once, the calling user's copy of the settings brought up to date, a
// context opened from those records, and afterwards the clean-up of the client-side-rendering
// sections and the records freed. The property sheets split the frame over their callbacks
// (UiEntryBegin at INIT, UiEntryEnd at DESTROY); a single call uses UiEntryFrame.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {
struct DriverContext;
}

namespace zema::ui {

// The printer's spooler records and two markers, taken at the start of an export. Each record
// is its own zeroed block, or null when it could not be fetched.
struct UiEntryInfo {
  PRINTER_INFO_2W* printer_info = nullptr;
  DRIVER_INFO_2W* driver2 = nullptr;
  DRIVER_INFO_3W* driver3 = nullptr;
  bool lacks_ds_name = false;  // the printer's directory name cannot be read
  bool csr = false;            // the printer is a client-side-rendering queue
};

// Flag words of the user set-up.
inline constexpr int kUserSetupQuiet = 0;   // device capabilities
inline constexpr int kUserSetupNormal = 1;  // every other export

// Steps 1 to 3 of the frame: the markers and the three records of `printer` into `info`.
void UiEntryBegin(HANDLE printer, UiEntryInfo* info);
// The per-user set-up with `flag_word`: its answer (1 when the user's copy is current), or 1 at
// once when `skip_renamed` is set and the printer's name changed (the sheets handle that on the
// open context).
int UiEntryUserSetup(HANDLE printer, int flag_word, bool skip_renamed, const UiEntryInfo& info);
// A context for the export's work from the records of `info`; null on failure.
DriverContext* UiEntryOpen(HANDLE printer, std::uint32_t caller_class, const UiEntryInfo& info);
DriverContext* UiEntryOpenMatch(HANDLE printer, std::uint32_t caller_class, std::uint32_t match,
                                const UiEntryInfo& info);
// The last step: the client-side-rendering clean-up by the markers, then the records freed and
// `info` emptied. Runs with whatever was fetched, null records included.
void UiEntryEnd(HANDLE printer, UiEntryInfo* info);

// The whole frame for one call: begins on construction, releases a context still held and ends
// on destruction.
class UiEntryFrame {
 public:
  explicit UiEntryFrame(HANDLE printer);
  ~UiEntryFrame();
  UiEntryFrame(const UiEntryFrame&) = delete;
  UiEntryFrame& operator=(const UiEntryFrame&) = delete;

  const UiEntryInfo& info() const { return info_; }
  int UserSetup(int flag_word, bool skip_renamed) { return UiEntryUserSetup(printer_, flag_word, skip_renamed, info_); }
  // Opens the frame's context (one at a time); null on failure.
  DriverContext* Open(std::uint32_t caller_class);
  DriverContext* context() const { return context_; }
  // Releases the frame's context: ContextClose, or ContextRelease with `release_mode` >= 0.
  void Close(int release_mode = -1);

 private:
  HANDLE printer_;
  UiEntryInfo info_;
  DriverContext* context_ = nullptr;
};

}  // namespace zema::ui
