// The capability, form-check and document-event exports at their edges: what they answer for a
// question they do not take, without touching the printer.
#include "../ui_library.h"

namespace zema::testing {
namespace {

using UiExportsTest = UiLibraryTest;

TEST_F(UiExportsTest, CodesOutsideTheCapabilityRangeFail) {
  // Covers both ends of the range: 0 lies below it, DC_NUP + 1 is the first code above it and
  // 0xFFFF the largest a WORD holds. Failure is GDI_ERROR, all bits set, and not 0.
  for (WORD code : {WORD{0}, WORD{DC_NUP + 1}, WORD{0xFFFF}})
    EXPECT_EQ(ui_.capabilities(printer_, const_cast<LPWSTR>(kSamplePrinter), code, nullptr, nullptr),
              static_cast<DWORD>(GDI_ERROR))
        << code;
}

TEST_F(UiExportsTest, TheFormCheckWithoutARecordFailsAndWithoutADevmodeAccepts) {
  EXPECT_FALSE(ui_.query_print(nullptr));
  // The null devmode comes with a null reason buffer of length 0, so the call has to accept
  // without writing a reason.
  DEVQUERYPRINT_INFO query{sizeof(DEVQUERYPRINT_INFO), 1, printer_, nullptr, nullptr, 0, 0};
  EXPECT_TRUE(ui_.query_print(&query));
}

TEST_F(UiExportsTest, DocumentEventsAnswerByTheirLowSixteenBits) {
  struct Case {
    INT event;
    INT answer;
  } cases[] = {{0, DOCUMENTEVENT_UNSUPPORTED},        {DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_SUCCESS},
               {DOCUMENTEVENT_CREATEDCPOST, DOCUMENTEVENT_SUCCESS}, {DOCUMENTEVENT_STARTDOCPOST, DOCUMENTEVENT_SUCCESS},
               {DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_SUCCESS},   {0x10006, DOCUMENTEVENT_SUCCESS},
               {DOCUMENTEVENT_ENDPAGE, DOCUMENTEVENT_UNSUPPORTED}, {DOCUMENTEVENT_ENDDOC, DOCUMENTEVENT_UNSUPPORTED},
               {DOCUMENTEVENT_DELETEDC, DOCUMENTEVENT_UNSUPPORTED}, {DOCUMENTEVENT_ESCAPE, DOCUMENTEVENT_UNSUPPORTED},
               {14, DOCUMENTEVENT_UNSUPPORTED}};
  // The event 0x10006 keeps 6 in its low sixteen bits, the value of DOCUMENTEVENT_STARTPAGE, and
  // gets the same answer. No case passes an input or output buffer, so none of these answers may
  // depend on one.
  for (const Case& c : cases)
    EXPECT_EQ(ui_.document_event(printer_, nullptr, c.event, 0, nullptr, 0, nullptr), c.answer) << c.event;
}

}  // namespace
}  // namespace zema::testing
