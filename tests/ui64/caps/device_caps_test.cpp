// DeviceCapabilitiesW as an application calls it: winsim routes each DC_ code to the built
// zemaui.dll of the printer's driver, for both sample models, and every list keeps the two-call
// protocol (the count without a buffer, exactly that many entries with one, nothing past them).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../built_library.h"
#include "../../common/driver_machine.h"
#include "winsim/printer_ui.h"
#include "winsim/spooler.h"

namespace zema::testing {
namespace {

// One expected paper. Its place in the list counts as much as its values, because the driver's
// lists are compared with it index by index.
struct Paper {
  std::uint16_t code;
  std::u16string name;
  std::int32_t width, length;  // 0.1 mm
};
struct Bin {
  std::uint16_t code;
  std::u16string name;
};
// What one sample driver must answer. The model string goes to InstallDriver and also ends the
// test name, so it has to be unique and hold only characters that gtest accepts in a name.
struct Model {
  const char* model;
  const char16_t* driver;
  std::vector<Paper> papers;
  std::vector<Bin> bins;
  std::vector<std::int32_t> dpi;
};

// The order is the order the driver must report, not ascending codes: Letter, code 1, stands at
// index 5, after B5 (JIS).
const std::vector<Paper> kCommonPapers = {
    {8, u"A3", 2970, 4200},     {9, u"A4", 2100, 2970},         {11, u"A5", 1480, 2100},
    {12, u"B4 (JIS)", 2570, 3640}, {13, u"B5 (JIS)", 1820, 2570}, {1, u"Letter", 2159, 2794},
    {5, u"Legal", 2159, 3556},  {6, u"Statement", 1397, 2159},  {3, u"Ledger", 2794, 4318},
    {43, u"Postcard", 1000, 1480}};

// The list is taken by value, so appending to it leaves kCommonPapers as it is. The extra paper
// comes last, at index 10 for A3 Wide.
std::vector<Paper> With(std::vector<Paper> papers, const Paper& more) {
  papers.push_back(more);
  return papers;
}

// Must stay below kCommonPapers: both are built at run time, in the order they are defined, and
// these entries copy that list.
const Model kModels[] = {
    {"ZEMH3210", u"ORVEN pelora TK H3210 ZEMA", kCommonPapers,
     {{7, u"Auto tray select"}, {1, u"Tray 1"}, {3, u"Tray 2"}, {4, u"Bypass tray"}}, {300, 600}},
    // Tray 3 only while the printer reports it fitted, which no printer here does.
    {"ZEMH4810", u"ORVEN pelora TK H4810 ZEMA", With(kCommonPapers, {512, u"A3 Wide", 3290, 4830}),
     {{7, u"Auto tray select"}, {1, u"Tray 1"}, {3, u"Tray 2"}, {4, u"Bypass tray"}}, {600, 1200}},
};

// Not zero, so that a stray terminator or zero padding written past the last entry shows up.
constexpr std::uint8_t kGuard = 0xCD;
constexpr char16_t kPrinter[] = u"Caps Printer";

class DeviceCaps : public ::testing::TestWithParam<Model> {
 protected:
  // A failed ASSERT leaves SetUp at once, and gtest then does not run the test body.
  void SetUp() override {
    for (const char* file : {"zemaui.dll", "ZEMA32us.DLL", "ZEMAC2XX.DLL"})
      ASSERT_TRUE(CopyBuiltLibrary(file, machine_.DriverFolder())) << file;
    ASSERT_TRUE(machine_.InstallDriver(GetParam().driver, GetParam().model));
    ASSERT_NE(machine_.AddPrinter(kPrinter, GetParam().driver), nullptr);
  }

  // Without a buffer a list code answers its count. The cast only satisfies the API's signature;
  // the buffer may hold words, pairs of longs or names.
  INT Ask(WORD code, void* out = nullptr, const DEVMODEW* devmode = nullptr) {
    return DeviceCapabilitiesW(kPrinter, nullptr, code, static_cast<LPWSTR>(out), devmode);
  }

