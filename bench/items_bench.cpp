// Item lookup and typed access: they run on every read and write of a setting.
#include <benchmark/benchmark.h>

#include "context/context_basic.h"
#include "items/item_access.h"

namespace {

class ItemContext {
 public:
  ItemContext() : context_(zema::ContextCreateFromTemplate()) {}
  ~ItemContext() { zema::ContextDestroyFromTemplate(context_); }
  zema::DriverContext* get() const { return context_; }

 private:
  zema::DriverContext* context_;
};

void BM_ItemFind(benchmark::State& state) {
  ItemContext context;
  const int ids[] = {1, 94, 1642, 10001, 10442};
  for (auto _ : state) {
    for (int id : ids) benchmark::DoNotOptimize(zema::ItemFind(context.get(), id));
  }
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_ItemFind);

void BM_ItemGetSetByKind(benchmark::State& state) {
  ItemContext context;
  const int id = static_cast<int>(state.range(0));
  zema::ItemValue value = 0;
  for (auto _ : state) {
    zema::ItemSetValue(context.get(), id, ++value & 1);
    benchmark::DoNotOptimize(zema::ItemGetValue(context.get(), id, nullptr));
  }
}
// Signed 8-bit, signed 16-bit, unsigned 32-bit, a bit of a word past the gap.
BENCHMARK(BM_ItemGetSetByKind)->Arg(37)->Arg(7)->Arg(6)->Arg(10417);

void BM_ItemUiValue(benchmark::State& state) {
  ItemContext context;
  for (auto _ : state) {
    zema::ItemSetUiValue(context.get(), 94, 6329);
    benchmark::DoNotOptimize(zema::ItemGetUiValue(context.get(), 94, nullptr));
  }
}
BENCHMARK(BM_ItemUiValue);

}  // namespace
