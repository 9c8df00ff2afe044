// The exports whose work is not built yet answer as for a question they do not support.
#include "../ui_library.h"

namespace zema::testing {
namespace {

using UiExportsTest = UiLibraryTest;

TEST_F(UiExportsTest, UnbuiltExportsAnswerUnsupported) {
  EXPECT_EQ(ui_.capabilities(printer_, const_cast<LPWSTR>(kSamplePrinter), DC_COPIES, nullptr, nullptr),
            static_cast<DWORD>(GDI_ERROR));
  EXPECT_FALSE(ui_.query_print(nullptr));
  DEVQUERYPRINT_INFO query{sizeof(DEVQUERYPRINT_INFO), 1, printer_, nullptr, nullptr, 0, 0};
  EXPECT_TRUE(ui_.query_print(&query));
  EXPECT_EQ(ui_.document_event(printer_, nullptr, 5, 0, nullptr, 0, nullptr), DOCUMENTEVENT_UNSUPPORTED);
}

}  // namespace
}  // namespace zema::testing
