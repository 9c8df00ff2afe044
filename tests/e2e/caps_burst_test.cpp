// An application's burst of capability questions (a print dialog asks some twenty in a row): the
// spooler loads and frees the user-interface library around each, which maps it once and keeps
// it for the next, answering each question as the first one did.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../built_library.h"
#include "../common/driver_machine.h"
#include "winsim/printer_ui.h"
#include "winsim/testing_modules.h"

namespace zema::testing {
namespace {

class CapabilityBurst : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"zemaui.dll", "ZEMA32us.DLL", "ZEMAC2XX.DLL"})
      ASSERT_TRUE(CopyBuiltLibrary(file, machine_.DriverFolder())) << file;
    ASSERT_TRUE(machine_.InstallDriver());
    ASSERT_NE(machine_.AddPrinter(), nullptr);
  }
  static INT Ask(WORD code, void* out = nullptr) {
    return DeviceCapabilitiesW(kSamplePrinter, nullptr, code, static_cast<LPWSTR>(out), nullptr);
  }

  DriverMachine machine_;
};

TEST_F(CapabilityBurst, MapsTheLibraryOnceAndAnswersAsTheFirstCall) {
  constexpr WORD kCodes[] = {DC_COPIES, DC_DUPLEX, DC_COLLATE, DC_PAPERS, DC_BINS, DC_ENUMRESOLUTIONS};
  std::vector<INT> first;
  for (WORD code : kCodes) first.push_back(Ask(code));
  const std::uint64_t mappings = winsim::testing::LibraryMappings();
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < std::size(kCodes); ++i) EXPECT_EQ(Ask(kCodes[i]), first[i]) << kCodes[i];
    const INT papers = Ask(DC_PAPERS);
    ASSERT_GT(papers, 0);
    std::vector<WORD> list(static_cast<size_t>(papers));
    EXPECT_EQ(Ask(DC_PAPERS, list.data()), papers);
  }
  EXPECT_EQ(winsim::testing::LibraryMappings(), mappings);
}

}  // namespace
}  // namespace zema::testing
