// Item lookup and typed access: they run on every read and write of a setting.
#include <benchmark/benchmark.h>

#include "bench_ratio.h"
#include "context/context_basic.h"
#include "context/driver_context.h"
#include "items/item_access.h"

namespace {

namespace bench = zema::bench;

// Each benchmark builds its own context from the template, times item calls on it and reports them
// against one memcpy of a ModelItem row per call. The context outlives the loop and the report, so
// its teardown stays out of the measurement. A wrong answer ends the run with an error instead of
// a ratio.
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
  // Checked once ahead of the loop, so the error can name the missing id without building strings
  // while timing.
  for (int id : ids) {
    if (!zema::ItemFind(context.get(), id)) {
      state.SkipWithError(("item " + std::to_string(id) + " is not in the table").c_str());
      return;
    }
  }
  bench::Ratio ratio(state);
  for (auto _ : state) {
    bool found = true;
    // `&=` does not short-circuit: all five lookups run even after a miss, as the fives below
    // assume.
    for (int id : ids) found &= zema::ItemFind(context.get(), id) != nullptr;
    if (!found) {
      state.SkipWithError("an item went missing from the table");
      break;
    }
  }
  ratio.Stop();
  state.SetItemsProcessed(state.iterations() * 5);
  ratio.Report(5 * bench::MemcpyNanos(sizeof(zema::ModelItem)), 0, "five memcpy of one item row");
}
BENCHMARK(BM_ItemFind);

void BM_ItemGetSetByKind(benchmark::State& state) {
  ItemContext context;
  const int id = static_cast<int>(state.range(0));
  zema::ItemValue value = 0;
  bench::Ratio ratio(state);
  for (auto _ : state) {
    // The value alternates 1, 0, 1, so a set that stores nothing fails the read-back by the second
    // pass; both values fit a one-bit item.
    zema::ItemSetValue(context.get(), id, ++value & 1);
    if (zema::ItemGetValue(context.get(), id, nullptr) != (value & 1)) {
      state.SkipWithError("the value read back is not the value set");
      break;
    }
  }
  ratio.Stop();
  ratio.Report(2 * bench::MemcpyNanos(sizeof(zema::ModelItem)), 0, "two memcpy of one item row");
}
// Signed 8-bit, signed 16-bit, unsigned 32-bit, a bit of a word past the gap.
BENCHMARK(BM_ItemGetSetByKind)->Arg(37)->Arg(7)->Arg(6)->Arg(10417);

void BM_ItemUiValue(benchmark::State& state) {
  ItemContext context;
  bench::Ratio ratio(state);
  for (auto _ : state) {
    // The option stays the same, so later passes set what the item already holds.
    zema::ItemSetUiValue(context.get(), 94, 6329);
    if (zema::ItemGetUiValue(context.get(), 94, nullptr) != 6329) {
      state.SkipWithError("the option read back is not the option set");
      break;
    }
  }
  ratio.Stop();
  ratio.Report(2 * bench::MemcpyNanos(sizeof(zema::ModelItem)), 0, "two memcpy of one item row");
}
BENCHMARK(BM_ItemUiValue);

}  // namespace
