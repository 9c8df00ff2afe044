#include "storage/printer_data_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/printer_data.h"
#include "storage_fixture.h"

namespace zema {
namespace {

using testing::StorageTest;

class PrinterDataViewTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    Set(u"Small", REG_BINARY, {1, 2});
    Set(u"Exact", REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8});
    Set(u"Large", REG_BINARY, std::vector<BYTE>(64, 0x5A));
    Set(u"MiXeD", REG_DWORD, {9, 0, 0, 0});
    Set(u"Größe", REG_BINARY, {7});
    Set(u"Empty", REG_BINARY, {});
  }
  void Set(const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), type, const_cast<BYTE*>(data.data()),
                              static_cast<DWORD>(data.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  // A read's whole answer: the code, type, size and the buffer afterwards.
  struct Answer {
    DWORD error, type, needed;
    std::vector<BYTE> buffer;
    bool operator==(const Answer&) const = default;
  };
  template <class Read>
  Answer Ask(DWORD size, bool with_buffer, Read read) {
    Answer answer{0, 0xEEEE, 0xEEEE, std::vector<BYTE>(size, 0xCC)};
    answer.error = read(with_buffer ? answer.buffer.data() : nullptr, size, &answer.type, &answer.needed);
    return answer;
  }
};

// Whatever the name, its case and the buffer, a read from the view answers as the spooler does.
TEST_F(PrinterDataViewTest, AnswersEveryReadAsTheSpooler) {
  const char16_t* names[] = {u"Small", u"exact", u"LARGE", u"mixed", u"GRÖßE", u"Empty", u"Missing", u""};
  struct Buffer {
    DWORD size;
    bool given;
  };
  const Buffer buffers[] = {{0, false}, {1, true}, {8, true}, {100, true}};
  PrinterDataView view(printer_);
  for (const char16_t* const& name : names) {
    for (const Buffer& b : buffers) {
      const Answer spooler = Ask(b.size, b.given, [&](BYTE* data, DWORD size, DWORD* type, DWORD* needed) {
        return GetPrinterDataW(printer_, const_cast<LPWSTR>(name), type, data, size, needed);
      });
      const Answer viewed = Ask(b.size, b.given, [&](BYTE* data, DWORD size, DWORD* type, DWORD* needed) {
        return PrnDataQuery(printer_, name, type, data, size, needed);
      });
      EXPECT_TRUE(viewed == spooler) << "name " << (&name - names) << ", buffer " << b.size << ": " << viewed.error
                                     << " / " << spooler.error;
    }
  }
}

// A value written or deleted while the view lives is read back as it now is, through the handle
// the view was taken for or another one of the printer.
TEST_F(PrinterDataViewTest, ReadsBackWhatIsWrittenMeanwhile) {
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE other = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(testing::kSamplePrinter), &other, &administer));
  PrinterDataView view(printer_);
  std::uint32_t value = 0;
  EXPECT_FALSE(PrnDataReadValue(printer_, &value, sizeof value, u"Later"));
  const std::uint32_t written = 0x01020304;
  ASSERT_TRUE(PrnDataWriteBinary(other, &written, sizeof written, u"Later"));
  EXPECT_TRUE(PrnDataReadValue(printer_, &value, sizeof value, u"Later"));
  EXPECT_EQ(value, written);
  const std::uint8_t shorter = 0x11;
  ASSERT_TRUE(PrnDataWriteBinary(printer_, &shorter, 1, u"later"));
  DWORD read = 0;
  EXPECT_TRUE(PrnDataReadValue(printer_, &value, sizeof value, u"Later", &read));
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(value, 0x11u) << "the rest of the buffer is zero-filled";
  ClosePrinter(other);
}

}  // namespace
}  // namespace zema
