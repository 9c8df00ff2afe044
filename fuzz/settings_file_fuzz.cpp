// Settings files over arbitrary bytes through the whole loader: a settings file is outside
// input, so a load of any file under any kind of flags stays inside its buffers, and a file the
// loader refuses (a foreign header or a locked value) leaves the context's settings as they were.
// The file is loaded into a context without locks, or into one where an administrator locked
// every group, so the lock checks of a file are reached too.
//
// Input: byte 0 picks the load flags (its value modulo their number) and, with bit 7, the
// locked context; the rest is the file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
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
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "storage/settings_file.h"
#include "driver_fixture.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

constexpr std::uint32_t kFlagChoices[] = {0,      0x8000, 0x4,    0x8004, 0x10, 0x1010, 0x20,
                                          0x80,   0x200,  0x100,  0x8,    0x2010, 0x20004};

// The lock switch and every group an administrator can lock.
constexpr int kLocks[] = {zema::item::zdmLockInfoLockInfo,        zema::item::zdmLock000InfoBitDefault,
                          zema::item::zdmLock000InfoBitTray,      zema::item::zdmLock000InfoBitMedia,
                          zema::item::zdmLock000InfoBitNupKind,   zema::item::zdmLock000InfoBitNupKindAll,
                          zema::item::zdmLock000InfoBitDuplex,    zema::item::zdmLock000InfoBitPrintType,
                          zema::item::zdmLock000InfoBitResolution, zema::item::zdmLock001InfoBitColor,
                          zema::item::zdmLock001InfoBitHeaderFooter};

// A context made from the template, with every group locked when `locked`.
zema::DriverContext* TemplateContext(bool locked) {
  zema::DriverContext* context = zema::ContextCreateFromTemplate();
  if (!context) std::abort();
  if (locked)
    for (int id : kLocks) zema::ItemSetValue(context, id, 1);
  return context;
}

winsim::testing::TestMachine& Machine() {
  static auto* machine = [] {
    auto* made = new winsim::testing::TestMachine();
    zema::CoreProcessAttach(zema::CoreVariant::Exc);  // no person to answer a message box
    zema::fuzzing::RemoveAtExit(made->root());
    return made;
  }();
  return *machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::filesystem::path file = Machine().root() / "drive/c/fuzz.zst";
  // Made once, their working images put back before every input.
  static auto* plain = new zema::fuzzing::FixedContext(TemplateContext(false));
  static auto* locked = new zema::fuzzing::FixedContext(TemplateContext(true));
  zema::fuzzing::FixedContext& fixed = (data[0] & 0x80) ? *locked : *plain;
  fixed.Restore();
  zema::DriverContext* context = fixed.get();
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  const std::uint32_t flags = kFlagChoices[(data[0] & 0x7F) % std::size(kFlagChoices)];
  zema::SettingsFileLoad(nullptr, u"C:\\fuzz.zst", flags, context);
  const std::uint32_t status = zema::SettingsFileGetLastStatus(context);
  const bool refused = status == zema::kZstStatusHeaderRefused || status == zema::kZstStatusLocked;
  if (refused && !fixed.Unchanged()) {
    std::fprintf(stderr, "fuzz check failed: a refused settings file changed the settings\n");
    __builtin_trap();
  }
  return 0;
}
