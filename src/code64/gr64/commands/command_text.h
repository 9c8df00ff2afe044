// The command text of a job: the job-start, page-start and page-end texts that the model's
// command templates compose from the current settings. The document and page sequence asks
// for each text twice, back to back on an unchanged context:
//
//   int32_t length = 0;
//   if (CmdTextPageStart(context, 0, nullptr, &length) < 0) fail;       // size pass
//   buffer = allocate(length + 1);
//   if (CmdTextPageStart(context, length, buffer, &length) < 0) fail;   // fill pass
//
// The fill pass takes the counted length as its fill flag; with a length of 0 the second call is
// a size pass that writes nothing. The text is ANSI bytes without a terminator in the frame; the
// fill pass puts a zero byte after it, so the buffer holds length + 1 bytes.
//
// The fill pass never writes past fill + 1 bytes of the buffer: a text that would come out
// longer than the size pass counted fails the list (-1) instead of running over.
#pragma once

#include <cstdint>

#include "model/model_image.h"

namespace zema {

struct DriverContext;

// No command text grows past this many bytes; a list that would fails (-1).
inline constexpr int64_t kMaxCommandText = 16 * 1024 * 1024;

// Size pass (fill 0 or no buffer): -1 when an item failed, 1 when the text is not empty, else 0.
// Fill pass: -1 when an item failed or the text would not fit, else 0. Both put the text's
// byte count (without terminator) into `length` when it is given.
int32_t CmdTextJobStart(DriverContext* context, int32_t fill, char* buffer, int32_t* length);
int32_t CmdTextPageStart(DriverContext* context, int32_t fill, char* buffer, int32_t* length);
int32_t CmdTextPageEnd(DriverContext* context, int32_t fill, char* buffer, int32_t* length);

// The same for any command block of the context's model image (a missing block is empty text).
int32_t CmdTextBuild(DriverContext* context, ImageRecord block, int32_t fill, char* buffer, int32_t* length);

}  // namespace zema
