// Settings files over arbitrary bytes through the whole loader: a settings file is outside
// input, so a load of any file under any kind of flags stays inside its buffers, and a file the
// loader refuses (a foreign header or a locked value) leaves the context's settings as they were.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "context/context_basic.h"
#include "library/core_variant.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "library/attach.h"
#include "items/item_helpers.h"
#include "storage/settings_file.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

constexpr std::uint32_t kFlagChoices[] = {0,      0x8000, 0x4,    0x8004, 0x10, 0x1010, 0x20,
                                          0x80,   0x200,  0x100,  0x8,    0x2010, 0x20004};

winsim::testing::TestMachine& Machine() {
  static auto* machine = [] {
    auto* made = new winsim::testing::TestMachine();
    zema::CoreProcessAttach(zema::CoreVariant::Exc);  // no person to answer a message box
    return made;
  }();
  return *machine;
}

zema::DriverContext* Context() {
  static zema::DriverContext* context = zema::ContextCreateFromTemplate();
  return context;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Machine();
  zema::DriverContext* context = Context();
  if (!context || !context->working_devmode) std::abort();
  std::ofstream(Machine().root() / "drive/c/fuzz.zst", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::uint32_t flags = kFlagChoices[size ? data[0] % std::size(kFlagChoices) : 0];
  const std::uint32_t bytes = zema::DevmodeGetWorkSize();
  std::vector<std::uint8_t> before(context->working_devmode, context->working_devmode + bytes);
  zema::SettingsFileLoad(nullptr, u"C:\\fuzz.zst", flags, context);
  const std::uint32_t status = zema::SettingsFileGetLastStatus(context);
  const bool refused = status == zema::kZstStatusHeaderRefused || status == zema::kZstStatusLocked;
  if (refused && std::memcmp(before.data(), context->working_devmode, bytes) != 0) std::abort();
  // The next input starts from the same settings.
  std::memcpy(context->working_devmode, before.data(), bytes);
  return 0;
}
