// The chapter lines of a job: the model's chapter switch text, then one "@PJL SET" line per
// distinct tray the chapter entries use and per entry, which tell the printer where a chapter
// starts on a new sheet, which sheets are inserted from which tray, and which pages come from a
// designated tray.
#pragma once

#include "commands/command_sink.h"
#include "items/item_access.h"
#include "model/model_image.h"

namespace zema {

struct DriverContext;

// "@PJL SET name = value \r\n"; nothing without a name or value.
void CmdTextPjlSetLine(const char* name, const char* value, CmdTextSink& sink);

// The switch text of the chapter setting through its node, then (with the switch on) the lines.
// Always handled: a missing entry or tray text produces nothing for it.
int CmdSpecialChapters(DriverContext* context, ItemValue value, ImageRecord node, CmdTextSink& sink);

}  // namespace zema
