// The colour-matching files of the command templates: which file of the driver folder suits the
// model family, the object kind and the colour-matching mode chosen, by two rule sets (the
// special commands 101 and 102).
#pragma once

#include <string>

#include "commands/command_sink.h"
#include "items/item_access.h"
#include "model/model_image.h"

namespace zema {

struct DriverContext;

// Object kinds of a colour-matching node (its second key 0, 1 or 2, 3 and above).
enum class CmObject { kText, kLine, kImage };
CmObject CmObjectOfKey(int second_key);

// What a choice depends on.
struct CmChoice {
  int family;                   // the model code of the model record
  CmObject object;
  bool per_object;              // the adjust mode is per object
  ItemValue mode;               // the colour-matching mode
  ItemValue per_object_mode;    // the per-object setting of the node's object
  bool plain_media;             // the media type is plain paper
};

// The file name of rule set 101 or 102, or empty for none. Modes 200 to 215 of rule set 102 name a
// user profile, which no name of the table stands for: empty as well.
std::string CmFileName(int rule_set, const CmChoice& choice);
// Mode m of rule set 102 after its normalisation (per object: the per-object setting).
ItemValue CmRule102Mode(const CmChoice& choice);

// The special command: nothing on a monochrome model; the driver folder and the chosen file (or
// the user profile's path), through the node's wrapper.
void CmdColorMatchingFile(DriverContext* context, int rule_set, ImageRecord node, CmdTextSink& sink);

}  // namespace zema
