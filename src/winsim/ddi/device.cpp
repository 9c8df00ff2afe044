// The devices GDI enabled, as the engine finds them by HDEV, and the engine objects alive.
#include "ddi/engine.h"
#include "ddi/object_table.h"

namespace winsim::ddi {
namespace {
// Keeps two process-wide registries, each behind its own lock: devices by HDEV, and the addresses
// of live engine objects with their kind tag. Both are allocated once and never freed, so objects
// destroyed during process exit can still unregister.
ObjectTable<Device>& Devices() {
  static auto* table = new ObjectTable<Device>(0x40000);
  return *table;
}
}  // namespace

HDEV RegisterDevice(std::shared_ptr<Device> device) { return reinterpret_cast<HDEV>(Devices().Insert(std::move(device))); }
void UnregisterDevice(HDEV hdev) { Devices().Remove(reinterpret_cast<UINT_PTR>(hdev)); }
// The shared pointer keeps the device alive for the caller even if it is unregistered meanwhile.
std::shared_ptr<Device> FindDevice(HDEV hdev) { return Devices().Find(reinterpret_cast<UINT_PTR>(hdev)); }

}  // namespace winsim::ddi

namespace winsim::ddi {
namespace {
struct LiveObjects {
  std::mutex lock;
  std::unordered_map<const void*, ULONG> kinds;
};
LiveObjects& Live() {
  static auto* live = new LiveObjects;
  return *live;
}
}  // namespace

void MarkLive(const void* object, ULONG kind) {
  std::lock_guard guard(Live().lock);
  Live().kinds[object] = kind;
}
void MarkDead(const void* object) {
  std::lock_guard guard(Live().lock);
  Live().kinds.erase(object);
}
// Only looks the address up and never reads through it, so a foreign pointer can be tested too.
bool IsLive(const void* object, ULONG kind) {
  if (!object) return false;
  std::lock_guard guard(Live().lock);
  auto it = Live().kinds.find(object);
  return it != Live().kinds.end() && it->second == kind;
}

}  // namespace winsim::ddi
