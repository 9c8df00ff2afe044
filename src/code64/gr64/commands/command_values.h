// The value handlers of the command-text builder: the text of one setting through its model node,
// chosen by the node's UI type, and the two font lines built from the font tables of the
// settings.
#pragma once

#include <cstdint>
#include <string>

#include "commands/command_sink.h"
#include "items/item_access.h"
#include "model/model_image.h"

namespace zema {

struct DriverContext;

// Settings whose value is a stored text or byte block, handed on by its address.
constexpr bool CmdItemIsText(const ModelItem& item) {
  return ItemKind(item) >= kKindAnsiPassword && ItemKind(item) <= kKindWideRegistry2;
}

// A stored text setting's text, read no further than the setting's own bytes, as ANSI fit for a
// job line; empty without stored text.
std::string CmdItemText(const ModelItem& item, ItemValue value);

// The value text of a setting through its node: 0, or -1 when the setting cannot give one (a
// String setting without stored text). A type without a handler produces nothing.
int CmdValueText(DriverContext* context, ItemValue value, ImageRecord node, const ModelItem* item,
                 CmdTextSink& sink);

// "@PJL SET DEVFONTID = " with the identifier and name of every device font of the settings.
void CmdTextDevFontIds(DriverContext* context, CmdTextSink& sink);

}  // namespace zema
