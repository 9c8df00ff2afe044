// A context the cache hands out again answers exactly as a newly made one: whatever one caller
// merged into it never reaches the next caller's result, in this process or compared with the
// answers another process gets asked fresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../child_process.h"
#include "../driver_machine.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/common_block.h"
#include "devmode/devmode_convert.h"
#include "devmode/devmode_merge.h"
#include "devmode/private_devmode.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"
#include "library/attach.h"
#include "library/core_variant.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace context_reuse_test {

using Devmode = std::vector<std::uint8_t>;

constexpr DWORD kStart = 100000;
constexpr DWORD kFmode = DM_IN_BUFFER | DM_COPY;
constexpr char kChildVariable[] = "ZEMA_CONTEXT_REUSE_CHILD";

// One document-properties call without a sheet: a context of that caller class, the input
// merged, the result written as the caller gets it, and the context released into the cache.
Devmode Call(HANDLE printer, const Devmode& in) {
  Devmode out(DevmodeGetSize(), 0);
  DriverContext* context = ContextOpenMatch(printer, printer, 0, kClassDocumentNoUi, kFmode, nullptr);
  if (!context) return {};
  context->work->fmode = kFmode;
  DevmodeValidateAndMerge(context, in.data(), kFmode | kMergeDocumentProperties | kMergeDocumentSheets,
                          static_cast<std::uint32_t>(in.size()));
  DevmodeMerge(context, in.data(), out.data());
  ContextClose(context);
  return out;
}

// The same call on a context made for it.
Devmode Fresh(HANDLE printer, const Devmode& in) {
  ContextCachePurge(1);
  Devmode out = Call(printer, in);
  ContextCachePurge(1);
  return out;
}

// The printer's own default devmode, as a newly made context has it.
Devmode PrinterDefault(HANDLE printer) {
  DriverContext* context = ContextOpenMatch(printer, printer, 0, kClassDocumentNoUi, kFmode, nullptr);
  if (!context) return {};
  Devmode d(context->working_devmode, context->working_devmode + DevmodeGetSize());
  ContextRelease(context, kReleaseDestroy);
  return d;
}

// The calls that come first: each leaves settings of its own in the context it is served by.
struct FirstCall {
  const char* name;
  void (*shape)(Devmode&);
};
const FirstCall kFirstCalls[] = {
    {"scale 50", [](Devmode& d) {
       DmSetShort(d.data(), dm::kScale, 50);
       DmSetFields(d.data(), DmFields(d.data()) | DM_SCALE);
     }},
    {"landscape, 5 copies", [](Devmode& d) {
       DmSetShort(d.data(), dm::kOrientation, 2);
       DmSetShort(d.data(), dm::kCopies, 5);
     }},
    {"header text", [](Devmode& d) {
       std::memset(d.data() + kHfStringOffset, 0, kHfStringBytes);
       std::memcpy(d.data() + kHfStringOffset, "FIRST CALLER", 12);
     }},
    {"duplex request", [](Devmode& d) {
       std::memset(d.data() + kCommonRequestOffset, 0, kCommonBlockBytes);
       d[kCommonRequestOffset + 1] = 1;
       d[kCommonRequestOffset + 2] = 2;
     }},
};

// The calls that follow, each compared with its fresh answer.
struct SecondCall {
  const char* name;
  Devmode (*make)(const Devmode& printer_default);
};
const SecondCall kSecondCalls[] = {
    {"the printer's default", [](const Devmode& d) { return d; }},
    {"a public part asking for portrait", [](const Devmode&) {
       Devmode d(220, 0);
       WriteU16(d.data(), dm::kSpecVersion, 0x0401);
       WriteU16(d.data(), dm::kSize, 220);
       DmSetFields(d.data(), DM_ORIENTATION);
       DmSetShort(d.data(), dm::kOrientation, 1);
       return d;
     }},
};

std::filesystem::path AnswersFile(const std::filesystem::path& root) { return root / "fresh_answers.bin"; }

class ContextReuseTest : public testing::PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    winsim::testing::FreezeClock(kStart);
    printer_default_ = PrinterDefault(printer_);
    ASSERT_FALSE(printer_default_.empty());
  }
  void TearDown() override { ContextCachePurge(1); }

  Devmode FirstInput(const FirstCall& first) {
    Devmode d = printer_default_;
    first.shape(d);
    return d;
  }

  Devmode printer_default_;
};

TEST_F(ContextReuseTest, AContextReusedRightAfterAnotherCallAnswersAsANewOne) {
  for (const SecondCall& second : kSecondCalls) {
    const Devmode in = second.make(printer_default_);
    const Devmode fresh = Fresh(printer_, in);
    ASSERT_EQ(fresh.size(), DevmodeGetSize());
    for (const FirstCall& first : kFirstCalls) {
      ContextCachePurge(1);
      Call(printer_, FirstInput(first));
      winsim::testing::AdvanceClock(10);  // well inside the cache's lifetime
      const Devmode reused = Call(printer_, in);
      EXPECT_TRUE(reused == fresh) << second.name << " after " << first.name;
    }
  }
}

// The answers asked fresh are written for a second process, which asks each right after another
// caller's call and compares; its own cache and process state are all it has.
TEST_F(ContextReuseTest, AnotherProcessGetsTheFreshAnswersRightAfterOtherCalls) {
  std::ofstream answers(AnswersFile(machine_.root()), std::ios::binary);
  for (const SecondCall& second : kSecondCalls) {
    const Devmode fresh = Fresh(printer_, second.make(printer_default_));
    ASSERT_EQ(fresh.size(), DevmodeGetSize());
    answers.write(reinterpret_cast<const char*>(fresh.data()), static_cast<std::streamsize>(fresh.size()));
  }
  answers.close();
  ContextCachePurge(1);
  EXPECT_TRUE(zema_test::ChildSucceeded(zema_test::StartChild("ContextReuseChild.Role", kChildVariable, "1")));
}

TEST(ContextReuseChild, Role) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs only as the child of another test";
  const char* root = std::getenv("WINSIM_ROOT");
  ASSERT_NE(root, nullptr);
  std::ifstream in(AnswersFile(root), std::ios::binary);
  const Devmode answers((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(answers.size(), std::size(kSecondCalls) * DevmodeGetSize());

  CoreProcessAttach(CoreVariant::Ui);
  winsim::testing::FreezeClock(kStart);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(testing::kSamplePrinter), &printer, nullptr));
  const Devmode printer_default = PrinterDefault(printer);
  ASSERT_FALSE(printer_default.empty());
  for (std::size_t s = 0; s < std::size(kSecondCalls); ++s) {
    const Devmode want(answers.begin() + static_cast<std::ptrdiff_t>(s * DevmodeGetSize()),
                       answers.begin() + static_cast<std::ptrdiff_t>((s + 1) * DevmodeGetSize()));
    const Devmode in = kSecondCalls[s].make(printer_default);
    for (const FirstCall& first : kFirstCalls) {
      Devmode first_in = printer_default;
      first.shape(first_in);
      Call(printer, first_in);
      winsim::testing::AdvanceClock(10);
      EXPECT_TRUE(Call(printer, in) == want) << kSecondCalls[s].name << " after " << first.name;
    }
    ContextCachePurge(1);
  }
  ContextCachePurge(1);
  ClosePrinter(printer);
  CoreProcessDetach();
}

}  // namespace context_reuse_test
}  // namespace zema
