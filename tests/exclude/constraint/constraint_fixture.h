// A printer of a sample model on a machine with the core attached as the settings-API library
// attaches it, an object of the option-constraint API open for it, and the API's texts read back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../api_machine.h"
#include "constraint/exc_exports.h"

namespace zema::testing {

inline constexpr char16_t kModelDriver4810[] = u"ORVEN pelora TK H4810 ZEMA";
inline constexpr char16_t kModelPrinter4810[] = u"Zema Sample 4810";
inline constexpr char kModelPrinter4810Ansi[] = "Zema Sample 4810";

// The PJL lines of a command base, each in the written form.
inline std::string Line(const std::string& keyword, const std::string& value) {
  return "@PJL SET " + keyword + " = " + value + " \r\n";
}
// The four commands every base must carry.
inline std::string RequiredLines() {
  return Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") + Line("PAPER", "SAME") + Line("TRAY", "ALL");
}

class ConstraintTest : public ApiMachineTest {
 protected:
  void SetUp() override {
    ApiMachineTest::SetUp();
    ASSERT_TRUE(machine_.InstallDriver(kModelDriver4810, "ZEMH4810"));
    ASSERT_NE(machine_.AddPrinter(kModelPrinter4810, kModelDriver4810), nullptr);
  }
  void TearDown() override { ExcFreeExclusive(object_); }
  void Open(const char* printer = kSamplePrinterAnsi) {
    ExcFreeExclusive(object_);
    object_ = ExcGetExclusive(printer);
    ASSERT_NE(object_, nullptr) << printer;
  }

  // The answer of a query export taken in two calls, as a caller takes it: the size, then the
  // text. "(none)" when the answer is empty.
  template <class Query>
  std::string Fetch(Query query) {
    std::int32_t needed = -7;
    const std::int32_t sized = query(0, nullptr, &needed);
    if (needed == 0) {
      EXPECT_EQ(sized, 0);
      return "(none)";
    }
    EXPECT_EQ(sized, 1);
    std::string text(static_cast<std::size_t>(needed), '?');
    std::int32_t again = 0;
    EXPECT_EQ(query(needed, text.data(), &again), 0);
    EXPECT_EQ(again, needed);
    return text;
  }
  std::string Change() {
    return Fetch([&](std::int32_t size, char* buffer, std::int32_t* needed) {
      return ExcGetCommandChange(object_, size, buffer, needed);
    });
  }
  std::string Base() {
    return Fetch([&](std::int32_t size, char* buffer, std::int32_t* needed) {
      return ExcGetCommandBase(object_, size, buffer, needed);
    });
  }
  std::string Values(const char* keyword, bool active) {
    return Fetch([&](std::int32_t size, char* buffer, std::int32_t* needed) {
      return ExcGetCommandValue(object_, keyword, active ? 1 : 0, size, buffer, needed);
    });
  }

  void* object_ = nullptr;
};

}  // namespace zema::testing
