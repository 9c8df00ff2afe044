// Steps of the document sequence whose real work belongs to rendering rooms still to come (text
// name conversion). Each is one
// function with the least behaviour, so that room replaces the body and the sequence stays.
#pragma once

namespace zema::gr {

struct Pdev;

// A name in the ANSI code page into `out` of `capacity` bytes plus a terminator; the byte count.
int TextNameToAnsi(const char16_t* text, char* out, int capacity);

}  // namespace zema::gr
