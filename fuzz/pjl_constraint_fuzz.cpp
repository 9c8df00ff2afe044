// PJL text from other applications through the option-constraint API into the settings: a
// command base and the update lines after it are outside input, applied to a printer's items,
// resolved on the model's rules and read back. Whatever the text, the calls stay inside their
// buffers, and every query answers as the API says: a size call gives the size a second call
// fills exactly.
//
// Each command base starts from the printer's own settings in a context of its own, so an input's
// answer does not depend on the inputs before it.
//
// Input: the command base, then (after a byte 1) update lines, one call each line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "constraint/exc_exports.h"
#include "printer_machine.h"

namespace {

// The object of the sample printer on a machine with the core attached as the settings-API
// library attaches it, made once.
void* Object() {
  static void* object = [] {
    zema::fuzzing::PrinterMachine(zema::CoreVariant::Exc);
    void* made = ExcGetExclusive("Zema Sample");
    if (!made) std::abort();
    return made;
  }();
  return object;
}

template <class Query>
void CheckQuery(Query query) {
  std::int32_t needed = -7;
  const std::int32_t sized = query(0, nullptr, &needed);
  if (sized < 0 || needed <= 0) return;
  if (sized != 1) __builtin_trap();
  std::string text(static_cast<std::size_t>(needed) + 8, '\x5A');
  std::int32_t again = -7;
  if (query(needed, text.data(), &again) != 0 || again != needed) {
    std::fprintf(stderr, "fuzz check failed: a query did not fill the size it asked for\n");
    __builtin_trap();
  }
  for (std::size_t i = static_cast<std::size_t>(needed); i < text.size(); ++i)
    if (text[i] != '\x5A') __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  void* object = Object();
  std::int32_t needed = 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = std::min(input.find('\x01'), input.size());
  const std::string base = input.substr(0, split).c_str();  // up to a zero byte, as a caller's text
  ExcSetCommandBase(object, base.c_str(), &needed);
  std::string_view updates(input);
  updates.remove_prefix(std::min(split + 1, input.size()));
  while (!updates.empty()) {
    const std::size_t end = std::min(updates.find('\n'), updates.size() - 1);
    const std::string line = std::string(updates.substr(0, end + 1)).c_str();
    ExcUpdateCommand(object, line.c_str(), &needed);
    updates.remove_prefix(end + 1);
  }
  CheckQuery([&](std::int32_t n, char* b, std::int32_t* need) { return ExcGetCommandChange(object, n, b, need); });
  CheckQuery([&](std::int32_t n, char* b, std::int32_t* need) { return ExcGetCommandBase(object, n, b, need); });
  return 0;
}
