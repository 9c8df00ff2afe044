// The ten rows of the feature-module table. The feature modules fill in their handlers as they
// are built; until then a row carries its private-data size and the least behaviour the core
// relies on, and the dispatchers skip rows without the handler they need.
#include "modules/module_handlers.h"
#include "modules/module_registry.h"

namespace zema {
namespace {

constexpr int kModuleCount = 10;

// The chapters module keeps one pointer of private data per context.
constexpr std::int64_t kChaptersPrivateSize = 8;

const UiModule kModuleTable[kModuleCount] = {
    {0, nullptr, nullptr, nullptr, nullptr},                     // user presets
    {0, nullptr, nullptr, nullptr, nullptr},                     // watermarks
    {0, nullptr, nullptr, nullptr, nullptr},                     // colour matching
    {0, nullptr, nullptr, nullptr, nullptr},                     // named custom sizes
    {kChaptersPrivateSize, nullptr, nullptr, nullptr, ChaptersEvent},  // chapters, designated pages and covers
    {0, nullptr, nullptr, nullptr, nullptr},                     // function list
    {0, nullptr, nullptr, nullptr, nullptr},                     // font substitution
    {0, nullptr, nullptr, nullptr, nullptr},                     // settings summary
    {0, nullptr, AdminLockAction, nullptr, nullptr},             // administrator lock
    {0, nullptr, nullptr, nullptr, JobTypeEvent},                // job type and authentication
};

}  // namespace

const UiModule* GetUiModuleTable(int* count) {
  if (count) *count = kModuleCount;
  return kModuleTable;
}

}  // namespace zema
