// The clipboard's reset for a fresh test.
#pragma once

namespace winsim::user {

void ResetClipboard();

}  // namespace winsim::user
