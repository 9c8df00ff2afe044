// The watermark module's part that every library carries: the rules' action that stores the
// watermark settings being edited into the selected entry of the watermark list.
#pragma once

namespace zema {

struct DriverContext;

// The rules' action code that saves the current watermark entry.
inline constexpr int kActionSaveWatermark = 327;
// The list holds at most this many entries; the first five are built in and are never deleted.
inline constexpr int kWatermarkEntries = 32;
inline constexpr int kWatermarkBuiltIn = 5;

// Action 327: with watermark printing on and zdmWmID inside the list, the watermark items go
// into entry zdmWmID. Answers 1 for action 327 (the broadcast stops there), else 0.
int WatermarkAction(DriverContext* context, int code, void* data);

}  // namespace zema
