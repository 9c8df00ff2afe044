// An application names its paper by the DEVMODE code: each code the model offers merges as that
// paper (dmPaperSize 9 is A4 with its size), and a code the model has not leaves the printer's own.
#include <gtest/gtest.h>

#include <vector>

#include "../ui_library.h"

namespace zema::testing {
namespace {

using PaperCodes = UiLibraryTest;

TEST_F(PaperCodes, AnApplicationsPaperCodeMergesAsThatPaper) {
  struct Case {
    std::int16_t asked;
    std::int16_t merged;
    std::int16_t width, length;  // 0.1 mm of the merged paper
  } cases[] = {{9, 9, 2100, 2970}, {8, 8, 2970, 4200}, {1, 1, 2159, 2794}, {43, 43, 1000, 1480},
               {70, 9, 2100, 2970} /* A6: not a paper of this model, the printer's A4 stays */};
  const LONG size = DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kSamplePrinter), nullptr, nullptr, 0);
  ASSERT_GT(size, 0);
  for (const Case& c : cases) {
    // What an application of another driver hands in: the public part only.
    DEVMODEW in{};
    in.dmSpecVersion = 0x401;
    in.dmSize = sizeof(DEVMODEW);
    in.dmFields = DM_PAPERSIZE;
    in.dmPaperSize = c.asked;
    std::vector<BYTE> out(static_cast<std::size_t>(size));
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kSamplePrinter),
                                  reinterpret_cast<PDEVMODEW>(out.data()), &in, DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK)
        << c.asked;
    const auto* merged = reinterpret_cast<const DEVMODEW*>(out.data());
    EXPECT_EQ(merged->dmPaperSize, c.merged) << c.asked;
    EXPECT_TRUE(merged->dmFields & DM_PAPERSIZE) << c.asked;
    EXPECT_EQ(merged->dmPaperWidth, c.width) << c.asked;
    EXPECT_EQ(merged->dmPaperLength, c.length) << c.asked;
  }
}

}  // namespace
}  // namespace zema::testing