  // The second call of the protocol into a buffer of exactly the counted entries and a guard
  // entry: the same count back and the guard untouched.
  std::vector<std::uint8_t> List(WORD code, int entry_bytes, INT* count) {
    *count = Ask(code);
    // An empty list or a failure (-1) gets no second call. The caller still sees the value through
    // count and has to check it.
    if (*count <= 0) return {};
    // Ten paper names of 128 bytes give 1408 bytes, with the guard entry in bytes 1280 to 1407.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(*count + 1) * entry_bytes, kGuard);
    EXPECT_EQ(Ask(code, buffer.data()), *count) << "code " << code;
    for (int i = 0; i < entry_bytes; ++i)
      EXPECT_EQ(buffer[static_cast<std::size_t>(*count) * entry_bytes + i], kGuard) << "code " << code << " wrote past its count";
    // The guard is dropped so that two results can be compared as whole vectors.
    buffer.resize(static_cast<std::size_t>(*count) * entry_bytes);
    return buffer;
  }

  // Names lie in fixed fields of chars UTF-16 units: with 64 units, entry 1 starts at byte 128.
  // The field's last unit must be zero, so a name may fill at most chars - 1 units; anything after
  // the first zero is cut off and not compared.
  static std::u16string NameAt(const std::vector<std::uint8_t>& b, int index, int chars) {
    std::u16string name(static_cast<std::size_t>(chars), u'\0');
    std::memcpy(name.data(), b.data() + static_cast<std::size_t>(index) * chars * 2, static_cast<std::size_t>(chars) * 2);
    EXPECT_EQ(name.back(), u'\0');
    name.resize(std::char_traits<char16_t>::length(name.c_str()));
    return name;
  }
  // Copies the bytes out because the buffer holds no T objects and the offset need not suit T's
  // alignment. The offset is not checked, so callers compare the count first.
  template <class T>
  static T At(const std::vector<std::uint8_t>& b, std::size_t offset) {
    T v;
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
  }

