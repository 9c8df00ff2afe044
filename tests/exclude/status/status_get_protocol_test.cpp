// Every status with a get handler, asked as another application asks (and as the host tool
// does): the record's size with no record, then a zeroed record of that size in the row's own
// version, carrying only the input fields the get reads. What the size query answers the fill
// answers too, on both sample models; where the model does not offer a status, both refuse for
// the same reason, which the status's capability tells beforehand.
#include <filesystem>
#include <string>

#include "api/api_errors.h"
#include "api/api_printer.h"
#include "status/status_table.h"
#include "status_fixture.h"

namespace zema::testing {
namespace {

// Statuses whose get is refused unless a capability answers neither -1 nor 0.
struct CapabilityGate {
  std::uint32_t status;
  std::uint32_t capability;
};
constexpr CapabilityGate kGates[] = {{52, 80},   {53, 81},   {54, 82},   {55, 84},   {56, 85},  {57, 87},
                                     {265, 276}, {266, 277}, {267, 278}, {268, 280}, {269, 281}};

// Status 73 is offered only where the printer's API functions carry bit 9.
constexpr std::uint32_t kPageSeparationFunction = 0x200;

class StatusGetProtocolTest : public StatusItemTest {
 protected:
  // The settings folder that the printer's initialisation makes on a real machine, so the handle
  // makes the API's own watermark entry, which the watermark definition's get reads.
  void SetUp() override {
    StatusItemTest::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::create_directories(machine_->root() / "drive/c/_zema");
    ZEMADrvDisable(handle_);
    handle_ = ZEMADrvEnable(kSamplePrinterAnsi);
    ASSERT_NE(handle_, 0u);
    CallerInfo info{sizeof(CallerInfo), 22};
    ASSERT_EQ(ZEMADrvInit(1, &info), 1);
  }
  // The input fields of the gets that read some: the path of a settings file saved from the
  // handle's settings (status 1) and the first tray the printer lists (status 63).
  void PutInput(std::uint32_t number, Bytes& record) {
    if (number == 1) {
      std::filesystem::create_directories(Host("C:\\Saved\\"));
      ASSERT_EQ(SettingsFileSave(Context()->printer, u"C:\\Saved\\mine.zst", kZstPreset, Context()), 1);
      const char path[] = "C:\\Saved\\mine.zst";
      std::memcpy(record.data() + 4, path, sizeof path);
    } else if (number == 63) {
      const std::int32_t count = ZEMADrvGetCaps(handle_, 2, nullptr);
      ASSERT_GT(count, 0);
      std::vector<std::int32_t> trays(static_cast<std::size_t>(count));
      ASSERT_EQ(ZEMADrvGetCaps(handle_, 2, trays.data()), count);
      PutU32(record, 4, static_cast<std::uint32_t>(trays[0]));
    }
  }
  // A gated status the model does not offer: its capability answers -1 or 0.
  bool NotOffered(std::uint32_t number) {
    if (number == 73) return DrvApiHasFunction(Context(), kPageSeparationFunction) == 0;
    for (const CapabilityGate& gate : kGates) {
      if (gate.status != number) continue;
      const std::int32_t answer = ZEMADrvGetCaps(handle_, gate.capability, nullptr);
      return answer == -1 || answer == 0;
    }
    return false;
  }
};

TEST_P(StatusGetProtocolTest, EveryGetAnswersTheFillAsItAnsweredTheSize) {
  int answered = 0;
  for (std::uint32_t number = 1; number <= kStatusLastHighNumber; ++number) {
    const StatusRecord* row = DrvStatusRowOf(number);
    if (!row || !row->get || !row->supported) continue;
    SCOPED_TRACE("status " + std::to_string(number));
    const std::int32_t size = ZEMADrvGetStatus(handle_, number, nullptr, 0);
    if (!Supported(number)) {  // not among this driver's status numbers: refused by number
      EXPECT_EQ(size, -1);
      EXPECT_EQ(ZEMADrvGetLastError(handle_), static_cast<std::uint32_t>(kApiErrorStatusUnsupported));
      continue;
    }
    if (NotOffered(number)) {
      EXPECT_EQ(size, -1);
      EXPECT_EQ(ZEMADrvGetLastError(handle_), static_cast<std::uint32_t>(kApiErrorFailed));
      continue;
    }
    ASSERT_GT(size, 0) << "last error " << ZEMADrvGetLastError(handle_);
    Bytes record(static_cast<std::size_t>(size), 0);
    PutInput(number, record);
    const std::int32_t filled = ZEMADrvGetStatus(handle_, number, record.data(), 0);
    EXPECT_EQ(filled, size) << "last error " << ZEMADrvGetLastError(handle_);
    EXPECT_EQ(U32(record, 0), row->record_version);
    ++answered;
  }
  EXPECT_GT(answered, 60);
}

// A row that exists but is not usable is refused by number, before any handler.
TEST_P(StatusGetProtocolTest, UnusableRowsAreRefusedByNumber) {
  for (std::uint32_t number : {37u, 44u}) {
    Bytes record(32, 0);
    EXPECT_EQ(ZEMADrvGetStatus(handle_, number, nullptr, 0), -1) << number;
    EXPECT_EQ(ZEMADrvGetStatus(handle_, number, record.data(), 0), -1) << number;
    EXPECT_EQ(ZEMADrvGetLastError(handle_), static_cast<std::uint32_t>(kApiErrorStatusUnsupported)) << number;
  }
}

INSTANTIATE_TEST_SUITE_P(BothModels, StatusGetProtocolTest, ::testing::ValuesIn(kSampleModels),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace
}  // namespace zema::testing
