// The three texts of a resolution, written from the recorded settings and the caller's texts:
// the state text (every recorded command as it stands now), the change text (what the rules
// changed against the command base) and the merged command base.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "pjl/pjl_recorded.h"
#include "pjl/pjl_text_buffer.h"

namespace zema {

struct DriverContext;

// One line per recorded setting in ascending id order, through its settable row or the row of
// its alias, each row once; ends with a counted NUL. -1 when memory runs out.
int PjlWriteState(PjlTextBuffer& buffer, DriverContext* context, const PjlRecorded& recorded);

// A text's lines read once, up to its first line that does not parse, for the lookups of a
// resolution: the change text and the merged base both read the base and the state text, and
// finding each keyword by reading a text again from its start would cost the square of its
// lines. The lines are views into the text, which the caller keeps while they are looked at.
class PjlTextLines {
 public:
  struct Line {
    std::string_view keyword, value;
  };
  // A null text is not given, which the writers below tell from an empty one.
  explicit PjlTextLines(const char* text);
  bool given() const { return given_; }
  std::span<const Line> lines() const { return lines_; }
  // The value of the first line with the keyword; null for none.
  const std::string_view* Find(std::string_view keyword) const;

 private:
  bool given_;
  std::vector<Line> lines_;
};

// The lines of `state` whose keyword the base has with another value, unless the update asked
// for exactly that value; and those the update asked to change but that kept their value.
// Nothing without a base. Every text is read up to its first line that does not parse.
int PjlWriteDiff(PjlTextBuffer& buffer, const char* base, const char* state, const char* update);
int PjlWriteDiff(PjlTextBuffer& buffer, const PjlTextLines& base, const PjlTextLines& state, const PjlTextLines& update);

// The new command base: each base line with the state's value, or for a settable command with
// the update's value (or its own) when an update is given; other lines are dropped. Every line
// is written in the canonical form.
int PjlMergeBase(PjlTextBuffer& buffer, const char* base, const char* state, const char* update);
int PjlMergeBase(PjlTextBuffer& buffer, const PjlTextLines& base, const PjlTextLines& state, const PjlTextLines& update);

// The lines of a model-node command: the node's before-text, the value text and the after-text.
// Nothing (and 0) when the model has no node for it.
int PjlWriteNodeLine(PjlTextBuffer& buffer, DriverContext* context, const struct PjlCommand& command,
                     int32_t value);

}  // namespace zema
