/*
 * Turns a wide name into terminated ANSI text, returning its length without the terminator, or 0
 * if the conversion fails.
 */
#include "output/gr_seams.h"

#include "winsim/win32.h"

namespace zema::gr {

int TextNameToAnsi(const char16_t* text, char* out, int capacity) {
  if (!text || !out || capacity <= 0) return 0;
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, out, capacity, nullptr, nullptr);
  if (bytes <= 0) {
    out[0] = 0;
    return 0;
  }
  out[bytes - 1] = 0;
  return bytes - 1;
}

}  // namespace zema::gr