  DriverMachine machine_;
};

TEST_P(DeviceCaps, PapersAnswerTheModelsCodesNamesAndSizes) {
  const Model& m = GetParam();
  INT codes = 0, names = 0, sizes = 0;
  const auto code_list = List(DC_PAPERS, 2, &codes);
  const auto name_list = List(DC_PAPERNAMES, 128, &names);
  const auto size_list = List(DC_PAPERSIZE, 8, &sizes);
  // These must be ASSERTs: the loop indexes the model and all three lists by the same i.
  ASSERT_EQ(codes, static_cast<INT>(m.papers.size()));
  ASSERT_EQ(names, codes);
  ASSERT_EQ(sizes, codes);
  for (int i = 0; i < codes; ++i) {
    const Paper& p = m.papers[static_cast<std::size_t>(i)];
    EXPECT_EQ(At<std::uint16_t>(code_list, 2 * i), p.code) << i;
    EXPECT_EQ(NameAt(name_list, i, 64), p.name) << i;
    // Each size is a pair of 32-bit values. A4 at index 1 has its width at byte 8 and its length
    // at byte 12.
    EXPECT_EQ(At<std::int32_t>(size_list, 8 * i), p.width) << i;
    EXPECT_EQ(At<std::int32_t>(size_list, 8 * i + 4), p.length) << i;
  }
}

TEST_P(DeviceCaps, BinsAndResolutionsAnswerTheModels) {
  const Model& m = GetParam();
  INT bins = 0, names = 0, resolutions = 0;
  const auto bin_list = List(DC_BINS, 2, &bins);
  const auto name_list = List(DC_BINNAMES, 48, &names);
  const auto dpi_list = List(DC_ENUMRESOLUTIONS, 8, &resolutions);
  ASSERT_EQ(bins, static_cast<INT>(m.bins.size()));
  ASSERT_EQ(names, bins);
  for (int i = 0; i < bins; ++i) {
    EXPECT_EQ(At<std::uint16_t>(bin_list, 2 * i), m.bins[static_cast<std::size_t>(i)].code) << i;
    EXPECT_EQ(NameAt(name_list, i, 24), m.bins[static_cast<std::size_t>(i)].name) << i;
  }
  // A resolution is an x and y pair, and both halves must equal the model's single value: {300,
  // 600} is expected as 300, 300, 600, 600.
  ASSERT_EQ(resolutions, static_cast<INT>(m.dpi.size()));
  for (int i = 0; i < resolutions; ++i) {
    EXPECT_EQ(At<std::int32_t>(dpi_list, 8 * i), m.dpi[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(At<std::int32_t>(dpi_list, 8 * i + 4), m.dpi[static_cast<std::size_t>(i)]) << i;
  }
}

// No buffer is passed here, so list codes such as DC_NUP answer their count, while -1 marks a code
// the driver does not answer.
TEST_P(DeviceCaps, FixedAnswersComeFromTheDriverAndUnknownCodesFail) {
  struct Case {
    WORD code;
    INT answer;
  } cases[] = {
      {0, -1},          {DC_SIZE, 220},        {DC_EXTRA, 1016},         {DC_VERSION, 0x401},
      {DC_DRIVER, 0x400}, {DC_FILEDEPENDENCIES, 0}, {DC_ORIENTATION, 90},  {DC_COPIES, 999},
      {DC_BINADJUST, -1}, {DC_EMF_COMPLIANT, -1}, {DC_DATATYPE_PRODUCED, -1}, {DC_MANUFACTURER, -1},
      {DC_MODEL, -1},   {DC_PRINTERMEM, -1},   {DC_PERSONALITY, 1},      {DC_PRINTRATEUNIT, 1},
      {DC_TRUETYPE, 1}, {DC_MEDIATYPENAMES, -1}, {DC_MEDIATYPES, -1},    {DC_NUP, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.code), c.answer) << "code " << c.code;
  // The extents travel in the answer: width low, length high, in 0.1 mm.
  const auto min = static_cast<std::uint32_t>(Ask(DC_MINEXTENT));
  // Unsigned, so that the shift brings in no sign bits when a length reaches 32768. A width of
  // 1000 and a length of 1480 would travel as 0x05C803E8.
  const auto max = static_cast<std::uint32_t>(Ask(DC_MAXEXTENT));
  EXPECT_GT(min & 0xFFFF, 0u);
  EXPECT_GE(max & 0xFFFF, min & 0xFFFF);
  EXPECT_GE(max >> 16, min >> 16);
}

TEST_P(DeviceCaps, NamedAndNumberedListsKeepTheTwoCallProtocol) {
  INT count = 0;
  const auto personality = List(DC_PERSONALITY, 64, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(NameAt(personality, 0, 32), u"ZEMA");
  const auto nup = List(DC_NUP, 4, &count);
  ASSERT_EQ(count, 5);
  const std::int32_t pages[] = {1, 2, 4, 9, 16};
  for (int i = 0; i < count; ++i) EXPECT_EQ(At<std::int32_t>(nup, 4 * i), pages[i]);
  // Only the range is checked, as the papers depend on what the trays report; List itself still
  // checks the guard when the count is above zero.
  List(DC_MEDIAREADY, 128, &count);
  EXPECT_GE(count, 0);
  EXPECT_LE(count, 32);
}

TEST_P(DeviceCaps, AnAnswerIsTheSameWhateverWasAskedBefore) {
  // The contexts of a burst of questions come from the cache: a document's devmode merged for one
  // question must not shape the next question asked without one.
  const INT fields = Ask(DC_FIELDS);
  INT papers = 0;
  const auto before = List(DC_PAPERSIZE, 8, &papers);
  // Zeroed first, so dmDriverExtra is 0 and no private data is announced. dmFields marks the two
  // members that count: paper 8, which is A3, and landscape.
  DEVMODEW document{};
  document.dmSpecVersion = 0x401;
  document.dmSize = sizeof(DEVMODEW);
  document.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
  document.dmPaperSize = 8;
  document.dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_GT(Ask(DC_FIELDS, nullptr, &document), 0);
  EXPECT_EQ(Ask(DC_PAPERSIZE, nullptr, &document), papers);
  EXPECT_EQ(Ask(DC_FIELDS), fields);
  INT again = 0;
  // Compares every byte, so a size changed or swapped by the landscape document would show even
  // with the count unchanged.
  EXPECT_EQ(List(DC_PAPERSIZE, 8, &again), before);
}

INSTANTIATE_TEST_SUITE_P(BothSampleModels, DeviceCaps, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace
}  // namespace zema::testing
