// A value change on a property page: the orientation's radio button set through the value change
// (the item written, its rule run) followed by the page's incremental layout pass, on a page
// built of the Basic page's controls and bound to a sample model. The baseline is a memcpy of
// the working devmode, the least a change of settings could cost.
#include <benchmark/benchmark.h>

#include <vector>

#include "context/context_basic.h"
#include "context/driver_context.h"
#include "tables/model_tables.h"
#include "controls/control_types.h"
#include "controls/value_change.h"
#include "context/devmode_sizes.h"
#include "model/model_cache.h"
#include "bench_ratio.h"
#include "sample_model.h"
#include "../tests/ui64/page_windows.h"
#include "winsim/win32.h"

namespace {

using namespace zema;

void BM_ValueChangeWithLayoutAgainstDevmodeCopy(benchmark::State& state) {
  bench::SampleMachine machine("ZEMH3210");
  auto image = ModelCompileImage(machine.source(), false, u"9.01");
  DriverContext* context = ContextCreateFromTemplate();
  UiPage* page = image && context ? PageFind(context, 1002) : nullptr;
  if (!page) {
    state.SkipWithError("no sample model or no Basic page");
    return;
  }
  context->image = image.get();
  testing::BuildPageWindows(context, page);
  UiControl* portrait = ui::ControlFindOnPage(page, 2026);
  UiControl* landscape = ui::ControlFindOnPage(page, 2027);
  if (!portrait || !landscape) {
    testing::DestroyPageWindows(page);
    state.SkipWithError("the Basic page has no orientation buttons");
    return;
  }
  bool flip = false;
  bench::Ratio ratio(state);
  for (auto _ : state) {
    flip = !flip;
    if (ui::ControlSetValue(context, page, flip ? landscape : portrait, flip ? 2027 : 2026) != 0) {
      state.SkipWithError("the orientation's rule refused the change");
      break;
    }
    ui::PageRefresh(context, page, 0);
  }
  ratio.Stop();
  ratio.Report(bench::MemcpyNanos(DevmodeGetWorkSize()), 0, "a memcpy of the working devmode");
  testing::DestroyPageWindows(page);
  ContextDestroyFromTemplate(context);
}
BENCHMARK(BM_ValueChangeWithLayoutAgainstDevmodeCopy);

}  // namespace
