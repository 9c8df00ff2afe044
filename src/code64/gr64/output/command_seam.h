// Where the document and page sequence asks for the command text of the model's templates. The
// text builder proper expands every item of a command list for the context's settings; until it
// is joined here, the stand-in body gives the literal command strings of the list's top level,
// unexpanded, so that every frame the sequence writes carries the model's own bytes.
#pragma once

#include <cstdint>

namespace zema {
struct DriverContext;
}

namespace zema::gr {

enum class CommandList { JobStart, PageStart, PageEnd };

// Two passes over one list. Size pass (buffer null): `length` receives the byte count of the
// text. Fill pass: writes at most `capacity` bytes (the text without a terminator) and sets
// `length` to what was written. Result: -1 when an item failed, else 0.
std::int32_t BuildCommandText(DriverContext* context, CommandList list, char* buffer, std::uint32_t capacity,
                              std::uint32_t* length);

}  // namespace zema::gr
